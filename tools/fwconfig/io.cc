// SPDX-License-Identifier: BSD-3-Clause
// io.cc: the outputs of io.h.

#include "io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"

namespace fwconfig {

void FdOutput::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      throw Error(std::string(display_) +
                  ": cannot write: " + std::strerror(n < 0 ? errno : EIO));
    }
    data.remove_prefix(static_cast<size_t>(n));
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
