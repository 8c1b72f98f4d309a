// SPDX-License-Identifier: BSD-3-Clause
// A zero-copy input stream over bytes in blocks of a fixed size that counts
// what the parser asks of it, so that a test can hold a parse to the number
// of reads it makes.
#ifndef VANTOR_WIFI_TESTS_TESTING_COUNTING_STREAM_H_
#define VANTOR_WIFI_TESTS_TESTING_COUNTING_STREAM_H_

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstdint>
#include <string>
#include <utility>

namespace vantor_wifi_testing {

class CountingInputStream final
    : public google::protobuf::io::ZeroCopyInputStream {
 public:
  CountingInputStream(const std::string& bytes, int block)
      : in_(bytes.data(), static_cast<int>(bytes.size()), block) {}

  bool Next(const void** data, int* size) override {
    ++nexts_;
    return in_.Next(data, size);
  }
  void BackUp(int count) override {
    ++backups_;
    in_.BackUp(count);
  }
  bool Skip(int count) override { return in_.Skip(count); }
  int64_t ByteCount() const override { return in_.ByteCount(); }

  // Calls of Next(), the last one that found the end included.
  int nexts() const { return nexts_; }
  int backups() const { return backups_; }
  // " next N backup N at N", for a line of a table of outcomes.
  std::string Counts() const {
    return " next " + std::to_string(nexts_) + " backup " +
           std::to_string(backups_) + " at " + std::to_string(ByteCount());
  }

 private:
  google::protobuf::io::ArrayInputStream in_;
  int nexts_ = 0;
  int backups_ = 0;
};

// Merges `record` from `in` through a CodedInputStream, which tracks where
// the parse ended across chunk seams: whether it parsed, and " position N",
// " last 0" when it ended on a key of 0. The coded stream hands back what it
// read ahead when it goes, before this returns, so the counts of `in` are
// final afterwards.
template <typename T>
std::pair<bool, std::string> MergeThroughCodedStream(CountingInputStream* in,
                                                     T* record) {
  google::protobuf::io::CodedInputStream coded(in);
  const bool ok = record->MergePartialFromCodedStream(&coded);
  return {ok, " position " + std::to_string(coded.CurrentPosition()) +
                  (coded.LastTagWas(0) ? " last 0" : "")};
}

}  // namespace vantor_wifi_testing

#endif  // VANTOR_WIFI_TESTS_TESTING_COUNTING_STREAM_H_
