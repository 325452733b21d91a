// The two scene slots: planes, scene control, settings and getters.
#include "title/widescreen/ws_scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "title/widescreen/ws_internal.h"

namespace {

// Zero at start; the planes they point to are kept for the whole run.
WsSceneSlot g_slots[WS_SLOTS];
WsPlaneAlloc g_alloc;

// Sets all four planes or none. Planes that exist are kept with their contents, so a scene begun
// again still finds its earlier tiles.
bool allocate_planes(WsSceneSlot& s) {
  if (s.world_tiles && s.known_bits && s.soft_bits && s.seen_stamp) return true;
  WsPlaneAlloc alloc = g_alloc ? g_alloc : &calloc;
  auto* tiles = static_cast<uint16_t*>(alloc(WS_WORLD_CELLS, sizeof(uint16_t)));
  auto* known = static_cast<uint8_t*>(alloc(WS_WORLD_CELLS / 8, 1));
  auto* soft = static_cast<uint8_t*>(alloc(WS_WORLD_CELLS / 8, 1));
  auto* stamp = static_cast<uint8_t*>(alloc(WS_WORLD_CELLS, 1));
  if (!tiles || !known || !soft || !stamp) {
    free(tiles);
    free(known);
    free(soft);
    free(stamp);
    // A failed allocation wipes the whole record, settings and the armed and active flags
    // included; the caller therefore refreshes the hooks even on this path.
    std::memset(&s, 0, sizeof s);
    return false;
  }
  s.world_tiles = tiles;
  s.known_bits = known;
  s.soft_bits = soft;
  s.seen_stamp = stamp;
  return true;
}

}  // namespace

WsSceneSlot* ws_scene_slot(int slot) { return slot == 0 || slot == 1 ? &g_slots[slot] : nullptr; }

void ws_set_plane_alloc(WsPlaneAlloc alloc) { g_alloc = alloc; }

bool ws_any_slot_busy() {
  for (const WsSceneSlot& s : g_slots)
    if (s.armed || s.active) return true;
  return false;
}

// Only arms the slot; the next ws_world_update makes it active. The world provider is dropped
// here, so ws_set_world_provider has to follow this call, not precede it.
void ws_scene_begin(int slot, int32_t start_x, int32_t start_y) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!s) return;
  if (!allocate_planes(*s)) {
    ws_hooks_refresh();
    return;
  }
  s->armed = 1;
  s->world_provider = nullptr;
  s->world_provider_ctx = nullptr;
  s->provider_on_screen = 0;
  // Compares with the previous start, so it must run before origin_x is overwritten. A start at
  // the same x keeps the old direction.
  if (s->has_start && start_x != s->origin_x) s->direction = start_x > s->origin_x ? 1 : -1;
  s->has_start = 1;
  s->origin_x = start_x;
  s->frame_hscroll = start_x;
  s->origin_y = start_y;
  s->frame_vscroll = start_y;
  ws_hooks_refresh();
}

// Allocates no planes: the periodic fallback works from VRAM, and the update prepares it before it
// tests for planes.
void ws_scene_begin_periodic(int slot) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!s) return;
  s->armed = 1;
  s->periodic = 1;
  ws_hooks_refresh();
}

void ws_scene_set_scroll(int slot, int32_t hscroll, int32_t vscroll) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!s) return;
  s->frame_hscroll = hscroll;
  s->frame_vscroll = vscroll;
}

// Planes, settings and origins outlive the scene; only what makes the slot serve is taken away.
static void end_slot(WsSceneSlot& s) {
  s.periodic = 0;
  s.armed = 0;
  s.active = 0;
  s.world_provider = nullptr;
  s.world_provider_ctx = nullptr;
  s.column_provider = nullptr;
  s.column_provider_ctx = nullptr;
  s.provider_on_screen = 0;
}

void ws_scene_end(int slot) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!s) return;
  end_slot(*s);
  ws_hooks_refresh();
}

void ws_reset_all(void) {
  for (WsSceneSlot& s : g_slots) {
    ws_world_clear(&s);
    s.armed = 0;
    s.active = 0;
    s.periodic = 0;
    s.has_start = 0;
    s.direction = 0;
    s.world_provider = nullptr;
    s.world_provider_ctx = nullptr;
    s.provider_on_screen = 0;
    // Without these resets the next row-locked update would compare its capture with one from
    // before the reset.
    s.have_last_origin = 0;
    s.was_row_locked = 0;
    s.prev_valid = 0;
    s.prev_columns = 0;
    s.prev_rows = 0;
    std::memset(s.period_cache, 0, sizeof s.period_cache);
  }
  ws_hooks_refresh();
}

void ws_set_world_provider(int slot, WsWorldProvider provider, void* ctx, int on_screen) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!s) return;
  s->world_provider = provider;
  s->world_provider_ctx = ctx;
  s->provider_on_screen = provider && (on_screen & 1) ? 1 : 0;
}

// Ends any scene on the slot, then activates it at once without arming. The next ws_world_update
// removes the provider again, so it has to be set anew after each update.
void ws_set_column_provider(int slot, const Ppu* ppu, WsColumnProvider provider, void* ctx) {
  WsSceneSlot* s = ws_scene_slot(slot);
  if (!s) return;
  end_slot(*s);
  if (ppu && provider) {
    // Bit 4 of bgmode is the tile size of BG1, bit 5 that of BG2: 0x11 gives shift 4 for slot 0
    // and 3 for slot 1.
    s->tile_shift = (ppu->r.bgmode >> (4 + slot)) & 1 ? 4 : 3;
    s->column_provider = provider;
    s->column_provider_ctx = ctx;
    s->active = 1;
  }
  ws_hooks_refresh();
}

void ws_set_fallback_tile(int slot, uint32_t entry) {
  // Stored plus one so that entry 0 stays a valid fallback; a value of 0x10000 or more turns the
  // fallback off.
  if (WsSceneSlot* s = ws_scene_slot(slot)) s->fallback_tile = entry < 0x10000u ? (int32_t)entry + 1 : 0;
}

void ws_set_row_locked(int slot, int flag) {
  if (WsSceneSlot* s = ws_scene_slot(slot)) s->row_locked = (uint8_t)flag;
}

void ws_set_strict(int slot, int flag) {
  if (WsSceneSlot* s = ws_scene_slot(slot)) s->strict = (uint8_t)flag;
}

void ws_set_capture_columns(int slot, int32_t n) {
  // Not clamped here: geometry_of only lets it raise the column count and caps the result.
  if (WsSceneSlot* s = ws_scene_slot(slot)) s->capture_columns = n;
}

void ws_set_reveal_window(int slot, int32_t n) {
  if (WsSceneSlot* s = ws_scene_slot(slot)) s->reveal_window = std::clamp(n, 0, 32);
}

void ws_set_right_keep(int slot, int32_t n) {
  if (WsSceneSlot* s = ws_scene_slot(slot)) s->right_keep = std::clamp(n, 0, 32);
}

void ws_set_hold_frames(int slot, int32_t n) {
  // The limit stays below 255, the largest age an 8-bit stamp can show; a hold of 255 would never
  // run out.
  if (WsSceneSlot* s = ws_scene_slot(slot)) s->hold_frames = std::clamp(n, 0, 250);
}

int32_t ws_scene_origin_x(int layer) {
  const WsSceneSlot* s = ws_scene_slot(layer);
  return s ? s->origin_x : 0;
}

int32_t ws_scene_origin_y(int layer) {
  const WsSceneSlot* s = ws_scene_slot(layer);
  // With row lock, world rows are screen rows, so the origin follows the scroll and equals
  // ws_scene_base_y.
  return s ? (s->row_locked ? s->frame_vscroll : s->origin_y) : 0;
}

int32_t ws_scene_base_y(int layer) {
  const WsSceneSlot* s = ws_scene_slot(layer);
  return s ? s->frame_vscroll : 0;
}

int32_t ws_scene_start_y(int slot) {
  const WsSceneSlot* s = ws_scene_slot(slot);
  return s ? s->origin_y : 0;
}

int32_t ws_scene_hscroll(int slot) {
  const WsSceneSlot* s = ws_scene_slot(slot);
  return s ? s->frame_hscroll : 0;
}
