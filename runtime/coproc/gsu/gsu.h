/* The SuperFX (GSU) of "superfx" boards: a 16-bit RISC processor that runs
 * from game-pak ROM or its 512-byte instruction cache and draws into
 * game-pak RAM through a one-byte write buffer, while the S-CPU sees its
 * registers at $3000-$32FF. Its machine state is one raw register block
 * (saved as is); gsu_step.c runs it against the master clock. */
#ifndef QUILLON_COPROC_GSU_H
#define QUILLON_COPROC_GSU_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status/flag register bits. */
enum {
  GSU_SFR_Z = 1u << 1,
  GSU_SFR_CY = 1u << 2,
  GSU_SFR_S = 1u << 3,
  GSU_SFR_OV = 1u << 4,
  GSU_SFR_GO = 1u << 5,
  GSU_SFR_R = 1u << 6,
  GSU_SFR_ALT1 = 1u << 8,
  GSU_SFR_ALT2 = 1u << 9,
  GSU_SFR_B = 1u << 12,
  GSU_SFR_IRQ = 1u << 15,
};

#define GSU_CACHE_SIZE 512u
#define GSU_REG_BLOCK_SIZE 696u
#define GSU_RUN_LOG_SIZE 4096u
#define GSU_TRACE_SIZE 256u
#define GSU_NO_FETCH 0xFFFFFFFFu
/* The most master clocks the GSU is owed, or owes (about 14 hours). */
#define GSU_BUDGET_LIMIT ((int64_t)1 << 40)

typedef struct GsuPixelCache {
  uint16_t key; /* (y << 5) | (x >> 3) */
  uint8_t mask; /* pending pixels */
  uint8_t pixels[8]; /* index 7 - (x & 7) */
  uint8_t pad;
} GsuPixelCache;

/* The register block. Its layout is the save-state format: every offset is
 * pinned by gsu_state.c's static assertions. */
typedef struct GsuRegs {
  struct {
    uint16_t value;
    uint8_t written; /* written during this step */
    uint8_t pad;
  } r[16];
  uint16_t sfr;
  uint8_t pbr;   /* program bank */
  uint8_t rombr; /* ROM buffer bank */
  uint8_t rambr; /* RAM bank, 0 or 1 */
  uint8_t pad69;
  uint16_t cbr;  /* cache base, a multiple of 16 */
  uint8_t scbr;  /* screen base, 1 KiB units */
  uint8_t scmr;  /* screen mode */
  uint8_t colr;
  uint8_t por;   /* plot option */
  uint8_t bramr;
  uint8_t vcr;   /* version code */
  uint8_t cfgr;  /* bit 5 fast multiply, bit 7 IRQ mask */
  uint8_t clsr;  /* 1: one master clock per cycle, 0: two */
  uint8_t pipeline;
  uint8_t pad81;
  uint16_t ramAddr; /* last RAM address of a word load or store */
  uint8_t sreg;
  uint8_t dreg;
  uint8_t pad86[2];
  uint32_t romCountdown;
  uint8_t romByte;
  uint8_t pad93[3];
  uint32_t ramCountdown;
  uint16_t ramBufAddr;
  uint8_t ramBufByte;
  uint8_t cache[GSU_CACHE_SIZE];
  uint8_t cacheValid[GSU_CACHE_SIZE / 16];
  uint8_t pad647;
  GsuPixelCache pixel[2]; /* primary, secondary */
  uint64_t lastClock;     /* master clock of the last run call */
  int64_t budget;         /* master clocks owed to the GSU */
  uint8_t irq;            /* the cartridge IRQ line */
  uint8_t pad689[7];
} GsuRegs;

typedef struct SuperFx SuperFx;
typedef struct GsuWideBuffers GsuWideBuffers;
typedef struct GsuShadow GsuShadow;

/* The widescreen replay's plain fields: machine state, copied with the
 * object (gsu_replay.h). */
typedef struct GsuWide {
  uint16_t extra; /* columns added on each side, 0-288 */
  uint16_t width;
  uint8_t rows;
  uint8_t triggerBank;
  uint16_t triggerPc;
  uint16_t originOffset, lastColumnOffset; /* RAM offsets of 16-bit words */
  uint16_t origin, lastColumn;             /* read at the trigger */
  uint16_t clear[8];
  uint8_t clearCount;
  uint8_t snapshotTaken, requested, inReplay, frameReady, done;
  /* Set only in the copy that replays: the real object's back buffers,
   * lent for the replay's PLOT and RPIX. */
  uint8_t* drawColour;
  uint8_t* drawCoverage;
} GsuWide;

typedef void (*GsuPcHookFn)(SuperFx* gsu, uint32_t address, void* user);

typedef struct GsuPcHook {
  uint32_t address;
  GsuPcHookFn callback;
  void* user;
} GsuPcHook;

typedef struct GsuTraceRecord {
  uint64_t step;
  uint16_t r15;
  uint16_t sfr;
  uint8_t pbr;
  uint8_t opcode;
} GsuTraceRecord;

typedef struct GsuRunLogEntry {
  uint64_t startMaster;
  uint64_t stopMaster; /* 0 until the STOP */
  uint32_t pc24;
} GsuRunLogEntry;

struct SuperFx {
  uint8_t* rom;
  int32_t romSize;
  uint32_t romMask;
  uint8_t* ram;
  uint32_t ramSize;
  uint32_t ramMask;
  GsuRegs r;
  /* Outside the block, not saved. */
  uint64_t steps;
  GsuTraceRecord trace[GSU_TRACE_SIZE];
  uint32_t fetchAddress; /* bank:address of the pipeline's opcode, or GSU_NO_FETCH */
  GsuPcHook* hooks;
  uint16_t hookCount;
  uint16_t hookCapacity;
  bool redirect;
  uint16_t redirectPc;
  uint16_t lastStartPc;
  /* The replay modes (gsu_replay*.c), not saved. */
  uint32_t replayMode;
  GsuWide wide;
  /* Resources the object owns: a copy never takes these (gsu_copy_state). */
  GsuWideBuffers* wideBuffers;
  GsuShadow* shadow;
};

SuperFx* gsu_create(uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
void gsu_reset(SuperFx* g);
void gsu_destroy(SuperFx* g);
void gsu_run(SuperFx* g, uint64_t master);
void gsu_step(SuperFx* g);
/* machine_reset keeps the master clock: the GSU counts from `master` on. */
void gsu_rebase_clock(SuperFx* g, uint64_t master);

/* The S-CPU's side: $3000-$32FF and the game-pak ROM and RAM. */
uint8_t gsu_read(SuperFx* g, uint16_t address);
void gsu_write(SuperFx* g, uint16_t address, uint8_t v);
uint8_t gsu_cpu_read_rom(SuperFx* g, uint32_t offset);
uint8_t gsu_cpu_read_ram(SuperFx* g, uint32_t offset, uint8_t open_bus);
void gsu_cpu_write_ram(SuperFx* g, uint32_t offset, uint8_t v);
int gsu_irq_flag(const SuperFx* g);
bool gsu_is_running(const SuperFx* g);
/* The GSU owns ROM (or RAM) now: the S-CPU sees the fixed pattern (or open bus). */
bool gsu_owns_rom(const SuperFx* g);

void gsu_serialize(SuperFx* g, StateStream* s);

/* Newest min(runs, 4096, capacity) records, oldest first. */
int gsu_copy_run_log(GsuRunLogEntry* out, int capacity);

bool gsu_set_pc_hook(SuperFx* g, uint32_t address, GsuPcHookFn callback, void* user);
void gsu_clear_pc_hooks(SuperFx* g);
void gsu_hook_redirect(SuperFx* g, uint16_t pc);
uint16_t gsu_get_register(const SuperFx* g, int n);
void gsu_set_register(SuperFx* g, int n, uint16_t v);
uint8_t gsu_peek_ram(const SuperFx* g, uint16_t address);

/* The machine underneath the instructions (gsu_bus.c). */
uint8_t gsu_bus_read(const SuperFx* g, uint32_t address);
/* Cost of one GSU cycle, and of one memory access (5 fast, 6 slow). */
static inline int64_t gsu_cycle(const SuperFx* g) { return g->r.clsr ? 1 : 2; }
static inline uint32_t gsu_access(const SuperFx* g) { return g->r.clsr ? 5u : 6u; }
void gsu_spend(SuperFx* g, int64_t clocks);
void gsu_wait_rom(SuperFx* g);
void gsu_wait_ram(SuperFx* g);
void gsu_start_rom_load(SuperFx* g);
uint8_t gsu_ram_read(SuperFx* g, uint16_t address);
void gsu_ram_write(SuperFx* g, uint16_t address, uint8_t v);
uint8_t gsu_fetch(SuperFx* g, uint16_t pc);
void gsu_invalidate_cache(SuperFx* g);
/* STOP: ends the run and raises the IRQ unless masked. */
void gsu_stop(SuperFx* g);
/* Called at each $301F write: the run log's new record. */
void gsu_run_log_start(SuperFx* g);

/* One opcode's handler, and the table gsu_step dispatches through
 * (gsu_ops.c; the handlers are gsu_ops.h's). */
typedef void (*GsuOp)(SuperFx* g, uint8_t op);
extern const GsuOp gsu_ops[256];
/* The instruction helpers the handlers share. */
uint8_t gsu_immediate(SuperFx* g);
void gsu_write_reg(SuperFx* g, unsigned n, uint16_t v);
void gsu_clear_prefix(SuperFx* g);

#ifdef __cplusplus
}
#endif

#endif
