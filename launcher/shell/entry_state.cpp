// The entry's process-wide switches and small services; one launcher run at
// a time, on the thread that owns SDL's video, so none of it is guarded.
#include "launcher/shell/entry_state.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The undecided state puts off reading the environment until the first mark.
enum class Timing { kUndecided, kOff, kOn };
Timing g_timing = Timing::kUndecided;
// Milliseconds on the monotonic clock: the start stays fixed for the total, the last moves with
// each printed mark.
double g_timing_start = 0, g_timing_last = 0;

bool g_ingame = false;
bool g_hidden = false;

constexpr size_t kAssetsPath = 4096;
char g_assets_base[kAssetsPath];
char g_assets_result[kAssetsPath];
bool g_assets_cached = false;

char g_version[128];

bool monotonic_ms(double* out) {
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
  *out = (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
  return true;
}

void decide_timing() {
  const char* v = std::getenv("PSX_LAUNCHER_BOOT_TIMING");
  // An empty first variable falls through to the second, but "0" in the first counts as set and
  // turns timing off without asking the second.
  if (!v || !v[0]) v = std::getenv("KVT_BOOT_TIMING");
  g_timing = v && v[0] && v[0] != '0' ? Timing::kOn : Timing::kOff;
  if (g_timing == Timing::kOn) {
    if (monotonic_ms(&g_timing_start))
      g_timing_last = g_timing_start;
    else
      g_timing = Timing::kOff;
  }
}

bool is_folder(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The base must be shorter than kAssetsPath, as launcher_assets_dir checks, because the copies
// here have no bound of their own. "/opt/game//" is stripped to "/opt/game" and gives
// "/opt/game/assets" if that is a folder. A lone "/" is kept, as stripping stops at one character.
void compute_assets(const char* base) {
  char stripped[kAssetsPath];
  std::memcpy(stripped, base, std::strlen(base) + 1);
  size_t n = std::strlen(stripped);
  while (n > 1 && (stripped[n - 1] == '/' || stripped[n - 1] == '\\')) stripped[--n] = 0;
  std::memcpy(g_assets_result, stripped, n + 1);
  // "/assets" has 7 characters, and the copy of 8 brings its terminator. A base too long for the
  // suffix is used as it stands.
  if (n + 7 <= kAssetsPath - 1) {
    char assets[kAssetsPath];
    std::memcpy(assets, stripped, n);
    std::memcpy(assets + n, "/assets", 8);
    if (is_folder(assets)) std::memcpy(g_assets_result, assets, std::strlen(assets) + 1);
  }
}

}  // namespace

extern "C" {

void launcher_boot_mark(const char* label) {
  if (g_timing == Timing::kUndecided) decide_timing();
  if (g_timing != Timing::kOn) return;
  double now = 0;
  if (!monotonic_ms(&now)) return;
  std::fprintf(stderr, "[boot-timing] +%7.1f ms  total %7.1f ms  %s\n", now - g_timing_last, now - g_timing_start,
               label && label[0] ? label : "?");
  std::fflush(stderr);
  g_timing_last = now;
}

void launcher_boot_timing_reset_for_test(void) { g_timing = Timing::kUndecided; }

void launcher_set_ingame_mode(bool on) { g_ingame = on; }
bool launcher_ingame_mode(void) { return g_ingame; }
void launcher_set_hidden(bool on) { g_hidden = on; }
bool launcher_hidden(void) { return g_hidden; }

size_t launcher_assets_dir(const char* base, char* destination, size_t size) {
  if (!destination || size == 0) return 0;
  destination[0] = 0;
  if (!base || !base[0]) return 0;
  // The cache is keyed on the exact base text, so an assets folder created later goes unnoticed
  // until a different base is asked for.
  if (!g_assets_cached || std::strcmp(base, g_assets_base) != 0) {
    if (std::strlen(base) > kAssetsPath - 1) return 0;
    compute_assets(base);
    std::memcpy(g_assets_base, base, std::strlen(base) + 1);
    g_assets_cached = true;
  }
  const size_t n = std::strlen(g_assets_result);
  // A result that does not fit is refused, not cut: n characters need a size of at least n + 1. It
  // stays cached for a retry with a larger buffer.
  if (n >= size) return 0;
  std::memcpy(destination, g_assets_result, n + 1);
  return n;
}

int parse_launcher_args(int* argc, char** argv) {
  if (!argc || !argv || *argc < 1) return 0;
  // Checked before anything moves, so a list with a null entry is left untouched.
  for (int i = 1; i < *argc; ++i)
    if (!argv[i]) return 0;
  int choice = 0;
  int out = 1;
  bool rest = false;
  for (int i = 1; i < *argc; ++i) {
    char* a = argv[i];
    // The "--" itself is kept, and so is everything after it, even "--launcher".
    if (!rest && std::strcmp(a, "--") == 0) rest = true;
    if (!rest && std::strcmp(a, "--launcher") == 0) {
      choice = 1;
      continue;
    }
    if (!rest && (std::strcmp(a, "--no-launcher") == 0 || std::strcmp(a, "--skip-launcher") == 0)) {
      choice = 2;
      continue;
    }
    // Compacts in place; out never passes i, so no unread argument is overwritten. {"g",
    // "--launcher", "x"} becomes {"g", "x"} with a count of 2.
    argv[out++] = a;
  }
  // When nothing was removed this writes at the old argv[argc], so the array needs that closing
  // slot, as main's argv has.
  argv[out] = nullptr;
  *argc = out;
  return choice;
}

bool launcher_should_skip(int choice, bool fallback) {
  if (choice == 2) return true;
  if (choice == 1) return false;
  return fallback;
}

void launcher_set_version_text(const char* text) {
  g_version[0] = 0;
  if (text) std::snprintf(g_version, sizeof g_version, "%s", text);
}

// Points into the static buffer, so the text changes with the next launcher_set_version_text.
const char* launcher_version_text(void) { return g_version; }

}  // extern "C"
