/* The metatile margin builder: reads a game's field map held in work RAM as
 * metatiles (a grid of blocks, each block type made of sub-blocks named in a
 * RAM table, each sub-block made of 8 x 8 tiles whose tilemap entries lie in
 * the cartridge) and offers the tilemap entry of any 8 x 8 tile of BG1 and
 * BG2 to the widescreen world map as its world provider.
 *
 * The per-frame entry checks that the layout still matches what the PPU
 * shows, begins the scenes of the layers that match and runs the world-map
 * update. Nothing in this program supplies a layout, so nothing calls it.
 * Everything runs on the thread that emulates the console; nothing is
 * locked. */
#ifndef QUILLON_TITLE_WIDESCREEN_METATILE_H
#define QUILLON_TITLE_WIDESCREEN_METATILE_H

#include <stdint.h>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One served layer (BG1 or BG2) of a layout. Addresses are work-RAM
 * addresses of bank $7E. */
typedef struct MetatileLayer {
  uint16_t block_map;   /* one byte per block: the block type */
  uint16_t sub_table;   /* per block type 2^(2q) little-endian sub-block numbers */
  uint16_t tiles_ptr;   /* 16-bit address then bank of the cartridge tile table */
  uint16_t camera_x;    /* the layer's 16-bit camera x in world pixels */
  uint16_t camera_y;    /* the layer's 16-bit camera y */
  uint8_t screen_base;  /* BGnSC while this layout is in use */
  uint16_t vram_map;    /* VRAM word address of the layer's 64 x 32 tilemap */
} MetatileLayer;

/* One pair or rule of a pattern: cells number the pattern window row by
 * row (row x width + column). A pair requires entry(a) = entry(b) ^ value,
 * a rule (entry(a) ^ entry(b)) & value != 0. */
typedef struct MetatileCellTest {
  uint8_t a;
  uint8_t b;
  uint16_t value;
} MetatileCellTest;

typedef struct MetatilePattern {
  uint8_t width;
  uint8_t height;
  uint8_t pair_count;
  uint8_t rule_count;
  const MetatileCellTest* pairs;
  const MetatileCellTest* rules;
} MetatilePattern;

typedef struct MetatileLayout {
  MetatileLayer layers[2]; /* BG1, BG2 */
  uint8_t width_log2;      /* map width in blocks, at most 5 */
  uint8_t height_log2;     /* map height in blocks, at most 5 */
  uint8_t block_log2;      /* block size in tiles, at most 6 */
  uint8_t sub_log2;        /* sub-block size in tiles, at most 2 and at most block_log2 */
  uint8_t mode_mask;       /* bit n: BG mode n is allowed */
  const MetatilePattern* pattern; /* the provider's shift rule, or null */
} MetatileLayout;

enum { MT_CACHE_ENTRIES = 4096 };

/* 1 when the limits hold and the map is at most 1024 tiles each way. */
int mt_layout_valid(const MetatileLayout* layout);

/* The per-frame entry, before the frame is drawn. flags bit 0 enables the
 * builder for this frame; a wrap boundary above 255 and a multiple of 8
 * makes the columns from it on repeat the 32 before it. */
void mt_margins_frame(Snes* machine, Ppu* ppu, uint8_t* wram, const MetatileLayout* layout,
                      unsigned flags, uint16_t wrap_boundary, uint8_t direct_second);

/* The world provider of both slots; the context is the slot's MetatileLayer
 * of the current layout. Answers 0 to 3 as the world map defines them. */
int mt_tile_provider(void* layer, int tx, int ty, uint16_t* out);

/* The tilemap entry of the 8 x 8 tile at world pixel (px, py). */
uint16_t mt_tile_at(const MetatileLayer* layer, int px, int py);
/* mt_tile_at (layer, 8 tx, 8 ty) through the tile cache. */
uint16_t mt_tile_cached(const MetatileLayer* layer, int tx, int ty);
/* 1 when the layout's pattern matches at the sub-block of world pixel
 * (px, py) of layer 0, through the pattern cache. */
int mt_pattern_at(int px, int py);
/* The little-endian work-RAM word at address and (address + 1) & $FFFF. */
uint16_t mt_ram16(uint16_t address);

/* Test seam: forgets the settings read from the environment, so that the
 * next call that passes the layout check reads them again. */
void mt_forget_settings_for_test(void);
/* Test seam: back to the state at program start. */
void mt_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif
