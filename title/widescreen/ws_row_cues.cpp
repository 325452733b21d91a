// Cues of the row-locked estimation: blank entries, the deck row and the
// score of a vertical shift between two captures.
#include <algorithm>

#include "title/widescreen/ws_internal.h"

// Turns captured tile grids into cues for how far the picture moved vertically between two
// captures. Entries are first judged blank or filled; the deck row and the shift score then work
// on grids of such flags, 32 cells per row, and keep nothing between calls. Both answer -1 when
// the grids hold too little to judge.
int ws_tile_filled(uint16_t entry) { return (entry & 0xFDFF) != 0 && entry != 0x0DAE ? 1 : 0; }

int ws_deck_row(const uint8_t* grid, int columns, int rows) {
  if (!grid || rows <= 0) return -1;
  rows = std::min(rows, 32);
  columns = std::clamp(columns, 0, 32);
  int deck = -1, most = 4, last = -1;
  for (int r = 0; r < rows; r++) {
    int n = 0;
    for (int c = 0; c < columns; c++) n += grid[r * 32 + c] != 0;
    if (n > 0) last = r;
    // A tie goes to the lower row: counts of 6, 6 and 3 give row 1.
    if (n >= most && n > 4) {
      most = n;
      deck = r;
    }
  }
  return deck >= 0 ? deck : last;
}

int ws_shift_score(const int16_t* prev_tiles, const uint8_t* prev_filled, int prev_columns,
                   int prev_rows, int prev_x, const int16_t* cur_tiles, const uint8_t* cur_filled,
                   int cur_columns, int cur_rows, int cur_x, int k, int* out_count) {
  if (out_count) *out_count = 0;
  if (prev_columns <= 0 || prev_rows <= 0 || cur_columns <= 0 || cur_rows <= 0) return -1;
  // The grids are 32 x 32.
  prev_columns = std::min(prev_columns, 32);
  prev_rows = std::min(prev_rows, 32);
  cur_columns = std::min(cur_columns, 32);
  cur_rows = std::min(cur_rows, 32);
  const int lo = std::max(prev_x, cur_x);
  const int hi = std::min(prev_x + prev_columns, cur_x + cur_columns);
  if (hi - lo <= 3) return -1;
  int n = 0, score = 0;
  for (int j = lo; j < hi; j++) {
    for (int l = 0; l < cur_rows; l++) {
      // Row l now is held against row l + k before, so a positive k means the picture moved up.
      const int p = l + k;
      if (p < 0 || p >= prev_rows) continue;
      const int pi = p * 32 + (j - prev_x), qi = l * 32 + (j - cur_x);
      const bool pf = prev_filled[pi] != 0, qf = cur_filled[qi] != 0;
      if (pf || qf) n++;
      if (pf && qf) score += prev_tiles[pi] == cur_tiles[qi] ? 2 : 1;
    }
  }
  if (out_count) *out_count = n;
  return n < 16 ? -1 : score;
}
