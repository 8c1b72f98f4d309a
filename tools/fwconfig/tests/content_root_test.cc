// SPDX-License-Identifier: BSD-3-Clause
// content_root_test.cc: content files read below the content root while
// another thread keeps swapping one between a symbolic link and a regular
// file: every read either gets the content or says that the file changed
// while it was read, never a bare system error.

#include "content_root.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "scratch.h"

namespace fwconfig {
namespace {

using ContentRootTest = ScratchTest;

TEST_F(ContentRootTest, ASwapDuringTheLookupIsCalledAChange) {
  Write("real", "content");
  const ContentRoot root(dir_, dir_);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string link = Path("link"), file = Path("file");
    const std::string x = Path("x");
    while (!stop) {
      if (symlink("real", link.c_str()) == 0) rename(link.c_str(), x.c_str());
      Write("file", "content");
      rename(file.c_str(), x.c_str());
    }
  });
  int changed = 0;
  // Until the race has been seen a few times, within a bound.
  for (int i = 0; i < 200000 && changed < 20; ++i) {
    std::string data;
    FileId id;
    std::string problem;
    if (root.Read("x", 1 << 20, &data, &id, &problem)) {
      EXPECT_EQ(data, "content");
    } else if (problem != "\"x\" does not exist") {
      EXPECT_EQ(problem,
                "\"x\" changed while it was read (another process "
                "moved or replaced it)");
      ++changed;
    }
  }
  stop = true;
  swapper.join();
  // valgrind runs one thread at a time, and may never interleave the two.
  if (changed == 0) GTEST_SKIP() << "the race was never seen";
}

}  // namespace
}  // namespace fwconfig
