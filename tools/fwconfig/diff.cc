// SPDX-License-Identifier: BSD-3-Clause
// diff.cc: `fwconfig diff`, what differs between two blobs, field by field
// and config file by config file, and the unified diff of text contents.

#include <algorithm>
#include <cstddef>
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
  // Diagonal k (from -max to max) is kept at offset + k, at least 1; and a
  // path starts at line 0 of both texts and only moves on, so the lines it
  // reads are never at a negative position.
  const auto diagonal = [offset](int k) {
    return static_cast<size_t>(std::ptrdiff_t{offset} + k);
  };
  const auto line = [](int position) { return static_cast<size_t>(position); };
  std::vector<int> v(2 * static_cast<size_t>(max) + 3, 0);
  std::vector<std::vector<int>> trace;
  for (int d = 0; d <= max; ++d) {
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[diagonal(k - 1)] < v[diagonal(k + 1)]))
                  ? v[diagonal(k + 1)]
                  : v[diagonal(k - 1)] + 1;
      int y = x - k;
      while (x < n && y < m && a[line(x)] == b[line(y)]) {
        ++x;
        ++y;
      }
      v[diagonal(k)] = x;
      if (x >= n && y >= m) {
        // Walk back through the rows (row d is the last) to recover the path.
        int cx = n;
        int cy = m;
        auto row = trace.crbegin();
        for (int e = d; e > 0; --e, ++row) {
          const std::vector<int>& reach = *row;
          const int ck = cx - cy;
          const bool down =
              ck == -e ||
              (ck != e && reach[diagonal(ck - 1)] < reach[diagonal(ck + 1)]);
          const int pk = down ? ck + 1 : ck - 1;
          const int px = reach[diagonal(pk)];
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
std::string Range(size_t start, size_t count) {
  const size_t shown = count == 0 ? start : start + 1;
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

// The hunks of an edit script from `old_lines` to `new_lines`: changes
// closer than twice the context share one.
void AppendHunks(const std::vector<Op>& ops,
                 const std::vector<std::string_view>& old_lines,
                 const std::vector<std::string_view>& new_lines,
                 std::string* out_text) {
  std::string& out = *out_text;
  size_t counted = 0;  // ops before the line numbers below
  size_t old_at = 0;
  size_t new_at = 0;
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
    // Line numbers at the hunk's start, counted on from the last hunk's.
    for (; counted < begin; ++counted) {
      if (ops[counted] != Op::kInsert) ++old_at;
      if (ops[counted] != Op::kDelete) ++new_at;
    }
    size_t x = old_at;
    size_t y = new_at;
    size_t old_count = 0;
    size_t new_count = 0;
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
  const std::vector<std::string_view> old_middle(
      old_lines.data() + prefix, old_lines.data() + old_lines.size() - suffix);
  const std::vector<std::string_view> new_middle(
      new_lines.data() + prefix, new_lines.data() + new_lines.size() - suffix);
  std::vector<Op> ops(prefix, Op::kKeep);
  std::vector<Op> middle;
  if (!EditScript(old_middle, new_middle, &middle)) return "";
  ops.insert(ops.end(), middle.begin(), middle.end());
  ops.insert(ops.end(), suffix, Op::kKeep);
  std::string out = "--- " + a_label + "\n+++ " + b_label + "\n";
  AppendHunks(ops, old_lines, new_lines, &out);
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

// A config file's name in a list of names: a string, {"nameBase64": ...}
// for one that is not UTF-8, or null for a file without a name.
ordered_json NameJson(const ConfigFile& file) {
  if (!file.has_name()) return nullptr;
  if (IsUtf8(file.name())) return file.name();
  ordered_json name;
  PutString(&name, "name", file.name());
  return name;
}

// Unknown fields as multisets of whole fields, each with how show
// describes it.
std::vector<std::pair<std::string, std::string>> WholeFields(
    RecordKind kind, const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> fields;
  WireReader reader(bytes, RecordOf(kind).depth);
  WireField field;
  size_t start = 0;
  while (reader.Next(&field)) {
    fields.emplace_back(bytes.substr(start, reader.offset() - start),
                        DescribeUnknownField(kind, field, kShownBinaryBytes));
    start = reader.offset();
  }
  return fields;
}

// Config files are matched by name, the k-th "x" in A with the k-th "x"
// in B (and the k-th file without a name with the k-th), so that an
// insertion does not make every later file "changed". Files without a name
// sort first.
bool NameLess(const ConfigFile& x, const ConfigFile& y) {
  if (x.has_name() != y.has_name()) return !x.has_name();
  return x.has_name() && x.name() < y.name();
}

// A config file's index in its record, or their count (an int, as the
// runtime counts a repeated field; never negative where this is called),
// as the index or size of the vectors kept alongside the files.
size_t Slot(int index) { return static_cast<size_t>(index); }

// The indexes of the config files sorted by name, which costs a few bytes
// per file and no copy of a name.
std::vector<int> ByName(const FirmwareConfigInfo& info) {
  std::vector<int> order(Slot(info.config_files_size()));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return NameLess(info.config_files(x), info.config_files(y));
  });
  return order;
}

// A's index for each config file of B, or -1 for one that A lacks.
std::vector<int> MatchFiles(const FirmwareConfigInfo& a,
                            const FirmwareConfigInfo& b) {
  const std::vector<int> a_order = ByName(a);
  const std::vector<int> b_order = ByName(b);
  std::vector<int> in_a(b_order.size(), -1);
  for (size_t x = 0, y = 0; x < a_order.size() && y < b_order.size();) {
    const ConfigFile& fa = a.config_files(a_order[x]);
    const ConfigFile& fb = b.config_files(b_order[y]);
    if (NameLess(fa, fb)) {
      ++x;
    } else if (NameLess(fb, fa)) {
      ++y;
    } else {
      in_a[Slot(b_order[y++])] = a_order[x++];
    }
  }
  return in_a;
}

// Compares two records field by field: the visitor of every record
// (schema.h), given each field of A and of B. Each difference goes to
// `report` as it is found.
class Differ {
 public:
  using Report = std::function<void(Difference&&)>;
  Differ(const std::string& a_display, const std::string& b_display,
         Report report)
      : a_display_(a_display),
        b_display_(b_display),
        report_(std::move(report)) {}

  void Number(const FieldDef& field, Present<int> a, Present<int> b) {
    Singular(
        field, a, b, [](int v) { return std::to_string(v); },
        [](ordered_json* json, const char* key, int v) { (*json)[key] = v; });
  }

  template <typename E>
  void Enum(const FieldDef& field, Present<E> a, Present<E> b) {
    Singular(
        field, a, b, [](E v) { return EnumOf<E>::Name(v); },
        [](ordered_json* json, const char* key, E v) {
          (*json)[key] = EnumOf<E>::Name(v);
        });
  }

  void String(const FieldDef& field, PresentString a, PresentString b) {
    Singular(
        field, a, b,
        [](const std::string& v) { return Quote(v, kShownTextBytes); },
        PutString);
  }

  void Strings(const FieldDef& field, const RepeatedStrings& a,
               const RepeatedStrings& b) {
    if (std::equal(a.begin(), a.end(), b.begin(), b.end())) return;
    ordered_json json;
    json["from"] = StringsJson(a);
    json["to"] = StringsJson(b);
    Add(prefix_ + field.name, "changed",
        StringsText(a) + " -> " + StringsText(b), std::move(json));
  }

  void VersionList(const FieldDef& field, Present<const FirmwareVersionList&> a,
                   Present<const FirmwareVersionList&> b) {
    if (!a.has && !b.has) return;
    if (a.has != b.has) {
      const RepeatedStrings& versions = (a.has ? a.value : b.value).versions();
      ordered_json json;
      json[a.has ? "from" : "to"] = StringsJson(versions);
      Add(field.name, a.has ? "removed" : "added", StringsText(versions),
          std::move(json));
      return;
    }
    prefix_ = std::string(field.name) + ".";
    VisitList(*this, a.value, b.value);
    prefix_.clear();
  }

  void ConfigFiles(const FieldDef& field, const FirmwareConfigInfo& a,
                   const FirmwareConfigInfo& b) {
    const std::vector<int> in_a = MatchFiles(a, b);
    std::vector<bool> matched(Slot(a.config_files_size()));
    bool in_order = true;
    int last = -1;
    for (int j = 0; j < b.config_files_size(); ++j) {
      const int i = in_a[Slot(j)];
      if (i < 0) {
        AddFile(field, /*added=*/true, j, b.config_files(j));
        continue;
      }
      matched[Slot(i)] = true;
      in_order = in_order && i > last;
      last = i;
      InFile(field, i, a.config_files(i), j, b.config_files(j));
    }
    for (int i = 0; i < a.config_files_size(); ++i) {
      if (!matched[Slot(i)]) {
        AddFile(field, /*added=*/false, i, a.config_files(i));
      }
    }
    if (!in_order) Reordered(field, a, b, in_a, matched);
  }

  void Content(const FieldDef& field, PresentString a, PresentString b);

  // Unknown fields as multisets of whole fields: those only in A are
  // removed, those only in B added.
  void UnknownFields(RecordKind kind, const std::string& a,
                     const std::string& b) {
    if (a == b) return;
    const auto old_fields = WholeFields(kind, a);
    const auto new_fields = WholeFields(kind, b);
    const std::string path = prefix_ + "unknownFieldsBase64";
    const auto only_in = [&](const auto& fields, const auto& others,
                             const char* change, const char* key) {
      std::unordered_map<std::string, int> counts;
      for (const auto& field : others) ++counts[field.first];
      for (const auto& field : fields) {
        if (counts[field.first]-- > 0) continue;
        ordered_json json;
        json[key] = Base64Encode(field.first);
        Add(path, change, field.second, std::move(json));
      }
    };
    only_in(old_fields, new_fields, "removed", "from");
    only_in(new_fields, old_fields, "added", "to");
  }

 private:
  // A singular field changed, removed or added, with its values as `text`
  // shows them to people and `put` writes them into the JSON.
  template <typename T, typename Text, typename Put>
  void Singular(const FieldDef& field, Present<T> a, Present<T> b,
                const Text& text, const Put& put) {
    if (a.has == b.has && (!a.has || a.value == b.value)) return;
    ordered_json json;
    if (a.has) put(&json, "from", a.value);
    if (b.has) put(&json, "to", b.value);
    if (a.has && b.has) {
      Add(prefix_ + field.name, "changed",
          text(a.value) + " -> " + text(b.value), std::move(json));
    } else {
      Add(prefix_ + field.name, a.has ? "removed" : "added",
          text(a.has ? a.value : b.value), std::move(json));
    }
  }

  // A difference: its display path and change first, then what locates the
  // config file it is in (its name, fromIndex and toIndex), then `json`.
  void Add(std::string path, std::string change, std::string text,
           ordered_json json, std::string unified = "") {
    ordered_json entry;
    entry["path"] = path;
    entry["change"] = change;
    for (auto& [key, value] : file_.items()) entry[key] = value;
    for (auto& [key, value] : json.items()) entry[key] = std::move(value);
    report_({std::move(path), std::move(change), std::move(text),
             std::move(entry), std::move(unified)});
  }

  static ordered_json StringsJson(const RepeatedStrings& strings) {
    ordered_json out = ordered_json::array();
    for (const std::string& s : strings) {
      out.push_back(IsUtf8(s) ? s : Base64Encode(s));
    }
    return out;
  }
  static std::string StringsText(const RepeatedStrings& strings) {
    std::string out = "[";
    for (const std::string& s : strings) {
      out += (out.size() > 1 ? ", " : "") + Quote(s, kShownTextBytes);
    }
    return out + "]";
  }

  // How people read a config file's place: by name when it has one.
  static std::string FilePath(const FieldDef& field, const ConfigFile& file,
                              int index) {
    return file.has_name()
               ? std::string(field.name) + " " + QuoteName(file.name())
               : std::string(field.name) + "[" + std::to_string(index) + "]";
  }

  void AddFile(const FieldDef& field, bool added, int index,
               const ConfigFile& file) {
    ordered_json json;
    if (file.has_name()) PutString(&json, "name", file.name());
    json[added ? "toIndex" : "fromIndex"] = index;
    if (file.has_content()) json["size"] = file.content().size();
    Add(FilePath(field, file, index), added ? "added" : "removed",
        file.has_content() ? Bytes(file.content().size()) : "no content",
        std::move(json));
  }

  // Compares two matched config files; what it finds carries their name
  // and both indexes.
  void InFile(const FieldDef& field, int a_index, const ConfigFile& a,
              int b_index, const ConfigFile& b) {
    file_path_ = FilePath(field, b, b_index);
    prefix_ = file_path_ + ".";
    if (b.has_name()) PutString(&file_, "name", b.name());
    file_["fromIndex"] = a_index;
    file_["toIndex"] = b_index;
    a_name_ = &a.name();
    b_name_ = &b.name();
    VisitFile(*this, a, b);
    file_ = ordered_json::object();
    prefix_.clear();
  }

  // The files both hold, by name in each one's order.
  void Reordered(const FieldDef& field, const FirmwareConfigInfo& a,
                 const FirmwareConfigInfo& b, const std::vector<int>& in_a,
                 const std::vector<bool>& matched) {
    ordered_json json;
    json["from"] = ordered_json::array();
    json["to"] = ordered_json::array();
    for (int i = 0; i < a.config_files_size(); ++i) {
      if (matched[Slot(i)]) json["from"].push_back(NameJson(a.config_files(i)));
    }
    for (int j = 0; j < b.config_files_size(); ++j) {
      if (in_a[Slot(j)] >= 0) json["to"].push_back(NameJson(b.config_files(j)));
    }
    // "The same names" only when no file was added or removed.
    const bool same_names =
        json["to"].size() == matched.size() && matched.size() == in_a.size();
    Add(field.name, "reordered",
        same_names ? "the same names in another order"
                   : "the names both hold in another order",
        std::move(json));
  }

  const std::string& a_display_;
  const std::string& b_display_;
  Report report_;
  // Where the walk is: the path before a field's name, and inside a config
  // file its display path, what locates it in JSON and its two names.
  std::string prefix_;
  std::string file_path_;
  ordered_json file_ = ordered_json::object();
  const std::string* a_name_ = nullptr;
  const std::string* b_name_ = nullptr;
};

// A config file's content: sizes, and a unified diff of text or the first
// differing offset of binary.
void Differ::Content(const FieldDef& /*field*/, PresentString a,
                     PresentString b) {
  if (a.has == b.has && a.value == b.value) return;
  ordered_json json;
  if (a.has) json["fromSize"] = a.value.size();
  if (b.has) json["toSize"] = b.value.size();
  const auto size = [](PresentString content) {
    return content.has ? Bytes(content.value.size())
                       : std::string("no content");
  };
  std::string text = "content, " + size(a) + " -> " + size(b);
  std::string unified;
  if (a.has && b.has && LooksLikeText(a.value) && LooksLikeText(b.value)) {
    unified = UnifiedDiff(a.value, b.value,
                          a_display_ + " " + PrintableName(*a_name_),
                          b_display_ + " " + PrintableName(*b_name_));
    text += ", text";
    if (unified.empty()) text += " (too many changed lines to show)";
    json["diff"] = unified;
  } else {
    const auto first = std::mismatch(a.value.begin(), a.value.end(),
                                     b.value.begin(), b.value.end());
    const auto offset = static_cast<size_t>(first.first - a.value.begin());
    text += ", binary, first difference at offset " + std::to_string(offset);
    json["firstDifference"] = offset;
  }
  Add(file_path_, "changed", text, std::move(json), std::move(unified));
}

}  // namespace

int Diff(const DiffOptions& options, Streams& io) {
  const LoadedBlob a(options.a);
  const LoadedBlob b(options.b);
  const std::string& a_display = a.display;
  const std::string& b_display = b.display;

  // The same record is what the library writes the same way; the bytes
  // may still differ in order or encoding.
  const bool same = a.info.SerializeAsString() == b.info.SerializeAsString();
  const bool same_bytes = a.bytes == b.bytes;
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
    if (!same) VisitInfo(differ, a.info, b.info);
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
    if (!same) VisitInfo(differ, a.info, b.info);
  }
  out.Flush();
  return same ? kExitOk : kExitFailure;
}

}  // namespace fwconfig
