/* The SPC700 sound CPU. One call of spc_step executes one whole
 * instruction; every bus access it makes carries an access number (its
 * position among the instruction's accesses) so that the APU can place
 * port, timer and S-DSP accesses at their cycle inside the instruction. */
#ifndef QUILLON_AUDIO_SPC_H
#define QUILLON_AUDIO_SPC_H

#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Apu Apu;

/* A bus other than the APU's, for running the core on its own (tests).
 * read and write see every counted access; peek reads without side
 * effects. With no bus installed the core uses the owning Apu. */
typedef struct SpcBus {
  uint8_t (*read)(void* ctx, uint16_t address);
  void (*write)(void* ctx, uint16_t address, uint8_t value);
  uint8_t (*peek)(void* ctx, uint16_t address);
  void* ctx;
} SpcBus;

typedef struct Spc {
  Apu* apu;
  uint8_t a, x, y, sp;
  uint16_t pc;
  uint8_t c, z, v, n, i, h, p, b;
  uint8_t halted;
  uint8_t cycles;
  uint8_t access_index;
  uint16_t instr_address;
  uint8_t opcode;
  uint8_t access_cycle;
  /* Dry-run bookkeeping. */
  uint8_t dry_run;
  uint8_t adjust; /* read numbering of the running opcode (0-2) */
  int8_t last_port_read;
  uint8_t write_count;
  uint8_t port_write_pos[4];
  uint8_t port_write_count;
  /* Not part of the machine: an optional bus of its own (null = the Apu). */
  const SpcBus* bus;
} Spc;

/* Size of the core's block in a state image. */
#define SPC_STATE_SIZE 22

Spc* spc_create(Apu* apu);
void spc_free(Spc* spc);
void spc_reset(Spc* spc);
/* Executes one instruction and returns its cycle count; a halted core
 * returns 1. */
int spc_step(Spc* spc);
/* Runs whole instructions on the APU while they fit in limit cycles,
 * moving the APU's counter (and its timers' pending count) after each.
 * Returns the cycle count of an instruction that did not fit (it has run;
 * its cycles are the caller's to count), or 0. */
uint8_t spc_run(Spc* spc, uint32_t limit);
/* Dry run of the next instruction: the access cycle of its last port
 * access ($F4-$F7), or -1. The core and memory are left unchanged. */
int spc_peek_access(Spc* spc);
void spc_execute(Spc* spc, uint8_t opcode);
void spc_state(Spc* spc, StateStream* s);

/* Counted bus accesses. */
uint8_t spc_read(Spc* spc, uint16_t address);
void spc_write(Spc* spc, uint16_t address, uint8_t value);

uint8_t spc_get_psw(const Spc* spc);
void spc_set_psw(Spc* spc, uint8_t psw);

/* The timer wait loop ("mov a|x|y,$FD-$FF ; beq back") at the core's PC,
 * when the core runs plainly on the APU (no bus, dry run or trace): the
 * timer it reads (0-2), with the cycles of one round in *round; else -1. */
int spc_idle_poll_timer(Spc* s, uint32_t* round);
/* Leaves the core as rounds of that loop that read 0 leave it (register,
 * flags and the branch's access record); the caller counts the cycles. */
void spc_idle_poll_skip(Spc* s);

/* "bra $" at the core's PC in plain audio RAM ($0100-$FFBD), when the core
 * runs plainly: the cycles of one round (a round reads its own two bytes and
 * nothing else), else 0. Also 0 while the reference form is on, which runs
 * every round. */
uint32_t spc_spin_round(const Spc* s);
void spc_set_spin_reference(bool on);

/* For the timer wait loop (the APU's side, in apu.c): how many rounds of
 * `round` cycles, each reading timer i `read_at` cycles in, still read 0,
 * counted from the APU's current cycle, at most max_rounds. */
uint32_t apu_timer_zero_rounds(const Apu* apu, int i, uint32_t round, uint32_t read_at, uint32_t max_rounds);

/* The cycle count of each opcode before taken-branch extras. */
extern const uint8_t spc_cycle_table[256];

#ifdef __cplusplus
}
#endif

#endif
