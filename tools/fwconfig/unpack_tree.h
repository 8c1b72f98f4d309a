// SPDX-License-Identifier: BSD-3-Clause
// unpack_tree.h: the directory that unpack fills, all or nothing.

#ifndef VANTOR_WIFI_TOOLS_FWCONFIG_UNPACK_TREE_H_
#define VANTOR_WIFI_TOOLS_FWCONFIG_UNPACK_TREE_H_

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output.h"
#include "posix.h"

namespace fwconfig {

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

  // Removes the temporaries that killed runs of the tool left beside DIR,
  // in it, and in the existing directories that hold `relatives`: names of
  // the tool's own form whose process is gone. Before anything is staged.
  void RemoveLeftovers(const std::vector<std::string>& relatives) const;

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
  // Directory descriptors that a commit keeps, by their path below DIR.
  using KeptDirectories = std::map<std::string, std::shared_ptr<Fd>>;

  // The directory the commit names files in: DIR, or for a new DIR the
  // temporary one beside it that *building names. Throws Error.
  Fd OpenBase(std::unique_ptr<TemporaryName>* building) const;

  // Gives the staged `file` its name `relative` below `base`, creating the
  // directories on its way and moving an old file aside, each step added
  // to *actions. Throws Error.
  void Name(int base, const std::string& relative, StagedFile* file,
            KeptDirectories* kept_dirs, std::vector<Action>* actions) const;

  // Undoes `actions` below `base`, last first.
  void Rollback(int base, const std::vector<Action>& actions) const;

  // Removes the old files that the commit moved aside, and returns a line
  // for each that stays.
  std::vector<std::string> RemoveAside(
      int base, const std::vector<Action>& actions) const;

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

#endif  // VANTOR_WIFI_TOOLS_FWCONFIG_UNPACK_TREE_H_
