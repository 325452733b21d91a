// Assembled test programs run from reset to STP on the flat bus; each stores
// a pass/fail word and results that the test checks.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/exec/cpu/interp.h"
#include "tests/runtime/exec/cpu/interp_test_bus.h"

namespace {

std::vector<uint8_t> read_image(const std::string& name) {
  std::ifstream f(std::string(INTERP_ROM_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Program {
  TestBus bus;
  InterpCpu* cpu = nullptr;
  uint64_t steps = 0;
  explicit Program(const std::string& image, bool also_bank1 = false) {
    std::vector<uint8_t> img = read_image(image);
    EXPECT_EQ(img.size(), 0x8000u) << image;
    bus.load(0x008000, img);
    if (also_bank1) bus.load(0x018000, img);
    cpu = interp_create(&bus, TestBus::read8, TestBus::write8);
    interp_set_brk_report(cpu, false);
    interp_reset(cpu);
  }
  ~Program() { interp_free(cpu); }
  // Runs to STP; `each` may poke the cpu before every step.
  template <typename F>
  void run(F each, uint64_t limit = 1000000) {
    while (!cpu->stopped && steps < limit) {
      each();
      interp_step(cpu);
      ++steps;
    }
    EXPECT_TRUE(cpu->stopped) << "did not reach STP";
  }
  void run() {
    run([] {});
  }
  uint16_t word(uint32_t a) const { return bus.word(a); }
};

TEST(InterpProgram, ArithmeticChecksPass) {
  Program p("interp_arith.sfc");
  p.run();
  EXPECT_EQ(p.word(0x0012), 0) << "first failed check";
  EXPECT_EQ(p.word(0x0010), 0xA55A);
  EXPECT_EQ(p.word(0x0020), 143);   // 13 x 11
  EXPECT_EQ(p.word(0x0022), 142);   // 1000 / 7
  EXPECT_EQ(p.word(0x0024), 6);     // 1000 % 7
  EXPECT_EQ(p.word(0x0026), 5050);  // 1 + ... + 100
  EXPECT_EQ(p.word(0x0028), 0x0000);
  EXPECT_EQ(p.word(0x002A), 0x0003);
}

TEST(InterpProgram, BlockMovesSurviveInterrupts) {
  Program p("interp_blockmove.sfc");
  p.bus.load(0x7F00FE, {0xA1, 0xA2});
  p.bus.load(0x7F0000, {0xA3, 0xA4});
  int raised = 0;
  uint64_t since = 0;
  p.run([&] {
    uint8_t op = p.bus.mem[(uint32_t)p.cpu->pb << 16 | p.cpu->pc];
    bool in_move = (op == 0x54 || op == 0x44) && !p.cpu->i;
    if (in_move && ++since % 5 == 0) {
      p.cpu->irq_pending = 1;
      ++raised;
    }
  });
  EXPECT_EQ(p.word(0x0012), 0) << "first failed check";
  EXPECT_EQ(p.word(0x0010), 0xA55A);
  EXPECT_GT(raised, 5);
  EXPECT_EQ(p.word(0x0014), raised);  // every IRQ taken and returned from
  EXPECT_EQ(p.bus.mem[0x0016], 0x7E); // DB after MVP
  for (int i = 0; i < 64; ++i) {
    uint8_t t = (uint8_t)(i * 37 + 11);
    EXPECT_EQ(p.bus.mem[0x7E2010 + i], t) << i;
    if (i < 16) {
      EXPECT_EQ(p.bus.mem[0x7E2000 + i], t) << i;  // untouched by MVP
    }
  }
  EXPECT_EQ(std::vector<uint8_t>(p.bus.mem.begin() + 0x7E0080, p.bus.mem.begin() + 0x7E0084),
            (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_EQ(p.word(0x0018), 0x0002);  // X wrapped
  EXPECT_EQ(p.word(0x001A), 0x0084);
}

TEST(InterpProgram, StackJuggling) {
  Program p("interp_stack.sfc", true);
  p.run();
  EXPECT_EQ(p.word(0x0012), 0) << "first failed check";
  EXPECT_EQ(p.word(0x0010), 0xA55A);
  EXPECT_EQ(p.bus.mem[0x0020], 1);     // BRK handler ran once
  EXPECT_EQ(p.bus.mem[0x0021], 1);     // COP handler ran once
  EXPECT_EQ(p.bus.mem[0x0022], 0x5A);  // A kept
  EXPECT_EQ(p.word(0x0024), 0x00FF);   // S back at $01FF
  EXPECT_EQ(p.word(0x0026), 120);
  EXPECT_EQ(p.bus.mem[0x0028], 0x01);
  EXPECT_EQ(p.word(0x002A), 0x1FFF);
  EXPECT_EQ(p.word(0x002E), 0xBEEF);
  EXPECT_EQ(p.word(0x0030), 0x4321);
}

// S = $00FF in emulation mode: pushes go to page 1 as the pulls do, so
// every round trip returns to its caller with S at $01FF.
TEST(InterpProgram, EmulationStackStaysInPageOne) {
  Program p("interp_page1.sfc");
  int raised = 0;
  p.run([&] {
    if (p.cpu->waiting && !raised) {
      p.cpu->irq_pending = 1;
      ++raised;
    }
  });
  EXPECT_EQ(p.word(0x0012), 0) << "first failed check";
  EXPECT_EQ(p.word(0x0010), 0xA55A);
  EXPECT_EQ(p.word(0x002A), 0x00FD);  // X low byte of S inside the subroutine: $01FD
  const struct {
    const char* what;
    uint32_t at;
  } cases[] = {{"JSR/RTS", 0x0020}, {"PHA/PLA", 0x0022}, {"BRK/RTI", 0x0024}, {"IRQ/RTI", 0x0026}};
  for (auto c : cases) EXPECT_EQ(p.word(c.at), 0x00FF) << c.what;  // of S = $01FF
  EXPECT_EQ(p.bus.mem[0x0028], 1);  // BRK handler ran once
  EXPECT_EQ(p.bus.mem[0x0029], 1);  // IRQ handler ran once
  EXPECT_EQ(p.bus.mem[0x00FF], 0xC3);
  EXPECT_EQ(p.cpu->s, 0x01FF);
  EXPECT_EQ(p.bus.mem[0x01FF], 0x00);  // PB of the IRQ's frame, the last push at $01FF
}

}  // namespace
