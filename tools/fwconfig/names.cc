// SPDX-License-Identifier: BSD-3-Clause
// names.cc: the rules for names that unpack writes as files.

#include "names.h"

#include <unicase.h>
#include <uninorm.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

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

// A set of keys that stores a hash, an owner and a length per key and not
// the key itself: the owner's key is made again, from the records, only
// when a hash matches. Open addressing; equal keys may be added twice.
class HashIndex {
 public:
  struct Entry {
    int32_t owner;    // an index into config_files, or another marker
    uint32_t length;  // for keys that are a prefix of the owner's name
  };

  // The first entry whose key, as key_of(entry) makes it, equals `key`.
  template <typename KeyOf>
  std::optional<Entry> Find(std::string_view key, const KeyOf& key_of) const {
    if (slots_.empty()) return std::nullopt;
    const uint64_t hash = Hash(key);
    for (size_t i = hash & mask(); slots_[i].hash != 0; i = (i + 1) & mask()) {
      if (slots_[i].hash == hash && key_of(slots_[i].entry) == key) {
        return slots_[i].entry;
      }
    }
    return std::nullopt;
  }

  void Add(std::string_view key, Entry entry) {
    // At most three quarters full, so that a probe ends soon.
    if (4 * (size_ + 1) > 3 * slots_.size()) Grow();
    Put(Hash(key), entry);
    ++size_;
  }

 private:
  struct Slot {
    uint64_t hash = 0;  // 0 for a free slot
    Entry entry{};
  };

  static uint64_t Hash(std::string_view key) {
    const uint64_t hash = std::hash<std::string_view>()(key);
    return hash == 0 ? 1 : hash;
  }
  size_t mask() const { return slots_.size() - 1; }

  void Put(uint64_t hash, Entry entry) {
    size_t i = hash & mask();
    while (slots_[i].hash != 0) i = (i + 1) & mask();
    slots_[i] = {hash, entry};
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
    for (const Slot& slot : old) {
      if (slot.hash != 0) Put(slot.hash, slot.entry);
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

constexpr int32_t kManifest = -1;

}  // namespace

std::string UnsafeNameReason(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.find('\0') != std::string_view::npos) return "contains a NUL byte";
  if (name.front() == '/') return "is absolute";
  if (!IsUtf8(name)) return "is not valid UTF-8";
  if (char32_t c = 0; FirstNotPlain(name, &c) == CharClass::kControl) {
    return "contains a control character (" + CodePoint(c) + ")";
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

std::string MisleadingNameReason(std::string_view name) {
  char32_t c = 0;
  if (FirstNotPlain(name, &c) != CharClass::kFormat) return "";
  return "contains " + CodePoint(c) +
         ", which reorders or hides text: a file manager would show the name "
         "misleadingly";
}

void FindUnpackNameProblems(const FirmwareConfigInfo& info,
                            const NameRules& rules,
                            const NameProblemSink& report) {
  // Which entry claimed each file and each directory so far.
  HashIndex files;
  HashIndex directories;
  const auto name_of = [&](int32_t owner) -> std::string_view {
    return owner == kManifest
               ? std::string_view(rules.manifest_name)
               : std::string_view(info.config_files(owner).name());
  };
  const auto file_key = [&](HashIndex::Entry e) { return name_of(e.owner); };
  const auto directory_key = [&](HashIndex::Entry e) {
    return name_of(e.owner).substr(0, e.length);
  };
  if (!rules.manifest_name.empty()) {
    files.Add(rules.manifest_name, {kManifest, 0});
  }
  const auto owner = [&](int32_t index) {
    return index == kManifest
               ? "the manifest (choose another name with --manifest)"
               : ConfigFilePath(index);
  };
  const auto judge = [&](int i) {
    const ConfigFile& file = info.config_files(i);
    const auto entry = [&] { return ConfigFilePath(i); };
    if (!file.has_name()) {
      report({entry(), "has no name"});
      return;
    }
    const std::string& name = file.name();
    // Made only for a problem: most names have none.
    const auto quoted = [&] { return "name " + QuoteName(name); };
    if (const std::string reason = UnsafeNameReason(name); !reason.empty()) {
      report({entry(), quoted() + " " + reason});
      return;
    }
    if (!rules.allow_misleading) {
      if (const std::string reason = MisleadingNameReason(name);
          !reason.empty()) {
        report(
            {entry(), quoted() + " " + reason + " (unpack --force allows it)"});
        return;
      }
    }
    if (const auto other = files.Find(name, file_key)) {
      report({entry(), quoted() + " is also used by " + owner(other->owner)});
      return;
    }
    if (const auto other = directories.Find(name, directory_key)) {
      report({entry(), quoted() + " is a directory of " + owner(other->owner)});
      return;
    }
    const std::string_view view(name);
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      if (const auto other = files.Find(view.substr(0, slash), file_key)) {
        report({entry(), quoted() + " needs directory " +
                             QuoteName(view.substr(0, slash)) +
                             ", which is a file of " + owner(other->owner)});
        return;
      }
    }
    files.Add(name, {i, 0});
    for (size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      const std::string_view directory = view.substr(0, slash);
      if (!directories.Find(directory, directory_key)) {
        directories.Add(directory, {i, static_cast<uint32_t>(slash)});
      }
    }
  };
  if (rules.only != nullptr) {
    for (const int i : *rules.only) judge(i);
  } else {
    for (int i = 0; i < info.config_files_size(); ++i) judge(i);
  }
}

void FindPortabilityWarnings(const FirmwareConfigInfo& info,
                             const NameProblemSink& report) {
  // The first entry with each normalised and each case-folded name.
  HashIndex normalized;
  HashIndex folded;
  const auto nfc_key = [&](HashIndex::Entry e) {
    return Normalized(info.config_files(e.owner).name(), false);
  };
  const auto folded_key = [&](HashIndex::Entry e) {
    return Normalized(info.config_files(e.owner).name(), true);
  };
  for (int i = 0; i < info.config_files_size(); ++i) {
    const ConfigFile& file = info.config_files(i);
    const std::string& name = file.name();
    if (!file.has_name() || !UnsafeNameReason(name).empty()) continue;
    const std::string path = ConfigFilePath(i);
    if (name.size() > kMaxPathBytes) {
      report({path, "name " + Quote(name, kMaxShownNameBytes) + " is " +
                        std::to_string(name.size()) +
                        " bytes long, more than the 4096 of a path on most "
                        "systems: unpack writes it, few programs can open it"});
    }
    if (name.find('\\') != std::string::npos) {
      report({path, "name " + QuoteName(name) +
                        " contains a backslash, which other systems read as "
                        "a directory separator"});
    }
    // Names that look the same are shown with their code points.
    const auto both = [&](int32_t j) {
      return "name " + QuoteAscii(name) + " and " + ConfigFilePath(j) + "'s " +
             QuoteAscii(info.config_files(j).name());
    };
    const std::string nfc = Normalized(name, false);
    if (const auto first = normalized.Find(nfc, nfc_key)) {
      if (info.config_files(first->owner).name() != name) {
        report({path, both(first->owner) +
                          " are the same name under Unicode normalisation "
                          "(NFC/NFD): a file system that normalises names "
                          "keeps one file"});
      }
      continue;
    }
    normalized.Add(nfc, {i, 0});
    const std::string fold = Normalized(name, true);
    if (const auto first = folded.Find(fold, folded_key)) {
      report({path, both(first->owner) +
                        " differ only in case: a file system that ignores "
                        "case keeps one file"});
      continue;
    }
    folded.Add(fold, {i, 0});
  }
}

}  // namespace fwconfig
