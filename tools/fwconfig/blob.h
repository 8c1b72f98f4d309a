// SPDX-License-Identifier: BSD-3-Clause
// blob.h: a blob as the tool sees it: parsed whole or refused with a reason,
// and what `check` calls unusual about one that parses.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_BLOB_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_BLOB_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input.h"
#include "schema.h"
#include "wire.h"

namespace fwconfig {

// Reads a blob ('-' for standard input) up to the 2 GiB a configuration
// can hold, refusing it as soon as its top-level fields stop being fields
// (so /dev/zero fails at its first byte). Throws Error.
std::string ReadBlob(const std::string& path);

// A blob read and parsed whole, as show, list and diff take it: read as
// ReadBlob reads it, then parsed. Throws Error "<display>: <reason>".
struct LoadedBlob {
  explicit LoadedBlob(const std::string& path);

  std::string display;  // how messages name it: "<stdin>" for "-"
  std::string bytes;
  FirmwareConfigInfo info;
};

// The check ReadBlob reads with, for a reader of blobs and other inputs.
std::unique_ptr<PrefixCheck> NewBlobPrefixCheck();

// Parses all of `blob` into *info, which must be empty. Returns the empty
// string, or why the runtime refuses it: "not a valid configuration:
// <reason>", or what the bytes look like instead (a JSON manifest).
std::string ParseProblem(const std::string& blob, FirmwareConfigInfo* info);

// As ParseProblem, but throws Error "<display>: <problem>".
void ParseBlob(const std::string& blob, const std::string& display,
               FirmwareConfigInfo* info);

// True for bytes that are no text and parse as a configuration: what pack
// was given when it meant show.
bool LooksLikeBlob(const std::string& bytes);

// Why the runtime refuses `blob`, located by a walk of its fields: where the
// bytes stop being fields, whether they are cut short, or whether a valid
// configuration is followed by trailing garbage.
std::string DescribeParseFailure(const std::string& blob);

// Why a parse and write of `blob` would not give back the same bytes, or
// the empty string when it would: the one test of canonical form, which
// `pack` applies to what it writes and `check` reports.
std::string CanonicalFormProblem(const std::string& blob);

// The same for a blob already parsed into `parsed`, without a second parse.
std::string CanonicalFormProblem(const FirmwareConfigInfo& parsed,
                                 const std::string& blob);

// Why `bytes` cannot be the unknown-field bytes of a record of `kind` (in
// the place such a record has in a blob: the top level, the version list, a
// config file), or the empty string when the library parses them back to
// exactly these unknown fields and nothing else. Asks the records: a blob
// holding the bytes there is written, parsed and compared.
std::string UnknownFieldsProblem(RecordKind kind, const std::string& bytes);

// Calls `report` with one line per unusual thing in a blob that parsed
// into `info`, as it is found: unknown fields, out-of-range enumeration
// values, config files without a name or content, duplicate names, names
// that unpack refuses, that a file manager would show misleadingly or that
// clash on other file systems, and an encoding that a repack would not
// reproduce.
void FindUnusual(const FirmwareConfigInfo& info, const std::string& blob,
                 const std::function<void(const std::string&)>& report);

// How an unknown field appears in `show`: "field 9, varint: 05 (= 5)". With
// max_bytes > 0, longer values are cut to that many bytes.
std::string DescribeUnknownField(RecordKind kind, const WireField& field,
                                 size_t max_bytes);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_BLOB_H_
