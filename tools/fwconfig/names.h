// SPDX-License-Identifier: BSD-3-Clause
// names.h: which config file names `unpack` may turn into files. Names come
// from blobs that may be hostile, so a name must stay a plain relative path
// inside the unpack directory; `check` reports the same refusals ahead.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_NAMES_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_NAMES_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "schema.h"

namespace fwconfig {

// Why `name` cannot be a file under the unpack directory ("is absolute",
// "contains a '..' component", "contains a control character (U+009B)",
// ...), or the empty string when it can. A name may hold '/' to place the
// file in a subdirectory. Every control character (C0, DEL, C1) is refused.
std::string UnsafeNameReason(std::string_view name);

// Why a file manager would show `name` other than it is: it holds a format
// character (a bidi override, a zero-width character, ...) or a line or
// paragraph separator. Empty when it does not. unpack refuses such a name
// unless forced.
std::string MisleadingNameReason(std::string_view name);

// A config file that unpack cannot write: its JSON path ("configFiles[2]")
// and why ("name \"../x\" contains a '..' component").
struct NameProblem {
  std::string path;
  std::string reason;
};

// Called with each problem as it is found, in entry order.
using NameProblemSink = std::function<void(const NameProblem&)>;

// Which names unpack accepts.
struct NameRules {
  // The manifest's name, which no entry may take; empty when no manifest
  // is written.
  std::string manifest_name;
  // Names that only look misleading (MisleadingNameReason) pass.
  bool allow_misleading = false;
  // With `only`, just those entries (indexes into config_files) are judged.
  const std::vector<int>* only = nullptr;
};

// Every config file of `info` that unpack cannot write: no name, an unsafe
// or misleading name, a name used twice, a name that another one needs as a
// directory, or the manifest's name. The tables that find clashes hold a
// hash and an index per name, not the names, so memory stays in proportion
// to the entries and not to their length.
void FindUnpackNameProblems(const FirmwareConfigInfo& info,
                            const NameRules& rules,
                            const NameProblemSink& report);

// Names that unpack writes here but that clash or fail on other systems:
// two names equal when case is ignored, or under Unicode normalisation
// (NFC/NFD), a name longer than the usual 4096 bytes of a path, and a name
// with a backslash, which other systems read as a separator. The two
// names of a clash are shown with every character beyond ASCII escaped, so
// that the difference can be seen. Names that unpack refuses are left to
// FindUnpackNameProblems.
void FindPortabilityWarnings(const FirmwareConfigInfo& info,
                             const NameProblemSink& report);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_NAMES_H_
