// The recursive global lock, its per-thread nesting and the unlock hook.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/audio/global_lock.h"

static std::atomic<int> g_hook_runs{0};
// The hook the console side provides; defined here it replaces the weak
// reference in the lock.
extern "C" void unlock_hook_run(void) {
  g_hook_runs++;
  EXPECT_EQ(global_lock_depth(), 0);
}

TEST(GlobalLock, NestsAndExcludesOtherThreads) {
  global_lock();
  global_lock();
  EXPECT_EQ(global_lock_depth(), 2);
  std::atomic<bool> got{false};
  std::thread other([&] {
    EXPECT_EQ(global_lock_depth(), 0);
    global_lock();
    got = true;
    global_unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(got.load());
  global_unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(got.load());
  global_unlock();
  other.join();
  EXPECT_TRUE(got.load());
  EXPECT_EQ(global_lock_depth(), 0);
}

TEST(GlobalLock, HookRunsWhenAProducerReleasesItsLastHold) {
  g_hook_runs = 0;
  global_lock();
  global_unlock();
  EXPECT_EQ(g_hook_runs.load(), 0);  // not a producer
  global_lock_set_audio_producer(1);
  global_lock();
  global_lock();
  global_unlock();
  EXPECT_EQ(g_hook_runs.load(), 0);
  global_unlock();
  EXPECT_EQ(g_hook_runs.load(), 1);
  global_lock_set_audio_producer(0);
  EXPECT_EQ(global_lock_depth(), 0);
}
