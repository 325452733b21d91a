// The slice frame driver for game variants on test images: the boot policy,
// the field's slices and their cap, interrupts in emulation mode, and the
// V-IRQ replayed while the picture is drawn line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/console/snes.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/frame_driver/variant_driver.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

// The tests that boot an image run whole fields with fd::field and then read counters that the
// image's own loop and interrupt handlers keep in work RAM, so the guest program reports what was
// executed. Differences between two readings, not absolute values, tell what a single field did.
// The CPU, the bridge, the machine and the boot policy are globals shared by the tests, so a
// policy is set before the first field, which consumes it, and the fixture undoes all of it
// afterwards.
constexpr uint32_t kMain = 0x10, kNmi = 0x12, kIrq = 0x14;
// Master clocks in one field: 262 lines of 1364 clocks make 357368.
constexpr uint64_t kField = 357368;

// Zero means that nothing is recorded yet, so it must be cleared before each run that is to be
// observed.
uint32_t g_first_pc;
void note_first(uint32_t pc, uint8_t, uint8_t) {
  if (!g_first_pc) g_first_pc = pc;
}

class VariantDriverTest : public ::testing::Test {
 protected:
  // gtest also runs this after a failed ASSERT, so a hook or policy left by a broken test can't
  // reach the next one.
  void TearDown() override {
    g_bridge.pc_hook = nullptr;
    frame_driver_set_boot_policy(nullptr);
    fd::stop();
  }
  void boot(const char* name, const char* id = "variant-test") {
    rom = fd::image(name);
    ASSERT_FALSE(rom.empty()) << name;
    ASSERT_TRUE(fd::start(rom, variant_ops_build(id)));
  }
  // Little-endian word from bank $00, where file offset 0 appears at $8000: word(0xFFFC) joins
  // rom[0x7FFC] and rom[0x7FFD]. Addresses below $8000 would index outside the image.
  uint32_t word(uint16_t address) const { return rom[address - 0x8000] | rom[address - 0x8000 + 1] << 8; }
  std::vector<uint8_t> rom;
};

TEST_F(VariantDriverTest, RecordAroundTheDriver) {
  const GameOps* ops = variant_ops_build(nullptr);
  EXPECT_STREQ(ops->id, "variant");
  EXPECT_EQ(ops->run_one_frame, frame_driver_run);
  EXPECT_EQ(ops->render_frame, frame_driver_slice_render);
  EXPECT_EQ(ops->on_attach, frame_driver_run_reset);
  EXPECT_STREQ(ops->save_prefix, "save");
  EXPECT_EQ(ops->after_reset, nullptr);
  EXPECT_STREQ(variant_ops_build("hard-mode")->id, "hard-mode");
  // This relies on the call just before it, because the id outlives the call that set it.
  EXPECT_STREQ(variant_ops_build("")->id, "hard-mode") << "an empty name keeps the previous id";
  EXPECT_EQ(std::string(variant_ops_build(std::string(80, 'x').c_str())->id).size(), 63u);
}

TEST_F(VariantDriverTest, BootPolicyPokesAndEntry) {
  BootPolicy two{};
  // The two pokes reach work RAM by different routes, bank $7E and its mirror at the bottom of
  // bank $00, and are checked in the same g_ram array.
  two.pokes[0] = {0x7E1000, 0x5A};
  two.pokes[1] = {0x001001, 0xA5};
  two.poke_count = 2;
  BootPolicy none{};
  for (const bool with_policy : {true, false}) {
    rom = fd::image("fd_busy");
    const std::vector<uint8_t> loop = {0xE6, 0x10, 0x80, 0xFC};  // inc MAIN_COUNT; bra main
    const uint32_t main = 0x8000u + (uint32_t)(std::search(rom.begin(), rom.end(), loop.begin(), loop.end()) - rom.begin());
    BootPolicy p = with_policy ? two : none;
    if (with_policy) p.boot_entry = main;
    frame_driver_set_boot_policy(&p);
    boot("fd_busy");
    // Cleared after the start but before the first field, so the values found later can only come
    // from that field.
    g_ram[0x1000] = g_ram[0x1001] = 0;
    g_first_pc = 0;
    g_bridge.pc_hook = note_first;
    testing::internal::CaptureStderr();
    fd::field();
    const std::string err = testing::internal::GetCapturedStderr();
    g_bridge.pc_hook = nullptr;
    char line[96];
    snprintf(line, sizeof line, "[frame-driver] boot policy: 2 poke(s), entry $%06X\n", main);
    if (with_policy) {
      EXPECT_EQ(g_first_pc, main);
      EXPECT_EQ(g_ram[0x1000], 0x5A);
      EXPECT_EQ(g_ram[0x1001], 0xA5);
      // Equal first and last positions mean at most one occurrence; the next check rules out that
      // both are npos.
      EXPECT_EQ(err.find(line), err.rfind(line));
      EXPECT_NE(err.find(line), std::string::npos) << err;
    } else {
      EXPECT_EQ(g_first_pc, word(0xFFFC));
      EXPECT_EQ(g_ram[0x1000], 0);
      EXPECT_EQ(err.find("boot policy"), std::string::npos) << err;
    }
    testing::internal::CaptureStderr();
    fd::field();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("boot policy"), std::string::npos)
        << "only the first field boots";
    fd::stop();
  }
}

TEST_F(VariantDriverTest, PokeCountIsKeptToEight) {
  BootPolicy p{};
  p.poke_count = 12;
  p.boot_entry = 0x008000;
  frame_driver_set_boot_policy(&p);
  EXPECT_EQ(frame_driver_boot_policy().poke_count, 8u);
  EXPECT_EQ(frame_driver_boot_policy().boot_entry, 0x008000u);
  frame_driver_set_boot_policy(nullptr);
  EXPECT_EQ(frame_driver_boot_policy().poke_count, 0u);
  EXPECT_EQ(frame_driver_boot_policy().boot_entry, 0u);
}

TEST_F(VariantDriverTest, AFieldIsOneFieldOfClocks) {
  boot("fd_busy");
  fd::field();
  const uint64_t start = g_cpu.master;
  const uint16_t passes = fd::wram16(kMain);
  fd::field();
  EXPECT_GE(g_cpu.master, start + kField);
  EXPECT_LT(g_cpu.master, start + kField + 200);
  // Tested for inequality because the 16-bit counter may wrap.
  EXPECT_NE(fd::wram16(kMain), passes);
}

TEST_F(VariantDriverTest, AFieldThatNeedsMoreThan64SlicesEndsEarly) {
  boot("fd_cut");  // an IRQ line that never drops: every slice ends in the handler
  fd::field();
  const uint64_t start = g_cpu.master;
  const uint16_t irqs = fd::wram16(kIrq);
  fd::field();
  // The cast keeps the difference right when the counter wraps: 0x0010 - 0xFFF0 gives 0x20.
  EXPECT_EQ((uint16_t)(fd::wram16(kIrq) - irqs), 64);
  EXPECT_LT(g_cpu.master, start + kField) << "the clock is not advanced to the field's end";
}

TEST_F(VariantDriverTest, EmulationModeInterruptsReturnWhereTheyCameFrom) {
  boot("fd_emul");
  for (int f = 0; f < 6; f++) fd::field();
  EXPECT_EQ(g_ram[kNmi], 5);
  EXPECT_EQ(g_ram[kMain], 5);
  EXPECT_EQ(g_cpu.flag_e, 1);
  // An interrupt in emulation mode pushes three bytes, without the bank, so a return that pulled a
  // different number would leave S off its start value.
  EXPECT_EQ(g_cpu.s, 0x01FF);
}

TEST_F(VariantDriverTest, TheVIrqRunsOnceJustBeforeItsLineIsDrawn) {
  boot("fd_split");  // V-IRQ at line 100 scrolls BG1 by 64; the NMI scrolls it back
  for (int f = 0; f < 3; f++) fd::field();
  // Read after the last field, so the one IRQ counted below must have run during the drawing.
  const uint16_t irqs = fd::wram16(kIrq);
  fd::render();
  EXPECT_EQ((uint16_t)(fd::wram16(kIrq) - irqs), 1);
  // Row = line - 1: line 99 is drawn before the handler, line 100 after.
  bool differs_above = false, shifted_below = true;
  // Stopping at 192 keeps x + 64 within the 256 pixels of a line.
  for (int x = 0; x < 192; x++) {
    // Row 98 must not repeat every 64 pixels, or the comparison below would hold without any
    // scrolling.
    differs_above |= fd::pixel(x, 98) != fd::pixel(x + 64, 98);
    shifted_below &= fd::pixel(x, 99) == fd::pixel(x + 64, 98);
  }
  EXPECT_TRUE(differs_above);
  EXPECT_TRUE(shifted_below);
  EXPECT_EQ(g_snes->irqFlag, 0);
}

}  // namespace
