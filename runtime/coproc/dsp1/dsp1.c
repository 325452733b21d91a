/* The DSP-1 object: creation, reset, the clock and the accessors. */
#include "runtime/coproc/dsp1/dsp1.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/coproc/dsp1/upd77c25.h"

/* Creates and resets the chip object, moves its clock forward and answers queries about it.
   dsp1_run turns the master-clock time since the last stamp into DSP cycles, carrying the fraction
   over, and spends them on the instruction budget or, at the command level, on the busy countdown
   whose end raises RQM. The mode must be set before dsp1_reset, which prepares the command-level
   state only in that mode. The assertions pin the layout of the block that is saved raw. */
_Static_assert(sizeof(Dsp1Projection) == 38, "projection block is 38 bytes");
_Static_assert(offsetof(Dsp1HleState, input) == 38, "input words at 38");
_Static_assert(offsetof(Dsp1HleState, output) == 52, "output words at 52");
_Static_assert(offsetof(Dsp1HleState, phase) == 60, "phase at 60");
_Static_assert(offsetof(Dsp1HleState, command) == 61, "command at 61");
_Static_assert(offsetof(Dsp1HleState, inputCount) == 62, "input count at 62");
_Static_assert(offsetof(Dsp1HleState, outputCount) == 63, "output count at 63");
_Static_assert(offsetof(Dsp1HleState, inputIndex) == 64, "input index at 64");
_Static_assert(offsetof(Dsp1HleState, outputIndex) == 65, "output index at 65");
_Static_assert(offsetof(Dsp1HleState, writtenDuringOutput) == 66, "write flag at 66");
_Static_assert(offsetof(Dsp1HleState, stoppedCommand) == 67, "stopped command at 67");
_Static_assert(offsetof(Dsp1HleState, busy) == 68, "busy countdown at 68");
_Static_assert(offsetof(Dsp1HleState, saved02) == 72, "saved 0x02 inputs at 72");
/* The zero fields fill the gaps that alignment would otherwise leave, so the saved block holds no
   padding bytes. */
_Static_assert(offsetof(Dsp1HleState, zero86) == 86, "zero at 86");
_Static_assert(offsetof(Dsp1HleState, accessStamp) == 88, "access stamp at 88");
_Static_assert(offsetof(Dsp1HleState, accessStampValid) == 96, "stamp valid at 96");
_Static_assert(offsetof(Dsp1HleState, zero97) == 97, "zero at 97");
_Static_assert(sizeof(Dsp1HleState) == 104, "command-level block is 104 bytes");

Dsp1* dsp1_create(void) {
  /* Zeroed memory matters here: the RAM and the access counters are not touched by dsp1_reset. The
     caller owns the object until dsp1_destroy. */
  Dsp1* d = (Dsp1*)calloc(1, sizeof(Dsp1));
  if (!d) return NULL;
  d->hleMode = 1;
  dsp1_reset(d);
  return d;
}

const char* dsp1_implementation_name(const Dsp1* d) { return d ? "HLE" : NULL; }

int dsp1_init(Dsp1* d, const char* firmware_path) {
  (void)firmware_path;
  if (!d) return 0;
  d->firmwarePresent = 0;
  d->hleMode = 1;
  fprintf(stderr, "[dsp1] implementation=%s (build-fixed)\n", dsp1_implementation_name(d));
  dsp1_reset(d);
  fprintf(stderr, "[dsp1] firmware inputs ignored by HLE build; unverified commands stop execution.\n");
  return 0;
}

/* Leaves the data RAM, both ROMs, the mode and the access counters alone. The stamp returns to 0,
   so if the master clock keeps running, dsp1_rebase_clock has to follow, or the next run counts
   all the time since 0. */
void dsp1_reset(Dsp1* d) {
  if (!d) return;
  memset(d->stack, 0, sizeof d->stack);
  d->pc = d->rp = d->dp = 0;
  d->sp = 0;
  d->si = d->so = d->k = d->l = d->m = d->n = d->a = d->b = d->tr = d->trb = d->dr = 0;
  memset(d->flag, 0, sizeof d->flag);
  d->siAck = d->soAck = 0;
  memset(d->flagA, 0, sizeof d->flagA);
  memset(d->flagB, 0, sizeof d->flagB);
  d->budget = 0;
  d->remainder = 0;
  d->stamp = 0;
  if (d->hleMode) {
    /* Zero also means DSP1_IDLE, no busy time and no valid projection, so commands 0x06 and 0x0A
       are refused until a 0x02 succeeds. */
    memset(&d->hle, 0, sizeof d->hle);
    d->flag[DSP1_DRC] = 1;
    d->flag[DSP1_DRS] = 0;
    /* RQM must start raised: dsp1_run raises it only when a countdown ends, and none is pending. */
    d->flag[DSP1_RQM] = 1;
  }
}

void dsp1_destroy(Dsp1* d) { free(d); }

/* Drops the unspent budget and the fraction but keeps a busy countdown, which goes on from the new
   stamp. */
void dsp1_rebase_clock(Dsp1* d, uint64_t master) {
  if (!d) return;
  d->stamp = master;
  d->budget = 0;
  d->remainder = 0;
}

void dsp1_run(Dsp1* d, uint64_t t) {
  /* A call made while the running mark is set changes nothing, not even the stamp. */
  if (!d || d->running) return;
  if (t <= d->stamp) {
    /* Time that goes backwards (an overclocked field, a restored snapshot)
     * only moves the stamp; the remainder stays. */
    d->stamp = t;
    return;
  }
  /* A 64-bit product overflows after 2.4e12 master clocks: such gaps take
   * 128 bits; the usual short ones stay in 64 (a division by a constant). */
  const uint64_t gap = t - d->stamp;
  uint64_t c;
  /* 2^40 * 7,600,000 is about 8.4e18, well inside 64 bits, with room for the remainder. */
  if (gap < (1ull << 40)) {
    /* Carrying the remainder keeps many short runs equal to one long run. From 0, a gap of 100
       gives 760,000,000 / 21,477,272: 35 cycles, with 8,295,480 carried. */
    const uint64_t x = gap * DSP1_CLOCK_HZ + d->remainder;
    d->remainder = (uint32_t)(x % DSP1_MASTER_HZ);
    c = x / DSP1_MASTER_HZ;
  } else {
    const unsigned __int128 x = (unsigned __int128)gap * DSP1_CLOCK_HZ + d->remainder;
    d->remainder = (uint32_t)(x % DSP1_MASTER_HZ);
    c = (uint64_t)(x / DSP1_MASTER_HZ);
  }
  d->stamp = t;
  if (!d->hleMode) {
    /* A loaded budget may be far below 0; the sum saturates either way. */
    const __int128 budget = (__int128)d->budget + c;
    d->budget = budget > INT64_MAX ? INT64_MAX : (int64_t)budget;
    dsp1_spend_budget(d, upd77c25_step);
    return;
  }
  /* Cycles that pass while nothing is pending are dropped, not saved up for the next command. */
  if (d->hle.busy == 0) return;
  /* Cycles beyond the end of the countdown are dropped too. In the other branch c is below a
     32-bit value, so the narrowing loses nothing. */
  if (c >= d->hle.busy) {
    d->hle.busy = 0;
    d->flag[DSP1_RQM] = 1;
  } else {
    d->hle.busy -= (uint32_t)c;
  }
}

/* Goes through a local copy so that the object changes only when the stream loads. The remainder
   and the budget are not part of this block. */
void dsp1_serialize_clock(Dsp1* d, StateStream* s) {
  if (!d || !s) return;
  uint64_t stamp = d->stamp;
  state_transfer(s, &stamp, 8);
  if (state_stream_loads(s)) d->stamp = stamp;
}

int dsp1_firmware_loaded(const Dsp1* d) { return d ? (int)d->firmwarePresent : 0; }
int dsp1_hle_mode(const Dsp1* d) { return d ? (int)d->hleMode : 0; }
uint64_t dsp1_cycle_count(const Dsp1* d) { return d ? d->cycles : 0; }
int dsp1_stopped(const Dsp1* d) { return d && d->hle.phase == DSP1_STOPPED; }
uint8_t dsp1_stopped_command(const Dsp1* d) { return d ? d->hle.stoppedCommand : 0; }
uint64_t dsp1_read_count(const Dsp1* d) { return d ? d->reads : 0; }
uint64_t dsp1_write_count(const Dsp1* d) { return d ? d->writes : 0; }
uint64_t dsp1_command_count(const Dsp1* d, uint8_t command) {
  /* An 8-bit command cannot index past the 256 counters. */
  return d ? d->commandCount[command] : 0;
}

/* Byte n of the data RAM: word n >> 1, its high byte when n is odd. */
uint8_t dsp1_peek_ram_byte(const Dsp1* d, unsigned n) {
  if (!d || n >= 2 * 256) return 0;
  const uint16_t w = d->dataRam[n >> 1];
  return (uint8_t)((n & 1) ? w >> 8 : w);
}

void dsp1_poke_ram_byte(Dsp1* d, unsigned n, uint8_t value) {
  if (!d || n >= 2 * 256) return;
  /* The neighbouring byte of the word is kept: n = 5 replaces the high byte of word 2 only. */
  uint16_t* w = &d->dataRam[n >> 1];
  *w = (n & 1) ? (uint16_t)((*w & 0x00FF) | value << 8) : (uint16_t)((*w & 0xFF00) | value);
}
