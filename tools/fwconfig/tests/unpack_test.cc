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

#include <filesystem>
#include <map>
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

  // Every entry below `dir`, with a file's content, to tell whether a
  // directory is as it was.
  std::map<std::string, std::string> Snapshot(const std::string& dir) const {
    std::map<std::string, std::string> entries;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir)) {
      entries[entry.path().string()] =
          entry.is_regular_file() ? Read(entry.path().string()) : "(dir)";
    }
    return entries;
  }
  // The tool's temporary names left below `dir`.
  static std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.path().filename().string().rfind(".fwconfig-", 0) == 0) {
        found.push_back(entry.path().string());
      }
    }
    return found;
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

TEST_F(UnpackTest, HostileNamesAreRefusedAndNothingIsWritten) {
  const struct {
    const char* name;
    const char* member;  // the second config file's name, as JSON
    const char* reason;
  } kCases[] = {
      {"empty", R"("name": "")", R"(name "" is empty)"},
      {"absolute", R"("name": "/etc/passwd")",
       R"(name "/etc/passwd" is absolute)"},
      {"dot-dot", R"("name": "../escape")",
       R"(name "../escape" contains a '..' component)"},
      {"inner dot-dot", R"("name": "a/../../escape")",
       R"(name "a/../../escape" contains a '..' component)"},
      {"dot", R"("name": "./ok.txt")",
       R"(name "./ok.txt" contains a '.' component)"},
      {"empty component", R"("name": "a//b")",
       R"(name "a//b" contains an empty component)"},
      {"trailing slash", R"("name": "dir/")", R"(name "dir/" ends with '/')"},
      {"NUL", R"("name": "a\u0000b")", R"(name "a\x00b" contains a NUL byte)"},
      {"control character", R"("name": "a\nb")",
       R"(name "a\nb" contains a control character (U+000A))"},
      {"not UTF-8", R"("nameBase64": "/w==")",
       R"(name "\xff" is not valid UTF-8)"},
      {"no name", R"("name": null)", "has no name"},
      {"twice", R"("name": "ok.txt")",
       R"(name "ok.txt" is also used by configFiles[0])"},
      {"file as directory", R"("name": "ok.txt/x")",
       R"(name "ok.txt/x" needs directory "ok.txt", which is a file of configFiles[0])"},
      {"manifest", R"("name": "manifest.json")",
       R"(name "manifest.json" is also used by the manifest (choose another name with --manifest))"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Write("h.json",
          std::string(
              R"({"configFiles": [{"name": "ok.txt", "content": "x"}, {)") +
              c.member + R"(, "content": "y"}]})");
    const Result pack = RunLine({"pack", "h.json", "-o", "h.bin", "--force"});
    ASSERT_EQ(pack.status, kExitOk) << pack.err;
    // pack warns, but of the manifest's own name only unpack knows.
    if (std::string(c.name) != "manifest") {
      EXPECT_EQ(pack.err,
                std::string("fwconfig: h.json: configFiles[1]: warning: ") +
                    c.reason + "\n");
    }
    const Result unpack = RunLine({"unpack", "h.bin", "-d", "h.dir"});
    EXPECT_EQ(unpack.status, kExitFailure);
    EXPECT_EQ(unpack.err,
              std::string("fwconfig: h.bin: configFiles[1]: cannot unpack: ") +
                  c.reason + "\n");
    EXPECT_FALSE(Exists("h.dir"));
    const Result check = RunLine({"check", "h.bin"});
    EXPECT_EQ(check.status, kExitOk);
    EXPECT_NE(check.out.find(std::string("h.bin: configFiles[1]: ") + c.reason),
              std::string::npos)
        << check.out;
  }
  // A config file may be called manifest.json when the manifest is not.
  ASSERT_EQ(RunLine({"unpack", "h.bin", "-d", "named.dir", "--manifest",
                     "index.json"})
                .status,
            kExitOk);
  ASSERT_EQ(RunLine({"pack", "named.dir/index.json", "-o", "named.bin"}).status,
            kExitOk);
  EXPECT_EQ(Read("named.bin"), Read("h.bin"));
}

TEST_F(UnpackTest, NoSymbolicLinkBelowDirIsFollowed) {
  ASSERT_EQ(mkdir("outside", 0700), 0);
  Pack(R"({"configFiles": [{"name": "sub/x", "content": "evil"}]})",
       "link.bin");
  ASSERT_EQ(mkdir("linked.dir", 0700), 0);
  ASSERT_EQ(symlink((dir_ + "/outside").c_str(), "linked.dir/sub"), 0);
  const Result in_path =
      RunLine({"unpack", "link.bin", "-d", "linked.dir", "--force"});
  EXPECT_EQ(in_path.status, kExitFailure);
  EXPECT_EQ(in_path.err,
            "fwconfig: link.bin: configFiles[0]: linked.dir/sub: refusing to "
            "follow a symbolic link\n");
  EXPECT_FALSE(Exists("outside/x"));

  // A link in a file's place is replaced, with --force, not written through.
  Pack(R"({"configFiles": [{"name": "x", "content": "evil"}]})", "leaf.bin");
  ASSERT_EQ(mkdir("leaf.dir", 0700), 0);
  ASSERT_EQ(symlink((dir_ + "/outside/target").c_str(), "leaf.dir/x"), 0);
  const Result leaf = RunLine({"unpack", "leaf.bin", "-d", "leaf.dir"});
  EXPECT_EQ(leaf.status, kExitFailure);
  EXPECT_EQ(leaf.err,
            "fwconfig: leaf.bin: configFiles[0]: leaf.dir/x: exists (use "
            "--force to replace it)\n");
  EXPECT_EQ(RunLine({"unpack", "leaf.bin", "-d", "leaf.dir", "--force"}).status,
            kExitOk);
  EXPECT_FALSE(Exists("outside/target"));
  struct stat st;
  ASSERT_EQ(lstat("leaf.dir/x", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Read("leaf.dir/x"), "evil");
}

TEST_F(UnpackTest, ExistingFilesStayUnlessForce) {
  Pack(R"({"configFiles": [{"name": "a", "content": "new a"},
                           {"name": "b", "content": "new b"}]})",
       "two.bin");
  ASSERT_EQ(mkdir("existing.dir", 0700), 0);
  Write("existing.dir/b", "old b\n");
  const Result file = RunLine({"unpack", "two.bin", "-d", "existing.dir"});
  EXPECT_EQ(file.status, kExitFailure);
  EXPECT_EQ(file.err,
            "fwconfig: two.bin: configFiles[1]: existing.dir/b: exists (use "
            "--force to replace it)\n");
  EXPECT_FALSE(Exists("existing.dir/a"));  // a refusal writes nothing
  EXPECT_EQ(Read("existing.dir/b"), "old b\n");
  Write("existing.dir/manifest.json", "{}\n");
  ASSERT_EQ(unlink("existing.dir/b"), 0);
  const Result manifest = RunLine({"unpack", "two.bin", "-d", "existing.dir"});
  EXPECT_EQ(manifest.status, kExitFailure);
  EXPECT_EQ(manifest.err,
            "fwconfig: two.bin: existing.dir/manifest.json: exists (use "
            "--force to replace it)\n");
  const Result forced =
      RunLine({"unpack", "two.bin", "-d", "existing.dir", "--force", "-v"});
  EXPECT_EQ(forced.status, kExitOk) << forced.err;
  EXPECT_EQ(forced.out, "a\nb\nmanifest.json\n");
  EXPECT_EQ(Read("existing.dir/a"), "new a");
  EXPECT_EQ(Read("existing.dir/b"), "new b");
  EXPECT_EQ(Temporaries("existing.dir"), std::vector<std::string>());
}

TEST_F(UnpackTest, SomeFilesOrOneToStandardOutput) {
  Pack(R"({"configVersion": 3, "configFiles": [
           {"name": "country.conf", "content": "ccode=EU\n"},
           {"name": "wifi/cal.bin", "contentBase64": "AAECAw=="},
           {"name": "old.txt", "content": "x"},
           {"name": "a\nb", "content": ""},
           {"name": "bare"}]})",
       "a.bin");
  const std::string cal("\x00\x01\x02\x03", 4);
  EXPECT_EQ(
      RunLine({"unpack", "a.bin", "wifi/cal.bin", "-d", "one.dir"}).status,
      kExitOk);
  EXPECT_EQ(Read("one.dir/wifi/cal.bin"), cal);
  EXPECT_EQ(Snapshot("one.dir").size(), 2u);  // wifi and wifi/cal.bin alone
  const Result several = RunLine(
      {"unpack", "a.bin", "old.txt", "country.conf", "-d", "two.dir", "-v"});
  EXPECT_EQ(several.status, kExitOk) << several.err;
  EXPECT_EQ(several.out, "old.txt\ncountry.conf\n");
  EXPECT_EQ(Read("two.dir/country.conf"), "ccode=EU\n");
  EXPECT_FALSE(Exists("two.dir/manifest.json"));
  const Result out = RunLine({"unpack", "a.bin", "wifi/cal.bin", "-O"});
  EXPECT_EQ(out.status, kExitOk);
  EXPECT_EQ(out.out, cal);  // byte for byte

  Pack(R"({"configFiles": [{"name": "d", "content": "1"},
                           {"name": "d", "content": "2"}]})",
       "dup.bin");
  const struct {
    std::vector<std::string> words;
    int status;
    const char* err;  // the first line of standard error
  } kRefused[] = {
      {{"unpack", "a.bin", "nope", "-d", "none.dir"},
       kExitFailure,
       R"(fwconfig: a.bin: "nope": no such config file)"},
      {{"unpack", "a.bin", "bare", "-O"},
       kExitFailure,
       R"(fwconfig: a.bin: configFiles[4]: "bare" has no content)"},
      {{"unpack", "dup.bin", "d", "-O"},
       kExitFailure,
       R"(fwconfig: dup.bin: "d": used by configFiles[0] and configFiles[1]; cannot tell which)"},
      {{"unpack", "a.bin", "-O"},
       kExitUsage,
       "fwconfig unpack: -O needs exactly one NAME"},
      {{"unpack", "a.bin", "old.txt", "country.conf", "-O"},
       kExitUsage,
       "fwconfig unpack: -O needs exactly one NAME"},
      {{"unpack", "a.bin", "old.txt", "-O", "-d", "none.dir"},
       kExitUsage,
       "fwconfig unpack: -O and -d exclude each other"},
      {{"unpack", "a.bin", "-d", "-"},
       kExitUsage,
       "fwconfig unpack: -d - would make a directory named '-'; use -O NAME "
       "for standard output"},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.err);
    const Result r = RunLine(c.words);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
  }
  EXPECT_FALSE(Exists("none.dir"));
  EXPECT_FALSE(Exists("-"));
}

TEST_F(UnpackTest, DirIsCompleteOrAsItWas) {
  Pack(R"({"configFiles": [{"name": "f1", "content": "a1"},
                           {"name": "d/f2", "content": "a2"},
                           {"name": "f3", "content": "a3"}]})",
       "a.bin");
  Pack(R"({"configFiles": [{"name": "f1", "content": "b1"},
                           {"name": "d/f2", "content": "b2"},
                           {"name": "f3", "content": "b3"},
                           {"name": "new/f4", "content": "b4"}]})",
       "b.bin");
  // A missing parent is an error, not created.
  const Result parent = RunLine({"unpack", "a.bin", "-d", "missing/a/b"});
  EXPECT_EQ(parent.status, kExitFailure);
  EXPECT_EQ(parent.err,
            "fwconfig: missing/a: no such directory (unpack creates DIR, not "
            "its parents)\n");
  EXPECT_FALSE(Exists("missing"));

  // An existing file refused without --force leaves DIR as it was.
  ASSERT_EQ(RunLine({"unpack", "a.bin", "-d", "u"}).status, kExitOk);
  const auto before = Snapshot("u");
  EXPECT_EQ(RunLine({"unpack", "b.bin", "-d", "u"}).status, kExitFailure);
  EXPECT_EQ(Snapshot("u"), before);

  // --force gives B's files, keeps what B does not name, and packs back.
  Write("u/other", "keep");
  ASSERT_EQ(RunLine({"unpack", "b.bin", "-d", "u", "--force"}).status, kExitOk);
  EXPECT_EQ(Read("u/f1"), "b1");
  EXPECT_EQ(Read("u/new/f4"), "b4");
  EXPECT_EQ(Read("u/other"), "keep");
  ASSERT_EQ(RunLine({"pack", "u/manifest.json", "-o", "b2.bin"}).status,
            kExitOk);
  EXPECT_EQ(Read("b2.bin"), Read("b.bin"));
  EXPECT_EQ(Temporaries("."), std::vector<std::string>());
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
