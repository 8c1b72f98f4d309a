// SPDX-License-Identifier: BSD-3-Clause
// manifest.h: the JSON form of a configuration, which `pack` reads and
// `show --json` and `unpack` write.
//
// It follows protobuf's JSON mapping for the schema: lowerCamelCase names
// (the schema's own names accepted too), enumeration values by name (their
// numbers accepted too), configVersion as a number (a decimal string
// accepted too), absent fields left out and present ones written even when
// they hold their default, since presence decides the bytes. Three additions
// make the mapping carry everything a blob holds:
//   - a string that is not UTF-8 is written as "<field>Base64" (configName,
//     versions, name, content); "contentFile" names a file whose bytes are
//     the content, inside a content root (by default the manifest's
//     directory);
//   - "unknownFieldsBase64" in any record holds its unknown-field bytes,
//     which a repack puts back after the known fields.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_MANIFEST_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_MANIFEST_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content_root.h"
#include "error.h"
#include "input.h"
#include "schema.h"

namespace fwconfig {

// The most bytes of a manifest read: base64 makes 2 GiB of content 2.7 GiB
// of text.
constexpr size_t kMaxManifestBytes = size_t{3} << 30;
constexpr char kMaxManifestText[] =
    "3 GiB, more than a manifest of the largest configuration needs";

// How deep arrays and objects may nest in a manifest. One needs three
// levels (the config file list, a config file, its members); this is the
// runtime's own limit for nested records, and it keeps what the reader
// holds for the containers open, and the path of an error among them,
// small whatever the text.
constexpr size_t kMaxManifestNesting = 100;

// The name unpack gives the manifest it writes, unless told another.
constexpr char kManifestFileName[] = "manifest.json";

// Why `prefix`, the first bytes of an input, cannot begin a manifest, or
// the empty string while it can: a manifest is a JSON object, so after an
// optional UTF-8 byte order mark and JSON's blanks comes '{'. The reason
// reads "not a manifest: <why>".
std::string ManifestPrefixProblem(std::string_view prefix);

// ReadInput's check for a manifest: ManifestPrefixProblem, looking at each
// byte once however the input arrives.
class ManifestPrefixCheck final : public PrefixCheck {
 public:
  std::string Problem(std::string_view prefix) override;

 private:
  size_t known_ = 0;    // bytes known to be a byte order mark and blanks
  bool begun_ = false;  // the object's '{' has been seen
};

// What ReadManifest throws for bytes that are no manifest at all: no JSON
// text, or one that is not an object. reason() says why without the file's
// name, for check to say why an input is neither a manifest nor a blob.
class NotAManifest : public InvalidInput {
 public:
  NotAManifest(const std::string& display, const std::string& message,
               std::string reason)
      : InvalidInput(display + ": " + message), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// Reads the manifest `path` names ('-' for standard input), up to
// kMaxManifestBytes, refused at the first byte that cannot begin one (so
// /dev/zero fails at its first byte). Throws Error; InvalidInput for an
// input that is no manifest (a blob is named as such).
std::string ReadManifestText(const std::string& path);

// Fills the empty *info from manifest `text`. `display` names the manifest in
// errors, which read "<display>: <JSON path>: <what was expected>";
// contentFile names are read below `root`, and the files read are added to
// *content_files. Duplicate keys and nesting deeper than
// kMaxManifestNesting are refused, in time and memory linear in the text.
// Throws Error, NotAManifest for text that is no JSON object.
void ReadManifest(const std::string& text, const std::string& display,
                  const ContentRoot& root, FirmwareConfigInfo* info,
                  std::vector<FileId>* content_files);

enum class ContentForm {
  kInline,  // "content" or "contentBase64"
  kFiles,   // "contentFile": the entry's name, for unpack
};

// Receives a manifest's text in pieces, as it is made.
using TextSink = std::function<void(std::string_view)>;

// Writes the manifest that ReadManifest turns back into `info` (serialising
// the result gives the same bytes as serialising `info`) to `out`, as it is
// made, a config file at a time: the JSON library's two-space indented
// layout and a final newline. Every character that is not plain text is
// written as \uXXXX, so the text is safe on a terminal.
void WriteManifest(const FirmwareConfigInfo& info, ContentForm form,
                   const TextSink& out);

// The same manifest as one string.
std::string ManifestText(const FirmwareConfigInfo& info, ContentForm form);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_MANIFEST_H_
