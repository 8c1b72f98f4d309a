// SPDX-License-Identifier: BSD-3-Clause
// output_test.cc: what an output does to what is already there. A regular
// file is replaced in one step and keeps its permission bits and owner; a
// FIFO or a character device is written into and stays; a block device
// only with --force; a symbolic link is followed and stays. The device
// nodes are made here, in a scratch directory: the tool never sees a real
// device.

#include "output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "error.h"
#include "scratch.h"

namespace fwconfig {
namespace {

class OutputTest : public ScratchTest {
 protected:
  struct stat Lstat(const std::string& name) const {
    struct stat st = {};
    EXPECT_EQ(lstat(Path(name).c_str(), &st), 0) << name;
    return st;
  }
  // The message WriteOutput throws, or "" when it writes.
  static std::string Refusal(const std::string& path, std::string_view data,
                             bool force) {
    try {
      WriteOutput(path, data, force);
      return "";
    } catch (const Error& e) {
      return e.what();
    }
  }
  bool MakeNode(const std::string& name, mode_t type, int major,
                int minor) const {
    return mknod(Path(name).c_str(), type | 0600,
                 makedev(static_cast<unsigned>(major),
                         static_cast<unsigned>(minor))) == 0;
  }
};

TEST_F(OutputTest, ARegularFileIsReplacedOnlyWithForceAndKeepsItsMode) {
  EXPECT_EQ(Refusal(Path("new.bin"), "new", false), "");
  EXPECT_EQ(Read("new.bin"), "new");

  Write("blob.bin", "old");
  ASSERT_EQ(chmod(Path("blob.bin").c_str(), 0600), 0);
  ASSERT_EQ(link(Path("blob.bin").c_str(), Path("hard.bin").c_str()), 0);
  EXPECT_EQ(Refusal(Path("blob.bin"), "new", false),
            Path("blob.bin") + ": exists (use --force to replace it)");
  EXPECT_THROW(CheckOutputFree(Path("blob.bin"), false), Error);
  EXPECT_EQ(Read("blob.bin"), "old");

  CheckOutputFree(Path("blob.bin"), true);
  EXPECT_EQ(Refusal(Path("blob.bin"), "new", true), "");
  EXPECT_EQ(Read("blob.bin"), "new");
  EXPECT_EQ(Lstat("blob.bin").st_mode & 07777, 0600u);
  // A new file took the name: the hard link keeps the old content.
  EXPECT_EQ(Read("hard.bin"), "old");
  EXPECT_NE(Lstat("blob.bin").st_ino, Lstat("hard.bin").st_ino);

  ASSERT_EQ(mkdir(Path("dir").c_str(), 0700), 0);
  EXPECT_EQ(Refusal(Path("dir"), "x", true), Path("dir") + ": is a directory");
}

TEST_F(OutputTest, ReplacedFileKeepsItsOwnerWhereItMay) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  Write("owned.bin", "old");
  ASSERT_EQ(chown(Path("owned.bin").c_str(), 1234, 5678), 0);
  ASSERT_EQ(chmod(Path("owned.bin").c_str(), 04750), 0);
  EXPECT_EQ(Refusal(Path("owned.bin"), "new", true), "");
  const struct stat st = Lstat("owned.bin");
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
  // The set-user-ID bit stays with the owner it came with.
  EXPECT_EQ(st.st_mode & 07777, 04750u);
}

TEST_F(OutputTest, ASymbolicLinkIsFollowedAndStays) {
  Write("target.bin", "old");
  ASSERT_EQ(chmod(Path("target.bin").c_str(), 0640), 0);
  ASSERT_EQ(symlink("target.bin", Path("link.bin").c_str()), 0);
  EXPECT_EQ(Refusal(Path("link.bin"), "new", false),
            Path("link.bin") + ": exists (use --force to replace it)");
  EXPECT_EQ(Refusal(Path("link.bin"), "new", true), "");
  EXPECT_TRUE(S_ISLNK(Lstat("link.bin").st_mode));
  EXPECT_EQ(Read("target.bin"), "new");
  EXPECT_EQ(Lstat("target.bin").st_mode & 07777, 0640u);

  // A link to nothing is not written through, as cp refuses it.
  ASSERT_EQ(symlink("missing.bin", Path("dangling.bin").c_str()), 0);
  EXPECT_EQ(Refusal(Path("dangling.bin"), "new", true),
            Path("dangling.bin") +
                ": is a symbolic link to nothing; not writing through it");
  EXPECT_TRUE(S_ISLNK(Lstat("dangling.bin").st_mode));
  EXPECT_NE(access(Path("missing.bin").c_str(), F_OK), 0);
}

TEST_F(OutputTest, AFifoIsWrittenIntoWithOrWithoutForce) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force);
    CheckOutputFree(Path("fifo"), force);
    std::string received;
    std::thread reader([&] { received = Read("fifo"); });
    EXPECT_EQ(Refusal(Path("fifo"), "blob bytes", force), "");
    reader.join();
    EXPECT_EQ(received, "blob bytes");
    EXPECT_TRUE(S_ISFIFO(Lstat("fifo").st_mode));
  }
}

TEST_F(OutputTest, DevicesAreWrittenIntoAndNeverReplaced) {
  // The null device's numbers, on a node of our own.
  if (!MakeNode("null", S_IFCHR, 1, 3)) {
    GTEST_SKIP() << "cannot make device nodes here";
  }
  // Through a link too: the node stays, and so does the link.
  ASSERT_EQ(symlink("null", Path("to-null").c_str()), 0);
  for (const char* name : {"null", "to-null"}) {
    for (const bool force : {false, true}) {
      SCOPED_TRACE(std::string(name) + (force ? " --force" : ""));
      CheckOutputFree(Path(name), force);
      EXPECT_EQ(Refusal(Path(name), "blob bytes", force), "");
    }
  }
  EXPECT_TRUE(S_ISCHR(Lstat("null").st_mode));
  EXPECT_TRUE(S_ISLNK(Lstat("to-null").st_mode));

  // A block device with no driver behind its numbers: refused without
  // --force, and with it opened for writing, which fails here.
  ASSERT_TRUE(MakeNode("block", S_IFBLK, 4000, 0));
  EXPECT_EQ(
      Refusal(Path("block"), "x", false),
      Path("block") + ": is a block device (use --force to write into it)");
  EXPECT_THROW(CheckOutputFree(Path("block"), false), Error);
  CheckOutputFree(Path("block"), true);
  EXPECT_EQ(Refusal(Path("block"), "x", true)
                .find(Path("block") + ": cannot write: "),
            0u);
  EXPECT_TRUE(S_ISBLK(Lstat("block").st_mode));
}

// pack through the command line: an existing blob stays without --force
// and on a bad manifest, and nothing but the blob is left in its directory.
TEST_F(OutputTest, PackKeepsTheOldBlobUntilItHasANewOne) {
  Write("one.json", R"({"configVersion": 1})");
  Write("two.json", R"({"configVersion": 2})");
  Write("bad.json", R"({"releaseType": 7})");
  ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
  const std::string blob = Path("out/blob.bin");
  ASSERT_EQ(RunLine({"pack", Path("one.json"), "-o", blob}).status, kExitOk);
  const std::string one = Read("out/blob.bin");
  const Result clobber = RunLine({"pack", Path("two.json"), "-o", blob});
  EXPECT_EQ(clobber.status, kExitFailure);
  EXPECT_EQ(clobber.err,
            "fwconfig: " + blob + ": exists (use --force to replace it)\n");
  EXPECT_EQ(RunLine({"pack", Path("bad.json"), "-o", blob, "--force"}).status,
            kExitFailure);
  EXPECT_EQ(Read("out/blob.bin"), one);
  EXPECT_EQ(RunLine({"pack", Path("two.json"), "-o", blob, "--force"}).status,
            kExitOk);
  EXPECT_EQ(Read("out/blob.bin"), "\x08\x02");  // field 1, varint 2
  ASSERT_EQ(unlink(blob.c_str()), 0);
  EXPECT_EQ(rmdir(Path("out").c_str()), 0) << "a temporary file was left";
  const Result missing =
      RunLine({"pack", Path("one.json"), "-o", Path("no/such/dir/blob.bin")});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_EQ(missing.err, "fwconfig: " + Path("no/such/dir/blob.bin") +
                             ": cannot write: No such file or directory\n");
}

}  // namespace
}  // namespace fwconfig
