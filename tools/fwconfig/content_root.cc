// SPDX-License-Identifier: BSD-3-Clause
// content_root.cc: content files looked up component by component below
// the root, links resolved by hand so that none leads out of it.

#include "content_root.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>

#include "error.h"
#include "posix.h"
#include "text.h"

namespace fwconfig {
namespace {

// Links on the way to a content file, as the kernel allows (MAXSYMLINKS).
constexpr int kMaxSymbolicLinks = 40;

}  // namespace

ContentRoot::ContentRoot(const std::string& root, const std::string& start)
    : root_(root.empty() ? "." : root) {
  const auto resolve = [](const std::string& path) {
    char* resolved = realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (resolved == nullptr) {
      throw Error(Printable(path.empty() ? "." : path) +
                  ": cannot open directory: " + ErrnoText(errno));
    }
    std::string out = resolved;
    free(resolved);
    return out;
  };
  const std::string root_path = resolve(root_);
  const std::string from = resolve(start);
  const std::string prefix = root_path == "/" ? "/" : root_path + "/";
  if (from != root_path && from.compare(0, prefix.size(), prefix) != 0) {
    throw Error(Printable(start.empty() ? "." : start) +
                ": the manifest's directory is not inside the content root " +
                Quote(root_));
  }
  if (from != root_path) start_ = SplitPath(from.substr(prefix.size()));
  // Held open, so that the root stays the directory checked here.
  root_fd_ = open(root_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd_ < 0) {
    throw Error(Printable(root_) +
                ": cannot open directory: " + ErrnoText(errno));
  }
}

ContentRoot::~ContentRoot() { close(root_fd_); }

namespace {

// What a failed look-up of something just seen means: another process
// renamed or replaced it meanwhile (ELOOP: it became a link, ENOTDIR: a
// directory became a file, EINVAL: a link became something else), or a
// failure of its own.
std::string LookupReason(int error) {
  if (error == ENOENT || error == ELOOP || error == ENOTDIR ||
      error == EINVAL) {
    return "changed while it was read (another process moved or replaced "
           "it)";
  }
  return "cannot be read: " + ErrnoText(error);
}

// Why `relative` cannot name a content file at all, or "".
std::string NameReason(const std::string& relative, const std::string& root) {
  // The system would read the name only up to the NUL, another file.
  if (relative.find('\0') != std::string::npos) {
    return "contains a NUL byte, which no file name can hold";
  }
  if (relative.front() == '/') {
    return "is absolute; content files are read from the " + root +
           " (see --root)";
  }
  return "";
}

// Puts the target of the link `name` in `dir` in front of `pending`, for
// the walk to continue from where the link is. Returns why not, or "".
std::string FollowLink(int dir, const std::string& name,
                       const std::string& root, int* links,
                       std::deque<std::string>* pending) {
  char target[PATH_MAX];
  const ssize_t n = readlinkat(dir, name.c_str(), target, sizeof target - 1);
  if (n < 0) return LookupReason(errno);
  if (++*links > kMaxSymbolicLinks) {
    return "has too many symbolic links on its way";
  }
  if (n == 0 || target[0] == '/') {
    return "goes through a symbolic link to an absolute path, out of the " +
           root + " (see --root)";
  }
  std::vector<std::string> parts =
      SplitPath(std::string(target, static_cast<size_t>(n)));
  pending->insert(pending->begin(), parts.begin(), parts.end());
  return "";
}

std::string NotRegularReason(mode_t mode) {
  return S_ISFIFO(mode)   ? "is a FIFO, not a regular file"
         : S_ISCHR(mode)  ? "is a device, not a regular file"
         : S_ISBLK(mode)  ? "is a device, not a regular file"
         : S_ISSOCK(mode) ? "is a socket, not a regular file"
                          : "is not a regular file";
}

// Opens the regular file `name` in `dir` that a look just saw; -1 with
// *reason set.
int OpenRegular(int dir, const std::string& name, std::string* reason) {
  // Without blocking: should the file have been swapped for a FIFO since
  // the look, the open must not wait for a writer.
  const int fd =
      openat(dir, name.c_str(),
             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *reason = LookupReason(errno);
    return -1;
  }
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    *reason = LookupReason(ENOENT);
    return -1;
  }
  return fd;
}

}  // namespace

int ContentRoot::Open(const std::string& relative, std::string* problem) const {
  const std::string root = "content root " + Quote(root_);
  const auto fail = [&](const std::string& reason) {
    *problem = Quote(relative) + " " + reason;
    return -1;
  };
  if (relative.empty()) {
    *problem = "expected a file name";
    return -1;
  }
  if (const std::string reason = NameReason(relative, root); !reason.empty()) {
    return fail(reason);
  }
  // The directories walked so far, the root first, so that ".." can step
  // back without ever leaving the root.
  std::vector<Fd> walked;
  walked.emplace_back(fcntl(root_fd_, F_DUPFD_CLOEXEC, 0));
  if (walked.back().get() < 0) {
    return fail("cannot be read: " + ErrnoText(errno));
  }
  std::deque<std::string> pending(start_.begin(), start_.end());
  for (std::string& component : SplitPath(relative)) {
    pending.push_back(std::move(component));
  }
  int links = 0;
  while (!pending.empty()) {
    const std::string component = std::move(pending.front());
    pending.pop_front();
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (walked.size() == 1) {
        return fail("leads out of the " + root + " (see --root)");
      }
      walked.pop_back();
      continue;
    }
    const int dir = walked.back().get();
    struct stat st;
    if (fstatat(dir, component.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return fail(errno == ENOENT ? "does not exist"
                                  : "cannot be read: " + ErrnoText(errno));
    }
    std::string reason;
    if (S_ISLNK(st.st_mode)) {
      reason = FollowLink(dir, component, root, &links, &pending);
      if (!reason.empty()) return fail(reason);
    } else if (S_ISDIR(st.st_mode)) {
      walked.emplace_back(
          openat(dir, component.c_str(),
                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (walked.back().get() < 0) return fail(LookupReason(errno));
    } else if (!pending.empty()) {
      return fail("is not a directory on its way");
    } else if (!S_ISREG(st.st_mode)) {
      return fail(NotRegularReason(st.st_mode));
    } else {
      const int fd = OpenRegular(dir, component, &reason);
      return fd >= 0 ? fd : fail(reason);
    }
  }
  return fail("is a directory");
}

bool ContentRoot::Read(const std::string& relative, size_t limit,
                       std::string* data, FileId* id,
                       std::string* problem) const {
  const Fd fd(Open(relative, problem));
  if (fd.get() < 0) return false;
  struct stat st;
  if (fstat(fd.get(), &st) == 0) {
    id->device = st.st_dev;
    id->inode = st.st_ino;
  }
  bool too_large = false;
  int error = 0;
  if (ReadLimited(fd.get(), limit, data, &too_large, &error)) return true;
  *problem = Quote(relative) +
             (too_large ? " makes the configuration larger than 2 GiB, the "
                          "most it can hold"
                        : " cannot be read: " + ErrnoText(error));
  return false;
}

}  // namespace fwconfig
