// libFuzzer target: arbitrary bytes as keybinds.ini beside the executable,
// read by keybinds_load as the host reads it. Every binding it leaves is
// written out by the host's writer and must read back the same, and so must
// one rebinding written into that file.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds: the default
// file the host writes when there is none, and one with players 3-8.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/config/keybinds.h"
#include "runtime/file/user_file.h"
#include "tests/fuzz_files.h"

namespace {

using namespace fuzz_files;

struct Binds {
  int32_t codes[KEYBINDS_PLAYERS][KEYBINDS_KEYS];
  uint32_t present;
};

Binds snapshot() {
  Binds b{};
  for (int p = 0; p < KEYBINDS_PLAYERS; ++p)
    for (int k = 0; k < KEYBINDS_KEYS; ++k) b.codes[p][k] = keybinds_get(p + 1, k);
  b.present = keybinds_present_mask();
  return b;
}

std::string g_exe, g_file, g_copy;

void seeds() {
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  std::remove(g_file.c_str());
  keybinds_load(g_exe.c_str());  // writes the default file
  const std::string defaults = read_file(g_file);
  keybinds_set(3, 0, keybinds_code_from_text("Mouse2"));
  keybinds_set(8, 11, keybinds_code_from_text("Keypad 7"));
  keybinds_set(1, 4, 0);
  keybinds_write(g_copy.c_str());
  write_seeds({defaults, read_file(g_copy), "[Player2]\n a = esc \r\n;x\n[player9]\nb=Tab\n"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    // The executable's folder is taken from APPIMAGE first.
    g_exe = scratch_dir("keybinds_fuzz") + "/game.AppImage";
    g_file = scratch_dir("keybinds_fuzz") + "/keybinds.ini";
    g_copy = scratch_dir("keybinds_fuzz") + "/copy/keybinds.ini";
    if (setenv("APPIMAGE", g_exe.c_str(), 1) != 0) std::abort();
    std::string copy_dir = scratch_dir("keybinds_fuzz") + "/copy";
    if (mkdir(copy_dir.c_str(), 0755) != 0) std::abort();
    seeds();
  }
  write_file(g_file, std::string_view(reinterpret_cast<const char*>(data), size));
  keybinds_load(g_exe.c_str());
  if (std::strcmp(keybinds_path(), g_file.c_str()) != 0) std::abort();
  const Binds read = snapshot();
  keybinds_write(g_file.c_str());
  keybinds_load(g_exe.c_str());
  const Binds again = snapshot();
  if (std::memcmp(&read, &again, sizeof read) != 0) std::abort();
  // One rebinding written into the user's file (its other lines kept) reads
  // back as the table that was written: for a file both readers split alike
  // (no NUL byte, no line past the launcher reader's 255 bytes).
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool plain = text.find('\0') == std::string_view::npos;
  for (size_t at = 0; plain && at < size;) {
    const size_t nl = text.find('\n', at);
    plain = (nl == std::string_view::npos ? size : nl) - at < 255;
    at = nl == std::string_view::npos ? size : nl + 1;
  }
  // A file the readers refused (an encoding they do not take) is never
  // written, so no rebinding comes back from it.
  if (size >= 2 && plain && !user_file_refusal(g_file.c_str())) {
    keybinds_set(1 + data[0] % KEYBINDS_PLAYERS, data[1] % KEYBINDS_KEYS, keybinds_code_from_text("Mouse3"));
    const Binds changed = snapshot();
    keybinds_write(g_file.c_str());
    keybinds_load(g_exe.c_str());
    const Binds back = snapshot();
    if (std::memcmp(changed.codes, back.codes, sizeof changed.codes) != 0) std::abort();
  }
  return 0;
}
