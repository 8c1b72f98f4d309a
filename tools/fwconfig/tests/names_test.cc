// names_test.cc: which config file names unpack turns into files, and the
// clashes between entries.

#include "names.h"

#include <gtest/gtest.h>

namespace fwconfig {
namespace {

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
      {"a\nb", "contains a control character"},
      {"a\x7f", "contains a control character"},
      {"..", "contains a '..' component"},
      {"a/../b", "contains a '..' component"},
      {"./a", "contains a '.' component"},
      {"a//b", "contains an empty component"},
      {"dir/", "ends with '/'"},
      {std::string(255, 'x'), ""},
      {std::string(256, 'x'), "has a component longer than 255 bytes"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnsafeNameReason(c.name), c.reason);
  }
}

TEST(UnpackNameProblemsTest, ClashesNameTheEntries) {
  FirmwareConfigInfo info;
  info.add_config_files()->set_name("a");              // 0
  info.add_config_files()->set_name("a");              // 1: twice
  info.add_config_files()->set_name("a/b");            // 2: a is a file
  info.add_config_files()->set_name("d/x");            // 3
  info.add_config_files()->set_name("d");              // 4: d is a directory
  info.add_config_files();                             // 5: no name
  info.add_config_files()->set_name("manifest.json");  // 6
  const std::vector<NameProblem> problems =
      UnpackNameProblems(info, "manifest.json");
  std::vector<std::string> lines;
  for (const NameProblem& problem : problems) {
    lines.push_back(problem.path + ": " + problem.reason);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "configFiles[1]: name \"a\" is also used by "
                       "configFiles[0]",
                       "configFiles[2]: name \"a/b\" needs directory \"a\", "
                       "which is a file of configFiles[0]",
                       "configFiles[4]: name \"d\" is a directory of "
                       "configFiles[3]",
                       "configFiles[5]: has no name",
                       "configFiles[6]: name \"manifest.json\" is also used "
                       "by the manifest (choose another name with "
                       "--manifest)",
                   }));
  EXPECT_EQ(UnpackNameProblems(info, "").size(), 4u);
}

}  // namespace
}  // namespace fwconfig
