// SPDX-License-Identifier: BSD-3-Clause
// diff.cc: `fwconfig diff`, what differs between two blobs, field by field
// and config file by config file, and the unified diff of text contents.

#include <algorithm>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "blob.h"
#include "commands.h"
#include "error.h"
#include "input.h"
#include "output.h"
#include "schema.h"
#include "text.h"

namespace fwconfig {
namespace {

using nlohmann::ordered_json;

// Lines of context around each change, as diff -u.
constexpr int kContextLines = 3;
// Past this many inserted and deleted lines the contents are only sized:
// the edit search keeps one row per edit, and its time grows with the
// number of edits times the lines between the first and the last change,
// which kMaxSearch bounds.
constexpr int kMaxEdits = 2000;
constexpr size_t kMaxSearch = 200'000'000;

struct Difference {
  std::string path;     // "configVersion", "configFiles \"a.txt\"", ...
  std::string change;   // "added", "removed", "changed", "reordered"
  std::string text;     // the rest of the line for people
  ordered_json json;    // the details for --json
  std::string unified;  // a text content's unified diff, or empty
};

// --------------------------------------------------------- unified diff --

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

enum class Op { kKeep, kDelete, kInsert };

// The shortest edit script from `a` to `b` (Myers' greedy algorithm), or
// false when it needs more than kMaxEdits edits.
bool EditScript(const std::vector<std::string_view>& a,
                const std::vector<std::string_view>& b, std::vector<Op>* ops) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const size_t lines = std::max<size_t>(1, a.size() + b.size());
  const int max = static_cast<int>(
      std::min<size_t>({a.size() + b.size(), static_cast<size_t>(kMaxEdits),
                        kMaxSearch / lines}));
  const int offset = max + 1;
  std::vector<int> v(2 * static_cast<size_t>(max) + 3, 0);
  std::vector<std::vector<int>> trace;
  for (int d = 0; d <= max; ++d) {
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                  ? v[offset + k + 1]
                  : v[offset + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) {
        // Walk back through the rows to recover the path.
        int cx = n;
        int cy = m;
        for (int e = d; e > 0; --e) {
          const std::vector<int>& row = trace[e];
          const int ck = cx - cy;
          const bool down = ck == -e || (ck != e && row[offset + ck - 1] <
                                                        row[offset + ck + 1]);
          const int pk = down ? ck + 1 : ck - 1;
          const int px = row[offset + pk];
          const int py = px - pk;
          while (cx > px + (down ? 0 : 1) && cy > py + (down ? 1 : 0)) {
            ops->push_back(Op::kKeep);
            --cx;
            --cy;
          }
          ops->push_back(down ? Op::kInsert : Op::kDelete);
          cx = px;
          cy = py;
        }
        while (cx > 0 && cy > 0) {
          ops->push_back(Op::kKeep);
          --cx;
          --cy;
        }
        std::reverse(ops->begin(), ops->end());
        return true;
      }
    }
  }
  return false;
}

// "@@ -1,3 +1,4 @@": an empty range starts before its line, as diff -u.
std::string Range(int start, int count) {
  const int shown = count == 0 ? start : start + 1;
  return count == 1 ? std::to_string(shown)
                    : std::to_string(shown) + "," + std::to_string(count);
}

// Contents are text, but may hold characters that a terminal would act on
// or that reorder the lines around them: those are escaped.
void AppendLine(char mark, std::string_view line, std::string* out) {
  *out += mark;
  *out += EscapeNotPlain(line);
  if (line.empty() || line.back() != '\n') {
    *out += "\n\\ No newline at end of file\n";
  }
}

// The unified diff of two texts, or empty when it would be too large.
std::string UnifiedDiff(const std::string& a, const std::string& b,
                        const std::string& a_label,
                        const std::string& b_label) {
  const std::vector<std::string_view> old_lines = SplitLines(a);
  const std::vector<std::string_view> new_lines = SplitLines(b);
  // Lines the texts share at both ends need no search.
  size_t prefix = 0;
  while (prefix < old_lines.size() && prefix < new_lines.size() &&
         old_lines[prefix] == new_lines[prefix]) {
    ++prefix;
  }
  size_t suffix = 0;
  while (suffix < old_lines.size() - prefix &&
         suffix < new_lines.size() - prefix &&
         old_lines[old_lines.size() - 1 - suffix] ==
             new_lines[new_lines.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::vector<std::string_view> old_middle(old_lines.begin() + prefix,
                                                 old_lines.end() - suffix);
  const std::vector<std::string_view> new_middle(new_lines.begin() + prefix,
                                                 new_lines.end() - suffix);
  std::vector<Op> ops(prefix, Op::kKeep);
  std::vector<Op> middle;
  if (!EditScript(old_middle, new_middle, &middle)) return "";
  ops.insert(ops.end(), middle.begin(), middle.end());
  ops.insert(ops.end(), suffix, Op::kKeep);
  std::string out = "--- " + a_label + "\n+++ " + b_label + "\n";
  // Group the script into hunks: changes closer than twice the context
  // share one.
  size_t i = 0;
  while (i < ops.size()) {
    while (i < ops.size() && ops[i] == Op::kKeep) ++i;
    if (i == ops.size()) break;
    size_t begin =
        i >= static_cast<size_t>(kContextLines) ? i - kContextLines : 0;
    size_t end = i;
    while (end < ops.size()) {
      size_t keep = end;
      while (keep < ops.size() && ops[keep] == Op::kKeep) ++keep;
      if (keep == ops.size() ||
          keep - end > 2 * static_cast<size_t>(kContextLines)) {
        end = std::min(ops.size(), end + kContextLines);
        break;
      }
      end = keep;
      while (end < ops.size() && ops[end] != Op::kKeep) ++end;
    }
    // Line numbers at the hunk's start.
    int x = 0;
    int y = 0;
    for (size_t j = 0; j < begin; ++j) {
      if (ops[j] != Op::kInsert) ++x;
      if (ops[j] != Op::kDelete) ++y;
    }
    int old_count = 0;
    int new_count = 0;
    for (size_t j = begin; j < end; ++j) {
      if (ops[j] != Op::kInsert) ++old_count;
      if (ops[j] != Op::kDelete) ++new_count;
    }
    out += "@@ -" + Range(x, old_count) + " +" + Range(y, new_count) + " @@\n";
    for (size_t j = begin; j < end; ++j) {
      switch (ops[j]) {
        case Op::kKeep:
          AppendLine(' ', old_lines[x++], &out);
          ++y;
          break;
        case Op::kDelete:
          AppendLine('-', old_lines[x++], &out);
          break;
        case Op::kInsert:
          AppendLine('+', new_lines[y++], &out);
          break;
      }
    }
    i = end;
  }
  return out;
}

// --------------------------------------------------------- comparisons --

std::string Bytes(size_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// A string value for people and for JSON: text as it is, other bytes in
// base64 under "<key>Base64".
void PutString(ordered_json* json, const std::string& key,
               const std::string& bytes) {
  if (IsUtf8(bytes)) {
    (*json)[key] = bytes;
  } else {
    (*json)[key + "Base64"] = Base64Encode(bytes);
  }
}

class Differ {
 public:
  // Each difference goes to `report` as it is found.
  using Report = std::function<void(Difference&&)>;
  Differ(const std::string& a_display, const std::string& b_display,
         Report report)
      : a_display_(a_display),
        b_display_(b_display),
        report_(std::move(report)) {}

  void Compare(const FirmwareConfigInfo& a, const FirmwareConfigInfo& b) {
    for (const FieldDef& field : FieldsOf(RecordKind::kFirmwareConfigInfo)) {
      if (IsSingular(field)) {
        Singular(field.name, field, a, b);
      } else if (field.form == FieldForm::kRecord) {
        VersionList(field.name, a, b);
      } else {
        ConfigFiles(field.name, a, b);
      }
    }
    UnknownFields("", RecordKind::kFirmwareConfigInfo, a.unknown_fields(),
                  b.unknown_fields());
  }

 private:
  void Add(std::string path, std::string change, std::string text,
           ordered_json json, std::string unified = "") {
    ordered_json entry;
    entry["path"] = path;
    entry["change"] = change;
    for (auto& [key, value] : json.items()) entry[key] = std::move(value);
    report_({std::move(path), std::move(change), std::move(text),
             std::move(entry), std::move(unified)});
  }

  // A singular field, through the schema table.
  void Singular(const std::string& path, const FieldDef& field,
                const MessageLite& a, const MessageLite& b) {
    const bool a_has = field.access->has(a);
    const bool b_has = field.access->has(b);
    if (field.form == FieldForm::kString || field.form == FieldForm::kContent) {
      StringField(path, a_has, b_has, field.access->get_string(a),
                  field.access->get_string(b));
      return;
    }
    const int a_value = field.access->get_int(a);
    const int b_value = field.access->get_int(b);
    if (a_has && b_has && a_value == b_value) return;
    const auto text = [&](int value) {
      return field.form == FieldForm::kEnum ? field.enum_def->name(value)
                                            : std::to_string(value);
    };
    const auto value = [&](int v) {
      return field.form == FieldForm::kEnum
                 ? ordered_json(field.enum_def->name(v))
                 : ordered_json(v);
    };
    ordered_json json;
    if (a_has && b_has) {
      json["from"] = value(a_value);
      json["to"] = value(b_value);
      Add(path, "changed", text(a_value) + " -> " + text(b_value),
          std::move(json));
    } else if (a_has) {
      json["from"] = value(a_value);
      Add(path, "removed", text(a_value), std::move(json));
    } else if (b_has) {
      json["to"] = value(b_value);
      Add(path, "added", text(b_value), std::move(json));
    }
  }

  void StringField(const std::string& path, bool a_has, bool b_has,
                   const std::string& a, const std::string& b) {
    ordered_json json;
    if (a_has && b_has) {
      if (a == b) return;
      PutString(&json, "from", a);
      PutString(&json, "to", b);
      Add(path, "changed", Quote(a, 64) + " -> " + Quote(b, 64),
          std::move(json));
    } else if (a_has) {
      PutString(&json, "from", a);
      Add(path, "removed", Quote(a, 64), std::move(json));
    } else if (b_has) {
      PutString(&json, "to", b);
      Add(path, "added", Quote(b, 64), std::move(json));
    }
  }

  void VersionList(const std::string& path, const FirmwareConfigInfo& a,
                   const FirmwareConfigInfo& b) {
    const bool a_has = a.has_vendor_firmware_versions();
    const bool b_has = b.has_vendor_firmware_versions();
    if (!a_has && !b_has) return;
    if (a_has != b_has) {
      const FirmwareVersionList& list =
          a_has ? a.vendor_firmware_versions() : b.vendor_firmware_versions();
      ordered_json json;
      json[a_has ? "from" : "to"] = Versions(list);
      Add(path, a_has ? "removed" : "added", VersionsText(list),
          std::move(json));
      return;
    }
    const FirmwareVersionList& old_list = a.vendor_firmware_versions();
    const FirmwareVersionList& new_list = b.vendor_firmware_versions();
    const std::string versions =
        path + "." +
        FieldName(RecordKind::kFirmwareVersionList,
                  FirmwareVersionList::kVersionsFieldNumber);
    if (Versions(old_list) != Versions(new_list)) {
      ordered_json json;
      json["from"] = Versions(old_list);
      json["to"] = Versions(new_list);
      Add(versions, "changed",
          VersionsText(old_list) + " -> " + VersionsText(new_list),
          std::move(json));
    }
    UnknownFields(path + ".", RecordKind::kFirmwareVersionList,
                  old_list.unknown_fields(), new_list.unknown_fields());
  }

  static ordered_json Versions(const FirmwareVersionList& list) {
    ordered_json out = ordered_json::array();
    for (const std::string& version : list.versions()) {
      out.push_back(IsUtf8(version) ? version : Base64Encode(version));
    }
    return out;
  }
  static std::string VersionsText(const FirmwareVersionList& list) {
    std::string out = "[";
    for (const std::string& version : list.versions()) {
      out += (out.size() > 1 ? ", " : "") + Quote(version, 64);
    }
    return out + "]";
  }

  // Unknown fields as multisets of whole fields: those only in A are
  // removed, those only in B added.
  void UnknownFields(const std::string& prefix, RecordKind kind,
                     const std::string& a, const std::string& b) {
    if (a == b) return;
    const std::vector<std::pair<std::string, std::string>> old_fields =
        Fields(kind, a);
    const std::vector<std::pair<std::string, std::string>> new_fields =
        Fields(kind, b);
    std::unordered_map<std::string, int> counts;
    for (const auto& field : new_fields) ++counts[field.first];
    const std::string path = prefix + "unknownFieldsBase64";
    for (const auto& field : old_fields) {
      if (counts[field.first]-- > 0) continue;
      ordered_json json;
      json["from"] = Base64Encode(field.first);
      Add(path, "removed", field.second, std::move(json));
    }
    counts.clear();
    for (const auto& field : old_fields) ++counts[field.first];
    for (const auto& field : new_fields) {
      if (counts[field.first]-- > 0) continue;
      ordered_json json;
      json["to"] = Base64Encode(field.first);
      Add(path, "added", field.second, std::move(json));
    }
  }

  // Each field's bytes and how show describes it.
  static std::vector<std::pair<std::string, std::string>> Fields(
      RecordKind kind, const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> fields;
    WireReader reader(bytes, RecordOf(kind).depth);
    WireField field;
    size_t start = 0;
    while (reader.Next(&field)) {
      fields.emplace_back(bytes.substr(start, reader.offset() - start),
                          DescribeUnknownField(kind, field, 16));
      start = reader.offset();
    }
    return fields;
  }

  // Config files are matched by name, the k-th "x" in A with the k-th "x"
  // in B (and the k-th file without a name with the k-th), so that an
  // insertion does not make every later file "changed". Both lists are
  // sorted by name as indexes, which costs a few bytes per file and no
  // copy of a name.
  static std::vector<int> ByName(const FirmwareConfigInfo& info) {
    std::vector<int> order(static_cast<size_t>(info.config_files_size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      return NameLess(info.config_files(x), info.config_files(y));
    });
    return order;
  }
  // Files without a name first, then by name.
  static bool NameLess(const ConfigFile& x, const ConfigFile& y) {
    if (x.has_name() != y.has_name()) return !x.has_name();
    return x.has_name() && x.name() < y.name();
  }

  void ConfigFiles(const std::string& path, const FirmwareConfigInfo& a,
                   const FirmwareConfigInfo& b) {
    const std::vector<int> a_order = ByName(a);
    const std::vector<int> b_order = ByName(b);
    // A's index for each file of B, or -1 for one that A lacks.
    std::vector<int> in_a(b_order.size(), -1);
    for (size_t x = 0, y = 0; x < a_order.size() && y < b_order.size();) {
      const ConfigFile& fa = a.config_files(a_order[x]);
      const ConfigFile& fb = b.config_files(b_order[y]);
      if (NameLess(fa, fb)) {
        ++x;
      } else if (NameLess(fb, fa)) {
        ++y;
      } else {
        in_a[b_order[y++]] = a_order[x++];
      }
    }
    std::vector<bool> matched(static_cast<size_t>(a.config_files_size()));
    std::vector<int> order;  // A's index of each matched file, in B's order
    for (int j = 0; j < b.config_files_size(); ++j) {
      if (in_a[j] < 0) {
        AddFile(path, "added", j, b.config_files(j));
        continue;
      }
      const int i = in_a[j];
      matched[i] = true;
      order.push_back(i);
      CompareFile(path, i, a.config_files(i), j, b.config_files(j));
    }
    for (int i = 0; i < a.config_files_size(); ++i) {
      if (!matched[i]) AddFile(path, "removed", i, a.config_files(i));
    }
    if (!std::is_sorted(order.begin(), order.end())) {
      // "The same names" only when no file was added or removed.
      const bool same_names =
          order.size() == matched.size() &&
          order.size() == static_cast<size_t>(b.config_files_size());
      Add(path, "reordered",
          same_names ? "the same names in another order"
                     : "the names both hold in another order",
          ordered_json::object());
    }
  }

  static std::string FilePath(const std::string& path, const ConfigFile& file,
                              int index) {
    return file.has_name() ? path + " " + Quote(file.name())
                           : path + "[" + std::to_string(index) + "]";
  }

  void AddFile(const std::string& path, const char* change, int index,
               const ConfigFile& file) {
    ordered_json json;
    json["index"] = index;
    if (file.has_name()) PutString(&json, "name", file.name());
    if (file.has_content()) json["size"] = file.content().size();
    Add(FilePath(path, file, index), change,
        file.has_content() ? Bytes(file.content().size()) : "no content",
        std::move(json));
  }

  void CompareFile(const std::string& path, int a_index, const ConfigFile& a,
                   int b_index, const ConfigFile& b) {
    const std::string where = FilePath(path, b, b_index);
    // The name matched; a content is compared as a file's content below,
    // any other field as a field.
    for (const FieldDef& field : FieldsOf(RecordKind::kConfigFile)) {
      if (field.form != FieldForm::kContent &&
          field.number != ConfigFile::kNameFieldNumber) {
        Singular(where + "." + field.name, field, a, b);
      }
    }
    if (a.has_content() != b.has_content() || a.content() != b.content()) {
      ordered_json json;
      json["fromIndex"] = a_index;
      json["toIndex"] = b_index;
      if (a.has_content()) json["fromSize"] = a.content().size();
      if (b.has_content()) json["toSize"] = b.content().size();
      const auto size = [](const ConfigFile& file) {
        return file.has_content() ? Bytes(file.content().size())
                                  : std::string("no content");
      };
      std::string text = "content, " + size(a) + " -> " + size(b);
      std::string unified;
      if (a.has_content() && b.has_content() && LooksLikeText(a.content()) &&
          LooksLikeText(b.content())) {
        unified = UnifiedDiff(a.content(), b.content(),
                              a_display_ + " " + Printable(a.name()),
                              b_display_ + " " + Printable(b.name()));
        text += ", text";
        if (unified.empty()) text += " (too many changed lines to show)";
        json["diff"] = unified;
      } else {
        size_t first = 0;
        const std::string& x = a.content();
        const std::string& y = b.content();
        while (first < x.size() && first < y.size() && x[first] == y[first]) {
          ++first;
        }
        text += ", binary, first difference at offset " + std::to_string(first);
        json["firstDifference"] = first;
      }
      Add(where, "changed", text, std::move(json), std::move(unified));
    }
    UnknownFields(where + ".", RecordKind::kConfigFile, a.unknown_fields(),
                  b.unknown_fields());
  }

  const std::string& a_display_;
  const std::string& b_display_;
  Report report_;
};

}  // namespace

int Diff(const DiffOptions& options, Streams& io) {
  const std::string a_display = DisplayInput(options.a);
  const std::string b_display = DisplayInput(options.b);
  const std::string a_blob = ReadBlob(options.a);
  const std::string b_blob = ReadBlob(options.b);
  FirmwareConfigInfo a;
  FirmwareConfigInfo b;
  ParseBlob(a_blob, a_display, &a);
  ParseBlob(b_blob, b_display, &b);

  // The same record is what the library writes the same way; the bytes
  // may still differ in order or encoding.
  const bool same = a.SerializeAsString() == b.SerializeAsString();
  const bool same_bytes = a_blob == b_blob;
  // Written as found: two blobs of millions of files may differ in each.
  BufferedOutput out(io.out);
  if (options.json) {
    // The layout of the JSON library's dump(2), one difference at a time.
    out << "{\n  \"same\": " << (same ? "true" : "false")
        << ",\n  \"sameBytes\": " << (same_bytes ? "true" : "false")
        << ",\n  \"differences\": [";
    bool first = true;
    Differ differ(a_display, b_display, [&](Difference&& difference) {
      std::string entry = EscapeJsonText(difference.json.dump(
          2, ' ', false, ordered_json::error_handler_t::replace));
      // JSON strings hold no raw line feed, so each one starts a line.
      std::string indented;
      for (const char c : entry) {
        indented += c;
        if (c == '\n') indented += "    ";
      }
      out << (first ? "\n    " : ",\n    ") << indented;
      first = false;
    });
    if (!same) differ.Compare(a, b);
    out << (first ? "]" : "\n  ]") << "\n}\n";
  } else if (same && !same_bytes) {
    out << a_display << " and " << b_display
        << " hold the same configuration in different bytes (field order or "
           "encoding)\n";
  } else {
    Differ differ(a_display, b_display, [&](Difference&& difference) {
      out << difference.path << ": " << difference.change << ", "
          << difference.text << "\n"
          << difference.unified;
    });
    if (!same) differ.Compare(a, b);
  }
  out.Flush();
  return same ? kExitOk : kExitFailure;
}

}  // namespace fwconfig
