// SPDX-License-Identifier: BSD-3-Clause
// The hand-written peer must agree with the library, or its rows would time
// a different (and cheaper) job. Agreement: on every input both accept or
// both reject it, and when they accept, the peer's write of what it decoded
// equals the library's write of what it parsed, which is canonical and so
// shows presence, merging, enumeration diversion and unknown fields alike.
// Each input is decoded into fresh structs and into one set of structs that
// every earlier input went through, so that stale state left by the absence
// of a clearing pass would show.
#include "peer_agreement.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "handwritten_peer.h"
#include "wifi_firmware_config_info.pb.h"

namespace vantor_wifi_bench {
namespace {

namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;

// Returns the bytes the peer writes, or a sentence in their place when one of the write checks
// fails. Callers compare the result with an expected encoding, so such a sentence surfaces as a
// mismatch: its first character, 0x3c, is an end-group key, which cannot begin a record.
std::string PeerWrite(const handwritten::FirmwareConfigInfo& info) {
  const std::size_t size = handwritten::EncodedSize(info);
  // One byte more than the capacity passed to Write, so the array has an element even for an empty
  // record, whose size is 0.
  std::unique_ptr<char[]> buffer(new char[size + 1]);
  // The capacity is exactly the computed size, so a size that comes out too small makes Write
  // return nullptr, and one too large leaves `end` short of it.
  char* end = handwritten::Write(info, buffer.get(), size);
  // The null test has to come first, since the subtraction has meaning only for a pointer into the
  // buffer.
  if (end == nullptr || static_cast<std::size_t>(end - buffer.get()) != size) {
    return "<the peer's write disagrees with its size>";
  }
  // One byte short, the write must refuse.
  if (size > 0 && handwritten::Write(info, buffer.get(), size - 1) != nullptr) {
    return "<the peer's write overruns its buffer>";
  }
  // The refused write used the same buffer, so this result relies on the bytes it put there before
  // stopping being those of the full write.
  return std::string(buffer.get(), size);
}

// Empty when they agree, else what differs.
std::string Disagreement(std::string_view input,
                         handwritten::FirmwareConfigInfo* reused) {
  wifi::FirmwareConfigInfo record;
  // ParseFromArray takes its length as an int, so an input has to stay below 2^31 bytes.
  const bool library_ok =
      record.ParseFromArray(input.data(), static_cast<int>(input.size()));
  handwritten::FirmwareConfigInfo fresh;
  // The fresh structs go first, so a report naming the reused ones means that fresh ones agreed on
  // the same input, which points at state kept from earlier inputs.
  for (handwritten::FirmwareConfigInfo* info : {&fresh, reused}) {
    const char* into = info == reused ? "reused" : "fresh";
    const bool peer_ok = handwritten::Decode(input, info);
    if (peer_ok != library_ok) {
      return std::string("into ") + into + " structs the peer " +
             (peer_ok ? "accepts" : "rejects") + " what the library " +
             (library_ok ? "accepts" : "rejects");
    }
    // Contents are compared only for accepted input. After a rejection the structs hold an
    // unspecified part of it, and the reused set carries that part into the next input.
    if (library_ok && PeerWrite(*info) != record.SerializeAsString()) {
      return std::string("into ") + into +
             " structs the peer writes other bytes than the library";
    }
  }
  return {};
}

// Start keys, 7 << 3 | 3 = 0x3b, followed by as many end keys, 7 << 3 | 4 = 0x3c. Groups(2) is 3b
// 3b 3c 3c, so the result is 2 * depth bytes long.
std::string Groups(int depth) {
  // Field 7 as a group, nested `depth` deep.
  return std::string(static_cast<std::size_t>(depth), '\x3b') +
         std::string(static_cast<std::size_t>(depth), '\x3c');
}

// Wraps `fields` as field 6, key 6 << 3 | 2 = 0x32. The bytes are not checked, so a malformed body
// still gets a correct length, and the fault stays inside the nested record.
std::string InConfigFile(const std::string& fields) {
  std::string bytes = "\x32";
  std::size_t n = fields.size();
  // The length goes out as a varint, low seven bits first. The cast drops everything above the low
  // byte: for 200 bytes the loop writes 0xc8 and leaves n at 1, and the line after it writes 0x01.
  for (; n >= 0x80; n >>= 7) bytes += static_cast<char>(n | 0x80);
  bytes += static_cast<char>(n);
  return bytes + fields;
}

struct Case {
  const char* name;
  std::string bytes;
};

// No row states an expected outcome, because the library's verdict is the reference. The depths 99
// to 101 straddle the runtime's default recursion limit of 100; a config file uses up one level,
// so its rows run from 98 to 100.
std::vector<Case> OddInputs() {
  using std::string;
  // Rows with zero bytes need the explicit length, as a string built from a bare literal stops at
  // the first zero; the count must match the literal. Literals are split where a hex digit follows
  // an escape, since "\x01a" would be read as one escape.
  return {
      {"empty", ""},
      {"config_version 150", string("\x08\x96\x01", 3)},
      {"config_version -1, ten bytes",
       string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11)},
      {"config_version, eleven-byte varint",
       string("\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\x81\x01", 12)},
      {"key of field 1 in two bytes", string("\x88\x00\x05", 3)},
      {"key in six bytes", string("\x88\x80\x80\x80\x80\x00\x05", 7)},
      {"release_type OTA", string("\x20\x01", 2)},
      {"release_type 2^32 + 1 is OTA", string("\x20\x81\x80\x80\x80\x10", 6)},
      {"release_type 2 diverted, then files", string("\x20\x02\x32\x00", 4)},
      {"enabling_method -1 diverted",
       string("\x28\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11)},
      {"enabling_method 3 in two bytes, re-encoded in one",
       string("\x28\x83\x00", 3)},
      {"enabling_method RESET_WIFI", string("\x28\x02", 2)},
      {"config_name last wins", string("\x12\x01"
                                       "a"
                                       "\x12\x02"
                                       "bc",
                                       7)},
      {"empty version list", string("\x1a\x00", 2)},
      {"two version lists merge, unknowns between", string("\x1a\x05\x0a\x01"
                                                           "a"
                                                           "\x10\x01"
                                                           "\x38\x02"
                                                           "\x1a\x03\x0a\x01"
                                                           "b",
                                                           14)},
      {"config files with an unknown field between",
       string("\x32\x00\x38\x01\x32\x00", 6)},
      {"config file with its own unknown fields",
       InConfigFile(string("\x0a\x01n\x18\x05\x12\x01"
                           "c\x25"
                           "abcd",
                           13))},
      {"config file, name twice", InConfigFile("\x0a\x01x\x0a\x01y")},
      {"unknown fields of every wire type", string("\x38\x81\x00"
                                                   "\x41"
                                                   "12345678"
                                                   "\x4a\x02"
                                                   "hi"
                                                   "\x55"
                                                   "abcd"
                                                   "\x5b\x60\x01\x5c",
                                                   25)},
      {"unknown field 2^29 - 1", string("\xf8\xff\xff\xff\x0f\x01", 6)},
      {"string field sent as a varint", string("\x10\x05", 2)},
      {"field number 0, length-delimited", string("\x02\x00", 2)},
      {"wire type 6", string("\x3e\x00", 2)},
      {"wire type 7", string("\x3f\x00", 2)},
      {"key of 0", string("\x08\x01\x00\x08\x02", 5)},
      {"end-group key", string("\x08\x01\x0c", 3)},
      {"key of 0 in a config file", InConfigFile(string("\x0a\x00\x00", 3))},
      {"end-group key in a version list", string("\x1a\x01\x0c", 3)},
      {"group ended by another group's key", string("\x3b\x44", 2)},
      {"group never ended", string("\x3b\x08\x01", 3)},
      {"group ended after its record",
       InConfigFile("\x3b") + string("\x3c", 1)},
      {"string longer than the input", string("\x12\x05"
                                              "a",
                                              3)},
      {"config file longer than the input", string("\x32\x05\x0a\x01", 4)},
      {"string longer than its config file", string("\x32\x02\x0a\x05"
                                                    "abcde",
                                                    9)},
      {"length in six bytes", string("\x12\x81\x80\x80\x80\x80\x00", 7)},
      {"length in five bytes", string("\x12\x80\x80\x80\x80\x00", 6)},
      {"length of 2^31", string("\x12\x80\x80\x80\x80\x08", 6)},
      {"fixed64 cut short", string("\x41"
                                   "1234",
                                   5)},
      {"varint cut short", string("\x08\x80", 2)},
      {"key cut short", string("\x80", 1)},
      {"groups 99 deep", Groups(99)},
      {"groups 100 deep", Groups(100)},
      {"groups 101 deep", Groups(101)},
      {"groups 98 deep in a config file", InConfigFile(Groups(98))},
      {"groups 99 deep in a config file", InConfigFile(Groups(99))},
      {"groups 100 deep in a config file", InConfigFile(Groups(100))},
  };
}

// The newline matters: stderr is never fully buffered, so the message is out before abort, which
// need not flush streams.
[[noreturn]] void Disagree(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "hand-written peer, %s: %s\n", what.c_str(),
               why.c_str());
  std::abort();
}

void Expect(const std::string& what, std::string_view input,
            handwritten::FirmwareConfigInfo* reused) {
  const std::string why = Disagreement(input, reused);
  if (!why.empty()) Disagree(what, why);
}

}  // namespace

void CheckHandwrittenPeer(const std::vector<Workload>& workloads) {
  // Declared outside the loops so that state left by each input, rejected ones included, meets the
  // next.
  handwritten::FirmwareConfigInfo reused;
  for (const Workload& w : workloads) {
    Expect("workload " + w.name, w.bytes, &reused);
    handwritten::FirmwareConfigInfo decoded;
    // Stricter than agreement: a workload must already be in the form the peer writes, as its own
    // bytes have to come back.
    if (!handwritten::Decode(w.bytes, &decoded) ||
        PeerWrite(decoded) != w.bytes) {
      Disagree("workload " + w.name, "does not write the bytes back");
    }
    // Cut short at every length on small, at a spread of lengths otherwise.
    const std::size_t step = w.bytes.size() < 256 ? 1 : w.bytes.size() / 61;
    // The step is never 0, as 256 / 61 is 4; 1000 bytes give a step of 16 and 63 cuts. A cut at a
    // field boundary is still a valid record, so the test is for agreement, not rejection.
    for (std::size_t n = 0; n < w.bytes.size(); n += step) {
      Expect("workload " + w.name + " cut to " + std::to_string(n) + " bytes",
             std::string_view(w.bytes).substr(0, n), &reused);
    }
  }
  // Two records back to back merge: names last-win, lists merge, files add.
  for (const Workload& a : workloads) {
    // Covers both orders of each pair, and each workload followed by itself.
    for (const Workload& b : workloads) {
      Expect("workloads " + a.name + " then " + b.name, a.bytes + b.bytes,
             &reused);
    }
  }
  for (const Case& c : OddInputs()) Expect(c.name, c.bytes, &reused);
}

}  // namespace vantor_wifi_bench
