// SPDX-License-Identifier: BSD-3-Clause
// read_commands_test.cc: show, list, check and diff, run in-process through
// Run() on blobs written byte by byte or packed from manifests in a scratch
// directory, with the streams in strings.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "error.h"
#include "scratch.h"
#include "text.h"

namespace fwconfig {
namespace {

class ReadCommandsTest : public ScratchTest {
 protected:
  // Packs the manifest `json` into `name` and returns the blob's path.
  std::string Pack(const std::string& name, const std::string& json) const {
    const std::string manifest = Write(name + ".json", json);
    const Result packed = Run({"pack", manifest, "-o", Path(name), "--force"});
    EXPECT_EQ(packed.status, kExitOk) << packed.err;
    return Path(name);
  }

  // The bytes of the file at `path`.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  bool Exists(const std::string& path) const {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

  // show refuses `blob` with `line` on standard error, and check with it
  // on standard output, its report, followed by why the bytes are no
  // manifest either.
  static void ExpectRefused(const std::string& blob, const std::string& line) {
    const Result show = Run({"show", blob});
    EXPECT_EQ(show.status, kExitFailure);
    EXPECT_EQ(show.err, "fwconfig: " + line);
    const Result check = Run({"check", blob});
    EXPECT_EQ(check.status, kExitFailure);
    EXPECT_EQ(check.out.rfind(
                  line.substr(0, line.size() - 1) + "; not a manifest: ", 0),
              0u)
        << check.out;
  }

  // Runs a command line in-process.
  static Result Run(const std::vector<std::string>& words,
                    bool terminal = false) {
    return RunLine(words, terminal);
  }
};

// On a terminal -O writes only plain text: binary content and text with
// format characters (which reorder or hide what the terminal shows) need
// --force.
TEST_F(ReadCommandsTest, UnpackToATerminalWritesPlainTextOnly) {
  const std::string blob = Pack("a.bin", R"({"configFiles": [
      {"name": "plain.txt", "content": "ccode=EU\n"},
      {"name": "rlo.txt", "content": "report\u202etxt.exe\n"},
      {"name": "zw.txt", "content": "zero\u200bwidth\n"}]})");
  EXPECT_EQ(Run({"unpack", blob, "plain.txt", "-O"}, true).out, "ccode=EU\n");
  for (const char* name : {"rlo.txt", "zw.txt"}) {
    SCOPED_TRACE(name);
    const Result refused = Run({"unpack", blob, name, "-O"}, true);
    EXPECT_EQ(refused.status, kExitFailure);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("refusing to write binary content to a "
                               "terminal"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(Run({"unpack", blob, name, "-O", "--force"}, true).status,
              kExitOk);
    EXPECT_EQ(Run({"unpack", blob, name, "-O"}).status, kExitOk);
  }
}

// A blob with everything a newer or broken writer might put in it.
std::string OddBlob() {
  const char* const kParts[] = {
      "\x08\x03",                           // configVersion 3
      "\x1a\x07\x0a\x01v\x18\x01\x20\x02",  // versions ["v"], unknown 3, 4
      "\x20\x07",                           // releaseType 7: out of range
      "\x28\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01",  // enablingMethod -1
      "\x32\x08\x0a\x01\x61\x12\x01x\x18\x05",  // file "a" "x", unknown 3 = 5
      "\x32\x06\x0a\x01\x61\x12\x01y",          // file "a" again
      "\x78\x05",                               // field 15, varint 5
      "\x82\x01\x03\x61\x62\x63",               // field 16, len "abc"
      "\x8d\x01\x01",                           // field 17, fixed32 1
      "\x91\x01\x02",                           // field 18, fixed64 2
      "\x9b\x01\x08\x01\x9c\x01",               // field 19, group {1: 1}
      "\x10\x05",  // field 2 as a varint: the wire type does not match
  };
  // The fixed values' zero bytes, which a C string cannot hold.
  const size_t kZeros[] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 7, 0, 0};
  std::string blob;
  for (size_t i = 0; i < std::size(kParts); ++i) {
    blob += kParts[i];
    blob.append(kZeros[i], '\0');
  }
  return blob;
}

TEST_F(ReadCommandsTest, ShowGivesEveryFieldAndUnknownField) {
  const std::string odd = Write("odd.bin", OddBlob());
  const Result show = Run({"show", odd});
  EXPECT_EQ(show.status, kExitOk) << show.err;
  EXPECT_EQ(show.out, odd + R"(: 74 bytes
configVersion: 3
vendorFirmwareVersions: 1 version
  versions[0]: "v"
  unknown field 3, varint: 01 (= 1)
  unknown field 4, varint: 02 (= 2)
configFiles: 2 files
  configFiles[0]:
    name: "a"
    content: 1 byte, text: "x"
    unknown field 3, varint: 05 (= 5)
  configFiles[1]:
    name: "a"
    content: 1 byte, text: "y"
unknown field 4 (releaseType), varint: 07 (= 7), out of range
unknown field 5 (enablingMethod), varint: ff ff ff ff ff ff ff ff ff 01 (= -1), out of range
unknown field 15, varint: 05 (= 5)
unknown field 16, len, 3 bytes: 61 62 63
unknown field 17, fixed32: 01 00 00 00 (= 1)
unknown field 18, fixed64: 02 00 00 00 00 00 00 00 (= 2)
unknown field 19, group, 2 bytes: 08 01
unknown field 2 (configName), varint: 05 (= 5)
)");
}

// Every finding on its own line, in field order with the top level's
// unknown fields last, as show gives them; a config file named beside its
// index. With --strict the last line says why the check fails.
TEST_F(ReadCommandsTest, CheckReportsWhatIsUnusual) {
  const std::string odd = Write("odd.bin", OddBlob());
  const std::string findings =
      R"(: vendorFirmwareVersions: unknown field 3 (varint)
: vendorFirmwareVersions: unknown field 4 (varint)
: configFiles[0] "a": unknown field 3 (varint)
: releaseType: value 7 is out of range, kept as an unknown field
: enablingMethod: value -1 is out of range, kept as an unknown field
: unknown field 15 (varint)
: unknown field 16 (len)
: unknown field 17 (fixed32)
: unknown field 18 (fixed64)
: unknown field 19 (group)
: unknown field 2 (varint): the wire type does not match configName
: configFiles[1]: name "a" is also used by configFiles[0]
: not in canonical form: fields out of order, repeated or not minimally encoded, so a repack differs from offset 11 on
)";
  std::string expected;
  std::istringstream lines(findings);
  for (std::string line; std::getline(lines, line);) {
    expected += odd + line + "\n";
  }
  const Result check = Run({"check", odd});
  EXPECT_EQ(check.status, kExitOk);
  EXPECT_EQ(check.out, expected + odd +
                           ": valid configuration (74 bytes, 2 config "
                           "files), 13 findings\n");
  const Result strict = Run({"check", "--strict", odd});
  EXPECT_EQ(strict.status, kExitFailure);
  EXPECT_EQ(strict.out, expected + odd +
                            ": 13 findings, refused by --strict (a valid "
                            "configuration of 74 bytes, 2 config files)\n");
  EXPECT_EQ(strict.err, "");
}

// Unknown fields survive show --json and pack, in canonical order; a blob
// out of that order is still shown, with a warning for the JSON.
TEST_F(ReadCommandsTest, UnknownFieldsSurviveAndOrderIsReported) {
  const std::string unknown =
      Write("unknown.bin", std::string("\x08\x03"                   // version 3
                                       "\x1a\x05\x0a\x01v\x18\x01"  // versions
                                       "\x32\x05\x0a\x01\x61\x18\x05"  // a file
                                       "\x20\x07\x78\x05"));  // unknown
  const Result check = Run({"check", unknown});
  EXPECT_EQ(check.status, kExitOk);
  EXPECT_EQ(check.out.find("canonical"), std::string::npos) << check.out;
  const Result json = Run({"show", unknown, "--json"});
  EXPECT_NE(json.out.find(R"("unknownFieldsBase64": "IAd4BQ==")"),
            std::string::npos)
      << json.out;
  const std::string repacked = Pack("unknown.repacked.bin", json.out);
  EXPECT_EQ(Contents(repacked), Contents(unknown));

  const std::string reordered = Write("reordered.bin", "\x20\x01\x08\x03");
  const Result shown = Run({"show", reordered, "--json"});
  EXPECT_EQ(shown.status, kExitOk);
  EXPECT_EQ(shown.err, "fwconfig: " + reordered +
                           ": warning: not in canonical form; packing its "
                           "manifest gives other bytes with the same "
                           "content\n");
  const Result checked = Run({"check", reordered});
  EXPECT_EQ(checked.status, kExitOk);
  EXPECT_EQ(checked.out,
            reordered +
                ": not in canonical form: fields out of order, repeated or "
                "not minimally encoded, so a repack differs from offset 0 "
                "on\n" +
                reordered +
                ": valid configuration (4 bytes, 0 config files), 1 "
                "finding\n");
}

// Several blobs in one run: each verdict on standard output, a failure to
// read on standard error, and any bad one fails the run.
TEST_F(ReadCommandsTest, CheckGivesEveryVerdict) {
  const std::string clean =
      Write("clean.bin", std::string("\x08\x03\x32\x06\x0a\x01\x61\x12\x01x"));
  const std::string empty = Write("empty.bin", "");
  const std::string bad = Write("bad.bin", "\x08");
  const Result strict = Run({"check", "--strict", clean});
  EXPECT_EQ(strict.status, kExitOk);
  EXPECT_EQ(strict.out,
            clean + ": valid configuration (10 bytes, 1 config file)\n");
  EXPECT_EQ(Run({"check", empty}).out,
            empty + ": holds no fields\n" + empty +
                ": valid configuration (0 bytes, 0 config files), 1 "
                "finding\n");
  const Result several =
      Run({"check", clean, bad, Path("nope.bin"), Write("odd.bin", OddBlob())});
  EXPECT_EQ(several.status, kExitFailure);
  EXPECT_EQ(several.out.find(clean + ": valid configuration"), 0u);
  EXPECT_NE(several.out.find("\n" + bad +
                             ": not a valid configuration: truncated: the "
                             "field at offset 0 is cut short by the end of "
                             "the data; not a manifest: "),
            std::string::npos)
      << several.out;
  EXPECT_NE(several.out.find(Path("odd.bin") + ": valid configuration"),
            std::string::npos);
  EXPECT_EQ(several.err, "fwconfig: " + Path("nope.bin") + ": no such file\n");
}

// Blobs that do not parse: show, check and unpack refuse them, naming the
// file and saying why on one line, and unpack writes nothing.
TEST_F(ReadCommandsTest, RefusedBlobsSayWhy) {
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;  // after "<file>: not a valid configuration: "
  } kCases[] = {
      {"truncated",
       "\x08\x01\x12\x05"
       "ab",
       "truncated: the field at offset 2 is cut short by the end of the data"},
      {"padded", std::string("\x08\x01\x32\x02\x0a\x00\x00\x00\x00\x00", 10),
       "trailing garbage: 4 bytes at offset 6 after a valid configuration "
       "(zero padding), starting with a zero key"},
      {"ffpadded", "\x08\x01\xff\xff\xff\xff\xff\xff",
       "trailing garbage: 6 bytes at offset 2 after a valid configuration "
       "(0xff padding), starting with a malformed key"},
      {"nested",
       "\x08\x01\x32\x03\x0a\x05"
       "a",
       "configFiles[0] at offset 2: a field cut short by the end of the data "
       "at offset 4"},
      {"endgroup", "\x0c", "an end-group key outside a group at offset 0"},
      // '{' is field 15, a group: no manifest, whatever the first byte.
      {"brace", "{\x08",
       "truncated: the field at offset 0 is cut short by "
       "the end of the data"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string blob = Write(std::string(c.name) + ".bin", c.bytes);
    const std::string line =
        blob + ": not a valid configuration: " + c.reason + "\n";
    ExpectRefused(blob, line);
    const std::string dir = Path(std::string(c.name) + ".dir");
    EXPECT_EQ(Run({"unpack", blob, "-d", dir}).status, kExitFailure);
    EXPECT_FALSE(Exists(dir));
  }
  EXPECT_EQ(Run({"show", Path("nope.bin")}).err,
            "fwconfig: " + Path("nope.bin") + ": no such file\n");
}

// A manifest given where a blob belongs, and the other way round, is named
// for what it is (check takes both: manifest_test.cc).
TEST_F(ReadCommandsTest, WrongFileForTheCommand) {
  const std::string manifest = Write("m.json", R"(  {"configVersion": 1})");
  const Result show = Run({"show", manifest});
  EXPECT_EQ(show.status, kExitFailure);
  EXPECT_EQ(show.err, "fwconfig: " + manifest +
                          ": this looks like a JSON manifest; did you mean "
                          "'fwconfig pack'?\n");
  const Result list = Run({"list", Write("array.json", "[1, 2]\n")});
  EXPECT_NE(list.err.find("this looks like a JSON manifest"),
            std::string::npos);
  const std::string blob = Pack("a.bin", R"({"configVersion": 3})");
  const Result pack = Run({"pack", blob, "-o", Path("x.bin")});
  EXPECT_EQ(pack.status, kExitFailure);
  EXPECT_EQ(pack.err, "fwconfig: " + blob +
                          ": this looks like a configuration blob; did you "
                          "mean 'fwconfig show'?\n");
}

// Long values are shortened with their size; --full shows them whole.
TEST_F(ReadCommandsTest, ShowShortensLongValues) {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "line%03d\\n", i);
    text += line;
  }
  const std::string blob =
      Pack("long.bin", R"({"configFiles": [{"name": "long.txt", "content": ")" +
                           text + R"("}, {"name": "bin", "contentBase64":)" +
                           R"( "AAECAwQFBgcICQoLDA0ODxAREhM="},)" +
                           R"( {"name": "\u001b[31mred"}]})");
  const Result show = Run({"show", blob});
  EXPECT_EQ(show.status, kExitOk);
  EXPECT_NE(show.out.find(R"(content: 320 bytes, text: "line001\nline002\n)"),
            std::string::npos);
  EXPECT_NE(show.out.find(R"(line008\n"...)"), std::string::npos) << show.out;
  EXPECT_EQ(show.out.find("line040"), std::string::npos);
  EXPECT_NE(show.out.find("content: 20 bytes, binary: 00 01 02 03 04 05 06 07 "
                          "08 09 0a 0b 0c 0d 0e 0f ...\n"),
            std::string::npos);
  EXPECT_NE(show.out.find(R"(name: "\x1b[31mred")"), std::string::npos);
  EXPECT_EQ(show.out.find('\x1b'), std::string::npos);
  const Result full = Run({"show", "--full", blob});
  EXPECT_NE(full.out.find(R"(line040\n")"), std::string::npos);
  EXPECT_NE(full.out.find("      000010  10 11 12 13\n"), std::string::npos)
      << full.out;
}

// Two versions of a blob with each kind of difference between them.
constexpr char kManifestA[] = R"({"configVersion": 3, "configName": "eu",
  "releaseType": "PRODUCT", "vendorFirmwareVersions": {"versions": ["1.0"]},
  "configFiles": [
    {"name": "country.conf", "content": "ccode=EU\n"},
    {"name": "wifi/cal.bin", "contentBase64": "AAECAw=="},
    {"name": "old.txt", "content": "x"},
    {"name": "a\nb", "content": ""},
    {"name": "bare"}]})";
constexpr char kManifestB[] = R"({"configVersion": 4, "configName": "eu",
  "enablingMethod": "RESET_WIFI",
  "vendorFirmwareVersions": {"versions": ["1.0", "1.1"]},
  "configFiles": [
    {"name": "wifi/cal.bin", "contentBase64": "AAEFAw=="},
    {"name": "country.conf", "content": "ccode=US\n"},
    {"name": "new.txt", "content": "y"},
    {"name": "a\nb", "content": ""},
    {"name": "bare", "unknownFieldsBase64": "GAU="}],
  "unknownFieldsBase64": "eAU="})";

// list names the config files in blob order, odd names quoted; -l adds
// each content's size and kind.
TEST_F(ReadCommandsTest, ListNamesInBlobOrder) {
  const std::string blob = Pack("a.bin", kManifestA);
  const Result list = Run({"list", blob});
  EXPECT_EQ(list.status, kExitOk);
  EXPECT_EQ(list.out, "country.conf\nwifi/cal.bin\nold.txt\n\"a\\nb\"\nbare\n");
  EXPECT_EQ(Run({"list", "-l", blob}).out,
            "           9 text   country.conf\n"
            "           4 binary wifi/cal.bin\n"
            "           1 text   old.txt\n"
            "           0 text   \"a\\nb\"\n"
            "           - none   bare\n");
}

// Each kind of difference, field by field and file by file, with diff's
// exit statuses: 0 for the same record, even in other bytes, 1 when the
// records differ, 2 on trouble.
TEST_F(ReadCommandsTest, DiffGivesEachDifference) {
  const std::string a = Pack("a.bin", kManifestA);
  const std::string b = Pack("b.bin", kManifestB);
  const Result same = Run({"diff", a, a});
  EXPECT_EQ(same.status, kExitOk);
  EXPECT_EQ(same.out, "");
  const Result differ = Run({"diff", a, b});
  EXPECT_EQ(differ.status, 1);
  EXPECT_EQ(differ.out, R"(configVersion: changed, 3 -> 4
vendorFirmwareVersions.versions: changed, ["1.0"] -> ["1.0", "1.1"]
releaseType: removed, PRODUCT
enablingMethod: added, RESET_WIFI
configFiles "wifi/cal.bin": changed, content, 4 bytes -> 4 bytes, binary, first difference at offset 2
configFiles "country.conf": changed, content, 9 bytes -> 9 bytes, text
--- )" + a + R"( country.conf
+++ )" + b + R"( country.conf
@@ -1 +1 @@
-ccode=EU
+ccode=US
configFiles "new.txt": added, 1 byte
configFiles "bare".unknownFieldsBase64: added, field 3, varint: 05 (= 5)
configFiles "old.txt": removed, 1 byte
configFiles: reordered, the names both hold in another order
unknownFieldsBase64: added, field 15, varint: 05 (= 5)
)");
  const Result trouble = Run({"diff", a, Path("nope.bin")});
  EXPECT_EQ(trouble.status, 2);
  EXPECT_EQ(trouble.err, "fwconfig: " + Path("nope.bin") + ": no such file\n");

  const std::string r1 = Write("r1.bin",
                               "\x12\x02"
                               "eu\x08\x03");
  const std::string r2 = Write("r2.bin",
                               "\x08\x03\x12\x02"
                               "eu");
  const Result reordered = Run({"diff", r1, r2});
  EXPECT_EQ(reordered.status, kExitOk);
  EXPECT_EQ(reordered.out, r1 + " and " + r2 +
                               " hold the same configuration in different "
                               "bytes (field order or encoding)\n");
  const auto json = nlohmann::json::parse(Run({"diff", "--json", r1, r2}).out);
  EXPECT_EQ(json["same"], true);
  EXPECT_EQ(json["sameBytes"], false);
  EXPECT_TRUE(json["differences"].empty());

  // Only "the same names" when none was added or removed.
  const std::string xy =
      Pack("xy.bin", R"({"configFiles": [{"name": "x"}, {"name": "y"}]})");
  const std::string yx =
      Pack("yx.bin", R"({"configFiles": [{"name": "y"}, {"name": "x"}]})");
  const Result swapped = Run({"diff", xy, yx});
  EXPECT_EQ(swapped.status, 1);
  EXPECT_EQ(swapped.out,
            "configFiles: reordered, the same names in another order\n");
}

// diff --json for scripts: each change to a config file carries its name as
// a plain JSON string beside fromIndex and toIndex, with the display path
// as a field of its own; a reordering gives both orders.
TEST_F(ReadCommandsTest, DiffJsonNamesTheFiles) {
  const std::string a = Pack("a.bin", R"({"configFiles": [
      {"name": "q\"x", "content": "1"}, {"name": "y"},
      {"name": "gone"}, {"content": "anonymous"}]})");
  const std::string b = Pack("b.bin", R"({"configFiles": [
      {"name": "y", "unknownFieldsBase64": "GAU="},
      {"name": "q\"x", "content": "2"}, {"nameBase64": "/w=="}]})");
  const Result diff = Run({"diff", "--json", a, b});
  EXPECT_EQ(diff.status, 1);
  const auto json = nlohmann::json::parse(diff.out);
  EXPECT_EQ(json["same"], false);
  const auto expected = nlohmann::json::parse(R"([
    {"path": "configFiles \"y\".unknownFieldsBase64", "change": "added",
     "name": "y", "fromIndex": 1, "toIndex": 0, "to": "GAU="},
    {"path": "configFiles \"q\\\"x\"", "change": "changed", "name": "q\"x",
     "fromIndex": 0, "toIndex": 1, "fromSize": 1, "toSize": 1,
     "diff": "--- A q\"x\n+++ B q\"x\n@@ -1 +1 @@\n-1\n\\ No newline at end of file\n+2\n\\ No newline at end of file\n"},
    {"path": "configFiles \"\\xff\"", "change": "added", "nameBase64": "/w==",
     "toIndex": 2},
    {"path": "configFiles \"gone\"", "change": "removed", "name": "gone",
     "fromIndex": 2},
    {"path": "configFiles[3]", "change": "removed", "fromIndex": 3,
     "size": 9},
    {"path": "configFiles", "change": "reordered",
     "from": ["q\"x", "y"], "to": ["y", "q\"x"]}])");
  auto differences = json["differences"];
  ASSERT_EQ(differences.size(), expected.size()) << diff.out;
  // The unified diff's labels are the display paths.
  std::string& unified = differences[1]["diff"].get_ref<std::string&>();
  for (const auto& [path, label] : {std::pair{a, "A"}, std::pair{b, "B"}}) {
    const size_t at = unified.find(path);
    ASSERT_NE(at, std::string::npos) << unified;
    unified.replace(at, path.size(), label);
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(differences[i], expected[i]) << differences[i].dump();
  }
}

// A name of 1.6 MB (one character and 400,000 pairs of combining marks) is
// cut, with its length, wherever a line names it; JSON keeps it whole.
TEST_F(ReadCommandsTest, LongNamesAreCutInLines) {
  std::string name = "a";
  for (int i = 0; i < 400'000; ++i) name += "\u0301\u0316";
  const std::string blob =
      Pack("long.bin",
           R"({"configFiles": [{"name": ")" + name +
               R"(", "content": "x"}, {"name": "a\\b", "content": "y"}]})");
  const std::string cut = "... (" + std::to_string(name.size()) + " bytes)";
  const auto short_lines = [&](const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LT(line.size(), 2 * kMaxShownNameBytes) << line.substr(0, 80);
    }
  };
  const Result list = Run({"list", blob});
  EXPECT_EQ(list.out.find('"' + name.substr(0, 255) + '"' + cut), 0u);
  short_lines(list.out);
  const Result check = Run({"check", blob});
  EXPECT_NE(check.out.find("name \"" + name.substr(0, 255) + '"' + cut +
                           " has a component longer than 255 bytes"),
            std::string::npos);
  short_lines(check.out);
  const Result unpack = Run({"unpack", blob, "-d", Path("d")});
  EXPECT_EQ(unpack.status, kExitFailure);
  EXPECT_NE(unpack.err.find(cut), std::string::npos);
  short_lines(unpack.err);
  const Result diff = Run({"diff", blob, Pack("empty.bin", "{}")});
  EXPECT_NE(diff.out.find(cut + ": removed, 1 byte\n"), std::string::npos);
  short_lines(diff.out);
  const Result json = Run({"diff", "--json", blob, Path("empty.bin")});
  EXPECT_EQ(nlohmann::json::parse(json.out)["differences"][0]["name"], name);
  EXPECT_NE(Run({"show", "--json", blob}).out.find(name), std::string::npos);
}

// check names each config file it reports on, and warns of names that
// unpack writes but other systems clash on or read otherwise; pack warns
// of the same.
TEST_F(ReadCommandsTest, CheckWarnsOfNamesOtherSystemsRead) {
  std::string long_name;
  for (int i = 0; i < 2600; ++i) long_name += "d/";
  long_name += "x";
  const std::string manifest =
      Write("clash.json",
            R"({"configFiles": [{"name": "Readme.txt", "content": "1"},
          {"name": "README.TXT", "content": "2"},
          {"name": "caf\u00e9", "content": "3"},
          {"name": "cafe\u0301", "content": "4"},
          {"name": ")" +
                long_name + R"(", "content": "5"},
          {"name": "dir\\file.txt", "content": "6"},
          {"name": "nothing"}]})");
  const Result pack = Run({"pack", manifest, "-o", Path("clash.bin")});
  EXPECT_EQ(pack.status, kExitOk);
  EXPECT_NE(pack.err.find(manifest +
                          ": configFiles[1]: warning: name \"README.TXT\" "
                          "and configFiles[0]'s \"Readme.txt\" differ only "
                          "in case"),
            std::string::npos)
      << pack.err;
  EXPECT_NE(
      pack.err.find(manifest + ": configFiles[5]: warning: name "
                               "\"dir\\\\file.txt\" contains a backslash"),
      std::string::npos);
  const std::string blob = Path("clash.bin");
  const Result check = Run({"check", blob});
  EXPECT_EQ(check.status, kExitOk);
  const std::string expected[] = {
      ": configFiles[6] \"nothing\": has no content",
      std::string(
          ": configFiles[1]: name \"README.TXT\" and configFiles[0]'s "
          "\"Readme.txt\" differ only in case: a file system that ignores case "
          "keeps one file"),
      std::string(
          ": configFiles[3]: name \"cafe\\u0301\" and configFiles[2]'s "
          "\"caf\\u00e9\" are the same name under Unicode normalisation "
          "(NFC/NFD): a file system that normalises names keeps one file"),
      ": configFiles[4]: name \"" + long_name.substr(0, kMaxShownNameBytes) +
          "\"... is 5201 bytes long, more than the 4096 of a path on most "
          "systems: unpack writes it, few programs can open it",
      std::string(": configFiles[5]: name \"dir\\\\file.txt\" contains a "
                  "backslash, which "
                  "other systems read as a directory separator"),
      ": valid configuration (5299 bytes, 7 config files), 5 findings",
  };
  for (const std::string& line : expected) {
    EXPECT_NE(check.out.find(blob + line + "\n"), std::string::npos) << line;
  }
  EXPECT_EQ(Run({"check", "--strict", blob}).status, kExitFailure);
  // The long name unpacks, and packs again.
  const std::string dir = Path("clash.dir");
  ASSERT_EQ(Run({"unpack", blob, "-d", dir}).status, kExitOk);
  ASSERT_EQ(
      Run({"pack", dir + "/manifest.json", "-o", Path("again.bin")}).status,
      kExitOk);
  EXPECT_EQ(Contents(Path("again.bin")), Contents(blob));
}

// Controls (C0, DEL, C1), format characters and line and paragraph
// separators in names and values: escaped by every command that prints
// them, C escapes on lines and \uXXXX in JSON, which still packs back to
// the same bytes.
TEST_F(ReadCommandsTest, TextThatIsNotPlainIsEscaped) {
  // U+009B (CSI), U+202E (right-to-left override), U+2066/U+2069 (an
  // isolate), U+200B (zero width), U+FEFF (BOM), U+2028 (line separator).
  const std::string blob = Pack("np.bin", R"({"configName": "eu\u2066x\u2069",
    "configFiles": [
      {"name": "a\u009b31m", "content": "c1"},
      {"name": "report\u202etxt.exe", "content": "rlo"},
      {"name": "zero\u200bwidth", "content": "zw"},
      {"name": "\ufeffbom", "content": "bom"},
      {"name": "line\u2028sep", "content": "ls"},
      {"name": "del\u007f", "content": "del\u202e\n"}]})");
  const std::string clean =
      Pack("clean.bin", R"({"configFiles": [{"name": "x", "content": "y"}]})");
  const char* const kRaw[] = {"\xc2\x9b",     "\xe2\x80\xae", "\xe2\x81\xa6",
                              "\xe2\x81\xa9", "\xe2\x80\x8b", "\xef\xbb\xbf",
                              "\xe2\x80\xa8", "\x7f"};
  const std::vector<std::vector<std::string>> kCommands = {
      {"list", blob},           {"list", "-l", blob},           {"show", blob},
      {"show", "--full", blob}, {"show", "--json", blob},       {"check", blob},
      {"diff", blob, clean},    {"diff", "--json", blob, clean}};
  for (const std::vector<std::string>& words : kCommands) {
    SCOPED_TRACE(words[0] + " " + words[1]);
    const Result r = Run(words);
    for (const char* raw : kRaw) {
      EXPECT_EQ((r.out + r.err).find(raw), std::string::npos) << r.out;
    }
  }
  const Result list = Run({"list", blob});
  EXPECT_EQ(list.out,
            R"("a\u009b31m"
"report\u202etxt.exe"
"zero\u200bwidth"
"\ufeffbom"
"line\u2028sep"
"del\x7f"
)");
  EXPECT_NE(Run({"show", blob}).out.find(R"(configName: "eu\u2066x\u2069")"),
            std::string::npos);
  EXPECT_NE(Run({"diff", blob, clean})
                .out.find(R"(configFiles "line\u2028sep": removed)"),
            std::string::npos);
  const Result json = Run({"show", "--json", blob});
  EXPECT_NE(json.out.find(R"("name": "a\u009b31m")"), std::string::npos);
  EXPECT_NE(json.out.find(R"("name": "del\u007f")"), std::string::npos);
  EXPECT_EQ(Contents(Pack("np2.bin", json.out)), Contents(blob));

  // check reports each name; --strict fails.
  const Result check = Run({"check", blob});
  EXPECT_EQ(check.status, kExitOk);
  for (
      const std::string line :
      {R"(: configFiles[0]: name "a\u009b31m" contains a control character (U+009B))",
       R"(: configFiles[2]: name "zero\u200bwidth" contains U+200B)",
       R"(: configFiles[4]: name "line\u2028sep" contains U+2028)"}) {
    EXPECT_NE(check.out.find(blob + line), std::string::npos) << line;
  }
  EXPECT_EQ(Run({"check", "--strict", blob}).status, kExitFailure);
}

// pack and check agree on the bytes. Each value given as the unknown fields
// of the top level, of the version list and of the first config file: pack
// either refuses it, naming the JSON path, or writes a blob that check
// accepts as canonical and well-formed and that show --json and pack give
// back byte for byte. The library decides which.
TEST_F(ReadCommandsTest, PackAndCheckAgreeOnUnknownFields) {
  const auto groups = [](size_t depth) {
    return Base64Encode(std::string(depth, '\x0b') +
                        std::string(depth, '\x0c'));
  };
  const std::string kValues[] = {
      "eAU=",       // field 15, varint 5
      "ggEDYWJj",   // field 16, len "abc"
      "CAE=",       // field 1: a field the top level stores
      "IAc=",       // field 4 = 7: an out-of-range release type at the top
      "gP8ADA==",   // overlong key
      "eIAA",       // field 15, overlong varint
      "AA==",       // a zero key
      "DA==",       // an end-group key
      "eg==",       // field 15 cut short
      "Bw==",       // field 0, wire type 7
      "CwwM",       // a group closed twice
      groups(99),   // 99 nested groups
      groups(100),  // the limit at the top level, one too many inside
      groups(101),  // too deep anywhere
  };
  const struct {
    const char* where;
    const char* before;  // the manifest around the value
    const char* after;
    const char* path;
    // Which values pack writes: fields 1 and 4 are unknown in the list and
    // in a config file, which store no varint.
    std::vector<int> kept;
  } kPlaces[] = {
      {"top",
       R"({"unknownFieldsBase64": ")",
       R"("})",
       "unknownFieldsBase64",
       {0, 1, 3, 11, 12}},
      {"list",
       R"({"vendorFirmwareVersions": {"unknownFieldsBase64": ")",
       R"("}})",
       "vendorFirmwareVersions.unknownFieldsBase64",
       {0, 1, 2, 3, 11}},
      {"file",
       R"({"configFiles": [{"name": "n", "unknownFieldsBase64": ")",
       R"("}]})",
       "configFiles[0].unknownFieldsBase64",
       {0, 1, 2, 3, 11}},
  };
  for (const auto& place : kPlaces) {
    for (size_t i = 0; i < std::size(kValues); ++i) {
      SCOPED_TRACE(std::string(place.where) + " " + kValues[i].substr(0, 12));
      const std::string manifest =
          Write("u.json", place.before + kValues[i] + place.after);
      const std::string blob = Path("u.bin");
      const Result pack = Run({"pack", manifest, "-o", blob, "--force"});
      const bool kept = std::find(place.kept.begin(), place.kept.end(),
                                  static_cast<int>(i)) != place.kept.end();
      if (!kept) {
        EXPECT_EQ(pack.status, kExitFailure);
        EXPECT_EQ(pack.err.rfind(
                      "fwconfig: " + manifest + ": " + place.path + ": ", 0),
                  0u)
            << pack.err;
        EXPECT_EQ(std::count(pack.err.begin(), pack.err.end(), '\n'), 1);
        continue;
      }
      ASSERT_EQ(pack.status, kExitOk) << pack.err;
      const Result check = Run({"check", blob});
      EXPECT_EQ(check.status, kExitOk);
      EXPECT_EQ(check.out.find("canonical"), std::string::npos) << check.out;
      EXPECT_EQ(check.out.find("malformed"), std::string::npos) << check.out;
      EXPECT_EQ(Contents(Pack("again.bin", Run({"show", blob, "--json"}).out)),
                Contents(blob));
    }
  }
  // The messages the tool once got wrong.
  Write("u.json", R"({"unknownFieldsBase64": "gP8ADA=="})");
  EXPECT_EQ(Run({"pack", Path("u.json"), "-o", Path("x.bin")}).err,
            "fwconfig: " + Path("u.json") +
                ": unknownFieldsBase64: field 2032 (varint) at offset 0 would "
                "be parsed back as other bytes (80 7f 0c): not minimally "
                "encoded\n");
  Write("u.json", R"({"configFiles": [{"name": "n", "unknownFieldsBase64": ")" +
                      groups(100) + R"("}]})");
  EXPECT_EQ(Run({"pack", Path("u.json"), "-o", Path("x.bin")}).err,
            "fwconfig: " + Path("u.json") +
                ": configFiles[0].unknownFieldsBase64: expected whole "
                "wire-format fields, found groups nested too deep at offset "
                "0\n");
}

}  // namespace
}  // namespace fwconfig
