// SPDX-License-Identifier: BSD-3-Clause
// output.cc: one-step writes of files and standard output.

#include "output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "error.h"
#include "input.h"
#include "posix.h"

namespace fwconfig {
namespace {

// The file system may lack O_TMPFILE, and linking one needs /proc.
bool CanLinkUnnamedFiles() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

}  // namespace

StagedFile::StagedFile(int dir_fd, bool allow_unnamed,
                       const std::string& display)
    : display_(display) {
  if (allow_unnamed && CanLinkUnnamedFiles()) {
    fd_ = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
  }
  temporary_ = MakeTemporary(dir_fd, ".tmp", 0, [&](int dir, const char* n) {
    fd_ = openat(dir, n, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0666);
    return fd_ >= 0;
  });
  if (!temporary_->ok()) Fail(temporary_->error());
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) close(fd_);
}

void StagedFile::Write(std::string_view data) {
  int error = 0;
  if (!WriteAll(fd_, data, &error)) Fail(error);
  if (fsync(fd_) != 0 && errno != EINVAL) Fail(errno);
  if (temporary_ != nullptr) {
    // A named file needs no descriptor any more; unpack may hold many.
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail(errno);
  }
}

bool StagedFile::Link(int dir, const char* leaf) {
  if (temporary_ == nullptr) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, self.c_str(), dir, leaf, AT_SYMLINK_FOLLOW) != 0) {
      return false;
    }
    close(fd_);
    fd_ = -1;
    return true;
  }
  const int from = temporary_->dir_fd();
  if (renameat2(from, temporary_->name(), dir, leaf, RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Without RENAME_NOREPLACE a hard link fails the same way.
    if (linkat(from, temporary_->name(), dir, leaf, 0) != 0) return false;
    unlinkat(from, temporary_->name(), 0);
  }
  temporary_->Release();
  return true;
}

bool StagedFile::Replace(int dir, const char* leaf) {
  if (temporary_ == nullptr) {
    // An unnamed file cannot replace a name: give it a temporary one.
    const auto named = MakeTemporary(
        dir, ".tmp", 0, [&](int d, const char* n) { return Link(d, n); });
    if (!named->ok()) {
      errno = named->error();
      return false;
    }
    if (renameat(dir, named->name(), dir, leaf) != 0) return false;
    named->Release();
    return true;
  }
  if (renameat(temporary_->dir_fd(), temporary_->name(), dir, leaf) != 0) {
    return false;
  }
  temporary_->Release();
  return true;
}

void StagedFile::Fail(int error) const {
  throw Error(display_ + ": cannot write: " + ErrnoText(error));
}

std::string DisplayOutput(const std::string& path) {
  return path == "-" ? "<stdout>" : DisplayInput(path);
}

void CheckOutputFree(const std::string& path, bool force) {
  struct stat st;
  if (path == "-" || lstat(path.c_str(), &st) != 0) return;
  const std::string display = DisplayOutput(path);
  if (S_ISDIR(st.st_mode)) throw Error(display + ": is a directory");
  if (!force) throw Error(display + ": exists (use --force to replace it)");
}

void BufferedOutput::Flush() {
  out_.Write(buffer_);
  buffer_.clear();
}

void WriteOutput(const std::string& path, std::string_view data, bool force) {
  const std::string display = DisplayOutput(path);
  if (path.empty() || path.back() == '/') {
    throw Error(display + ": cannot write: not a file name");
  }
  std::string dir;
  std::string leaf;
  SplitParent(path, &dir, &leaf);
  const Fd dir_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() < 0) {
    throw Error(display + ": cannot write: " + ErrnoText(errno));
  }
  StagedFile file(dir_fd.get(), /*allow_unnamed=*/true, display);
  file.Write(data);
  const SignalHold hold;
  const bool ok = force ? file.Replace(dir_fd.get(), leaf.c_str())
                        : file.Link(dir_fd.get(), leaf.c_str());
  if (ok) return;
  if (errno == EEXIST) {
    throw Error(display + ": exists (use --force to replace it)");
  }
  if (errno == EISDIR) throw Error(display + ": is a directory");
  file.Fail(errno);
}

}  // namespace fwconfig
