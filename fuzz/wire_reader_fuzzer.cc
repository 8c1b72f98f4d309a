// SPDX-License-Identifier: BSD-3-Clause
// wire_reader_fuzzer: fwconfig's wire reader, which only explains bytes,
// must agree with the runtime that judges them. Two properties on any
// input:
//   1. Every field the reader reads whole, the runtime's CodedInputStream +
//      WireFormatLite::SkipField reads with the same key and ends at the
//      same offset; when the reader reaches the end cleanly, so does the
//      runtime.
//   2. The reader reaches the end cleanly exactly when a record parses the
//      bytes (ConfigFile, whose fields and unknown fields are all kept).
// Where the reader stops early, the records' parser is the judge (2):
// CodedInputStream reads keys and lengths of up to ten bytes, the records'
// parser only five, so the two runtime readers differ there.

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "wifi_firmware_config_info.pb.h"
#include "wire.h"

namespace {

namespace pb = ::google::protobuf;
using pb::internal::WireFormatLite;

[[noreturn]] void Broken(const char* property) {
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fwconfig::WireReader reader(bytes);
  pb::io::CodedInputStream input(data, static_cast<int>(size));
  fwconfig::WireField field;
  while (reader.Next(&field)) {
    const uint32_t tag = input.ReadTag();
    if (tag != WireFormatLite::MakeTag(
                   static_cast<int>(field.number),
                   static_cast<WireFormatLite::WireType>(field.type))) {
      Broken("same key");
    }
    if (!WireFormatLite::SkipField(&input, tag)) Broken("runtime skips it");
    if (static_cast<size_t>(input.CurrentPosition()) != reader.offset()) {
      Broken("same end of field");
    }
  }
  const fwconfig::WireStop stop = reader.stop();
  if (stop == fwconfig::WireStop::kEnd &&
      (input.ReadTag() != 0 || !input.ConsumedEntireMessage())) {
    Broken("runtime at the end too");
  }

  ::com::vantor::wireless::pellmar::tirel::wifi::ConfigFile record;
  if (record.ParseFromArray(data, static_cast<int>(size)) !=
      (stop == fwconfig::WireStop::kEnd)) {
    Broken("clean end exactly when the record parses");
  }
  return 0;
}
