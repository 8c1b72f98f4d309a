// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target for the fast paths: every input is parsed by every entry point
// as each record kind, into the library's records and into the copy built
// with the general path only (tests/testing/parse_paths.h), and the two
// outcomes must be the same line for line: result, record, unknown fields,
// encoding, stream reads, end and last key, under each recursion budget.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_properties.h"
#include "testing/parse_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > vantor_wifi_fuzz::kMaxInputSize) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (const vantor_wifi_testing::RecordKind kind :
       vantor_wifi_testing::kRecordKinds) {
    const std::vector<std::string> fast =
        vantor_wifi_testing::FastPathOutcomes(kind, input);
    const std::vector<std::string> general =
        vantor_wifi_testing::GeneralPathOutcomes(kind, input);
    for (size_t i = 0; i < fast.size() && i < general.size(); ++i) {
      if (fast[i] == general[i]) continue;
      std::fprintf(stderr, "fast:    %s\ngeneral: %s\n", fast[i].c_str(),
                   general[i].c_str());
    }
    vantor_wifi_fuzz::Require(fast == general,
                              "the fast paths leave what the general path "
                              "leaves");
  }
  return 0;
}
