// libFuzzer target: arbitrary bytes as the input script of --script, read by
// script_load and then run frame by frame over a fake machine (work RAM, a
// frame counter, slot and dump commands that only count) for up to 3,000
// frames. Pokes and untils must stay inside work RAM, whose far side is
// guarded by ASan.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/loop/commands.h"
#include "host/loop/input_script_cmd.h"
#include "host/loop/main_loop.h"
#include "tests/fuzz_files.h"

namespace {

using namespace fuzz_files;

uint32_t g_frame = 0;
std::unique_ptr<uint8_t[]> g_wram;

const CommandMachineOps kOps = {
    [](int) {},
    [] {},
    [] {},
    [] { return g_wram.get(); },
    [] { return g_frame; },
    [](const char*, const char* name, uint32_t) { return name && name[0] ? 0 : -1; },
    nullptr,
    nullptr,
    [] { return 0.0; },
    nullptr,
    nullptr,
    nullptr,
};

void seeds() {
  write_seeds({"wait 5\npress a+b 3\npress p2:start,up|l\nturbo on\nwait 2 # comment\nturbo off\nscreenshot\n"
               "renderer toggle\nsavestate 3\nloadstate 9\nreset\npoke 7E10 0102\npokefor 1FFFF 0A 4\n"
               "forcepoke 100 ABCDEF\nuntil 10 == 1\nuntil16 1FFFE != 1234 40\ndump field_a\nquit\n",
               "press right 600\nuntil 0 == 0 0\nquit\n", "poke 1FFFF 0102\nbogus\nturbo\n"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string path;
  if (path.empty()) {
    path = scratch_dir("script_fuzz") + "/script.txt";
    // Exactly the work RAM, so a byte past its end is an ASan report.
    g_wram.reset(new uint8_t[SCRIPT_WRAM_SIZE]());
    command_machine_ops_set(&kOps);
    seeds();
  }
  write_file(path, std::string_view(reinterpret_cast<const char*>(data), size));
  commands_reset();
  host_turbo_set(false);
  script_load(path.c_str());
  for (int i = 0; i < 3000 && script_active() && !script_quit_requested(); i++) {
    g_frame++;
    const uint32_t buttons = script_step();
    if (buttons & ~0xFFFFFFu) std::abort();
  }
  script_clear();
  return 0;
}
