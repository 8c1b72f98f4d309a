// SPDX-License-Identifier: BSD-3-Clause
// cli_test.cc: the command line and the commands, run in-process through
// Run() with the streams in strings: parsing, usage errors and their
// suggestions, help, the generated manual page and completion, and the
// commands' behaviour on a terminal and on a failing output.

#include "cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "commands.h"
#include "error.h"
#include "run_line.h"

namespace fwconfig {
namespace {

// An output that cannot be written, as a closed standard output.
class ClosedOutput : public Output {
 public:
  // Every write throws, so a command run on this output fails at the first thing it prints. The
  // text is what the tests expect to find again in the message on standard error.
  void Write(std::string_view /*data*/) override {
    throw Error("<stdout>: cannot write: Bad file descriptor");
  }
  // Not a terminal, so that a refusal to write to terminals cannot be mistaken for the failing
  // write.
  bool IsTerminal() const override { return false; }
};

// A scratch directory with the example's kind of blob in it: a text and a
// binary config file.
class CommandsTest : public ::testing::Test {
 protected:
  // Packs the blob through the command line itself, so a broken pack shows up as a failure here in
  // every test of the fixture, before its body runs. The ASSERTs stop at the first step that
  // fails.
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/fwconfig-cli-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    // The tests below rely on these contents: "ccode=EU\n" is 9 bytes of text, and the base64
    // stands for the 4 bytes ca 1b 00 01, which include a NUL and so count as binary.
    Write("m.json",
          R"({"configVersion": 3, "configFiles": [
                {"name": "country.conf", "content": "ccode=EU\n"},
                {"name": "cal.bin", "contentBase64": "yhsAAQ=="}]})");
    blob_ = Path("a.bin");
    const Result packed = RunLine({"pack", Path("m.json"), "-o", blob_});
    ASSERT_EQ(packed.status, kExitOk) << packed.err;
  }
  // googletest calls this even when SetUp failed part way.
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a command reads it.
    std::ofstream(Path(name)) << text;
  }
  // Returns the file's bytes as they are, NULs included. A file that cannot be opened gives an
  // empty string and no failure, so compare the result with content that is not empty.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Set by SetUp, without a trailing slash; Path() adds the separator.
  std::string dir_;
  // Full path of the blob packed from m.json; it exists when a test body starts.
  std::string blob_;
};

TEST(RunTest, UsageErrors) {
  // Each case is a command line without the program's name. The test creates none of the blobs and
  // manifests named here: the mistake has to be reported as bad usage, not as a missing file.
  const struct {
    std::vector<std::string> words;
    const char* err;  // the first line of standard error
  } kCases[] = {
      {{"shwo", "x.bin"},
       "fwconfig: unknown command 'shwo'; did you mean 'show'?"},
      {{"frobnicate"}, "fwconfig: unknown command 'frobnicate'"},
      {{"help", "unpak"},
       "fwconfig: unknown command 'unpak'; did you mean 'unpack'?"},
      {{"--verison"},
       "fwconfig: unknown option '--verison'; did you mean '--version'?"},
      {{"--version", "show"},
       "fwconfig: --version takes no arguments, but 'show' follows it"},
      {{"show", "--jsn", "x"},
       "fwconfig show: unknown option '--jsn'; did you mean '--json'?"},
      {{"show", "--frobnicate", "x"},
       "fwconfig show: unknown option '--frobnicate'"},
      {{"show", "--json=yes", "x"},
       "fwconfig show: option --json takes no value"},
      {{"list", "-x", "b"}, "fwconfig list: unknown option '-x'"},
      {{"pack", "m.json", "-o"}, "fwconfig pack: option -o needs a value"},
      {{"pack", "m.json", "--out"},
       "fwconfig pack: option --output needs a value"},
      {{"pack", "m.json", "-o", "a", "--output=b"},
       "fwconfig pack: option --output given twice"},
      {{"pack", "m.json"}, "fwconfig pack: missing -o BLOB"},
      {{"show", "a", "b"}, "fwconfig show: unexpected argument 'b'"},
      {{"\x1b[31m"}, "fwconfig: unknown command '\"\\x1b[31m\"'"},
      {{"diff", "a"}, "fwconfig diff: diff needs two blobs, A and B"},
      {{"diff", "-q", "--json", "a", "b"},
       "fwconfig diff: --quiet and --json exclude each other"},
      {{"check", "-", "-"},
       "fwconfig check: standard input ('-') given twice; it can be read only "
       "once"},
      {{"unpack", "b", "n", "-O", "-d", "d"},
       "fwconfig unpack: -O and -d exclude each other"},
      {{"--generate", "zsh"}, "fwconfig: --generate needs one of: man, bash"},
      {{"--", "--help"},
       "fwconfig: unknown command '--help'; did you mean 'help'?"},
  };
  for (const auto& c : kCases) {
    std::string line;
    // Joined only to label a failure; the command gets the words separately.
    for (const std::string& word : c.words) line += word + " ";
    SCOPED_TRACE(line);
    const Result r = RunLine(c.words);
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_TRUE(r.out.empty());
    // Only the first line is compared, since a hint about --help may follow. Without a newline
    // find() gives npos and substr() takes the whole text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
    // Nothing from the input reaches the terminal raw.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  }
  // The message points at the command's help.
  EXPECT_NE(RunLine({"show", "--x"})
                .err.find("Try 'fwconfig show --help' for more information."),
            std::string::npos);
}

TEST(ArgumentsTest, AbbreviationsMustBeUnique) {
  // A made-up command, so that the prefixes do not depend on the real table: "fo" begins only
  // "force", while "f" begins both "force" and "full".
  const CommandDef command = {
      "try",
      {"try [--force] [--full] [--output FILE]"},
      "",
      "",
      {{"force", 'f', nullptr, Completion::kNothing, ""},
       {"full", 0, nullptr, Completion::kNothing, ""},
       {"output", 'o', "FILE", Completion::kFile, ""}},
      {},
      "",
      nullptr,
      kExitFailure,
  };
  // A unique prefix, a short flag bundled with a value option, and "--".
  const Arguments a(command, {"--fo", "x", "-fo", "y", "--", "-q"});
  // Force comes from "--fo" and again from the "f" of "-fo"; a repeated flag is accepted, unlike a
  // repeated option with a value, which is a usage error.
  EXPECT_TRUE(a.Has("force"));
  EXPECT_FALSE(a.Has("full"));
  // In "-fo" the "o" ends the bundle and takes the next word, "y", as its value.
  EXPECT_EQ(a.Value("output"), "y");
  // After "--" the word "-q" is an argument, though the command has no such option. "x" comes
  // first because the arguments keep their order.
  EXPECT_EQ(a.positional(), (std::vector<std::string>{"x", "-q"}));
  EXPECT_EQ(Arguments(command, {"--out=z"}).Value("output"), "z");
  // Caught by hand rather than with EXPECT_THROW, because both the command's name and the text are
  // checked.
  try {
    const Arguments b(command, {"--f", "x"});
    ADD_FAILURE() << "--f taken";
  } catch (const UsageError& e) {
    EXPECT_EQ(e.command(), "try");
    EXPECT_STREQ(e.what(), "option '--f' is ambiguous: '--force', '--full'");
  }
}

TEST(RunTest, HelpAndVersion) {
  const std::string top = RunLine({"--help"}).out;
  // rfind() with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(top.rfind("Usage: fwconfig COMMAND", 0), 0u);
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{
           {"help"}, {"-h"}, {"help", "help"}, {"help", "--help"}, {"--he"}}) {
    const Result r = RunLine(words);
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, top);
  }
  // No arguments: the help, on standard error, as bad usage.
  const Result none = RunLine({});
  EXPECT_EQ(none.status, kExitUsage);
  EXPECT_EQ(none.err, top);
  // Walks the real table, so a new command is held to these checks without a change here.
  for (const CommandDef& command : Commands()) {
    SCOPED_TRACE(command.name);
    const std::string help = HelpText(command);
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{
             {command.name, "--help"},
             {command.name, "x", "--frobnicate", "-h"},  // --help wins
             {"help", command.name},
             {"--help", command.name},
             {"--", command.name, "--he"}}) {
      const Result r = RunLine(words);
      EXPECT_EQ(r.status, kExitOk);
      EXPECT_EQ(r.out, help);
    }
    // Every option in the help, and the command once in the list.
    for (const OptionDef& option : AllOptions(command)) {
      EXPECT_NE(help.find(std::string("--") + option.long_name),
                std::string::npos)
          << option.long_name;
    }
    // The leading newline and blanks and the trailing blank match a whole name: "pack" is not
    // found inside "unpack".
    const std::string entry = std::string("\n  ") + command.name + " ";
    EXPECT_NE(top.find(entry), std::string::npos);
    // The first and the last match are the same one, so the entry occurs exactly once.
    EXPECT_EQ(top.find(entry), top.rfind(entry));
    // No line wider than a terminal.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << line;
    }
  }
  const Result version = RunLine({"--version"});
  EXPECT_EQ(version.status, kExitOk);
  // The literals are joined by the compiler, so FWCONFIG_VERSION has to be a string literal.
  EXPECT_EQ(version.out, "fwconfig " FWCONFIG_VERSION "\n");
}

TEST(SuggestionTest, Table) {
  const std::vector<std::string> commands = {"pack",   "show", "list",
                                             "unpack", "diff", "check"};
  // An empty suggestion means that nothing is close enough. "shwo" has two letters swapped and
  // "lst" lacks one, and both find their command; "ab" and "x" find none. An exact name suggests
  // itself.
  const struct {
    const char* word;
    const char* suggestion;
  } kCases[] = {
      {"shwo", "show"},    {"sohw", "show"},   {"lst", "list"},
      {"unpak", "unpack"}, {"dif", "diff"},    {"chekc", "check"},
      {"x", ""},           {"frobnicate", ""}, {"ab", ""},
      {"pack", "pack"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Suggestion(c.word, commands), c.suggestion);
  }
}

TEST(GenerateTest, ManualPageAndCompletionFromTheTable) {
  const Result man = RunLine({"--generate", "man"});
  ASSERT_EQ(man.status, kExitOk);
  const Result bash = RunLine({"--generate", "bash"});
  ASSERT_EQ(bash.status, kExitOk);
  // Collects the names in table order, separated by single blanks, for the comparison with the
  // completion's whole list after the loop.
  std::string commands;
  for (const CommandDef& command : Commands()) {
    SCOPED_TRACE(command.name);
    commands += (commands.empty() ? "" : " ") + std::string(command.name);
    // One subsection per command.
    const std::string heading = std::string(".SS \"fwconfig ") + command.name;
    EXPECT_NE(man.out.find(heading), std::string::npos);
    EXPECT_EQ(man.out.find(heading), man.out.rfind(heading));
    const std::string options_case =
        std::string("    ") + command.name + ") echo '";
    // Start of the command's branch in the completion script; the options it offers stand on the
    // rest of that line.
    const size_t at = bash.out.find(options_case);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(at, bash.out.rfind(options_case));
    std::string offered =
        bash.out.substr(at, bash.out.find('\n', at) - at) + " ";
    // With the quotes turned into blanks, and one added at the end, every option has a blank on
    // both sides. The search for " --name " then matches whole options, the first and last
    // included, and not the beginning of a longer one.
    std::replace(offered.begin(), offered.end(), '\'', ' ');
    for (const OptionDef& option : AllOptions(command)) {
      EXPECT_NE(offered.find(std::string(" --") + option.long_name + " "),
                std::string::npos)
          << option.long_name;
    }
  }
  EXPECT_NE(bash.out.find("_fwconfig_commands='" + commands + "'\n"),
            std::string::npos);
  // The hidden option stays hidden.
  EXPECT_EQ(man.out.find("\\-\\-generate"), std::string::npos);
  // The whole line is compared, so --generate cannot have slipped into the completion either.
  EXPECT_NE(bash.out.find("_fwconfig_main_options='--version --help -h'\n"),
            std::string::npos);
}

TEST_F(CommandsTest, OptionsMixWithArgumentsAndAbbreviate) {
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"list", "-l", blob_},
                                             {"list", blob_, "-l"},
                                             {"list", blob_, "--lo"},
                                             {"list", "--long", "--", blob_}}) {
    const Result r = RunLine(words);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "           9 text   country.conf\n"
              "           4 binary cal.bin\n");
  }
  // The arguments keep their order when options come between them.
  Write("b.json", R"({"configVersion": 4})");
  ASSERT_EQ(RunLine({"pack", Path("b.json"), "-o", Path("b.bin")}).status,
            kExitOk);
  // The blobs hold versions 3 and 4. "from" being 3 shows that blob_ is still the left side with
  // --json between the two.
  const Result diff = RunLine({"diff", blob_, "--json", Path("b.bin")});
  EXPECT_NE(diff.out.find("\"path\": \"configVersion\""), std::string::npos);
  EXPECT_NE(diff.out.find("\"from\": 3"), std::string::npos) << diff.out;
}

TEST_F(CommandsTest, DiffQuietIsTheStatusAlone) {
  Write("b.json", R"({"configVersion": 4})");
  ASSERT_EQ(RunLine({"pack", Path("b.json"), "-o", Path("b.bin")}).status,
            kExitOk);
  // The statuses are written as numbers because scripts depend on them: 0 for the same, 1 for
  // different, 2 for trouble.
  EXPECT_EQ(RunLine({"diff", blob_, Path("b.bin")}).status, 1);
  for (const char* quiet : {"-q", "--quiet"}) {
    const Result differ = RunLine({"diff", quiet, blob_, Path("b.bin")});
    EXPECT_EQ(differ.status, 1);
    EXPECT_EQ(differ.out, "");
    const Result same = RunLine({"diff", quiet, blob_, blob_});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "");
    // Trouble is 2 and still said.
    const Result trouble = RunLine({"diff", quiet, blob_, Path("none.bin")});
    EXPECT_EQ(trouble.status, 2);
    EXPECT_NE(trouble.err.find("none.bin: no such file"), std::string::npos);
  }
}

TEST_F(CommandsTest, UnpackToATerminalShowsTextOnly) {
  const Result text =
      RunLine({"unpack", blob_, "country.conf", "-O"}, /*terminal=*/true);
  EXPECT_EQ(text.status, kExitOk) << text.err;
  EXPECT_EQ(text.out, "ccode=EU\n");
  const Result binary =
      RunLine({"unpack", blob_, "cal.bin", "-O"}, /*terminal=*/true);
  EXPECT_EQ(binary.status, kExitFailure);
  // The refusal has to come before the first byte is written, not after part of the content.
  EXPECT_EQ(binary.out, "");
  EXPECT_EQ(binary.err, "fwconfig: " + blob_ +
                            ": \"cal.bin\": refusing to write binary content "
                            "to a terminal (use --force, or redirect standard "
                            "output)\n");
  const Result forced =
      RunLine({"unpack", blob_, "cal.bin", "-O", "--force"}, true);
  EXPECT_EQ(forced.status, kExitOk);
  // The length is given because the content has a NUL; without it the string would end after two
  // bytes.
  EXPECT_EQ(forced.out, std::string("\xca\x1b\x00\x01", 4));
  // Not a terminal: the bytes as they are.
  EXPECT_EQ(RunLine({"unpack", blob_, "cal.bin", "-O"}).out,
            std::string("\xca\x1b\x00\x01", 4));
}

TEST_F(CommandsTest, UnpackVerboseSaysTheFilesAreInPlace) {
  ClosedOutput closed;
  StringOutput err;
  // Streams refers to the two outputs and does not copy them, so they are declared first and
  // outlive it.
  Streams io{closed, err};
  const std::string out = Path("out");
  // Calls Run() directly to pass in the failing output. Only the list that -v prints needs
  // standard output, so the files are written before the failure.
  EXPECT_EQ(fwconfig::Run({"unpack", blob_, "-d", out, "-v"}, io),
            kExitFailure);
  EXPECT_EQ(err.text(),
            "fwconfig: <stdout>: cannot write: Bad file descriptor (every "
            "file is in place in " +
                out + "; only the list of them is missing)\n");
  // The status is a failure, yet the files and the manifest have to be there, as the message
  // promises.
  EXPECT_EQ(Read("out/country.conf"), "ccode=EU\n");
  struct stat st;
  EXPECT_EQ(stat(Path("out/manifest.json").c_str(), &st), 0);
}

// Calls the command functions with filled-in options, past the parsing of the command line.
TEST_F(CommandsTest, CommandFunctionsWriteToTheirStreams) {
  StringOutput out;
  StringOutput err;
  Streams io{out, err};
  ShowOptions show;
  show.blob = blob_;
  show.json = true;
  EXPECT_EQ(Show(show, io), kExitOk);
  EXPECT_NE(out.text().find("\"configVersion\": 3"), std::string::npos);

  // pack -o - writes the blob to its stream, but not to a terminal.
  StringOutput blob;
  Streams to_blob{blob, err};
  PackOptions pack;
  pack.manifest = Path("m.json");
  pack.output = "-";
  EXPECT_EQ(Pack(pack, to_blob), kExitOk);
  // The stream gets the same bytes that SetUp's pack wrote to a file.
  EXPECT_EQ(blob.text(), Read("a.bin"));
  StringOutput terminal(/*terminal=*/true);
  Streams to_terminal{terminal, err};
  // Called directly, Pack lets the Error out; through Run() an Error ends as a message and a
  // failure status.
  EXPECT_THROW(Pack(pack, to_terminal), Error);
  EXPECT_EQ(terminal.text(), "");

  // A bad enumeration value is repeated, with what is accepted.
  Write("bad.json", R"({"releaseType": 7})");
  // Goes through RunLine again, since the printed message is what is checked: manifest, JSON path,
  // the value given and the values accepted.
  const Result bad = RunLine({"pack", Path("bad.json"), "-o", Path("x.bin")});
  EXPECT_EQ(bad.status, kExitFailure);
  EXPECT_EQ(bad.err, "fwconfig: " + Path("bad.json") +
                         ": releaseType: 7 is none of PRODUCT, OTA (numbers "
                         "from 0 to 1 are accepted too)\n");
}

}  // namespace
}  // namespace fwconfig
