/* The widescreen world tilemap of BG1 (slot 0) and BG2 (slot 1): a large
 * grid of tilemap entries in world coordinates, filled from VRAM writes,
 * from captures of the visible tilemap and from providers, which answers
 * the PPU's questions about the tiles of the extra columns left and right
 * of the 256-pixel picture.
 *
 * World coordinates are in tiles of the layer's tile size (8 x 8 when
 * tile_shift is 3, 16 x 16 when it is 4): column 0..4095, row 0..1023,
 * cell index y * 4096 + x. Every operation that takes a slot ignores a slot
 * other than 0 or 1. Everything runs on the thread that emulates the
 * console; nothing is locked. */
#ifndef QUILLON_TITLE_WIDESCREEN_WS_SCENE_H
#define QUILLON_TITLE_WIDESCREEN_WS_SCENE_H

#include <stddef.h>
#include <stdint.h>

#include "runtime/console/ppu/ppu.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  WS_WORLD_COLUMNS = 4096,
  WS_WORLD_ROWS = 1024,
  WS_WORLD_CELLS = WS_WORLD_COLUMNS * WS_WORLD_ROWS,
  WS_SLOTS = 2,
};

/* Answers of a world provider. */
enum {
  WS_PROVIDER_NONE = 0,       /* no tile */
  WS_PROVIDER_MAP = 1,        /* a tile of the game's map: stored and drawn */
  WS_PROVIDER_SUBSTITUTE = 2, /* drawn even where the tile touches the screen */
  WS_PROVIDER_AUTHORITY = 3,  /* drawn wholly off the screen, never stored */
};

/* Tiles from the game's own map: (context, tile x, tile y, result) ->
 * one of the WS_PROVIDER_ answers. */
typedef int (*WsWorldProvider)(void* ctx, int tile_x, int tile_y, uint16_t* out);
/* (context, VRAM word address of the entry, fetched entry) -> the entry to draw. */
typedef uint16_t (*WsColumnProvider)(void* ctx, uint16_t map_index, uint16_t fetched);

typedef struct WsPeriodEntry {
  uint8_t valid;
  uint8_t left_column;
  uint8_t period;
} WsPeriodEntry;

typedef struct WsSceneSlot {
  uint8_t armed;     /* begun for the next update */
  uint8_t active;    /* serves the current frame */
  uint8_t wide_map;  /* tilemap 64 entries wide */
  uint8_t periodic;  /* repeating-pattern fallback on */
  uint8_t has_start; /* begun at least once */
  int32_t direction; /* sign of the last change of start x, 0 before any */
  uint8_t tile_shift; /* 3 or 4; 0 until set, taken as 3 */
  int32_t origin_x;   /* world pixel x of screen column 0 */
  int32_t origin_y;   /* world pixel y of the screen's top */
  int32_t frame_hscroll;
  int32_t frame_vscroll;
  WsWorldProvider world_provider;
  void* world_provider_ctx;
  uint8_t provider_on_screen;
  WsColumnProvider column_provider; /* removed by every update */
  void* column_provider_ctx;
  uint16_t map_base; /* VRAM word address of the layer's tilemap */
  uint16_t* world_tiles;
  uint8_t* known_bits;
  uint8_t* soft_bits;
  int32_t fallback_tile; /* 0 none, else entry + 1 */
  int32_t last_origin_y_tiles;
  uint8_t have_last_origin;
  uint8_t row_locked;
  int32_t capture_columns;
  int32_t reveal_window; /* 0..32, 0 means 12 */
  int32_t right_keep;    /* 0..32 */
  int32_t hold_frames;   /* 0..250 */
  uint8_t strict;
  uint16_t last_map_base;
  uint8_t was_row_locked;
  uint8_t* seen_stamp;
  int16_t prev_tiles[32 * 32]; /* row-major, 32 per row; u16 entries as bit patterns */
  uint8_t prev_filled[32 * 32];
  int32_t prev_columns;
  int32_t prev_rows;
  int32_t prev_origin_x_tiles;
  int32_t prev_vscroll;
  uint8_t prev_valid;
  const uint16_t* vram; /* the PPU's 32,768 words */
  WsPeriodEntry period_cache[32];
} WsSceneSlot;

typedef struct WsStats {
  uint64_t left_world;
  uint64_t left_world_miss;
  uint64_t right_world;
  uint64_t right_world_miss;
  uint64_t soft_new;
  uint64_t soft_replaced;
  uint64_t left_periodic;
  uint64_t right_periodic;
  uint64_t left_fallback;
  uint64_t right_fallback;
  uint64_t left_passthrough;
  uint64_t right_passthrough;
} WsStats;

/* The record of a slot (null for a slot other than 0 or 1). */
WsSceneSlot* ws_scene_slot(int slot);

/* Scene control. */
void ws_scene_begin(int slot, int32_t start_x, int32_t start_y);
void ws_scene_begin_periodic(int slot);
void ws_scene_set_scroll(int slot, int32_t hscroll, int32_t vscroll);
void ws_scene_end(int slot);
void ws_reset_all(void);
void ws_set_world_provider(int slot, WsWorldProvider provider, void* ctx, int on_screen);
void ws_set_column_provider(int slot, const Ppu* ppu, WsColumnProvider provider, void* ctx);

/* Settings. */
void ws_set_fallback_tile(int slot, uint32_t entry);
void ws_set_row_locked(int slot, int flag);
void ws_set_strict(int slot, int flag);
void ws_set_capture_columns(int slot, int32_t n);
void ws_set_reveal_window(int slot, int32_t n);
void ws_set_right_keep(int slot, int32_t n);
void ws_set_hold_frames(int slot, int32_t n);

/* World map, on a slot record. */
void ws_world_store(WsSceneSlot* s, int32_t x, int32_t y, uint16_t entry);
void ws_world_store_soft(WsSceneSlot* s, int32_t x, int32_t y, uint16_t entry);
int ws_world_lookup(const WsSceneSlot* s, int32_t x, int32_t y, uint16_t* out);
int ws_world_is_soft(const WsSceneSlot* s, int32_t x, int32_t y);
void ws_world_forget(WsSceneSlot* s, int32_t x, int32_t y);
/* Zeroes the known, soft and stamp planes (world_tiles stays). */
void ws_world_clear(WsSceneSlot* s);

/* World map, by slot number. */
int ws_scene_lookup(int slot, int32_t x, int32_t y, uint16_t* out);
/* 0 empty, 1 filled and hard, 2 filled and soft. */
int ws_world_query(int slot, int32_t x, int32_t y, uint16_t* out);
void ws_world_offer(int slot, int32_t x, int32_t y, uint16_t entry);
void ws_provider_store(int slot, int32_t x, int32_t y, uint16_t entry);
void ws_margin_store(int slot, int32_t x, int32_t y, uint16_t entry);
void ws_margin_offer(int slot, int32_t x, int32_t y, uint16_t entry);
void ws_scene_forget(int slot, int32_t x, int32_t y);

/* What the PPU calls. */
void ws_observe_vram(uint16_t word_address, uint16_t value);
int ws_scene_has_source(int layer);
uint16_t ws_fetch_columns(int layer, int x, int y, int hscroll, uint16_t map_index,
                          uint16_t fetched);
int32_t ws_scene_origin_x(int layer);
int32_t ws_scene_origin_y(int layer);
int32_t ws_scene_base_y(int layer);

/* Other getters. */
int32_t ws_scene_start_y(int slot);
int32_t ws_scene_hscroll(int slot);
void ws_stats_get(int slot, WsStats* out);

/* The per-frame update: arms become active, the visible tilemap goes into
 * the world map, row-locked slots follow vertical scrolling. */
void ws_world_update(const Ppu* ppu);
int ws_tile_filled(uint16_t entry);
int ws_deck_row(const uint8_t* grid, int columns, int rows);
int ws_shift_score(const int16_t* prev_tiles, const uint8_t* prev_filled, int prev_columns,
                   int prev_rows, int prev_x, const int16_t* cur_tiles, const uint8_t* cur_filled,
                   int cur_columns, int cur_rows, int cur_x, int k, int* out_count);

/* The cues and the decision of a slot's last row-locked update, as the
 * "[ws_ylog]" line shows them (all zero before the first). */
typedef struct WsRowDecision {
  int est, mass, reveal, deck_d, world_dty, apply, ldeck, best, id, wrap;
} WsRowDecision;
void ws_last_row_decision(int slot, WsRowDecision* out);

/* Test seam: the allocator of the planes (calloc when null; what it
 * returns is released with free). */
typedef void* (*WsPlaneAlloc)(size_t count, size_t size);
void ws_set_plane_alloc(WsPlaneAlloc alloc);

#ifdef __cplusplus
}
#endif

#endif
