// SPDX-License-Identifier: BSD-3-Clause
// inspect_test.cc: show, list, check and diff, run in-process through Run()
// on blobs written byte by byte or packed from manifests in a scratch
// directory, with the streams in strings.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "error.h"

namespace fwconfig {
namespace {

// What a command line printed and its exit status.
struct Result {
  int status;
  std::string out;
  std::string err;
};

class InspectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/fwconfig-inspect-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes `bytes` to `name` in the scratch directory and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

  // Packs the manifest `json` into `name` and returns the blob's path.
  std::string Pack(const std::string& name, const std::string& json) const {
    const std::string manifest = Write(name + ".json", json);
    const Result packed = Run({"pack", manifest, "-o", Path(name), "--force"});
    EXPECT_EQ(packed.status, kExitOk) << packed.err;
    return Path(name);
  }

  // Runs a command line in-process.
  static Result Run(const std::vector<std::string>& words,
                    bool terminal = false) {
    StringOutput out(terminal);
    StringOutput err;
    Streams io{out, err};
    const int status = fwconfig::Run(words, io);
    return {status, out.text(), err.text()};
  }

  std::string dir_;
};

// On a terminal -O writes only plain text: binary content and text with
// format characters (which reorder or hide what the terminal shows) need
// --force.
TEST_F(InspectTest, UnpackToATerminalWritesPlainTextOnly) {
  const std::string blob = Pack("a.bin", R"({"configFiles": [
      {"name": "plain.txt", "content": "ccode=EU\n"},
      {"name": "rlo.txt", "content": "report\u202etxt.exe\n"},
      {"name": "zw.txt", "content": "zero\u200bwidth\n"}]})");
  EXPECT_EQ(Run({"unpack", blob, "plain.txt", "-O"}, true).out, "ccode=EU\n");
  for (const char* name : {"rlo.txt", "zw.txt"}) {
    SCOPED_TRACE(name);
    const Result refused = Run({"unpack", blob, name, "-O"}, true);
    EXPECT_EQ(refused.status, kExitFailure);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("refusing to write binary content to a "
                               "terminal"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(Run({"unpack", blob, name, "-O", "--force"}, true).status,
              kExitOk);
    EXPECT_EQ(Run({"unpack", blob, name, "-O"}).status, kExitOk);
  }
}

}  // namespace
}  // namespace fwconfig
