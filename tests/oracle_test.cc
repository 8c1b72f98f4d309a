// SPDX-License-Identifier: BSD-3-Clause
// Independent-encoder oracle: the golden vectors in tests/golden/ were made
// by protoc --encode from the text-format records beside them
// (tests/golden/make_golden.sh). Each record is built again here through the
// accessors; the library's bytes must equal the golden ones byte for byte,
// and parsing a golden vector (flat and in one-byte chunks) must give a
// record that writes it back unchanged.
//
// With VANTOR_WIFI_ORACLE_OUT set to a directory, the test also writes the
// library's bytes there as <name>.bin, for the live check that decodes them
// with protoc (tests/golden/check_live.sh).
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "testing/wire_vectors.h"
#include "wifi_firmware_config_info.pb.h"

#ifndef VANTOR_WIFI_GOLDEN_DIR
// The build passes the directory; otherwise it lies beside this file.
#define VANTOR_WIFI_GOLDEN_DIR ""
#endif

namespace {

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;
using vantor_wifi_testing::Bytes;
using vantor_wifi_testing::Hex;
using vantor_wifi_testing::ParseInChunks;
using wifi::ConfigFile;
using wifi::FirmwareConfigInfo;

std::string GoldenDir() {
  std::string dir = VANTOR_WIFI_GOLDEN_DIR;
  if (dir.empty()) {
    const std::string file = __FILE__;
    dir = file.substr(0, file.find_last_of('/') + 1) + "golden";
  }
  return dir;
}

bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in),
                std::istreambuf_iterator<char>());
  return true;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

void AddFile(FirmwareConfigInfo* r, const std::string& name,
             const std::string& content) {
  ConfigFile* file = r->add_config_files();
  file->set_name(name);
  file->set_content(content);
}

// One builder per .txtpb: the same record, field by field.
struct Golden {
  const char* name;
  void (*build)(FirmwareConfigInfo*);
};

const Golden kGoldens[] = {
    {"empty", [](FirmwareConfigInfo*) {}},
    {"defaults",
     [](FirmwareConfigInfo* r) {
       r->set_config_version(0);
       r->set_config_name("");
       r->mutable_vendor_firmware_versions();
       r->set_release_type(FirmwareConfigInfo::PRODUCT);
       r->set_enabling_method(FirmwareConfigInfo::UNSPECIFIED);
       r->add_config_files();
       AddFile(r, "", "");
     }},
    {"all_fields",
     [](FirmwareConfigInfo* r) {
       r->set_config_version(7);
       r->set_config_name("wlan-fw-config");
       r->mutable_vendor_firmware_versions()->add_versions("FW-1.2.3");
       r->mutable_vendor_firmware_versions()->add_versions("FW-2.0.0-beta");
       r->set_release_type(FirmwareConfigInfo::OTA);
       r->set_enabling_method(FirmwareConfigInfo::RESET_MODEM);
       AddFile(r, "board.ini", "country=DE\nchannel=11\n");
       r->add_config_files()->set_name("regdb.bin");
       r->add_config_files()->set_content("only content");
     }},
    {"negative_version",
     [](FirmwareConfigInfo* r) {
       r->set_config_version(-1);
       r->set_enabling_method(FirmwareConfigInfo::RESET_WIFI);
     }},
    {"min_version",
     [](FirmwareConfigInfo* r) {
       r->set_config_version(INT32_MIN);
       r->set_release_type(FirmwareConfigInfo::OTA);
     }},
    {"binary_content",
     [](FirmwareConfigInfo* r) {
       r->set_config_name("caf\xc3\xa9");
       r->mutable_vendor_firmware_versions()->add_versions("\xff\xfe");
       r->mutable_vendor_firmware_versions()->add_versions(Bytes("\x00"));
       AddFile(r, "blob",
               Bytes("\x00\x01\x7f\x80\xff\x00"
                     "end\x80"));
       AddFile(r, Bytes("nul\x00in-name"), "\xc3\x28");
     }},
    {"string_lengths",
     [](FirmwareConfigInfo* r) {
       r->set_config_name(std::string(128, 'n'));
       r->mutable_vendor_firmware_versions()->add_versions(
           std::string(127, 'u'));
       r->mutable_vendor_firmware_versions()->add_versions(
           std::string(128, 'v'));
       r->mutable_vendor_firmware_versions()->add_versions(
           std::string(300, 'w'));
       AddFile(r, std::string(127, 'a'), std::string(300, 'c'));
       AddFile(r, std::string(128, 'b'), std::string(128, 'd'));
     }},
    {"many_config_files",
     [](FirmwareConfigInfo* r) {
       r->set_config_version(3);
       for (int i = 0; i < 100; ++i) {
         char name[16];
         snprintf(name, sizeof(name), "file-%03d", i);
         AddFile(r, name,
                 std::string(static_cast<size_t>(i),
                             static_cast<char>('a' + i % 26)));
       }
     }},
};

TEST(OracleTest, LibraryBytesEqualTheIndependentEncoding) {
  const char* out_dir = std::getenv("VANTOR_WIFI_ORACLE_OUT");
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.name);
    std::string golden;
    ASSERT_TRUE(ReadFile(GoldenDir() + "/" + g.name + ".bin", &golden))
        << "missing golden vector in " << GoldenDir();

    FirmwareConfigInfo built;
    g.build(&built);
    const std::string bytes = built.SerializeAsString();
    EXPECT_EQ(Hex(bytes), Hex(golden));
    EXPECT_EQ(built.ByteSizeLong(), golden.size());
    if (out_dir != nullptr)
      WriteFile(std::string(out_dir) + "/" + g.name + ".bin", bytes);

    FirmwareConfigInfo parsed;
    ASSERT_TRUE(parsed.ParseFromString(golden));
    EXPECT_EQ(Hex(parsed.SerializeAsString()), Hex(golden));
    EXPECT_EQ(parsed.unknown_fields(), "");  // every field was known
    FirmwareConfigInfo chunked;
    ASSERT_TRUE(ParseInChunks(&chunked, golden, 1));
    EXPECT_EQ(Hex(chunked.SerializeAsString()), Hex(golden));
  }
}

// Every text-format record in the directory has a builder here, so a
// vector added without one is not silently left unchecked.
TEST(OracleTest, EveryGoldenVectorHasABuilder) {
  std::set<std::string> inputs;
  DIR* dir = opendir(GoldenDir().c_str());
  ASSERT_NE(dir, nullptr) << GoldenDir();
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    const std::string suffix = ".txtpb";
    if (file.size() > suffix.size() &&
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
      inputs.insert(file.substr(0, file.size() - suffix.size()));
    }
  }
  closedir(dir);
  std::set<std::string> built;
  for (const Golden& g : kGoldens) built.insert(g.name);
  EXPECT_EQ(inputs, built);
}

}  // namespace
