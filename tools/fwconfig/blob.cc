// SPDX-License-Identifier: BSD-3-Clause
// blob.cc: parsing a whole blob, explaining a refusal, and the findings of
// `check`.
//
// What "trailing garbage" can mean here: the runtime parses a blob to its
// end, so bytes after a valid configuration make the whole parse fail unless
// they happen to be well-formed fields, which it then keeps as unknown
// fields (and `check` reports as such). When the parse fails, a walk of the
// top-level fields finds where the bytes stop being fields; if everything
// before that point parses on its own, the rest is reported as trailing
// garbage (zero or 0xff padding named as such), and otherwise the walk's
// reason is given, inside a nested record when the top level is sound.

#include "blob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "error.h"
#include "manifest.h"
#include "names.h"
#include "text.h"

namespace fwconfig {
namespace {

std::string At(size_t offset) { return "offset " + std::to_string(offset); }

// Offset of `part`, a view into `whole`.
size_t OffsetIn(const std::string& whole, std::string_view part) {
  return static_cast<size_t>(part.data() - whole.data());
}

bool AllBytesAre(std::string_view bytes, char value) {
  return bytes.find_first_not_of(value) == std::string_view::npos;
}

std::string PaddingNote(std::string_view tail) {
  if (AllBytesAre(tail, '\0')) return " (zero padding)";
  if (AllBytesAre(tail, '\xff')) return " (0xff padding)";
  return "";
}

// A field the record knows, kept as unknown all the same: the library
// judged its value out of range, which only an enumeration's can be.
bool IsRefusedValue(RecordKind kind, const WireField& field) {
  const FieldDef* known = FindField(kind, field.number);
  return known != nullptr && known->form == FieldForm::kEnum &&
         field.type == WireType::kVarint;
}

// The unknown-field bytes of the first record of `kind` in `info` (`info`
// itself for the top level), that record added first when `add` is true;
// null when `info` has none. The one place that knows where each record
// sits.
std::string* UnknownFieldsIn(RecordKind kind, bool add,
                             FirmwareConfigInfo* info) {
  switch (kind) {
    case RecordKind::kFirmwareConfigInfo:
      return info->mutable_unknown_fields();
    case RecordKind::kFirmwareVersionList:
      if (!add && !info->has_vendor_firmware_versions()) return nullptr;
      return info->mutable_vendor_firmware_versions()->mutable_unknown_fields();
    case RecordKind::kConfigFile:
      if (add) info->add_config_files();
      if (info->config_files_size() == 0) return nullptr;
      return info->mutable_config_files(0)->mutable_unknown_fields();
  }
  return nullptr;
}

// `bytes` as the unknown fields of a record of `kind`, in its place in a
// blob, written and parsed back: what the parse kept there as unknown
// fields, or false when it fails.
bool KeptAsUnknown(RecordKind kind, const std::string& bytes,
                   std::string* kept) {
  FirmwareConfigInfo info;
  *UnknownFieldsIn(kind, /*add=*/true, &info) = bytes;
  std::string blob;
  FirmwareConfigInfo back;
  if (!info.SerializeToString(&blob) || !back.ParseFromString(blob)) {
    return false;
  }
  std::string* parsed = UnknownFieldsIn(kind, /*add=*/false, &back);
  if (parsed == nullptr) return false;
  *kept = std::move(*parsed);
  return true;
}

void AddUnknownFields(RecordKind kind, const std::string& where,
                      const std::string& bytes,
                      const std::function<void(const std::string&)>& report) {
  WireReader reader(bytes, RecordOf(kind).depth);
  WireField field;
  while (reader.Next(&field)) {
    const char* known = FieldName(kind, field.number);
    std::string line = where;
    if (IsRefusedValue(kind, field)) {
      line += known;
      line += ": value ";
      line += std::to_string(static_cast<int64_t>(field.integer));
      line += " is out of range, kept as an unknown field";
    } else {
      line += "unknown field ";
      line += std::to_string(field.number);
      line += " (";
      line += WireTypeName(field.type);
      line += ")";
      if (known != nullptr) {
        line += ": the wire type does not match ";
        line += known;
      }
    }
    report(line);
  }
  if (reader.stop() != WireStop::kEnd) {
    report(where + "unknown-field bytes are malformed at " +
           At(reader.offset()));
  }
}

// JSON text that opens with an object or an array. Outside its blanks JSON
// holds no control character, while the lengths and varints of a blob that
// happens to begin with '{' (field 15, a group) or '[' soon bring one: the
// first kJsonLookBytes tell them apart.
bool LooksLikeJson(std::string_view bytes) {
  constexpr size_t kJsonLookBytes = 1 << 12;
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos ||
      (bytes[first] != '{' && bytes[first] != '[')) {
    return false;
  }
  const std::string_view head = bytes.substr(0, kJsonLookBytes);
  return std::none_of(head.begin(), head.end(), [](char c) {
    return static_cast<uint8_t>(c) < 0x20 && c != '\t' && c != '\n' &&
           c != '\r';
  });
}

// What check finds in the fields of a record, as the visitor of every
// record (schema.h): unknown fields, and config files without content.
class FieldFindings {
 public:
  using Report = std::function<void(const std::string&)>;
  explicit FieldFindings(const Report& report) : report_(report) {}

  void Number(const FieldDef& /*field*/, Present<int> /*value*/) {}
  template <typename E>
  void Enum(const FieldDef& /*field*/, Present<E> /*value*/) {}
  void String(const FieldDef& /*field*/, PresentString /*value*/) {}
  void Strings(const FieldDef& /*field*/, const RepeatedStrings& /*values*/) {}

  void Content(const FieldDef& /*field*/, PresentString content) {
    if (!content.has) report_(where_ + "has no content");
  }

  void VersionList(const FieldDef& field,
                   Present<const FirmwareVersionList&> list) {
    if (!list.has) return;
    where_ = std::string(field.name) + ": ";
    VisitList(*this, list.value);
    where_.clear();
  }

  // A config file is named by its index and its name.
  void ConfigFiles(const FieldDef& /*field*/, const FirmwareConfigInfo& info) {
    for (int i = 0; i < info.config_files_size(); ++i) {
      const ConfigFile& file = info.config_files(i);
      // Most files hold nothing to report: no place is made for them.
      if (file.unknown_fields().empty() && file.has_content()) continue;
      where_ = ConfigFilePath(i);
      if (file.has_name()) where_ += " " + QuoteName(file.name());
      where_ += ": ";
      VisitFile(*this, file);
    }
    where_.clear();
  }

  void UnknownFields(RecordKind kind, const std::string& bytes) {
    AddUnknownFields(kind, where_, bytes, report_);
  }

 private:
  const Report& report_;
  std::string where_;  // the place of the record being walked, or empty
};

// Why `bytes` are no blob: what they look like instead, when that is clear,
// or `reason`.
std::string NotABlob(std::string_view bytes, const std::string& reason) {
  if (LooksLikeJson(bytes)) {
    return "this looks like a JSON manifest; did you mean 'fwconfig pack'?";
  }
  return "not a valid configuration: " + reason;
}

// Walks the top-level fields as they arrive. A field cut short by the end
// of what is read so far may still be completed; any other stop is final,
// since the bytes before it already decide the parse.
class BlobPrefixCheck final : public PrefixCheck {
 public:
  std::string Problem(std::string_view prefix) override {
    // A group still open is walked again from its start: looking only at
    // each doubling keeps the whole read linear.
    if (prefix.size() < next_look_) return "";
    next_look_ = 2 * prefix.size();
    WireReader reader(prefix.substr(complete_));
    WireField field;
    while (reader.Next(&field)) {
    }
    if (reader.stop() == WireStop::kEnd ||
        reader.stop() == WireStop::kTruncated) {
      complete_ += reader.offset();
      return "";
    }
    // A zero or end-group key ends the record early: let the parse and
    // DescribeParseFailure tell trailing garbage from the rest, once a
    // little more than the key has been seen.
    const size_t at = complete_ + reader.offset();
    if (prefix.size() - at < kTailLookahead) return "";
    return NotABlob(prefix, std::string(DescribeStop(reader.stop())) + " at " +
                                At(at) +
                                (at == 0 ? "" : " (the rest was not read)"));
  }

 private:
  // How many bytes past a final stop are read before giving up on a
  // stream: enough for a message about padding to have its evidence.
  static constexpr size_t kTailLookahead = 1 << 16;
  size_t complete_ = 0;   // bytes of whole top-level fields
  size_t next_look_ = 0;  // prefix size at which to look again
};

}  // namespace

std::string ReadBlob(const std::string& path) {
  RefuseTerminalInput(path, "a blob");
  BlobPrefixCheck check;
  return ReadInput(path, kMaxBlobBytes,
                   "2 GiB, the most a configuration can hold", &check);
}

LoadedBlob::LoadedBlob(const std::string& path)
    : display(DisplayInput(path)), bytes(ReadBlob(path)) {
  ParseBlob(bytes, display, &info);
}

std::unique_ptr<PrefixCheck> NewBlobPrefixCheck() {
  return std::make_unique<BlobPrefixCheck>();
}

std::string ParseProblem(const std::string& blob, FirmwareConfigInfo* info) {
  if (info->ParseFromString(blob)) return "";
  return NotABlob(blob, DescribeParseFailure(blob));
}

void ParseBlob(const std::string& blob, const std::string& display,
               FirmwareConfigInfo* info) {
  if (std::string problem = ParseProblem(blob, info); !problem.empty()) {
    throw Error(display + ": " + problem);
  }
}

bool LooksLikeBlob(const std::string& bytes) {
  FirmwareConfigInfo info;
  return !bytes.empty() && !LooksLikeText(bytes.substr(0, 64)) &&
         info.ParseFromString(bytes);
}

std::string DescribeParseFailure(const std::string& blob) {
  WireReader reader(blob);
  WireField field;
  int file_index = 0;
  while (reader.Next(&field)) {
    // Only a nested record has fields of its own to walk.
    const FieldDef* known =
        FindField(RecordKind::kFirmwareConfigInfo, field.number);
    if (field.type != WireType::kLen || known == nullptr ||
        (known->form != FieldForm::kRecord &&
         known->form != FieldForm::kRecordArray)) {
      continue;
    }
    const std::string where = known->form == FieldForm::kRecord
                                  ? std::string(known->name)
                                  : ConfigFilePath(file_index++);
    WireReader inner(field.value, /*depth=*/1);
    WireField inner_field;
    while (inner.Next(&inner_field)) {
    }
    if (inner.stop() != WireStop::kEnd) {
      return where + " at " + At(field.offset) + ": " +
             DescribeStop(inner.stop()) + " at " +
             At(OffsetIn(blob, field.value) + inner.offset());
    }
  }
  if (reader.stop() == WireStop::kEnd) {
    // Every field is well-formed, so the runtime gave up for a reason of its
    // own, such as groups nested past its recursion limit.
    return "the protobuf runtime rejects it";
  }
  const size_t offset = reader.offset();
  const size_t rest = blob.size() - offset;
  if (reader.stop() == WireStop::kTruncated) {
    return "truncated: the field at " + At(offset) +
           " is cut short by the end of the data";
  }
  FirmwareConfigInfo prefix;
  if (offset > 0 &&
      prefix.ParseFromArray(blob.data(), static_cast<int>(offset))) {
    return "trailing garbage: " + std::to_string(rest) + " bytes at " +
           At(offset) + " after a valid configuration" +
           PaddingNote(std::string_view(blob).substr(offset)) +
           ", starting with " + DescribeStop(reader.stop());
  }
  return std::string(DescribeStop(reader.stop())) + " at " + At(offset);
}

std::string CanonicalFormProblem(const std::string& blob) {
  FirmwareConfigInfo info;
  if (!info.ParseFromString(blob)) {
    return "the protobuf runtime does not parse it: " +
           DescribeParseFailure(blob);
  }
  return CanonicalFormProblem(info, blob);
}

std::string CanonicalFormProblem(const FirmwareConfigInfo& parsed,
                                 const std::string& blob) {
  const std::string repacked = parsed.SerializeAsString();
  if (repacked == blob) return "";
  size_t first = 0;
  while (first < repacked.size() && first < blob.size() &&
         repacked[first] == blob[first]) {
    ++first;
  }
  return "not in canonical form: fields out of order, repeated or not "
         "minimally encoded, so a repack differs from " +
         At(first) + " on";
}

std::string UnknownFieldsProblem(RecordKind kind, const std::string& bytes) {
  std::string kept;
  if (KeptAsUnknown(kind, bytes, &kept) && kept == bytes) return "";
  // Not kept as given: find the first field that the records treat
  // otherwise, for a message that points at it.
  WireReader reader(bytes, RecordOf(kind).depth);
  WireField field;
  while (reader.Next(&field)) {
    const std::string one(
        bytes.substr(field.offset, reader.offset() - field.offset));
    const std::string at = "field " + std::to_string(field.number) + " (" +
                           WireTypeName(field.type) + ") at " +
                           At(field.offset);
    if (!KeptAsUnknown(kind, one, &kept)) {
      return at + " is not parsed back by the protobuf runtime";
    }
    if (kept.empty()) {
      return at + " is no unknown field; set " + FieldName(kind, field.number) +
             " instead";
    }
    if (kept != one) {
      return at + " would be parsed back as other bytes (" + HexBytes(kept) +
             "): not minimally encoded";
    }
  }
  if (reader.stop() != WireStop::kEnd) {
    return std::string("expected whole wire-format fields, found ") +
           DescribeStop(reader.stop()) + " at " + At(reader.offset());
  }
  return "the protobuf runtime does not parse these bytes back as they are";
}

void FindUnusual(const FirmwareConfigInfo& info, const std::string& blob,
                 const std::function<void(const std::string&)>& report) {
  if (blob.empty()) report("holds no fields");
  FieldFindings fields(report);
  VisitInfo(fields, info);
  const auto finding = [&](const NameProblem& problem) {
    report(problem.path + ": " + problem.reason);
  };
  NameRules rules;
  rules.manifest_name = kManifestFileName;
  FindUnpackNameProblems(info, rules, finding);
  FindPortabilityWarnings(info, finding);
  if (std::string problem = CanonicalFormProblem(info, blob);
      !problem.empty()) {
    report(problem);
  }
}

std::string DescribeUnknownField(RecordKind kind, const WireField& field,
                                 size_t max_bytes) {
  std::string out = "field " + std::to_string(field.number);
  if (const char* known = FieldName(kind, field.number)) {
    out += std::string(" (") + known + ")";
  }
  out += std::string(", ") + WireTypeName(field.type);
  switch (field.type) {
    case WireType::kVarint:
      out += ": " + HexBytes(field.value) +
             " (= " + std::to_string(static_cast<int64_t>(field.integer)) + ")";
      if (IsRefusedValue(kind, field)) out += ", out of range";
      return out;
    case WireType::kFixed32:
    case WireType::kFixed64:
      return out + ": " + HexBytes(field.value) +
             " (= " + std::to_string(field.integer) + ")";
    default: {
      const bool cut = max_bytes > 0 && field.value.size() > max_bytes;
      out += ", " + std::to_string(field.value.size()) + " bytes";
      if (!field.value.empty()) {
        out += ": " +
               HexBytes(cut ? field.value.substr(0, max_bytes) : field.value);
        if (cut) out += " ...";
      }
      return out;
    }
  }
}

}  // namespace fwconfig
