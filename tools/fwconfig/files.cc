// files.cc: bounded reads, the content root, one-step writes, the
// temporary names that signals clean up, and the all-or-nothing unpack tree.

#include "files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "error.h"
#include "text.h"

namespace fwconfig {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// The signals after which a named temporary file must not survive.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Links on the way to a content file, as the kernel allows (MAXSYMLINKS).
constexpr int kMaxSymbolicLinks = 40;

// Descriptors that unpack leaves for everything but its unnamed files.
constexpr size_t kSpareDescriptors = 64;

// Holds the cleanup signals back for its lifetime: the registry below is
// changed, and unpack's names are given, only while none can arrive.
class SignalHold {
 public:
  SignalHold() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kCleanupSignals) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

// A temporary name that exists right now, for the signal handler. The
// handler walks the list; it is changed only under SignalHold.
struct TemporaryEntry {
  int dir_fd;
  int unlink_flags;  // AT_REMOVEDIR for a directory
  char name[48];
  TemporaryEntry* next;
};
TemporaryEntry* g_temporaries = nullptr;

void RemoveTemporariesOnSignal(int signal) {
  for (const TemporaryEntry* entry = g_temporaries; entry != nullptr;
       entry = entry->next) {
    unlinkat(entry->dir_fd, entry->name, entry->unlink_flags);
  }
  // The handler was reset on entry: the signal now has its usual effect.
  raise(signal);
}

// A name no config file can clash with for long; the caller retries with
// the next one when it is taken.
std::string NextTemporaryName(const char* suffix) {
  static unsigned counter = 0;
  return ".fwconfig-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + suffix;
}

// A temporary name in a directory that the caller keeps open, removed when
// this goes away unless Release() says it is gone or has become the output.
class TemporaryName final {
 public:
  // Calls create(dir_fd, name) with fresh names until it succeeds or fails
  // for another reason than a taken name; ok() and error() say which.
  template <typename Create>
  TemporaryName(int dir_fd, const char* suffix, int unlink_flags,
                Create create) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto entry = std::make_unique<TemporaryEntry>();
      entry->dir_fd = dir_fd;
      entry->unlink_flags = unlink_flags;
      std::snprintf(entry->name, sizeof entry->name, "%s",
                    NextTemporaryName(suffix).c_str());
      const SignalHold hold;
      if (!create(dir_fd, entry->name)) {
        if (errno == EEXIST) continue;
        error_ = errno;
        return;
      }
      entry->next = g_temporaries;
      g_temporaries = entry_ = entry.release();
      return;
    }
    error_ = EEXIST;
  }
  ~TemporaryName() {
    if (entry_ == nullptr) return;
    const SignalHold hold;
    unlinkat(entry_->dir_fd, entry_->name, entry_->unlink_flags);
    Unregister();
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  bool ok() const { return entry_ != nullptr; }
  int error() const { return error_; }
  const char* name() const { return entry_->name; }
  int dir_fd() const { return entry_->dir_fd; }

  // The name is gone or has become an output: forget it.
  void Release() {
    const SignalHold hold;
    Unregister();
  }

 private:
  void Unregister() {
    for (TemporaryEntry** link = &g_temporaries; *link != nullptr;
         link = &(*link)->next) {
      if (*link == entry_) {
        *link = entry_->next;
        break;
      }
    }
    delete entry_;
    entry_ = nullptr;
  }

  TemporaryEntry* entry_ = nullptr;
  int error_ = 0;
};

template <typename Create>
std::unique_ptr<TemporaryName> MakeTemporary(int dir_fd, const char* suffix,
                                             int unlink_flags, Create create) {
  return std::make_unique<TemporaryName>(dir_fd, suffix, unlink_flags, create);
}

bool WriteAll(int fd, std::string_view data, int* error) {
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

// Reads `fd` to its end, at most `limit` bytes. False with *error set on a
// read error, or with *too_large set when there is more.
bool ReadLimited(int fd, size_t limit, std::string* data, bool* too_large,
                 int* error, PrefixCheck* check = nullptr,
                 std::string* problem = nullptr) {
  data->clear();
  *too_large = false;
  struct stat st;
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
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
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

std::string ReadReason(int error) {
  if (error == ENOENT) return "no such file";
  if (error == EISDIR) return "is a directory";
  return "cannot read: " + ErrnoText(error);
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

// "dir" and "name" of "dir/name"; "." for a name without a directory.
void SplitParent(const std::string& path, std::string* dir, std::string* leaf) {
  const size_t slash = path.rfind('/');
  *dir = slash == std::string::npos ? "."
         : slash == 0               ? "/"
                                    : path.substr(0, slash);
  *leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// The file system may lack O_TMPFILE, and linking one needs /proc.
bool CanLinkUnnamedFiles() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

}  // namespace

// A file being written that has no name yet: an unnamed file (O_TMPFILE)
// where the file system has them, else a registered temporary name in the
// same directory. Either way it is given its name in one step.
class StagedFile {
 public:
  // Creates the file in `dir_fd`, which must stay open as long as this.
  // `display` names the output in errors.
  StagedFile(int dir_fd, bool allow_unnamed, const std::string& display)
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
  ~StagedFile() {
    if (fd_ >= 0) close(fd_);
  }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Writes all of `data` and flushes it to the disk.
  void Write(std::string_view data) {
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

  // Gives the file the name `leaf` in `dir` (on the same file system),
  // where nothing may exist yet. False with errno set otherwise.
  bool Link(int dir, const char* leaf) {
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

  // As Link, but replaces whatever `leaf` names (a file or a link).
  bool Replace(int dir, const char* leaf) {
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

  [[noreturn]] void Fail(int error) const {
    throw Error(display_ + ": cannot write: " + ErrnoText(error));
  }

 private:
  std::string display_;
  int fd_ = -1;
  std::unique_ptr<TemporaryName> temporary_;
};

std::string DisplayInput(const std::string& path) {
  return path == "-" ? "<stdin>" : Printable(path);
}

std::string DisplayOutput(const std::string& path) {
  return path == "-" ? "<stdout>" : Printable(path);
}

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesOnSignal;
  sigemptyset(&action.sa_mask);
  // Reset on entry, and not held back in the handler, so that its raise()
  // ends the process as the signal would have.
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int signal : kCleanupSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started the tool stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
}

std::string ReadInput(const std::string& path, size_t limit,
                      const char* what_limit, PrefixCheck* check) {
  const std::string display = DisplayInput(path);
  Fd fd(path == "-" ? dup(STDIN_FILENO)
                    : open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) throw Error(display + ": " + ReadReason(errno));
  struct stat st;
  if (fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw Error(display + ": " + ReadReason(EISDIR));
  }
  std::string data;
  bool too_large = false;
  int error = 0;
  std::string problem;
  if (!ReadLimited(fd.get(), limit, &data, &too_large, &error, check,
                   &problem)) {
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
  id->device = st.st_dev;
  id->inode = st.st_ino;
  return true;
}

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
  // The system would read the name only up to the NUL, another file.
  if (relative.find('\0') != std::string::npos) {
    return fail("contains a NUL byte, which no file name can hold");
  }
  if (relative.front() == '/') {
    return fail("is absolute; content files are read from the " + root +
                " (see --root)");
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
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n =
          readlinkat(dir, component.c_str(), target, sizeof target - 1);
      if (n < 0) return fail("cannot be read: " + ErrnoText(errno));
      if (++links > kMaxSymbolicLinks) {
        return fail("has too many symbolic links on its way");
      }
      if (n == 0 || target[0] == '/') {
        return fail(
            "goes through a symbolic link to an absolute path, out "
            "of the " +
            root + " (see --root)");
      }
      // The link's target continues the walk from where the link is.
      std::vector<std::string> parts =
          SplitPath(std::string(target, static_cast<size_t>(n)));
      pending.insert(pending.begin(), parts.begin(), parts.end());
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      walked.emplace_back(
          openat(dir, component.c_str(),
                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (walked.back().get() < 0) {
        return fail("cannot be read: " + ErrnoText(errno));
      }
      continue;
    }
    if (!pending.empty()) return fail("is not a directory on its way");
    if (!S_ISREG(st.st_mode)) {
      return fail(S_ISFIFO(st.st_mode)   ? "is a FIFO, not a regular file"
                  : S_ISCHR(st.st_mode)  ? "is a device, not a regular file"
                  : S_ISBLK(st.st_mode)  ? "is a device, not a regular file"
                  : S_ISSOCK(st.st_mode) ? "is a socket, not a regular file"
                                         : "is not a regular file");
    }
    // Without blocking: should the file have been swapped for a FIFO since
    // the look above, the open must not wait for a writer.
    const int fd =
        openat(dir, component.c_str(),
               O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail("cannot be read: " + ErrnoText(errno));
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      close(fd);
      return fail("is not a regular file");
    }
    return fd;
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

void CheckOutputFree(const std::string& path, bool force) {
  struct stat st;
  if (path == "-" || lstat(path.c_str(), &st) != 0) return;
  const std::string display = DisplayOutput(path);
  if (S_ISDIR(st.st_mode)) throw Error(display + ": is a directory");
  if (!force) throw Error(display + ": exists (use --force to replace it)");
}

void WriteStdout(std::string_view data) {
  int error = 0;
  if (!WriteAll(STDOUT_FILENO, data, &error)) {
    throw Error("<stdout>: cannot write: " + ErrnoText(error));
  }
}

void StdoutStream::Flush() {
  WriteStdout(buffer_);
  buffer_.clear();
}

void WriteOutput(const std::string& path, std::string_view data, bool force) {
  if (path == "-") {
    WriteStdout(data);
    return;
  }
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

// One step of a commit, as Rollback undoes it.
struct UnpackTree::Action {
  enum Kind { kMadeDirectory, kLinked, kMovedAside } kind;
  std::string relative;  // below the tree's base
  std::string aside;     // kMovedAside: the old file's temporary name
};

namespace {

// Opens the directory that holds `relative`'s last component below `base`,
// without following a symbolic link. Creates missing directories when
// `made` is given and records them there; returns -1 for a missing one
// otherwise. Throws Error with the reason.
int OpenParentBelow(int base, const std::string& root_display,
                    const std::string& relative, std::vector<std::string>* made,
                    std::string* leaf) {
  const std::vector<std::string> components = SplitPath(relative);
  Fd current(fcntl(base, F_DUPFD_CLOEXEC, 0));
  if (current.get() < 0) {
    throw Error(root_display + ": cannot open: " + ErrnoText(errno));
  }
  std::string walked = root_display;
  std::string below;
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    const char* component = components[i].c_str();
    walked += "/" + Printable(components[i]);
    below += (below.empty() ? "" : "/") + components[i];
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = openat(current.get(), component, kFlags);
    if (next < 0 && errno == ENOENT) {
      if (made == nullptr) return -1;
      if (mkdirat(current.get(), component, 0777) != 0) {
        throw Error(walked + ": cannot create directory: " + ErrnoText(errno));
      }
      made->push_back(below);
      next = openat(current.get(), component, kFlags);
    }
    if (next < 0) {
      const int error = errno;
      struct stat st;
      if (fstatat(current.get(), component, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        throw Error(walked + ": refusing to follow a symbolic link");
      }
      if (error == ENOTDIR) throw Error(walked + ": is not a directory");
      throw Error(walked + ": cannot open directory: " + ErrnoText(error));
    }
    current.reset(next);
  }
  *leaf = components.back();
  return current.release();
}

}  // namespace

UnpackTree::UnpackTree(const std::string& root, bool force)
    : root_(root), force_(force) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  SplitParent(root_, &parent_, &leaf_);
  if (root_ == "/") {
    parent_ = "/";
    leaf_ = ".";
  }
  parent_fd_ = open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd_ < 0) {
    const int error = errno;
    if (error == ENOENT) {
      throw Error(Printable(parent_) +
                  ": no such directory (unpack creates DIR, not its parents)");
    }
    throw Error(Printable(parent_) +
                ": cannot open directory: " + ErrnoText(error));
  }
  // DIR itself is the caller's choice, so a link there is followed.
  root_fd_ =
      openat(parent_fd_, leaf_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd_ < 0 && errno != ENOENT) {
    throw Error(Printable(root_) +
                ": cannot open directory: " + ErrnoText(errno));
  }
  // Unnamed files stay open until the commit: raise the descriptor limit as
  // far as allowed, and leave the rest to named temporaries.
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    if (limit.rlim_cur < limit.rlim_max) {
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_NOFILE, &limit);
      getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur > kSpareDescriptors) {
      unnamed_budget_ = limit.rlim_cur - kSpareDescriptors;
    }
  }
}

UnpackTree::~UnpackTree() {
  staged_.clear();
  if (root_fd_ >= 0) close(root_fd_);
  if (parent_fd_ >= 0) close(parent_fd_);
}

void UnpackTree::CheckWritable(const std::string& relative) const {
  if (root_fd_ < 0) return;
  std::string leaf;
  const Fd parent(
      OpenParentBelow(root_fd_, Printable(root_), relative, nullptr, &leaf));
  if (parent.get() < 0) return;
  struct stat st;
  if (fstatat(parent.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return;
  }
  const std::string display = Printable(root_ + "/" + relative);
  if (S_ISDIR(st.st_mode)) throw Error(display + ": is a directory");
  if (!force_) throw Error(display + ": exists (use --force to replace it)");
}

void UnpackTree::Stage(const std::string& relative, std::string_view data) {
  const bool unnamed = unnamed_budget_ > 0;
  if (unnamed) --unnamed_budget_;
  auto file =
      std::make_unique<StagedFile>(root_fd_ >= 0 ? root_fd_ : parent_fd_,
                                   unnamed, Printable(root_ + "/" + relative));
  file->Write(data);
  staged_.emplace_back(relative, std::move(file));
}

std::vector<std::string> UnpackTree::Commit() {
  const SignalHold hold;
  // A new DIR is built under a temporary name beside it.
  std::unique_ptr<TemporaryName> building;
  Fd base;
  if (root_fd_ < 0) {
    building = MakeTemporary(parent_fd_, ".tmp", AT_REMOVEDIR,
                             [](int dir, const char* name) {
                               return mkdirat(dir, name, 0777) == 0;
                             });
    if (!building->ok()) {
      throw Error(Printable(root_) +
                  ": cannot create directory: " + ErrnoText(building->error()));
    }
    base.reset(openat(parent_fd_, building->name(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  } else {
    base.reset(fcntl(root_fd_, F_DUPFD_CLOEXEC, 0));
  }
  const std::string display = Printable(root_);
  std::vector<Action> actions;
  try {
    if (base.get() < 0) {
      throw Error(display + ": cannot open directory: " + ErrnoText(errno));
    }
    for (const auto& [relative, file] : staged_) {
      std::vector<std::string> made;
      std::string leaf;
      const auto record_made = [&] {
        for (std::string& dir : made) {
          actions.push_back({Action::kMadeDirectory, std::move(dir), ""});
        }
      };
      int parent_fd = -1;
      try {
        parent_fd =
            OpenParentBelow(base.get(), display, relative, &made, &leaf);
      } catch (...) {
        record_made();
        throw;
      }
      record_made();
      const Fd parent(parent_fd);
      struct stat st;
      if (fstatat(parent.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // The old file moves aside and comes back should a later step fail.
        std::string aside;
        for (int attempt = 0; attempt < 100 && aside.empty(); ++attempt) {
          const std::string name = NextTemporaryName(".old");
          if (renameat2(parent.get(), leaf.c_str(), parent.get(), name.c_str(),
                        RENAME_NOREPLACE) == 0) {
            aside = name;
          } else if (errno != EEXIST) {
            throw Error(Printable(root_ + "/" + relative) +
                        ": cannot replace: " + ErrnoText(errno));
          }
        }
        actions.push_back({Action::kMovedAside, relative, aside});
      }
      if (!file->Link(parent.get(), leaf.c_str())) {
        throw Error(Printable(root_ + "/" + relative) +
                    ": cannot write: " + ErrnoText(errno));
      }
      actions.push_back({Action::kLinked, relative, ""});
    }
    if (building != nullptr) {
      if (renameat2(parent_fd_, building->name(), parent_fd_, leaf_.c_str(),
                    RENAME_NOREPLACE) != 0) {
        throw Error(display + ": cannot create directory: " + ErrnoText(errno));
      }
      building->Release();
    }
  } catch (...) {
    if (base.get() >= 0) Rollback(base.get(), actions);
    throw;
  }
  // Committed: from here on nothing fails the run. The old files that were
  // replaced go; one that cannot be reached or removed (another process
  // may have moved its directory) is named instead.
  std::vector<std::string> left;
  for (const Action& action : actions) {
    if (action.kind != Action::kMovedAside) continue;
    std::string leaf;
    std::string reason;
    try {
      const Fd parent(OpenParentBelow(root_fd_ >= 0 ? root_fd_ : base.get(),
                                      display, action.relative, nullptr,
                                      &leaf));
      if (parent.get() < 0) {
        reason = "its directory is gone";
      } else if (unlinkat(parent.get(), action.aside.c_str(), 0) != 0 &&
                 errno != ENOENT) {
        reason = ErrnoText(errno);
      }
    } catch (const Error& e) {
      reason = e.what();
    }
    if (reason.empty()) continue;
    const size_t slash = action.relative.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "" : action.relative.substr(0, slash + 1);
    std::string line = Printable(root_ + "/" + dir + action.aside);
    line += ": the replaced old file of ";
    line += Printable(root_ + "/" + action.relative);
    line += " could not be removed: ";
    line += reason;
    left.push_back(std::move(line));
  }
  return left;
}

void UnpackTree::Rollback(int base, const std::vector<Action>& actions) const {
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    std::string leaf;
    int parent_fd = -1;
    try {
      parent_fd =
          OpenParentBelow(base, Printable(root_), it->relative, nullptr, &leaf);
    } catch (const Error&) {
    }
    if (parent_fd < 0) continue;
    const Fd parent(parent_fd);
    switch (it->kind) {
      case Action::kLinked:
        unlinkat(parent.get(), leaf.c_str(), 0);
        break;
      case Action::kMovedAside:
        renameat(parent.get(), it->aside.c_str(), parent.get(), leaf.c_str());
        break;
      case Action::kMadeDirectory:
        unlinkat(parent.get(), leaf.c_str(), AT_REMOVEDIR);
        break;
    }
  }
}

}  // namespace fwconfig
