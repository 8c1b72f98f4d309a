// SPDX-License-Identifier: BSD-3-Clause
// Tests of the two enumerations' free functions: validity, value to name,
// name to value, the identity of the returned strings, and the thread-safe
// building of the name strings on first use.
//
// The first test must stay first in this file: it makes the process's first
// calls of FirmwareConfigInfo_EnablingMethod_Name, from many threads at once.
// gtest runs the tests of a file in order, and nothing before main calls that
// function. This binary is what the ThreadSanitizer build runs.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/alloc_counter.h"
#include "testing/wire_vectors.h"
#include "wifi_firmware_config_info.pb.h"

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

namespace {

using vantor_wifi_testing::SharedEmptyString;
using wifi::FirmwareConfigInfo;
using wifi::FirmwareConfigInfo_EnablingMethod;
using wifi::FirmwareConfigInfo_ReleaseType;

TEST(EnumNamesTest, FirstCallsFromManyThreadsAtOnceAgree) {
  constexpr size_t kThreads = 16;
  // Values 0..2 have names; 3 and -1 have none, so the first calls also race
  // on the path that returns the shared empty string.
  constexpr int kValues[] = {0, 1, 2, 3, -1};
  const char* const kExpected[] = {"UNSPECIFIED", "RESET_MODEM", "RESET_WIFI",
                                   "", ""};
  constexpr size_t kValueCount = std::size(kValues);

  std::atomic<size_t> waiting{kThreads};
  std::vector<const std::string*> first_answer(kThreads, nullptr);
  std::vector<std::vector<const std::string*>> all_answers(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Start barrier: every thread spins until all have arrived, so the
      // first calls are as close to simultaneous as the scheduler allows.
      waiting.fetch_sub(1, std::memory_order_acq_rel);
      while (waiting.load(std::memory_order_acquire) != 0) {
        std::this_thread::yield();
      }
      const int first = kValues[t % kValueCount];
      first_answer[t] = &wifi::FirmwareConfigInfo_EnablingMethod_Name(
          static_cast<FirmwareConfigInfo_EnablingMethod>(first));
      for (int v : kValues) {
        all_answers[t].push_back(&wifi::FirmwareConfigInfo_EnablingMethod_Name(
            static_cast<FirmwareConfigInfo_EnablingMethod>(v)));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (size_t t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    EXPECT_EQ(*first_answer[t], kExpected[t % kValueCount]);
    ASSERT_EQ(all_answers[t].size(), kValueCount);
    for (size_t i = 0; i < kValueCount; ++i) {
      EXPECT_EQ(*all_answers[t][i], kExpected[i]);
      // Built once: every thread sees the very same string objects.
      EXPECT_EQ(all_answers[t][i], all_answers[0][i]);
    }
    EXPECT_EQ(first_answer[t], all_answers[0][t % kValueCount]);
  }
  EXPECT_EQ(all_answers[0][3], &SharedEmptyString());
}

// One row per value: the values of both enumerations, the values just
// outside them, negative values and the extremes of int.
struct ValueCase {
  int value;
  bool release_valid;
  const char* release_name;
  bool method_valid;
  const char* method_name;
};
constexpr ValueCase kValueCases[] = {
    {INT_MIN, false, "", false, ""},
    {INT_MIN + 1, false, "", false, ""},
    {-2, false, "", false, ""},
    {-1, false, "", false, ""},
    {0, true, "PRODUCT", true, "UNSPECIFIED"},
    {1, true, "OTA", true, "RESET_MODEM"},
    {2, false, "", true, "RESET_WIFI"},
    {3, false, "", false, ""},
    {4, false, "", false, ""},
    {128, false, "", false, ""},
    {256, false, "", false, ""},  // low byte 0: no truncation to a byte
    {257, false, "", false, ""},  // low byte 1
    {INT_MAX, false, "", false, ""},
};

TEST(EnumValuesTest, ValidityAndNamesForEveryValue) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    EXPECT_EQ(wifi::FirmwareConfigInfo_ReleaseType_IsValid(c.value),
              c.release_valid);
    EXPECT_EQ(wifi::FirmwareConfigInfo_EnablingMethod_IsValid(c.value),
              c.method_valid);
    EXPECT_EQ(FirmwareConfigInfo::ReleaseType_IsValid(c.value),
              c.release_valid);
    EXPECT_EQ(FirmwareConfigInfo::EnablingMethod_IsValid(c.value),
              c.method_valid);

    const std::string& release = wifi::FirmwareConfigInfo_ReleaseType_Name(
        static_cast<FirmwareConfigInfo_ReleaseType>(c.value));
    const std::string& method = wifi::FirmwareConfigInfo_EnablingMethod_Name(
        static_cast<FirmwareConfigInfo_EnablingMethod>(c.value));
    EXPECT_EQ(release, c.release_name);
    EXPECT_EQ(method, c.method_name);
    // A value without a name gets the runtime's one shared empty string, for
    // both enumerations alike.
    EXPECT_EQ(&release == &SharedEmptyString(), !c.release_valid);
    EXPECT_EQ(&method == &SharedEmptyString(), !c.method_valid);

    // The template overload takes plain integers of any width.
    EXPECT_EQ(&wifi::FirmwareConfigInfo_ReleaseType_Name(c.value), &release);
    EXPECT_EQ(&wifi::FirmwareConfigInfo_EnablingMethod_Name(
                  static_cast<std::int64_t>(c.value)),
              &method);
    EXPECT_EQ(&FirmwareConfigInfo::ReleaseType_Name(c.value), &release);
    EXPECT_EQ(&FirmwareConfigInfo::EnablingMethod_Name(c.value), &method);
  }
}

TEST(EnumValuesTest, NameReturnsOneStringPerValueWithoutAllocating) {
  // The strings exist by now (built by the first test); after that a name
  // is a reference to a prebuilt string, never a copy.
  vantor_wifi_testing::AllocationScope scope;
  const std::string* product =
      &wifi::FirmwareConfigInfo_ReleaseType_Name(FirmwareConfigInfo::PRODUCT);
  const std::string* ota =
      &wifi::FirmwareConfigInfo_ReleaseType_Name(FirmwareConfigInfo::OTA);
  const std::string* unspecified =
      &wifi::FirmwareConfigInfo_EnablingMethod_Name(
          FirmwareConfigInfo::UNSPECIFIED);
  const std::string* modem = &wifi::FirmwareConfigInfo_EnablingMethod_Name(
      FirmwareConfigInfo::RESET_MODEM);
  const std::string* reset_wifi = &wifi::FirmwareConfigInfo_EnablingMethod_Name(
      FirmwareConfigInfo::RESET_WIFI);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(&wifi::FirmwareConfigInfo_ReleaseType_Name(0), product);
    EXPECT_EQ(&wifi::FirmwareConfigInfo_ReleaseType_Name(1), ota);
    EXPECT_EQ(&wifi::FirmwareConfigInfo_EnablingMethod_Name(0), unspecified);
    EXPECT_EQ(&wifi::FirmwareConfigInfo_EnablingMethod_Name(1), modem);
    EXPECT_EQ(&wifi::FirmwareConfigInfo_EnablingMethod_Name(2), reset_wifi);
    EXPECT_EQ(&wifi::FirmwareConfigInfo_ReleaseType_Name(2),
              &wifi::FirmwareConfigInfo_EnablingMethod_Name(3));
  }
  EXPECT_EQ(scope.Count(), 0u);
  // Five distinct objects: no two values share a string.
  const std::string* all[] = {product, ota, unspecified, modem, reset_wifi};
  for (const std::string* a : all) {
    EXPECT_NE(a, &SharedEmptyString());
    for (const std::string* b : all) {
      if (a != b) {
        EXPECT_NE(*a, *b);
      }
    }
  }
}

// One row per candidate name; `release` and `method` are the value each
// enumeration's Parse yields, or -1 when it must refuse the name.
struct ParseCase {
  std::string name;
  int release;
  int method;
};

TEST(EnumParseTest, MatchesExactNamesOnlyAndLeavesOutputOnFailure) {
  using vantor_wifi_testing::Bytes;
  const ParseCase kCases[] = {
      {"PRODUCT", 0, -1},
      {"OTA", 1, -1},
      {"UNSPECIFIED", -1, 0},
      {"RESET_MODEM", -1, 1},
      {"RESET_WIFI", -1, 2},
      {"", -1, -1},
      {"RESET_WIFI ", -1, -1},  // trailing blank
      {" OTA", -1, -1},         // leading blank
      {"reset_wifi", -1, -1},   // other case
      {"Ota", -1, -1},
      {"RESET", -1, -1},        // prefix of two names
      {"RESET_WIF", -1, -1},    // prefix of one name
      {"RESET_WIFIX", -1, -1},  // a name plus one character
      {"OTAPRODUCT", -1, -1},   // the packed names of ReleaseType
      {"PRODUCTOTA", -1, -1},
      {"RESET_MODEMRESET_WIFIUNSPECIFIED", -1, -1},
      {"0", -1, -1},  // numbers written as text are no names
      {"1", -1, -1},
      {"2", -1, -1},
      {Bytes("OTA\x00"), -1, -1},  // a name followed by a NUL
      {Bytes("RESET_WIFI\x00"), -1, -1},
  };
  constexpr int kUntouched = 77;
  for (const ParseCase& c : kCases) {
    SCOPED_TRACE("name \"" + c.name + "\" (" + std::to_string(c.name.size()) +
                 " bytes)");
    vantor_wifi_testing::AllocationScope scope;

    auto release = static_cast<FirmwareConfigInfo_ReleaseType>(kUntouched);
    EXPECT_EQ(wifi::FirmwareConfigInfo_ReleaseType_Parse(c.name, &release),
              c.release >= 0);
    EXPECT_EQ(static_cast<int>(release),
              c.release >= 0 ? c.release : kUntouched);

    auto method = static_cast<FirmwareConfigInfo_EnablingMethod>(kUntouched);
    EXPECT_EQ(wifi::FirmwareConfigInfo_EnablingMethod_Parse(c.name, &method),
              c.method >= 0);
    EXPECT_EQ(static_cast<int>(method), c.method >= 0 ? c.method : kUntouched);

    // The class-scope aliases agree.
    auto release2 = static_cast<FirmwareConfigInfo::ReleaseType>(kUntouched);
    auto method2 = static_cast<FirmwareConfigInfo::EnablingMethod>(kUntouched);
    EXPECT_EQ(FirmwareConfigInfo::ReleaseType_Parse(c.name, &release2),
              c.release >= 0);
    EXPECT_EQ(FirmwareConfigInfo::EnablingMethod_Parse(c.name, &method2),
              c.method >= 0);
    EXPECT_EQ(release2, release);
    EXPECT_EQ(method2, method);

    // Parsing looks the caller's string up in place.
    EXPECT_EQ(scope.Count(), 0u);
  }
}

TEST(EnumParseTest, NameAndParseAreInverseOverTheDeclaredRange) {
  static_assert(wifi::FirmwareConfigInfo_ReleaseType_ReleaseType_MIN ==
                    FirmwareConfigInfo::PRODUCT,
                "");
  static_assert(wifi::FirmwareConfigInfo_ReleaseType_ReleaseType_MAX ==
                    FirmwareConfigInfo::OTA,
                "");
  static_assert(wifi::FirmwareConfigInfo_ReleaseType_ReleaseType_ARRAYSIZE == 2,
                "");
  static_assert(wifi::FirmwareConfigInfo_EnablingMethod_EnablingMethod_MIN ==
                    FirmwareConfigInfo::UNSPECIFIED,
                "");
  static_assert(wifi::FirmwareConfigInfo_EnablingMethod_EnablingMethod_MAX ==
                    FirmwareConfigInfo::RESET_WIFI,
                "");
  static_assert(
      wifi::FirmwareConfigInfo_EnablingMethod_EnablingMethod_ARRAYSIZE == 3,
      "");
  static_assert(FirmwareConfigInfo::ReleaseType_MIN == 0 &&
                    FirmwareConfigInfo::ReleaseType_MAX == 1 &&
                    FirmwareConfigInfo::ReleaseType_ARRAYSIZE == 2,
                "");
  static_assert(FirmwareConfigInfo::EnablingMethod_MIN == 0 &&
                    FirmwareConfigInfo::EnablingMethod_MAX == 2 &&
                    FirmwareConfigInfo::EnablingMethod_ARRAYSIZE == 3,
                "");

  // Validity is exactly [MIN, MAX], and on it Parse undoes Name.
  for (int v = FirmwareConfigInfo::ReleaseType_MIN - 1;
       v <= FirmwareConfigInfo::ReleaseType_ARRAYSIZE; ++v) {
    SCOPED_TRACE("ReleaseType " + std::to_string(v));
    const bool valid = v >= FirmwareConfigInfo::ReleaseType_MIN &&
                       v <= FirmwareConfigInfo::ReleaseType_MAX;
    EXPECT_EQ(FirmwareConfigInfo::ReleaseType_IsValid(v), valid);
    FirmwareConfigInfo::ReleaseType parsed = FirmwareConfigInfo::OTA;
    EXPECT_EQ(FirmwareConfigInfo::ReleaseType_Parse(
                  FirmwareConfigInfo::ReleaseType_Name(v), &parsed),
              valid);
    if (valid) {
      EXPECT_EQ(parsed, v);
    }
  }
  for (int v = FirmwareConfigInfo::EnablingMethod_MIN - 1;
       v <= FirmwareConfigInfo::EnablingMethod_ARRAYSIZE; ++v) {
    SCOPED_TRACE("EnablingMethod " + std::to_string(v));
    const bool valid = v >= FirmwareConfigInfo::EnablingMethod_MIN &&
                       v <= FirmwareConfigInfo::EnablingMethod_MAX;
    EXPECT_EQ(FirmwareConfigInfo::EnablingMethod_IsValid(v), valid);
    FirmwareConfigInfo::EnablingMethod parsed = FirmwareConfigInfo::RESET_WIFI;
    EXPECT_EQ(FirmwareConfigInfo::EnablingMethod_Parse(
                  FirmwareConfigInfo::EnablingMethod_Name(v), &parsed),
              valid);
    if (valid) {
      EXPECT_EQ(parsed, v);
    }
  }
}

}  // namespace
