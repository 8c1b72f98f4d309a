// SPDX-License-Identifier: BSD-3-Clause
// The one table of malformed inputs: broken keys, varints, lengths and
// groups, lying lengths, early ends, and the nested records of
// FirmwareConfigInfo that break inside. Each case names the records that
// must refuse it; most break every record, since a broken key, varint or
// length breaks a field whatever its number means. The few that break only
// FirmwareConfigInfo hold a nested record there, where the other two records
// see an unknown length-delimited field that parses.
//
// fuzz_regressions_test runs the table over all three records and every
// entry point; parse_outcomes_test puts the short cases that break both
// nested records inside a config file and inside the version list.
#ifndef VANTOR_WIFI_TESTS_TESTING_MALFORMED_INPUTS_H_
#define VANTOR_WIFI_TESTS_TESTING_MALFORMED_INPUTS_H_

#include <string>
#include <vector>

#include "testing/wire_vectors.h"

namespace vantor_wifi_testing {

// The records, as bits of a set.
enum RecordSet : unsigned {
  kInfo = 1u << 0,  // FirmwareConfigInfo
  kList = 1u << 1,  // FirmwareVersionList
  kFile = 1u << 2,  // ConfigFile
  kEveryRecord = kInfo | kList | kFile,
};

struct MalformedInput {
  const char* name;
  std::string bytes;
  unsigned refused_by = kEveryRecord;
};

// The 13 bytes that once made a 50,000,001-byte allocation: a config file
// running far past the input, holding a content of 0x7fff0000 bytes.
inline const std::string kLyingContentInLyingFile =
    "\x32\xe0\xff\xff\xff\x07"  // field 6, LEN 0x7fffffe0
    "\x12\x80\x80\xfc\xff\x07"  // field 2, LEN 0x7fff0000
    "\x78";                     // one byte of content

inline std::vector<MalformedInput> MalformedInputs() {
  using namespace std::string_literals;
  return {
      // Keys.
      {"truncated key", "\x80"s},  // continuation, no end
      {"key 10 padded to seven bytes", "\x8a\x80\x80\x80\x80\x80\x00"s},
      {"key of seven bytes", "\xff\xff\xff\xff\xff\xff\x01"s},
      {"key 0", "\x00"s},                       // ends the record early
      {"field number 0, varint", "\x00\x01"s},  // key 0 first
      {"field number 0, LEN", "\x02\x00"s},     // key 2 = field 0
      {"end-group key of field 1", "\x0c"s},    // no group open
      {"end-group key of field 2", "\x14"s},    // no group open
      {"wire type 6", "\x0e\x00"s},             // field 1, type 6
      {"wire type 7", "\x17\x00"s},             // field 2, type 7
      {"LEN key without a length", "\x0a"s},    // field 1, LEN
      {"good fields, then key 0", "\x08\x01\x00\x08\x02"s},
      {"string, then key 0",
       "\x0a\x01"
       "a"
       "\x00\x0a\x01"
       "b"s},
      {"string, then end-group",
       "\x12\x01"
       "x"
       "\x14"s},
      // Varints.
      {"varint truncated", "\x78\xff"s},  // field 15
      {"varint of 11 bytes",
       "\x78\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"s},
      {"field 1 varint truncated", "\x08\xff"s},
      {"field 1 varint of 11 bytes",
       "\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"s},
      {"field 4 varint truncated", "\x20\x80\x80"s},
      {"field 5 varint of 11 bytes",
       "\x28\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"s},
      {"fixed64 truncated", "\x79\x01\x02\x03"s},  // field 15, I64
      {"fixed32 truncated", "\x7d\x01"s},          // field 15, I32
      // Lengths.
      {"length varint truncated", "\x12\x80"s},
      {"length of ten bytes", "\x0a\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"s},
      {"field 1 past the end",
       "\x0a\x05"
       "ab"s},
      {"field 2 past the end",
       "\x12\x02"
       "x"s},
      {"field 15 past the end",
       "\x7a\x09"
       "u"s},
      {"field 2 past the end after field 1",
       "\x0a\x01"
       "a"
       "\x12\x7f"s},
      {"length 2^31 - 1",
       "\x12\xff\xff\xff\xff\x07"
       "a"s},
      {"length 2^31",
       "\x0a\x80\x80\x80\x80\x08"
       "abc"s},
      {"length 2^32 - 1",
       "\x0a\xff\xff\xff\xff\x0f"
       "abc"s},
      {"good fields, then a cut string",
       "\x08\x07\x12\x05"
       "ab"s},
      {"second string cut",
       "\x0a\x01"
       "a"
       "\x0a\x03"
       "bc"s},
      {"cut inside a run of strings", Repeat(30,
                                             "\x0a\x01"
                                             "v"s) +
                                          "\x0a\x02"
                                          "v"},
      {"cut after a run of LEN fields", Repeat(40, "\x32\x00"s) + "\x32"},
      {"field 6 of 2^31 - 1", "\x32\xff\xff\xff\xff\x07\x0a\x00"s},
      {"a lying length inside a lying length", kLyingContentInLyingFile},
      // Groups.
      {"unterminated group", "\x7b\x78\x01"s},            // field 15 SGROUP
      {"group ended by another field", "\x7b\x84\x01"s},  // EGROUP 16
      {"group of field 3 without its end",
       "\x1b\x0a\x01"
       "a"s},
      {"groups nested past the depth limit",
       Repeat(100000, "\x7b") + Repeat(100000, "\x7c")},
      // FirmwareConfigInfo's nested records, broken inside. The list's
      // string running past it breaks the others too: what follows its
      // 2 bytes is a cut fixed64 ('a' is field 12, I64).
      {"list past its parent",
       "\x1a\x02\x0a\x05"
       "abcde"s},
      {"list ends on key 0", "\x1a\x01\x00"s, kInfo},
      {"list ends on end-group", "\x1a\x01\x0c"s, kInfo},
      {"config file past its parent",
       "\x32\x03\x0a\x10"
       "a"s,
       kInfo},
      {"config file ends on end-group", "\x32\x01\x0c"s, kInfo},
  };
}

}  // namespace vantor_wifi_testing

#endif  // VANTOR_WIFI_TESTS_TESTING_MALFORMED_INPUTS_H_
