// SPDX-License-Identifier: BSD-3-Clause
// output.cc: one-step writes of files and standard output.

#include "output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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
  temporary_ =
      MakeTemporary(dir_fd, kTemporarySuffix, 0, [&](int dir, const char* n) {
        fd_ = openat(
            dir, n, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
    const auto named =
        MakeTemporary(dir, kTemporarySuffix, 0,
                      [&](int d, const char* n) { return Link(d, n); });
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

void StagedFile::KeepAttributes(const struct stat& old) {
  // The owner first, since a change of owner clears the set-user-ID and
  // set-group-ID bits; they are kept only with the owner they came with.
  mode_t mode = old.st_mode & 07777;
  if (fchown(fd_, old.st_uid, old.st_gid) != 0)
    mode &= ~mode_t{S_ISUID | S_ISGID};
  if (fchmod(fd_, mode) != 0) Fail(errno);
}

void StagedFile::Fail(int error) const {
  throw Error(display_ + ": cannot write: " + ErrnoText(error));
}

std::string DisplayOutput(const std::string& path) {
  return path == "-" ? "<stdout>" : DisplayInput(path);
}

namespace {

// How an output is written: as a new file, over the file there (a regular
// file, replaced in one step), or into what is there (a FIFO or a device,
// which stays what it is, as cp and the shell's '>' treat them).
enum class Existing { kNone, kReplaced, kWrittenInto };

struct OutputPlace {
  Existing existing = Existing::kNone;
  std::string path;     // where the output goes: a link's target for a link
  struct stat st = {};  // the existing file's, unless kNone
};

std::string Changed(const std::string& display) {
  return display +
         ": changed while it was written (another process moved "
         "or replaced it); nothing was written";
}

// Where `path` is written, or Error for an output that is not, checked
// before any work as well as when writing.
OutputPlace LocateOutput(const std::string& path, const std::string& display,
                         bool force) {
  OutputPlace place;
  place.path = path;
  if (lstat(path.c_str(), &place.st) != 0) {
    if (errno == ENOENT) return place;
    throw Error(display + ": cannot write: " + ErrnoText(errno));
  }
  if (S_ISLNK(place.st.st_mode)) {
    // The kernel follows the link, with its rules for links in shared
    // directories; the target is then replaced, and the link stays.
    const Fd target(open(path.c_str(), O_PATH | O_CLOEXEC));
    if (target.get() < 0 && errno == ENOENT) {
      throw Error(display +
                  ": is a symbolic link to nothing; not writing through it");
    }
    if (target.get() < 0 || fstat(target.get(), &place.st) != 0) {
      throw Error(display + ": cannot write: " + ErrnoText(errno));
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      throw Error(errno == ENOENT
                      ? Changed(display)
                      : display + ": cannot write: " + ErrnoText(errno));
    }
    place.path = resolved;
    free(resolved);
    struct stat now;
    if (stat(place.path.c_str(), &now) != 0 || now.st_dev != place.st.st_dev ||
        now.st_ino != place.st.st_ino) {
      throw Error(Changed(display));
    }
  }
  const mode_t type = place.st.st_mode & S_IFMT;
  if (type == S_IFDIR) throw Error(display + ": is a directory");
  if (type == S_IFBLK && !force) {
    throw Error(display + ": is a block device (use --force to write into it)");
  }
  if (type == S_IFIFO || type == S_IFCHR || type == S_IFBLK) {
    place.existing = Existing::kWrittenInto;
    return place;
  }
  if (type != S_IFREG) {
    throw Error(display + ": is a socket or other special file; cannot write");
  }
  if (!force) throw Error(display + ": exists (use --force to replace it)");
  place.existing = Existing::kReplaced;
  return place;
}

// Writes into the FIFO or device at `place`, as it is: a FIFO's open waits
// for its reader, as the shell's does.
void WriteInto(const OutputPlace& place, const std::string& display,
               std::string_view data) {
  const Fd fd(open(place.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    throw Error(display + ": cannot write: " + ErrnoText(errno));
  }
  struct stat now;
  if (fstat(fd.get(), &now) != 0 ||
      (now.st_mode & S_IFMT) != (place.st.st_mode & S_IFMT) ||
      now.st_rdev != place.st.st_rdev) {
    throw Error(Changed(display));
  }
  int error = 0;
  if (!WriteAll(fd.get(), data, &error)) {
    throw Error(display + ": cannot write: " + ErrnoText(error));
  }
}

}  // namespace

void CheckOutputFree(const std::string& path, bool force) {
  if (path != "-") LocateOutput(path, DisplayOutput(path), force);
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
  const OutputPlace place = LocateOutput(path, display, force);
  if (place.existing == Existing::kWrittenInto) {
    WriteInto(place, display, data);
    return;
  }
  std::string dir;
  std::string leaf;
  SplitParent(place.path, &dir, &leaf);
  const Fd dir_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() < 0) {
    throw Error(display + ": cannot write: " + ErrnoText(errno));
  }
  StagedFile file(dir_fd.get(), /*allow_unnamed=*/true, display);
  if (place.existing == Existing::kReplaced) file.KeepAttributes(place.st);
  file.Write(data);
  const SignalHold hold;
  bool ok = false;
  if (place.existing == Existing::kReplaced) {
    // Only the file that was looked at is replaced, not what another
    // process may have put there since (a FIFO, a device).
    struct stat now;
    if (fstatat(dir_fd.get(), leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        now.st_dev != place.st.st_dev || now.st_ino != place.st.st_ino) {
      throw Error(Changed(display));
    }
    ok = file.Replace(dir_fd.get(), leaf.c_str());
  } else {
    ok = file.Link(dir_fd.get(), leaf.c_str());
  }
  if (ok) return;
  if (errno == EEXIST) {
    throw Error(display + ": exists (use --force to replace it)");
  }
  if (errno == EISDIR) throw Error(display + ": is a directory");
  file.Fail(errno);
}

}  // namespace fwconfig
