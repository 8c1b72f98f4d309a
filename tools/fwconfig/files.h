// files.h: reading inputs and writing outputs so that a failure loses
// nothing. Outputs go to a temporary file beside the target and are renamed
// into place; an existing file is replaced only when asked to; `unpack`
// writes under its directory without following a symbolic link anywhere
// below it.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_

#include <string>
#include <string_view>

namespace fwconfig {

// How a path argument appears in messages: "<stdin>" / "<stdout>" for "-".
std::string DisplayInput(const std::string& path);

// Reads all of `path`, or standard input for "-". Returns false with
// *problem set ("no such file X", "X is a directory", "cannot read X: ...")
// where X is `display`.
bool ReadWholeFile(const std::string& path, const std::string& display,
                   std::string* data, std::string* problem);

// As ReadWholeFile, but throws Error with the problem.
std::string ReadInput(const std::string& path);

// Throws Error when `path` exists and `force` is off: the early test, before
// any work, for what WriteOutput would refuse.
void CheckOutputFree(const std::string& path, bool force);

// Writes `data` to `path` through a temporary file in the same directory and
// a rename, or to standard output for "-". Without `force` an existing file
// stays as it is and Error is thrown.
void WriteOutput(const std::string& path, std::string_view data, bool force);

// A directory that unpack fills. Every directory below the root is opened
// with O_NOFOLLOW, so a symbolic link planted in the tree is refused rather
// than followed out of it; files are written to a temporary name and renamed,
// which replaces a link at the target instead of writing through it.
class OutputTree {
 public:
  // Creates `root` (and its parents) when missing and opens it.
  explicit OutputTree(const std::string& root, bool force);
  ~OutputTree();
  OutputTree(const OutputTree&) = delete;
  OutputTree& operator=(const OutputTree&) = delete;

  // Throws Error when `relative` could not be written: a directory on its
  // way is a symbolic link or no directory, or the file exists and `force`
  // is off. `relative` is a name that UnsafeNameReason accepts.
  void CheckWritable(const std::string& relative) const;

  // Writes the file, creating the directories on its way.
  void Write(const std::string& relative, std::string_view data) const;

 private:
  // Opens the directory that holds `relative`'s last component, creating
  // missing ones when `create`; -1 when one is missing and not created.
  int OpenParent(const std::string& relative, bool create,
                 std::string* leaf) const;

  std::string root_;
  int fd_ = -1;
  bool force_ = false;
};

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_FILES_H_
