/* The DSP-1 maths coprocessor of "dsp1" and "dsp1_hirom" boards, at the
 * command level: each command byte's parameter words are collected through
 * the data register, the results are computed directly (dsp1_math.h) and
 * handed back with a busy time that imitates the firmware's running time.
 * The uPD77C25's instruction level (upd77c25.h) works on the machine fields
 * of the object when the command-level mode is 0; nothing in the product
 * clears that mode, and no firmware is loaded. */
#ifndef QUILLON_COPROC_DSP1_H
#define QUILLON_COPROC_DSP1_H

#include <stddef.h>
#include <stdint.h>

#include "runtime/coproc/dsp1/dsp1_math.h"
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The chip runs at 7.6 MHz against the 21,477,272 Hz master clock. */
#define DSP1_CLOCK_HZ 7600000u
#define DSP1_MASTER_HZ 21477272u

enum { DSP1_IDLE = 0, DSP1_RECEIVING = 1, DSP1_SENDING = 2, DSP1_STOPPED = 3 };

/* The command level's state, saved raw: every field at its fixed offset. */
typedef struct Dsp1HleState {
  Dsp1Projection projection; /* 0 */
  int16_t input[7];          /* 38 */
  int16_t output[4];         /* 52 */
  uint8_t phase;             /* 60 */
  uint8_t command;           /* 61 */
  uint8_t inputCount;        /* 62 */
  uint8_t outputCount;       /* 63 */
  uint8_t inputIndex;        /* 64: bytes, 0 .. 2 x inputCount */
  uint8_t outputIndex;       /* 65 */
  uint8_t writtenDuringOutput; /* 66 */
  uint8_t stoppedCommand;    /* 67 */
  uint32_t busy;             /* 68: DSP cycles */
  int16_t saved02[7];        /* 72: inputs of the last command 0x02 */
  uint16_t zero86;           /* 86 */
  uint64_t accessStamp;      /* 88: the last-run stamp at the last host access */
  uint8_t accessStampValid;  /* 96 */
  uint8_t zero97[7];         /* 97 */
} Dsp1HleState;

/* One host access of DR. */
typedef struct Dsp1HostRecord {
  uint64_t master; /* stamp of the last run */
  uint8_t value;
  uint8_t write;
  uint8_t status; /* RQM << 7 | DRS << 4 | DRC << 2 */
  uint8_t phase;
  uint8_t command;
  uint8_t inputByte;
  uint8_t outputByte;
  uint8_t zero;
} Dsp1HostRecord;

#define DSP1_HOST_TRACE_RECORDS 32

typedef struct Dsp1HostTrace {
  Dsp1HostRecord record[DSP1_HOST_TRACE_RECORDS];
  uint64_t count;
} Dsp1HostTrace;

/* Status flags, one byte each, in SR's order of the save block. */
enum {
  DSP1_P0, DSP1_P1, DSP1_EI, DSP1_SIC, DSP1_SOC, DSP1_DRC, DSP1_DMA, DSP1_DRS, DSP1_USF0,
  DSP1_USF1, DSP1_RQM, DSP1_FLAG_COUNT
};
/* Accumulator flags, in save order. */
enum { DSP1_OV0, DSP1_OV1, DSP1_Z, DSP1_C, DSP1_S0, DSP1_S1, DSP1_ACC_FLAG_COUNT };

typedef struct Dsp1 {
  /* Instruction-level machine. */
  uint32_t programRom[2048]; /* 24-bit words */
  uint16_t dataRom[1024];
  uint16_t dataRam[256];
  uint16_t stack[16];
  uint16_t pc, rp, dp;
  uint8_t sp;
  uint16_t si, so, k, l, m, n, a, b, tr, trb, dr;
  uint8_t flag[DSP1_FLAG_COUNT];
  uint8_t siAck, soAck;
  uint8_t flagA[DSP1_ACC_FLAG_COUNT];
  uint8_t flagB[DSP1_ACC_FLAG_COUNT];
  /* Mode and clock. */
  uint32_t firmwarePresent;
  uint32_t hleMode;
  uint32_t missingFirmwareReports;
  uint32_t running;
  uint64_t stamp;      /* master clock of the last run */
  uint32_t remainder;  /* in 1/21,477,272 of a DSP cycle */
  int64_t budget;
  uint64_t cycles;
  /* Counters. */
  uint64_t reads;
  uint64_t writes;
  uint64_t commandCount[256];
  /* Timing trace of the instruction level. */
  uint64_t traceCycles;
  uint8_t traceCommand;
  uint16_t traceStage;
  uint16_t traceWords[7];
  uint8_t traceWordCount;
  Dsp1HostTrace host;
  Dsp1HleState hle;
} Dsp1;

Dsp1* dsp1_create(void);
/* Prints the implementation lines and resets; the path is not read (the
 * command level needs no firmware). Returns 0. */
int dsp1_init(Dsp1* dsp1, const char* firmware_path);
void dsp1_reset(Dsp1* dsp1);
void dsp1_destroy(Dsp1* dsp1);
/* Advances the chip to the master-clock time. */
void dsp1_run(Dsp1* dsp1, uint64_t master_clock);
/* select is address bit 12: 0 DR, 1 SR. */
uint8_t dsp1_read(Dsp1* dsp1, int select);
void dsp1_write(Dsp1* dsp1, int select, uint8_t value);
/* The 16-bit status register (the S-CPU sees its high byte). */
uint16_t dsp1_status(const Dsp1* dsp1);

/* Save state: the data RAM, the register block, both accumulators' flags,
 * the cycle budget, the clock remainder and the command-level state. */
void dsp1_serialize(Dsp1* dsp1, StateStream* s);
/* The master-clock stamp of the last run (the console's runtime block). */
void dsp1_serialize_clock(Dsp1* dsp1, StateStream* s);
/* Starts the clock afresh at `master` (after a machine reset that keeps the
 * master clock running). */
void dsp1_rebase_clock(Dsp1* dsp1, uint64_t master);

/* Accessors (0 for a null object). */
const char* dsp1_implementation_name(const Dsp1* dsp1);
int dsp1_firmware_loaded(const Dsp1* dsp1);
int dsp1_hle_mode(const Dsp1* dsp1);
/* DSP cycles executed at the instruction level. */
uint64_t dsp1_cycle_count(const Dsp1* dsp1);
int dsp1_stopped(const Dsp1* dsp1);
uint8_t dsp1_stopped_command(const Dsp1* dsp1);
uint64_t dsp1_read_count(const Dsp1* dsp1);
uint64_t dsp1_write_count(const Dsp1* dsp1);
uint64_t dsp1_command_count(const Dsp1* dsp1, uint8_t command);
uint8_t dsp1_peek_ram_byte(const Dsp1* dsp1, unsigned n);
void dsp1_poke_ram_byte(Dsp1* dsp1, unsigned n, uint8_t value);

#ifdef __cplusplus
}
#endif

#endif
