// A table-driven assembler for uPD77C25 test programs, and the test-only
// switch that puts a `Dsp1` on the instruction level. One line a word:
//
//   op|rt [alu=<op>] [acc=a|b] [p=<P>] [src=<source>] [dst=<dest>]
//         [dp=inc|dec|clr] [dpx=<0-15>] [rp=dec]
//   jp <condition> <address>
//   ld <value> <dest>
//
// Numbers are decimal or $hex; a condition is a name or a raw 9-bit code.
// Anything after ';' is a comment. Unknown names throw std::invalid_argument.
//
// Names, in the order of their codes:
//   sources       trb a b tr dp rp rom sgn drq dr sr si si2 k l ram
//                 (rom = data ROM[RP]; sgn = $7FFF/$8000 by S1 of A;
//                  drq = DR and RQM set)
//   destinations  none a b tr dp rp drq sr so so2 k klr klm l trb ram
//                 (klr = K, then L from data ROM[RP];
//                  klm = L, then K from data RAM[DP | $40])
//   ALU           nop or and xor sub add sbb adc dec inc not sar1 rcl1 sll2
//                 sll4 xchg
//   P select      ram idb m n
//   conditions    see kConditions (jmp, call, jrqm, jnrqm, jca ...)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/coproc/dsp1/dsp1.h"

namespace upd {

struct Condition {
  const char* name;
  unsigned code;
};
extern const Condition kConditions[];
extern const size_t kConditionCount;

uint32_t assemble_line(const std::string& line);
std::vector<uint32_t> assemble(const std::vector<std::string>& lines);

// Three bytes a word, low byte first.
std::vector<uint8_t> to_bytes(const std::vector<uint32_t>& words);
std::vector<uint32_t> from_bytes(const std::vector<uint8_t>& bytes);

// Test-only: the object leaves the command level (mode 0) with or without
// firmware, and is reset as the instruction level resets it.
void use_instruction_level(Dsp1* d, bool firmware_present = true);
// Program words from address 0; the rest of the program ROM is kept.
void load_program(Dsp1* d, const std::vector<uint32_t>& words);

}  // namespace upd
