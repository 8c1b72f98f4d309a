// SPDX-License-Identifier: BSD-3-Clause
// unpack_test.cc: unpack run in-process on scratch directories: the names
// it refuses and what it then leaves, existing files and --force, links
// below DIR, and the temporaries of killed runs that it removes before it
// writes (and the names it never touches).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "error.h"
#include "scratch.h"
#include "temporary.h"

namespace fwconfig {
namespace {

// A process id that no process holds: a child's, once it is reaped.
pid_t FreePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

std::string NameOf(pid_t pid, int counter, const char* suffix) {
  return ".fwconfig-" + std::to_string(pid) + "-" + std::to_string(counter) +
         suffix;
}

// The scratch directory is the current one, so that paths in messages
// are short.
class UnpackTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    ASSERT_EQ(getcwd(old_cwd_, sizeof old_cwd_), old_cwd_);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    ScratchTest::TearDown();
  }

  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  // Packs `manifest` into `blob`, expecting success.
  void Pack(const std::string& manifest, const std::string& blob) {
    Write("m.json", manifest);
    const Result r = RunLine({"pack", "m.json", "-o", blob, "--force"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
  }

  char old_cwd_[4096];
};

TEST(TemporaryNameTest, OnlyTheToolsExactNamesHaveAnOwner) {
  const struct {
    const char* name;
    pid_t owner;
  } kCases[] = {
      {".fwconfig-123-0.tmp", 123},
      {".fwconfig-123-45.old", 123},
      {".fwconfig-2147483647-4294967295.tmp", 2147483647},
      {".fwconfig-0-1.tmp", 0},            // no process 0
      {".fwconfig-0123-1.tmp", 0},         // a leading zero
      {".fwconfig-123-01.tmp", 0},         //
      {".fwconfig--123-1.tmp", 0},         // a sign
      {".fwconfig-+123-1.tmp", 0},         //
      {".fwconfig-2147483648-1.tmp", 0},   // past a pid_t
      {".fwconfig-1-4294967296.tmp", 0},   // past the counter
      {".fwconfig-123-1.tmpx", 0},         // another suffix
      {".fwconfig-123-1.tmp/", 0},         //
      {".fwconfig-123-1.new", 0},          //
      {".fwconfig-123.tmp", 0},            // no counter
      {".fwconfig-123-.tmp", 0},           //
      {"fwconfig-123-1.tmp", 0},           // no dot
      {".fwconfig-123-1.tmp.old", 0},      // two suffixes
      {".fwconfig-99999999999-1.tmp", 0},  // too many digits
      {"x.fwconfig-123-1.tmp", 0},         //
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TemporaryOwner(c.name), c.owner);
  }
  // A name made here has this process as its owner, and the two agree.
  EXPECT_EQ(TemporaryOwner(NextTemporaryName(kTemporarySuffix).c_str()),
            getpid());
  EXPECT_EQ(TemporaryOwner(NextTemporaryName(kAsideSuffix).c_str()), getpid());
}

TEST(TemporaryNameTest, StaleOnlyWhenItsProcessIsGone) {
  const pid_t free_pid = FreePid();
  EXPECT_TRUE(TemporaryIsStale(NameOf(free_pid, 3, ".old").c_str()));
  // A live process's names stay, whoever it is.
  EXPECT_FALSE(TemporaryIsStale(NameOf(1, 3, ".tmp").c_str()));
  EXPECT_FALSE(TemporaryIsStale(NameOf(getppid(), 3, ".tmp").c_str()));
  EXPECT_FALSE(TemporaryIsStale("notes.old"));
  // This process's id: stale unless it is a name registered now.
  EXPECT_TRUE(TemporaryIsStale(NameOf(getpid(), 999999, ".tmp").c_str()));
  char dir[] = "/tmp/fwconfig-stale-test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const int dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir_fd, 0);
  {
    const auto live = MakeTemporary(
        dir_fd, kTemporarySuffix, AT_REMOVEDIR,
        [](int at, const char* n) { return mkdirat(at, n, 0700) == 0; });
    ASSERT_TRUE(live->ok());
    EXPECT_FALSE(TemporaryIsStale(live->name()));
  }
  close(dir_fd);
  EXPECT_EQ(rmdir(dir), 0);  // the name went with its owner
}

TEST_F(UnpackTest, RemovesWhatKilledRunsLeftAndNothingElse) {
  Pack(R"({"configFiles": [{"name": "a", "content": "new a"},
                           {"name": "sub/b", "content": "new b"}]})",
       "b.bin");
  ASSERT_EQ(RunLine({"unpack", "b.bin", "-d", "D"}).status, kExitOk);
  const pid_t dead = FreePid();
  const pid_t alive = getppid();
  ASSERT_EQ(mkdir("outside", 0700), 0);
  Write("outside/kept", "x");
  // What a killed run leaves: old files moved aside in DIR and below it,
  // named files being written in DIR, and beside DIR a new DIR being built
  // and its files.
  const std::vector<std::string> stale = {
      "D/" + NameOf(dead, 0, ".old"),
      "D/sub/" + NameOf(dead, 1, ".old"),
      "D/" + NameOf(dead, 2, ".tmp"),
      NameOf(dead, 3, ".tmp"),
      "D/" + NameOf(getpid(), 999999, ".tmp"),
  };
  for (const std::string& path : stale) Write(path, "stale");
  const std::string building = NameOf(dead, 4, ".tmp");
  ASSERT_EQ(mkdir(building.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((building + "/deep").c_str(), 0700), 0);
  Write(building + "/deep/f", "half");
  // A link of that name goes, not what it leads to.
  const std::string link = "D/" + NameOf(dead, 5, ".tmp");
  ASSERT_EQ(symlink("../outside", link.c_str()), 0);
  // Names of other forms, of a live process, or an aside directory stay.
  const std::vector<std::string> kept = {
      "D/" + NameOf(alive, 0, ".old"),
      "D/" + NameOf(dead, 6, ".tmpx"),
      "D/.fwconfig-0" + std::to_string(dead) + "-7.tmp",
      "D/notes.old",
      "D/" + NameOf(dead, 8, ".old") + "/inside",
  };
  ASSERT_EQ(mkdir(("D/" + NameOf(dead, 8, ".old")).c_str(), 0700), 0);
  for (const std::string& path : kept) Write(path, "keep");

  const Result r = RunLine({"unpack", "b.bin", "-d", "D", "--force"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  for (const std::string& path : stale) EXPECT_FALSE(Exists(path)) << path;
  EXPECT_FALSE(Exists(building));
  EXPECT_FALSE(Exists(link));
  EXPECT_EQ(Read("outside/kept"), "x");
  for (const std::string& path : kept) EXPECT_EQ(Read(path), "keep") << path;
  EXPECT_EQ(Read("D/sub/b"), "new b");

  // Without --force, and with DIR still to be made, beside DIR too.
  const std::string beside = NameOf(dead, 9, ".tmp");
  Write(beside, "stale");
  ASSERT_EQ(RunLine({"unpack", "b.bin", "-d", "E"}).status, kExitOk);
  EXPECT_FALSE(Exists(beside));
}

}  // namespace
}  // namespace fwconfig
