// libFuzzer target: a replay segment and its machine-checkpoint sidecar
// (".sav") as --replay-diagnostic reads them, played back over the
// frame-driver machine host-test runs: the header checks, the checkpoint
// loads, the input, hash and render records, for up to 20 frames. The
// input holds the two files split by fuzz_files::kFuzzPartSeparator. After
// each input the machine's baseline state is put back.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds recorded here
// by the replay recorder and its background writer.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "replay/replay_session.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/snes.h"
#include "tests/fuzz_files.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

using namespace fuzz_files;

void hash_parts(ReplayHashPart parts[4]) {
  if (!g_snes || !g_snes->ppu) return;
  parts[0] = {g_snes->wram, 0x20000};
  parts[1] = {g_snes->ppu->cgram, sizeof g_snes->ppu->cgram};
  parts[2] = {g_snes->ppu->oam, sizeof g_snes->ppu->oam};
  parts[3] = {g_snes->ppu->vram, sizeof g_snes->ppu->vram};
}

ReplayDescriptor descriptor() {
  ReplayDescriptor r{};
  r.system = "snes";
  r.format_name = "fuzz-replay";
  r.format_version = 1;
  r.build_id = "fuzz";
  r.frame_hash_parts = hash_parts;
  return r;
}
const ReplayDescriptor kDescriptor = descriptor();

std::vector<uint8_t> g_baseline;
std::string g_segment;

// The frames as the host's loop runs them.
void run(int frames) {
  for (int i = 0; i < frames; i++) {
    uint32_t input = (uint32_t)(i * 37) & 0xFFF;
    if (!replay_begin(&input)) break;
    fd::field((uint16_t)input);
    replay_end();
    fd::render();
    replay_render_hook();
  }
}

std::vector<std::string> recorded(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 7 && n.compare(n.size() - 7, 7, ".replay") == 0) names.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  return names;
}

void seeds(const std::string& scratch) {
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  const std::string dir = scratch + "/recorded";
  if (mkdir(dir.c_str(), 0700) != 0) std::abort();
  setenv("QUILLON_REPLAY_RECORD", "1", 1);
  setenv("QUILLON_REPLAY_DIR", dir.c_str(), 1);
  replay_reset_for_test();
  replay_set_descriptor(&kDescriptor);
  char arg0[] = "fuzz";
  char* argv[] = {arg0, nullptr};
  int argc = 1;
  if (!replay_parse_args(&argc, argv)) std::abort();
  run(8);
  replay_stop();
  unsetenv("QUILLON_REPLAY_RECORD");
  unsetenv("QUILLON_REPLAY_DIR");
  std::vector<std::string> s;
  for (const std::string& segment : recorded(dir)) {
    const std::string text = read_file(segment), sav = read_file(segment + ".sav");
    s.push_back(join_parts({text, sav}));
    s.push_back(join_parts({text.substr(0, text.size() / 2), sav}));
  }
  if (s.empty()) std::abort();
  write_seeds(s);
  if (!savestate_restore(g_baseline.data(), g_baseline.size())) std::abort();
}

void setup() {
  const std::string& scratch = scratch_dir("replay_play_fuzz");
  // A divergence saves its state in the working folder.
  if (chdir(scratch.c_str()) != 0) std::abort();
  unsetenv("QUILLON_REPLAY_RECORD");
  unsetenv("QUILLON_REPLAY_DIR");
  // The replay layer keeps the loaded image, as the host does.
  static const std::vector<uint8_t> image = fd::image("fd_bars");
  if (!fd::start(image)) std::abort();
  fd::field();
  g_baseline.resize(savestate_serialize(nullptr, 0));
  savestate_serialize(g_baseline.data(), g_baseline.size());
  g_segment = scratch + "/play.replay";
  seeds(scratch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setup(), true);
  (void)ready;
  const auto parts = split_parts(data, size, 2);
  write_file(g_segment, parts[0]);
  write_file(g_segment + ".sav", parts[1]);
  replay_reset_for_test();
  replay_set_descriptor(&kDescriptor);
  if (replay_open_playback(g_segment.c_str()) != 1) std::abort();
  run(20);
  const int status = replay_exit_code(0);
  if (status != 0 && status != 2) std::abort();
  replay_stop();
  if (!savestate_restore(g_baseline.data(), g_baseline.size())) std::abort();
  return 0;
}
