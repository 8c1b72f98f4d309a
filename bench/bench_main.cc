// SPDX-License-Identifier: BSD-3-Clause
// Parse and write throughput of the records, side by side with the physical
// limit (memcpy), a protozero peer and a hand-written peer, on the three
// workloads of workloads.h. Every row reports bytes per second, records per
// second (messages, nested ones included) and heap allocations per operation,
// counted by the replaced operator new over the timed loop only.
//
// Rows, for each workload W:
//   BM_Parse_Memcpy/W                   every string's bytes copied into
//                                       buffers allocated beforehand
//   BM_Parse_Library_Heap/W             into a new heap record each time
//   BM_Parse_Library_Reuse/W            into one record, cleared by the parse
//   BM_Parse_Library_Arena/W            into a record in a new Arena
//   BM_Parse_Library_ArenaInitBlock/W   the same, the Arena starting on a
//                                       block large enough for the record
//   BM_Parse_Protozero_Fresh/W          into new peer structs
//   BM_Parse_Protozero_Reuse/W          into the structs of the last time
//   BM_Parse_Handwritten_Fresh/W        into new hand-written peer structs
//   BM_Parse_Handwritten_Reuse/W        into the structs of the last time
//   BM_Write_Memcpy/W                   the encoded bytes copied
//   BM_Write_CopyFloor/W                every string of a library record
//                                       copied from where the record keeps
//                                       it into one buffer, in wire order:
//                                       the copying any write must do
//   BM_Write_Library_SerializeToArray/W into a buffer allocated beforehand
//   BM_Write_Library_SerializeToString/W into a string whose capacity is kept
//   BM_Write_Protozero/W                sizes, then appends to a string whose
//                                       capacity is kept
//   BM_Write_Handwritten/W              sizes, then writes into a buffer
//                                       allocated beforehand
// Times are wall clock. A failed parse or write aborts the run: a row never
// times a wrong answer.
//
// One flag of our own, --iterations=N, runs every row exactly N iterations,
// once: the CI smoke run uses 1, and bench/run's instruction-count mode runs
// N and 2N under callgrind and takes the difference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "handwritten_peer.h"
#include "peer_agreement.h"
#include "protozero_peer.h"
#include "testing/alloc_counter.h"
#include "wifi_firmware_config_info.pb.h"
#include "workloads.h"

namespace {

namespace pb = ::google::protobuf;
namespace wifi = ::com::vantor::wireless::pellmar::tirel::wifi;
namespace peer = ::vantor_wifi_bench::peer;
namespace handwritten = ::vantor_wifi_bench::handwritten;
using ::vantor_wifi_bench::Workload;
using ::vantor_wifi_testing::AllocationCount;

[[noreturn]] void Fail(const Workload& w, const char* what) {
  std::fprintf(stderr, "workload %s: %s\n", w.name.c_str(), what);
  std::abort();
}

void Report(benchmark::State& state, const Workload& w,
            std::uint64_t allocations) {
  const auto iterations = static_cast<std::int64_t>(state.iterations());
  state.SetBytesProcessed(iterations *
                          static_cast<std::int64_t>(w.bytes.size()));
  state.SetItemsProcessed(iterations * static_cast<std::int64_t>(w.records));
  state.counters["allocs_per_op"] = benchmark::Counter(
      static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// One block as large as all the blocks that an arena grows while parsing the
// workload, plus room for the arena's own header, so the arena never needs
// another.
std::size_t InitialBlockSize(const Workload& w) {
  pb::Arena probe;
  auto* record = pb::Arena::CreateMessage<wifi::FirmwareConfigInfo>(&probe);
  if (!record->ParseFromString(w.bytes)) Fail(w, "arena parse failed");
  return static_cast<std::size_t>(probe.SpaceAllocated()) + 4096;
}

// Google Benchmark's timed loop, `body` once per iteration. The iterators
// are the range-for's, without its loop variable, which nothing reads.
template <typename Body>
[[gnu::always_inline]] inline void Timed(benchmark::State& state, Body body) {
  for (auto it = state.begin(), end = state.end(); it != end; ++it) body();
}

// ----------------------------------------------------------------- parse --

void BM_Parse_Memcpy(benchmark::State& state, const Workload& w) {
  // A buffer per string, as every string field has storage of its own.
  std::vector<std::unique_ptr<char[]>> copies;
  for (std::string_view s : w.strings) {
    copies.emplace_back(new char[s.size() + 1]);
  }
  benchmark::DoNotOptimize(copies.data());
  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    for (std::size_t i = 0; i < copies.size(); ++i) {
      std::memcpy(copies[i].get(), w.strings[i].data(), w.strings[i].size());
    }
    benchmark::ClobberMemory();
  });
  Report(state, w, AllocationCount() - before);
}

enum class Into { kHeap, kReuse, kArena, kArenaInitBlock };

template <Into kInto>
void BM_Parse_Library(benchmark::State& state, const Workload& w) {
  const char* data = w.bytes.data();
  const int size = static_cast<int>(w.bytes.size());

  wifi::FirmwareConfigInfo reused;
  if (kInto == Into::kReuse) {
    // Steady state: the first parse creates the parts that later ones reuse.
    if (!reused.ParseFromArray(data, size)) Fail(w, "parse failed");
  }
  pb::ArenaOptions options;
  std::unique_ptr<char[]> block;
  if (kInto == Into::kArenaInitBlock) {
    options.initial_block_size = InitialBlockSize(w);
    block.reset(new char[options.initial_block_size]);
    options.initial_block = block.get();
  }

  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    if constexpr (kInto == Into::kHeap) {
      wifi::FirmwareConfigInfo record;
      if (!record.ParseFromArray(data, size)) Fail(w, "parse failed");
      benchmark::DoNotOptimize(&record);
    } else if constexpr (kInto == Into::kReuse) {
      if (!reused.ParseFromArray(data, size)) Fail(w, "parse failed");
      benchmark::DoNotOptimize(&reused);
    } else {
      pb::Arena arena(options);
      auto* record = pb::Arena::CreateMessage<wifi::FirmwareConfigInfo>(&arena);
      if (!record->ParseFromArray(data, size)) Fail(w, "parse failed");
      benchmark::DoNotOptimize(record);
    }
  });
  Report(state, w, AllocationCount() - before);
  if (kInto == Into::kReuse && reused.SerializeAsString() != w.bytes) {
    Fail(w, "the reused record does not hold the input");
  }
}

// Whether a peer's reused structs still hold the workload after the loop.
bool Holds(const peer::FirmwareConfigInfo& info, const Workload& w) {
  return info == w.content;
}
bool Holds(const handwritten::FirmwareConfigInfo& info, const Workload& w) {
  std::string out(handwritten::EncodedSize(info), '\0');
  char* end = handwritten::Write(info, &out[0], out.size());
  return end == out.data() + out.size() && out == w.bytes;
}

// A peer's decode into new structs each time, or into the structs of the
// last time.
template <typename Info, bool (*kDecode)(std::string_view, Info*), bool kReuse>
void BM_Parse_Peer(benchmark::State& state, const Workload& w) {
  Info reused;
  if (kReuse && !kDecode(w.bytes, &reused)) Fail(w, "decode failed");

  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    if constexpr (kReuse) {
      if (!kDecode(w.bytes, &reused)) Fail(w, "decode failed");
      benchmark::DoNotOptimize(&reused);
    } else {
      Info info;
      if (!kDecode(w.bytes, &info)) Fail(w, "decode failed");
      benchmark::DoNotOptimize(&info);
    }
  });
  Report(state, w, AllocationCount() - before);
  if (kReuse && !Holds(reused, w)) {
    Fail(w, "the reused structs do not hold the input");
  }
}

template <bool kReuse>
constexpr auto BM_Parse_Protozero =
    BM_Parse_Peer<peer::FirmwareConfigInfo, peer::Decode, kReuse>;
template <bool kReuse>
constexpr auto BM_Parse_Handwritten =
    BM_Parse_Peer<handwritten::FirmwareConfigInfo, handwritten::Decode, kReuse>;

// ----------------------------------------------------------------- write --

void BM_Write_Memcpy(benchmark::State& state, const Workload& w) {
  std::unique_ptr<char[]> buffer(new char[w.bytes.size()]);
  benchmark::DoNotOptimize(buffer.get());
  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    std::memcpy(buffer.get(), w.bytes.data(), w.bytes.size());
    benchmark::ClobberMemory();
  });
  Report(state, w, AllocationCount() - before);
}

// A heap record holding the workload, to write from.
std::unique_ptr<wifi::FirmwareConfigInfo> Record(const Workload& w) {
  auto record = std::make_unique<wifi::FirmwareConfigInfo>();
  if (!record->ParseFromString(w.bytes)) Fail(w, "parse failed");
  return record;
}

// The strings of a record, where it keeps them, in wire order; empty ones
// have nothing to copy.
std::vector<std::string_view> RecordStrings(
    const wifi::FirmwareConfigInfo& record) {
  std::vector<std::string_view> strings;
  const auto add = [&strings](std::string_view s) {
    if (!s.empty()) strings.push_back(s);
  };
  if (record.has_config_name()) add(record.config_name());
  if (record.has_vendor_firmware_versions()) {
    const wifi::FirmwareVersionList& list = record.vendor_firmware_versions();
    for (const std::string& version : list.versions()) add(version);
    add(list.unknown_fields());
  }
  for (const wifi::ConfigFile& file : record.config_files()) {
    if (file.has_name()) add(file.name());
    if (file.has_content()) add(file.content());
    add(file.unknown_fields());
  }
  add(record.unknown_fields());
  return strings;
}

void BM_Write_CopyFloor(benchmark::State& state, const Workload& w) {
  const std::unique_ptr<wifi::FirmwareConfigInfo> record = Record(w);
  const std::vector<std::string_view> strings = RecordStrings(*record);
  std::size_t total = 0;
  for (std::string_view s : strings) total += s.size();
  std::unique_ptr<char[]> buffer(new char[total]);
  benchmark::DoNotOptimize(buffer.get());
  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    char* out = buffer.get();
    for (std::string_view s : strings) {
      std::memcpy(out, s.data(), s.size());
      out += s.size();
    }
    benchmark::ClobberMemory();
  });
  Report(state, w, AllocationCount() - before);
}

void BM_Write_Library_SerializeToArray(benchmark::State& state,
                                       const Workload& w) {
  const std::unique_ptr<wifi::FirmwareConfigInfo> record = Record(w);
  const int size = static_cast<int>(w.bytes.size());
  std::unique_ptr<char[]> buffer(new char[w.bytes.size()]);
  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    if (!record->SerializeToArray(buffer.get(), size)) Fail(w, "write failed");
    benchmark::ClobberMemory();
  });
  Report(state, w, AllocationCount() - before);
  if (std::memcmp(buffer.get(), w.bytes.data(), w.bytes.size()) != 0) {
    Fail(w, "SerializeToArray wrote other bytes");
  }
}

void BM_Write_Library_SerializeToString(benchmark::State& state,
                                        const Workload& w) {
  const std::unique_ptr<wifi::FirmwareConfigInfo> record = Record(w);
  std::string out;
  // The first write gives the string the capacity that later ones keep.
  if (!record->SerializeToString(&out)) Fail(w, "write failed");
  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    if (!record->SerializeToString(&out)) Fail(w, "write failed");
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  });
  Report(state, w, AllocationCount() - before);
  if (out != w.bytes) Fail(w, "SerializeToString wrote other bytes");
}

void BM_Write_Protozero(benchmark::State& state, const Workload& w) {
  std::string out;
  peer::Encode(w.content, &out);
  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    peer::Encode(w.content, &out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  });
  Report(state, w, AllocationCount() - before);
  if (out != w.bytes) Fail(w, "the peer wrote other bytes");
}

void BM_Write_Handwritten(benchmark::State& state, const Workload& w) {
  handwritten::FirmwareConfigInfo info;
  if (!handwritten::Decode(w.bytes, &info)) Fail(w, "decode failed");
  std::unique_ptr<char[]> buffer(new char[w.bytes.size()]);
  const std::uint64_t before = AllocationCount();
  Timed(state, [&] {
    if (handwritten::Write(info, buffer.get(), w.bytes.size()) == nullptr) {
      Fail(w, "write failed");
    }
    benchmark::ClobberMemory();
  });
  Report(state, w, AllocationCount() - before);
  if (std::memcmp(buffer.get(), w.bytes.data(), w.bytes.size()) != 0) {
    Fail(w, "the hand-written peer wrote other bytes");
  }
}

// ------------------------------------------------------------ registration --

using Row = void (*)(benchmark::State&, const Workload&);

struct NamedRow {
  const char* name;
  Row row;
};

constexpr NamedRow kRows[] = {
    {"BM_Parse_Memcpy", BM_Parse_Memcpy},
    {"BM_Parse_Library_Heap", BM_Parse_Library<Into::kHeap>},
    {"BM_Parse_Library_Reuse", BM_Parse_Library<Into::kReuse>},
    {"BM_Parse_Library_Arena", BM_Parse_Library<Into::kArena>},
    {"BM_Parse_Library_ArenaInitBlock",
     BM_Parse_Library<Into::kArenaInitBlock>},
    {"BM_Parse_Protozero_Fresh", BM_Parse_Protozero<false>},
    {"BM_Parse_Protozero_Reuse", BM_Parse_Protozero<true>},
    {"BM_Parse_Handwritten_Fresh", BM_Parse_Handwritten<false>},
    {"BM_Parse_Handwritten_Reuse", BM_Parse_Handwritten<true>},
    {"BM_Write_Memcpy", BM_Write_Memcpy},
    {"BM_Write_CopyFloor", BM_Write_CopyFloor},
    {"BM_Write_Library_SerializeToArray", BM_Write_Library_SerializeToArray},
    {"BM_Write_Library_SerializeToString", BM_Write_Library_SerializeToString},
    {"BM_Write_Protozero", BM_Write_Protozero},
    {"BM_Write_Handwritten", BM_Write_Handwritten},
};

void RegisterRows(std::int64_t iterations) {
  for (const Workload& w : vantor_wifi_bench::Workloads()) {
    benchmark::AddCustomContext("workload." + w.name,
                                std::to_string(w.bytes.size()) + " bytes, " +
                                    std::to_string(w.records) + " records, " +
                                    std::to_string(w.strings.size()) +
                                    " strings");
    for (const NamedRow& r : kRows) {
      const std::string name = std::string(r.name) + "/" + w.name;
      const Row row = r.row;
      const Workload* workload = &w;
      benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
          name.c_str(),
          [row, workload](benchmark::State& state) { row(state, *workload); });
      b->UseRealTime();
      if (iterations > 0) b->Iterations(iterations);
    }
  }
}

// Takes --iterations=N out of the arguments; 0 when it is absent.
std::int64_t TakeIterationsFlag(int* argc, char** argv) {
  static constexpr char kFlag[] = "--iterations=";
  std::int64_t iterations = 0;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], kFlag, sizeof(kFlag) - 1) == 0) {
      char* end = nullptr;
      iterations = std::strtoll(argv[i] + sizeof(kFlag) - 1, &end, 10);
      if (*end != '\0' || iterations < 1) {
        std::fprintf(stderr, "%s: --iterations wants a positive count\n",
                     argv[0]);
        std::exit(2);
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return iterations;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t iterations = TakeIterationsFlag(&argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterRows(iterations);
  vantor_wifi_bench::CheckHandwrittenPeer(vantor_wifi_bench::Workloads());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
