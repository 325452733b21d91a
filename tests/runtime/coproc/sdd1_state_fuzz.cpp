// libFuzzer target: the S-DD1's save-state block and the compressed data it
// decodes come from files. The first 238 bytes of the input are loaded as
// the chip's state (a load rebuilds the partly read streams by decoding);
// the rest is the ROM, which every stream then drains to its end.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed inputs there.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/coproc/sdd1/sdd1.h"
#include "tests/fuzz_files.h"

namespace {

constexpr size_t kState = 238;
constexpr uint32_t kRom = 0x8000;

std::string save(Sdd1* p) {
  std::string b(kState, '\0');
  StateStream st;
  state_stream_memory(&st, reinterpret_cast<uint8_t*>(b.data()), b.size(), true);
  sdd1_serialize(p, &st);
  return b;
}

void seeds() {
  std::vector<uint8_t> rom(kRom, 0x5A);
  Sdd1* p = sdd1_create(rom.data(), kRom, nullptr, 0);
  sdd1_reset(p);
  std::vector<std::string> out = {save(p)};
  for (uint16_t a : {0x4312, 0x4313, 0x4314, 0x4315, 0x4316})
    sdd1_snoop_dma_register(p, a, a == 0x4314 ? 0xC0 : a == 0x4315 ? 0x40 : 0);
  sdd1_write(p, 0x4800, 0x03);
  sdd1_write(p, 0x4801, 0x03);
  sdd1_dma_start(p, 0, 0xC00000, 0x100);
  for (int i = 0; i < 10; ++i) sdd1_dma_decompress(p, 0);
  uint8_t v;
  for (int i = 0; i < 10; ++i) sdd1_cpu_read(p, 0xC00000, &v);
  out.push_back(save(p));
  for (std::string& o : out) o += std::string(64, '\x5A');
  fuzz_files::write_seeds(out);
  sdd1_destroy(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    seeds();
  }
  if (size < kState) return 0;
  std::vector<uint8_t> rom(kRom, 0);
  std::memcpy(rom.data(), data + kState, size - kState < kRom ? size - kState : kRom);
  Sdd1* p = sdd1_create(rom.data(), kRom, nullptr, 0);
  if (!p) return 0;
  sdd1_reset(p);
  StateStream in;
  state_stream_memory(&in, const_cast<uint8_t*>(data), kState, false);
  sdd1_serialize(p, &in);
  for (int ch = 0; ch < 8; ++ch) {
    while (sdd1_dma_active(p, ch)) sdd1_dma_decompress(p, ch);
    uint8_t v;
    const uint32_t src = p->cpu[ch].source;
    for (int i = 0; i < 65536 && sdd1_cpu_read(p, src, &v); ++i) {
    }
  }
  sdd1_destroy(p);
  return 0;
}
