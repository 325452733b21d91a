/*
 * Checks how CPUs are chosen for the guest and main threads and how the threads are then pinned,
 * on a fake machine. The fake topology, allowed CPU set and affinity call replace the system's
 * through a PinSystem of plain function pointers, so they share their state in globals. A test
 * fills g_cpus, has the plan computed with stderr captured, then looks at the plan, the printed
 * line or the recorded affinity calls. A plan is kept once computed, so a test that needs another
 * one installs the PinSystem again first. The last tests use the real system call, the list
 * formatter and the file reader directly.
 */
#include "title/pin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One CPU of a fake machine; -1 is an unreadable topology file.
struct FakeCpu {
  // Core ids count within a package: {0, 0} and {1, 0} are two cores, while two CPUs with equal
  // package and core are SMT siblings.
  int package, core, l3;
};

// The index is the CPU number.
std::vector<FakeCpu> g_cpus;
bool g_affinity_fails = false;
int g_set_result = 0;
std::vector<std::vector<int>> g_set_calls;

// A CPU outside g_cpus reads as -1, like a missing file.
int fake_read(const char* format, int cpu) {
  if (cpu < 0 || cpu >= (int)g_cpus.size()) return -1;
  const FakeCpu& c = g_cpus[cpu];
  if (std::strcmp(format, PIN_PACKAGE_FILE) == 0) return c.package;
  if (std::strcmp(format, PIN_CORE_FILE) == 0) return c.core;
  if (std::strcmp(format, PIN_L3_FILE) == 0) return c.l3;
  return -1;
}

int fake_get(cpu_set_t* set) {
  if (g_affinity_fails) return -1;
  CPU_ZERO(set);
  for (int i = 0; i < (int)g_cpus.size(); ++i) CPU_SET(i, set);
  return 0;
}

int fake_set(const cpu_set_t* set) {
  std::vector<int> cpus;
  for (int i = 0; i < 256; ++i)
    if (CPU_ISSET(i, set)) cpus.push_back(i);
  // The call is recorded before the result is returned, so a refused call appears here too.
  g_set_calls.push_back(cpus);
  return g_set_result;
}

std::vector<int> members(const cpu_set_t& set) {
  std::vector<int> out;
  for (int i = 0; i < 256; ++i)
    if (CPU_ISSET(i, &set)) out.push_back(i);
  return out;
}

class Pin : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VHLW_PIN");
    g_affinity_fails = false;
    g_set_result = 0;
    g_set_calls.clear();
    PinSystem sys = {fake_read, fake_get, fake_set};
    pin_system_set(&sys);
  }
  void TearDown() override { pin_system_set(nullptr); }
  std::string plan() {
    ::testing::internal::CaptureStderr();
    pin_plan();
    return ::testing::internal::GetCapturedStderr();
  }
};

struct TopologyCase {
  const char* name;
  std::vector<FakeCpu> cpus;
  std::vector<int> guest;
  std::vector<int> main;
  int cores;
};

// The expected plans take the group with the most cores, the first seen on a tie. The guest gets
// the first CPU of that group's second core, and main gets the CPUs of its other cores. In the
// first case the cores are {0,1} and {2,3}: guest 2, main 0 and 1, and CPU 3 is left out as the
// guest's sibling.
TEST_F(Pin, PlanOnTopologies) {
  const TopologyCase cases[] = {
      {"SMT siblings numbered together, one L3",
       {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {2}, {0, 1}, 2},
      {"SMT siblings numbered apart, one L3",
       {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}}, {1}, {0, 2}, 2},
      {"L3 groups of 4 and 6 cores: the 6",
       {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 1}, {0, 5, 1}, {0, 6, 1}, {0, 7, 1},
        {0, 8, 1}, {0, 9, 1}},
       {5}, {4, 6, 7, 8, 9}, 6},
      {"L3 groups of 4 and 4: the first seen",
       {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 0}, {0, 5, 0}, {0, 6, 0}, {0, 7, 0}},
       {1}, {0, 2, 3}, 4},
      {"no L3 id: a package is a group",
       {{0, 0, -1}, {0, 1, -1}, {1, 0, -1}, {1, 1, -1}, {1, 2, -1}}, {3}, {2, 4}, 3},
      {"same core ids in two packages are different cores",
       {{0, 0, -1}, {1, 0, -1}}, {}, {}, 0},
      {"unreadable core ids: every CPU its own core",
       {{-1, -1, 0}, {-1, -1, 0}, {-1, -1, 0}}, {1}, {0, 2}, 3},
  };
  for (const TopologyCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_cpus = c.cpus;
    PinSystem sys = {fake_read, fake_get, fake_set};
    // Installing the system again makes the next pin_plan compute from this case's CPUs; without
    // it the previous case's plan would be returned.
    pin_system_set(&sys);
    std::string line = plan();
    const PinPlan* p = pin_plan();
    EXPECT_TRUE(p->computed);
    // A case with 0 cores expects no plan: here each package is a group with a single core, too
    // few for two threads.
    if (c.cores == 0) {
      EXPECT_FALSE(p->available);
      continue;
    }
    ASSERT_TRUE(p->available) << line;
    EXPECT_EQ(members(p->guest), c.guest);
    EXPECT_EQ(members(p->main), c.main);
    EXPECT_EQ(p->cores, c.cores);
  }
}

TEST_F(Pin, PlanLineAndPinningByRole) {
  g_cpus = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}};
  EXPECT_EQ(plan(),
            "[vhlw threads] guest on CPU 2, main on CPUs 0,1 (same L3, 2 cores; VHLW_PIN=0 turns "
            "this off)\n");
  // Role 0 is the main thread and role 1 the guest.
  pin_current_thread(0);
  pin_current_thread(1);
  ASSERT_EQ(g_set_calls.size(), 2u);
  EXPECT_EQ(g_set_calls[0], (std::vector<int>{0, 1}));
  EXPECT_EQ(g_set_calls[1], (std::vector<int>{2}));
}

TEST_F(Pin, SingleCpuIsNotPinned) {
  g_cpus = {{0, 0, 0}};
  EXPECT_EQ(plan(), "[vhlw threads] fewer than 2 cores available: threads not pinned\n");
  pin_current_thread(0);
  pin_current_thread(1);
  EXPECT_TRUE(g_set_calls.empty());
}

TEST_F(Pin, SwitchedOffOrUnreadableAffinityPinsNothing) {
  g_cpus = {{0, 0, 0}, {0, 1, 0}};
  setenv("VHLW_PIN", "0", 1);
  EXPECT_EQ(plan(), "[vhlw threads] VHLW_PIN=0: threads not pinned\n");
  pin_current_thread(1);
  EXPECT_TRUE(g_set_calls.empty());

  unsetenv("VHLW_PIN");
  g_affinity_fails = true;
  PinSystem sys = {fake_read, fake_get, fake_set};
  pin_system_set(&sys);
  // Unlike VHLW_PIN=0, an unreadable affinity prints nothing.
  EXPECT_EQ(plan(), "");
  pin_current_thread(1);
  EXPECT_TRUE(g_set_calls.empty());
}

TEST_F(Pin, RefusedAffinityCallOnlyPrints) {
  g_cpus = {{0, 0, 0}, {0, 1, 0}};
  // Computing the plan first keeps its own line out of the capture below.
  plan();
  g_set_result = -1;
  ::testing::internal::CaptureStderr();
  pin_current_thread(1);
  pin_current_thread(0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[vhlw threads] could not pin the guest thread\n"
            "[vhlw threads] could not pin the main thread\n");
  EXPECT_TRUE(pin_plan()->available);
}

TEST(PinReal, RefusedOrAcceptedSystemCallIsHarmless) {
  // The real system seam: whatever this machine allows, the thread goes on.
  pin_system_set(nullptr);
  ::testing::internal::CaptureStderr();
  pin_current_thread(0);
  ::testing::internal::GetCapturedStderr();
  cpu_set_t all;
  CPU_ZERO(&all);
  for (int i = 0; i < 256; ++i) CPU_SET(i, &all);
  // The call above may have narrowed this thread's CPUs, so they are widened again for the tests
  // that follow in the same process.
  sched_setaffinity(0, sizeof all, &all);
  SUCCEED();
}

TEST(PinFormat, ListStopsBeforeTheBufferRunsShort) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int i = 0; i < 10; ++i) CPU_SET(i, &set);
  char buf[12];
  cpu_list_format(&set, buf, sizeof buf);
  // "0,1,2" and its terminator take 6 of the 12 bytes: the list ends early at a whole number, with
  // room to spare. The full list needs 19 characters and a terminator, which the 64-byte buffer
  // holds.
  EXPECT_STREQ(buf, "0,1,2");
  char big[64];
  cpu_list_format(&set, big, sizeof big);
  EXPECT_STREQ(big, "0,1,2,3,4,5,6,7,8,9");
}

TEST(PinSysfs, MissingFileReadsAsMinusOne) {
  EXPECT_EQ(sysfs_read_int("/nonexistent/cpu%d/x", 0), -1);
}

}  // namespace
