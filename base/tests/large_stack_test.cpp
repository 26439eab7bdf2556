#include "base/large_stack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// Each level keeps a buffer alive so that the recursion needs far more than
// a default 8 MB stack.
int Recurse(int depth) {
  volatile char buffer[4096];
  buffer[0] = static_cast<char>(depth);
  if (depth == 0) return buffer[0];
  return Recurse(depth - 1) + 1 + (buffer[0] & 0);
}

}  // namespace

TEST(LargeStackTest, DeepRecursionFits) {
  int result = 0;
  RunOnLargeStack([&] { result = Recurse(20000); });  // about 80 MB of frames
  EXPECT_EQ(result, 20000);
}

TEST(LargeStackTest, ExceptionsReachTheCaller) {
  EXPECT_THROW(RunOnLargeStack([] { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(LargeStackTest, RunsOnTheCallersThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id inside;
  int nested = 0;
  RunOnLargeStack([&] {
    inside = std::this_thread::get_id();
    RunOnLargeStack([&] { nested = Recurse(100); });  // already on a large stack: runs directly
  });
  EXPECT_EQ(inside, caller);
  EXPECT_EQ(nested, 100);
  // And again afterwards, with a fresh stack.
  int result = 0;
  RunOnLargeStack([&] { result = Recurse(5000); });
  EXPECT_EQ(result, 5000);
}
