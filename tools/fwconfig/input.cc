// SPDX-License-Identifier: BSD-3-Clause
// input.cc: bounded reads of files and standard input.

#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "error.h"
#include "posix.h"
#include "text.h"

namespace fwconfig {
namespace {

std::string ReadReason(int error) {
  if (error == ENOENT) return "no such file";
  if (error == EISDIR) return "is a directory";
  return "cannot read: " + ErrnoText(error);
}

}  // namespace

std::string DisplayInput(const std::string& path) {
  return path == "-" ? "<stdin>" : Printable(path);
}

// On false, the first of *too_large, *problem and *error that applies tells why. `problem` must
// not be null when `check` is given, since it is written after each read.
bool ReadLimited(int fd, size_t limit, std::string* data, bool* too_large,
                 int* error, PrefixCheck* check, std::string* problem) {
  data->clear();
  *too_large = false;
  struct stat st;
  // A regular file over the limit is refused before a byte is read. Its size is only a hint, as
  // the file may grow meanwhile, so the loop below still counts.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<uint64_t>(st.st_size) > limit) {
      *too_large = true;
      return false;
    }
    data->reserve(static_cast<size_t>(st.st_size));
  }
  char buffer[1 << 16];
  while (true) {
    // One byte past the limit tells "exactly at the limit" from "more".
    const size_t room = limit - data->size() + 1;
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, room));
    if (n == 0) return true;
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is simply tried again.
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    // With a limit of 10 and 10 bytes held, room is 1: reading 1 byte proves an eleventh, while 0
    // ends the input at exactly 10. Smaller reads keep the size within the limit, so room stays at
    // least 1.
    if (static_cast<size_t>(n) == room) {
      *too_large = true;
      data->clear();
      return false;
    }
    data->append(buffer, static_cast<size_t>(n));
    if (check != nullptr) {
      *problem = check->Problem(*data);
      if (!problem->empty()) return false;
    }
  }
}

void RefuseTerminalInput(const std::string& path, const char* what) {
  // ReadInput does not check this itself, so callers must do so before it.
  if (path == "-" && isatty(STDIN_FILENO) == 1) {
    throw Error(DisplayInput(path) + ": refusing to read " + what +
                " from a terminal (name a file, or redirect standard input)");
  }
}

std::string ReadInput(const std::string& path, size_t limit,
                      const char* what_limit, PrefixCheck* check) {
  const std::string display = DisplayInput(path);
  // dup gives standard input a second descriptor, so closing this one leaves the original open.
  // O_NOCTTY keeps a terminal device from becoming the controlling terminal.
  Fd fd(path == "-" ? dup(STDIN_FILENO)
                    : open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) throw Error(display + ": " + ReadReason(errno));
  struct stat st;
  // Opening a directory read-only succeeds, so it has to be caught here.
  if (fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw Error(display + ": " + ReadReason(EISDIR));
  }
  std::string data;
  bool too_large = false;
  int error = 0;
  std::string problem;
  if (!ReadLimited(fd.get(), limit, &data, &too_large, &error, check,
                   &problem)) {
    // `error` is still 0 in the first two cases, so it is consulted last.
    if (!problem.empty()) throw InvalidInput(display + ": " + problem);
    if (too_large) {
      throw Error(display + ": larger than " + what_limit);
    }
    throw Error(display + ": " + ReadReason(error));
  }
  return data;
}

bool IdentifyPath(const std::string& path, bool follow, FileId* id) {
  struct stat st;
  if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) {
    return false;
  }
  // Inode numbers are unique only within one device, so both are kept.
  id->device = st.st_dev;
  id->inode = st.st_ino;
  return true;
}

}  // namespace fwconfig
