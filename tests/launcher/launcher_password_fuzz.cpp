// libFuzzer target: the input is a password record file read at offset 0 or
// 90; a shown password is always three groups of four digits 1..8.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/model/saves.h"

namespace {

// Writes one valid record for the fuzzer to mutate, and does so only when the environment names a
// folder.
void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  uint8_t r[LAUNCHER_PASSWORD_RECORD] = {'K', 'E', 'L', 'P', 'A', 'S', 'S', 0, 1};
  for (int i = 0; i < LAUNCHER_PASSWORD_DIGITS; ++i) r[9 + i] = (uint8_t)(1 + i % 8);
  // The check byte covers the twelve digits at 9 to 20 and sits right behind them; without it the
  // seed would be refused early.
  r[21] = launcher_password_check(r + 9);
  if (FILE* f = std::fopen((std::string(dir) + "/record").c_str(), "wb")) {
    std::fwrite(r, 1, sizeof r, f);
    std::fclose(f);
  }
}

// An empty text is the accepted answer for a refused record. Otherwise 3 groups of 4 plus 2 dashes
// make 14 characters.
bool well_formed(const char* t) {
  if (!t[0]) return true;
  if (std::strlen(t) != 14 || t[4] != '-' || t[9] != '-') return false;
  for (int i = 0; i < 14; ++i)
    if (i != 4 && i != 9 && (t[i] < '1' || t[i] > '8')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  // The process id keeps parallel fuzzing processes from overwriting each other's record.
  static std::string path = "/tmp/launcher_password_fuzz." + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // One model serves all inputs, so a text left from an earlier load is checked again too.
  static LauncherModel* m = (LauncherModel*)std::calloc(1, sizeof(LauncherModel));
  m->password_save_path = path.c_str();
  for (int32_t offset : {0, 90}) {
    m->password_save_offset = offset;
    launcher_load_password(m);
    if (!well_formed(m->password_text)) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
