// SPDX-License-Identifier: BSD-3-Clause
// posix.cc: descriptors, errno texts, complete writes and paths.

#include "posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fwconfig {

std::string ErrnoText(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::string_view data, int* error) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    // A write may take fewer bytes than asked, so only the n written are dropped and the loop
    // sends the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::vector<std::string> SplitPath(const std::string& relative) {
  std::vector<std::string> components;
  size_t start = 0;
  while (true) {
    const size_t slash = relative.find('/', start);
    // After the last slash, npos - start is still at least the length left, so substr takes the
    // rest. Empty components are kept: "a//b" gives {"a", "", "b"}.
    components.push_back(relative.substr(start, slash - start));
    if (slash == std::string::npos) return components;
    start = slash + 1;
  }
}

std::string ParentDirectory(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/name" the cut at 0 would give an empty string, hence "/".
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `dir` must not point at `path`, which is read again after *dir is set. "dir/" gives an empty
// leaf.
void SplitParent(const std::string& path, std::string* dir, std::string* leaf) {
  const size_t slash = path.rfind('/');
  *dir = ParentDirectory(path);
  *leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace fwconfig
