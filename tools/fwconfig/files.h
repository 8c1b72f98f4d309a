// files.h: reading inputs and writing outputs so that hostile input cannot
// make the tool read, allocate or write more than it should, and a failure
// (or a signal) leaves nothing half done behind.
//
// Inputs are read up to a limit and refused at the first byte past it.
// Content files named by a manifest are looked up inside a root directory
// and must be regular files. Outputs are written to an unnamed temporary
// file (O_TMPFILE) that is linked into place at the end; where the file
// system lacks those, to a named temporary that the handlers of SIGINT,
// SIGTERM, SIGHUP and SIGQUIT remove.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_

#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fwconfig {

// The most bytes a configuration can have: the runtime counts sizes in int.
constexpr size_t kMaxBlobBytes = INT_MAX;

// How a path argument appears in messages: "<stdin>" / "<stdout>" for "-",
// anything else with control characters and bytes that are not UTF-8
// escaped.
std::string DisplayInput(const std::string& path);
std::string DisplayOutput(const std::string& path);

// Installs the handlers that remove named temporary files on SIGINT,
// SIGTERM, SIGHUP and SIGQUIT before the signal takes its usual effect.
void InstallSignalCleanup();

// Looks at an input while it is read, so that one that cannot be valid is
// refused at once rather than at its end (a device that never ends, say).
class PrefixCheck {
 public:
  virtual ~PrefixCheck() = default;
  // Called after each read with all bytes so far; a reason stops the read.
  virtual std::string Problem(std::string_view prefix) = 0;
};

// Reads all of `path` (standard input for "-"), at most `limit` bytes.
// Throws Error "<display>: <reason>": no such file, a directory, a read
// error, more than `limit` bytes (the message names the limit as
// `what_limit`, e.g. "2 GiB, the most a configuration can hold"), or
// InvalidInput with what `check` finds.
std::string ReadInput(const std::string& path, size_t limit,
                      const char* what_limit, PrefixCheck* check = nullptr);

// Identity of a file, to tell whether an output would replace an input.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
};

// The identity of the file `path` names, or with `follow` off of a symbolic
// link it names; false when there is none.
bool IdentifyPath(const std::string& path, bool follow, FileId* id);

// The directory below which a manifest's content files are read. Names are
// relative to a start directory inside the root (the manifest's own) and
// resolved component by component: an absolute name, a ".." that climbs out
// of the root and a symbolic link that leads out of it are refused, and
// only a regular file is read (opened without blocking, so a FIFO or a
// device cannot stall or flood the read).
class ContentRoot {
 public:
  // Opens `root`, and `start` below it (both "" for the current
  // directory). Throws Error naming them.
  ContentRoot(const std::string& root, const std::string& start);
  ~ContentRoot();
  ContentRoot(const ContentRoot&) = delete;
  ContentRoot& operator=(const ContentRoot&) = delete;

  // Reads `relative`, at most `limit` bytes. On failure returns false with
  // *problem set to the reason ("leads out of the content root ...").
  bool Read(const std::string& relative, size_t limit, std::string* data,
            FileId* id, std::string* problem) const;

 private:
  // Opens the regular file `relative` names; -1 with *problem set.
  int Open(const std::string& relative, std::string* problem) const;

  std::string root_;
  int root_fd_ = -1;
  // The components from the root to the start.
  std::vector<std::string> start_;
};

// Throws Error when `path` exists and `force` is off, or is a directory:
// the early test, before any work, for what WriteOutput would refuse.
void CheckOutputFree(const std::string& path, bool force);

// Writes `data` to `path` in one step, or to standard output for "-". The
// directory of `path` must exist. Without `force` an existing file stays as
// it is and Error is thrown.
void WriteOutput(const std::string& path, std::string_view data, bool force);

// Writes all of `data` to standard output; throws Error with the reason.
void WriteStdout(std::string_view data);

// Standard output written as it is made, in blocks, so that a long listing
// or report costs a block of memory and not its whole size. Throws Error
// as WriteStdout does; Flush() writes what is left (the destructor drops
// it, as a failed command's output is cut short anyway).
class StdoutStream {
 public:
  StdoutStream() = default;
  StdoutStream(const StdoutStream&) = delete;
  StdoutStream& operator=(const StdoutStream&) = delete;

  StdoutStream& operator<<(std::string_view text) {
    buffer_.append(text.data(), text.size());
    if (buffer_.size() >= kBlockBytes) Flush();
    return *this;
  }
  StdoutStream& operator<<(char c) {
    buffer_ += c;
    if (buffer_.size() >= kBlockBytes) Flush();
    return *this;
  }
  void Flush();

 private:
  static constexpr size_t kBlockBytes = 1 << 16;
  std::string buffer_;
};

class StagedFile;

// A directory that unpack fills, all or nothing. Files are first written
// without a name; Commit() then gives every one its name with the
// termination signals held back, and on any failure undoes what it did, so
// DIR is afterwards either complete or as it was: a new DIR is built under
// a temporary name beside it and renamed into place, an existing one gets
// each replaced file back. Only DIR itself is created, never a missing
// parent. No symbolic link below DIR is followed.
class UnpackTree {
 public:
  UnpackTree(const std::string& root, bool force);
  ~UnpackTree();
  UnpackTree(const UnpackTree&) = delete;
  UnpackTree& operator=(const UnpackTree&) = delete;

  // Throws Error (a reason, without the blob's name) when `relative` could
  // not be written: a directory on its way is a symbolic link or no
  // directory, or the file exists and `force` is off. `relative` is a name
  // that UnsafeNameReason accepts.
  void CheckWritable(const std::string& relative) const;

  // Writes the content of `relative`, still without a name.
  void Stage(const std::string& relative, std::string_view data);

  // Names every staged file, creating the directories on the way. Throws
  // Error, with DIR as it was, when that fails. Once every file has its
  // name the run has succeeded: the old files that --force replaced are
  // then removed where they can be, and each one that could not is
  // returned as a line naming it.
  std::vector<std::string> Commit();

  const std::string& root() const { return root_; }

 private:
  struct Action;

  // Undoes `actions` below `base`, last first.
  void Rollback(int base, const std::vector<Action>& actions) const;

  std::string root_;
  std::string parent_;  // the directory that holds DIR
  std::string leaf_;    // DIR's name in it
  int parent_fd_ = -1;
  int root_fd_ = -1;  // -1 when DIR does not exist yet
  bool force_ = false;
  std::vector<std::pair<std::string, std::unique_ptr<StagedFile>>> staged_;
  size_t unnamed_budget_ = 0;  // descriptors left for unnamed files
};

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_
