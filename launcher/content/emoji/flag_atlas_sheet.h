/* The loaded flag sheet, shared by the loader and the flag scaler. */
#ifndef QUILLON_LAUNCHER_CONTENT_FLAG_ATLAS_SHEET_H
#define QUILLON_LAUNCHER_CONTENT_FLAG_ATLAS_SHEET_H

#include <stdint.h>

struct FlagSheet {
  uint8_t* pixels = nullptr;  // straight RGBA, sheet_width pixels a row; null until a load succeeds
  int32_t sheet_width = 0;
  int32_t cell_width = 0, cell_height = 0;
  uint8_t present[26][26] = {};  // [first letter][second letter]
};

const FlagSheet& flag_sheet();

#endif
