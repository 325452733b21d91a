/* The SA-1's bit-stream reader: fields of 1 to 16 bits at a 24-bit address
 * and a bit offset. Its view of memory is its own: ROM through the blocks
 * without the vector override, I-RAM at $0000-$07FF and $3000-$37FF,
 * BW-RAM through the S-CPU's window and banks $40-$4F, $FF elsewhere, and
 * no wait cycles. */
#include "runtime/coproc/sa1/sa1_bus.h"
#include "runtime/coproc/sa1/sa1_units.h"

static uint8_t view(const Sa1* s, uint32_t address) {
  const uint8_t bank = (uint8_t)(address >> 16);
  const uint16_t a = (uint16_t)address;
  uint32_t at;
  if (sa1_rom_offset(s, bank, a, &at)) return s->rom[at];
  if (!(bank & 0x40)) {
    if (a <= 0x07FF || (a >= 0x3000 && a <= 0x37FF)) return s->iram[a & 0x7FF];
    if (a >= 0x6000 && a <= 0x7FFF) return sa1_bw_read(s, sa1_cpu_window(s, a));
    return 0xFF;
  }
  if (bank >= 0x40 && bank <= 0x4F) return sa1_bw_read(s, (uint32_t)(bank & 0xF) << 16 | a);
  return 0xFF;
}

static uint32_t address(const Sa1* s) { return (uint32_t)sa1_field(s, SA1_R_BS_ADDR, 3); }
static unsigned offset(const Sa1* s) { return s->reg[SA1_R_BS_OFFSET] & 7u; }
static unsigned length(const Sa1* s) {
  const unsigned n = s->reg[SA1_R_BS_LENGTH];
  return n && n <= 16 ? n : 16;
}

void sa1_bits_advance(Sa1* s) {
  const unsigned bits = offset(s) + length(s);
  sa1_set_field(s, SA1_R_BS_ADDR, 4, (address(s) + (bits >> 3)) & 0xFFFFFF);
  s->reg[SA1_R_BS_OFFSET] = (uint8_t)(bits & 7);
}

uint8_t sa1_bits_register_read(Sa1* s, uint16_t a) {
  const uint32_t at = address(s);
  const uint32_t v = (view(s, at) | (uint32_t)view(s, (at + 1) & 0xFFFFFF) << 8 |
                      (uint32_t)view(s, (at + 2) & 0xFFFFFF) << 16) >>
                     offset(s);
  if (a == 0x230C) return (uint8_t)v;
  if (s->reg[SA1_R_BS_AUTO]) sa1_bits_advance(s);
  return (uint8_t)(v >> 8);
}
