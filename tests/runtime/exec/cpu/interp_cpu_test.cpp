// Multi-step behaviour of the interpreter: interrupts, WAI/STP, round trips,
// block moves, bus access order, the operand override, the state block, the
// statistics, and the agreement of every opcode with the shared table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/exec/cpu/interp.h"
#include "runtime/exec/cpu/opcode_table.h"
#include "runtime/state/state_stream.h"
#include "tests/runtime/exec/cpu/interp_test_bus.h"

namespace {

// Runs short hand-assembled programs through interp_step and checks registers, memory, cycle
// counts and the order of bus accesses against expected values. A test usually builds a Fixture,
// picks native or emulation mode, loads code at the program counter, steps, and then asserts. The
// cpu reaches memory only through the bus callbacks, so the bus must outlive it; here it is
// declared first and the destructor frees the cpu before the bus goes. The statistics and the
// operand override are reached without a cpu handle, so tests compare counter differences and must
// remove the override when done.
struct Fixture {
  TestBus bus;
  InterpCpu* cpu;
  Fixture() {
    // Every vector word points to $C0xx with the vector's own low byte, so pc after an entry tells
    // which vector was fetched: $FFEA holds $C0EA, $FFFC holds $C0FC.
    for (uint32_t v = 0xFFE0; v < 0x10000; v += 2) bus.load(v, {(uint8_t)v, 0xC0});
    cpu = interp_create(&bus, TestBus::read8, TestBus::write8);
    interp_set_brk_report(cpu, false);
    cpu->s = 0x01FF;
    cpu->pc = 0x8000;
  }
  ~Fixture() { interp_free(cpu); }
  void native(uint8_t p) {
    cpu->e = 0;
    interp_unpack_p(cpu, p);
  }
  void emulation(uint8_t p) {
    cpu->e = 1;
    interp_unpack_p(cpu, p);
  }
};

// ---- interrupts -----------------------------------------------------------

struct EntryCase {
  const char* name;
  bool emulation;
  bool nmi;
  uint8_t pb;
  uint8_t p;
  uint16_t vector;
};

TEST(InterpInterrupt, EntryPushesPbPcPAndVectorsNativeStyleInBothModes) {
  // The emulation rows expect the same vectors as the native ones, $FFEA for NMI and $FFEE for
  // IRQ, and the same four-byte frame including PB.
  const EntryCase cases[] = {
      {"native NMI", false, true, 0x12, PM | PX | PD | PC, 0xC0EA},
      {"native IRQ", false, false, 0x12, PD | PN, 0xC0EE},
      {"emulation NMI", true, true, 0x00, 0x30 | PD | PC, 0xC0EA},
      {"emulation IRQ", true, false, 0x00, 0x30 | PZ, 0xC0EE},
  };
  for (const EntryCase& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture f;
    if (k.emulation)
      f.emulation(k.p);
    else
      f.native(k.p);
    f.cpu->pb = k.pb;
    f.cpu->pc = 0x3456;
    if (k.nmi)
      f.cpu->nmi_pending = 1;
    else
      f.cpu->irq_pending = 1;
    uint64_t executed = interp_executed_count();
    uint8_t p = interp_pack_p(f.cpu);
    EXPECT_EQ(interp_step(f.cpu), 8);
    // An interrupt entry takes a step of its own and costs 8 cycles, but does not count as an
    // executed instruction.
    EXPECT_EQ(interp_executed_count(), executed);
    // The stack grows down from $01FF: PB, pc high, pc low, P. Four pushes leave S at $01FB.
    EXPECT_EQ(f.bus.mem[0x01FF], k.pb);
    EXPECT_EQ(f.bus.mem[0x01FE], 0x34);
    EXPECT_EQ(f.bus.mem[0x01FD], 0x56);
    EXPECT_EQ(f.bus.mem[0x01FC], p);
    EXPECT_EQ(f.cpu->s, 0x01FB);
    EXPECT_EQ(f.cpu->pc, k.vector);
    EXPECT_EQ(f.cpu->pb, 0);
    EXPECT_EQ(f.cpu->i, 1);
    EXPECT_EQ(f.cpu->dflag, 0);
    EXPECT_EQ(f.cpu->nmi_pending, 0);
    EXPECT_EQ(f.cpu->irq_pending, 0);
  }
}

TEST(InterpInterrupt, IrqWaitsForIClearAndNmiGoesFirst) {
  Fixture f;
  f.native(PM | PX | PI);
  f.bus.load(0x8000, {0xA9, 0x42, 0x58, 0xEA});  // LDA #$42; CLI; NOP
  f.cpu->irq_pending = 1;
  EXPECT_EQ(interp_step(f.cpu), 2);  // masked: LDA runs
  EXPECT_EQ(f.cpu->a & 0xFF, 0x42);
  EXPECT_EQ(f.cpu->irq_pending, 1);
  EXPECT_EQ(interp_step(f.cpu), 2);  // CLI
  f.cpu->nmi_pending = 1;
  EXPECT_EQ(interp_step(f.cpu), 8);
  EXPECT_EQ(f.cpu->pc, 0xC0EA);
  EXPECT_EQ(f.cpu->irq_pending, 1);  // still requested; I is now set
  // LDA # takes two bytes and CLI one, so the interrupted pc is $8000 + 3, the NOP that has not
  // run yet.
  EXPECT_EQ(f.bus.word(0x01FD), 0x8003);  // the pushed pc
}

TEST(InterpInterrupt, WaiIdlesUntilARequest) {
  // WAI released by an IRQ with I set: execution resumes after WAI, the
  // request stays pending.
  {
    Fixture f;
    f.native(PM | PX | PI);
    f.bus.load(0x8000, {0xCB, 0xA9, 0x42});  // WAI; LDA #$42
    EXPECT_EQ(interp_step(f.cpu), 3);
    EXPECT_EQ(f.cpu->waiting, 1);
    uint64_t executed = interp_executed_count();
    // While waiting, a step costs one cycle, leaves pc just past the WAI and does not add to the
    // executed count.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(interp_step(f.cpu), 1);
    EXPECT_EQ(interp_executed_count(), executed);
    EXPECT_EQ(f.cpu->pc, 0x8001);
    f.cpu->irq_pending = 1;
    // The waking step also runs the next instruction: the 2 cycles are those of the LDA, with none
    // added for leaving the wait.
    EXPECT_EQ(interp_step(f.cpu), 2);
    EXPECT_EQ(f.cpu->a & 0xFF, 0x42);
    EXPECT_EQ(f.cpu->waiting, 0);
    EXPECT_EQ(f.cpu->irq_pending, 1);
  }
  // With I clear the IRQ is taken and returns to the instruction after WAI.
  {
    Fixture f;
    f.native(PM | PX);
    f.bus.load(0x8000, {0xCB, 0xEA});
    interp_step(f.cpu);
    f.cpu->irq_pending = 1;
    EXPECT_EQ(interp_step(f.cpu), 8);
    EXPECT_EQ(f.cpu->pc, 0xC0EE);
    // WAI is one byte long, so the pushed return address is $8001.
    EXPECT_EQ(f.bus.word(0x01FD), 0x8001);
    EXPECT_EQ(f.cpu->waiting, 0);
  }
  // An NMI wakes it at once, whatever I.
  {
    Fixture f;
    f.native(PM | PX | PI);
    f.bus.load(0x8000, {0xCB, 0xEA});
    interp_step(f.cpu);
    f.cpu->nmi_pending = 1;
    EXPECT_EQ(interp_step(f.cpu), 8);
    EXPECT_EQ(f.cpu->pc, 0xC0EA);
    EXPECT_EQ(f.cpu->waiting, 0);
  }
}

TEST(InterpInterrupt, StoppedCpuReturnsOneForeverUntilReset) {
  Fixture f;
  f.native(PM | PX);
  f.bus.load(0x8000, {0xDB, 0xEA});
  EXPECT_EQ(interp_step(f.cpu), 3);
  EXPECT_EQ(f.cpu->stopped, 1);
  uint64_t executed = interp_executed_count();
  // Unlike WAI, STP ignores both requests: pc and S must stay put over the next five steps.
  f.cpu->nmi_pending = 1;
  f.cpu->irq_pending = 1;
  for (int k = 0; k < 5; ++k) EXPECT_EQ(interp_step(f.cpu), 1);
  EXPECT_EQ(f.cpu->pc, 0x8001);
  EXPECT_EQ(f.cpu->s, 0x01FF);
  EXPECT_EQ(interp_executed_count(), executed);
  interp_reset(f.cpu);
  EXPECT_EQ(f.cpu->stopped, 0);
  // Reset fetches pc from the vector at $FFFC, which the fixture points to $C0FC.
  EXPECT_EQ(f.cpu->pc, 0xC0FC);
}

// Emulation-mode round trips: BRK and the interpreter's own IRQ entry push
// four bytes, and RTI pulls four.
TEST(InterpInterrupt, EmulationModeBrkAndIrqRoundTripThroughRti) {
  for (bool irq : {false, true}) {
    SCOPED_TRACE(irq ? "IRQ" : "BRK");
    Fixture f;
    f.emulation(0x30 | PC | PN);
    // In the IRQ case the NOP is only the interrupted instruction. In the BRK case $77 is the
    // signature byte that follows the opcode.
    f.bus.load(0x8000, {irq ? (uint8_t)0xEA : (uint8_t)0x00, 0x77, 0xEA});
    f.bus.load(0xC0EE, {0x40});  // IRQ handler: RTI
    f.bus.load(0xC0FE, {0x40});  // BRK handler: RTI
    uint8_t p = interp_pack_p(f.cpu);
    if (irq) f.cpu->irq_pending = 1;
    EXPECT_EQ(interp_step(f.cpu), irq ? 8 : 7);
    // In emulation mode BRK goes through $FFFE while the IRQ entry uses $FFEE, so the two need
    // separate RTI handlers.
    EXPECT_EQ(f.cpu->pc, irq ? 0xC0EE : 0xC0FE);
    EXPECT_EQ(f.cpu->s, 0x01FB);
    // Bit 4 is set in the pushed P for the IRQ as well as for BRK, so a handler cannot tell them
    // apart by it.
    EXPECT_EQ(f.bus.mem[0x01FC] & 0x10, 0x10);
    EXPECT_EQ(interp_step(f.cpu), 7);
    // IRQ returns to the instruction it held up, at $8000. BRK returns past its opcode and
    // signature byte, at $8002.
    EXPECT_EQ(f.cpu->pc, irq ? 0x8000 : 0x8002);
    EXPECT_EQ(f.cpu->pb, 0);
    EXPECT_EQ(f.cpu->s, 0x01FF);
    EXPECT_EQ(interp_pack_p(f.cpu), p);
    EXPECT_EQ(f.cpu->e, 1);
  }
}

TEST(InterpInterrupt, BrkReportPrintsAtMostEightLinesPerProcess) {
  Fixture f;
  interp_set_brk_report(f.cpu, true);
  f.native(PM | PX);
  // The native BRK vector $FFE6 leads to $C0E6, where this code sits, so each step executes
  // another BRK at the same address.
  f.bus.load(0xC0E6, {0x00, 0x00});  // handler: BRK again
  f.cpu->pb = 0x00;
  f.cpu->pc = 0xC0E6;
  testing::internal::CaptureStderr();
  // Ten BRKs against a cap of eight. If the cap is per process, as the test's name has it, an
  // earlier test that reports BRKs in the same process would use up lines and break the count.
  for (int k = 0; k < 10; ++k) interp_step(f.cpu);
  std::string out = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (char ch : out) lines += ch == '\n';
  EXPECT_EQ(lines, 8u);
  // The reported sp is $01FF, the value before the first BRK pushes its frame.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "[brk] architectural BRK at $00:C0E6 (m=1 x=1 e=0 sp=$01FF) -- vectoring; a guest "
            "that reaches BRK is off the rails\n");
  interp_set_brk_report(nullptr, true);  // ignored
}

// ---- block moves ---------------------------------------------------------------

TEST(InterpBlockMove, MvnInterruptedByIrqResumesAndCompletes) {
  Fixture f;
  f.native(PM);  // 16-bit index
  // The destination bank comes first in the encoding: $7E is the target and $7F the source.
  f.bus.load(0x8000, {0x54, 0x7E, 0x7F, 0xEA});  // MVN $7F -> $7E
  f.bus.load(0xC0EE, {0x40});                    // RTI
  f.bus.load(0x7F1000, {1, 2, 3, 4, 5});
  // A holds the byte count minus one, and the move ends when it wraps to $FFFF.
  f.cpu->a = 4;  // five bytes
  f.cpu->x = 0x1000;
  f.cpu->y = 0x2000;
  EXPECT_EQ(interp_step(f.cpu), 7);
  EXPECT_EQ(interp_step(f.cpu), 7);
  // A step moves one byte and leaves pc on the MVN until the last byte, which is what lets an
  // interrupt come between two bytes.
  EXPECT_EQ(f.cpu->pc, 0x8000);
  f.cpu->irq_pending = 1;
  EXPECT_EQ(interp_step(f.cpu), 8);
  EXPECT_EQ(f.bus.word(0x01FD), 0x8000);  // resumes at the MVN
  int steps = 0;
  // The step limit keeps a move that never finishes from hanging the test.
  while (f.cpu->pc != 0x8003 && steps < 20) {
    interp_step(f.cpu);
    ++steps;
  }
  // Two bytes went before the IRQ. RTI is the first step here, then bytes three to five follow,
  // and the last of them moves pc to $8003.
  EXPECT_EQ(steps, 4);  // RTI + three more bytes
  for (int k = 0; k < 5; ++k) EXPECT_EQ(f.bus.mem[0x7E2000 + k], k + 1);
  EXPECT_EQ(f.bus.mem[0x7E2005], 0);
  EXPECT_EQ(f.cpu->a, 0xFFFF);
  EXPECT_EQ(f.cpu->x, 0x1005);
  EXPECT_EQ(f.cpu->y, 0x2005);
  EXPECT_EQ(f.cpu->db, 0x7E);
}

// ---- bus access order -------------------------------------------------------------

std::vector<TestBus::Access> data_accesses(const TestBus& bus) {
  std::vector<TestBus::Access> out;
  for (const auto& a : bus.log)
    if ((a.address >> 16) == 0x7E) out.push_back(a);
  return out;
}

TEST(InterpBus, WordAccessesGoLowThenHighAndRmwWritesHighFirst) {
  struct OrderCase {
    const char* name;
    std::vector<uint8_t> code;
    std::vector<TestBus::Access> want;
  };
  // The memory word is $12FF, so the changes reach both bytes: INC gives $1300 and ASL gives
  // $25FE. Both read low then high, but write the high byte first.
  const OrderCase cases[] = {
      {"LDA abs", {0xAD, 0x00, 0x10}, {{'r', 0x7E1000, 0xFF}, {'r', 0x7E1001, 0x12}}},
      {"STA abs", {0x8D, 0x00, 0x10}, {{'w', 0x7E1000, 0xCD}, {'w', 0x7E1001, 0xAB}}},
      {"INC abs",
       {0xEE, 0x00, 0x10},
       {{'r', 0x7E1000, 0xFF}, {'r', 0x7E1001, 0x12}, {'w', 0x7E1001, 0x13}, {'w', 0x7E1000, 0x00}}},
      {"ASL abs",
       {0x0E, 0x00, 0x10},
       {{'r', 0x7E1000, 0xFF}, {'r', 0x7E1001, 0x12}, {'w', 0x7E1001, 0x25}, {'w', 0x7E1000, 0xFE}}},
  };
  for (const OrderCase& k : cases) {
    SCOPED_TRACE(k.name);
    Fixture f;
    f.native(PX);
    // The absolute operand $1000 takes its bank from DB, which puts the data at $7E1000, away from
    // the code.
    f.cpu->db = 0x7E;
    f.cpu->a = 0xABCD;
    f.bus.load(0x8000, k.code);
    f.bus.load(0x7E1000, {0xFF, 0x12});
    f.bus.logging = true;
    interp_step(f.cpu);
    EXPECT_EQ(data_accesses(f.bus), k.want);
  }
}

// Adds word callbacks to the byte bus, so one handle serves both kinds. Clearing `handle` makes
// them decline, and the cpu then has to use the byte callbacks.
struct WordBus : TestBus {
  int reads16 = 0, writes16 = 0;
  bool handle = true;
  std::vector<bool> high_first;
  // The two byte addresses come separately, and nothing here assumes that hi is lo + 1. Returning
  // false declines the access, and must happen before anything is counted or stored.
  static bool read16(void* h, uint32_t lo, uint32_t hi, uint16_t* out) {
    WordBus* b = static_cast<WordBus*>(h);
    if (!b->handle) return false;
    ++b->reads16;
    *out = (uint16_t)(b->mem[lo] | b->mem[hi] << 8);
    return true;
  }
  static bool write16(void* h, uint32_t lo, uint32_t hi, uint16_t v, bool high_first) {
    WordBus* b = static_cast<WordBus*>(h);
    if (!b->handle) return false;
    ++b->writes16;
    // Records the order the cpu asked for. The bytes are stored the same way whatever its value.
    b->high_first.push_back(high_first);
    b->mem[lo] = (uint8_t)v;
    b->mem[hi] = (uint8_t)(v >> 8);
    return true;
  }
};

TEST(InterpBus, WordCallbacksTakeWordAccessesWhenTheyHandleThem) {
  for (bool handle : {true, false}) {
    SCOPED_TRACE(handle ? "handled" : "declined");
    WordBus bus;
    bus.handle = handle;
    InterpCpu* cpu = interp_create(&bus, TestBus::read8, TestBus::write8);
    cpu->read16 = WordBus::read16;
    cpu->write16 = WordBus::write16;
    cpu->e = 0;
    interp_unpack_p(cpu, PX);
    cpu->pc = 0x8000;
    cpu->s = 0x01FF;
    // LDA $1000; INC $1002; STA $1004
    bus.load(0x8000, {0xAD, 0x00, 0x10, 0xEE, 0x02, 0x10, 0x8D, 0x04, 0x10});
    // The words are $1234 at $1000 and $00FF at $1002, so INC has to carry into the high byte to
    // give $0100. DB is not set here, so the data addresses rely on interp_create leaving it 0.
    bus.load(0x1000, {0x34, 0x12, 0xFF, 0x00});
    for (int k = 0; k < 3; ++k) interp_step(cpu);
    EXPECT_EQ(cpu->a, 0x1234);
    EXPECT_EQ(bus.word(0x1002), 0x0100);
    EXPECT_EQ(bus.word(0x1004), 0x1234);
    if (handle) {
      // LDA and INC read one word each, INC and STA write one each. The 16-bit operands of the
      // three instructions are not counted, so they do not come through read16.
      EXPECT_EQ(bus.reads16, 2);
      EXPECT_EQ(bus.writes16, 2);
      // INC writes high byte first as a read-modify-write, the plain store STA low byte first.
      EXPECT_EQ(bus.high_first, (std::vector<bool>{true, false}));
    } else {
      EXPECT_EQ(bus.reads16, 0);
      EXPECT_EQ(bus.writes16, 0);
    }
    interp_free(cpu);
  }
}

// ---- operand override ----------------------------------------------------------------

uint32_t g_seen_insn, g_seen_bank;
// insn is the full 24-bit address of the instruction, and bank is its bank shifted into place,
// $7E0000 for $7E8000. Declining leaves *value alone and the operand comes from memory.
bool override_at_7e8000(uint32_t insn, uint16_t* value, uint32_t bank) {
  g_seen_insn = insn;
  g_seen_bank = bank;
  if (insn != 0x7E8000) return false;
  *value = 0x1234;
  return true;
}

TEST(InterpOverride, ImmediateOperandTakesTheOverrideForOneInstruction) {
  Fixture f;
  f.native(PM | PX);  // 8-bit first
  f.cpu->pb = 0x7E;
  f.bus.load(0x7E8000, {0xA9, 0x99, 0xA9, 0x77});  // LDA #$99; LDA #$77
  interp_set_operand_override(override_at_7e8000);
  interp_step(f.cpu);
  EXPECT_EQ(g_seen_insn, 0x7E8000u);
  EXPECT_EQ(g_seen_bank, 0x7E0000u);
  // The override supplies 16 bits, $1234, and an 8-bit LDA takes the low byte $34.
  EXPECT_EQ(f.cpu->a & 0xFF, 0x34);
  // The live override belongs to the step that made it.
  EXPECT_EQ(interp_read8(f.cpu, 0x7E8001), 0x34);
  interp_step(f.cpu);
  EXPECT_EQ(g_seen_insn, 0x7E8002u);
  EXPECT_EQ(f.cpu->a & 0xFF, 0x77);
  // The override was never written to the bus: once another instruction has run, the address reads
  // its loaded byte $99 again.
  EXPECT_EQ(interp_read8(f.cpu, 0x7E8001), 0x99);

  // 16-bit operand.
  f.native(PX);
  f.cpu->pc = 0x8000;
  f.bus.load(0x7E8000, {0xA9, 0x99, 0x88});
  interp_step(f.cpu);
  EXPECT_EQ(f.cpu->a, 0x1234);
  EXPECT_EQ(f.cpu->pc, 0x8003);
  // The hook takes no cpu, so it would stay in force for later tests if left set. The same LDA
  // then loads $8899 from memory.
  interp_set_operand_override(nullptr);
  f.cpu->pc = 0x8000;
  interp_step(f.cpu);
  EXPECT_EQ(f.cpu->a, 0x8899);
}

// ---- decimal mode against plain decimal arithmetic -----------------------------

unsigned to_bcd(unsigned v, int digits) {
  unsigned out = 0;
  for (int k = 0; k < digits; ++k, v /= 10) out |= (v % 10) << (4 * k);
  return out;
}

TEST(InterpDecimal, ValidBcdOperandsGiveDecimalSumsAndDifferences) {
  Fixture f;
  // 8 bits: every pair of two-digit values, both carries, ADC and SBC.
  for (unsigned a = 0; a < 100; ++a)
    for (unsigned b = 0; b < 100; ++b)
      for (unsigned carry = 0; carry < 2; ++carry)
        for (bool sub : {false, true}) {
          // The step changes the flags and pc, so both are set again for each combination.
          f.native(PM | PX | PD | (carry ? PC : 0));
          f.cpu->a = (uint16_t)to_bcd(a, 2);
          f.cpu->pc = 0x8000;
          f.bus.load(0x8000, {sub ? (uint8_t)0xE9 : (uint8_t)0x69, (uint8_t)to_bcd(b, 2)});
          interp_step(f.cpu);
          // For SBC a clear carry means a borrow, so it takes off one more: 5 - 7 gives -2 with
          // carry set and -3 with it clear.
          int r = sub ? (int)a - (int)b - (1 - (int)carry) : (int)(a + b + carry);
          // Adding 100 keeps the remainder non-negative, as r is at least 0 - 99 - 1 = -100. For
          // example -2 becomes 98, expected as $98 with carry clear.
          unsigned want = to_bcd((unsigned)((r + 100) % 100), 2);
          unsigned want_c = sub ? r >= 0 : r >= 100;
          ASSERT_EQ(f.cpu->a, want) << a << (sub ? " - " : " + ") << b << " c=" << carry;
          ASSERT_EQ(f.cpu->c, want_c) << a << (sub ? " - " : " + ") << b << " c=" << carry;
          ASSERT_EQ(f.cpu->z, want == 0);
          // N follows bit 7 of the BCD result: $98 sets it, $79 does not.
          ASSERT_EQ(f.cpu->n, (want >> 7) & 1);
        }
  // 16 bits: a spread of four-digit values.
  for (unsigned a = 0; a < 10000; a += 97)
    for (unsigned b = 0; b < 10000; b += 89)
      for (bool sub : {false, true}) {
        // Carry is clear for ADC and set for SBC, so neither adds or borrows an extra one and r is
        // the plain sum or difference.
        f.native(PX | PD | (sub ? PC : 0));
        f.cpu->a = (uint16_t)to_bcd(a, 4);
        f.cpu->pc = 0x8000;
        unsigned bb = to_bcd(b, 4);
        f.bus.load(0x8000, {sub ? (uint8_t)0xE9 : (uint8_t)0x69, (uint8_t)bb, (uint8_t)(bb >> 8)});
        interp_step(f.cpu);
        int r = sub ? (int)a - (int)b : (int)(a + b);
        ASSERT_EQ(f.cpu->a, to_bcd((unsigned)((r + 10000) % 10000), 4)) << a << (sub ? " - " : " + ") << b;
        ASSERT_EQ(f.cpu->c, sub ? r >= 0 : r >= 10000) << a << (sub ? " - " : " + ") << b;
      }
}

// ---- state block, reset, statistics ---------------------------------------------------------

TEST(InterpState, BlockIs28BytesInOrderAndRoundTrips) {
  Fixture f;
  InterpCpu* c = f.cpu;
  // Each register byte is different, so a swapped field or a wrong byte order shows up in the
  // comparison below.
  c->a = 0x1122;
  c->x = 0x3344;
  c->y = 0x5566;
  c->s = 0x7788;
  c->pc = 0x99AA;
  c->d = 0xBBCC;
  c->pb = 0xDD;
  c->db = 0xEE;
  c->c = 1, c->z = 0, c->v = 1, c->n = 0, c->i = 1, c->dflag = 0, c->xflag = 0, c->mflag = 1;
  c->e = 0, c->irq_pending = 1, c->nmi_pending = 0, c->waiting = 1, c->stopped = 0;
  c->brk_report = 1;
  // Not part of the block: the 28 bytes are six words, PB and DB, eight flags, and six more
  // one-byte fields ending with brk_report.
  c->cycles = 9;

  StateStream count;
  // With no buffer the stream only advances its position, which gives the size of the block.
  state_stream_memory(&count, nullptr, 0, true);
  interp_state(c, &count);
  EXPECT_EQ(count.position, 28u);

  uint8_t buf[28];
  StateStream w;
  state_stream_memory(&w, buf, sizeof buf, true);
  interp_state(c, &w);
  ASSERT_FALSE(w.failed);
  const uint8_t want[28] = {0x22, 0x11, 0x44, 0x33, 0x66, 0x55, 0x88, 0x77, 0xAA, 0x99,
                            0xCC, 0xBB, 0xDD, 0xEE, 1,    0,    1,    0,    1,    0,
                            0,    1,    0,    1,    0,    1,    0,    1};
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 28), std::vector<uint8_t>(want, want + 28));

  Fixture g;
  StateStream v;
  state_stream_validate(&v, buf, sizeof buf, nullptr);
  interp_state(g.cpu, &v);
  EXPECT_FALSE(v.failed);
  EXPECT_EQ(g.cpu->a, 0);  // validating leaves the cpu alone

  StateStream r;
  state_stream_memory(&r, buf, sizeof buf, false);
  interp_state(g.cpu, &r);
  EXPECT_FALSE(r.failed);
  StateStream w2;
  uint8_t again[28];
  // Writing the restored cpu out again compares every field of the block at once.
  state_stream_memory(&w2, again, sizeof again, true);
  interp_state(g.cpu, &w2);
  EXPECT_EQ(std::vector<uint8_t>(again, again + 28), std::vector<uint8_t>(buf, buf + 28));

  StateStream shortr;
  state_stream_memory(&shortr, buf, 20, false);
  Fixture h;
  interp_state(h.cpu, &shortr);
  EXPECT_TRUE(shortr.failed);
  // The 20 bytes do include the whole of A, yet it stays 0: a block that is cut short must not be
  // applied in part.
  EXPECT_EQ(h.cpu->a, 0);
}

TEST(InterpState, ResetSetsThePowerOnState) {
  Fixture f;
  interp_set_brk_report(f.cpu, false);
  f.cpu->a = f.cpu->x = f.cpu->y = 0x1234;
  f.cpu->d = 0x55;
  f.cpu->pb = f.cpu->db = 7;
  f.cpu->e = 0;
  // $CB is the exact complement of the $34 (M, X and I) expected after reset, so each flag has to
  // change.
  interp_unpack_p(f.cpu, 0xCB);
  f.cpu->irq_pending = f.cpu->nmi_pending = f.cpu->waiting = f.cpu->stopped = 1;
  interp_reset(f.cpu);
  InterpCpu* c = f.cpu;
  EXPECT_EQ(c->a | c->x | c->y | c->d | c->pb | c->db, 0);
  EXPECT_EQ(c->s, 0x0100);
  EXPECT_EQ(c->pc, 0xC0FC);
  EXPECT_EQ(interp_pack_p(c), PM | PX | PI);
  EXPECT_EQ(c->e, 1);
  EXPECT_EQ(c->irq_pending | c->nmi_pending | c->waiting | c->stopped | c->cycles, 0);
  // Reporting was switched off above, and reset must not switch it back on.
  EXPECT_EQ(c->brk_report, 0);
}

TEST(InterpStats, CountsInstructionsAndCyclesPerPage) {
  Fixture f;
  f.native(PM | PX);
  f.cpu->pb = 0x12;
  f.cpu->pc = 0x34F0;
  f.bus.load(0x1234F0, {0xAD, 0x00, 0x10, 0xEA});  // LDA abs (4); NOP (2)
  // The counters also hold what earlier steps added, so only differences are checked.
  uint64_t n = interp_executed_count(), cyc = interp_executed_cycles();
  // A page is the top 16 bits of the 24-bit address: $1234F0 falls in page $1234.
  uint64_t pn = interp_page_count(0x1234), pc = interp_page_cycles(0x1234);
  interp_step(f.cpu);
  interp_step(f.cpu);
  EXPECT_EQ(interp_executed_count() - n, 2u);
  EXPECT_EQ(interp_executed_cycles() - cyc, 6u);
  EXPECT_EQ(interp_page_count(0x1234) - pn, 2u);
  EXPECT_EQ(interp_page_cycles(0x1234) - pc, 6u);
  // $10000 is one past the last of the 65536 pages, and such an index must read as 0.
  EXPECT_EQ(interp_page_count(0x10000), 0u);
  EXPECT_EQ(interp_page_cycles(0x10000), 0u);
  EXPECT_EQ(interp_page_total(), 65536u);
}

// ---- the shared table against the interpreter ------------------------------------------------------

bool changes_flow(uint8_t op) {
  const OpcodeInfo* o = opcode_info(op);
  switch (o->mode) {
    case OPC_MODE_REL8:
    case OPC_MODE_BLOCK:
    case OPC_MODE_INTERRUPT:
    case OPC_MODE_ABS_IND:
    case OPC_MODE_ABS_IND_X:
    case OPC_MODE_ABS_IND_LONG:
      return true;
    default:
      break;
  }
  // These are matched by name because the addressing modes listed above do not cover all their
  // forms; JMP with a plain absolute operand is one.
  const std::string m = o->mnemonic;
  return m == "JMP" || m == "JML" || m == "JSR" || m == "JSL" || m == "RTS" || m == "RTL" ||
         m == "RTI" || m == "BRL";
}

TEST(InterpOpcodeTable, EveryOpcodeCostsAndMeasuresWhatTheTableSays) {
  struct Mode {
    bool e;
    uint8_t p;
  };
  const Mode modes[] = {{true, 0x30}, {false, PM | PX}, {false, PM}, {false, PX}, {false, 0}};
  // One bus for all runs; the bytes each run writes are put back.
  TestBus bus;
  for (uint32_t v = 0xFFE0; v < 0x10000; v += 2) bus.load(v, {(uint8_t)v, 0xC0});
  // Saved because the cleanup after a run zeroes each address written, which would wipe a vector
  // that an opcode had overwritten.
  const std::vector<uint8_t> vectors(bus.mem.begin() + 0xFFE0, bus.mem.begin() + 0x10000);
  bus.logging = true;
  for (int op = 0; op < 256; ++op) {
    for (const Mode& md : modes) {
      // The second value has a non-zero low byte, which the table takes as an input to the cycle
      // count.
      for (uint16_t d : {0x0000, 0x0034}) {
        // $C3 sets N, V, Z and C together, so a conditional branch is taken with one of the two
        // values and not with the other.
        for (int flags : {0x00, 0xC3}) {  // branches both ways
          SCOPED_TRACE(std::string(opcode_info(op)->mnemonic) + " op=" + std::to_string(op) +
                       " e=" + std::to_string(md.e) + " p=" + std::to_string(md.p) +
                       " d=" + std::to_string(d) + " flags=" + std::to_string(flags));
          InterpCpu* cpu = interp_create(&bus, TestBus::read8, TestBus::write8);
          interp_set_brk_report(cpu, false);
          cpu->e = md.e;
          interp_unpack_p(cpu, (uint8_t)(md.p | flags));
          cpu->d = d;
          cpu->s = 0x01F0;
          cpu->pc = 0x8000;
          cpu->a = 0x0002;  // MVN/MVP repeat
          // As a branch offset $10 leads to $8012, so a pc other than $8002 below proves that the
          // branch was taken.
          bus.load(0x8000, {(uint8_t)op, 0x10, 0x20, 0x00});
          // The log drives the cleanup, so it must hold this run's accesses only.
          bus.log.clear();
          int cycles = interp_step(cpu);
          bool taken = opcode_info(op)->mode == OPC_MODE_REL8 && cpu->pc != 0x8002;
          EXPECT_EQ((unsigned)cycles,
                    opcode_cycles(op, md.p & PM ? 1 : 0, md.p & PX ? 1 : 0, md.e, d & 0xFF, 0, taken));
          if (!changes_flow(op)) {
            EXPECT_EQ(cpu->pc - 0x8000u, opcode_length(op, md.p & PM ? 1 : 0, md.p & PX ? 1 : 0));
          }
          EXPECT_FALSE(bus.out_of_range);
          for (const auto& a : bus.log)
            if (a.kind == 'w') bus.mem[a.address] = 0;
          // Comes after the zeroing, so that the next run finds its vectors intact.
          bus.load(0xFFE0, vectors);
          interp_free(cpu);
        }
      }
    }
  }
}

}  // namespace
