// names.cc: the rules for names that unpack writes as files.

#include "names.h"

#include <cstdint>
#include <unordered_map>

#include "text.h"

namespace fwconfig {
namespace {

// NAME_MAX on Linux file systems.
constexpr size_t kMaxComponentBytes = 255;

}  // namespace

std::string UnsafeNameReason(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.find('\0') != std::string_view::npos) return "contains a NUL byte";
  if (name.front() == '/') return "is absolute";
  if (!IsUtf8(name)) return "is not valid UTF-8";
  for (const char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7f) return "contains a control character";
  }
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    const std::string_view component = name.substr(
        start, slash == std::string_view::npos ? slash : slash - start);
    if (component == "..") return "contains a '..' component";
    if (component == ".") return "contains a '.' component";
    if (component.empty()) {
      return slash == std::string_view::npos ? "ends with '/'"
                                             : "contains an empty component";
    }
    if (component.size() > kMaxComponentBytes) {
      return "has a component longer than 255 bytes";
    }
    if (slash == std::string_view::npos) return "";
    start = slash + 1;
  }
}

std::vector<NameProblem> UnpackNameProblems(const FirmwareConfigInfo& info,
                                            const std::string& manifest_name) {
  constexpr int kManifest = -1;
  // Which entry claimed each file and each directory so far.
  std::unordered_map<std::string, int> files;
  if (!manifest_name.empty()) files.emplace(manifest_name, kManifest);
  std::unordered_map<std::string, int> directories;
  const auto owner = [&](int index) {
    return index == kManifest
               ? "the manifest (choose another name with --manifest)"
               : ConfigFilePath(index);
  };
  std::vector<NameProblem> problems;
  for (int i = 0; i < info.config_files_size(); ++i) {
    const ConfigFile& file = info.config_files(i);
    const std::string entry = ConfigFilePath(i);
    if (!file.has_name()) {
      problems.push_back({entry, "has no name"});
      continue;
    }
    const std::string& name = file.name();
    const std::string quoted = "name " + Quote(name);
    if (const std::string reason = UnsafeNameReason(name); !reason.empty()) {
      problems.push_back({entry, quoted + " " + reason});
      continue;
    }
    if (const auto it = files.find(name); it != files.end()) {
      problems.push_back(
          {entry, quoted + " is also used by " + owner(it->second)});
      continue;
    }
    if (const auto it = directories.find(name); it != directories.end()) {
      problems.push_back(
          {entry, quoted + " is a directory of " + owner(it->second)});
      continue;
    }
    bool clash = false;
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      const std::string directory = name.substr(0, slash);
      if (const auto it = files.find(directory); it != files.end()) {
        problems.push_back(
            {entry, quoted + " needs directory " + Quote(directory) +
                        ", which is a file of " + owner(it->second)});
        clash = true;
        break;
      }
    }
    if (clash) continue;
    files.emplace(name, i);
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      directories.emplace(name.substr(0, slash), i);
    }
  }
  return problems;
}

}  // namespace fwconfig
