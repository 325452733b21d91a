// The restart into the built executable.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/record/launcher_relaunch.h"
#include "modcore/rebuild/build.h"
#include "runtime/file/atomic_file.h"

namespace modcore {

bool relaunch_rom_cfg_path(const char* exe_path, char* buffer, size_t capacity) {
  if (!exe_path || !buffer || capacity == 0) return false;
  const char* slash = std::strrchr(exe_path, '/');
  const int dir_len = slash ? (int)(slash - exe_path + 1) : 0;
  const int n = std::snprintf(buffer, capacity, "%.*srom.cfg", dir_len, exe_path);
  if (n < 0 || (size_t)n >= capacity) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

void relaunch_into_launcher(const char* rom_path) {
  char exe[LAUNCHER_RELAUNCH_PATH_SIZE];
  if (launcher_relaunch_path(exe, sizeof exe) && exe[0]) {
    // The new run reads rom.cfg beside itself, not in our working
    // directory; written whole, so a crash never leaves it empty.
    char cfg[LAUNCHER_RELAUNCH_PATH_SIZE + 8];
    if (rom_path && rom_path[0] && relaunch_rom_cfg_path(exe, cfg, sizeof cfg)) {
      char line[4097];
      const int n = std::snprintf(line, sizeof line, "%s\n", rom_path);
      if (n > 0 && (size_t)n < sizeof line) atomic_file_write(cfg, line, (uint64_t)n);
    }
    std::fprintf(stderr, "quillon-codegen: relaunching %s\n", exe);
    char launcher_flag[] = "--launcher";
    char* const argv[] = {exe, launcher_flag, nullptr};
    std::fflush(nullptr);  // exec drops what a stream still holds
    ::execv(exe, argv);
    std::fprintf(stderr, "quillon-codegen: execv failed: %s\n", std::strerror(errno));
  } else {
    std::fprintf(stderr, "quillon-codegen: relaunch requested but no path\n");
  }
  std::exit(1);
}

}  // namespace modcore
