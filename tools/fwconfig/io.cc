// SPDX-License-Identifier: BSD-3-Clause
// io.cc: the outputs of io.h.

#include "io.h"

#include <unistd.h>

#include "error.h"
#include "posix.h"

namespace fwconfig {

void FdOutput::Write(std::string_view data) {
  int error = 0;
  if (!WriteAll(fd_, data, &error)) {
    throw Error(std::string(display_) + ": cannot write: " + ErrnoText(error));
  }
}

bool FdOutput::IsTerminal() const { return isatty(fd_) == 1; }

void Streams::Warn(const std::string& message) const {
  try {
    err.Write("fwconfig: " + message + "\n");
  } catch (const Error&) {
    // Standard error is gone: there is nowhere left to say so.
  }
}

}  // namespace fwconfig
