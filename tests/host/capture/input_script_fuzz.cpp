// libFuzzer target: arbitrary bytes as the --input-script file, read by
// input_script_load_text. A refused text leaves no entries; a taken one
// gives entries sorted by frame, of players 1 to 4 with only the twelve
// buttons, and playback over them answers only those bits.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/capture/capture.h"
#include "tests/fuzz_files.h"

namespace {

using namespace fuzz_files;

void seeds() {
  write_seeds({"# comment\n120 2:A+START\r\n130 2:-\n  10\tb y   select  # player 1\n7\n40 3:L\n",
               "\xEF\xBB\xBF" "1 UP\r2 DOWN\r", "5 STRAT\nfive A\n5 0:A\n", "99999999999999999999 A\n"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    seeds();
  }
  // The refused lines' reasons go to /dev/null for the call alone (a crash
  // report still reaches the fuzzer's stderr).
  static const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int kept = dup(2);
  std::fflush(stderr);
  dup2(quiet, 2);
  const bool taken = input_script_load_text("fuzz.txt", reinterpret_cast<const char*>(data), size);
  std::fflush(stderr);
  dup2(kept, 2);
  close(kept);
  const CaptureScriptEntry* e = nullptr;
  const size_t n = input_script_entries(&e);
  if (!taken && n != 0) std::abort();
  for (size_t i = 0; i < n; i++) {
    if (e[i].player < 0 || e[i].player > 3 || (e[i].buttons & ~0xFFFu) || e[i].frame < 0) std::abort();
    if (i && e[i - 1].frame > e[i].frame) std::abort();
  }
  for (int64_t f : {(int64_t)0, (int64_t)1, (int64_t)1000, INT64_MAX})
    if (input_script_pads(f) & ~0xFFFFFFu) std::abort();
  input_script_free();
  return 0;
}
