// The module's members of the title's one PPU hook record.
#include "runtime/console/run_frame.h"
#include "title/title_hooks.h"
#include "title/widescreen/ws_internal.h"

namespace {
bool g_installed;
}

uint8_t ws_frame_stamp() { return (uint8_t)runtime_frame_number(); }

void ws_hooks_refresh() {
  const bool busy = ws_any_slot_busy();
  if (!busy && !g_installed) return;
  // Installed from the first scene on, one call per BG1/BG2 line.
  if (!g_installed) title_hooks_set_ws_origins(ws_scene_origin_x, ws_scene_origin_y, ws_scene_base_y);
  g_installed = true;
  // The observer only while a slot is busy: with one installed, the PPU
  // gives up its bulk path for VRAM DMA.
  title_hooks_set_ws(ws_scene_has_source, ws_fetch_columns, busy ? ws_observe_vram : nullptr);
}
