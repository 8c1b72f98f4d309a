// SPDX-License-Identifier: BSD-3-Clause
// Seeded construction and cross-checking of the benchmark workloads.
#include "workloads.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <protozero/pbf_reader.hpp>
#include <utility>

#include "wifi_firmware_config_info.pb.h"

namespace vantor_wifi_bench {
namespace {

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

// splitmix64: a fixed, portable sequence (the standard distributions differ
// between standard libraries, so they would change the bytes per platform).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // Each call steps the state by an odd constant, so with unsigned wraparound it passes through
  // all 2^64 values before repeating. The shifts and multiplies only mix the returned copy and
  // never feed back into the state.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // Uniform enough in [lo, hi] for workload shapes.
  std::size_t Between(std::size_t lo, std::size_t hi) {
    // Needs lo <= hi, and a range short of the full type, or the divisor wraps to 0. Between(8,
    // 16) takes Next() % 9, which is 0 to 8, and returns 8 to 16. Equal bounds still use up one
    // draw.
    return lo + static_cast<std::size_t>(Next() % (hi - lo + 1));
  }

  std::string Text(std::size_t n) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(n, '\0');
    // sizeof counts the terminating zero: 37 - 1 leaves the 36 letters and digits, so no zero byte
    // gets into the text.
    for (char& c : s) c = kAlphabet[Next() % (sizeof(kAlphabet) - 1)];
    return s;
  }

  // Config file contents are binary blobs.
  std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(Next() & 0xFF);
    return s;
  }

 private:
  std::uint64_t state_;
};

// Gives 7 to 9 characters, from "1.0.100" to "12.9.9999".
std::string Version(Random& random) {
  return std::to_string(random.Between(1, 12)) + "." +
         std::to_string(random.Between(0, 9)) + "." +
         std::to_string(random.Between(100, 9999));
}

// Fills the fields the three workloads share and leaves the two enums and the config files to the
// caller. The name is the six characters of the prefix plus name_length, so 12 for Small and 24
// for Typical.
peer::FirmwareConfigInfo Header(Random& random, std::size_t name_length,
                                std::size_t versions) {
  peer::FirmwareConfigInfo info;
  info.config_version = static_cast<std::int32_t>(random.Between(1, 100));
  info.config_name = "fwcfg-" + random.Text(name_length);
  // Engages the optional before the loop dereferences it. With versions == 0 the list would still
  // be present, only empty.
  info.vendor_firmware_versions.emplace();
  for (std::size_t i = 0; i < versions; ++i) {
    info.vendor_firmware_versions->versions.push_back(Version(random));
  }
  return info;
}

peer::FirmwareConfigInfo Small(Random& random) {
  peer::FirmwareConfigInfo info = Header(random, 6, 3);
  info.release_type = peer::ReleaseType::kOta;
  info.enabling_method = peer::EnablingMethod::kResetWifi;
  for (int i = 0; i < 2; ++i) {
    // The reference is used only until the next emplace_back, which may move the elements.
    peer::ConfigFile& file = info.config_files.emplace_back();
    file.name = "cfg-" + random.Text(2) + ".ini";
    file.content = random.Bytes(random.Between(8, 16));
  }
  return info;
}

peer::FirmwareConfigInfo Typical(Random& random) {
  peer::FirmwareConfigInfo info = Header(random, 18, 10);
  // Zero is a value like any other here: assigning it makes the field present, which differs from
  // leaving it unset.
  info.release_type = peer::ReleaseType::kProduct;
  info.enabling_method = peer::EnablingMethod::kResetModem;
  for (int i = 0; i < 20; ++i) {
    peer::ConfigFile& file = info.config_files.emplace_back();
    file.name = "board/" + random.Text(8) + ".bin";
    // 2048 bytes give or take 256, so the lengths vary while the average stays near 2 KiB.
    file.content = random.Bytes(random.Between(1792, 2304));
  }
  return info;
}

peer::FirmwareConfigInfo Many(Random& random) {
  peer::FirmwareConfigInfo info = Header(random, 10, 3);
  info.release_type = peer::ReleaseType::kOta;
  info.enabling_method = peer::EnablingMethod::kResetModem;
  for (int i = 0; i < 2000; ++i) {
    peer::ConfigFile& file = info.config_files.emplace_back();
    char name[16];
    // The last name is "cal/1999.bin", 12 characters and a terminator, which fits the 16 bytes. A
    // longer pattern would be cut short by snprintf.
    std::snprintf(name, sizeof(name), "cal/%04d.bin", i);
    file.name = name;
    file.content = random.Bytes(64);
  }
  return info;
}

// The library's record as peer content, to compare the two decoders.
peer::FirmwareConfigInfo FromRecord(const wifi::FirmwareConfigInfo& record) {
  // Each singular field is copied only when its has_ function says so. An absent field thus stays
  // disengaged and cannot pass for one that was set to its default.
  peer::FirmwareConfigInfo info;
  if (record.has_config_version())
    info.config_version = record.config_version();
  if (record.has_config_name()) info.config_name = record.config_name();
  if (record.has_vendor_firmware_versions()) {
    peer::FirmwareVersionList& list = info.vendor_firmware_versions.emplace();
    const wifi::FirmwareVersionList& from = record.vendor_firmware_versions();
    list.versions.assign(from.versions().begin(), from.versions().end());
    list.unknown_fields = from.unknown_fields();
  }
  if (record.has_release_type()) {
    // The cast goes by number, so both enums must give the same meaning the same value. The cast
    // of enabling_method below relies on this too.
    info.release_type = static_cast<peer::ReleaseType>(record.release_type());
  }
  if (record.has_enabling_method()) {
    info.enabling_method =
        static_cast<peer::EnablingMethod>(record.enabling_method());
  }
  for (const wifi::ConfigFile& from : record.config_files()) {
    peer::ConfigFile& file = info.config_files.emplace_back();
    if (from.has_name()) file.name = from.name();
    if (from.has_content()) file.content = from.content();
    file.unknown_fields = from.unknown_fields();
  }
  info.unknown_fields = record.unknown_fields();
  return info;
}

// Collects the string fields of a message, recursing into the nested ones
// (FirmwareConfigInfo fields 3 and 6); every other length-delimited field of
// the schema is a string.
void CollectStrings(protozero::pbf_reader reader, bool top_level,
                    std::vector<std::string_view>* strings) {
  // Every branch must consume the field's value, by skip, get_message or get_view, before next()
  // is called again.
  while (reader.next()) {
    if (reader.wire_type() != protozero::pbf_wire_type::length_delimited) {
      reader.skip();
    } else if (top_level && (reader.tag() == 3 || reader.tag() == 6)) {
      // The sub-reader covers the same bytes, so nothing is copied. Passing false keeps the
      // recursion one level deep: inside a nested message, 3 and 6 are not treated as messages.
      CollectStrings(reader.get_message(), false, strings);
    } else {
      const protozero::data_view view = reader.get_view();
      strings->emplace_back(view.data(), view.size());
    }
  }
}

[[noreturn]] void CheckFailed(const Workload& w, const char* what) {
  std::fprintf(stderr, "workload %s: %s\n", w.name.c_str(), what);
  std::abort();
}

// The bytes come from the peer's own encoder, so the library is the independent judge and goes
// first: parse, compare content, write back. The peer then decodes the same bytes and encodes its
// own result, which tests its decoder as well as its encoder.
void Check(const Workload& w) {
  wifi::FirmwareConfigInfo record;
  if (!record.ParseFromString(w.bytes))
    CheckFailed(w, "the library's parse failed");
  if (!(FromRecord(record) == w.content)) {
    CheckFailed(w, "the library's parse differs from the content");
  }
  if (record.ByteSizeLong() != w.bytes.size() ||
      record.SerializeAsString() != w.bytes) {
    CheckFailed(w, "the library does not write the bytes back");
  }
  peer::FirmwareConfigInfo decoded;
  if (!peer::Decode(w.bytes, &decoded))
    CheckFailed(w, "the peer's decode failed");
  if (!(decoded == w.content)) {
    CheckFailed(w, "the peer's decode differs from the content");
  }
  std::string encoded;
  peer::Encode(decoded, &encoded);
  if (encoded != w.bytes)
    CheckFailed(w, "the peer does not write the bytes back");
}

// Encodes from w.content, because the parameter has been moved from by then. The workload is
// returned only if Check did not abort.
Workload Make(const char* name, peer::FirmwareConfigInfo content) {
  Workload w;
  w.name = name;
  w.content = std::move(content);
  peer::Encode(w.content, &w.bytes);
  // One for the outer record, one for the version list if present, and one per config file: 1 + 1
  // + 20 = 22 for typical, 2002 for many.
  w.records = 1 + (w.content.vendor_firmware_versions ? 1 : 0) +
              w.content.config_files.size();
  Check(w);
  return w;
}

// One generator runs through all three workloads, so each starts where the previous one's draws
// ended. Adding a draw to Small, or reordering these statements, changes the bytes of the later
// workloads.
std::vector<Workload> Build() {
  Random random(0x5EED'F1E1'C0F1'6000u);
  std::vector<Workload> workloads;
  workloads.push_back(Make("small", Small(random)));
  workloads.push_back(Make("typical", Typical(random)));
  workloads.push_back(Make("many", Many(random)));
  // The views point into the bytes, so they are taken where the bytes stay.
  for (Workload& w : workloads) {
    // Growing the vector moves its elements, and a short string keeps its characters inside the
    // object, so views taken before the last push_back could dangle.
    CollectStrings(protozero::pbf_reader{w.bytes.data(), w.bytes.size()}, true,
                   &w.strings);
  }
  // Returning the vector hands over its storage or builds it in place. The elements do not move,
  // and the views stay valid.
  return workloads;
}

}  // namespace

// The static is initialised once, even with concurrent first callers. The vector is never deleted,
// so the reference and the views inside it last until the process ends.
const std::vector<Workload>& Workloads() {
  static const std::vector<Workload>* workloads =
      new std::vector<Workload>(Build());
  return *workloads;
}

}  // namespace vantor_wifi_bench
