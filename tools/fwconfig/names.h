// names.h: which config file names `unpack` may turn into files. Names come
// from blobs that may be hostile, so a name must stay a plain relative path
// inside the unpack directory; `check` reports the same refusals ahead.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_NAMES_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

#include "schema.h"

namespace fwconfig {

// Why `name` cannot be a file under the unpack directory ("is absolute",
// "contains a '..' component", ...), or the empty string when it can. A
// name may hold '/' to place the file in a subdirectory.
std::string UnsafeNameReason(std::string_view name);

// A config file that unpack cannot write: its JSON path ("configFiles[2]")
// and why ("name \"../x\" contains a '..' component").
struct NameProblem {
  std::string path;
  std::string reason;
};

// Every config file of `info` that unpack cannot write: no name, an unsafe
// name, a name used twice, a name that another one needs as a directory, or
// the name of the manifest, `manifest_name` (empty when no manifest is
// written).
// With `only`, just those entries (indexes into config_files) are judged.
std::vector<NameProblem> UnpackNameProblems(
    const FirmwareConfigInfo& info, const std::string& manifest_name,
    const std::vector<int>* only = nullptr);

// Names that unpack writes here but that clash or fail on other systems:
// two names equal when case is ignored, or under Unicode normalisation
// (NFC/NFD), and a name longer than the usual 4096 bytes of a path. Names
// that unpack refuses are left to UnpackNameProblems.
std::vector<NameProblem> PortabilityWarnings(const FirmwareConfigInfo& info);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_NAMES_H_
