/* Shared between the PPU's own source files; not for other modules. */
#ifndef QUILLON_CONSOLE_PPU_INTERNAL_H
#define QUILLON_CONSOLE_PPU_INTERNAL_H

#include "runtime/console/ppu/ppu.h"

#ifdef __cplusplus
extern "C" {
#endif

extern PpuTitleHooks ppu_title;

/* QUILLON_LAYER_MASK, read by the first ppu_set_output. */
extern uint8_t ppu_layer_mask;

/* Nesting depth of side renders on this thread. */
extern _Thread_local int ppu_side_depth;

/* The sprite pass for line L: fills the sprite line, sets the limit flags;
 * returns whether any slice was drawn. */
int ppu_sprite_pass(Ppu* ppu, int line);

/* Whether BG layer n loses its extra columns on this line. */
int ppu_layer_cut(const Ppu* ppu, int layer, int line);

/* One kept layer row: the values a plain 8x8 BG layer would write over
 * columns [a, b) (0 where transparent), and everything they depend on
 * besides VRAM. */
typedef struct PpuRowKey {
  int16_t a, b;
  uint16_t hofs, py, charbase, word_hi, word_lo;
  uint8_t sc, bpp, colour_base, filled; /* filled 0: an empty slot */
  uint8_t pad[6];
} PpuRowKey;

/* VRAM in regions of 512 words: a kept row notes the regions its map row
 * and tile rows lie in, and holds while none of them has changed. */
#define PPU_VRAM_REGION_SHIFT 9
#define PPU_VRAM_REGIONS 64

typedef struct PpuRowSlot {
  PpuRowKey key;
  uint64_t decoded_at; /* the cache's clock when decoded */
  uint64_t regions;    /* bit r: VRAM region r was read */
  uint16_t v[256];
} PpuRowSlot;

/* One kept span of composed colour-maths output: the main and sub line
 * words it was composed from and everything else it depends on. */
typedef struct PpuComposeKey {
  uint64_t colour_stamp; /* the cache's palette stamp; 0: empty */
  uint32_t keep, fixed_spread;
  int16_t a, b;
  uint8_t half, use_sub, sub_op, layers, brightness;
} PpuComposeKey;

typedef struct PpuComposeSlot {
  PpuComposeKey key;
  uint16_t main[256], sub[256];
  uint32_t out[256];
} PpuComposeSlot;

/* One kept line of the console's own columns (modes 0 and 1, every BG
 * layer from kept rows): the registers and colours it was drawn with, the
 * count of row decodes of its line then, the VRAM its rows read (the union
 * of their regions, valid from the oldest decode), the sprite line it
 * copied, and the picture row it gave. The main and sub screen words are
 * scratch of the line and are not kept. */
_Static_assert(sizeof(PpuRegs) == 64, "the register block is 64 bytes");
typedef struct PpuLineKey {
  PpuRegs r;
  uint64_t colour_stamp;
  uint64_t sprite_serial; /* the kept sprite pass it copied (0: none, the words are kept) */
  uint8_t filled, sprites, layer_mask, pad[5];
} PpuLineKey;

typedef struct PpuLineSlot {
  PpuLineKey key;
  uint8_t ok; /* every BG layer of the line came from a kept row */
  uint64_t decodes;    /* the line's row decodes when kept */
  uint64_t decoded_at; /* the oldest decode of a row it merged */
  uint64_t regions;    /* the VRAM regions those rows read */
  uint16_t obj[256];
  uint32_t out[256];
} PpuLineSlot;

/* The sprite decisions of one line that is kept in step but not drawn
 * (sprites without the widescreen rules): the OAM (by its stamp) and the
 * registers they were made from, and what they gave. */
typedef struct PpuSpriteKey {
  uint64_t oam_stamp;
  uint16_t configured;
  uint8_t obsel, oamaddl, oamaddh, interlace, unlimited, filled;
} PpuSpriteKey;

typedef struct PpuSpriteSlot {
  PpuSpriteKey key;
  uint8_t drawn, range_over, time_over, listed;
} PpuSpriteSlot;

/* The sprite pass of one drawn line under the same conditions: besides the
 * decisions, the field it was drawn in (for sprite interlace), when it read
 * VRAM and which regions, and the words it wrote to the sprite line over
 * the columns sprites reach without extra columns (0 where it wrote none;
 * no sprite word is 0). */
#define PPU_SPRITE_FIRST_COLUMN (-8)
#define PPU_SPRITE_COLUMNS 272
typedef struct PpuSpriteLineSlot {
  PpuSpriteSlot decisions;
  uint8_t field;
  uint64_t decoded_at, regions;
  uint16_t words[PPU_SPRITE_COLUMNS];
} PpuSpriteLineSlot;

/* A decoded tile row: its eight pixel indices in screen order without
 * flip, and the VRAM clock just after its decode (0: none), so it holds
 * while every change of its region stamps less. */
typedef struct PpuTileRow {
  uint64_t px;
  uint64_t at;
} PpuTileRow;

/* Slots by screen, layer and line, by line and colour window span (the key
 * alone decides a hit), and by line. */
#define PPU_ROW_SLOTS (2 * 4 * 256)
#define PPU_COMPOSE_SLOTS (256 * 2)
#define PPU_LINE_SLOTS 256
struct PpuRowCache {
  /* The VRAM clock: a change of VRAM is stamped with its value, a decode
   * notes it and moves it on, so a change after a decode always stamps
   * later than the decode. Never goes back. */
  uint64_t clock;
  uint64_t last_change;                     /* stamp of the latest change anywhere */
  uint64_t all_changed;                     /* stamp of the latest change of unknown words */
  uint64_t region_changed[PPU_VRAM_REGIONS]; /* stamp of the latest change in each region */
  uint64_t colour_stamp; /* moves on with every change of the spread palette */
  PpuRowSlot slots[PPU_ROW_SLOTS];
  PpuComposeSlot compose[PPU_COMPOSE_SLOTS];
  PpuLineSlot lines[PPU_LINE_SLOTS];
  uint64_t line_decodes[PPU_LINE_SLOTS]; /* row decodes by line */
  uint64_t oam_stamp; /* moves on with every change of OAM, never back */
  PpuSpriteSlot sprite_lines[PPU_LINE_SLOTS];
  PpuSpriteLineSlot sprite_drawn[PPU_LINE_SLOTS];
  uint64_t sprite_serial; /* the kept sprite pass of the current line, or 0 */
  PpuLineSlot* recording; /* the line being drawn into its slot, or NULL */
  /* Decoded tile rows by bit depth (2, 4, 8) and the VRAM address of the
   * row's first word: a tile row lies in one region. */
  PpuTileRow tile_rows[3][0x8000];
};

/* A change of VRAM that may have touched any word: no kept row holds. */
static inline void ppu_row_cache_touch(Ppu* p) {
  PpuRowCache* c = p->row_cache;
  if (c) c->last_change = c->all_changed = c->clock;
}

/* A change of VRAM word w (any address; it is taken AND $7FFF): only the
 * rows that read its region are decoded again. */
static inline void ppu_row_cache_touch_word(Ppu* p, unsigned w) {
  PpuRowCache* c = p->row_cache;
  if (c) c->last_change = c->region_changed[(w & 0x7FFFu) >> PPU_VRAM_REGION_SHIFT] = c->clock;
}

/* Every change of OAM moves its stamp on. */
static inline void ppu_oam_touch(Ppu* p) {
  if (p->row_cache) p->row_cache->oam_stamp++;
}

/* VRAM made equal to the 64 KiB image at `src` (memory order), region by
 * region: the regions that differ are copied and stamped as changed.
 * Returns whether any did. */
int ppu_vram_take(Ppu* p, const void* src);

static inline int32_t sext13(uint16_t v) { return (int32_t)((v & 0x1FFF) ^ 0x1000) - 0x1000; }

static inline int ppu_floor_mod(int a, int n) {
  int m = a % n;
  return m < 0 ? m + n : m;
}

/* First line of the vertical mosaic block that holds line y (blocks of
 * MOSAIC's size counted from the mosaic start line). */
static inline int ppu_mosaic_block_line(const Ppu* p, int y) {
  return y - ppu_floor_mod(y - (int)p->mosaic_start_line, (p->r.mosaic >> 4) + 1);
}

#ifdef __cplusplus
}
#endif

#endif
