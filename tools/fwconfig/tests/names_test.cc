// SPDX-License-Identifier: BSD-3-Clause
// names_test.cc: which config file names unpack turns into files, and the
// clashes between entries.

#include "names.h"

#include <gtest/gtest.h>

#include "text.h"

namespace fwconfig {
namespace {

// Each row is compared with the exact reason text, so rewording a message breaks its row. The rows
// also fix which reason is given when more than one could fit: "dir/" reports its trailing slash,
// while "a//b" reports an empty component. The NUL row passes its length, 3, because a string
// built from the bare literal would stop at "a". The last two rows mark the limit: a component of
// 255 bytes passes and one of 256 does not.
TEST(UnsafeNameReasonTest, Table) {
  const struct {
    std::string name;
    const char* reason;  // "" for a name unpack writes
  } kCases[] = {
      {"a.txt", ""},
      {"wifi/nvram.txt", ""},
      {"ünïcødé", ""},
      {"...", ""},
      {"", "is empty"},
      {std::string("a\0b", 3), "contains a NUL byte"},
      {"/etc/passwd", "is absolute"},
      {"\xff", "is not valid UTF-8"},
      {"a\nb", "contains a control character (U+000A)"},
      {"a\x7f", "contains a control character (U+007F)"},
      {"a\u009b31m", "contains a control character (U+009B)"},  // C1, CSI
      {"report\u202etxt.exe", ""},  // misleading, not unsafe

      {"..", "contains a '..' component"},
      {"a/../b", "contains a '..' component"},
      {"./a", "contains a '.' component"},
      {"a//b", "contains an empty component"},
      {"dir/", "ends with '/'"},
      {std::string(255, 'x'), ""},
      {std::string(256, 'x'), "has a component longer than 255 bytes"},
  };
  for (const auto& c : kCases) {
    // A failure inside the loop would otherwise not say which name it came from.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnsafeNameReason(c.name), c.reason);
  }
}

// Characters that are invisible, reorder text or break lines must give a reason. Ordinary accented
// or Japanese letters must not, nor a combining accent such as U+0301, so being outside ASCII is
// not enough to be reported.
TEST(MisleadingNameReasonTest, FormatCharactersAndSeparators) {
  for (const char* name :
       {"report\u202etxt.exe", "a\u2066b\u2069", "zero\u200bwidth", "\ufeffbom",
        "line\u2028sep", "para\u2029sep", "tag\U000e0041"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(MisleadingNameReason(name), "");
  }
  for (const char* name : {"a.txt", "ünïcødé", "日本語", "cafe\u0301"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(MisleadingNameReason(name), "");
  }
  // The reason has to spell out the code point, since the character itself can't be seen in a
  // message.
  EXPECT_NE(MisleadingNameReason("r\u202eq").find("U+202E"), std::string::npos);
}

// Every problem as "<path>: <reason>".
std::vector<std::string> Problems(const FirmwareConfigInfo& info,
                                  const NameRules& rules) {
  std::vector<std::string> lines;
  // Lines are collected in the order the callback is called, so callers can check the order of the
  // problems as well as their text.
  FindUnpackNameProblems(info, rules, [&](const NameProblem& problem) {
    lines.push_back(problem.path);
    lines.back() += ": ";
    lines.back() += problem.reason;
  });
  return lines;
}

// An entry is checked against the names before it, and the later one is reported. Entry 3, "d/x",
// makes d a directory, so entry 4, "d", clashes with it. Entry 7, "d/y", still passes because d is
// already a directory, but entry 8 would need d/x, a file, as one.
TEST(UnpackNameProblemsTest, ClashesNameTheEntries) {
  FirmwareConfigInfo info;
  info.add_config_files()->set_name("a");              // 0
  info.add_config_files()->set_name("a");              // 1: twice
  info.add_config_files()->set_name("a/b");            // 2: a is a file
  info.add_config_files()->set_name("d/x");            // 3
  info.add_config_files()->set_name("d");              // 4: d is a directory
  info.add_config_files();                             // 5: no name
  info.add_config_files()->set_name("manifest.json");  // 6
  info.add_config_files()->set_name("d/y");            // 7: d made already
  info.add_config_files()->set_name("d/x/z");          // 8: d/x is a file
  NameRules rules;
  rules.manifest_name = "manifest.json";
  std::string lines;
  for (const std::string& line : Problems(info, rules)) lines += line + "\n";
  EXPECT_EQ(lines,
            "configFiles[1]: name \"a\" is also used by configFiles[0]\n"
            "configFiles[2]: name \"a/b\" needs directory \"a\", which is a "
            "file of configFiles[0]\n"
            "configFiles[4]: name \"d\" is a directory of configFiles[3]\n"
            "configFiles[5]: has no name\n"
            "configFiles[6]: name \"manifest.json\" is also used by the "
            "manifest (choose another name with --manifest)\n"
            "configFiles[8]: name \"d/x/z\" needs directory \"d/x\", which "
            "is a file of configFiles[3]\n");
  // With default rules no manifest name is reserved, so entry 6 drops out and entries 1, 2, 4, 5
  // and 8 remain.
  EXPECT_EQ(Problems(info, NameRules()).size(), 5u);
}

TEST(UnpackNameProblemsTest, MisleadingNamesPassOnlyWhenAllowed) {
  FirmwareConfigInfo info;
  info.add_config_files()->set_name("report\u202etxt.exe");
  info.add_config_files()->set_name("a\u009b31m");
  NameRules rules;
  const std::vector<std::string> refused = Problems(info, rules);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].rfind("configFiles[0]: name \"report\\u202etxt.exe\" "
                             "contains U+202E",
                             0),
            0u)
      << refused[0];
  // The switch lifts only the misleading kind: U+202E now passes, while the control character
  // U+009B is still refused.
  rules.allow_misleading = true;
  EXPECT_EQ(Problems(info, rules),
            (std::vector<std::string>{
                "configFiles[1]: name \"a\\u009b31m\" contains a control "
                "character (U+009B)"}));
}

TEST(PortabilityWarningsTest, LookalikesAreShownWithTheirCodePoints) {
  FirmwareConfigInfo info;
  info.add_config_files()->set_name("caf\u00e9");   // NFC
  info.add_config_files()->set_name("cafe\u0301");  // NFD
  info.add_config_files()->set_name("Read.me");
  info.add_config_files()->set_name("read.ME");
  info.add_config_files()->set_name("\u212a");  // KELVIN SIGN folds to k
  info.add_config_files()->set_name("k");
  info.add_config_files()->set_name(
      "caf\u00e9");  // the same: not a warning here
  std::vector<std::string> lines;
  FindPortabilityWarnings(info, [&](const NameProblem& problem) {
    lines.push_back(problem.path);
    lines.back() += ": ";
    lines.back() += problem.reason;
  });
  // Seven names give three lines, one for each pair (0 and 1, 2 and 3, 4 and 5), reported on the
  // later entry and naming the earlier. Entry 6 repeats entry 0 byte for byte and adds none. The
  // assertion stops the test before the indexing below if the count is off.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("configFiles[1]: name \"cafe\\u0301\" and "
                           "configFiles[0]'s \"caf\\u00e9\" are the same "
                           "name under Unicode normalisation",
                           0),
            0u)
      << lines[0];
  EXPECT_EQ(lines[1].rfind("configFiles[3]: name \"read.ME\" and "
                           "configFiles[2]'s \"Read.me\" differ only in case",
                           0),
            0u)
      << lines[1];
  EXPECT_EQ(lines[2].rfind("configFiles[5]: name \"k\" and configFiles[4]'s "
                           "\"\\u212a\" differ only in case",
                           0),
            0u)
      << lines[2];
}

// A backslash, which other systems read as a separator, and a name longer
// than a path: reported with the name, cut to what a line can hold.
TEST(PortabilityWarningsTest, BackslashesAndLongNames) {
  FirmwareConfigInfo info;
  info.add_config_files()->set_name("dir\\file.txt");
  std::string long_name;
  // 2500 times "d/" plus "x" makes 5001 bytes, over the 4096 limit, while each component is a
  // single byte and so far below 255.
  for (int i = 0; i < 2500; ++i) long_name += "d/";
  long_name += "x";
  info.add_config_files()->set_name(long_name);
  info.add_config_files()->set_name("../a\\b");  // refused: unpack's to say
  std::vector<std::string> lines;
  FindPortabilityWarnings(info, [&](const NameProblem& problem) {
    lines.push_back(problem.path + ": " + problem.reason);
  });
  // The third name also holds a backslash, but its ".." component already makes unpack refuse it,
  // so it adds no line.
  ASSERT_EQ(lines.size(), 2u);
  // The single backslash in the name is shown doubled, as an escape; the four in this literal
  // stand for those two.
  EXPECT_EQ(lines[0],
            "configFiles[0]: name \"dir\\\\file.txt\" contains a backslash, "
            "which other systems read as a directory separator");
  // The closing quote comes before the dots, which marks them as a cut and not as part of the
  // name. The length given is that of the whole name.
  EXPECT_EQ(lines[1], "configFiles[1]: name \"" +
                          long_name.substr(0, kMaxShownNameBytes) +
                          "\"... is 5001 bytes long, more than the 4096 of a "
                          "path on most systems: unpack writes it, few "
                          "programs can open it");
}

}  // namespace
}  // namespace fwconfig
