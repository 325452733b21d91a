// The desktop host over a fake machine: each field's picture is one colour
// (blue, green while any button is held) and its sound a square wave, so the
// host's start-up, capture and exit statuses can be checked without the
// console. QUILLON_TEST_DESCRIPTOR picks the descriptor: "no_game_info",
// "expected_sha" (an expected digest no test image has), else the plain one.
// QUILLON_TEST_MISSING_CHIP names a coprocessor the loaded image needs and
// the machine lacks, so the host's refusal can be seen with every chip built.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/loop/host_main.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

uint32_t g_input = 0;
uint32_t g_frames = 0;
uint32_t g_picture[256 * 224];
uint64_t g_phase = 0;

void fake_run_frame(uint32_t input) {
  g_input = input;
  g_frames++;
}

size_t fake_audio_pull(int16_t* stereo, size_t frames, int32_t rate) {
  // 1 kHz square wave at a quarter of full scale.
  for (size_t i = 0; i < frames; ++i, ++g_phase) {
    const int16_t v = ((g_phase * 2000 / (uint64_t)rate) & 1) ? 8192 : -8192;
    stereo[2 * i] = v;
    stereo[2 * i + 1] = v;
  }
  return frames;
}

void fake_render(uint32_t) {
  const uint32_t colour = (g_input & 0xFFF) ? 0x0000FF00u : 0x000000FFu;
  for (uint32_t& p : g_picture) p = colour;
}

const uint32_t* fake_picture(int32_t* pitch) {
  *pitch = 256 * 4;
  return g_picture;
}

uint32_t fake_frame_counter() { return g_frames; }

const char* fake_missing_coprocessor() {
  const char* name = getenv("QUILLON_TEST_MISSING_CHIP");
  return name && *name ? name : nullptr;
}

bool fake_init(const uint8_t*, uint64_t size) { return size > 0; }
// A state file "loads" when it begins with "OK".
bool fake_load_state(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char head[2] = {0, 0};
  const bool ok = fread(head, 1, 2, f) == 2 && head[0] == 'O' && head[1] == 'K';
  fclose(f);
  return ok;
}

const HostLoopMachine kMachine = {fake_run_frame, fake_audio_pull, fake_render, nullptr, nullptr};
const PresentSource kSource = {fake_picture, nullptr, nullptr, fake_frame_counter, nullptr, nullptr, nullptr, nullptr};

const GameOps kOps = [] {
  GameOps o{};
  o.id = "entry-test";
  return o;
}();

}  // namespace

int main(int argc, char** argv) {
  HostRuntime rt{};
  rt.init = fake_init;
  rt.load_state = fake_load_state;
  rt.missing_coprocessor = fake_missing_coprocessor;
  rt.machine = &kMachine;
  rt.present_source = &kSource;
  host_runtime_set(&rt);

  static GameDescriptor d{};
  d.display_name = "Entry Test";
  d.game_info = &kOps;
  d.env_prefix = "";
  const char* which = getenv("QUILLON_TEST_DESCRIPTOR");
  if (which && strcmp(which, "no_game_info") == 0) d.game_info = nullptr;
  if (which && strcmp(which, "expected_sha") == 0)
  {
    d.expected_sha256 = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    d.expected_crc32 = "0BADF00D";
  }
  return quillon_desktop_entry(&d, argc, argv);
}
