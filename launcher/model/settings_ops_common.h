// What the settings operation files share: clamping, the list walk of the
// cycling rows, and the renderer id copy.
#pragma once

#include <cstdint>

#include "launcher/record/launcher_model.h"

namespace settings_ops {

inline int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The entry after value in list (wrapping); an unlisted value counts as the
// entry at fallback_index.
inline int32_t next_of(const int32_t* list, int count, int32_t value, int fallback_index) {
  int at = fallback_index;
  for (int i = 0; i < count; ++i)
    if (list[i] == value) {
      at = i;
      break;
    }
  return list[(at + 1) % count];
}

inline bool listed(const int32_t* list, int count, int32_t value) {
  for (int i = 0; i < count; ++i)
    if (list[i] == value) return true;
  return false;
}

// The id at the renderer index, cut to 63 bytes, or an empty text.
void store_renderer_id(LauncherModel* m);

}  // namespace settings_ops
