// SPDX-License-Identifier: BSD-3-Clause
// unpack_tree.cc: staging, naming and, on failure, undoing unpack's files
// below a directory descriptor, never following a symbolic link.

#include "unpack_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "error.h"
#include "posix.h"
#include "text.h"

namespace fwconfig {
namespace {

// Descriptors that unpack leaves for everything but its unnamed files.
constexpr size_t kSpareDescriptors = 64;
// Directories whose descriptors a commit keeps for its undo and clean-up;
// beyond these, paths are walked again. Well within kSpareDescriptors'
// share once the unnamed files have their names and close theirs.
constexpr size_t kKeptDirectories = 32;

}  // namespace

// One step of a commit, as Rollback undoes it.
struct UnpackTree::Action {
  enum Kind { kMadeDirectory, kLinked, kMovedAside } kind;
  std::string relative;  // below the tree's base
  std::string aside;     // kMovedAside: the old file's temporary name
  // The directory the step was taken in, held open where descriptors
  // allow, so that undoing it or removing the old file acts on that very
  // directory even if another process has since moved it or put a
  // symbolic link in its place. Null: walk `relative` again.
  std::shared_ptr<Fd> dir;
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

// Removes the directory `name` in `parent` with everything below it, as
// far as it lies on `device`, never following a link: a new DIR that a
// killed unpack was building. Depth first, one descriptor a level; what
// cannot be opened stays.
void RemoveTree(int parent, const char* name, dev_t device) {
  struct Level {
    DIR* dir;
    std::string name;  // in the level above
  };
  std::vector<Level> levels;
  const auto descend = [&](int at, const char* entry) {
    const int fd =
        openat(at, entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0) return;
    DIR* dir =
        fstat(fd, &st) == 0 && st.st_dev == device ? fdopendir(fd) : nullptr;
    if (dir == nullptr) {
      close(fd);
      return;
    }
    levels.push_back({dir, entry});
  };
  descend(parent, name);
  while (!levels.empty()) {
    DIR* dir = levels.back().dir;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      const std::string done = std::move(levels.back().name);
      closedir(dir);
      levels.pop_back();
      unlinkat(levels.empty() ? parent : dirfd(levels.back().dir), done.c_str(),
               AT_REMOVEDIR);
      continue;
    }
    if (std::strcmp(entry->d_name, ".") == 0 ||
        std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      descend(dirfd(dir), entry->d_name);
    } else {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
}

// Removes from the directory `dir_fd` the temporaries that killed runs of
// the tool left there, and nothing else: only the tool's exact names, whose
// process is gone (TemporaryIsStale). An old file moved aside is a file; a
// temporary may also be a DIR that was being built, removed whole.
void RemoveStaleTemporaries(int dir_fd) {
  const int fd = fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    if (fd >= 0) close(fd);
    return;
  }
  // Names first, removal after: a directory is not changed while read.
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    if (TemporaryIsStale(entry->d_name)) stale.emplace_back(entry->d_name);
  }
  for (const std::string& name : stale) {
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    const bool building =
        S_ISDIR(st.st_mode) &&
        name.compare(name.size() - std::strlen(kTemporarySuffix),
                     std::string::npos, kTemporarySuffix) == 0;
    if (building) {
      RemoveTree(dirfd(dir), name.c_str(), st.st_dev);
    } else if (!S_ISDIR(st.st_mode)) {
      unlinkat(dirfd(dir), name.c_str(), 0);
    }
  }
  closedir(dir);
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

void UnpackTree::RemoveLeftovers(
    const std::vector<std::string>& relatives) const {
  RemoveStaleTemporaries(parent_fd_);
  if (root_fd_ < 0) return;
  RemoveStaleTemporaries(root_fd_);
  std::set<std::string> seen;
  for (const std::string& relative : relatives) {
    const size_t slash = relative.rfind('/');
    if (slash == std::string::npos ||
        !seen.insert(relative.substr(0, slash)).second) {
      continue;
    }
    std::string leaf;
    try {
      const Fd dir(OpenParentBelow(root_fd_, Printable(root_), relative,
                                   nullptr, &leaf));
      if (dir.get() >= 0) RemoveStaleTemporaries(dir.get());
    } catch (const Error&) {
      // A directory that cannot be walked holds nothing to remove here;
      // staging the file says what is wrong with it.
    }
  }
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

Fd UnpackTree::OpenBase(std::unique_ptr<TemporaryName>* building) const {
  Fd base;
  if (root_fd_ >= 0) {
    base.reset(fcntl(root_fd_, F_DUPFD_CLOEXEC, 0));
  } else {
    // A new DIR is built under a temporary name beside it.
    *building = MakeTemporary(parent_fd_, kTemporarySuffix, AT_REMOVEDIR,
                              [](int dir, const char* name) {
                                return mkdirat(dir, name, 0777) == 0;
                              });
    if (!(*building)->ok()) {
      throw Error(Printable(root_) + ": cannot create directory: " +
                  ErrnoText((*building)->error()));
    }
    base.reset(openat(parent_fd_, (*building)->name(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (base.get() < 0) {
    throw Error(Printable(root_) +
                ": cannot open directory: " + ErrnoText(errno));
  }
  return base;
}

namespace {

// The directory `parent` of `relative`, held open for the commit's later
// steps on it, while few are held; null beyond those.
std::shared_ptr<Fd> KeepDirectory(
    int parent, const std::string& relative,
    std::map<std::string, std::shared_ptr<Fd>>* kept_dirs) {
  const size_t slash = relative.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "" : relative.substr(0, slash);
  if (const auto it = kept_dirs->find(dir); it != kept_dirs->end()) {
    return it->second;
  }
  if (kept_dirs->size() >= kKeptDirectories) return nullptr;
  const int copy = fcntl(parent, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  return (*kept_dirs)[dir] = std::make_shared<Fd>(copy);
}

// Moves the old file `leaf` in `parent` aside to a temporary name, which
// it returns, so that it can come back should a later step fail. Throws
// Error naming `display`.
std::string MoveAside(int parent, const std::string& leaf,
                      const std::string& display) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = NextTemporaryName(kAsideSuffix);
    if (renameat2(parent, leaf.c_str(), parent, name.c_str(),
                  RENAME_NOREPLACE) == 0) {
      return name;
    }
    if (errno != EEXIST) break;
  }
  throw Error(display + ": cannot replace: " + ErrnoText(errno));
}

}  // namespace

void UnpackTree::Name(int base, const std::string& relative, StagedFile* file,
                      KeptDirectories* kept_dirs,
                      std::vector<Action>* actions) const {
  std::vector<std::string> made;
  std::string leaf;
  // The directories made are undone too when a later one fails.
  const auto record_made = [&] {
    for (std::string& dir : made) {
      actions->push_back({Action::kMadeDirectory, std::move(dir), "", nullptr});
    }
  };
  int parent_fd = -1;
  try {
    parent_fd = OpenParentBelow(base, Printable(root_), relative, &made, &leaf);
  } catch (...) {
    record_made();
    throw;
  }
  record_made();
  const Fd parent(parent_fd);
  const std::shared_ptr<Fd> kept =
      KeepDirectory(parent.get(), relative, kept_dirs);
  const std::string display = Printable(root_ + "/" + relative);
  struct stat st;
  if (fstatat(parent.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    actions->push_back({Action::kMovedAside, relative,
                        MoveAside(parent.get(), leaf, display), kept});
  }
  if (!file->Link(parent.get(), leaf.c_str())) {
    throw Error(display + ": cannot write: " + ErrnoText(errno));
  }
  actions->push_back({Action::kLinked, relative, "", kept});
}

std::vector<std::string> UnpackTree::Commit() {
  const SignalHold hold;
  std::unique_ptr<TemporaryName> building;
  const Fd base = OpenBase(&building);
  std::vector<Action> actions;
  KeptDirectories kept_dirs;
  try {
    for (const auto& [relative, file] : staged_) {
      Name(base.get(), relative, file.get(), &kept_dirs, &actions);
    }
    if (building != nullptr) {
      if (renameat2(parent_fd_, building->name(), parent_fd_, leaf_.c_str(),
                    RENAME_NOREPLACE) != 0) {
        throw Error(Printable(root_) +
                    ": cannot create directory: " + ErrnoText(errno));
      }
      building->Release();
    }
  } catch (...) {
    Rollback(base.get(), actions);
    throw;
  }
  return RemoveAside(base.get(), actions);
}

std::vector<std::string> UnpackTree::RemoveAside(
    int base, const std::vector<Action>& actions) const {
  // Committed: from here on nothing fails the run. The old files that were
  // replaced go; one that cannot be reached or removed (another process
  // may have moved its directory) is named instead.
  std::vector<std::string> left;
  for (const Action& action : actions) {
    if (action.kind != Action::kMovedAside) continue;
    std::string leaf;
    std::string reason;
    try {
      Fd walked;
      if (action.dir == nullptr) {
        walked.reset(OpenParentBelow(root_fd_ >= 0 ? root_fd_ : base,
                                     Printable(root_), action.relative, nullptr,
                                     &leaf));
      }
      const int parent =
          action.dir != nullptr ? action.dir->get() : walked.get();
      if (parent < 0) {
        reason = "its directory is gone";
      } else if (unlinkat(parent, action.aside.c_str(), 0) != 0 &&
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
    if (it->dir != nullptr) {
      // The very directory of the step, wherever it is now.
      parent_fd = fcntl(it->dir->get(), F_DUPFD_CLOEXEC, 0);
      const size_t slash = it->relative.rfind('/');
      leaf = slash == std::string::npos ? it->relative
                                        : it->relative.substr(slash + 1);
    } else {
      try {
        parent_fd = OpenParentBelow(base, Printable(root_), it->relative,
                                    nullptr, &leaf);
      } catch (const Error&) {
      }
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
