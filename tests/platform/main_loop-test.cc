// Workers reach the main loop only through it, in order, never on their own
// thread, and a wait gives up when nobody runs the loop.
#include "platform/main_loop.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qiv {
namespace {

using namespace std::chrono_literals;

// Runs the default main context on this thread until done() or 10 s.
template <class Done>
bool Iterate(Done done) {
  const gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
  return done();
}

TEST(MainLoopTest, WorkersCallsRunOnTheLoopThreadInOrder) {
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<int> off_loop{0};
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) {
      RunOnMainLoop([&, i] {
        if (std::this_thread::get_id() != loop_thread) ++off_loop;
        order.push_back(i);
      });
    }
  });
  worker.join();
  ASSERT_TRUE(Iterate([&] { return order.size() == 5; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(off_loop, 0);
}

TEST(MainLoopTest, AWaitGetsTheAnswerOrGivesUpAndNeverRunsOnTheWorker) {
  const std::thread::id loop_thread = std::this_thread::get_id();
  // Answered while the loop turns.
  std::atomic<bool> answered{false};
  std::thread asking([&] {
    int value = 0;
    answered = RunOnMainLoopAndWait([&] { value = 42; }, 10s) && value == 42;
  });
  Iterate([&] { return answered.load(); });
  asking.join();
  EXPECT_TRUE(answered);

  // Nobody turns the loop: the wait ends, and the call stays queued for the
  // loop instead of running on the worker.
  auto ran_on = std::make_shared<std::thread::id>();
  bool in_time = true;
  std::thread waiting(
      [&] { in_time = RunOnMainLoopAndWait([ran_on] { *ran_on = std::this_thread::get_id(); }, 200ms); });
  waiting.join();
  EXPECT_FALSE(in_time);
  EXPECT_EQ(*ran_on, std::thread::id());
  ASSERT_TRUE(Iterate([&] { return *ran_on != std::thread::id(); }));
  EXPECT_EQ(*ran_on, loop_thread);
}

TEST(MainLoopTest, OnTheLoopThreadAWaitRunsAtOnce) {
  ASSERT_TRUE(g_main_context_acquire(nullptr));
  bool ran = false;
  EXPECT_TRUE(RunOnMainLoopAndWait([&] { ran = true; }, 0ms));
  EXPECT_TRUE(ran);
  g_main_context_release(nullptr);
}

}  // namespace
}  // namespace qiv
