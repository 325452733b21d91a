// libFuzzer target: an MSU-1 pack as a mod resource brings it: the data
// file "<base>.msu" and the tracks "<base>-1.pcm" and "<base>-2.pcm", with
// the game's register accesses, mixing at two host rates and the playback
// record's seeks driven by a program. The input holds four parts (split by
// fuzz_files::kFuzzPartSeparator): data file, track 1, track 2, program
// (pairs of bytes: an operation and its value).
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds: tracks with
// and without the "MSU1" header and a program that plays, loops and seeks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/audio/out/audio_out.h"
#include "runtime/audio/out/msu.h"
#include "tests/fuzz_files.h"

namespace {

using namespace fuzz_files;

std::string track(int frames, long loop) {
  std::string b;
  if (loop >= 0) {
    b = "MSU1";
    for (int i = 0; i < 4; i++) b += (char)((uint32_t)loop >> (8 * i));
  }
  for (int i = 0; i < frames; i++) {
    const int16_t l = (int16_t)(i * 10), r = (int16_t)(-i * 10);
    b += (char)(l & 0xFF);
    b += (char)(l >> 8);
    b += (char)(r & 0xFF);
    b += (char)(r >> 8);
  }
  return b;
}

// Register writes: seek the data to 2, track 1 with repeat and play, mix,
// read data bytes, then track 2 and a seek.
std::string program() {
  const uint8_t p[] = {0x00, 2,  0x01, 0,    0x02, 0,   0x03, 0, 0x04, 1, 0x05, 0, 0x07, 3, 0x20, 40,
                       0x11, 0,  0x11, 0,    0x10, 0,   0x30, 7, 0x04, 2, 0x05, 0, 0x06, 128, 0x07, 1,
                       0x21, 90, 0x40, 200,  0x20, 255, 0x41, 0};
  return std::string((const char*)p, sizeof p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string base;
  if (base.empty()) {
    base = scratch_dir("msu_fuzz") + "/pack";
    setenv("QUILLON_MSU1", base.c_str(), 1);
    write_seeds({join_parts({"data file bytes", track(300, 100), track(50, -1), program()}),
                 join_parts({"", track(3, 7), "MSU1\xff\xff\xff\xff", program()})});
  }
  const auto parts = split_parts(data, size, 4);
  write_file(base + ".msu", parts[0]);
  write_file(base + "-1.pcm", parts[1]);
  write_file(base + "-2.pcm", parts[2]);
  audio_set_output_rate(44100);
  msu_init();
  if (!msu_active()) std::abort();
  std::vector<int16_t> out(2 * 4096);
  const std::string_view prog = parts[3];
  for (size_t i = 0; i + 1 < prog.size() && i < 512; i += 2) {
    const uint8_t op = (uint8_t)prog[i], value = (uint8_t)prog[i + 1];
    switch (op >> 4) {
      case 0: msu_write((uint16_t)(0x2000 | (op & 7)), value); break;
      case 1: msu_read((uint16_t)(0x2000 | (op & 7))); break;
      case 2:
        audio_set_output_rate(op & 1 ? 32000 : 48000);
        msu_mix(out.data(), 1 + value * 16);
        break;
      case 3: {
        MsuPlaybackRecord r;
        msu_record_save(&r);
        if (!msu_record_valid(&r)) std::abort();
        r.frames_played = (uint64_t)value * 37;
        r.flags ^= (uint8_t)(op & 15);
        msu_record_load(&r);
        break;
      }
      default: msu_seek((uint64_t)value * (op & 15) * 11); break;
    }
  }
  return 0;
}
