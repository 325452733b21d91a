/* The 65816 opcode facts shared by the interpreter, the native-code helpers
 * and the static recompiler: mnemonic, addressing mode, length, base cycle
 * count and the kinds of cycle additions each opcode can take.
 *
 * Plain data with a C API, in its own tiny library `quillon_opcodes`
 * (no dependencies), so any module can link it without the interpreter.
 *
 * Cycle counts are this runtime's: the W65C816S data sheet's counts for
 * 8-bit registers, a direct page whose low byte is 0, no page crossing and
 * a branch not taken, with the additions below applied on top. */
#ifndef QUILLON_OPCODE_TABLE_H
#define QUILLON_OPCODE_TABLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum OpcodeMode {
  OPC_MODE_IMP = 0,         /* implied, stack, transfer: no operand */
  OPC_MODE_ACC,             /* accumulator: ASL A, INC A, ... */
  OPC_MODE_IMM_M,           /* #imm, 1 byte with M = 1, 2 bytes with M = 0 */
  OPC_MODE_IMM_X,           /* #imm, 1 byte with X = 1, 2 bytes with X = 0 */
  OPC_MODE_IMM8,            /* #imm8: REP, SEP, WDM */
  OPC_MODE_IMM16,           /* #imm16: PEA */
  OPC_MODE_DP,              /* dp */
  OPC_MODE_DP_X,            /* dp,X */
  OPC_MODE_DP_Y,            /* dp,Y */
  OPC_MODE_DP_IND,          /* (dp); PEI pushes the word at dp */
  OPC_MODE_DP_IND_X,        /* (dp,X) */
  OPC_MODE_DP_IND_Y,        /* (dp),Y */
  OPC_MODE_DP_IND_LONG,     /* [dp] */
  OPC_MODE_DP_IND_LONG_Y,   /* [dp],Y */
  OPC_MODE_SR,              /* sr,S */
  OPC_MODE_SR_IND_Y,        /* (sr,S),Y */
  OPC_MODE_ABS,             /* abs (data in bank DB; JMP/JSR in bank PB) */
  OPC_MODE_ABS_X,           /* abs,X */
  OPC_MODE_ABS_Y,           /* abs,Y */
  OPC_MODE_LONG,            /* long */
  OPC_MODE_LONG_X,          /* long,X */
  OPC_MODE_ABS_IND,         /* (abs): JMP, pointer in bank 0 */
  OPC_MODE_ABS_IND_X,       /* (abs,X): JMP, JSR, pointer in bank PB */
  OPC_MODE_ABS_IND_LONG,    /* [abs]: JML, pointer in bank 0 */
  OPC_MODE_REL8,            /* 8-bit relative branch */
  OPC_MODE_REL16,           /* 16-bit relative: BRL, PER */
  OPC_MODE_BLOCK,           /* MVN/MVP: destination bank, source bank */
  OPC_MODE_INTERRUPT,       /* BRK/COP: one signature byte */
  OPC_MODE_COUNT
} OpcodeMode;

/* Cycle additions (bit set). Each applies on top of the base count. */
enum {
  OPC_PEN_M16 = 1 << 0,    /* +1 with M = 0 (16-bit accumulator/memory data) */
  OPC_PEN_X16 = 1 << 1,    /* +1 with X = 0 (16-bit index data) */
  OPC_PEN_RMW16 = 1 << 2,  /* +2 with M = 0 (16-bit read-modify-write) */
  OPC_PEN_DP = 1 << 3,     /* +1 when the low byte of D is not 0 */
  OPC_PEN_INDEX = 1 << 4,  /* +1 when indexing crosses a page or X = 0 */
  OPC_PEN_BRANCH = 1 << 5, /* +1 when the branch is taken (no page-cross
                              addition, in either mode) */
  OPC_PEN_NATIVE = 1 << 6, /* +1 in native mode (BRK pushes PB) */
  OPC_PEN_BANK = 1 << 7,   /* +1 always: PB pushed/pulled in both modes
                              (COP, RTI) */
  OPC_PEN_MOVE = 1 << 8,   /* the base count is per byte moved */
};

typedef struct OpcodeInfo {
  char mnemonic[4];   /* "LDA", NUL-terminated */
  uint8_t mode;       /* OpcodeMode */
  uint8_t length;     /* bytes with the opcode, for M = X = 1; see opcode_length */
  uint8_t cycles;     /* base cycles */
  uint16_t penalties; /* OPC_PEN_* */
} OpcodeInfo;

extern const OpcodeInfo opcode_table[256];

static inline const OpcodeInfo* opcode_info(uint8_t opcode) { return &opcode_table[opcode]; }

/* Instruction length in bytes for the given M and X flags (1 = 8-bit). */
static inline unsigned opcode_length(uint8_t opcode, int mflag, int xflag) {
  const OpcodeInfo* o = &opcode_table[opcode];
  if (o->mode == OPC_MODE_IMM_M && !mflag) return 3;
  if (o->mode == OPC_MODE_IMM_X && !xflag) return 3;
  return o->length;
}

/* Cycles of one execution from the facts that are known before it runs:
 * flags, D's low byte and whether the index crossed a page / the branch was
 * taken (pass 0 where that does not apply). For MVN/MVP: per byte. */
static inline unsigned opcode_cycles(uint8_t opcode, int mflag, int xflag, int emulation,
                                     int dp_low_nonzero, int page_crossed, int taken) {
  const OpcodeInfo* o = &opcode_table[opcode];
  unsigned c = o->cycles;
  uint16_t p = o->penalties;
  if ((p & OPC_PEN_M16) && !mflag) c += 1;
  if ((p & OPC_PEN_X16) && !xflag) c += 1;
  if ((p & OPC_PEN_RMW16) && !mflag) c += 2;
  if ((p & OPC_PEN_DP) && dp_low_nonzero) c += 1;
  if ((p & OPC_PEN_INDEX) && (page_crossed || !xflag)) c += 1;
  if ((p & OPC_PEN_BRANCH) && taken) c += 1;
  if ((p & OPC_PEN_NATIVE) && !emulation) c += 1;
  if (p & OPC_PEN_BANK) c += 1;
  return c;
}

/* Assembler-style name of a mode ("dp", "(dp),Y", "#imm", ...). */
const char* opcode_mode_name(uint8_t mode);

#ifdef __cplusplus
}
#endif

#endif
