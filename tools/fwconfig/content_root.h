// SPDX-License-Identifier: BSD-3-Clause
// content_root.h: the directory below which a manifest's content files
// are read, so that a manifest cannot make pack read a file outside it.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_CONTENT_ROOT_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_CONTENT_ROOT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "input.h"

namespace fwconfig {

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

}  // namespace fwconfig

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_CONTENT_ROOT_H_
