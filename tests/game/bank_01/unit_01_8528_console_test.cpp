// The routines of $01:8528-$880B on the console core (tests/game/harness.h
// over SnesInit): the window wipe, the display update with its table call,
// the BG1 scroll step with the transfer to the BG2 handlers, the handlers
// and the field position step with its two wraps. Each runs with DB $01
// (hardware registers, handed over) and DB $7E (plain work RAM, native);
// values are asserted on the machine the runs leave, and every scenario's
// native runs are compared with interpreted ones at every boundary. The
// step table of $87E1 is written into the ROM by the tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/console/dma/dma.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

// The step table at $01:90D5 (game data): one (x, y) delta pair per
// direction.
const uint8_t kSteps[] = {0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0xFF, 0x00,
                          0x01, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0xFF};

// Fills the step table one byte at a time. Every scenario built by one() runs this before its own
// setup.
void stand_ins() {
  for (uint32_t i = 0; i < sizeof kSteps; i++) set_rom(0x0190D5 + i, {kSteps[i]});
}

// Builds a scenario with the step table in place. The call argument is true for routines entered
// by JSL and false for those entered by JSR.
Scenario one(std::string_view name, uint32_t target, Call call, uint8_t p, uint8_t db,
             std::function<void()> setup) {
  return scenario(name, target, call, p, db, stand_ins, std::move(setup));
}

// The BG2 handlers find their block through the direct page, so when they are entered without the
// scroll step, D has to point at $1900 already.
Scenario handler(std::string_view name, uint32_t target, uint8_t db, std::function<void()> setup) {
  Scenario k = one(name, target, false, kM1X0, db, std::move(setup));
  k.d = 0x1900;
  return k;
}

// The BG1 half of the block at $1900: the position at +0 and +2, and the step added to it at +8
// and +$0A.
void scroll_block(uint16_t x, uint16_t y, uint16_t dx, uint16_t dy) {
  set_word(0x1900, x);
  set_word(0x1902, y);
  set_word(0x1908, dx);
  set_word(0x190A, dy);
}
// The BG2 half of the same block: the position at +4 and +6, and a second pair of words at +$0C
// and +$0E whose use depends on the handler.
void bg2(uint16_t x2, uint16_t y2, uint16_t aux_x, uint16_t aux_y) {
  set_word(0x1904, x2);
  set_word(0x1906, y2);
  set_word(0x190C, aux_x);
  set_word(0x190E, aux_y);
}

// ---------------------------------------------------------------- values

TEST(Unit01_8528Console, TheClosingStartProgramsTheWindows) {
  for (uint8_t cgw : {0xA3, 0x02}) {
    SCOPED_TRACE((int)cgw);
    Scenario k = one("855F", 0x01855F, false, kM1X0, 0x01, [cgw] {
      // Brightness $0F with bit 7 clear matters here: with $80 the routine ends without reaching a
      // window register.
      g_ram[0x0110] = 0x0F;
      g_ram[0x1A50] = cgw;
    });
    both(k, [cgw] {
      const PpuRegs& r = g_snes->ppu->r;
      // The low nibble comes from $1A50 and the high one is replaced by 5: $A3 gives $53 and $02
      // gives $52.
      EXPECT_EQ(r.cgwsel, (cgw & 0x0F) | 0x50);
      EXPECT_EQ(r.w12sel, 0x22);
      EXPECT_EQ(r.w34sel, 0x22);
      EXPECT_EQ(r.wobjsel, 0x22);
      EXPECT_EQ(r.wh[0], 0x00);
      EXPECT_EQ(r.wh[1], 0xFF);
      EXPECT_EQ(r.wh[2], 0x00);
      EXPECT_EQ(r.wh[3], 0xFF);
      EXPECT_EQ(r.wbglog, 0);
      EXPECT_EQ(r.wobjlog, 0);
      EXPECT_EQ(g_ram[0x0800], 0xFE);
      EXPECT_EQ(g_ram[0x1A45], 3);
      EXPECT_EQ(g_cpu.x, 0x0000);
    });
  }
}

TEST(Unit01_8528Console, TheFrameUpdateProgramsHdmaChannelOneAndTheMosaic) {
  struct Case {
    uint8_t v, mosaic;
  } cases[] = {{0x01, 0x00}, {0x2A, 0x57}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.v);
    Scenario k = one("85DB", 0x0185DB, false, kM1X0, 0x01, [c] {
      // The tested value goes into the high byte of the position word at $080D. The frame then
      // adds the speed at $080F: $2A00 + $0400 = $2E00.
      set_word(0x080D, (uint16_t)(c.v << 8));
      set_word(0x080F, 0x0400);
    });
    both(k, [c] {
      EXPECT_EQ(g_snes->ppu->r.mosaic, c.mosaic);
      const DmaChannel& ch = g_snes->dma->channel[1];
      // Mode 1 writes two neighbouring registers, so a target of $26 feeds the window edges $2126
      // and $2127 from the table at $00:0800. Bit 1 of $0111 stands for channel 1.
      EXPECT_EQ(ch.mode, 1);
      EXPECT_EQ(ch.bAdr, 0x26);
      EXPECT_EQ(ch.aAdr, 0x0800);
      EXPECT_EQ(ch.aBank, 0x00);
      EXPECT_EQ(g_ram[0x0111] & 0x02, 0x02);
      EXPECT_EQ(word(0x080D), (uint16_t)((c.v << 8) + 0x0400));
      EXPECT_EQ(g_cpu.x, 0x0800);
    });
  }
}

// $19A5 = $00 with the wipe running: the scroll step and its handler, the
// OAM address, then the frame update through the table, DB and P restored.
TEST(Unit01_8528Console, TheDisplayUpdateRunsEveryStep) {
  Scenario k = one("8528", 0x018528, true, kM1X0 | 0x01, 0x7E, [] {
    g_ram[0x19A5] = 0x00;
    set_word(0x19A6, 0xFFFF);
    g_ram[0x19F7] = 1;
    g_ram[0x1A45] = 3;
    g_ram[0x1A4C] = 4;  // the fixed position
    set_word(0x1A48, 0x0105);
    // The positions are cut to the size of the map: $01FF + 1 wraps to 0 horizontally, while $0010
    // + 2 = $0012 stays. For BG2, $0345 becomes $0145 and $0123 becomes $23.
    scroll_block(0x01FF, 0x0010, 0x0001, 0x0002);
    bg2(0x0345, 0x0123, 0, 0);
    set_word(0x080D, 0x2A00);
    set_word(0x080F, 0x0400);
  });
  both(k, [] {
    const PpuRegs& r = g_snes->ppu->r;
    EXPECT_EQ(word(0x19A6), 0x0000);
    EXPECT_EQ(g_ram[0x19F7], 0);
    EXPECT_EQ(word(0x1900), 0x0000);
    EXPECT_EQ(r.hofs[0], 0x0000);
    EXPECT_EQ(r.vofs[0], 0x0012);
    EXPECT_EQ(r.hofs[1], 0x0145);
    EXPECT_EQ(r.vofs[1], 0x0023);
    EXPECT_EQ(r.oamaddl, 0x05);
    EXPECT_EQ(r.oamaddh, 0x01);
    EXPECT_EQ(r.mosaic, 0x57) << "the frame update through the table";
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
    EXPECT_EQ(g_cpu.d, 0x0000);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

TEST(Unit01_8528Console, TheFieldStepWrapsBothCoordinates) {
  // Bit 7 of the direction does not count, so $83 takes pair 3, (-1, 0), and x goes from $00 to
  // $1F. Direction 6 is the pair (0, 0): y = $1F is still brought back into the field, to $1F -
  // $10 = $0F.
  struct Case {
    uint8_t dir, x, y, want_x, want_y;
  } cases[] = {{0x83, 0x00, 0x05, 0x1F, 0x05}, {0x01, 0x1F, 0x05, 0x00, 0x05}, {0x06, 0x15, 0x1F, 0x15, 0x0F},
               {0x04, 0x10, 0x0F, 0x11, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.dir);
    Scenario k = one("87E1", 0x0187E1, false, kM1X0 | 0x83, 0x01, [c] {
      g_ram[0x19D7] = c.dir;
      g_ram[0x192D] = c.x;
      g_ram[0x192E] = c.y;
      // The field's width and height. A coordinate that reaches them wraps, as $1F + 1 = $20 does
      // to $00.
      g_ram[0x1924] = 0x20;
      g_ram[0x1925] = 0x10;
    });
    both(k, [c] {
      EXPECT_EQ(g_ram[0x192D], c.want_x);
      EXPECT_EQ(g_ram[0x192E], c.want_y);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x83);
      EXPECT_EQ(g_cpu.a, c.want_y);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

// ---------------------------------------------------------------- differential

void wipes(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t brightness : {0x80, 0x0F}) {
      Scenario k = one("855F " + hex(brightness) + " db " + hex(db), 0x01855F, false, kM1X0, db,
                       [brightness] {
                         g_ram[0x0110] = brightness;
                         g_ram[0x1A50] = 0xA3;
                       });
      // A tier of -1 expects no hand-over. In work RAM the register stores are plain bytes, and
      // with bit 7 of the brightness set the routine ends before its first one; otherwise it stops
      // at $01858F.
      k.tier = brightness & 0x80 || db == 0x7E ? -1 : 0x01858F;
      t.push_back(k);
    }
    Scenario k = one("857B db " + hex(db), 0x01857B, false, kM1X0 | 0x01, db, [] { g_ram[0x1A50] = 0x02; });
    k.tier = db == 0x7E ? -1 : 0x01858F;
    t.push_back(k);
    // The position decides which register store comes first with an I/O bank. $F9A8 is a negative
    // speed: $7AC8 - $0658 = $7470. A position of $8000 or more, as in the last row, takes a path
    // of its own.
    struct Frame {
      uint16_t pos, vel;
      long io_tier;
    } frames[] = {{0x0100, 0x0400, 0x018617}, {0x2A00, 0x0400, 0x018624}, {0x7AC8, 0xF9A8, 0x018624},
                  {0x8120, 0x0658, 0x018657}};
    for (const Frame& f : frames) {
      k = one("85DB " + hex(f.pos) + " db " + hex(db), 0x0185DB, false, kM1X0, db, [f] {
        set_word(0x080D, f.pos);
        set_word(0x080F, f.vel);
        g_ram[0x0111] = 0x40;
        g_ram[0x0811] = 0x80;
        g_ram[0x1A50] = 0x13;
      });
      k.tier = db == 0x7E ? -1 : f.io_tier;
      t.push_back(k);
    }
  }
}

void displays(std::vector<Scenario>& t) {
  // Mode $FF does nothing at all. Modes $7F and $80 leave out the scroll step and stop at $018551,
  // while $00 and $7E stop in it at $018686. The routine works with its own data bank, so one tier
  // serves both entry banks.
  struct Case {
    uint8_t mode, state;
    long tier;
  } cases[] = {{0xFF, 0x03, -1},       {0x7F, 0x00, 0x018551}, {0x80, 0x03, 0x018551},
               {0x00, 0x00, 0x018686}, {0x00, 0x03, 0x018686}, {0x7E, 0x06, 0x018686}};
  for (const Case& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      Scenario k = one("8528 " + hex(c.mode) + " " + hex(c.state) + " db " + hex(db), 0x018528, true,
                       kM1X0 | 0x81, db, [c] {
                         g_ram[0x19A5] = c.mode;
                         g_ram[0x1A45] = c.state;
                         g_ram[0x1A4C] = 0x02;
                         g_ram[0x0110] = 0x0F;
                         set_word(0x19A6, 0x1234);
                         set_word(0x1A48, 0x0100);
                         scroll_block(0x0010, 0x0020, 0x0003, 0xFFFF);
                         set_word(0x080D, 0x3000);
                         set_word(0x080F, 0x0400);
                       });
      k.tier = c.tier;
      t.push_back(k);
    }
}

void scrolls(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t mode : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x86}) {
      Scenario k = one("8673 " + hex(mode) + " db " + hex(db), 0x018673, false, kM1X0, db, [mode] {
        g_ram[0x1A4C] = mode;
        g_ram[0x1A58] = 0x03;
        g_ram[0x1A59] = 0x01;
        scroll_block(0x01FF, 0x00FF, 0x0001, 0x0001);
        bg2(0x0100, 0x0080, 0x0005, 0x0003);
      });
      k.d = 0x2345;
      // With DB $01 the run stops at the first scroll register. With DB $7E those stores are
      // native and the run gets as far as the transfer to the handler at $0186AA.
      k.tier = db == 0x01 ? 0x018686 : 0x0186AA;
      t.push_back(k);
    }
}

void handlers(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    const bool io = db == 0x01;
    // Takes the hand-over expected with an I/O bank only; with DB $7E a handler has to run to its
    // end natively. A null setup is allowed, because scenario() tests it before calling.
    auto add = [&](std::string_view name, uint32_t target, long io_tier, std::function<void()> setup) {
      Scenario k = handler(std::string(name) + " db " + hex(db), target, db, std::move(setup));
      k.tier = io ? io_tier : -1;
      t.push_back(k);
    };
    add("86B5", 0x0186B5, -1, nullptr);
    add("86DC", 0x0186DC, -1, nullptr);
    add("86C8", 0x0186C8, 0x0186CA, [] { scroll_block(0x01AB, 0x00CD, 0, 0); });
    struct Half {
      uint16_t dx, dy, rx, ry;
      long io_tier;
    } halves[] = {{0x0003, 0x0000, 0x0000, 0x0000, 0x01872C}, {0x0003, 0x0001, 0x0003, 0x0000, 0x018701},
                  {0x0001, 0x0003, 0x0000, 0x0000, -1},       {0xFFFF, 0x0002, 0xFFFF, 0x0000, 0x018701}};
    for (const Half& h : halves)
      add("86DD " + hex(h.dx) + " " + hex(h.dy) + " " + hex(h.rx), 0x0186DD, h.io_tier, [h] {
        scroll_block(0, 0, h.dx, h.dy);
        bg2(0x01FE, 0x01FF, h.rx, h.ry);
      });
    // The count at $1A59 decides whether $879F reaches a register: 1 does, at $0187B2, while 2 and
    // 0 end without one. $8736 writes its registers for both counts.
    for (uint8_t count : {0x01, 0x02}) {
      add("8736 " + hex(count), 0x018736, 0x01875F, [count] {
        scroll_block(0x0100, 0x0010, 0, 0);
        bg2(0x0120, 0x00F8, 0x0010, 0xFFFF);
        g_ram[0x1A58] = 0x05;
        g_ram[0x1A59] = count;
      });
      add("879F " + hex(count), 0x01879F, count == 1 ? 0x0187B2 : -1, [count] {
        bg2(0x01FF, 0x00FF, 0x0002, 0x0003);
        g_ram[0x1A58] = 0x00;
        g_ram[0x1A59] = count;
      });
    }
    add("879F 0", 0x01879F, -1, [] { g_ram[0x1A59] = 0; });
    add("877A", 0x01877A, 0x018785, [] { bg2(0x0345, 0x0123, 0, 0); });
  }
}

void field_steps(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t dir : {0x00, 0x03, 0x82, 0x07}) {
      // With the decimal flag in one of them: the additions are decimal.
      const uint8_t p = (uint8_t)(kM1X0 | (dir == 0x82 ? 0x09 : 0xC2));
      Scenario k = one("87E1 " + hex(dir) + " db " + hex(db), 0x0187E1, false, p, db, [dir] {
        g_ram[0x19D7] = dir;
        g_ram[0x192D] = 0x00;
        // Chosen for the decimal case: direction $82 adds 1 to y, and $09 + 1 is $10 in decimal
        // mode but $0A, exactly the height, in binary.
        g_ram[0x192E] = 0x09;
        g_ram[0x1924] = 0x20;
        g_ram[0x1925] = 0x0A;
      });
      k.tier = -1;  // the wraps of the next unit run natively too
      t.push_back(k);
    }
}

TEST(Unit01_8528Console, TheWipeAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  wipes(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit01_8528Console, TheDisplayUpdateAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  displays(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

// The handlers run twice over: behind the scroll step, which sets up D itself, and alone with D
// supplied by the scenario.
TEST(Unit01_8528Console, TheScrollStepAndItsHandlersAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  scrolls(t);
  handlers(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit01_8528Console, TheFieldStepAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  field_steps(t);
  check_all(GAME_LISTING_IMAGE, t, 50);
}

}  // namespace
