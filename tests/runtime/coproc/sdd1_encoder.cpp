/*
 * Compresses a block by running the decoder's adaptive model forwards over the known bits. Each
 * bit picks a plane, then a context, then the run code of that context's state. A run's codeword
 * is known only when the run ends, but the decoder reads it when the run starts, so a slot is
 * reserved at the first bit and filled later. Once all bits are in, the slots are packed in order
 * behind the four header bits.
 */
#include "tests/runtime/coproc/sdd1_encoder.h"

#include <cstddef>

#include "runtime/coproc/sdd1/sdd1_decoder.h"

namespace {

struct Slot {
  uint32_t bits = 0;
  int length = 0;
  bool filled = false;
};

struct Encoder {
  // Before the first bit, plane holds a value that step_plane turns into 0.
  uint8_t type, info, plane;
  uint16_t bit_number = 0;
  uint16_t prev[8] = {};
  uint8_t status[32] = {}, mps[32] = {};
  // Open runs belong to a code, not a context, so contexts whose states share a code add to the
  // same run.
  bool active[8] = {};
  uint32_t seen[8] = {};
  size_t slot[8] = {};
  std::vector<Slot> slots;

  Encoder(uint8_t header) : type(header & 0xC0), info(header & 0x30) {
    static const uint8_t first[4] = {1, 7, 3, 0};
    plane = first[type >> 6];
  }

  void step_plane() {
    switch (type) {
      case 0x00: plane ^= 1; break;
      case 0x40:
        plane ^= 1;
        if ((bit_number & 0x7F) == 0) plane = (uint8_t)((plane + 2) & 7);
        break;
      case 0x80: plane ^= (bit_number & 0x7F) == 0 ? 3 : 1; break;
      default: plane = (uint8_t)(bit_number & 7); break;
    }
  }

  // History bit 0 is the plane's previous bit; bits 6, 7 and 8 lie seven to nine back, around the
  // pixel above in an 8-pixel row. With info 0x00, plane 1 and p = 0x81, the result is 16 + 4 + 1
  // = 21.
  uint8_t context() const {
    const unsigned p = prev[plane];
    unsigned c = (unsigned)(plane & 1) << 4;
    switch (info) {
      case 0x00: c |= ((p >> 5) & 0xE) | (p & 1); break;
      case 0x10: c |= ((p >> 5) & 0xC) | (p & 1); break;
      case 0x20: c |= ((p >> 5) & 6) | (p & 1); break;
      default: c |= ((p >> 5) & 0xC) | (p & 3); break;
    }
    return (uint8_t)c;
  }

  void fill(uint8_t code, uint32_t bits, int length) {
    slots[slot[code]] = Slot{bits, length, true};
    active[code] = false;
  }

  void put(uint8_t bit) {
    step_plane();
    const uint8_t ctx = context();
    const uint8_t st = status[ctx];
    const uint8_t code = sdd1_state_table[st].code;
    const uint8_t m = mps[ctx];
    const uint8_t raw = bit ^ m;
    if (!active[code]) {
      active[code] = true;
      seen[code] = 0;
      slot[code] = slots.size();
      slots.push_back(Slot{});
    }
    bool end = false;
    if (raw == 0) {
      if (++seen[code] == (1u << code)) {
        fill(code, 0, 1);
        end = true;
      }
    } else {
      // "1" and the code bits whose run-count entry is the count so far.
      const uint8_t* table = sdd1_run_count_table();
      // A full run has already closed, so the count is below 1 << code. Code 2 with count 1 finds
      // x = 1 and sends 101.
      uint32_t x = 0;
      while (table[(1u << code) | x] != seen[code]) ++x;
      fill(code, (1u << code) | x, code + 1);
      end = true;
    }
    if (end) {
      if (raw) {
        if (st < 2) mps[ctx] ^= 1;
        status[ctx] = sdd1_state_table[st].next_lps;
      } else {
        status[ctx] = sdd1_state_table[st].next_mps;
      }
    }
    prev[plane] = (uint16_t)(prev[plane] << 1 | bit);
    bit_number++;
  }
};

}  // namespace

std::vector<uint8_t> sdd1_encode(const std::vector<uint8_t>& data, uint8_t header) {
  Encoder e(header);
  const size_t n = data.size();
  if ((header & 0xC0) == 0xC0) {
    for (size_t i = 0; i < n; ++i)
      for (int k = 0; k < 8; ++k) e.put((data[i] >> k) & 1);
  } else {
    for (size_t i = 0; i < n; i += 2) {
      const uint8_t a = data[i], b = i + 1 < n ? data[i + 1] : 0;
      for (int k = 7; k >= 0; --k) {
        e.put((a >> k) & 1);
        e.put((b >> k) & 1);
      }
    }
  }
  // Such a run holds only more probable bits, so claiming a full one is right as far as the
  // decoder reads.
  for (auto& s : e.slots)
    if (!s.filled) s = Slot{0, 1, true};  // unfinished runs close with "0"
  std::vector<uint8_t> out;
  uint32_t acc = header >> 4;
  int have = 4;
  for (const auto& s : e.slots) {
    for (int k = s.length - 1; k >= 0; --k) {
      acc = acc << 1 | ((s.bits >> k) & 1);
      if (++have == 8) {
        out.push_back((uint8_t)acc);
        acc = 0;
        have = 0;
      }
    }
  }
  if (have) out.push_back((uint8_t)(acc << (8 - have)));
  // The decoder reads one byte ahead.
  out.push_back(0);
  out.push_back(0);
  return out;
}
