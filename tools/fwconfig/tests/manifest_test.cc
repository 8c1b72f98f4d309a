// SPDX-License-Identifier: BSD-3-Clause
// manifest_test.cc: the manifest reader through pack and check, in-process
// with the streams in strings: what pack refuses and the JSON path it
// names, where reading stops on input that is no manifest, and check on
// manifests, which reads them as pack does and writes nothing.
//
// The tests run in a scratch directory of their own, so that messages name
// the manifest as a user would ("m/bad.json").

#include "manifest.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "content_root.h"
#include "error.h"
#include "schema.h"
#include "scratch.h"

namespace fwconfig {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/fwconfig-manifest-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(mkdir("m", 0755), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(cwd_), 0);
    const std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The names in the scratch directory, to show that nothing was written.
  static std::string Listing() {
    const std::string command = "ls -AR . >../listing.$PPID";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string path = "../listing." + std::to_string(getpid());
    std::string listing = Read(path);
    unlink(path.c_str());
    return listing;
  }

  std::string dir_;
  char cwd_[4096] = {};
};

// Refusals from the JSON text alone. Each one: pack fails with one line naming
// the manifest and the JSON path and writes no blob; check gives the same line
// as its verdict. (Moved from e2e.sh's manifest_error and message tables.)
struct Refusal {
  const char* name;
  const char* json;
  const char* message;  // after "m/bad.json: "
};

const Refusal kRefusals[] = {
    {"bad release type", R"({"releaseType": "BETA"})",
     R"(releaseType: "BETA" is none of PRODUCT, OTA (numbers from 0 to 1 are accepted too))"},
    {"release type out of range", R"({"releaseType": 7})",
     "releaseType: 7 is none of PRODUCT, OTA (numbers from 0 to 1 are "
     "accepted too)"},
    {"enum names are exact", R"({"enablingMethod": "reset_wifi"})",
     R"(enablingMethod: "reset_wifi" is none of UNSPECIFIED, RESET_MODEM, RESET_WIFI (numbers from 0 to 2 are accepted too))"},
    {"enum of another type", R"({"enablingMethod": {"a": 1}})",
     "enablingMethod: an object is none of UNSPECIFIED, RESET_MODEM, "
     "RESET_WIFI (numbers from 0 to 2 are accepted too)"},
    {"missing content file",
     R"({"configFiles": [{"name": "a", "content": "x"}, {}, {"name": "n", "contentFile": "nvram.txt"}]})",
     R"(configFiles[2].contentFile: "nvram.txt" does not exist)"},
    {"content file is a directory",
     R"({"configFiles": [{"contentFile": "."}]})",
     R"(configFiles[0].contentFile: "." is a directory)"},
    {"version too large", R"({"configVersion": 2147483648})",
     "configVersion: expected a 32-bit integer"},
    {"version not integral", R"({"configVersion": 1.5})",
     "configVersion: expected a 32-bit integer"},
    {"version as text", R"({"configVersion": "3x"})",
     "configVersion: expected a 32-bit integer"},
    {"number too large for int64", R"({"configVersion": 99999999999999999999})",
     "configVersion: expected a 32-bit integer"},
    {"number too large for a double", R"({"configVersion": 1e400})",
     "configVersion: number 1e400 is out of range"},
    {"negative too", R"({"configFiles": [{"name": -1e400}]})",
     "configFiles[0].name: number -1e400 is out of range"},
    {"too large in a list", R"({"x": [1, 2, 1e999]})",
     "x[2]: number 1e999 is out of range"},
    {"name not a string", R"({"configName": 5})",
     "configName: expected a string"},
    {"version list element",
     R"({"vendorFirmwareVersions": {"versions": ["a", 2]}})",
     "vendorFirmwareVersions.versions[1]: expected a string"},
    {"files not an array", R"({"configFiles": {}})",
     "configFiles: expected an array"},
    {"file not an object", R"({"configFiles": [{}, "a"]})",
     "configFiles[1]: expected an object"},
    {"bad base64", R"({"configFiles": [{"contentBase64": "a*b"}]})",
     "configFiles[0].contentBase64: expected base64"},
    {"typing error", R"({"configVerison": 1})",
     "configVerison: unknown field; expected one of configVersion, "
     "configName, configNameBase64, vendorFirmwareVersions, releaseType, "
     "enablingMethod, configFiles, unknownFieldsBase64"},
    {"escape and newline in a key", "{\"a\\u001b\\nb\": 1}",
     R"("a\x1b\nb": unknown field; expected one of configVersion, configName, configNameBase64, vendorFirmwareVersions, releaseType, enablingMethod, configFiles, unknownFieldsBase64)"},
    {"NUL in a key", R"({"configFiles": [{"a\u0000b": 1}]})",
     R"(configFiles[0]."a\x00b": unknown field; expected one of name, nameBase64, content, contentBase64, contentFile, unknownFieldsBase64)"},
    {"two forms of one field",
     R"({"configFiles": [{"content": "a", "contentFile": "x"}]})",
     "configFiles[0].contentFile: conflicts with configFiles[0].content"},
    {"two spellings of one field", R"({"config_name": "a", "configName": "b"})",
     "config_name: conflicts with configName"},
    {"duplicate key", R"({"configFiles": [{}, {"name": "a", "name": "b"}]})",
     "configFiles[1].name: given twice"},
    {"not an object", "[1, 2]",
     R"(not a manifest: a manifest is a JSON object, which begins with '{', not with "[")"},
    {"invalid JSON", R"({"configName": "a",})",
     "invalid JSON at line 1, column 20: syntax error while parsing object "
     "key - unexpected '}'; expected string literal"},
    {"known field as unknown bytes", R"({"unknownFieldsBase64": "CAE="})",
     "unknownFieldsBase64: field 1 (varint) at offset 0 is no unknown "
     "field; set configVersion instead"},
    {"malformed unknown bytes", R"({"unknownFieldsBase64": "eg=="})",
     "unknownFieldsBase64: expected whole wire-format fields, found a field "
     "cut short by the end of the data at offset 0"},
};

TEST_F(ManifestTest, RefusalsNameTheJsonPath) {
  std::string long_array = R"({"configFiles": [)";
  for (int i = 1; i <= 50; ++i) {
    long_array += R"({"name": "f)" + std::to_string(i) + R"("},)";
  }
  long_array += R"( {"name": "x", "name": "y"}]})";
  const std::string nested = R"({"configFiles": [{"name": )" +
                             std::string(200, '[') + std::string(200, ']') +
                             "}]}";
  std::string nesting_path = "configFiles[0].name";
  for (int i = 0; i < 97; ++i) nesting_path += "[0]";
  const struct {
    const char* name;
    std::string json;
    std::string message;
  } kBuilt[] = {
      {"duplicate key in a long array", long_array,
       "configFiles[50].name: given twice"},
      // The 98th array under "name" is the 101st container.
      {"nesting past the limit", nested,
       nesting_path + ": arrays and objects nested more than 100 deep, the "
                      "most a manifest may nest"},
  };
  std::vector<Refusal> all(std::begin(kRefusals), std::end(kRefusals));
  for (const auto& c : kBuilt) {
    all.push_back({c.name, c.json.c_str(), c.message.c_str()});
  }
  for (const Refusal& c : all) {
    SCOPED_TRACE(c.name);
    const std::string json = c.json;
    const char* message = c.message;
    Write("m/bad.json", json);
    const std::string line = std::string("m/bad.json: ") + message;
    const Result pack = RunLine({"pack", "m/bad.json", "-o", "bad.bin"});
    EXPECT_EQ(pack.status, kExitFailure);
    EXPECT_EQ(pack.err, "fwconfig: " + line + "\n");
    EXPECT_FALSE(Exists("bad.bin"));
    const Result check = RunLine({"check", "m/bad.json"});
    EXPECT_EQ(check.status, kExitFailure);
    EXPECT_EQ(check.out, line + "\n");
    EXPECT_EQ(check.err, "");
  }
}

// Reading stops at the first byte that cannot begin a manifest, after a
// byte order mark and blanks, and names what the bytes look like.
TEST_F(ManifestTest, FirstByteDecides) {
  const struct {
    std::string bytes;
    const char* problem;  // empty while a manifest may follow
  } kCases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"\xef\xbb", ""},  // a byte order mark, cut short
      {"\xef\xbb\xbf  {", ""},
      {std::string("{\0", 2), ""},  // the JSON reader's to judge
      {std::string(1, '\0'),
       R"(not a manifest: a manifest is a JSON object, which begins with '{', not with "\x00")"},
      {"\n\n[",
       R"(not a manifest: a manifest is a JSON object, which begins with '{', not with "[" (at offset 2))"},
      {"\xef\xbb\xbf\"a\"",
       R"(not a manifest: a manifest is a JSON object, which begins with '{', not with "\"" (at offset 3))"},
      {"\xef\xbf",
       R"(not a manifest: a manifest is a JSON object, which begins with '{', not with "\xef")"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ManifestPrefixProblem(c.bytes), c.problem);
  }
  // What pack reads of an endless input that is no manifest: one read.
  ManifestPrefixCheck check;
  EXPECT_EQ(check.Problem("  "), "");
  EXPECT_EQ(check.Problem("   x"),
            "not a manifest: a manifest is a JSON object, which begins with "
            "'{', not with \"x\" (at offset 3)");
  ManifestPrefixCheck started;
  EXPECT_EQ(started.Problem(" {"), "");
  EXPECT_EQ(started.Problem(" {\x01\x02"), "");

  // A blob given to pack is named as one.
  Write("m/a.json", R"({"configFiles": [{"name": "a", "content": "b"}]})");
  ASSERT_EQ(RunLine({"pack", "m/a.json", "-o", "a.bin"}).status, kExitOk);
  const Result blob = RunLine({"pack", "a.bin", "-o", "x.bin"});
  EXPECT_EQ(blob.status, kExitFailure);
  EXPECT_EQ(blob.err,
            "fwconfig: a.bin: this looks like a configuration blob; did you "
            "mean 'fwconfig show'?\n");

  // The JSON library would stop at a NUL byte and take the object before
  // it; the reader refuses the text.
  Write("m/nul.json", std::string("{}\0{\"a\": 1}", 11));
  const Result nul = RunLine({"pack", "m/nul.json", "-o", "nul.bin"});
  EXPECT_EQ(nul.status, kExitFailure);
  EXPECT_EQ(nul.err,
            "fwconfig: m/nul.json: invalid JSON at offset 2: a NUL byte\n");
  EXPECT_FALSE(Exists("nul.bin"));
}

// A byte order mark and blanks before the object are JSON's, and pack
// takes them.
TEST_F(ManifestTest, ByteOrderMarkAndBlanksArePacked) {
  Write("m/bom.json", "\xef\xbb\xbf \n{\"configVersion\": 2}");
  ASSERT_EQ(RunLine({"pack", "m/bom.json", "-o", "bom.bin"}).status, kExitOk);
  EXPECT_EQ(Read("bom.bin"), "\x08\x02");
}

// check on a manifest: pack's reading, pack's warnings as findings, what
// the blob would hold, and nothing written.
TEST_F(ManifestTest, CheckSaysWhatPackWouldMake) {
  Write("m/cal.bin", std::string("\x00\x01\x02", 3));
  Write("m/a.json", R"({"configVersion": 3, "configFiles": [
      {"name": "country.conf", "content": "ccode=EU\n"},
      {"name": "cal.bin", "contentFile": "cal.bin"},
      {"name": "README"}, {"name": "readme", "content": ""}]})");
  const std::string before = Listing();
  const Result check = RunLine({"check", "m/a.json"});
  EXPECT_EQ(check.status, kExitOk) << check.err;
  const std::string finding =
      "m/a.json: configFiles[3]: name \"readme\" and configFiles[2]'s "
      "\"README\" differ only in case: a file system that ignores case "
      "keeps one file\n";
  const std::string files =
      "m/a.json: configFiles[0] \"country.conf\": 9 bytes, text\n"
      "m/a.json: configFiles[1] \"cal.bin\": 3 bytes, binary\n"
      "m/a.json: configFiles[2] \"README\": no content\n"
      "m/a.json: configFiles[3] \"readme\": 0 bytes, text\n";
  EXPECT_EQ(check.out, finding + files +
                           "m/a.json: valid manifest (packs into 67 bytes, 4 "
                           "config files, 1 finding)\n");
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(Listing(), before);

  // The size is the blob's: pack writes exactly that many bytes, and
  // warns of what check finds.
  const Result pack = RunLine({"pack", "m/a.json", "-o", "a.bin"});
  EXPECT_EQ(pack.status, kExitOk);
  EXPECT_EQ(Read("a.bin").size(), 67u);
  EXPECT_EQ(pack.err,
            "fwconfig: m/a.json: configFiles[3]: warning: name "
            "\"readme\" and configFiles[2]'s \"README\" differ only "
            "in case: a file system that ignores case keeps one "
            "file\n");

  const Result strict = RunLine({"check", "--strict", "m/a.json"});
  EXPECT_EQ(strict.status, kExitFailure);
  EXPECT_EQ(strict.out, finding + files +
                            "m/a.json: 1 finding, refused by --strict (a valid "
                            "manifest that packs into 67 bytes, 4 config "
                            "files)\n");
}

// Content files are read below the manifest's directory, or --root, as
// pack reads them; blobs and manifests mix in one check.
TEST_F(ManifestTest, CheckReadsContentAsPackDoes) {
  ASSERT_EQ(mkdir("shared", 0755), 0);
  Write("shared/cal.bin", "c");
  Write(
      "m/wide.json",
      R"({"configFiles": [{"name": "c", "contentFile": "../shared/cal.bin"}]})");
  const Result narrow = RunLine({"check", "m/wide.json"});
  EXPECT_EQ(narrow.status, kExitFailure);
  EXPECT_EQ(narrow.out,
            "m/wide.json: configFiles[0].contentFile: \"../shared/cal.bin\" "
            "leads out of the content root \"m\" (see --root)\n");
  Write("m/one.json", R"({"configVersion": 1})");
  ASSERT_EQ(RunLine({"pack", "m/one.json", "-o", "one.bin"}).status, kExitOk);
  const Result wide =
      RunLine({"check", "--root", ".", "m/wide.json", "one.bin"});
  EXPECT_EQ(wide.status, kExitOk);
  EXPECT_EQ(wide.out,
            "m/wide.json: configFiles[0] \"c\": 1 byte, text\n"
            "m/wide.json: valid manifest (packs into 8 bytes, 1 config file)\n"
            "one.bin: valid configuration (2 bytes, 0 config files)\n");
}

// Input that is neither says why: binary bytes both ways, text and JSON
// that is no object as a manifest only.
TEST_F(ManifestTest, CheckSaysWhyInputIsNeither) {
  const struct {
    std::string bytes;
    const char* verdict;  // after "x: "
  } kCases[] = {
      {std::string(4, '\0'),
       "not a valid configuration: a zero key at offset 0; not a manifest: a "
       "manifest is a JSON object, which begins with '{', not with \"\\x00\""},
      {std::string("{\0\1", 3),
       "not a valid configuration: a zero key at offset 0; not a manifest: "
       "invalid JSON at offset 1: a NUL byte"},
      {std::string("{\"configName\": \"a\0\"}", 20),
       "not a valid configuration: truncated: the field at offset 0 is cut "
       "short by the end of the data; not a manifest: invalid JSON at offset "
       "17: a NUL byte"},
      {"hello\n",
       "not a manifest: a manifest is a JSON object, which begins with '{', "
       "not with \"h\""},
      {"[{}]",
       "not a manifest: a manifest is a JSON object, which begins with '{', "
       "not with \"[\""},
      {R"({"a": )",
       "invalid JSON at line 1, column 7: syntax error while "
       "parsing value - unexpected end of input; expected '[', "
       "'{', or a literal"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    Write("x", c.bytes);
    const Result check = RunLine({"check", "x"});
    EXPECT_EQ(check.status, kExitFailure);
    EXPECT_EQ(check.out, std::string("x: ") + c.verdict + "\n");
    EXPECT_EQ(check.err, "");
  }
}

// The forms a manifest may give a field in, each packed and printed back by
// show --json. (Moved from e2e.sh's round trips.)
class FormsTest : public ManifestTest {
 protected:
  // pack of `json`, as written to m/<name>.json; the blob's bytes.
  static std::string Pack(const std::string& name, const std::string& json) {
    const std::string manifest = "m/" + name + ".json";
    Write(manifest, json);
    const Result pack =
        RunLine({"pack", manifest, "-o", name + ".bin", "--force"});
    EXPECT_EQ(pack.status, kExitOk) << pack.err;
    return Read(name + ".bin");
  }
  // show --json of the blob `name`.bin, and that it packs back the same.
  static std::string ShowJson(const std::string& name) {
    const Result show = RunLine({"show", name + ".bin", "--json"});
    EXPECT_EQ(show.status, kExitOk) << show.err;
    EXPECT_EQ(Pack(name + ".again", show.out), Read(name + ".bin"));
    return show.out;
  }
};

// Presence decides the bytes: every field present with its default.
TEST_F(FormsTest, DefaultsArePresent) {
  EXPECT_EQ(Pack("defaults", R"({"configVersion": 0, "configName": "",
      "vendorFirmwareVersions": {}, "releaseType": "PRODUCT",
      "enablingMethod": "UNSPECIFIED",
      "configFiles": [{"name": "", "content": ""}, {}]})"),
            std::string("\x08\x00"          // configVersion 0
                        "\x12\x00"          // configName ""
                        "\x1a\x00"          // vendorFirmwareVersions {}
                        "\x20\x00"          // releaseType PRODUCT
                        "\x28\x00"          // enablingMethod UNSPECIFIED
                        "\x32\x04"          // configFiles, 4 bytes:
                        "\x0a\x00\x12\x00"  //   name "", content ""
                        "\x32\x00",         // configFiles {}
                        18));
  ShowJson("defaults");
}

// The schema's own names, enumeration numbers, a decimal string and
// URL-safe base64 give the bytes of the canonical spellings.
TEST_F(FormsTest, OtherSpellingsGiveTheSameBytes) {
  EXPECT_EQ(Pack("original", R"({"config_version": "42", "config_name": "n",
      "vendor_firmware_versions": {"versions": ["v"]},
      "release_type": 1, "enabling_method": 2,
      "config_files": [{"name": "a", "content_base64": "-_8"}]})"),
            Pack("camel", R"({"configVersion": 42, "configName": "n",
      "vendorFirmwareVersions": {"versions": ["v"]},
      "releaseType": "OTA", "enablingMethod": "RESET_WIFI",
      "configFiles": [{"name": "a", "contentBase64": "+/8="}]})"));
}

// UTF-8 is judged strictly: overlong forms, surrogates and values past
// U+10FFFF are printed back as base64, a four-byte character as text.
TEST_F(FormsTest, Utf8IsJudgedStrictly) {
  const struct {
    const char* base64;
    const char* shown;
  } kCases[] = {
      {"wK8=", R"("contentBase64": "wK8=")"},             // overlong '/'
      {"7aCA", R"("contentBase64": "7aCA")"},             // U+D800
      {"9JCAgA==", R"("contentBase64": "9JCAgA==")"},     // U+110000
      {"8J+YgA==", "\"content\": \"\xf0\x9f\x98\x80\""},  // U+1F600
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.base64);
    Pack("utf8", std::string(R"({"configFiles": [{"name": "x", )") +
                     R"("contentBase64": ")" + c.base64 + "\"}]}");
    EXPECT_NE(ShowJson("utf8").find(c.shown), std::string::npos);
  }
}

// contentFile is read below the content root only, whatever the name or
// the links on its way; pack and check refuse alike, naming the entry.
// (Moved from e2e.sh's content_error table; the FIFO, the device and the
// sparse file stay there, run with a time limit.)
TEST_F(ManifestTest, ContentFilesStayInTheRoot) {
  ASSERT_EQ(system("mkdir -p proj/m/sub proj/shared && echo secret "
                   ">proj/secret && echo ok >proj/m/ok.txt && echo inner "
                   ">proj/m/sub/inner.txt"),
            0);
  ASSERT_EQ(symlink("../secret", "proj/m/up-link"), 0);
  ASSERT_EQ(symlink("/etc/passwd", "proj/m/abs-link"), 0);
  ASSERT_EQ(symlink("sub/inner.txt", "proj/m/in-link"), 0);
  ASSERT_EQ(symlink("../../../../../../../../../proc/self/environ",
                    "proj/m/proc-link"),
            0);
  const std::string out_of_root =
      "leads out of the content root \"proj/m\" (see --root)";
  const std::string absolute =
      "is absolute; content files are read from the content root "
      "\"proj/m\" (see --root)";
  const struct {
    const char* file;
    std::string reason;
  } kCases[] = {
      {"/etc/passwd", absolute},
      {"/proc/self/environ", absolute},
      {"../secret", out_of_root},
      {"sub/../../secret", out_of_root},
      {"up-link", out_of_root},
      {"proc-link", out_of_root},
      {"abs-link",
       "goes through a symbolic link to an absolute path, out of the content "
       "root \"proj/m\" (see --root)"},
      {"nope.txt", "does not exist"},
      {"sub", "is a directory"},
      {"ok.txt/x", "is not a directory on its way"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    Write("proj/m/x.json", std::string(R"({"configFiles": [{"name": "s", )") +
                               R"("contentFile": ")" + c.file + "\"}]}");
    const std::string line = std::string(
                                 "proj/m/x.json: configFiles[0]."
                                 "contentFile: \"") +
                             c.file + "\" " + c.reason;
    const Result pack = RunLine({"pack", "proj/m/x.json", "-o", "x.bin"});
    EXPECT_EQ(pack.status, kExitFailure);
    EXPECT_EQ(pack.err, "fwconfig: " + line + "\n");
    EXPECT_FALSE(Exists("x.bin"));
    EXPECT_EQ(RunLine({"check", "proj/m/x.json"}).out, line + "\n");
  }

  // Inside the root '..' and links are fine, and --root widens the root,
  // which must hold the manifest's directory.
  Write("proj/m/in.json",
        R"({"configFiles": [{"name": "a", "contentFile": "sub/../ok.txt"},
                            {"name": "b", "contentFile": "in-link"}]})");
  Write("inline.json", R"({"configFiles": [{"name": "a", "content": "ok\n"},
                            {"name": "b", "content": "inner\n"}]})");
  ASSERT_EQ(RunLine({"pack", "proj/m/in.json", "-o", "in.bin"}).status,
            kExitOk);
  ASSERT_EQ(RunLine({"pack", "inline.json", "-o", "inline.bin"}).status,
            kExitOk);
  EXPECT_EQ(Read("in.bin"), Read("inline.bin"));
  Write("proj/shared/cal.bin", "shared\n");
  Write(
      "proj/m/wide.json",
      R"({"configFiles": [{"name": "c", "contentFile": "../shared/cal.bin"}]})");
  EXPECT_EQ(
      RunLine({"pack", "proj/m/wide.json", "--root", "proj", "-o", "wide.bin"})
          .status,
      kExitOk);
  EXPECT_NE(Read("wide.bin").find("shared\n"), std::string::npos);
  const Result narrow = RunLine(
      {"pack", "proj/m/wide.json", "--root", "proj/shared", "-o", "wide2.bin"});
  EXPECT_EQ(narrow.status, kExitFailure);
  EXPECT_EQ(narrow.err,
            "fwconfig: proj/m: the manifest's directory is not inside the "
            "content root \"proj/shared\"\n");
}

// The manifest is written through the walks of schema.h, so a field the
// walks skip or repeat would be lost or doubled: each row of the table is
// one call of its record's walk, in the table's order.
class RowRecorder {
 public:
  std::vector<const FieldDef*> rows;
  void Number(const FieldDef& field, Present<int>) { Add(field); }
  template <typename E>
  void Enum(const FieldDef& field, Present<E>) {
    Add(field);
  }
  void String(const FieldDef& field, PresentString) { Add(field); }
  void Content(const FieldDef& field, PresentString) { Add(field); }
  void Strings(const FieldDef& field, const RepeatedStrings&) { Add(field); }
  void VersionList(const FieldDef& field, Present<const FirmwareVersionList&>) {
    Add(field);
  }
  void ConfigFiles(const FieldDef& field, const FirmwareConfigInfo&) {
    Add(field);
  }
  void UnknownFields(RecordKind, const std::string&) {}

 private:
  void Add(const FieldDef& field) { rows.push_back(&field); }
};

std::vector<const FieldDef*> Rows(RecordKind kind) {
  std::vector<const FieldDef*> rows;
  for (const FieldDef& field : FieldsOf(kind)) rows.push_back(&field);
  return rows;
}

TEST(SchemaTest, EachRowIsOneCallOfItsRecordsWalk) {
  RowRecorder info;
  VisitInfo(info, FirmwareConfigInfo());
  EXPECT_EQ(info.rows, Rows(RecordKind::kFirmwareConfigInfo));
  RowRecorder list;
  VisitList(list, FirmwareVersionList());
  EXPECT_EQ(list.rows, Rows(RecordKind::kFirmwareVersionList));
  RowRecorder file;
  VisitFile(file, ConfigFile());
  EXPECT_EQ(file.rows, Rows(RecordKind::kConfigFile));
}

}  // namespace
}  // namespace fwconfig
