// SPDX-License-Identifier: BSD-3-Clause
// posix.h: what the tool's file code shares: a descriptor that closes
// itself, the text of an errno value, complete writes, and the split of a
// path into directory and name.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_POSIX_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_POSIX_H_

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

namespace fwconfig {

// strerror(error).
std::string ErrnoText(int error);

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Writes all of `data` to `fd`, again after EINTR. False with *error set.
bool WriteAll(int fd, std::string_view data, int* error);

// The components of "a/b/c": {"a", "b", "c"}.
std::vector<std::string> SplitPath(const std::string& relative);

// The directory that holds `path`: "dir" of "dir/name", "." for a name
// without one, "/" for a name in the root. The one rule for both reading
// beside a manifest and writing beside an output.
std::string ParentDirectory(const std::string& path);

// ParentDirectory(path), and the name in it.
void SplitParent(const std::string& path, std::string* dir, std::string* leaf);

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_POSIX_H_
