/*
 * Opens a real file dialog when QUORVEX_PICKER_SELFTEST asks for it and prints tagged result
 * lines; it returns 0 when switched off and 1 when it ran, whatever the dialog answered.
 */
#include "launcher/content/pickers/picker_selftest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/content/pickers/native_dialogs.h"

extern "C" int run_picker_selftest(void) {
  const char* v = std::getenv("QUORVEX_PICKER_SELFTEST");
  if (!v || !*v || std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0) return 0;
  const bool available = native_picker_available();
  std::printf("[picker-selftest] native_available=%d\n", available ? 1 : 0);
  const char* fallback = "yes";
  if (available) {
    char path[4096];
    const int r = pick_open_file_matching("Select game file", nullptr, 0, nullptr, path, sizeof path);
    std::printf("[picker-selftest] result=%d path=[%s]\n", r, path);
    // A cancel (0) still proves that the chooser works, so only -1 reports the fallback.
    fallback = r == -1 ? "yes" : "no";
  } else {
    std::printf("[picker-selftest] result=%d path=[%s]\n", -1, "");
  }
  std::printf("[picker-selftest] builtin_fallback=%s\n", fallback);
  std::fflush(stdout);
  return 1;
}
