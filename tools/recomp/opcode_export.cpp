// Writes the shared 65816 opcode table as a plain text file for the
// generator: one line per opcode with its mnemonic, mode, cycle additions and,
// for each of the four M/X states (M0X0, M0X1, M1X0, M1X1), the length and the
// static cycle count that native code charges (native mode, D low byte 0, no
// page crossing, branch not taken).
#include <cstdio>

#include "runtime/exec/cpu/opcode_table.h"

namespace {

const char* const kModeNames[] = {
    "IMP",         "ACC",         "IMM_M",   "IMM_X",        "IMM8",        "IMM16",  "DP",
    "DP_X",        "DP_Y",        "DP_IND",  "DP_IND_X",     "DP_IND_Y",    "DP_IND_LONG",
    "DP_IND_LONG_Y", "SR",        "SR_IND_Y", "ABS",         "ABS_X",       "ABS_Y",  "LONG",
    "LONG_X",      "ABS_IND",     "ABS_IND_X", "ABS_IND_LONG", "REL8",      "REL16",  "BLOCK",
    "INTERRUPT",
};
static_assert(sizeof kModeNames / sizeof kModeNames[0] == OPC_MODE_COUNT, "one name per mode");

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "# opcode mnemonic mode penalties len(M0X0 M0X1 M1X0 M1X1) cycles(same order)\n");
  for (int op = 0; op < 256; op++) {
    const OpcodeInfo* o = opcode_info((uint8_t)op);
    std::fprintf(out, "%02X %s %s %u", op, o->mnemonic, kModeNames[o->mode], o->penalties);
    for (int v = 0; v < 4; v++) std::fprintf(out, " %u", opcode_length((uint8_t)op, v >> 1, v & 1));
    for (int v = 0; v < 4; v++)
      std::fprintf(out, " %u", opcode_cycles((uint8_t)op, v >> 1, v & 1, 0, 0, 0, 0));
    std::fprintf(out, "\n");
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
