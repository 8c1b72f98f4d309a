// SPDX-License-Identifier: BSD-3-Clause
// fwconfig: pack, inspect and unpack WiFi firmware configuration blobs.
//
// main() only hands the command line and the standard streams to Run(); the
// command table and the parsing are in cli.h, the commands in commands.h.

#include <unistd.h>

#include <string>
#include <vector>

#include "cli.h"
#include "files.h"
#include "io.h"

int main(int argc, char** argv) {
  fwconfig::InstallSignalCleanup();
  fwconfig::FdOutput out(STDOUT_FILENO, "<stdout>");
  fwconfig::FdOutput err(STDERR_FILENO, "<stderr>");
  fwconfig::Streams io{out, err};
  return fwconfig::Run(std::vector<std::string>(argv + 1, argv + argc), io);
}
