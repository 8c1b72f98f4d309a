// SPDX-License-Identifier: BSD-3-Clause
// scratch.h: what the in-process tests of the commands share: a command
// line run through Run() with its streams in strings, and a scratch
// directory removed after each test.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_TESTS_SCRATCH_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_TESTS_SCRATCH_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "io.h"

namespace fwconfig {

// What a command line printed and its exit status.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs `words` as the tool would, standard output a terminal or not.
inline Result RunLine(const std::vector<std::string>& words,
                      bool terminal = false) {
  StringOutput out(terminal);
  StringOutput err;
  Streams io{out, err};
  const int status = Run(words, io);
  return {status, out.text(), err.text()};
}

// A fresh directory under /tmp for each test, and its files.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/fwconfig-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Writes `bytes` to `name` in the scratch directory; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir_;
};

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_TESTS_SCRATCH_H_
