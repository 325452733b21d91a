/* The SA-1 of "sa1" boards: a second 65816 (the interpreter's InterpCpu) at
 * half the master clock, with 2 KiB of I-RAM, windows and a bitmap view onto
 * the cartridge's battery RAM (BW-RAM), the memory controller's four 1 MiB
 * ROM blocks, interrupts and messages in both directions, an H/V timer and
 * the auxiliary units of sa1_units*.c (DMA, character conversion,
 * arithmetic, bit-stream reader). The S-CPU reaches it through
 * sa1_read/sa1_write/sa1_map; its own processor sees the SA-1-side bus of
 * sa1_bus.c. */
#ifndef QUILLON_COPROC_SA1_H
#define QUILLON_COPROC_SA1_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/exec/cpu/interp.h"
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SA1_IRAM_SIZE 2048u
#define SA1_REG_SIZE 128u
#define SA1_HOOK_MAX 4u

/* Offsets into the register block: every decoded register field lives
 * there, one byte per flag or field, multi-byte fields little-endian. The
 * block is saved raw, so these offsets are part of the save-state format. */
enum {
  SA1_R_SA1_IRQ_REQ = 0x00, /* $2200 bit 7 */
  SA1_R_WAIT = 0x01,        /* $2200 bit 6 */
  SA1_R_RESET = 0x02,       /* $2200 bit 5 */
  SA1_R_SA1_NMI_REQ = 0x03, /* $2200 bit 4 */
  SA1_R_MSG_TO_SA1 = 0x04,  /* $2200 bits 0-3 */
  SA1_R_CPU_IRQ_EN = 0x05,  /* $2201 bit 7 */
  SA1_R_CC_IRQ_EN = 0x06,   /* $2201 bit 5 */
  SA1_R_RESET_VEC = 0x08,   /* $2203/$2204 */
  SA1_R_NMI_VEC = 0x0A,     /* $2205/$2206 */
  SA1_R_IRQ_VEC = 0x0C,     /* $2207/$2208 */
  SA1_R_CPU_IRQ_REQ = 0x0E, /* $2209 bit 7 */
  SA1_R_CPU_IRQ_VSEL = 0x0F,/* $2209 bit 6 */
  SA1_R_CPU_NMI_VSEL = 0x10,/* $2209 bit 4 */
  SA1_R_MSG_TO_CPU = 0x11,  /* $2209 bits 0-3 */
  SA1_R_SA1_IRQ_EN = 0x12,  /* $220A bit 7 */
  SA1_R_TIMER_IRQ_EN = 0x13,/* $220A bit 6 */
  SA1_R_DMA_IRQ_EN = 0x14,  /* $220A bit 5 */
  SA1_R_SA1_NMI_EN = 0x15,  /* $220A bit 4 */
  SA1_R_CPU_NMI_VEC = 0x16, /* $220C/$220D */
  SA1_R_CPU_IRQ_VEC = 0x18, /* $220E/$220F */
  SA1_R_TIMER_LINEAR = 0x1A,/* $2210 bit 7 */
  SA1_R_V_CMP_EN = 0x1B,    /* $2210 bit 1 */
  SA1_R_H_CMP_EN = 0x1C,    /* $2210 bit 0 */
  SA1_R_H_CMP = 0x1E,       /* $2212/$2213, dots */
  SA1_R_V_CMP = 0x20,       /* $2214/$2215 */
  SA1_R_BLOCK_LOROM = 0x22, /* $2220-$2223 bit 7, one per block */
  SA1_R_BLOCK_BANK = 0x26,  /* $2220-$2223 bits 0-2, one per block */
  SA1_R_CPU_BW_BANK = 0x2A, /* $2224 bits 0-4 */
  SA1_R_SA1_BW_BITMAP = 0x2B,/* $2225 bit 7 */
  SA1_R_SA1_BW_BANK = 0x2C, /* $2225 bits 0-6 */
  SA1_R_CPU_BW_WE = 0x2D,   /* $2226 bit 7 */
  SA1_R_SA1_BW_WE = 0x2E,   /* $2227 bit 7 */
  SA1_R_BW_PROTECT = 0x2F,  /* $2228 bits 0-3 */
  SA1_R_CPU_IRAM_WE = 0x30, /* $2229 */
  SA1_R_SA1_IRAM_WE = 0x31, /* $222A */
  SA1_R_DMA_ENABLE = 0x32,  /* $2230 bit 7 */
  SA1_R_DMA_PRIORITY = 0x33,/* $2230 bit 6, stored only */
  SA1_R_CC_MODE = 0x34,     /* $2230 bit 5: character conversion */
  SA1_R_CC_TYPE1 = 0x35,    /* $2230 bit 4: type 1, else type 2 */
  SA1_R_DMA_DEST = 0x36,    /* $2230 bit 2: 0 I-RAM, 1 BW-RAM */
  SA1_R_DMA_SOURCE = 0x37,  /* $2230 bits 0-1: ROM, BW-RAM, I-RAM, none */
  SA1_R_CC_END = 0x38,      /* $2231 bit 7, stored */
  SA1_R_CC_WIDTH = 0x39,    /* $2231 bits 2-4: characters per line 1 << w, w <= 5 */
  SA1_R_CC_DEPTH = 0x3A,    /* $2231 bits 0-1: 0 8 bpp, 1 4 bpp, 2 2 bpp */
  SA1_R_DMA_SRC = 0x3C,     /* $2232-$2234, 24 bits of a u32 */
  SA1_R_DMA_DST = 0x40,     /* $2235-$2237, 24 bits of a u32 */
  SA1_R_DMA_COUNT = 0x44,   /* $2238/$2239, 0 means 65,536 */
  SA1_R_BITMAP_2BPP = 0x46, /* $223F bit 7 */
  SA1_R_BITMAP_FILE = 0x47, /* $2240-$224F, 16 bytes */
  SA1_R_MATH_SUM = 0x57,    /* $2250 bit 1: cumulative sum */
  SA1_R_MATH_DIVIDE = 0x58, /* $2250 bit 0 */
  SA1_R_MATH_A = 0x5A,      /* $2251/$2252, i16 */
  SA1_R_MATH_B = 0x5C,      /* $2253/$2254, u16 */
  SA1_R_RESULT = 0x60,      /* arithmetic result, 40 bits used */
  SA1_R_OVERFLOW = 0x68,
  SA1_R_BS_AUTO = 0x69,     /* $2258 bit 7: auto-increment */
  SA1_R_BS_LENGTH = 0x6A,   /* $2258 bits 0-3, 1-16 */
  SA1_R_BS_OFFSET = 0x6B,   /* bit offset 0-7 */
  SA1_R_BS_ADDR = 0x6C,     /* $2259-$225B, 24 bits of a u32 */
  SA1_R_CPU_IRQ_FLAG = 0x70,
  SA1_R_CC_IRQ_FLAG = 0x71,
  SA1_R_SA1_IRQ_FLAG = 0x72,
  SA1_R_TIMER_IRQ_FLAG = 0x73,
  SA1_R_DMA_IRQ_FLAG = 0x74,
  SA1_R_SA1_NMI_FLAG = 0x75,
  SA1_R_LATCH_H = 0x76,
  SA1_R_LATCH_V = 0x78,
};

/* Interrupt kind being delivered in the current step. */
enum { SA1_INT_NONE = 0, SA1_INT_NMI = 1, SA1_INT_IRQ = 2 };

/* What a PC hook receives. */
typedef struct Sa1HookContext {
  uint32_t pc; /* 24-bit */
  uint64_t clock;
  uint8_t* iram;
  uint8_t* bwram;
  uint64_t iramSize;
  uint64_t bwramSize;
  uint16_t x;
} Sa1HookContext;

typedef void (*Sa1HookFn)(void* user, const Sa1HookContext* context);

typedef struct Sa1 {
  uint8_t* rom;
  uint32_t romSize;
  uint8_t* bwram;
  uint32_t bwramSize;
  uint8_t iram[SA1_IRAM_SIZE];
  InterpCpu* cpu;
  uint8_t reg[SA1_REG_SIZE];
  uint64_t clock; /* master clocks */
  uint64_t steps;
  uint32_t h;     /* master clocks within the line */
  uint16_t v;
  uint8_t row;    /* type-2 conversion row */
  uint8_t type1Active;
  uint8_t last;   /* last data byte: this chip's open bus */
  uint8_t interruptKind;
  uint32_t waitCycles;
  uint32_t cpuAddress; /* the S-CPU's current 24-bit bus address */
  /* PC hooks: neither saved nor reset. */
  Sa1HookFn hook;
  void* hookUser;
  uint32_t hookAddress[SA1_HOOK_MAX];
  uint32_t hookCount;
} Sa1;

/* Null when the object or its CPU cannot be allocated. The buffers stay the
 * caller's; BW-RAM may be null or empty. */
Sa1* sa1_create(uint8_t* rom, uint32_t rom_size, uint8_t* bwram, uint32_t bwram_size);
void sa1_destroy(Sa1* sa1);
void sa1_reset(Sa1* sa1);

/* The S-CPU's side: bank, 16-bit address, the bus's open-bus value. */
uint8_t sa1_read(Sa1* sa1, uint8_t bank, uint16_t address, uint8_t open_bus);
void sa1_write(Sa1* sa1, uint8_t bank, uint16_t address, uint8_t value);
/* Host pointer where the S-CPU's view is plain memory, else null. */
uint8_t* sa1_map(Sa1* sa1, uint8_t bank, uint16_t address);

/* The S-CPU's current bus address, for the SA-1's ROM-collision wait. */
void sa1_set_cpu_address(Sa1* sa1, uint32_t address);
/* Runs until the SA-1 clock is at or past `target` (master clocks). */
void sa1_run(Sa1* sa1, uint64_t target);
/* The S-CPU's IRQ line as the SA-1 drives it (0 for null). */
int sa1_cpu_irq_pending(const Sa1* sa1);
/* 13 transfers, 2,238 bytes. */
void sa1_serialize(Sa1* sa1, StateStream* s);
/* The clock starts afresh at `master`, after a reset that keeps the master
 * clock running. */
void sa1_rebase_clock(Sa1* sa1, uint64_t master);

/* Up to 4 24-bit PCs at which `hook` runs before the instruction; a null
 * hook clears the list. */
bool sa1_set_pc_hooks(Sa1* sa1, const uint32_t* addresses, uint32_t count, Sa1HookFn hook, void* user);
uint64_t sa1_step_count(const Sa1* sa1);
uint64_t sa1_clock(const Sa1* sa1);

/* Process-wide: the cost sampler the coverage tables install while capture
 * is on (null otherwise); processor 1 is the SA-1. */
typedef void (*Sa1CostSampleFn)(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation,
                                uint32_t cycles);
void sa1_set_cost_sampler(Sa1CostSampleFn sample);

/* The H/V timer: advances H and V by n master clocks and raises the timer
 * IRQ flag when a compare point is passed, in closed form. */
void sa1_timer_advance(Sa1* sa1, uint64_t n);

/* The SA-1-side bus, the CPU's byte callbacks. */
uint8_t sa1_cpu_read(void* handle, uint32_t address);
void sa1_cpu_write(void* handle, uint32_t address, uint8_t value);

#ifdef __cplusplus
}
#endif

#endif
