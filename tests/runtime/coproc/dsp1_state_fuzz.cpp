// libFuzzer target: the DSP-1's save-state blocks come from a file. The
// first 716 bytes of the input are loaded as the chip's state; every later
// byte drives the host side (two bits pick a DR read, a DR write of the next
// byte, an SR read or a clock advance), so that whatever a damaged state
// holds is then run through the protocol: once at the command level, once
// at the instruction level with those later bytes, repeated, as the program.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed inputs there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/coproc/dsp1/dsp1.h"
#include "tests/runtime/coproc/upd77c25_asm.h"

namespace {

constexpr size_t kState = 716;

std::vector<uint8_t> save(Dsp1* d) {
  std::vector<uint8_t> b(kState);
  StateStream s;
  state_stream_memory(&s, b.data(), b.size(), true);
  dsp1_serialize(d, &s);
  return b;
}

void write_seeds(const char* dir) {
  Dsp1* d = dsp1_create();
  uint64_t t = 0;
  auto put = [&](uint8_t v) {
    dsp1_run(d, t += 4000);
    dsp1_write(d, 0, v);
  };
  std::vector<std::vector<uint8_t>> seeds;
  seeds.push_back(save(d));  // idle
  put(0x02);
  for (int i = 0; i < 6; ++i) put((uint8_t)(0x10 * i));
  seeds.push_back(save(d));  // receiving 0x02
  for (int i = 0; i < 8; ++i) put(0x08);
  seeds.push_back(save(d));  // sending
  const uint8_t ops[] = {0x01, 0x0A, 0x01, 0x64, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x03};
  int n = 0;
  for (auto& s : seeds) {
    s.insert(s.end(), ops, ops + sizeof ops);
    const std::string path = std::string(dir) + "/seed" + std::to_string(n++);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(s.data(), 1, s.size(), f);
      std::fclose(f);
    }
  }
  dsp1_destroy(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    if (const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR")) write_seeds(dir);
  }
  if (size < kState) return 0;
  for (int level = 0; level < 2; ++level) {
    Dsp1* d = dsp1_create();
    if (!d) return 0;
    // Instruction level: shorter advances, a few hundred steps each.
    uint64_t scale = 97;
    if (level) {
      upd::use_instruction_level(d);
      std::vector<uint8_t> code;
      while (size > kState && code.size() < 3 * 2048) code.insert(code.end(), data + kState, data + size);
      upd::load_program(d, upd::from_bytes(code));
      scale = 7;
    }
    StateStream in;
    state_stream_memory(&in, const_cast<uint8_t*>(data), kState, false);
    dsp1_serialize(d, &in);
    uint64_t t = 0;
    for (size_t i = kState; i < size; ++i) {
      switch (data[i] & 3) {
        case 0: (void)dsp1_read(d, 0); break;
        case 1:
          if (i + 1 < size) dsp1_write(d, 0, data[++i]);
          break;
        case 2: (void)dsp1_read(d, 1); break;
        case 3: dsp1_run(d, t += (uint64_t)(data[i] >> 2) * scale); break;
      }
    }
    dsp1_destroy(d);
  }
  return 0;
}
