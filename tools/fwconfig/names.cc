// names.cc: the rules for names that unpack writes as files.

#include "names.h"

#include <unicase.h>
#include <uninorm.h>

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "text.h"

namespace fwconfig {
namespace {

// NAME_MAX on Linux file systems.
constexpr size_t kMaxComponentBytes = 255;
// PATH_MAX: longer paths work below a directory descriptor, as unpack and
// pack walk them, but most programs cannot open them.
constexpr size_t kMaxPathBytes = 4096;

// `name` (valid UTF-8) in Unicode normalisation form C, or case-folded and
// then in form C; the name itself should the library fail.
std::string Normalized(const std::string& name, bool fold_case) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  size_t length = 0;
  uint8_t* out = fold_case ? u8_casefold(bytes, name.size(), nullptr,
                                         UNINORM_NFC, nullptr, &length)
                           : u8_normalize(UNINORM_NFC, bytes, name.size(),
                                          nullptr, &length);
  if (out == nullptr) return name;
  std::string result(reinterpret_cast<const char*>(out), length);
  std::free(out);
  return result;
}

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
                                            const std::string& manifest_name,
                                            const std::vector<int>* only) {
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
  std::vector<int> all;
  if (only == nullptr) {
    for (int i = 0; i < info.config_files_size(); ++i) all.push_back(i);
    only = &all;
  }
  std::vector<NameProblem> problems;
  for (const int i : *only) {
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

std::vector<NameProblem> PortabilityWarnings(const FirmwareConfigInfo& info) {
  std::vector<NameProblem> warnings;
  // The first entry with each normalised and each case-folded name.
  std::unordered_map<std::string, int> normalized;
  std::unordered_map<std::string, int> folded;
  for (int i = 0; i < info.config_files_size(); ++i) {
    const ConfigFile& file = info.config_files(i);
    const std::string& name = file.name();
    if (!file.has_name() || !UnsafeNameReason(name).empty()) continue;
    const std::string path = ConfigFilePath(i);
    const std::string quoted = "name " + Quote(name);
    if (name.size() > kMaxPathBytes) {
      warnings.push_back(
          {path, "name is " + std::to_string(name.size()) +
                     " bytes long, more than the 4096 of a path on most "
                     "systems: unpack writes it, few programs can open it"});
    }
    const auto other = [&](int j) {
      return ConfigFilePath(j) + "'s " + Quote(info.config_files(j).name());
    };
    const auto [nfc, first_nfc] =
        normalized.emplace(Normalized(name, false), i);
    if (!first_nfc) {
      if (info.config_files(nfc->second).name() != name) {
        warnings.push_back(
            {path, quoted + " and " + other(nfc->second) +
                       " are the same name under Unicode normalisation "
                       "(NFC/NFD): a file system that normalises names "
                       "keeps one file"});
      }
      continue;
    }
    const auto [fold, first_fold] = folded.emplace(Normalized(name, true), i);
    if (!first_fold) {
      warnings.push_back(
          {path, quoted + " and " + other(fold->second) +
                     " differ only in case: a file system that ignores case "
                     "keeps one file"});
    }
  }
  return warnings;
}

}  // namespace fwconfig
