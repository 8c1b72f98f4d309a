// SPDX-License-Identifier: BSD-3-Clause
// memory_test.cc: the peak resident size of each command on the blob
// shapes that cost the most memory per byte, measured from outside the
// command. Every command stays within kBytesPerBlobByte bytes per byte of
// the blobs it reads plus kFixedBytes, as fwconfig --help states.
//
// The tool to run is named by the environment variable FWCONFIG, which
// ctest sets; without it (under valgrind's run of every test binary, say)
// the tests are skipped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "schema.h"

namespace fwconfig {
namespace {

constexpr size_t kBytesPerBlobByte = 48;
constexpr size_t kFixedBytes = size_t{64} << 20;

const char* Tool() { return std::getenv("FWCONFIG"); }

struct ToolRun {
  int status = -1;        // the exit status, or -1 when killed
  size_t peak_bytes = 0;  // ru_maxrss
};

// The tool and `args`, as exec takes them.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(Tool()));
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

// Runs fwconfig with `args`, its output to `out` (/dev/null by default).
ToolRun RunTool(const std::vector<std::string>& args,
                const std::string& out = "/dev/null") {
  std::vector<char*> argv = Argv(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  pid_t pid = 0;
  ToolRun run;
  const int error =
      posix_spawn(&pid, Tool(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return run;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.peak_bytes = static_cast<size_t>(usage.ru_maxrss) * 1024;
  return run;
}

// Runs fwconfig with `args` in at most `address_space` bytes (RLIMIT_AS),
// its output to /dev/null; the exit status, or -1.
int RunToolWithin(const std::vector<std::string>& args, size_t address_space) {
  std::vector<char*> argv = Argv(args);
  const pid_t pid = fork();
  if (pid == 0) {
    const struct rlimit limit = {address_space, address_space};
    const int null = open("/dev/null", O_WRONLY);
    if (setrlimit(RLIMIT_AS, &limit) != 0 || null < 0 ||
        dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) {
      _exit(127);
    }
    execv(Tool(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

size_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

void WriteBlob(const FirmwareConfigInfo& info, const std::string& path) {
  std::ofstream(path, std::ios::binary) << info.SerializeAsString();
}

class MemoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (Tool() == nullptr) return;
    char pattern[] = "/tmp/fwconfig-memory-XXXXXX";
    dir_ = mkdtemp(pattern);
    // 4 M config files without name or content: two bytes a record, the
    // most records a byte can buy.
    FirmwareConfigInfo empty;
    for (int i = 0; i < 4'000'000; ++i) empty.add_config_files();
    WriteBlob(empty, Path("empty.bin"));
    empty.add_config_files()->set_name("one more");
    WriteBlob(empty, Path("empty2.bin"));
    // 1 M config files with short distinct names: the clash tables' worst.
    FirmwareConfigInfo named;
    constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 1'000'000; ++i) {
      std::string name;
      for (int n = i; name.empty() || n > 0; n /= 36) name += kAlphabet[n % 36];
      named.add_config_files()->set_name(name);
    }
    WriteBlob(named, Path("named.bin"));
    // The same names in another order: every file is matched, all moved.
    FirmwareConfigInfo reversed;
    for (int i = named.config_files_size() - 1; i >= 0; --i) {
      *reversed.add_config_files() = named.config_files(i);
    }
    WriteBlob(reversed, Path("reversed.bin"));
  }

  static void TearDownTestSuite() {
    if (dir_.empty()) return;
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  void SetUp() override {
    if (Tool() == nullptr) GTEST_SKIP() << "FWCONFIG names no tool to measure";
  }

  static std::string Path(const std::string& name) { return dir_ + "/" + name; }

  // Runs the command and holds its peak to the bound for `blobs`.
  static void ExpectBounded(const std::vector<std::string>& args,
                            const std::vector<std::string>& blobs,
                            int expected_status) {
    std::string line;
    for (const std::string& arg : args) line += " " + arg;
    SCOPED_TRACE("fwconfig" + line);
    size_t bytes = 0;
    for (const std::string& blob : blobs) bytes += FileSize(Path(blob));
    ASSERT_GT(bytes, 0u);
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, expected_status);
    EXPECT_LE(run.peak_bytes, kBytesPerBlobByte * bytes + kFixedBytes)
        << (run.peak_bytes >> 20) << " MiB for " << (bytes >> 20)
        << " MiB of blobs";
  }

  static std::string dir_;
};

std::string MemoryTest::dir_;

TEST_F(MemoryTest, EveryCommandOnEmptyConfigFiles) {
  const std::string blob = Path("empty.bin");
  ExpectBounded({"check", blob}, {"empty.bin"}, 0);
  ExpectBounded({"show", blob}, {"empty.bin"}, 0);
  ExpectBounded({"show", "--json", blob}, {"empty.bin"}, 0);
  ExpectBounded({"list", "-l", blob}, {"empty.bin"}, 0);
  ExpectBounded({"diff", blob, Path("empty2.bin")}, {"empty.bin", "empty2.bin"},
                1);
  // Refused, as no entry has a name: the judgement of every name is what
  // costs.
  ExpectBounded({"unpack", blob, "-d", Path("empty.dir")}, {"empty.bin"}, 1);
  // pack, held to the blob it writes: its manifest is 4 M "{}".
  ASSERT_EQ(RunTool({"show", "--json", blob}, Path("empty.json")).status, 0);
  ExpectBounded({"pack", Path("empty.json"), "-o", Path("empty.packed.bin")},
                {"empty.bin"}, 0);
}

// Running out of memory is trouble (2), never "the blobs differ" (1).
TEST_F(MemoryTest, DiffOutOfMemoryIsTrouble) {
  EXPECT_EQ(RunToolWithin({"diff", Path("empty.bin"), Path("empty2.bin")},
                          size_t{150} << 20),
            2);
}

// pack and check, held to the manifest they read, on the shapes that cost
// the most per byte: small containers the document holds until the end
// (refused then as an unknown field), config files that become records,
// and nesting, which stops at its limit.
TEST_F(MemoryTest, PackAndCheckOnHostileManifests) {
  const auto write = [](const std::string& name, const std::string& head,
                        const std::string& piece, const std::string& tail) {
    std::ofstream out(Path(name), std::ios::binary);
    out << head;
    for (int i = 0; i < 3'000'000; ++i) out << (i == 0 ? "" : ",") << piece;
    out << tail;
  };
  write("objects.json", "{\"x\": [", "{}", "]}");
  write("arrays.json", "{\"x\": [", "[[]]", "]}");
  write("files.json", "{\"configFiles\": [", "{}", "]}");
  constexpr size_t kDepth = 20'000'000;
  std::ofstream(Path("deep.json"), std::ios::binary)
      << "{\"a\": " << std::string(kDepth, '[');
  ExpectBounded({"pack", Path("objects.json"), "-o", Path("o.bin")},
                {"objects.json"}, 1);
  ExpectBounded({"pack", Path("arrays.json"), "-o", Path("o.bin")},
                {"arrays.json"}, 1);
  ExpectBounded({"pack", Path("files.json"), "-o", Path("files.bin")},
                {"files.json"}, 0);
  ExpectBounded({"pack", Path("deep.json"), "-o", Path("o.bin")}, {"deep.json"},
                1);
}

TEST_F(MemoryTest, EveryCommandOnNamedConfigFiles) {
  const std::string blob = Path("named.bin");
  ExpectBounded({"check", blob}, {"named.bin"}, 0);
  ExpectBounded({"show", blob}, {"named.bin"}, 0);
  ExpectBounded({"show", "--json", blob}, {"named.bin"}, 0);
  ExpectBounded({"list", "-l", blob}, {"named.bin"}, 0);
  ExpectBounded({"diff", blob, Path("reversed.bin")},
                {"named.bin", "reversed.bin"}, 1);
  // --json gives both orders of the million names.
  ExpectBounded({"diff", "--json", blob, Path("reversed.bin")},
                {"named.bin", "reversed.bin"}, 1);
  // Without contents only the manifest is written, naming every file.
  ExpectBounded({"unpack", blob, "-d", Path("named.dir")}, {"named.bin"}, 0);
}

}  // namespace
}  // namespace fwconfig
