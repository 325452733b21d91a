/* Line capture for the HD renderer: while the Ppu draws a field, every line
 * is recorded with what was drawn and, for mode-7 lines, what resampling the
 * mode-7 plane at sub-pixel positions needs (drawn row, layer visibility per
 * column, sprite entries, palette, a deduplicated VRAM copy and the mode-7
 * registers). At the end of the field runs of mode-7 lines are fitted so the
 * matrix can be evaluated at fractional line positions, and the history is
 * frozen.
 *
 *   LineCapture   one per consumer, attached to one Ppu, fed by the line
 *                 renderer and the journal replay (history_capture_frame);
 *                 keeps the last completed history.
 *   LineHistory   one field's lines; `history_store_line` builds synthetic
 *                 histories (line kinds 2 and 3 come only through it).
 *
 * The HD renderer reads a completed history through `history_describe`
 * (LineHistoryView) and `history_affine_at`. It names some fields
 * differently; the numbers are the same, noted beside each field below.
 * Everything runs on the emulation thread. */
#ifndef QUILLON_CONSOLE_LINE_CAPTURE_H
#define QUILLON_CONSOLE_LINE_CAPTURE_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/console/ppu/ppu.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HISTORY_MAX_WIDTH 1024u
#define HISTORY_MAX_LINES 512u
#define HISTORY_MAX_SNAPSHOTS 512u
#define HISTORY_MAX_STORES 16u
#define HISTORY_VRAM_BYTES 65536u
#define HISTORY_STORE_BYTES 524288u /* 1024 x 512 */

/* Line kinds. The HD renderer's names: 1 native, 2 register-driven mode 7,
 * 3 linear fit, 4 perspective fit. Capture makes kinds 1 and 4 only. */
enum {
  HISTORY_EMPTY = 0,
  HISTORY_DRAWN = 1,
  HISTORY_INTEGER_AFFINE = 2,
  HISTORY_GIVEN_AFFINE = 3,
  HISTORY_MODE7_REGS = 4
};

/* Layer plane bits per column ("visibility"). */
enum {
  HISTORY_BG1_MAIN = 0x01,
  HISTORY_BG1_SUB = 0x02,
  HISTORY_OBJ_MAIN = 0x04,
  HISTORY_OBJ_SUB = 0x08,
  HISTORY_COLOUR_WINDOW = 0x10,
  HISTORY_BG2_MAIN = 0x20, /* EXTBG ("second background") */
  HISTORY_BG2_SUB = 0x40
};

/* Line flags. */
enum { HISTORY_DIRECT_COLOUR = 0x01, HISTORY_EXTBG = 0x02 /* "second background from the high bit" */ };

/* One line, 15,104 bytes, zero-filled before use. */
typedef struct HistoryLine {
  uint32_t colour[1024];       /* drawn row, BGRX (0x..RRGGBB) per captured column */
  uint32_t overlay[1024];      /* premultiplied 0xAARRGGBB, 0 = none */
  uint16_t obj[1024];          /* the Ppu's sprite line entry ("object word") */
  uint16_t obj_colour[1024];   /* 15-bit colour of that entry */
  uint16_t cgram[256];         /* "palette" */
  uint8_t plane[1024];         /* layer plane bits ("visibility") */
  uint8_t keep[1024];          /* non-zero: the drawn pixel is used ("native-only") */
  /* Texture X and Y at screen column 0, their change per column and per
   * line, 8 fractional bits ("origin u/v, step u/v per pixel, per line"). */
  int32_t affine[6];
  int16_t first_column;        /* relative to screen column 0 ("x offset") */
  int16_t valid_left;          /* -L ("left bound") */
  int16_t valid_right;         /* 256 + R ("right bound") */
  uint16_t snapshot;           /* VRAM snapshot index */
  uint16_t fixed_colour;
  uint8_t kind;
  uint8_t m7sel;               /* "mode-7 control byte" */
  uint8_t brightness;          /* INIDISP bits 0-3 */
  uint8_t cgwsel;              /* "colour-window control" */
  uint8_t cgadsub;             /* "colour-math control" */
  uint8_t reserved0;
  /* Kind 3: uStart, vStart, uStep, vStep at the line's top, then their
   * changes across the line ("fit coefficients"). */
  double given[8];
  /* M7A-M7D as 16-bit signed values, M7X, M7Y, M7HOFS, M7VOFS as 13-bit
   * signed values. */
  double regs[8];
  double fit_intercept[4];     /* M7A-M7D */
  double fit_slope[4];
  uint16_t number;             /* the line's number, 1-based */
  uint16_t group;              /* 0 for captured lines */
  uint8_t fit_mask;            /* bit n: register n (M7A-M7D) was fitted */
  uint8_t flags;               /* HISTORY_DIRECT_COLOUR, HISTORY_EXTBG */
  uint8_t reserved1[2];
  int32_t store_column;        /* tile-store column offset ("tilemap offset u") */
  int32_t store_row;           /* tile-store row offset ("tilemap offset v") */
  uint16_t store;              /* tile-store index + 1, 0 = none */
  uint8_t reserved2[6];
} HistoryLine;

/* A VRAM snapshot: hash, then the 65,536 VRAM bytes (word order). */
typedef struct HistorySnapshot {
  uint64_t hash;
  uint8_t vram[HISTORY_VRAM_BYTES];
} HistorySnapshot;

/* A tile store: hash, size (powers of two), then width x height tile
 * numbers (row by row); each is allocated at the full 524,304 bytes. */
typedef struct HistoryStore {
  uint64_t hash;
  uint32_t width, height;
  uint8_t tiles[HISTORY_STORE_BYTES];
} HistoryStore;

typedef struct LineHistory {
  uint32_t width;          /* 1-1024 columns */
  uint32_t lines;          /* 1-512 */
  uint32_t snapshot_count; /* at most 512 */
  uint32_t scale;          /* 1-4, the sampling factor */
  uint8_t complete;        /* fitted and frozen */
  uint8_t overflow;        /* a snapshot was refused; unusable */
  HistoryLine* line;
  HistorySnapshot* snapshot[HISTORY_MAX_SNAPSHOTS];
  uint32_t store_count;
  HistoryStore* store[HISTORY_MAX_STORES];
  const uint16_t* cached_vram;   /* the VRAM last snapshotted */
  uint32_t cached_vram_writes;   /* the Ppu's VRAM write count then */
  int32_t cached_snapshot;       /* the snapshot it got (-1: none) */
} LineHistory;

/* What the HD renderer reads of a completed history (64 bytes). */
typedef struct LineHistoryView {
  uint32_t width;
  uint32_t lines;
  uint32_t snapshot_count;
  const HistoryLine* line;
  HistorySnapshot* const* snapshot;
  uint64_t total_bytes; /* lines x 15,104 + snapshots x 65,544 + stores x 524,304 + 4,280 */
  uint32_t store_count;
  HistoryStore* const* store;
  uint32_t scale;
} LineHistoryView;

/* Mode-7 sampling of one fractional line, in 1/256 texel: the position at
 * the left edge of screen column 0 and the change per column (the HD
 * renderer's u0, v0, du, dv). Column x's centre samples
 * uStart + (x + 0.5) uStep. */
typedef struct Mode7LineAffine {
  double uStart, vStart, uStep, vStep;
} Mode7LineAffine;

typedef struct LineCapture {
  Ppu* ppu;                /* attached to (null: detached) */
  LineHistory* filling;    /* the field being drawn */
  LineHistory* completed;  /* the last completed field */
  uint32_t lines;          /* lines per field, 1-240 */
  uint32_t width;          /* widened width of the field being captured */
  uint32_t lines_captured; /* last line fed this field */
  uint32_t scale;          /* 1-4, 0 meaning 1: each new history's factor */
  uint8_t failed;          /* this field's capture failed */
  LineHistory* spare;      /* a history done with, made new for a later field */
  HistorySnapshot* reserve; /* a VRAM snapshot of one, for a later field's first */
} LineCapture;

#define HISTORY_HEAD_BYTES 4280u
#define HISTORY_LINE_BYTES 15104u
#define HISTORY_SNAPSHOT_BYTES 65544u
#define HISTORY_STORE_ALLOC 524304u

/* ---- the controller ---- */
LineCapture* line_capture_create(void);
bool line_capture_set_scale(LineCapture* capture, uint32_t scale);
/* Null Ppu: detach (lines 0, cleared). Else lines 1-240 and the Ppu must not
 * carry another capture; re-attaching with the same count only re-links. */
bool line_capture_attach(LineCapture* capture, Ppu* ppu, uint32_t lines);
void line_capture_clear(LineCapture* capture);
LineHistory* line_capture_completed(const LineCapture* capture);
/* The last completed history handed to the caller, who frees it; the
 * capture holds none until its next field completes. */
LineHistory* line_capture_take_completed(LineCapture* capture);
void line_capture_free(LineCapture* capture);

/* A history fed with every drawn line directly (index line - 1); refused
 * for a complete or overflowed history. Null detaches. */
bool ppu_set_line_history(Ppu* ppu, LineHistory* history);

/* ---- histories ---- */
LineHistory* history_create(uint32_t width, uint32_t lines);
bool history_set_scale(LineHistory* history, uint32_t scale);
void history_free(LineHistory* history);
/* The history as history_create makes one of its width and lines, but for
 * its line records, which are left as they are (the line capture's reuse). */
void history_renew(LineHistory* history);
bool history_capture_line(LineHistory* history, uint32_t index, Ppu* ppu, int y, int first,
                          int plane_flag);
void history_capture_frame(LineCapture* capture, Ppu* ppu, int y);
bool history_store_line(LineHistory* history, uint32_t index, const HistoryLine* line);
int32_t history_store_vram(LineHistory* history, const uint16_t* vram_words);
int32_t history_store_tilemap(LineHistory* history, const uint8_t* tiles, uint32_t width,
                              uint32_t height);
bool history_fit_affine(LineHistory* history);
bool history_affine_at(const LineHistory* history, uint32_t index, double fraction,
                       Mode7LineAffine* out);
bool history_describe(const LineHistory* history, LineHistoryView* out);

/* Whether two neighbouring lines belong to one run of the fit (also the
 * pairs history_affine_at interpolates between). */
bool history_lines_continuous(const HistoryLine* a, const HistoryLine* b);

/* ---- the reference sampler (nothing calls it in this program) ---- */
/* Renders output rows [y0, y0 + h) and columns [x0, x0 + w) of the history
 * at `scale` (1-64) output pixels per captured pixel into 0x..RRGGBB words.
 * Output pixel (X, Y) covers captured column X / scale of line Y / scale;
 * with a history scale s > 1 it averages s x s samples at the centres of an
 * s x s grid over that area. False for bad arguments or an incomplete
 * history. */
bool history_render(const LineHistory* history, uint32_t scale, int32_t x0, int32_t y0, int32_t w,
                    int32_t h, uint32_t* out, uint32_t stride_bytes);
/* One sample of line `index` at captured column col_num / den and line
 * fraction row_num / den (den > 0, even); `affine` is that row's
 * history_affine_at (null for kinds 1 and 2). */
uint32_t history_sample(const LineHistory* history, uint32_t index, int64_t col_num,
                        int64_t row_num, int64_t den, const Mode7LineAffine* affine);
/* Test seam: 0 turns the sampler's colour and texel caches off. */
void history_sample_caches(int on);

/* Copies line src_index of src into line dst_index of dst, column j of the
 * source landing on column j + column_offset (its snapshot and tile store
 * stored again in dst). */
bool history_copy_line(LineHistory* dst, uint32_t dst_index, const LineHistory* src,
                       uint32_t src_index, int32_t column_offset);
/* Copies every line of a complete src into dst from line line_offset on. */
bool history_merge(LineHistory* dst, const LineHistory* src, uint32_t line_offset);
/* Fills the overlay rows from premultiplied ARGB rows (one per line). */
bool history_set_overlay(LineHistory* history, const uint32_t* pixels, uint32_t stride_bytes);
/* Fills the drawn rows from a picture; a column's keep flag is set where
 * the picture word's top byte is non-zero. */
bool history_set_pixels(LineHistory* history, const uint32_t* pixels, uint32_t stride_bytes);

/* Test seam: VRAM snapshot hashes computed so far. */
uint64_t history_vram_hash_count(void);

#ifdef __cplusplus
}
#endif

#endif
