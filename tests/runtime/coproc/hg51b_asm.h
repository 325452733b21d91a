// A table-driven HG51B assembler for the Cx4's tests: one row per form, the
// same mnemonics and operand order as roms/hg51b.inc (without its "hg_").
//
// One instruction or label per line; ';' starts a comment. Operands:
//   register  r0-r15, prodhi (0x01), prodlo (0x02), mdr, romdata, ramdata,
//             mar, dpr, pc, p, busrom (0x2E), busram (0x2F), k0-k15 (the
//             constants 0x50-0x5F) or a raw number such as @0x40
//   shift     the pre-shift of A: 0, 1, 8 or 16
//   number    decimal, 0x.. or $.. hexadecimal
//   target    a label or a number (the PC within the page)
// ".word n" puts a raw word (a sub-form or operation that has no mnemonic).
// e.g. "add 8, r3" is A = (A << 8) + R3; "rsub 0, r3" is A = R3 - A;
// "ldramd 1, 4" loads byte 1 of RAM data from data RAM[4 + DPR].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hg51b {

// The words of `source`; throws std::invalid_argument naming the line on a
// mnemonic, operand or label it does not know.
std::vector<uint16_t> assemble(const std::string& source);

}  // namespace hg51b
