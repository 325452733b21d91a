// The launcher entry runs the picker self-test first: when it ran, the
// entry returns 2 without opening a window (no display is set here).
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "launcher/record/launcher_model.h"
#include "launcher/shell/entry.h"
#include "tests/launcher/content/pickers/fake_pickers.h"

namespace {

class PickerSelftestEntry : public FakePickers {};

TEST_F(PickerSelftestEntry, TheEntryReturnsTwoWithoutAWindow) {
  setenv("QUORVEX_PICKER_SELFTEST", "1", 1);
  LauncherSettings settings{};
  char out[64] = "untouched";
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_launcher_window(nullptr, "t", &settings, nullptr, nullptr, nullptr, out, sizeof out),
            LAUNCHER_ENTRY_NO_LAUNCHER);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[picker-selftest] native_available=0\n[picker-selftest] result=-1 path=[]\n"
            "[picker-selftest] builtin_fallback=yes\n");
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "no window was opened";
  unsetenv("QUORVEX_PICKER_SELFTEST");
}

}  // namespace
