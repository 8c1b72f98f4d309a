// SPDX-License-Identifier: BSD-3-Clause
// The check that the hand-written peer decodes and writes as the library
// does: on the workloads, on each of them cut short, on pairs of them back to
// back, and on a table of odd and malformed inputs. Run before anything is
// measured; a disagreement prints the input's name and aborts.
#ifndef VANTOR_WIFI_BENCH_PEER_AGREEMENT_H_
#define VANTOR_WIFI_BENCH_PEER_AGREEMENT_H_

#include <vector>

#include "workloads.h"

namespace vantor_wifi_bench {

void CheckHandwrittenPeer(const std::vector<Workload>& workloads);

}  // namespace vantor_wifi_bench

#endif  // VANTOR_WIFI_BENCH_PEER_AGREEMENT_H_
