// SPDX-License-Identifier: BSD-3-Clause
// manifest.cc: reading and writing the JSON manifest.

#include "manifest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "blob.h"
#include "error.h"
#include "text.h"

namespace fwconfig {
namespace {

using nlohmann::json;

// The additions to protobuf's JSON mapping, as suffixes of a field's name.
constexpr char kBase64Suffix[] = "Base64";
constexpr char kOriginalBase64Suffix[] = "_base64";
constexpr char kFileSuffix[] = "File";
constexpr char kOriginalFileSuffix[] = "_file";
constexpr char kUnknownFieldsKey[] = "unknownFieldsBase64";
constexpr char kOriginalUnknownFieldsKey[] = "unknown_fields_base64";

// nlohmann's out_of_range.406: a number too large for a double, which
// stops the parse.
constexpr int kJsonNumberOverflow = 406;
// What a manifest may begin with before its object: a byte order mark and
// JSON's blanks.
constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";
constexpr char kJsonBlanks[] = " \t\r\n";
constexpr char kNotAManifest[] = "not a manifest: ";
constexpr char kLooksLikeBlob[] =
    "this looks like a configuration blob; did you mean 'fwconfig show'?";
// How much of a bad enumeration value a message repeats.
constexpr size_t kQuotedValueBytes = 32;

// How a string member carries its bytes.
enum class Form { kText, kBase64, kFile };

// A member name a record accepts.
struct Key {
  std::string name;       // lowerCamelCase, as written
  std::string original;   // the schema's spelling, also accepted
  const FieldDef* field;  // null for unknownFieldsBase64
  Form form;
};

// Every member name of a record, from the schema table: each field under
// its name, string fields also as base64, content also from a file, and
// the record's unknown fields.
const std::vector<Key>& KeysOf(RecordKind kind) {
  static const auto* const keys = [] {
    auto* all = new std::map<RecordKind, std::vector<Key>>;
    for (const RecordKind record :
         {RecordKind::kFirmwareConfigInfo, RecordKind::kFirmwareVersionList,
          RecordKind::kConfigFile}) {
      std::vector<Key>& out = (*all)[record];
      for (const FieldDef& field : FieldsOf(record)) {
        const std::string name = field.name;
        const std::string original = field.original;
        out.push_back({name, original, &field, Form::kText});
        if (field.form == FieldForm::kString ||
            field.form == FieldForm::kContent ||
            field.form == FieldForm::kStringArray) {
          out.push_back({name + kBase64Suffix, original + kOriginalBase64Suffix,
                         &field, Form::kBase64});
        }
        if (field.form == FieldForm::kContent) {
          out.push_back({name + kFileSuffix, original + kOriginalFileSuffix,
                         &field, Form::kFile});
        }
      }
      out.push_back({kUnknownFieldsKey, kOriginalUnknownFieldsKey, nullptr,
                     Form::kBase64});
    }
    return all;
  }();
  return keys->at(kind);
}

// Paths are built by appending, so that a path costs its own length.
void AppendMember(std::string* path, std::string_view key) {
  if (!path->empty()) *path += '.';
  *path += Printable(key);
}

void AppendIndex(std::string* path, size_t index) {
  *path += '[';
  *path += std::to_string(index);
  *path += ']';
}

std::string Member(std::string path, std::string_view key) {
  AppendMember(&path, key);
  return path;
}

std::string ElementPath(std::string path, size_t index) {
  AppendIndex(&path, index);
  return path;
}

// "<display>: <path>: <what>", or without the path when it is empty.
std::string Located(const std::string& display, const std::string& path,
                    const std::string& what) {
  return display + ": " + (path.empty() ? "" : path + ": ") + what;
}

// Builds the document from the JSON library's events and finds the first
// key given twice in one object, which the library would otherwise resolve
// silently by keeping one of the values. Linear in the size of the text.
//
// Each element of the top-level array under one of `streamed_keys` is
// handed to `element` as soon as it is complete and then dropped, so that
// the document never holds more than one of them: a manifest of millions
// of config files costs the records, not a tree of JSON values as well.
//
// The parse stops at the first container nested deeper than
// kMaxManifestNesting, so the open containers, and the path of an error
// among them, stay small whatever the text.
class DocumentBuilder final : public json::json_sax_t {
 public:
  // Called with an element, its index and the array's key.
  using Element = std::function<void(const json& value, size_t index,
                                     const std::string& key)>;

  DocumentBuilder(std::vector<std::string> streamed_keys, Element element)
      : streamed_keys_(std::move(streamed_keys)),
        element_(std::move(element)) {}
  DocumentBuilder(const DocumentBuilder&) = delete;
  DocumentBuilder& operator=(const DocumentBuilder&) = delete;
  bool null() override { return Put(json(nullptr)); }
  bool boolean(bool value) override { return Put(json(value)); }
  bool number_integer(number_integer_t value) override {
    return Put(json(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Put(json(value));
  }
  bool number_float(number_float_t value, const string_t&) override {
    return Put(json(value));
  }
  bool string(string_t& value) override { return Put(json(std::move(value))); }
  bool binary(binary_t& value) override {
    return Put(json::binary(std::move(value)));
  }
  bool start_object(std::size_t) override {
    return Open(json::object(), /*array=*/false);
  }
  bool key(string_t& key) override {
    Frame& top = frames_.back();
    if (top.value->contains(key) && duplicate_.empty()) {
      duplicate_ = Member(Path(frames_.size() - 1), key);
    }
    top.key = std::move(key);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override {
    // An array directly in the top-level object, under a streamed key.
    const bool streamed =
        frames_.size() == 1 && !frames_[0].array &&
        std::find(streamed_keys_.begin(), streamed_keys_.end(),
                  frames_[0].key) != streamed_keys_.end();
    if (!Open(json::array(), /*array=*/true)) return false;
    frames_.back().streamed = streamed;
    return true;
  }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t /*position*/, const std::string& token,
                   const nlohmann::detail::exception& error) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ..."
    std::string what = error.what();
    const std::string marker = "parse error at ";
    const size_t at = what.find(marker);
    if (at != std::string::npos) what = what.substr(at + marker.size());
    error_ = "invalid JSON at " + Printable(what);
    syntax_ = error.id != kJsonNumberOverflow;
    if (!syntax_) {
      error_ = "number " + Printable(token) + " is out of range";
      error_path_ = Path(frames_.size());
    }
    return false;
  }

  json& root() { return root_; }
  // The JSON path of the first repeated key, or empty.
  const std::string& duplicate() const { return duplicate_; }
  // Why the parse stopped, and where when that is known; empty when the
  // parse went to the end.
  const std::string& error() const { return error_; }
  const std::string& error_path() const { return error_path_; }
  // Whether the parse stopped because the text is no JSON.
  bool syntax() const { return syntax_; }

 private:
  struct Frame {
    json* value;
    bool array;
    std::string key;        // of the member being read, in an object
    size_t count = 0;       // elements begun so far, in an array
    bool streamed = false;  // elements go to element_
  };

  // Where the next value goes. Pointers to open containers stay valid:
  // only the innermost one grows.
  json* Slot(json value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& top = frames_.back();
    if (top.array) {
      ++top.count;
      top.value->push_back(std::move(value));
      return &top.value->back();
    }
    json& slot = (*top.value)[top.key];
    slot = std::move(value);
    return &slot;
  }
  bool Put(json value) {
    Slot(std::move(value));
    HandOver();
    return true;
  }
  bool Open(json container, bool array) {
    if (frames_.size() == kMaxManifestNesting) {
      error_ = "arrays and objects nested more than " +
               std::to_string(kMaxManifestNesting) +
               " deep, the most a manifest may nest";
      error_path_ = Path(frames_.size());
      return false;
    }
    json* value = Slot(std::move(container));
    frames_.push_back(Frame{value, array, ""});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    HandOver();
    return true;
  }
  // A complete element of a streamed array goes to element_ and leaves.
  void HandOver() {
    if (frames_.empty() || !frames_.back().streamed) return;
    Frame& top = frames_.back();
    element_(top.value->back(), top.count - 1, frames_[0].key);
    top.value->erase(top.value->size() - 1);
  }

  // The path of the value being read in the first `depth` frames: one
  // string appended to, so linear in its length.
  std::string Path(size_t depth) const {
    std::string path;
    for (size_t i = 0; i < depth; ++i) {
      const Frame& frame = frames_[i];
      if (!frame.array) {
        AppendMember(&path, frame.key);
        continue;
      }
      // An open container is already in its array; a scalar is not yet.
      const bool child_open = i + 1 < frames_.size();
      AppendIndex(&path, frame.count - (child_open ? 1 : 0));
    }
    return path;
  }

  std::vector<std::string> streamed_keys_;
  Element element_;
  json root_;
  std::vector<Frame> frames_;
  std::string duplicate_;
  std::string error_;
  std::string error_path_;
  bool syntax_ = false;
};

class ManifestReader {
 public:
  ManifestReader(const std::string& display, const ContentRoot& root,
                 std::vector<FileId>* content_files)
      : display_(display), root_(root), content_files_(content_files) {}

  void Read(const json& document, FirmwareConfigInfo* info) {
    ReadRecord(document, "", RecordKind::kFirmwareConfigInfo, info);
  }

  // The keys of the config file list, whose elements arrive one by one.
  static std::vector<std::string> ConfigFilesKeys() {
    for (const Key& key : KeysOf(RecordKind::kFirmwareConfigInfo)) {
      if (key.field != nullptr && key.field->form == FieldForm::kRecordArray) {
        return {key.name, key.original};
      }
    }
    return {};
  }

  // One element of the config file list under `key`, added to `info`.
  void ReadConfigFile(const json& value, size_t index, const std::string& key,
                      FirmwareConfigInfo* info) {
    ReadRecord(value, ElementPath(Member("", key), index),
               RecordKind::kConfigFile, info->add_config_files());
  }

 private:
  [[noreturn]] void Fail(const std::string& path,
                         const std::string& what) const {
    throw Error(Located(display_, path, what));
  }

  // Calls visit(key, value, path) for each member of `object` that is not
  // null (null is how the JSON mapping writes an absent field). Refuses
  // unknown keys, which are most often typing errors, and two members for
  // one field.
  template <typename Visit>
  void ForEachMember(const json& object, const std::string& path,
                     RecordKind kind, Visit visit) const {
    if (!object.is_object()) Fail(path, "expected an object");
    const std::vector<Key>& keys = KeysOf(kind);
    std::map<const FieldDef*, std::string> seen;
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
      const auto [earlier, first] = seen.emplace(key->field, it.key());
      if (!first) {
        Fail(member, "conflicts with " + Member(path, earlier->second));
      }
      visit(*key, it.value(), member);
    }
  }

  // Fills `record`, of `kind`, from `object`: each member through Set, the
  // reader's walk of the record's fields.
  template <typename Record>
  void ReadRecord(const json& object, const std::string& path, RecordKind kind,
                  Record* record) {
    ForEachMember(
        object, path, kind,
        [&](const Key& key, const json& value, const std::string& member) {
          if (key.field == nullptr) {
            *record->mutable_unknown_fields() =
                UnknownFields(value, member, kind);
          } else {
            Set(key, value, member, record);
          }
        });
  }

  // The reader's walk of each record: the field of `key` set from `value`,
  // one case per field of the schema.
  void Set(const Key& key, const json& value, const std::string& path,
           FirmwareConfigInfo* info) {
    using I = FirmwareConfigInfo;
    switch (key.field->number) {
      case I::kConfigVersionFieldNumber:
        info->set_config_version(Int32(value, path));
        break;
      case I::kConfigNameFieldNumber:
        *info->mutable_config_name() = String(value, path, key.form);
        break;
      case I::kVendorFirmwareVersionsFieldNumber:
        ReadRecord(value, path, RecordKind::kFirmwareVersionList,
                   info->mutable_vendor_firmware_versions());
        break;
      case I::kReleaseTypeFieldNumber:
        info->set_release_type(
            EnumValue<wifi::FirmwareConfigInfo_ReleaseType>(value, path));
        break;
      case I::kEnablingMethodFieldNumber:
        info->set_enabling_method(
            EnumValue<wifi::FirmwareConfigInfo_EnablingMethod>(value, path));
        break;
      case I::kConfigFilesFieldNumber:
        // Its elements were read as they arrived (ReadConfigFile).
        if (!value.is_array()) Fail(path, "expected an array");
        break;
    }
  }

  void Set(const Key& key, const json& value, const std::string& path,
           FirmwareVersionList* list) {
    if (key.field->number != FirmwareVersionList::kVersionsFieldNumber) return;
    if (!value.is_array()) Fail(path, "expected an array");
    for (size_t i = 0; i < value.size(); ++i) {
      list->add_versions(String(value[i], ElementPath(path, i), key.form));
    }
  }

  void Set(const Key& key, const json& value, const std::string& path,
           ConfigFile* file) {
    switch (key.field->number) {
      case ConfigFile::kNameFieldNumber:
        *file->mutable_name() = String(value, path, key.form);
        break;
      case ConfigFile::kContentFieldNumber:
        *file->mutable_content() = String(value, path, key.form);
        break;
    }
  }

  std::string String(const json& value, const std::string& path, Form form) {
    if (!value.is_string()) {
      Fail(path, form == Form::kBase64 ? "expected a base64 string"
                 : form == Form::kFile ? "expected a file name"
                                       : "expected a string");
    }
    const std::string& text = value.get_ref<const std::string&>();
    std::string bytes;
    switch (form) {
      case Form::kText:
        Count(path, text.size());
        return text;
      case Form::kBase64:
        if (!Base64Decode(text, &bytes)) Fail(path, "expected base64");
        Count(path, bytes.size());
        return bytes;
      case Form::kFile: {
        // Stops as soon as the configuration could no longer be encoded.
        FileId id;
        std::string problem;
        if (!root_.Read(text, kMaxBlobBytes - total_, &bytes, &id, &problem)) {
          Fail(path, problem);
        }
        content_files_->push_back(id);
        Count(path, bytes.size());
        return bytes;
      }
    }
    return bytes;
  }

  // Keeps the bytes read so far within what a blob can hold.
  void Count(const std::string& path, size_t bytes) {
    if (bytes > kMaxBlobBytes - total_) {
      Fail(path,
           "makes the configuration larger than 2 GiB, the most it "
           "can hold");
    }
    total_ += bytes;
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
  template <typename E>
  E EnumValue(const json& value, const std::string& path) const {
    E result{};
    if (value.is_string() &&
        EnumOf<E>::Parse(value.get_ref<const std::string&>(), &result)) {
      return result;
    }
    if (value.is_number_integer()) {
      const int64_t number = value.get<int64_t>();
      if (number >= 0 && number <= std::numeric_limits<int>::max() &&
          EnumOf<E>::IsValid(static_cast<int>(number))) {
        return static_cast<E>(number);
      }
    }
    // The bad value again, shortened and escaped, and what would do.
    std::string given;
    if (value.is_string()) {
      given = Quote(value.get_ref<const std::string&>(), kQuotedValueBytes);
    } else if (value.is_object()) {
      given = "an object";
    } else if (value.is_array()) {
      given = "an array";
    } else {
      given = value.dump();
    }
    Fail(path, given + " is none of " + EnumNames<E>() + " (numbers " +
                   "from 0 to " + std::to_string(EnumOf<E>::kCount - 1) +
                   " are accepted too)");
  }

  // Wire-format fields that the record keeps, as given, as unknown fields;
  // the library decides (UnknownFieldsProblem).
  std::string UnknownFields(const json& value, const std::string& path,
                            RecordKind kind) {
    std::string bytes = String(value, path, Form::kBase64);
    if (const std::string problem = UnknownFieldsProblem(kind, bytes);
        !problem.empty()) {
      Fail(path, problem);
    }
    return bytes;
  }

  const std::string& display_;
  const ContentRoot& root_;
  std::vector<FileId>* content_files_;
  size_t total_ = 0;  // bytes of strings and contents read so far
};

// The manifest's JSON, in the order of the schema table: objects that keep
// their members in the order given.
using OrderedJson = nlohmann::ordered_json;

// A string member: as text when the bytes are UTF-8, else as base64 under
// the name with "Base64" appended.
void PutString(OrderedJson* object, const std::string& name,
               const std::string& bytes) {
  if (IsUtf8(bytes)) {
    (*object)[name] = bytes;
  } else {
    (*object)[name + kBase64Suffix] = Base64Encode(bytes);
  }
}

// Builds the manifest object of one record, in the schema table's order,
// then its unknown fields: the visitor of every record (schema.h). The
// config file list is an empty array here, in its place: WriteManifest
// writes its elements one at a time.
class RecordWriter {
 public:
  // `file_name` is the config file's name for ContentForm::kFiles.
  explicit RecordWriter(ContentForm form,
                        const std::string* file_name = nullptr)
      : form_(form), file_name_(file_name) {}

  void Number(const FieldDef& field, Present<int> value) {
    if (value.has) object_[field.name] = value.value;
  }
  template <typename E>
  void Enum(const FieldDef& field, Present<E> value) {
    if (value.has) object_[field.name] = EnumOf<E>::Name(value.value);
  }
  void String(const FieldDef& field, PresentString value) {
    if (value.has) PutString(&object_, field.name, value.value);
  }
  void Content(const FieldDef& field, PresentString value) {
    if (!value.has) return;
    if (form_ == ContentForm::kFiles) {
      // unpack writes each content to the file its config file names.
      object_[std::string(field.name) + kFileSuffix] = *file_name_;
    } else {
      PutString(&object_, field.name, value.value);
    }
  }
  // All versions as text, or all in base64 when one is not UTF-8.
  void Strings(const FieldDef& field, const RepeatedStrings& values) {
    if (values.empty()) return;
    const bool all_utf8 = std::all_of(values.begin(), values.end(),
                                      [](const auto& v) { return IsUtf8(v); });
    OrderedJson& array =
        object_[all_utf8 ? std::string(field.name)
                         : std::string(field.name) + kBase64Suffix];
    array = OrderedJson::array();
    for (const std::string& value : values) {
      array.push_back(all_utf8 ? value : Base64Encode(value));
    }
  }
  void VersionList(const FieldDef& field,
                   Present<const FirmwareVersionList&> list) {
    if (!list.has) return;
    RecordWriter nested(form_);
    VisitList(nested, list.value);
    object_[field.name] = std::move(nested.object_);
  }
  void ConfigFiles(const FieldDef& field, const FirmwareConfigInfo& info) {
    if (info.config_files_size() > 0)
      object_[field.name] = OrderedJson::array();
  }
  void UnknownFields(RecordKind /*kind*/, const std::string& bytes) {
    if (!bytes.empty()) object_[kUnknownFieldsKey] = Base64Encode(bytes);
  }

  const OrderedJson& object() const { return object_; }

 private:
  ContentForm form_;
  const std::string* file_name_;
  OrderedJson object_ = OrderedJson::object();
};

// `value` as the JSON library writes it with two-space indents, for a
// place `levels` deep, with every character that is not plain text
// escaped so that the text is safe on a terminal.
std::string Dump(const OrderedJson& value, size_t levels) {
  const std::string text = EscapeJsonText(value.dump(2));
  const std::string indent = "\n" + std::string(2 * levels, ' ');
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out += indent;
    } else {
      out += c;
    }
  }
  return out;
}

// ManifestPrefixProblem, for a prefix of which the first *known bytes are
// already known to be a byte order mark and blanks; *known moves on to the
// first byte that is neither, so that a long run of blanks read piece by
// piece is looked at once.
std::string PrefixProblem(std::string_view prefix, size_t* known) {
  if (*known == 0) {
    if (prefix.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
      *known = kUtf8Bom.size();
    } else if (kUtf8Bom.substr(0, prefix.size()) == prefix) {
      return "";  // a byte order mark cut short by the end of the read
    }
  }
  const size_t first = prefix.find_first_not_of(kJsonBlanks, *known);
  *known = std::min(first, prefix.size());
  if (first == std::string_view::npos || prefix[first] == '{') return "";
  return "a manifest is a JSON object, which begins with '{', not with " +
         Quote(prefix.substr(first, 1)) +
         (first == 0 ? "" : " (at offset " + std::to_string(first) + ")");
}

// Throws NotAManifest for `text`, saying `message`, or that it looks like
// a blob when it parses as one: what pack was given when show was meant.
[[noreturn]] void RefuseAsNoManifest(const std::string& display,
                                     const std::string& text,
                                     const std::string& message,
                                     const std::string& reason) {
  throw NotAManifest(display, LooksLikeBlob(text) ? kLooksLikeBlob : message,
                     reason);
}

// Parses `text` into *info. Config files are read as their elements
// arrive; the first error among them waits until the text has parsed, so
// that a syntax error or a repeated key is still what is reported first,
// as it is for the rest of the document.
void ParseManifest(const std::string& text, const std::string& display,
                   const ContentRoot& root, FirmwareConfigInfo* info,
                   std::vector<FileId>* content_files) {
  size_t known = 0;
  if (const std::string reason = PrefixProblem(text, &known); !reason.empty()) {
    RefuseAsNoManifest(display, text, std::string(kNotAManifest) + reason,
                       reason);
  }
  // The JSON library takes a NUL byte for the end of the text and would
  // ignore what follows it; JSON text holds none, even in its strings.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    const std::string reason =
        "invalid JSON at offset " + std::to_string(nul) + ": a NUL byte";
    RefuseAsNoManifest(display, text, reason, reason);
  }
  ManifestReader reader(display, root, content_files);
  std::string element_error;
  DocumentBuilder builder(
      ManifestReader::ConfigFilesKeys(),
      [&](const json& value, size_t index, const std::string& key) {
        if (!element_error.empty()) return;
        try {
          reader.ReadConfigFile(value, index, key, info);
        } catch (const Error& e) {
          element_error = e.what();
        }
      });
  if (!json::sax_parse(text, &builder)) {
    if (!builder.syntax()) {
      throw Error(Located(display, builder.error_path(), builder.error()));
    }
    RefuseAsNoManifest(display, text, builder.error(), builder.error());
  }
  if (!builder.duplicate().empty()) {
    throw Error(display + ": " + builder.duplicate() + ": given twice");
  }
  if (!element_error.empty()) throw Error(element_error);
  reader.Read(builder.root(), info);
}

}  // namespace

std::string ManifestPrefixProblem(std::string_view prefix) {
  size_t known = 0;
  const std::string reason = PrefixProblem(prefix, &known);
  return reason.empty() ? "" : std::string(kNotAManifest) + reason;
}

std::string ManifestPrefixCheck::Problem(std::string_view prefix) {
  // Past the '{' the JSON reader judges the rest.
  if (begun_) return "";
  std::string problem = PrefixProblem(prefix, &known_);
  if (problem.empty()) {
    begun_ = known_ < prefix.size();
    return "";
  }
  return LooksLikeBlob(std::string(prefix))
             ? kLooksLikeBlob
             : std::string(kNotAManifest) + problem;
}

std::string ReadManifestText(const std::string& path) {
  ManifestPrefixCheck check;
  return ReadInput(path, kMaxManifestBytes, kMaxManifestText, &check);
}

void ReadManifest(const std::string& text, const std::string& display,
                  const ContentRoot& root, FirmwareConfigInfo* info,
                  std::vector<FileId>* content_files) {
  ParseManifest(text, display, root, info, content_files);
}

void WriteManifest(const FirmwareConfigInfo& info, ContentForm form,
                   const TextSink& out) {
  RecordWriter writer(form);
  VisitInfo(writer, info);
  const OrderedJson& top = writer.object();
  if (top.empty()) {
    out("{}\n");
    return;
  }
  // The top-level object as dump(2) lays it out, but with the config files
  // made and written one at a time, so that a blob of millions of them
  // never has a second copy in memory as JSON values.
  const std::string files_key = ManifestReader::ConfigFilesKeys().front();
  const char* separator = "{\n  ";
  for (const auto& member : top.items()) {
    out(separator);
    separator = ",\n  ";
    out(Dump(OrderedJson(member.key()), 1) + ": ");
    if (member.key() != files_key) {
      out(Dump(member.value(), 1));
      continue;
    }
    const char* element = "[\n    ";
    for (const ConfigFile& file : info.config_files()) {
      out(element);
      element = ",\n    ";
      RecordWriter file_writer(form, &file.name());
      VisitFile(file_writer, file);
      out(Dump(file_writer.object(), 2));
    }
    out("\n  ]");
  }
  out("\n}\n");
}

std::string ManifestText(const FirmwareConfigInfo& info, ContentForm form) {
  std::string text;
  WriteManifest(info, form,
                [&](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace fwconfig
