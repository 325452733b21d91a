// libFuzzer target: the Cx4's save-state block comes from a file. The first
// 4,337 bytes of the input are loaded as the chip's state; every later byte
// drives it (two bits pick an S-CPU window read, a window write of the next
// two bytes as register offset and value, a bus read or a run), so whatever
// a damaged state holds is then run, instructions among it.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed inputs there.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/coproc/cx4/cx4.h"
#include "runtime/coproc/cx4/cx4_bus.h"
#include "tests/fuzz_files.h"

namespace {

constexpr size_t kState = 1024 + 3072 + 112 + 84 + 32 + 1 + 8 + 4;
constexpr uint32_t kRom = 0x8000, kRam = 0x2000;

std::string save(Cx4* c) {
  std::string b(kState, '\0');
  StateStream st;
  state_stream_memory(&st, reinterpret_cast<uint8_t*>(b.data()), b.size(), true);
  cx4_serialize(c, &st);
  return b;
}

void seeds(std::vector<uint8_t>& rom, std::vector<uint8_t>& ram) {
  Cx4* c = cx4_create(rom.data(), kRom, ram.data(), kRam);
  std::vector<std::string> out = {save(c)};  // halted, idle
  cx4_write(c, 0x7F41, 0x80);
  cx4_write(c, 0x7F43, 0x10);
  cx4_write(c, 0x7F46, 0x80);
  cx4_write(c, 0x7F47, 0x00);  // ROM to ROM: the fault
  cx4_run(c, 1000);
  out.push_back(save(c));
  // A program running from its cache: words spread over every operation.
  cx4_reset(c);
  for (unsigned i = 0; i < 256; ++i) c->cache[0][i] = (uint16_t)(i * 0x0405u + (i >> 3));
  c->cache[0][255] = 0xFC00;  // stop
  c->ctl.halted = 0;
  out.push_back(save(c));
  const std::string ops = {'\x01', '\x53', '\x00', '\x03', '\x02', '\x00', '\x01', '\x48', '\x01', '\x07'};
  for (std::string& o : out) o += ops;
  fuzz_files::write_seeds(out);
  cx4_destroy(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> rom(kRom, 0x00), ram(kRam);
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    seeds(rom, ram);
  }
  if (size < kState) return 0;
  Cx4* c = cx4_create(rom.data(), kRom, ram.data(), kRam);
  if (!c) return 0;
  StateStream in;
  state_stream_memory(&in, const_cast<uint8_t*>(data), kState, false);
  cx4_serialize(c, &in);
  uint64_t t = 0;
  for (size_t i = kState; i < size; ++i) {
    const uint8_t op = data[i];
    switch (op & 3) {
      case 0: (void)cx4_read(c, (uint16_t)(0x6000 + (op << 5))); break;
      case 1:
        if (i + 2 < size) {
          cx4_write(c, (uint16_t)(0x7F00 | data[i + 1]), data[i + 2]);
          i += 2;
        }
        break;
      case 2: (void)cx4_bus_read(c, (uint32_t)op << 16 | (uint32_t)op << 8); break;
      case 3: cx4_run(c, t += (uint64_t)(op >> 2) * 1009); break;
    }
  }
  cx4_destroy(c);
  return 0;
}
