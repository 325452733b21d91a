// Runs a host with the virtual-pad self-test in a windowed run (SDL's
// offscreen driver) of a ca65 image.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/host/loop/entry_test_util.h"

class SelftestE2E : public HostTempDir {
 protected:
  ChildResult run(const char* exe, const char* start, const char* frames, const char* expect_rewind = nullptr,
                  const char* stuck_strip = nullptr) {
    // The virtual pad is player 1's.
    write(path("t.ini"), std::string(entry_test_config()) + "[Controller]\nSourceP1 = 2\n");
    return run_child(exe, {"--config", "t.ini", SELFTEST_IMAGE}, dir_,
                     {{"SDL_VIDEODRIVER", "offscreen"},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"QUILLON_NO_LAUNCHER", "1"},
                      {"QUILLON_RUN_FRAMES", frames},
                      {"QUILLON_OVERLAY_SELFTEST_PAD", start},
                      {"STATE_MENU_PAD_EXPECT_REWIND", expect_rewind},
                      {"SELFTEST_HOST_STUCK_STRIP", stuck_strip},
                      {"QUILLON_REWIND", rewind_}});
  }
  // QUILLON_REWIND for the next runs (null: unset).
  const char* rewind_ = nullptr;
  static bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }
};
