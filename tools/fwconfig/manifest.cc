// manifest.cc: reading and writing the JSON manifest.

#include "manifest.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "error.h"
#include "files.h"
#include "text.h"

namespace fwconfig {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// What a member of a manifest object sets. Two spellings of one slot (e.g.
// "content" and "contentFile") in the same object are a conflict.
enum class Slot {
  kConfigVersion,
  kConfigName,
  kVendorFirmwareVersions,
  kReleaseType,
  kEnablingMethod,
  kConfigFiles,
  kVersions,
  kName,
  kContent,
  kUnknownFields,
};

// How a string member carries its bytes.
enum class Form { kText, kBase64, kFile };

struct Key {
  const char* name;      // lowerCamelCase, as written
  const char* original;  // the schema's spelling, also accepted
  Slot slot;
  Form form;
};

constexpr Key kFirmwareConfigInfoKeys[] = {
    {"configVersion", "config_version", Slot::kConfigVersion, Form::kText},
    {"configName", "config_name", Slot::kConfigName, Form::kText},
    {"configNameBase64", "config_name_base64", Slot::kConfigName,
     Form::kBase64},
    {"vendorFirmwareVersions", "vendor_firmware_versions",
     Slot::kVendorFirmwareVersions, Form::kText},
    {"releaseType", "release_type", Slot::kReleaseType, Form::kText},
    {"enablingMethod", "enabling_method", Slot::kEnablingMethod, Form::kText},
    {"configFiles", "config_files", Slot::kConfigFiles, Form::kText},
    {"unknownFieldsBase64", "unknown_fields_base64", Slot::kUnknownFields,
     Form::kBase64},
};

constexpr Key kFirmwareVersionListKeys[] = {
    {"versions", "versions", Slot::kVersions, Form::kText},
    {"versionsBase64", "versions_base64", Slot::kVersions, Form::kBase64},
    {"unknownFieldsBase64", "unknown_fields_base64", Slot::kUnknownFields,
     Form::kBase64},
};

constexpr Key kConfigFileKeys[] = {
    {"name", "name", Slot::kName, Form::kText},
    {"nameBase64", "name_base64", Slot::kName, Form::kBase64},
    {"content", "content", Slot::kContent, Form::kText},
    {"contentBase64", "content_base64", Slot::kContent, Form::kBase64},
    {"contentFile", "content_file", Slot::kContent, Form::kFile},
    {"unknownFieldsBase64", "unknown_fields_base64", Slot::kUnknownFields,
     Form::kBase64},
};

constexpr char kUnknownFieldsKey[] = "unknownFieldsBase64";

std::string Member(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

std::string Element(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Finds the first key that appears twice in one object, which the JSON
// library would otherwise resolve silently by keeping one of the values.
class DuplicateKeyFinder {
 public:
  bool Visit(json::parse_event_t event, const json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        frames_.push_back(Frame{});
        break;
      case json::parse_event_t::array_start:
        frames_.push_back(Frame{});
        frames_.back().array = true;
        break;
      case json::parse_event_t::key: {
        Frame& top = frames_.back();
        top.key = parsed.get<std::string>();
        if (!top.keys.insert(top.key).second && duplicate_.empty()) {
          duplicate_ = Path();
        }
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames_.pop_back();
        EndValue();
        break;
      case json::parse_event_t::value:
        EndValue();
        break;
    }
    return true;
  }

  // The JSON path of the first repeated key, or empty.
  const std::string& duplicate() const { return duplicate_; }

 private:
  struct Frame {
    bool array = false;
    size_t index = 0;  // of the element being read, in an array
    std::string key;   // of the member being read, in an object
    std::set<std::string> keys;
  };

  void EndValue() {
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }

  std::string Path() const {
    std::string path;
    for (const Frame& frame : frames_) {
      path = frame.array ? Element(path, frame.index) : Member(path, frame.key);
    }
    return path;
  }

  std::vector<Frame> frames_;
  std::string duplicate_;
};

class ManifestReader {
 public:
  ManifestReader(const std::string& display, const std::string& base_dir)
      : display_(display), base_dir_(base_dir) {}

  void Read(const json& root, FirmwareConfigInfo* info) const {
    if (!root.is_object()) Fail("", "expected a JSON object");
    ForEachMember(
        root, "", kFirmwareConfigInfoKeys,
        [&](const Key& key, const json& value, const std::string& path) {
          switch (key.slot) {
            case Slot::kConfigVersion:
              info->set_config_version(Int32(value, path));
              break;
            case Slot::kConfigName:
              info->set_config_name(String(value, path, key.form));
              break;
            case Slot::kVendorFirmwareVersions:
              ReadVersionList(value, path,
                              info->mutable_vendor_firmware_versions());
              break;
            case Slot::kReleaseType:
              info->set_release_type(EnumValue(
                  value, path, wifi::FirmwareConfigInfo_ReleaseType_Parse,
                  wifi::FirmwareConfigInfo_ReleaseType_IsValid,
                  ReleaseTypeNames()));
              break;
            case Slot::kEnablingMethod:
              info->set_enabling_method(EnumValue(
                  value, path, wifi::FirmwareConfigInfo_EnablingMethod_Parse,
                  wifi::FirmwareConfigInfo_EnablingMethod_IsValid,
                  EnablingMethodNames()));
              break;
            case Slot::kConfigFiles:
              if (!value.is_array()) Fail(path, "expected an array");
              for (size_t i = 0; i < value.size(); ++i) {
                ReadConfigFile(value[i], Element(path, i),
                               info->add_config_files());
              }
              break;
            case Slot::kUnknownFields:
              *info->mutable_unknown_fields() =
                  UnknownFields(value, path, RecordKind::kFirmwareConfigInfo);
              break;
            default:
              break;
          }
        });
  }

 private:
  [[noreturn]] void Fail(const std::string& path,
                         const std::string& what) const {
    throw Error(display_ + ": " + (path.empty() ? "" : path + ": ") + what);
  }

  // Calls visit(key, value, path) for each member of `object` that is not
  // null (null is how the JSON mapping writes an absent field). Refuses
  // unknown keys, which are most often typing errors, and two members for
  // one field.
  template <size_t N, typename Visit>
  void ForEachMember(const json& object, const std::string& path,
                     const Key (&keys)[N], Visit visit) const {
    if (!object.is_object()) Fail(path, "expected an object");
    std::map<Slot, std::string> seen;
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::string member = Member(path, it.key());
      const Key* key = nullptr;
      for (const Key& candidate : keys) {
        if (it.key() == candidate.name || it.key() == candidate.original) {
          key = &candidate;
        }
      }
      if (key == nullptr) {
        std::string expected;
        for (const Key& candidate : keys) {
          expected += expected.empty() ? "" : ", ";
          expected += candidate.name;
        }
        Fail(member, "unknown field; expected one of " + expected);
      }
      if (it.value().is_null()) continue;
      const auto [earlier, first] = seen.emplace(key->slot, it.key());
      if (!first) {
        Fail(member, "conflicts with " + Member(path, earlier->second));
      }
      visit(*key, it.value(), member);
    }
  }

  void ReadVersionList(const json& object, const std::string& path,
                       FirmwareVersionList* list) const {
    ForEachMember(
        object, path, kFirmwareVersionListKeys,
        [&](const Key& key, const json& value, const std::string& member) {
          if (key.slot == Slot::kUnknownFields) {
            *list->mutable_unknown_fields() =
                UnknownFields(value, member, RecordKind::kFirmwareVersionList);
            return;
          }
          if (!value.is_array()) Fail(member, "expected an array");
          for (size_t i = 0; i < value.size(); ++i) {
            list->add_versions(String(value[i], Element(member, i), key.form));
          }
        });
  }

  void ReadConfigFile(const json& object, const std::string& path,
                      ConfigFile* file) const {
    ForEachMember(
        object, path, kConfigFileKeys,
        [&](const Key& key, const json& value, const std::string& member) {
          switch (key.slot) {
            case Slot::kName:
              file->set_name(String(value, member, key.form));
              break;
            case Slot::kContent:
              file->set_content(String(value, member, key.form));
              break;
            default:
              *file->mutable_unknown_fields() =
                  UnknownFields(value, member, RecordKind::kConfigFile);
              break;
          }
        });
  }

  std::string String(const json& value, const std::string& path,
                     Form form) const {
    if (!value.is_string()) {
      Fail(path, form == Form::kBase64 ? "expected a base64 string"
                 : form == Form::kFile ? "expected a file name"
                                       : "expected a string");
    }
    const std::string& text = value.get_ref<const std::string&>();
    std::string bytes;
    switch (form) {
      case Form::kText:
        return text;
      case Form::kBase64:
        if (!Base64Decode(text, &bytes)) Fail(path, "expected base64");
        return bytes;
      case Form::kFile: {
        if (text.empty()) Fail(path, "expected a file name");
        const std::string file = base_dir_.empty() || text.front() == '/'
                                     ? text
                                     : base_dir_ + "/" + text;
        std::string problem;
        if (!ReadWholeFile(file, text, &bytes, &problem)) Fail(path, problem);
        return bytes;
      }
    }
    return bytes;
  }

  // JSON numbers and decimal strings, as the JSON mapping reads int32.
  int32_t Int32(const json& value, const std::string& path) const {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t number = 0;
    bool ok = false;
    if (value.is_number_unsigned()) {
      const uint64_t u = value.get<uint64_t>();
      ok = u <= static_cast<uint64_t>(kMax);
      number = static_cast<int64_t>(u);
    } else if (value.is_number_integer()) {
      number = value.get<int64_t>();
      ok = true;
    } else if (value.is_number_float()) {
      const double d = value.get<double>();
      ok = std::isfinite(d) && std::trunc(d) == d && d >= kMin && d <= kMax;
      if (ok) number = static_cast<int64_t>(d);
    } else if (value.is_string()) {
      const std::string& text = value.get_ref<const std::string&>();
      const char* end = text.data() + text.size();
      const auto result = std::from_chars(text.data(), end, number);
      ok = !text.empty() && result.ec == std::errc() && result.ptr == end;
    }
    if (!ok || number < kMin || number > kMax) {
      Fail(path, "expected a 32-bit integer");
    }
    return static_cast<int32_t>(number);
  }

  // A value name, or its number, of a closed enumeration.
  template <typename Enum>
  Enum EnumValue(const json& value, const std::string& path,
                 bool (*parse)(const std::string&, Enum*),
                 bool (*is_valid)(int), const std::string& names) const {
    Enum result{};
    if (value.is_string() &&
        parse(value.get_ref<const std::string&>(), &result)) {
      return result;
    }
    if (value.is_number_integer()) {
      const int64_t number = value.get<int64_t>();
      if (number >= 0 && number <= std::numeric_limits<int>::max() &&
          is_valid(static_cast<int>(number))) {
        return static_cast<Enum>(number);
      }
    }
    Fail(path, "expected one of " + names);
  }

  // Whole wire-format fields that the record keeps as unknown: a field it
  // would store instead is refused, since a repack would move it.
  std::string UnknownFields(const json& value, const std::string& path,
                            RecordKind kind) const {
    const std::string bytes = String(value, path, Form::kBase64);
    WireReader reader(bytes);
    WireField field;
    while (reader.Next(&field)) {
      if (IsStoredField(kind, field)) {
        Fail(path, "field " + std::to_string(field.number) + " (" +
                       WireTypeName(field.type) +
                       ") is no unknown field; set " +
                       FieldName(kind, field.number) + " instead");
      }
    }
    if (reader.stop() != WireStop::kEnd) {
      Fail(path, std::string("expected whole wire-format fields, found ") +
                     DescribeStop(reader.stop()) + " at offset " +
                     std::to_string(reader.offset()));
    }
    return bytes;
  }

  const std::string& display_;
  const std::string& base_dir_;
};

// A string member: as text when the bytes are UTF-8, else as base64 under
// the name with "Base64" appended.
void PutString(ordered_json* object, const std::string& name,
               const std::string& bytes) {
  if (IsUtf8(bytes)) {
    (*object)[name] = bytes;
  } else {
    (*object)[name + "Base64"] = Base64Encode(bytes);
  }
}

void PutUnknownFields(ordered_json* object, const std::string& bytes) {
  if (!bytes.empty()) (*object)[kUnknownFieldsKey] = Base64Encode(bytes);
}

}  // namespace

void ReadManifest(const std::string& text, const std::string& display,
                  const std::string& base_dir, FirmwareConfigInfo* info) {
  DuplicateKeyFinder duplicates;
  json root;
  try {
    root = json::parse(text, [&](int, json::parse_event_t event, json& parsed) {
      return duplicates.Visit(event, parsed);
    });
  } catch (const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ..."
    std::string what = e.what();
    const std::string marker = "parse error at ";
    const size_t at = what.find(marker);
    if (at != std::string::npos) what = what.substr(at + marker.size());
    throw Error(display + ": invalid JSON at " + what);
  }
  if (!duplicates.duplicate().empty()) {
    throw Error(display + ": " + duplicates.duplicate() + ": given twice");
  }
  ManifestReader(display, base_dir).Read(root, info);
}

ordered_json WriteManifest(const FirmwareConfigInfo& info, ContentForm form) {
  ordered_json manifest = ordered_json::object();
  if (info.has_config_version()) {
    manifest["configVersion"] = info.config_version();
  }
  if (info.has_config_name()) {
    PutString(&manifest, "configName", info.config_name());
  }
  if (info.has_vendor_firmware_versions()) {
    const FirmwareVersionList& list = info.vendor_firmware_versions();
    ordered_json versions = ordered_json::object();
    if (list.versions_size() > 0) {
      bool all_utf8 = true;
      for (const std::string& version : list.versions()) {
        all_utf8 = all_utf8 && IsUtf8(version);
      }
      ordered_json array = ordered_json::array();
      for (const std::string& version : list.versions()) {
        array.push_back(all_utf8 ? version : Base64Encode(version));
      }
      versions[all_utf8 ? "versions" : "versionsBase64"] = std::move(array);
    }
    PutUnknownFields(&versions, list.unknown_fields());
    manifest["vendorFirmwareVersions"] = std::move(versions);
  }
  if (info.has_release_type()) {
    manifest["releaseType"] =
        wifi::FirmwareConfigInfo_ReleaseType_Name(info.release_type());
  }
  if (info.has_enabling_method()) {
    manifest["enablingMethod"] =
        wifi::FirmwareConfigInfo_EnablingMethod_Name(info.enabling_method());
  }
  if (info.config_files_size() > 0) {
    ordered_json files = ordered_json::array();
    for (const ConfigFile& file : info.config_files()) {
      ordered_json entry = ordered_json::object();
      if (file.has_name()) PutString(&entry, "name", file.name());
      if (file.has_content()) {
        if (form == ContentForm::kFiles) {
          entry["contentFile"] = file.name();
        } else {
          PutString(&entry, "content", file.content());
        }
      }
      PutUnknownFields(&entry, file.unknown_fields());
      files.push_back(std::move(entry));
    }
    manifest["configFiles"] = std::move(files);
  }
  PutUnknownFields(&manifest, info.unknown_fields());
  return manifest;
}

std::string ManifestText(const ordered_json& manifest) {
  return manifest.dump(2) + "\n";
}

}  // namespace fwconfig
