// SPDX-License-Identifier: BSD-3-Clause
// commands.cc: pack, show, list, unpack and check.

#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "blob.h"
#include "error.h"
#include "files.h"
#include "manifest.h"
#include "names.h"
#include "posix.h"
#include "text.h"

namespace fwconfig {
namespace {

constexpr size_t kHexDumpWidth = 16;

// The canonical encoding is what pack writes; a blob in another form (fields
// out of order, repeated, overlong varints) still parses, but a round trip
// through a manifest cannot give its bytes back.
void WarnIfNotCanonical(const FirmwareConfigInfo& info, const std::string& blob,
                        const std::string& display, const Streams& io) {
  if (!CanonicalFormProblem(info, blob).empty()) {
    io.Warn(
        display +
        ": warning: not in canonical form; packing its manifest gives other "
        "bytes with the same content");
  }
}

std::string Label(const FieldDef& field) {
  return std::string(field.name) + ": ";
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The records count a repeated field in an int, the runtime's type for it,
// which is never negative.
std::string Plural(int count, const char* one, const char* many) {
  return Plural(static_cast<size_t>(count), one, many);
}

// Writes the lines of `show` as they are made, one a field: the visitor of
// every record (schema.h).
class ShowPrinter {
 public:
  ShowPrinter(bool full, BufferedOutput* out) : full_(full), out_(*out) {}

  void Line(const std::string& text) {
    out_ << std::string(2 * indent_, ' ') << text << '\n';
  }

  void Number(const FieldDef& field, Present<int> value) {
    if (value.has) Line(Label(field) + std::to_string(value.value));
  }
  template <typename E>
  void Enum(const FieldDef& field, Present<E> value) {
    if (!value.has) return;
    Line(Label(field) + EnumOf<E>::Name(value.value) + " (" +
         std::to_string(value.value) + ")");
  }
  void String(const FieldDef& field, PresentString value) {
    if (value.has) Line(Label(field) + Short(value.value));
  }
  void Content(const FieldDef& field, PresentString value) {
    if (value.has) ContentLines(Label(field), value.value);
  }
  void Strings(const FieldDef& field, const RepeatedStrings& values) {
    for (int i = 0; i < values.size(); ++i) {
      Line(std::string(field.name) + "[" + std::to_string(i) +
           "]: " + Short(values.Get(i)));
    }
  }

  void VersionList(const FieldDef& field,
                   Present<const FirmwareVersionList&> list) {
    if (!list.has) return;
    Line(Label(field) +
         Plural(list.value.versions_size(), "version", "versions"));
    Nested([&] { VisitList(*this, list.value); });
  }

  void ConfigFiles(const FieldDef& field, const FirmwareConfigInfo& info) {
    if (info.config_files_size() == 0) return;
    Line(Label(field) + Plural(info.config_files_size(), "file", "files"));
    Nested([&] {
      for (int i = 0; i < info.config_files_size(); ++i) {
        const ConfigFile& file = info.config_files(i);
        const bool empty = !file.has_name() && !file.has_content() &&
                           file.unknown_fields().empty();
        Line(ConfigFilePath(i) + ":" + (empty ? " (no fields)" : ""));
        Nested([&] { VisitFile(*this, file); });
      }
    });
  }

  void UnknownFields(RecordKind kind, const std::string& bytes) {
    WireReader reader(bytes, RecordOf(kind).depth);
    WireField field;
    while (reader.Next(&field)) {
      Line("unknown " +
           DescribeUnknownField(kind, field, full_ ? 0 : kShownBinaryBytes));
    }
  }

 private:
  template <typename Body>
  void Nested(const Body& body) {
    ++indent_;
    body();
    --indent_;
  }

  std::string Short(const std::string& bytes) const {
    return Quote(bytes, full_ ? 0 : kShownTextBytes);
  }

  void ContentLines(const std::string& label, const std::string& content) {
    const std::string size = Plural(content.size(), "byte", "bytes");
    const std::string_view bytes(content);
    if (content.empty()) {
      Line(label + "0 bytes");
    } else if (LooksLikeText(content)) {
      Line(label + size + ", text: " + Short(content));
    } else if (!full_) {
      const bool cut = content.size() > kShownBinaryBytes;
      Line(label + size + ", binary: " +
           HexBytes(bytes.substr(0, kShownBinaryBytes)) + (cut ? " ..." : ""));
    } else {
      Line(label + size + ", binary:");
      Nested([&] {
        for (size_t at = 0; at < content.size(); at += kHexDumpWidth) {
          char offset[24];
          std::snprintf(offset, sizeof offset, "%06zx  ", at);
          Line(offset + HexBytes(bytes.substr(at, kHexDumpWidth)));
        }
      });
    }
  }

  bool full_;
  BufferedOutput& out_;
  size_t indent_ = 0;
};

void ShowText(const LoadedBlob& blob, bool full, Output& to) {
  BufferedOutput out(to);
  ShowPrinter printer(full, &out);
  printer.Line(blob.display + ": " +
               Plural(blob.bytes.size(), "byte", "bytes"));
  if (blob.bytes.empty()) printer.Line("(no fields)");
  VisitInfo(printer, blob.info);
  out.Flush();
}

// A manifest's content files are named from its directory, the current one
// for standard input, and may not leave it unless --root widens it.
std::string ManifestDirectory(const std::string& manifest) {
  return manifest == "-" ? "." : ParentDirectory(manifest);
}

// The blob pack makes of manifest `text`, for pack to write and check to
// describe: one path, so that check judges a manifest by pack's own rules.
// What pack warns about goes to `warn`; the content files read are added
// to *inputs. Throws Error with the JSON path for what pack refuses.
std::string PackBlob(std::string text, const std::string& display,
                     const ContentRoot& root, std::vector<FileId>* inputs,
                     const std::function<void(const NameProblem&)>& warn) {
  // The text, the record and the blob are each let go once the next one
  // is made, so that no more than two of them are held at a time.
  auto record = std::make_unique<FirmwareConfigInfo>();
  ReadManifest(text, display, root, record.get(), inputs);
  std::string().swap(text);
  // Such a blob is valid, but whoever unpacks it will be refused, or get
  // fewer files than it names on some file systems.
  FindUnpackNameProblems(*record, NameRules(), warn);
  FindPortabilityWarnings(*record, warn);
  std::string blob;
  if (!record->SerializeToString(&blob)) {
    throw Error(display +
                ": the configuration is too large to encode (2 GiB at most)");
  }
  record.reset();
  // What is written is what a reader gets back: the same check as `check`.
  if (const std::string problem = CanonicalFormProblem(blob);
      !problem.empty()) {
    throw Error(display +
                ": the blob would not read back as written: " + problem);
  }
  return blob;
}

}  // namespace

int Pack(const PackOptions& options, Streams& io) {
  if (options.output == "-" && io.out.IsTerminal() && !options.force) {
    throw Error(
        "<stdout>: refusing to write a binary blob to a terminal (use -o "
        "FILE, or --force)");
  }
  CheckOutputFree(options.output, options.force);
  const std::string display = DisplayInput(options.manifest);
  const std::string start = ManifestDirectory(options.manifest);
  const ContentRoot root(options.root.empty() ? start : options.root, start);
  std::vector<FileId> inputs;
  const std::string blob = PackBlob(
      ReadManifestText(options.manifest), display, root, &inputs,
      [&](const NameProblem& problem) {
        io.Warn(display + ": " + problem.path + ": warning: " + problem.reason);
      });
  FileId output;
  if (options.output != "-" &&
      IdentifyPath(options.output, /*follow=*/true, &output)) {
    FileId manifest;
    if (options.manifest != "-" &&
        IdentifyPath(options.manifest, /*follow=*/true, &manifest)) {
      inputs.push_back(manifest);
    }
    for (const FileId& input : inputs) {
      if (input == output) {
        throw Error(DisplayOutput(options.output) +
                    ": refusing to replace an input of " + display +
                    " (the manifest or one of its content files)");
      }
    }
  }
  if (options.output == "-") {
    io.out.Write(blob);
  } else {
    WriteOutput(options.output, blob, options.force);
  }
  return kExitOk;
}

int Show(const ShowOptions& options, Streams& io) {
  const LoadedBlob blob(options.blob);
  if (options.json) {
    BufferedOutput out(io.out);
    WriteManifest(blob.info, ContentForm::kInline,
                  [&](std::string_view piece) { out << piece; });
    out.Flush();
    WarnIfNotCanonical(blob.info, blob.bytes, blob.display, io);
  } else {
    ShowText(blob, options.full, io.out);
  }
  return kExitOk;
}

int List(const ListOptions& options, Streams& io) {
  const LoadedBlob blob(options.blob);
  BufferedOutput out(io.out);
  for (const ConfigFile& file : blob.info.config_files()) {
    if (options.long_format) {
      char line[64];
      const char* kind = !file.has_content()             ? "none"
                         : LooksLikeText(file.content()) ? "text"
                                                         : "binary";
      if (file.has_content()) {
        std::snprintf(line, sizeof line, "%12zu %-6s ", file.content().size(),
                      kind);
      } else {
        std::snprintf(line, sizeof line, "%12s %-6s ", "-", kind);
      }
      out << line;
    }
    out << (file.has_name() ? PrintableName(file.name()) : "(no name)") << '\n';
  }
  out.Flush();
  return kExitOk;
}

namespace {

// The config files `names` select, one each: a name that is missing or
// used more than once is refused, naming it.
std::vector<int> Select(const FirmwareConfigInfo& info,
                        const std::vector<std::string>& names,
                        const std::string& display) {
  // One pass over the config files, with a table of the few names asked
  // for rather than of every name in the blob.
  std::unordered_map<std::string_view, std::vector<int>> by_name;
  for (const std::string& name : names) by_name[name];
  for (int i = 0; i < info.config_files_size(); ++i) {
    if (!info.config_files(i).has_name()) continue;
    const auto it = by_name.find(info.config_files(i).name());
    if (it != by_name.end() && it->second.size() < 2) it->second.push_back(i);
  }
  std::vector<int> selected;
  for (const std::string& name : names) {
    const std::vector<int>& found = by_name[name];
    if (found.empty()) {
      throw Error(display + ": " + Quote(name) + ": no such config file");
    }
    if (found.size() > 1) {
      throw Error(display + ": " + Quote(name) + ": used by " +
                  ConfigFilePath(found[0]) + " and " +
                  ConfigFilePath(found[1]) + "; cannot tell which");
    }
    const int index = found.front();
    if (std::find(selected.begin(), selected.end(), index) == selected.end()) {
      selected.push_back(index);
    }
    if (!info.config_files(index).has_content()) {
      throw Error(display + ": " + ConfigFilePath(index) + ": " + Quote(name) +
                  " has no content");
    }
  }
  return selected;
}

// -O: the one selected content, on standard output.
void WriteContentOut(const std::string& content, const UnpackOptions& options,
                     const std::string& display, Streams& io) {
  // Plain text is what a person reads there; binary bytes could drive the
  // terminal itself, and format characters reorder what it shows.
  if (io.out.IsTerminal() && !options.force && !IsPlainText(content)) {
    throw Error(display + ": " + Quote(options.names.front()) +
                ": refusing to write binary content to a terminal (use "
                "--force, or redirect standard output)");
  }
  io.out.Write(content);
}

// Every name is judged before anything is written: the first problem is
// refused, with how many more there are.
void CheckUnpackNames(const FirmwareConfigInfo& info,
                      const std::vector<int>& selected,
                      const UnpackOptions& options,
                      const std::string& manifest_name,
                      const std::string& display) {
  NameRules rules;
  rules.manifest_name = manifest_name;
  rules.allow_misleading = options.force;
  rules.only = options.names.empty() ? nullptr : &selected;
  NameProblem first;
  size_t problems = 0;
  FindUnpackNameProblems(info, rules, [&](const NameProblem& problem) {
    if (problems++ == 0) first = problem;
  });
  if (problems == 0) return;
  std::string more;
  if (problems > 1) {
    more =
        " (and " + Plural(problems - 1, "more problem", "more problems") + ")";
  }
  throw Error(display + ": " + first.path + ": cannot unpack: " + first.reason +
              more);
}

// Writes the selected config files, and the manifest unless its name is
// empty, under DIR, all or nothing, and warns of old files left. Returns
// the names written, a line each, for --verbose.
std::string WriteTree(const FirmwareConfigInfo& info,
                      const std::vector<int>& selected,
                      const UnpackOptions& options,
                      const std::string& manifest_name,
                      const std::string& display, Streams& io) {
  // Errors name the blob, and the entry where there is one.
  const auto in_entry = [&](int i, auto step) {
    try {
      step();
    } catch (const Error& e) {
      const std::string entry = i < 0 ? "" : ConfigFilePath(i) + ": ";
      throw Error(display + ": " + entry + e.what());
    }
  };
  UnpackTree tree(options.directory, options.force);
  std::vector<std::string> names;
  for (const int i : selected) {
    in_entry(i, [&] { tree.CheckWritable(info.config_files(i).name()); });
    names.push_back(info.config_files(i).name());
  }
  if (!manifest_name.empty()) {
    in_entry(-1, [&] { tree.CheckWritable(manifest_name); });
    names.push_back(manifest_name);
  }
  tree.RemoveLeftovers(names);
  std::string written;
  for (const int i : selected) {
    const ConfigFile& file = info.config_files(i);
    in_entry(i, [&] { tree.Stage(file.name(), file.content()); });
    written += PrintableName(file.name()) + "\n";
  }
  std::vector<std::string> left;  // old files that could not be removed
  in_entry(-1, [&] {
    if (!manifest_name.empty()) {
      tree.Stage(manifest_name, ManifestText(info, ContentForm::kFiles));
      written += PrintableName(manifest_name) + "\n";
    }
    left = tree.Commit();
  });
  for (const std::string& line : left) {
    std::string message = display;
    message += ": warning: ";
    message += line;
    io.Warn(message);
  }
  return written;
}

}  // namespace

int Unpack(const UnpackOptions& options, Streams& io) {
  const std::string display = DisplayInput(options.blob);
  const std::string blob = ReadBlob(options.blob);
  FirmwareConfigInfo info;
  ParseBlob(blob, display, &info);
  std::vector<int> selected;
  if (!options.names.empty()) selected = Select(info, options.names, display);
  if (options.to_stdout) {
    WriteContentOut(info.config_files(selected.front()).content(), options,
                    display, io);
    return kExitOk;
  }
  if (options.names.empty()) {
    for (int i = 0; i < info.config_files_size(); ++i) {
      if (info.config_files(i).has_content()) selected.push_back(i);
    }
  }
  // Only a whole blob gets a manifest: one of some files would pack into
  // another blob.
  const std::string manifest_name =
      options.names.empty() ? options.manifest_name : "";
  CheckUnpackNames(info, selected, options, manifest_name, display);
  const std::string written =
      WriteTree(info, selected, options, manifest_name, display, io);
  if (options.verbose) {
    try {
      io.out.Write(written);
    } catch (const Error& e) {
      throw Error(std::string(e.what()) + " (every file is in place in " +
                  DisplayOutput(options.directory) +
                  "; only the list of them is missing)");
    }
  }
  if (!manifest_name.empty()) WarnIfNotCanonical(info, blob, display, io);
  return kExitOk;
}

namespace {

// Why `bytes` are neither a blob, for `blob_reason`, nor a manifest. Text,
// for which `blob_reason` is empty, and JSON that is no object were plainly
// meant as no blob, and get the manifest's reason alone.
std::string Neither(std::string_view bytes, const std::string& blob_reason) {
  std::string manifest_reason = ManifestPrefixProblem(bytes);
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  if (blob_reason.empty() ||
      (first != std::string_view::npos && bytes[first] == '[')) {
    return manifest_reason;
  }
  return blob_reason + "; " + manifest_reason;
}

// What check reads: a blob or a manifest, refused while it is read only
// once it can be neither, and past the 2 GiB of a blob once it can only be
// a blob.
class BlobOrManifestCheck final : public PrefixCheck {
 public:
  std::string Problem(std::string_view prefix) override {
    if (!manifest_refused_) {
      manifest_refused_ = !manifest_.Problem(prefix).empty();
      if (!manifest_refused_) return "";
    }
    if (prefix.size() > kMaxBlobBytes) {
      return Neither(prefix,
                     "larger than 2 GiB, the most a configuration "
                     "can hold");
    }
    const std::string blob_problem = blob_->Problem(prefix);
    return blob_problem.empty() ? "" : Neither(prefix, blob_problem);
  }

 private:
  ManifestPrefixCheck manifest_;
  bool manifest_refused_ = false;
  std::unique_ptr<PrefixCheck> blob_ = NewBlobPrefixCheck();
};

// The last lines of check on a manifest that packs into `blob`: the config
// files the blob would hold, and what it would be.
bool DescribePacked(const std::string& blob, const std::string& display,
                    size_t findings, bool strict, BufferedOutput& report) {
  FirmwareConfigInfo info;
  // pack has just read the blob back, so this parse cannot fail.
  info.ParseFromString(blob);
  for (int i = 0; i < info.config_files_size(); ++i) {
    const ConfigFile& file = info.config_files(i);
    report << display << ": " << ConfigFilePath(i) << " "
           << (file.has_name() ? Quote(file.name()) : "(no name)") << ": ";
    if (!file.has_content()) {
      report << "no content\n";
      continue;
    }
    report << Plural(file.content().size(), "byte", "bytes") << ", "
           << (LooksLikeText(file.content()) ? "text" : "binary") << '\n';
  }
  const std::string what =
      "packs into " + Plural(blob.size(), "byte", "bytes") + ", " +
      Plural(info.config_files_size(), "config file", "config files");
  const bool fails = strict && findings > 0;
  if (fails) {
    report << display << ": " << Plural(findings, "finding", "findings")
           << ", refused by --strict (a valid manifest that " << what << ")";
  } else {
    report << display << ": valid manifest (" << what;
    if (findings > 0) report << ", " << Plural(findings, "finding", "findings");
    report << ")";
  }
  report << '\n';
  report.Flush();
  return !fails;
}

// check's verdict on `text`, which is no blob: a manifest is read as pack
// reads it, through the same code, and written nowhere; pack's warnings
// are findings. Anything else is said to be neither, and why.
bool CheckManifest(const std::string& path, std::string text,
                   const CheckOptions& options, Streams& io) {
  const std::string display = DisplayInput(path);
  BufferedOutput report(io.out);
  const auto refuse = [&](const std::string& line) {
    report << line << '\n';
    report.Flush();
    return false;
  };
  // Bytes that are not text were more likely meant as a blob: why they are
  // not one is part of the answer.
  std::string blob_reason;
  if (!LooksLikeText(std::string_view(text).substr(0, 64))) {
    blob_reason = "not a valid configuration: " + DescribeParseFailure(text);
  }
  if (!ManifestPrefixProblem(text).empty()) {
    return refuse(display + ": " + Neither(text, blob_reason));
  }
  size_t findings = 0;
  std::string blob;
  try {
    const std::string start = ManifestDirectory(path);
    const ContentRoot root(options.root.empty() ? start : options.root, start);
    std::vector<FileId> inputs;
    blob = PackBlob(std::move(text), display, root, &inputs,
                    [&](const NameProblem& problem) {
                      report << display << ": " << problem.path << ": "
                             << problem.reason << '\n';
                      ++findings;
                    });
  } catch (const NotAManifest& e) {
    if (blob_reason.empty()) return refuse(e.what());
    return refuse(display + ": " + blob_reason +
                  "; not a manifest: " + e.reason());
  } catch (const Error& e) {
    return refuse(e.what());
  }
  return DescribePacked(blob, display, findings, options.strict, report);
}

}  // namespace

int Check(const CheckOptions& options, Streams& io) {
  int status = kExitOk;
  for (const std::string& path : options.blobs) {
    const std::string display = DisplayInput(path);
    FirmwareConfigInfo info;
    std::string blob;
    // Only a failure to run goes to standard error; every verdict, a blob
    // that does not parse included, is part of the report.
    try {
      RefuseTerminalInput(path, "a blob");
      BlobOrManifestCheck check;
      blob = ReadInput(path, kMaxManifestBytes, kMaxManifestText, &check);
    } catch (const InvalidInput& e) {
      io.out.Write(std::string(e.what()) + "\n");
      status = kExitFailure;
      continue;
    } catch (const Error& e) {
      io.Warn(e.what());
      status = kExitFailure;
      continue;
    }
    if (!info.ParseFromString(blob)) {
      if (!CheckManifest(path, std::move(blob), options, io)) {
        status = kExitFailure;
      }
      continue;
    }
    // Findings are written as they are found: a blob may have millions.
    BufferedOutput report(io.out);
    size_t findings = 0;
    FindUnusual(info, blob, [&](const std::string& finding) {
      report << display << ": " << finding << '\n';
      ++findings;
    });
    const std::string size =
        Plural(blob.size(), "byte", "bytes") + ", " +
        Plural(info.config_files_size(), "config file", "config files");
    // The last line is the verdict, and says why when it is a failure.
    if (options.strict && findings > 0) {
      report << display << ": " << Plural(findings, "finding", "findings")
             << ", refused by --strict (a valid configuration of " << size
             << ")\n";
      status = kExitFailure;
    } else {
      report << display << ": valid configuration (" << size << ")";
      if (findings > 0) {
        report << ", " << Plural(findings, "finding", "findings");
      }
      report << '\n';
    }
    report.Flush();
  }
  return status;
}

}  // namespace fwconfig
