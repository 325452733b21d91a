// libFuzzer target: the SA-1's save-state block comes from a file. The first
// 2,238 bytes of the input are loaded as the chip's state; every later byte
// drives it (two bits pick an S-CPU read, an access with the next two bytes,
// an SA-1-side read or a run), so whatever a damaged state holds is then run
// on both buses and through the auxiliary units. The access is, by bits 2-3:
// an S-CPU write of $22xx (address low, value), an SA-1 write of $22xx, an
// S-CPU read of BW-RAM at $40:xxxx (a type-1 conversion when one is active)
// or an SA-1 read of $23xx (the arithmetic result and the bit-stream reader).
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed inputs there.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/coproc/sa1/sa1.h"
#include "tests/fuzz_files.h"

namespace {

constexpr size_t kState = 2238;
constexpr uint32_t kRom = 0x8000, kBwram = 0x2000;

std::string save(Sa1* s) {
  std::string b(kState, '\0');
  StateStream st;
  state_stream_memory(&st, reinterpret_cast<uint8_t*>(b.data()), b.size(), true);
  sa1_serialize(s, &st);
  return b;
}

void seeds(std::vector<uint8_t>& rom, std::vector<uint8_t>& bwram) {
  Sa1* s = sa1_create(rom.data(), kRom, bwram.data(), kBwram);
  std::vector<std::string> out = {save(s)};  // held in reset
  sa1_write(s, 0, 0x2203, 0x00);
  sa1_write(s, 0, 0x2204, 0x80);
  sa1_write(s, 0, 0x2200, 0x00);
  sa1_run(s, 1000);
  out.push_back(save(s));  // running
  const std::string ops = {'\x01', '\x09', '\x55', '\x03', '\x02', '\x00', '\x01', '\x00', '\x00'};
  for (std::string& o : out) o += ops;
  // A type-1 conversion at 4 bits per pixel, then reads of its characters,
  // of the bit-stream reader and a product.
  const uint8_t type1[3][2] = {{0x31, 0x09}, {0x30, 0xB0}, {0x36, 0x31}};
  for (const auto& w : type1) sa1_cpu_write(s, 0x2200u | w[0], w[1]);
  const std::string units = {'\x09', '\x00', '\x00', '\x09', '\x00', '\x01', '\x0D', '\x0C', '\x00',
                             '\x0D', '\x0D', '\x00', '\x05', '\x51', '\x07', '\x05', '\x54', '\x0A'};
  out.push_back(save(s) + units);
  fuzz_files::write_seeds(out);
  sa1_destroy(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ROM of BRA-to-self loops, so a loaded PC runs somewhere harmless or not.
  static std::vector<uint8_t> rom(kRom, 0x80), bwram(kBwram);
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    seeds(rom, bwram);
  }
  if (size < kState) return 0;
  Sa1* s = sa1_create(rom.data(), kRom, bwram.data(), kBwram);
  if (!s) return 0;
  StateStream in;
  state_stream_memory(&in, const_cast<uint8_t*>(data), kState, false);
  sa1_serialize(s, &in);
  uint64_t t = sa1_clock(s);
  for (size_t i = kState; i < size; ++i) {
    const uint8_t op = data[i];
    switch (op & 3) {
      case 0: (void)sa1_read(s, op, (uint16_t)(0x2200 + (op << 4)), 0); break;
      case 1:
        if (i + 2 < size) {
          const uint8_t lo = data[i + 1], v = data[i + 2];
          switch (op >> 2 & 3) {
            case 0: sa1_write(s, 0, (uint16_t)(0x2200 | lo), v); break;
            case 1: sa1_cpu_write(s, 0x2200u | lo, v); break;
            case 2: (void)sa1_read(s, 0x40, (uint16_t)(lo << 8 | v), 0); break;
            case 3: (void)sa1_cpu_read(s, 0x2300u | lo); break;
          }
          i += 2;
        }
        break;
      case 2: (void)sa1_cpu_read(s, (uint32_t)op << 16 | (uint32_t)op << 8); break;
      case 3: sa1_run(s, t += (uint64_t)(op >> 2) * 101); break;
    }
  }
  sa1_destroy(s);
  return 0;
}
