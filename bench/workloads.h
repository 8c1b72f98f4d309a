// SPDX-License-Identifier: BSD-3-Clause
// The three benchmark workloads, built once from a fixed seed so that every
// run and every machine measures the same bytes:
//   small    one record of about 100 bytes: version, name, three firmware
//            versions, two short config files;
//   typical  20 config files of about 2 KiB content, 10 versions;
//   many     2,000 config files of 64-byte content.
// Each is checked before anything is measured: the library and the protozero
// peer must decode its bytes to the same content and write them back byte for
// byte, so a row never times a wrong answer.
#ifndef VANTOR_WIFI_BENCH_WORKLOADS_H_
#define VANTOR_WIFI_BENCH_WORKLOADS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "protozero_peer.h"

namespace vantor_wifi_bench {

struct Workload {
  std::string name;
  // What the bytes encode.
  peer::FirmwareConfigInfo content;
  // The encoding.
  std::string bytes;
  // Messages in one record, nested ones included: the "records" of the
  // records-per-second rate.
  std::size_t records = 0;
  // Every string field's bytes within `bytes`: what any parse must copy.
  std::vector<std::string_view> strings;
};

// The workloads in the order small, typical, many. Built and checked on first
// call; a failed check prints what differs and aborts.
const std::vector<Workload>& Workloads();

}  // namespace vantor_wifi_bench

#endif  // VANTOR_WIFI_BENCH_WORKLOADS_H_
