// files.cc: whole-file reads, atomic writes, and the unpack tree.

#include "files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "error.h"

namespace fwconfig {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

std::string ReadProblem(const std::string& display, int error) {
  if (error == ENOENT) return "no such file " + display;
  if (error == EISDIR) return display + " is a directory";
  return "cannot read " + display + ": " + ErrnoText(error);
}

bool ReadFd(int fd, std::string* data, int* error) {
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    data->append(buffer, static_cast<size_t>(n));
  }
}

bool WriteFd(int fd, std::string_view data, int* error) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A name no config file can clash with for long: O_EXCL refuses a taken
// one, and the counter moves on.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  return ".fwconfig-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + ".tmp";
}

// Writes `data` as `leaf` in directory `dir_fd`: a new temporary file,
// flushed to disk, then renamed over the target (with `force`) or linked
// only where nothing exists yet. `display` names the target in errors.
void CommitFile(int dir_fd, const std::string& leaf, std::string_view data,
                bool force, const std::string& display) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName();
    fd = openat(dir_fd, temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    throw Error("cannot write " + display + ": " + ErrnoText(errno));
  }
  int error = 0;
  bool ok = WriteFd(fd, data, &error);
  if (ok && fsync(fd) != 0 && errno != EINVAL) {
    error = errno;
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (ok) {
    if (force) {
      ok = renameat(dir_fd, temporary.c_str(), dir_fd, leaf.c_str()) == 0;
    } else {
      ok = renameat2(dir_fd, temporary.c_str(), dir_fd, leaf.c_str(),
                     RENAME_NOREPLACE) == 0;
      // File systems without RENAME_NOREPLACE: a hard link fails the same
      // way when the target exists.
      if (!ok && (errno == EINVAL || errno == ENOSYS)) {
        ok = linkat(dir_fd, temporary.c_str(), dir_fd, leaf.c_str(), 0) == 0;
        if (ok) unlinkat(dir_fd, temporary.c_str(), 0);
      }
    }
    if (!ok) error = errno;
  }
  if (!ok) {
    unlinkat(dir_fd, temporary.c_str(), 0);
    if (error == EEXIST) {
      throw Error(display + " exists (use --force to replace it)");
    }
    if (error == EISDIR) throw Error(display + " is a directory");
    throw Error("cannot write " + display + ": " + ErrnoText(error));
  }
}

std::vector<std::string> SplitPath(const std::string& relative) {
  std::vector<std::string> components;
  size_t start = 0;
  while (true) {
    const size_t slash = relative.find('/', start);
    components.push_back(relative.substr(start, slash - start));
    if (slash == std::string::npos) return components;
    start = slash + 1;
  }
}

// mkdir -p: the root is the caller's own choice, so links on its way are
// followed like any path the caller types.
void MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0777) != 0 &&
        errno != EEXIST) {
      throw Error("cannot create directory " + prefix + ": " +
                  ErrnoText(errno));
    }
    if (slash == std::string::npos) return;
  }
}

}  // namespace

std::string DisplayInput(const std::string& path) {
  return path == "-" ? "<stdin>" : path;
}

bool ReadWholeFile(const std::string& path, const std::string& display,
                   std::string* data, std::string* problem) {
  data->clear();
  int error = 0;
  if (path == "-") {
    if (ReadFd(STDIN_FILENO, data, &error)) return true;
    *problem = ReadProblem(display, error);
    return false;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *problem = ReadProblem(display, errno);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
    ok = false;
  } else {
    ok = ReadFd(fd, data, &error);
  }
  close(fd);
  if (!ok) *problem = ReadProblem(display, error);
  return ok;
}

std::string ReadInput(const std::string& path) {
  std::string data;
  std::string problem;
  if (!ReadWholeFile(path, DisplayInput(path), &data, &problem)) {
    throw Error(problem);
  }
  return data;
}

void CheckOutputFree(const std::string& path, bool force) {
  struct stat st;
  if (path == "-" || lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) throw Error(path + " is a directory");
  if (!force) throw Error(path + " exists (use --force to replace it)");
}

void WriteOutput(const std::string& path, std::string_view data, bool force) {
  if (path == "-") {
    int error = 0;
    if (!WriteFd(STDOUT_FILENO, data, &error)) {
      throw Error("cannot write <stdout>: " + ErrnoText(error));
    }
    return;
  }
  if (path.empty() || path.back() == '/') {
    throw Error("cannot write " + path + ": not a file name");
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string leaf =
      slash == std::string::npos ? path : path.substr(slash + 1);
  const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    throw Error("cannot write " + path + ": " + ErrnoText(errno));
  }
  try {
    CommitFile(dir_fd, leaf, data, force, path);
  } catch (...) {
    close(dir_fd);
    throw;
  }
  close(dir_fd);
}

OutputTree::OutputTree(const std::string& root, bool force)
    : root_(root), force_(force) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  MakeDirectories(root);
  fd_ = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    throw Error("cannot open directory " + root + ": " + ErrnoText(errno));
  }
}

OutputTree::~OutputTree() {
  if (fd_ >= 0) close(fd_);
}

int OutputTree::OpenParent(const std::string& relative, bool create,
                           std::string* leaf) const {
  const std::vector<std::string> components = SplitPath(relative);
  int current = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (current < 0)
    throw Error("cannot open " + root_ + ": " + ErrnoText(errno));
  std::string walked = root_;
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    const char* component = components[i].c_str();
    walked += "/" + components[i];
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = openat(current, component, kFlags);
    if (next < 0 && errno == ENOENT) {
      if (!create) {
        close(current);
        return -1;
      }
      if (mkdirat(current, component, 0777) != 0 && errno != EEXIST) {
        const int error = errno;
        close(current);
        throw Error("cannot create directory " + walked + ": " +
                    ErrnoText(error));
      }
      next = openat(current, component, kFlags);
    }
    if (next < 0) {
      const int error = errno;
      struct stat st;
      const bool is_link =
          fstatat(current, component, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode);
      close(current);
      if (is_link) {
        throw Error("refusing to follow symbolic link " + walked);
      }
      if (error == ENOTDIR) throw Error(walked + " is not a directory");
      throw Error("cannot open directory " + walked + ": " + ErrnoText(error));
    }
    close(current);
    current = next;
  }
  *leaf = components.back();
  return current;
}

void OutputTree::CheckWritable(const std::string& relative) const {
  std::string leaf;
  const int parent = OpenParent(relative, /*create=*/false, &leaf);
  if (parent < 0) return;
  struct stat st;
  const bool exists =
      fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  close(parent);
  if (!exists) return;
  const std::string display = root_ + "/" + relative;
  if (S_ISDIR(st.st_mode)) throw Error(display + " is a directory");
  if (!force_) throw Error(display + " exists (use --force to replace it)");
}

void OutputTree::Write(const std::string& relative,
                       std::string_view data) const {
  std::string leaf;
  const int parent = OpenParent(relative, /*create=*/true, &leaf);
  try {
    CommitFile(parent, leaf, data, force_, root_ + "/" + relative);
  } catch (...) {
    close(parent);
    throw;
  }
  close(parent);
}

}  // namespace fwconfig
