// A fake emoji provider and flag sheet, linked as objects in place of the
// product's: every run renders as a solid square of one colour, and the
// sheet holds the pairs a test lists.
#pragma once

#include <stdint.h>

#include <set>
#include <string>

struct FakeEmoji {
  std::string backend = "fake";
  int available = 1;
  int bitmap_width = 0;   // 0: the asked pixel size
  int bitmap_height = 0;  // 0: the asked pixel size
  uint8_t rgba[4] = {32, 200, 96, 255};
  bool fail = false;
  bool sheet_loaded = false;
  std::set<std::string> sheet;  // upper-case pairs such as "US"
  int renders = 0;
};

FakeEmoji& fake_emoji();
