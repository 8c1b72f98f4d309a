// SPDX-License-Identifier: BSD-3-Clause
// output.h: outputs written in one step, so that a failure or a signal
// never leaves a partial file behind: to an unnamed temporary file
// (O_TMPFILE) that is linked into place at the end, or where the file
// system lacks those to a named temporary that the signal handlers remove
// (temporary.h). Standard output is written as it is made. What is
// already there decides how: a regular file is replaced in one step (which
// breaks its hard links) with its permission bits and owner, a FIFO or a
// device is written into and stays, and a symbolic link is followed.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_OUTPUT_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_OUTPUT_H_

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "io.h"
#include "temporary.h"

namespace fwconfig {

// How an output path appears in messages: "<stdout>" for "-", anything
// else as DisplayInput shows it.
std::string DisplayOutput(const std::string& path);

// Throws Error for what WriteOutput would refuse: the early test, before
// any work.
void CheckOutputFree(const std::string& path, bool force);

// Writes `data` to `path`. The directory of `path` (of its target, for a
// symbolic link) must exist. A new file, or one that replaces a regular
// file, appears in one step; a replaced file's permission bits and owner
// (where this process may set it) are kept. A FIFO or a character device
// is written into, never replaced; a block device too, but only with
// `force`. A symbolic link is followed, and one that leads nowhere is
// refused. Without `force` an existing regular file stays as it is. Throws
// Error, leaving everything as it was.
void WriteOutput(const std::string& path, std::string_view data, bool force);

// An output written as it is made, in blocks, so that a long listing or
// report costs a block of memory and not its whole size. Throws Error as
// the output does; Flush() writes what is left (the destructor drops it, as
// a failed command's output is cut short anyway).
class BufferedOutput {
 public:
  explicit BufferedOutput(Output& out) : out_(out) {}
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

  BufferedOutput& operator<<(std::string_view text) {
    buffer_.append(text.data(), text.size());
    if (buffer_.size() >= kBlockBytes) Flush();
    return *this;
  }
  BufferedOutput& operator<<(char c) {
    buffer_ += c;
    if (buffer_.size() >= kBlockBytes) Flush();
    return *this;
  }
  void Flush();

 private:
  static constexpr size_t kBlockBytes = 1 << 16;
  Output& out_;
  std::string buffer_;
};

// A file being written that has no name yet: an unnamed file (O_TMPFILE)
// where the file system has them, else a registered temporary name in the
// same directory. Either way it is given its name in one step.
class StagedFile {
 public:
  // Creates the file in `dir_fd`, which must stay open as long as this.
  // `display` names the output in errors. Throws Error.
  StagedFile(int dir_fd, bool allow_unnamed, const std::string& display);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Gives the file the permission bits of `old`, and its owner where this
  // process may. Before Write. Throws Error.
  void KeepAttributes(const struct stat& old);

  // Writes all of `data` and flushes it to the disk. Throws Error.
  void Write(std::string_view data);

  // Gives the file the name `leaf` in `dir` (on the same file system),
  // where nothing may exist yet. False with errno set otherwise.
  bool Link(int dir, const char* leaf);

  // As Link, but replaces whatever `leaf` names (a file or a link).
  bool Replace(int dir, const char* leaf);

  // Throws Error "<display>: cannot write: <error>".
  [[noreturn]] void Fail(int error) const;

 private:
  std::string display_;
  int fd_ = -1;
  std::unique_ptr<TemporaryName> temporary_;
};

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_OUTPUT_H_
