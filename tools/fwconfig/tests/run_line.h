// SPDX-License-Identifier: BSD-3-Clause
// run_line.h: a command line run in-process through Run(), its streams in
// strings, for the tests of the commands.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_TESTS_RUN_LINE_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_TESTS_RUN_LINE_H_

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

// Runs `words` (without "fwconfig"), standard output a terminal or not.
inline Result RunLine(const std::vector<std::string>& words,
                      bool terminal = false) {
  StringOutput out(terminal);
  StringOutput err;
  Streams io{out, err};
  const int status = Run(words, io);
  return {status, out.text(), err.text()};
}

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_TESTS_RUN_LINE_H_
