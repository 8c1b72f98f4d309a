// SPDX-License-Identifier: BSD-3-Clause
// What every parse entry point leaves behind for one input, as text, so that
// two builds of the records can be held to each other: the library, whose
// records take fast paths wherever the bytes allow, and a copy of the same
// sources built with VANTOR_WIFI_GENERAL_PATH_COPY, which reads everything
// through the general code and whose names lie in an inline namespace of
// their own (VANTOR_WIFI_NAMESPACE_BEGIN), built by the top CMakeLists.txt.
//
// Each outcome line names an entry point and gives the result, the whole
// record afterwards (presence, values, every unknown-field string, and the
// record's own encoding written both ways), and what the entry point can
// tell of how the parse ended: the stream's reads and position, the last
// key, the bytes left before the limit, under each recursion budget.
#ifndef VANTOR_WIFI_TESTS_TESTING_PARSE_PATHS_H_
#define VANTOR_WIFI_TESTS_TESTING_PARSE_PATHS_H_

#include <string>
#include <vector>

namespace vantor_wifi_testing {

enum class RecordKind {
  kFirmwareConfigInfo,
  kFirmwareVersionList,
  kConfigFile
};

inline constexpr RecordKind kRecordKinds[] = {RecordKind::kFirmwareConfigInfo,
                                              RecordKind::kFirmwareVersionList,
                                              RecordKind::kConfigFile};

// Through the library.
std::vector<std::string> FastPathOutcomes(RecordKind kind,
                                          const std::string& input);
// Through the copy built with the general path only.
std::vector<std::string> GeneralPathOutcomes(RecordKind kind,
                                             const std::string& input);

}  // namespace vantor_wifi_testing

#endif  // VANTOR_WIFI_TESTS_TESTING_PARSE_PATHS_H_
