/* The register handler of the SA-1's auxiliary units: DMA control and
 * addresses, the conversion parameters and bitmap register file, the
 * arithmetic operands and the bit-stream settings, and what each write
 * starts. The S-CPU's writes of $2231-$2237 and the SA-1's reach the same
 * code. */
#include "runtime/coproc/sa1/sa1_bus.h"
#include "runtime/coproc/sa1/sa1_units.h"

/* Byte `i` of a 24-bit address field; the high byte also clears the u32's
 * top byte. */
static void address_byte(Sa1* s, unsigned at, unsigned i, uint8_t v) {
  s->reg[at + i] = v;
  if (i == 2) s->reg[at + 3] = 0;
}

static bool dma_plain(const Sa1* s) { return s->reg[SA1_R_DMA_ENABLE] && !s->reg[SA1_R_CC_MODE]; }

/* $2236: an I-RAM destination starts the DMA; a type-1 conversion starts
 * and tells the S-CPU to begin its own DMA. */
static void destination_middle(Sa1* s) {
  if (dma_plain(s) && !s->reg[SA1_R_DMA_DEST]) {
    sa1_dma_run(s);
  } else if (s->reg[SA1_R_DMA_ENABLE] && s->reg[SA1_R_CC_MODE] && s->reg[SA1_R_CC_TYPE1]) {
    s->type1Active = 1;
    s->reg[SA1_R_CC_IRQ_FLAG] = 1;
  }
}

static void control(Sa1* s, uint8_t v) {
  s->reg[SA1_R_DMA_ENABLE] = v >> 7 & 1;
  s->reg[SA1_R_DMA_PRIORITY] = v >> 6 & 1;
  s->reg[SA1_R_CC_MODE] = v >> 5 & 1;
  s->reg[SA1_R_CC_TYPE1] = v >> 4 & 1;
  s->reg[SA1_R_DMA_DEST] = v >> 2 & 1;
  s->reg[SA1_R_DMA_SOURCE] = v & 3;
  if (!(v & 0x80)) s->row = 0;
}

static void conversion_parameters(Sa1* s, uint8_t v) {
  const uint8_t depth = v & 3, width = v >> 2 & 7;
  s->reg[SA1_R_CC_DEPTH] = depth > 2 ? 2 : depth;
  s->reg[SA1_R_CC_WIDTH] = width > 5 ? 5 : width;
  s->reg[SA1_R_CC_END] = v >> 7 & 1;
  if (v & 0x80) s->type1Active = 0;
}

static void bitmap_register(Sa1* s, uint16_t a, uint8_t v) {
  s->reg[SA1_R_BITMAP_FILE + (a - 0x2240)] = v;
  if ((a == 0x2247 || a == 0x224F) && s->reg[SA1_R_DMA_ENABLE] && s->reg[SA1_R_CC_MODE] &&
      !s->reg[SA1_R_CC_TYPE1])
    sa1_type2_row(s);
}

/* The overflow flag tells whether the latest cumulative addition passed 40
 * bits: each addition sets or clears it, and the clear of $2250 bit 1
 * resets it with the result. */
static void math_mode(Sa1* s, uint8_t v) {
  s->reg[SA1_R_MATH_DIVIDE] = v & 1;
  s->reg[SA1_R_MATH_SUM] = v >> 1 & 1;
  if (v & 2) {
    sa1_set_field(s, SA1_R_RESULT, 8, 0);
    s->reg[SA1_R_OVERFLOW] = 0;
  }
}

static void bits_control(Sa1* s, uint8_t v) {
  s->reg[SA1_R_BS_LENGTH] = (v & 15) ? (v & 15) : 16;
  s->reg[SA1_R_BS_AUTO] = v >> 7 & 1;
  if (!(v & 0x80)) sa1_bits_advance(s);
}

void sa1_units_write(Sa1* s, uint16_t a, uint8_t v) {
  if (a >= 0x2240 && a <= 0x224F) {
    bitmap_register(s, a, v);
    return;
  }
  switch (a) {
    case 0x2230: control(s, v); break;
    case 0x2231: conversion_parameters(s, v); break;
    case 0x2232:
    case 0x2233:
    case 0x2234: address_byte(s, SA1_R_DMA_SRC, a - 0x2232u, v); break;
    case 0x2235: address_byte(s, SA1_R_DMA_DST, 0, v); break;
    case 0x2236:
      address_byte(s, SA1_R_DMA_DST, 1, v);
      destination_middle(s);
      break;
    case 0x2237:
      address_byte(s, SA1_R_DMA_DST, 2, v);
      if (dma_plain(s) && s->reg[SA1_R_DMA_DEST]) sa1_dma_run(s);
      break;
    case 0x2238: s->reg[SA1_R_DMA_COUNT] = v; break;
    case 0x2239: s->reg[SA1_R_DMA_COUNT + 1] = v; break;
    case 0x223F: s->reg[SA1_R_BITMAP_2BPP] = v >> 7 & 1; break;
    case 0x2250: math_mode(s, v); break;
    case 0x2251: s->reg[SA1_R_MATH_A] = v; break;
    case 0x2252: s->reg[SA1_R_MATH_A + 1] = v; break;
    case 0x2253: s->reg[SA1_R_MATH_B] = v; break;
    case 0x2254:
      s->reg[SA1_R_MATH_B + 1] = v;
      sa1_math_run(s);
      break;
    case 0x2258: bits_control(s, v); break;
    case 0x2259:
    case 0x225A: s->reg[SA1_R_BS_ADDR + (a - 0x2259)] = v; break;
    case 0x225B:
      address_byte(s, SA1_R_BS_ADDR, 2, v);
      s->reg[SA1_R_BS_OFFSET] = 0;
      break;
    default: break;
  }
}
