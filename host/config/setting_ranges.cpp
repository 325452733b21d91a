#include "host/config/setting_ranges.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Run-ahead uses at most 4 fields; the rewind ring's limits are the ones of
// QUILLON_REWIND_DEPTH and QUILLON_REWIND_INTERVAL (each snapshot is a whole
// save state); a dead zone is a percent of the stick's travel.
const SettingRange kRanges[] = {
    {"Graphics", "WindowScale", 1, 10, SETTING_CLAMP, 0},
    {"Graphics", "Fullscreen", 0, 2, SETTING_FALLBACK, 0},
    {"Graphics", "Mode7Supersample", 1, 4, SETTING_KEEP, 0},
    {"Graphics", "Mode7Scale", 1, 64, SETTING_KEEP, 0},
    {"Sound", "Volume", 0, 100, SETTING_CLAMP, 0},
    {"Sound", "AudioFreq", 11025, 48000, SETTING_FALLBACK, 44100},
    {"General", "RunAhead", 0, 4, SETTING_CLAMP, 0},
    {"Rewind", "Depth", 4, 240, SETTING_CLAMP, 0},
    {"Rewind", "Interval", 1, 60, SETTING_CLAMP, 0},
    {"Controller", "SourceP%d", 0, 5, SETTING_KEEP, 0},
    {"Controller", "DeadzoneP%d", 0, 100, SETTING_KEEP, 0},
};

// "DeadzoneP3" against "DeadzoneP%d": the text before %d, then a player
// number of 1 to 8 and nothing else.
bool key_matches(const char* pattern, const char* key) {
  const char* mark = pattern;
  while (*mark && !(mark[0] == '%' && mark[1] == 'd')) ++mark;
  const size_t head = (size_t)(mark - pattern);
  if (!*mark) return strcasecmp(pattern, key) == 0;
  if (strncasecmp(pattern, key, head) != 0) return false;
  const char* digit = key + head;
  return digit[0] >= '1' && digit[0] <= '8' && digit[1] == 0;
}

}  // namespace

extern "C" {

const SettingRange* setting_range_find(const char* section, const char* key) {
  if (!section || !key) return nullptr;
  for (const SettingRange& r : kRanges)
    if (strcasecmp(r.section, section) == 0 && key_matches(r.key, key)) return &r;
  return nullptr;
}

bool setting_range_take(const SettingRange* row, long long n, int32_t* used, char* why, size_t why_size) {
  if (n >= row->lo && n <= row->hi) {
    *used = (int32_t)n;
    return true;
  }
  if (why && why_size) std::snprintf(why, why_size, "out of range: %d to %d", row->lo, row->hi);
  if (row->outside == SETTING_CLAMP) *used = n < row->lo ? row->lo : row->hi;
  if (row->outside == SETTING_FALLBACK) *used = row->fallback;
  return false;
}

}  // extern "C"
