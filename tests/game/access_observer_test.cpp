// The timed bus's access observer as generated code meets it: the inline
// fast paths report every byte they touch while an observer is installed,
// with the same clocks as without one, and go back to the fast path when it
// is removed; untimed peeks are never reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/fake_machine.h"

namespace {

using Seen = std::tuple<uint32_t, uint8_t, int>;  // address, value, is_write
std::vector<Seen> g_seen;
void see(void* user, uint32_t address, uint8_t value, int is_write) {
  EXPECT_EQ(user, &g_seen);
  g_seen.push_back({address, value, is_write});
}

class AccessObserver : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_reset();
    g_seen.clear();
    for (uint32_t i = 0; i < 0x20000; i++) g_ram[i] = (uint8_t)(i * 7 + 1);
  }
  void TearDown() override { bus_set_access_observer(nullptr, nullptr); }
};

// One of each access form generated code makes, with the bytes each reports.
struct Form {
  const char* name;
  void (*run)();
  std::vector<Seen> seen;
};
const Form kForms[] = {
    {"read8", [] { rh_read8(&g_cpu, 0x7E1234); }, {{0x7E1234, (0x1234 * 7 + 1) & 0xFF, 0}}},
    {"write8", [] { rh_write8(&g_cpu, 0x000100, 0x5A); }, {{0x000100, 0x5A, 1}}},
    {"read16", [] { rh_read16(&g_cpu, 0x7F0010); },
     {{0x7F0010, (0x10010 * 7 + 1) & 0xFF, 0}, {0x7F0011, (0x10011 * 7 + 1) & 0xFF, 0}}},
    {"write16", [] { rh_write16(&g_cpu, 0x7E2000, 0xBEEF); }, {{0x7E2000, 0xEF, 1}, {0x7E2001, 0xBE, 1}}},
    // The second byte carries into the next bank ...
    {"write16 carry", [] { rh_write16(&g_cpu, 0x7EFFFF, 0x1234); }, {{0x7EFFFF, 0x34, 1}, {0x7F0000, 0x12, 1}}},
    // ... except for direct-page and stack words, which wrap in bank 0.
    {"write16 dp wrap", [] { rh_write16_d(&g_cpu, 0xFFFF, 0x1234); }, {{0x00FFFF, 0x34, 1}, {0x000000, 0x12, 1}}},
    {"push16", [] { g_cpu.s = 0x01F0; rh_push16(&g_cpu, 0xA1B2); }, {{0x0001F0, 0xA1, 1}, {0x0001EF, 0xB2, 1}}},
};

TEST_F(AccessObserver, FastPathsReportEveryByteAtTheSameCost) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    SetUp();
    uint64_t m0 = g_cpu.master;
    f.run();
    uint64_t plain = g_cpu.master - m0;
    EXPECT_TRUE(g_seen.empty());

    SetUp();
    bus_set_access_observer(see, &g_seen);
    m0 = g_cpu.master;
    f.run();
    EXPECT_EQ(g_cpu.master - m0, plain);
    EXPECT_EQ(g_seen, f.seen);
    bus_set_access_observer(nullptr, nullptr);
  }
}

TEST_F(AccessObserver, PeeksAreNotReportedAndRemovalRestoresTheFastPath) {
  bus_set_access_observer(see, &g_seen);
  EXPECT_NE(g_bus_hot.pacelog, 0);
  bus_read8(&g_cpu, 0x00, 0x0100);
  EXPECT_TRUE(g_seen.empty());
  bus_set_access_observer(nullptr, nullptr);
  if (!getenv("QUILLON_PACELOG")) {
    EXPECT_EQ(g_bus_hot.pacelog, 0);
  }
  rh_write8(&g_cpu, 0x7E0100, 1);
  EXPECT_TRUE(g_seen.empty());
}

}  // namespace
