// libFuzzer target: the SuperFX's register block comes from a state file.
// The first 696 bytes of the input are loaded as the block; every later
// byte drives the chip (two bits pick an S-CPU register read, a register
// write of the next two bytes as address low and value, a game-pak read or
// a run), so whatever a damaged block holds is then run.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed inputs there.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/coproc/gsu/gsu.h"
#include "tests/fuzz_files.h"

namespace {

constexpr uint32_t kRom = 0x8000, kRam = 0x10000;

std::string save(SuperFx* g) {
  std::string b(GSU_REG_BLOCK_SIZE, '\0');
  StateStream st;
  state_stream_memory(&st, reinterpret_cast<uint8_t*>(b.data()), b.size(), true);
  gsu_serialize(g, &st);
  return b;
}

void seeds(std::vector<uint8_t>& rom, std::vector<uint8_t>& ram) {
  SuperFx* g = gsu_create(rom.data(), kRom, ram.data(), kRam);
  std::vector<std::string> out = {save(g)};  // idle
  gsu_write(g, 0x3034, 0x01);
  gsu_write(g, 0x301E, 0x00);
  gsu_write(g, 0x301F, 0x80);
  gsu_run(g, 60);
  out.push_back(save(g));  // running
  const std::string ops = {'\x01', '\x1F', '\x80', '\x03', '\x02', '\x00', '\x01', '\x00', '\x00'};
  for (std::string& o : out) o += ops;
  fuzz_files::write_seeds(out);
  gsu_destroy(g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ROM of NOPs with a STOP now and then, so a loaded PC runs somewhere.
  static std::vector<uint8_t> rom(kRom), ram(kRam);
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    for (uint32_t i = 0; i < kRom; i++) rom[i] = (uint8_t)((i & 63) == 63 ? 0x00 : i * 13);
    seeds(rom, ram);
  }
  if (size < GSU_REG_BLOCK_SIZE) return 0;
  SuperFx* g = gsu_create(rom.data(), kRom, ram.data(), kRam);
  if (!g) return 0;
  StateStream in;
  state_stream_memory(&in, const_cast<uint8_t*>(data), GSU_REG_BLOCK_SIZE, false);
  gsu_serialize(g, &in);
  uint64_t t = g->r.lastClock;
  for (size_t i = GSU_REG_BLOCK_SIZE; i < size; ++i) {
    const uint8_t op = data[i];
    switch (op & 3) {
      case 0: (void)gsu_read(g, (uint16_t)(0x3000 + op * 2)); break;
      case 1:
        if (i + 2 < size) {
          gsu_write(g, (uint16_t)(0x3000 | (data[i + 1] & 0x3F) | (data[i + 1] & 0xC0) << 3), data[i + 2]);
          i += 2;
        }
        break;
      case 2: (void)gsu_cpu_read_rom(g, (uint32_t)op << 9); break;
      case 3: gsu_run(g, t += (uint64_t)(op >> 2) * 101); break;
    }
  }
  gsu_destroy(g);
  return 0;
}
