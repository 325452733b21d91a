/* The sound unit: 64 KiB of audio RAM, the SPC700, the S-DSP, the four
 * CPU ports, three timers and the boot ROM. It counts SPC700 cycles (32 per
 * output sample). The CPU side never steps it directly: it queues port
 * writes at CPU times and runs it up to a CPU time, always under the
 * global lock. CPU times handed in are already in SPC cycles. */
#ifndef QUILLON_AUDIO_APU_H
#define QUILLON_AUDIO_APU_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/audio/spc.h"
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Dsp Dsp;

#define APU_QUEUE_CAPACITY 1024
#define APU_IO_BLOCK_SIZE 40

typedef struct ApuTimer {
  uint8_t countdown; /* prescaler countdown */
  uint8_t stage;     /* stage counter */
  uint8_t target;    /* $FA-$FC */
  uint8_t output;    /* 4-bit counter read at $FD-$FF */
  uint8_t enabled;
} ApuTimer;

typedef struct ApuPortEvent {
  uint64_t time; /* SPC time */
  uint8_t port;
  uint8_t value;
  uint8_t reserved[6];
} ApuPortEvent;

typedef struct Apu {
  Spc* spc;
  Dsp* dsp;
  uint8_t aram[65536];
  /* I/O block. */
  uint8_t rom_enabled;
  uint8_t dsp_address;
  uint32_t cycle_phase;
  uint8_t cpu_to_spc[4];
  uint8_t aux[2];
  uint8_t spc_to_cpu[4];
  ApuTimer timer[3];
  uint8_t cycles_left;
  /* Port event queue (free-running indexes; slot = index & 1023). */
  ApuPortEvent queue[APU_QUEUE_CAPACITY];
  uint32_t read_index;
  uint32_t write_index;
  uint64_t counter; /* the APU's clock, in SPC cycles */
  /* CPU-to-SPC time mapping. */
  uint64_t cpu_anchor;
  uint64_t spc_anchor;
  uint64_t last_cpu_time;
  uint64_t last_spc_time;
  uint8_t mapping_valid;
  /* Live runs. */
  uint8_t live;
  uint8_t stop;
  uint64_t target;
  /* Cycles of the running instruction already applied early. */
  uint8_t dsp_lag;
  /* Timer i's state lags the counter by timer_common + timer_own[i] cycles
   * (a negative sum: ahead, applied early by an access inside the running
   * instruction). The run loop only counts timer_common; an access to a
   * timer register, the end of every run and a state save apply it. */
  uint64_t timer_common;
  int64_t timer_own[3];
} Apu;

/* The queue and time mapping as carried by the runtime record. */
typedef struct ApuPortQueueSnapshot {
  ApuPortEvent events[APU_QUEUE_CAPACITY];
  uint32_t read_index;
  uint32_t write_index;
  uint64_t counter;
  uint64_t cpu_anchor;
  uint64_t spc_anchor;
  uint64_t last_cpu_time;
  uint64_t last_spc_time;
  uint8_t mapping_valid;
  uint8_t padding[7];
} ApuPortQueueSnapshot;

/* Switches read from the environment once, at first use. */
typedef struct ApuKnobs {
  uint8_t access_cycles; /* QUILLON_SPC_ACCESS_CYCLES */
  int read_bias;         /* QUILLON_SPC_READ_BIAS */
  int write_bias;        /* QUILLON_SPC_WRITE_BIAS */
  int timer_phase;       /* QUILLON_SPC_TIMER_PHASE */
  uint8_t port_log;      /* QUILLON_PORT_LOG */
  uint8_t dsp_log;       /* QUILLON_DSP_LOG */
  uint8_t exec_log;      /* QUILLON_SPC_EXEC_LOG set */
  long long exec_from, exec_to;
} ApuKnobs;

/* The cached switches (read on the first call). */
ApuKnobs* apu_knobs(void);

Apu* apu_create(void);
void apu_free(Apu* apu);
void apu_reset(Apu* apu);

void apu_set_input_port(Apu* apu, uint8_t port, uint8_t value);
int apu_port_queue_push(Apu* apu, uint8_t port, uint8_t value, uint64_t cpu_time);
int apu_port_queue_insert(Apu* apu, uint8_t port, uint8_t value, uint64_t spc_time);
int apu_port_queue_drain(Apu* apu, uint64_t budget);
uint32_t apu_port_queue_depth(const Apu* apu);

int apu_run_to_cpu_time(Apu* apu, uint64_t cpu_time, uint64_t budget);
int apu_run_until(Apu* apu, uint64_t spc_time, uint64_t budget);
void apu_run_cycles(Apu* apu, uint64_t cycles);
void apu_step(Apu* apu);

int apu_ipl_wait_ready(Apu* apu, uint8_t port, uint8_t value, uint64_t budget);
int apu_ipl_begin(Apu* apu, uint16_t aram_address, uint64_t budget);

void apu_port_queue_save(const Apu* apu, ApuPortQueueSnapshot* out);
void apu_port_queue_load(Apu* apu, const ApuPortQueueSnapshot* in);
void apu_state(Apu* apu, StateStream* s);

/* The SPC700's bus; called by the SPC700 core only. */
uint8_t apu_io_read(Apu* apu, uint16_t address);
void apu_io_write(Apu* apu, uint16_t address, uint8_t value);
/* The reads of port $F4 + port and of timer i's counter ($FD + i) outside
 * a dry run. */
uint8_t apu_port_read(Apu* apu, int port);
uint8_t apu_timer_read(Apu* apu, int i);

#ifdef __cplusplus
}
#endif

#endif
