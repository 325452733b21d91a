// The SPC700 core on a flat 64 KiB test bus that records every counted
// access with its access number.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/audio/spc.h"

namespace {

// The instruction tests are tables of text: parse turns a line into registers, memory and
// operands, a fresh Machine is set up from it, and one spc_step runs the opcode. run_case then
// compares registers, flags, cycles and the whole 64 KiB with the expected text, while
// AccessNumbering compares the log that the bus callbacks filled. The callbacks take the access
// number from the core at the moment of the call, so the bus and the core must point at each other
// before the first access. The last two tests cover halting with reset, and saving and loading the
// state.
struct Access {
  char kind;  // 'r' or 'w'
  uint16_t address;
  uint8_t cycle;
};

// This is the context pointer handed to the bus callbacks. spc is filled in after the core exists,
// because flat_read and flat_write read access_cycle through it.
struct FlatBus {
  uint8_t mem[65536];
  Spc* spc = nullptr;
  std::vector<Access> log;
};

uint8_t flat_read(void* ctx, uint16_t a) {
  auto* b = static_cast<FlatBus*>(ctx);
  b->log.push_back({'r', a, b->spc->access_cycle});
  return b->mem[a];
}
void flat_write(void* ctx, uint16_t a, uint8_t v) {
  auto* b = static_cast<FlatBus*>(ctx);
  b->log.push_back({'w', a, b->spc->access_cycle});
  b->mem[a] = v;
}
// A peek leaves no entry in the log, so it can't disturb the access lists that the tests compare.
uint8_t flat_peek(void* ctx, uint16_t a) { return static_cast<FlatBus*>(ctx)->mem[a]; }

// The core points at ops and ops points at bus, both inside this object, so a Machine must stay
// where it was built. A copy would also free the same core twice.
struct Machine {
  FlatBus bus{};
  SpcBus ops{flat_read, flat_write, flat_peek, &bus};
  Spc* spc;
  Machine() {
    std::memset(bus.mem, 0, sizeof bus.mem);
    spc = spc_create(nullptr);
    spc->bus = &ops;
    bus.spc = spc;
    // The reset vector has to be in memory before spc_reset, which loads PC from it: 00 and 02
    // give $0200, where the tests put their opcode.
    bus.mem[0xFFFE] = 0x00;
    bus.mem[0xFFFF] = 0x02;
    spc_reset(spc);
    // Reset may leave accesses in the log, and the tests want those of the instruction alone.
    bus.log.clear();
  }
  ~Machine() { spc_free(spc); }
};

// Register and memory settings: "A=35 X=05 Y=06 S=EF P=01 PC=0200
// m0010=1C op=10,20" (hex; op = operand bytes after the opcode).
struct Settings {
  std::map<std::string, unsigned> regs;
  std::map<uint16_t, uint8_t> mem;
  std::vector<uint8_t> operands;
  bool halt = false;
};

// Tokens are separated by spaces and values are hex. The same format describes the state before an
// instruction and the state expected after it.
Settings parse(const std::string& text) {
  Settings s;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    // This word has no equals sign, so it must be taken out before the split below.
    if (tok == "halt") {
      s.halt = true;
      continue;
    }
    auto eq = tok.find('=');
    std::string key = tok.substr(0, eq), val = tok.substr(eq + 1);
    // Operands form a comma list in the order they follow the opcode: "op=34,12" is the address
    // $1234, low byte first.
    if (key == "op") {
      std::istringstream vs(val);
      std::string b;
      while (std::getline(vs, b, ',')) s.operands.push_back((uint8_t)std::stoul(b, nullptr, 16));
    } else if (key[0] == 'm') {
      // The address is part of the key: "m0010=1C" puts $1C at $0010. The lower-case m keeps these
      // keys apart from the register names.
      s.mem[(uint16_t)std::stoul(key.substr(1), nullptr, 16)] = (uint8_t)std::stoul(val, nullptr, 16);
    } else {
      s.regs[key] = (unsigned)std::stoul(val, nullptr, 16);
    }
  }
  return s;
}

// The out text lists what the instruction changes. Whatever it leaves out must keep its value from
// before, except PC, which must move past the operands.
struct Case {
  uint8_t op;
  std::string in;
  std::string out;
  int cycles;
};

std::string hex2(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X", v & 0xFF);
  return b;
}
std::string hex4(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

// Runs one case and checks registers, flags, memory, cycles, and that the
// instruction wrote nowhere but the expected locations.
void run_case(const Case& c) {
  // Many cases share the checks below, so the trace is what tells a reader which table row failed.
  SCOPED_TRACE("opcode " + hex2(c.op) + " in {" + c.in + "} out {" + c.out + "}");
  Machine m;
  Settings in = parse(c.in), out = parse(c.out);
  unsigned pc = in.regs.count("PC") ? in.regs["PC"] : 0x0200;
  // Memory settings go in first, and the opcode and operands are laid over them.
  for (auto& [a, v] : in.mem) m.bus.mem[a] = v;
  m.bus.mem[pc] = c.op;
  for (size_t k = 0; k < in.operands.size(); ++k) m.bus.mem[(uint16_t)(pc + 1 + k)] = in.operands[k];
  Spc* s = m.spc;
  // Gives the value named in the text, or d when it is absent. For the out text d is the starting
  // value, so a store with P=83 before and no P after proves that the flags were left alone.
  auto get = [&](Settings& st, const char* k, unsigned d) { return st.regs.count(k) ? st.regs[k] : d; };
  s->a = (uint8_t)get(in, "A", 0);
  s->x = (uint8_t)get(in, "X", 0);
  s->y = (uint8_t)get(in, "Y", 0);
  s->sp = (uint8_t)get(in, "S", 0xEF);
  s->pc = (uint16_t)pc;
  spc_set_psw(s, (uint8_t)get(in, "P", 0));
  // The snapshot is taken after the setup and before the step, so a difference from it is the work
  // of the instruction.
  std::vector<uint8_t> mem0(m.bus.mem, m.bus.mem + 65536);

  int cycles = spc_step(s);

  EXPECT_EQ(cycles, c.cycles);
  // Comparing hex text instead of numbers makes a failure print in the same notation as the
  // tables.
  EXPECT_EQ(hex2(s->a), hex2(get(out, "A", get(in, "A", 0))));
  EXPECT_EQ(hex2(s->x), hex2(get(out, "X", get(in, "X", 0))));
  EXPECT_EQ(hex2(s->y), hex2(get(out, "Y", get(in, "Y", 0))));
  EXPECT_EQ(hex2(s->sp), hex2(get(out, "S", get(in, "S", 0xEF))));
  EXPECT_EQ(hex2(spc_get_psw(s)), hex2(get(out, "P", get(in, "P", 0))));
  // With no PC in the out text, execution must go on after the operands. For opcode $10 with one
  // operand that is $0202, and the taken branch adds $10 to reach $0212.
  EXPECT_EQ(hex4(s->pc), hex4(get(out, "PC", pc + 1 + (unsigned)in.operands.size())));
  EXPECT_EQ(s->halted != 0, out.halt);
  // The whole address space is compared, so a write that strays to another page is found too.
  for (unsigned a = 0; a < 65536; ++a) {
    auto it = out.mem.find((uint16_t)a);
    uint8_t want = it != out.mem.end() ? it->second : mem0[a];
    if (m.bus.mem[a] != want) ADD_FAILURE() << "memory " << hex4(a) << " = " << hex2(m.bus.mem[a]) << ", want " << hex2(want);
  }
  // The scan above can't see a write that stores the value already there. The log can: CMP on
  // memory that wrote $35 back over $35 would fail here.
  for (const Access& x : m.bus.log)
    if (x.kind == 'w' && !out.mem.count(x.address)) ADD_FAILURE() << "unexpected write to " << hex4(x.address);
}

// The six arithmetic rows (OR, AND, EOR, CMP, ADC, SBC) in all twelve
// addressing forms: A = $35 (or memory $35 for the memory forms) with the
// operand $1C, carry set before.
struct AluResult {
  uint8_t base;
  uint8_t result;  // A or memory after
  uint8_t psw;     // flags after (carry was set before)
  // False for CMP, whose memory forms then list no expected location, so that run_case rejects a
  // write to the target.
  bool writes;
};
// Carry is bit 0 of the flags. The three logic rows leave it set as they found it, while ADC
// clears it, because $52 fits in 8 bits, and sets half carry in bit 3 from 5 + C + 1 = $12.
const AluResult kAlu[] = {
    {0x00, 0x3D, 0x01, true},  // OR: 35|1C
    {0x20, 0x14, 0x01, true},  // AND
    {0x40, 0x29, 0x01, true},  // EOR
    {0x60, 0x35, 0x01, false}, // CMP: 35 >= 1C, no write
    {0x80, 0x52, 0x08, true},  // ADC: 35+1C+1 = 52, half carry, no carry
    {0xA0, 0x19, 0x01, true},  // SBC: 35-1C = 19, no borrow (C=1), half borrow (H=0)
};

struct AluMode {
  uint8_t offset;  // added to the row's base opcode
  const char* in;  // where the operand (1C) and target (35) sit
  const char* target;  // "A" or the memory key of the target
  int cycles;
};
// The opcode is the row's base plus the offset: $80 + $14 = $94 is ADC A,dp+X. In [dp+X] the index
// is added before the pointer is read, $10 + 4 = $14; in [dp]+Y it is added to the pointer, $1230
// + 4 = $1234. The dp,dp form has its source operand first, and dp,#imm has the constant first.
const AluMode kAluModes[] = {
    {0x04, "op=10 m0010=1C", "A", 3},                          // A,dp
    {0x14, "op=10 X=05 m0015=1C", "A", 4},                     // A,dp+X
    {0x05, "op=34,12 m1234=1C", "A", 4},                       // A,!abs
    {0x15, "op=34,12 X=05 m1239=1C", "A", 5},                  // A,!abs+X
    {0x06, "X=15 m0015=1C", "A", 3},                           // A,(X)
    {0x16, "op=34,12 Y=06 m123A=1C", "A", 5},                  // A,!abs+Y
    {0x07, "op=10 X=04 m0014=34 m0015=12 m1234=1C", "A", 6},   // A,[dp+X]
    {0x17, "op=10 Y=04 m0010=30 m0011=12 m1234=1C", "A", 6},   // A,[dp]+Y
    {0x08, "op=1C", "A", 2},                                   // A,#imm
    {0x18, "op=1C,20 m0020=35", "m0020", 5},                   // dp,#imm
    {0x09, "op=10,20 m0010=1C m0020=35", "m0020", 6},          // dp,dp
    {0x19, "X=20 Y=10 m0020=35 m0010=1C", "m0020", 5},         // (X),(Y)
};

// Crosses the six operations with the twelve forms, which gives 72 cases.
std::vector<Case> alu_cases() {
  std::vector<Case> v;
  for (const AluResult& r : kAlu)
    for (const AluMode& md : kAluModes) {
      Case c;
      c.op = (uint8_t)(r.base + md.offset);
      bool to_a = std::string(md.target) == "A";
      // The forms that work on A need $35 there. The memory forms hold their $35 in the mode's own
      // text.
      c.in = std::string(md.in) + " P=01" + (to_a ? " A=35" : "");
      c.out = "P=" + hex2(r.psw);
      // A is listed even for CMP, whose result is the unchanged $35.
      if (to_a) c.out += " A=" + hex2(r.result);
      else if (r.writes) c.out += " " + std::string(md.target) + "=" + hex2(r.result);
      c.cycles = md.cycles;
      v.push_back(c);
    }
  return v;
}

// ASL, ROL, LSR, ROR, DEC, INC of $81 with carry set, in the forms dp,
// dp+X, !abs and A.
std::vector<Case> shift_cases() {
  struct R { uint8_t base; uint8_t result; uint8_t psw; };
  // $81 has both end bits set, so a shift either way moves a 1 into carry: ASL gives $102, kept as
  // $02. The old carry enters in ROL ($03) and ROR ($C0). DEC and INC don't touch carry, so it
  // stays set beside the negative flag: $81.
  const R rs[] = {{0x00, 0x02, 0x01}, {0x20, 0x03, 0x01}, {0x40, 0x40, 0x01},
                  {0x60, 0xC0, 0x81}, {0x80, 0x80, 0x81}, {0xA0, 0x82, 0x81}};
  struct M { uint8_t offset; const char* in; const char* target; int cycles; };
  const M ms[] = {{0x0B, "op=10 m0010=81", "m0010", 4},
                  {0x1B, "op=10 X=05 m0015=81", "m0015", 5},
                  {0x0C, "op=34,12 m1234=81", "m1234", 5},
                  {0x1C, "A=81", "A", 2}};
  std::vector<Case> v;
  for (const R& r : rs)
    for (const M& md : ms)
      v.push_back({(uint8_t)(r.base + md.offset), std::string(md.in) + " P=01",
                   std::string(md.target) + "=" + hex2(r.result) + " P=" + hex2(r.psw), md.cycles});
  return v;
}

// TCALL n through the vector at $FFDE - 2n; SET1/CLR1 and BBS/BBC of each bit.
std::vector<Case> numbered_cases() {
  std::vector<Case> v;
  // The table is written out instead of computed, so it checks the core's own vector arithmetic.
  // Call 0 uses $FFDE and call 15 uses $FFC0.
  const uint16_t vectors[16] = {0xFFDE, 0xFFDC, 0xFFDA, 0xFFD8, 0xFFD6, 0xFFD4, 0xFFD2, 0xFFD0,
                                0xFFCE, 0xFFCC, 0xFFCA, 0xFFC8, 0xFFC6, 0xFFC4, 0xFFC2, 0xFFC0};
  // The call pushes the return address $0201 high byte first, $02 at $01EF and $01 at $01EE, which
  // takes S from EF to ED.
  for (int n = 0; n < 16; ++n)
    v.push_back({(uint8_t)(n << 4 | 1), "m" + hex4(vectors[n]) + "=34 m" + hex4(vectors[n] + 1) + "=12",
                 "PC=1234 S=ED m01EF=02 m01EE=01", 8});
  for (int b = 0; b < 8; ++b) {
    // The bit number sits in the top three bits of the opcode: bit 3 gives $62 for SET1, which
    // turns 00 into 08, and $72 for CLR1, which turns FF into F7.
    v.push_back({(uint8_t)(b << 5 | 0x02), "op=10 m0010=00", "m0010=" + hex2(1u << b), 4});
    v.push_back({(uint8_t)(b << 5 | 0x12), "op=10 m0010=FF", "m0010=" + hex2(0xFFu ^ (1u << b)), 4});
    // The two patterns differ in all eight bits, so a core that tests the wrong bit takes the
    // wrong branch. A taken branch goes to $0203 + 5 = $0208 and costs two cycles more.
    std::string set = "op=10,05 m0010=" + hex2(1u << b), clear = "op=10,05 m0010=" + hex2(0xFFu ^ (1u << b));
    v.push_back({(uint8_t)(b << 5 | 0x03), set, "PC=0208", 7});   // BBS taken
    v.push_back({(uint8_t)(b << 5 | 0x03), clear, "", 5});        // BBS not taken
    v.push_back({(uint8_t)(b << 5 | 0x13), clear, "PC=0208", 7}); // BBC taken
    v.push_back({(uint8_t)(b << 5 | 0x13), set, "", 5});          // BBC not taken
  }
  return v;
}

const Case kCases[] = {
    // Column 0: flags and branches (taken +2).
    {0x00, "", "", 2},
    {0x10, "P=00 op=10", "PC=0212", 4}, {0x10, "P=80 op=10", "", 2},
    {0x20, "P=20", "P=00", 2},
    {0x30, "P=80 op=FE", "PC=0200", 4}, {0x30, "P=00 op=FE", "", 2},
    {0x40, "", "P=20", 2},
    {0x50, "P=00 op=05", "PC=0207", 4}, {0x50, "P=40 op=05", "", 2},
    {0x60, "P=01", "P=00", 2},
    {0x70, "P=40 op=05", "PC=0207", 4}, {0x70, "P=00 op=05", "", 2},
    {0x80, "", "P=01", 2},
    {0x90, "P=00 op=05", "PC=0207", 4}, {0x90, "P=01 op=05", "", 2},
    {0xA0, "", "P=04", 3},
    {0xB0, "P=01 op=05", "PC=0207", 4}, {0xB0, "P=00 op=05", "", 2},
    {0xC0, "P=04", "P=00", 3},
    {0xD0, "P=00 op=05", "PC=0207", 4}, {0xD0, "P=02 op=05", "", 2},
    {0xE0, "P=48", "P=00", 2},
    {0xF0, "P=02 op=05", "PC=0207", 4}, {0xF0, "P=00 op=05", "", 2},
    // Column A: bit operations on mem.bit (address $0010, bit 3), words.
    {0x0A, "op=10,60 m0010=08 P=00", "P=01", 5},
    {0x2A, "op=10,60 m0010=00 P=00", "P=01", 5},
    {0x4A, "op=10,60 m0010=00 P=01", "P=00", 4},
    {0x6A, "op=10,60 m0010=08 P=01", "P=00", 4},
    {0x8A, "op=10,60 m0010=08 P=01", "P=00", 5},
    {0xAA, "op=10,60 m0010=08 P=00", "P=01", 4},
    {0xCA, "op=10,60 m0010=00 P=01", "m0010=08", 6},
    {0xEA, "op=10,60 m0010=0F", "m0010=07", 5},
    {0x1A, "op=10 m0010=00 m0011=01", "m0010=FF m0011=00", 6},
    {0x1A, "op=10 m0010=01 m0011=00", "m0010=00 m0011=00 P=02", 6},
    {0x3A, "op=10 m0010=FF m0011=7F", "m0010=00 m0011=80 P=80", 6},
    {0x5A, "op=10 Y=12 A=34 m0010=34 m0011=12", "P=03", 4},
    {0x5A, "op=10 Y=12 A=34 m0010=35 m0011=12", "P=80", 4},
    {0x7A, "op=10 Y=0F A=FF m0010=01 m0011=00", "A=00 Y=10 P=08", 5},
    {0x7A, "op=10 Y=80 A=00 m0010=00 m0011=80", "A=00 Y=00 P=43", 5},
    {0x9A, "op=10 Y=10 A=00 m0010=01 m0011=00", "A=FF Y=0F P=01", 5},
    {0x9A, "op=10 Y=00 A=01 m0010=01 m0011=00", "A=00 Y=00 P=0B", 5},
    {0xBA, "op=10 m0010=34 m0011=82", "A=34 Y=82 P=80", 5},
    {0xDA, "op=10 Y=12 A=34", "m0010=34 m0011=12", 5},
    {0xFA, "op=10,20 m0010=77", "m0020=77", 5},
    // Rows C-F, columns B-C.
    {0xCB, "op=10 Y=5A", "m0010=5A", 4},
    {0xDB, "op=10 X=05 Y=5A", "m0015=5A", 5},
    {0xEB, "op=10 m0010=80", "Y=80 P=80", 3},
    {0xFB, "op=10 X=05 Y=11 m0015=00", "Y=00 P=02", 4},
    {0xCC, "op=34,12 Y=5A", "m1234=5A", 5},
    {0xDC, "Y=01", "Y=00 P=02", 2},
    {0xEC, "op=34,12 m1234=7F", "Y=7F", 4},
    {0xFC, "Y=FF", "Y=00 P=02", 2},
    // Rows C-F, columns 4-9: moves (stores leave the flags alone).
    {0xC4, "op=10 A=5A P=83", "m0010=5A", 4},
    {0xD4, "op=10 X=05 A=5A", "m0015=5A", 5},
    {0xC5, "op=34,12 A=5A", "m1234=5A", 5},
    {0xD5, "op=34,12 X=05 A=5A", "m1239=5A", 6},
    {0xC6, "X=15 A=5A", "m0015=5A", 4},
    {0xD6, "op=34,12 Y=06 A=5A", "m123A=5A", 6},
    {0xC7, "op=10 X=04 m0014=34 m0015=12 A=5A", "m1234=5A", 7},
    {0xD7, "op=10 Y=04 m0010=30 m0011=12 A=5A", "m1234=5A", 7},
    {0xE4, "op=10 m0010=80", "A=80 P=80", 3},
    {0xF4, "op=10 X=05 A=11 m0015=00", "A=00 P=02", 4},
    {0xE5, "op=34,12 m1234=42", "A=42", 4},
    {0xF5, "op=34,12 X=05 m1239=42", "A=42", 5},
    {0xE6, "X=15 m0015=42", "A=42", 3},
    {0xF6, "op=34,12 Y=06 m123A=42", "A=42", 5},
    {0xE7, "op=10 X=04 m0014=34 m0015=12 m1234=42", "A=42", 6},
    {0xF7, "op=10 Y=04 m0010=30 m0011=12 m1234=42", "A=42", 6},
    {0xC8, "op=20 X=10", "P=80", 2},
    {0xD8, "op=10 X=5A", "m0010=5A", 4},
    {0xE8, "op=00 A=11", "A=00 P=02", 2},
    {0xF8, "op=10 m0010=80", "X=80 P=80", 3},
    {0xC9, "op=34,12 X=5A", "m1234=5A", 5},
    {0xD9, "op=10 Y=05 X=5A", "m0015=5A", 5},
    {0xE9, "op=34,12 m1234=42", "X=42", 4},
    {0xF9, "op=10 Y=05 m0015=42", "X=42", 4},
    // Column D.
    {0x0D, "P=C3", "m01EF=C3 S=EE", 4},
    {0x2D, "A=42", "m01EF=42 S=EE", 4},
    {0x4D, "X=42", "m01EF=42 S=EE", 4},
    {0x6D, "Y=42", "m01EF=42 S=EE", 4},
    {0x8D, "op=80", "Y=80 P=80", 2},
    {0xAD, "op=20 Y=20", "P=03", 2},
    {0xCD, "op=00 X=11", "X=00 P=02", 2},
    {0xED, "P=01", "P=00", 3},
    {0x1D, "X=00", "X=FF P=80", 2},
    {0x3D, "X=7F", "X=80 P=80", 2},
    {0x5D, "A=00 X=11", "X=00 P=02", 2},
    {0x7D, "X=80", "A=80 P=80", 2},
    {0x9D, "S=EF", "X=EF P=80", 2},
    {0xBD, "X=30", "S=30", 2},
    {0xDD, "Y=80", "A=80 P=80", 2},
    {0xFD, "A=80", "Y=80 P=80", 2},
    // Column E.
    {0x0E, "op=34,12 A=0F m1234=30", "m1234=3F P=80", 6},
    {0x0E, "op=34,12 A=30 m1234=30", "m1234=30 P=02", 6},
    {0x4E, "op=34,12 A=0F m1234=3F", "m1234=30 P=80", 6},
    {0x2E, "op=10,05 A=05 m0010=06", "PC=0208", 7},
    {0x2E, "op=10,05 A=05 m0010=05", "", 5},
    {0xDE, "op=10,05 X=05 A=05 m0015=06", "PC=0208", 8},
    {0xDE, "op=10,05 X=05 A=05 m0015=05", "", 6},
    {0x6E, "op=10,05 m0010=02", "m0010=01 PC=0208", 7},
    {0x6E, "op=10,05 m0010=01", "m0010=00", 5},
    {0xFE, "op=05 Y=02", "Y=01 PC=0207", 6},
    {0xFE, "op=05 Y=01", "Y=00", 4},
    {0x8E, "S=EE m01EF=C3", "P=C3 S=EF", 4},
    {0xAE, "S=EE m01EF=42", "A=42 S=EF", 4},
    {0xCE, "S=EE m01EF=42", "X=42 S=EF", 4},
    {0xEE, "S=EE m01EF=42", "Y=42 S=EF", 4},
    {0x1E, "op=34,12 X=10 m1234=10", "P=03", 4},
    {0x3E, "op=10 X=10 m0010=11", "P=80", 3},
    {0x5E, "op=34,12 Y=20 m1234=10", "P=01", 4},
    {0x7E, "op=10 Y=20 m0010=10", "P=01", 3},
    // DIV YA,X: quotients that do not fit in 8 bits and an ordinary one.
    {0x9E, "Y=12 A=34 X=10", "A=23 Y=04 P=48", 12},
    {0x9E, "Y=02 A=00 X=01", "A=FF Y=01 P=C8", 12},
    {0x9E, "Y=00 A=64 X=07", "A=0E Y=02 P=00", 12},
    // DAS: borrow and half-borrow adjustments.
    {0xBE, "A=1A P=01", "A=14 P=01", 3},
    {0xBE, "A=A0 P=09", "A=40 P=08", 3},
    {0xBE, "A=00 P=00", "A=9A P=80", 3},
    // Column F.
    {0x0F, "P=04 mFFDE=00 mFFDF=30", "PC=3000 S=EC m01EF=02 m01EE=01 m01ED=04 P=10", 8},
    {0x1F, "op=30,12 X=04 m1234=78 m1235=56", "PC=5678", 6},
    {0x2F, "op=FE", "PC=0200", 4},
    {0x3F, "op=34,12", "PC=1234 S=ED m01EF=02 m01EE=03", 8},
    {0x4F, "op=20", "PC=FF20 S=ED m01EF=02 m01EE=02", 6},
    {0x5F, "op=34,12", "PC=1234", 3},
    {0x6F, "S=ED m01EE=34 m01EF=12", "PC=1234 S=EF", 5},
    {0x7F, "S=EC m01ED=C3 m01EE=34 m01EF=12", "P=C3 PC=1234 S=EF", 6},
    {0x8F, "op=42,10", "m0010=42", 5},
    {0x9F, "A=5A", "A=A5 P=80", 5},
    {0xAF, "A=42 X=15", "m0015=42 X=16", 4},
    {0xBF, "X=15 m0015=80", "A=80 X=16 P=80", 4},
    // MUL YA: N and Z follow Y.
    {0xCF, "Y=12 A=34", "A=A8 Y=03", 9},
    {0xCF, "Y=00 A=80", "A=00 Y=00 P=02", 9},
    {0xCF, "Y=10 A=10", "A=00 Y=01", 9},
    // DAA: carry and half-carry adjustments.
    {0xDF, "A=1A P=00", "A=20", 3},
    {0xDF, "A=9A P=00", "A=00 P=03", 3},
    {0xDF, "A=05 P=09", "A=6B P=09", 3},
    {0xEF, "", "halt", 3},
    {0xFF, "", "halt", 3},
};

TEST(Spc, EveryOpcode) {
  std::vector<Case> all(std::begin(kCases), std::end(kCases));
  for (auto& v : {alu_cases(), shift_cases(), numbered_cases()}) all.insert(all.end(), v.begin(), v.end());
  // Marks the opcodes that had a case, so the loop at the end fails when one of the 256 has no row
  // in a table or generator.
  bool seen[256] = {};
  for (const Case& c : all) {
    run_case(c);
    seen[c.op] = true;
  }
  for (int op = 0; op < 256; ++op) EXPECT_TRUE(seen[op]) << "no case for opcode " << hex2(op);
}

// The counted accesses of an instruction: "r0200@0" = read of $0200 as
// access 0. Stores read their target first; dp,dp forms number the source
// read before the second operand fetch; word reads skip a number.
struct AccessCase {
  uint8_t op;
  const char* in;
  const char* accesses;
};
// The strings follow the order in which the accesses happen, which is not always the order of
// their numbers: $FA fetches its second operand as access 3 before it reads the source as access
// 2. $8F, $AF and $DA are stores that write without reading the target first.
const AccessCase kAccessCases[] = {
    {0xC4, "op=10", "r0200@0 r0201@1 r0010@2 w0010@3"},
    {0xD5, "op=34,12 X=05", "r0200@0 r0201@1 r0202@2 r1239@3 w1239@4"},
    {0xC7, "op=10 X=04 m0014=34 m0015=12", "r0200@0 r0201@1 r0014@2 r0015@3 r1234@4 w1234@5"},
    {0xD7, "op=10 Y=04 m0010=30 m0011=12", "r0200@0 r0201@1 r0010@2 r0011@3 r1234@4 w1234@5"},
    {0xD8, "op=10", "r0200@0 r0201@1 r0010@2 w0010@3"},
    {0xC9, "op=34,12", "r0200@0 r0201@1 r0202@2 r1234@3 w1234@4"},
    {0xDB, "op=10 X=05", "r0200@0 r0201@1 r0015@2 w0015@3"},
    {0xAF, "X=15", "r0200@0 w0015@1"},
    {0x8F, "op=42,10", "r0200@0 r0201@1 r0202@2 w0010@3"},
    {0xDA, "op=10", "r0200@0 r0201@1 w0010@2 w0011@3"},
    {0xFA, "op=10,20", "r0200@0 r0201@1 r0202@3 r0010@2 w0020@4"},
    {0x09, "op=10,20", "r0200@0 r0201@1 r0202@3 r0010@2 r0020@4 w0020@5"},
    {0x69, "op=10,20", "r0200@0 r0201@1 r0202@3 r0010@2 r0020@4"},
    {0xBA, "op=10", "r0200@0 r0201@1 r0010@2 r0011@4"},
    {0x7A, "op=10", "r0200@0 r0201@1 r0010@2 r0011@4"},
    {0x18, "op=1C,20", "r0200@0 r0201@1 r0202@2 r0020@3 w0020@4"},
    {0x78, "op=1C,20", "r0200@0 r0201@1 r0202@2 r0020@3"},
    {0x19, "X=20 Y=10", "r0200@0 r0010@1 r0020@2 w0020@3"},
    {0x3F, "op=34,12", "r0200@0 r0201@1 r0202@2 w01EF@3 w01EE@4"},
    {0x0F, "", "r0200@0 w01EF@1 w01EE@2 w01ED@3 rFFDE@4 rFFDF@5"},
    {0x6F, "S=ED", "r0200@0 r01EE@1 r01EF@2"},
    {0x2E, "op=10,05", "r0200@0 r0201@1 r0010@2 r0202@3"},
    {0x6E, "op=10,05 m0010=02", "r0200@0 r0201@1 r0010@2 w0010@3 r0202@4"},
};

TEST(Spc, AccessNumbering) {
  for (const AccessCase& c : kAccessCases) {
    SCOPED_TRACE("opcode " + hex2(c.op));
    Machine m;
    Settings in = parse(c.in);
    for (auto& [a, v] : in.mem) m.bus.mem[a] = v;
    m.bus.mem[0x0200] = c.op;
    for (size_t k = 0; k < in.operands.size(); ++k) m.bus.mem[0x201 + k] = in.operands[k];
    // A and the flags are not taken from the text, so the settings for these cases can only steer
    // X, Y, S and memory. CBNE ($2E) thus compares equal zeros and doesn't branch.
    m.spc->pc = 0x0200;
    m.spc->x = (uint8_t)(in.regs.count("X") ? in.regs["X"] : 0);
    m.spc->y = (uint8_t)(in.regs.count("Y") ? in.regs["Y"] : 0);
    m.spc->sp = (uint8_t)(in.regs.count("S") ? in.regs["S"] : 0xEF);
    spc_step(m.spc);
    std::string got;
    // Rebuilds the log in the notation of the table, with one space between entries and none in
    // front.
    for (const Access& x : m.bus.log) {
      char b[16];
      std::snprintf(b, sizeof b, "%s%c%04X@%u", got.empty() ? "" : " ", x.kind, x.address, x.cycle);
      got += b;
    }
    std::string want = c.accesses;
    // Both sides are raised to upper case, so the kind letters and hex digits compare without
    // regard to case.
    for (auto& ch : want) ch = (char)std::toupper(ch);
    for (auto& ch : got) ch = (char)std::toupper(ch);
    EXPECT_EQ(got, want);
  }
}

TEST(Spc, ResetStartsAtTheVectorAndSleepHaltsUntilReset) {
  // The two halting opcodes, SLEEP and STOP, must behave alike: here only a reset brings the core
  // back.
  for (uint8_t op : {0xEF, 0xFF}) {
    Machine m;
    EXPECT_EQ(m.spc->pc, 0x0200);  // the vector at $FFFE
    m.bus.mem[0x0200] = op;
    m.bus.mem[0x0201] = 0xBC;  // INC A: must never run
    EXPECT_EQ(spc_step(m.spc), 3);
    // The opcode fetch is dropped from the log, so that the check below covers the halted steps
    // alone.
    m.bus.log.clear();
    // A halted step still reports one cycle, so a caller that counts cycles keeps moving forward.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(spc_step(m.spc), 1);
    EXPECT_TRUE(m.bus.log.empty());
    EXPECT_EQ(m.spc->pc, 0x0201);
    // A still 0 shows that the INC A behind the halting opcode did not run.
    EXPECT_EQ(m.spc->a, 0);
    // -1 means that a halted core has no next bus access to report.
    EXPECT_EQ(spc_peek_access(m.spc), -1);
    spc_reset(m.spc);
    EXPECT_FALSE(m.spc->halted);
    EXPECT_EQ(m.spc->pc, 0x0200);
  }
}

TEST(Spc, StateRoundTripsByteExact) {
  Machine m;
  Spc* s = m.spc;
  // The values differ from each other, so two fields saved in the wrong order show up in the byte
  // comparison.
  s->a = 0x12; s->x = 0x34; s->y = 0x56; s->sp = 0x78; s->pc = 0x9ABC;
  spc_set_psw(s, 0xA5);
  s->halted = 1; s->cycles = 7; s->access_index = 3; s->instr_address = 0x4321; s->opcode = 0xC4; s->access_cycle = 2;
  uint8_t buf[SPC_STATE_SIZE];
  StateStream w;
  // The last argument picks the direction: true saves into the buffer, false loads from it.
  // spc_state is the same call for both.
  state_stream_memory(&w, buf, sizeof buf, true);
  spc_state(s, &w);
  ASSERT_FALSE(w.failed);
  ASSERT_EQ(w.position, (uint64_t)SPC_STATE_SIZE);
  // These bytes fix the saved layout, so a change here means that older states no longer load. PC
  // is stored low byte first, BC 9A, and the nine bytes of 0 or 1 after it are halted and the
  // eight flags of $A5, one byte apiece.
  const uint8_t want[SPC_STATE_SIZE] = {0x12, 0x34, 0x56, 0x78, 0xBC, 0x9A, 1, 0, 0, 1, 1, 0, 1, 0, 1,
                                        7, 3, 0, 0x21, 0x43, 0xC4, 2};
  EXPECT_EQ(0, std::memcmp(buf, want, sizeof want));
  // The second machine comes fresh from reset, so its registers hold other values. Saving it again
  // after the load and getting the same bytes shows that loading restored what was saved.
  Machine m2;
  StateStream r;
  state_stream_memory(&r, buf, sizeof buf, false);
  spc_state(m2.spc, &r);
  uint8_t again[SPC_STATE_SIZE];
  StateStream w2;
  state_stream_memory(&w2, again, sizeof again, true);
  spc_state(m2.spc, &w2);
  EXPECT_EQ(0, std::memcmp(buf, again, sizeof buf));
}

}  // namespace
