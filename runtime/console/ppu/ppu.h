/* The picture processor: registers, video/palette/sprite memory, the line
 * renderers (span renderer for the common modes, per-pixel reference renderer
 * for the rest), register reads and the scanline event.
 *
 * Everything runs on the emulation thread. The machine owns one Ppu:
 *   create/reset:  ppu_create, ppu_reset, then ppu_set_machine_hooks with
 *                  .main = the Ppu and its beam callbacks;
 *   registers:     ppu_write / ppu_read with the low byte of $21xx, and
 *                  ppu_write_source set around DMA (1), HDMA (2) writes;
 *   beam:          ppu_scanline_state for lines 0-224, then at line 225
 *                  ppu_vblank_latch_overscan and ppu_vblank_reload;
 *   drawing:       the host calls ppu_set_draw_enabled(1) on the emulation
 *                  thread and ppu_set_output (and ppu_set_wide_columns)
 *                  before lines are drawn with ppu_scanline_draw or
 *                  ppu_draw_line.
 * The library needs nothing else from the machine. */
#ifndef QUILLON_CONSOLE_PPU_H
#define QUILLON_CONSOLE_PPU_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "runtime/link/port/picture.h" /* the picture unit's calls that exec makes */
#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PPU_LINE_WORDS 1344 /* columns -544 .. 799 */
#define PPU_LINE_ORIGIN 544
#define PPU_MAX_COLUMNS 272
#define PPU_STATE_PAYLOAD 66656u
#define PPU_LATCH_STATE_SIZE 956
#define PPU_FRAME_SNAPSHOT_SIZE 67620

/* Bytes 0-63 of the Ppu, of the "PPU0" payload and of PpuFrameSnapshot. */
typedef struct PpuRegs {
  uint8_t inidisp, obsel, oamaddl, oamaddh, bgmode, mosaic;
  uint8_t bgsc[4];
  uint8_t bg12nba, bg34nba, m7sel, setini;
  uint16_t hofs[4];
  uint16_t vofs[4];
  uint16_t m7a, m7b, m7c, m7d, m7x, m7y, m7hofs, m7vofs;
  uint16_t fixed_colour;
  uint8_t w12sel, w34sel, wobjsel, reserved;
  uint8_t wh[4];
  uint8_t wbglog, wobjlog, tm, ts, tmw, tsw, cgadsub, cgwsel;
} PpuRegs;

typedef struct PpuLatchState {
  uint8_t bytes[PPU_LATCH_STATE_SIZE];
} PpuLatchState;

typedef struct PpuFrameSnapshot {
  uint8_t bytes[PPU_FRAME_SNAPSHOT_SIZE];
} PpuFrameSnapshot;

typedef struct PpuStateHeader {
  uint8_t tag[4]; /* "PPU0" */
  uint32_t size;  /* 66656 */
} PpuStateHeader;

/* Split points of one layer's windowed column range on one line. */
typedef struct SpanList {
  int16_t points[8];
  uint8_t count; /* spans, up to 7 */
  uint8_t mask;  /* bit i: the window is in force over span i */
} SpanList;

typedef struct PpuRegLogEntry {
  uint32_t frame;
  int16_t line;
  uint16_t address;
  uint8_t value;
  uint8_t source;
} PpuRegLogEntry;

#define PPU_REGLOG_SIZE 131072u

typedef struct Ppu Ppu;
typedef struct PpuRowCache PpuRowCache;
struct LineHistory; /* runtime/console/ppu/line_capture.h */
struct LineCapture;

/* One segment of a column remap: destination columns [dst_x0, dst_x1) show
 * centre columns [src_x0, src_x1) scaled. */
typedef struct PpuRemapSegment {
  int16_t src_x0, src_x1, dst_x0, dst_x1;
} PpuRemapSegment;

typedef struct PpuRemapSlot {
  uint8_t start_line, end_line, count;
  PpuRemapSegment seg[8];
} PpuRemapSlot;

/* A sprite drawn from a bitmap with the sprite layer (no caller in this
 * program). Bitmap pixels are 16-bit: bit 15 opaque, 15-bit BGR below. */
typedef struct PpuOverlaySprite {
  int16_t x, y;
  uint16_t width, height;
  uint16_t stride; /* pixels per bitmap row */
  uint8_t priority; /* 0-3 */
  uint8_t colour_maths;
  uint8_t order; /* 0-127, ranks like a sprite index */
  uint32_t key;
  const uint16_t* bitmap;
} PpuOverlaySprite;

/* Extra columns of a layer filled from a range of its own rendering: on
 * lines start..end, map columns [x0, x1) less the source layer's scroll. */
typedef struct PpuEdgeRecord {
  uint8_t start_line, end_line;
  int16_t x0, x1;
  uint8_t mode;   /* draw natively, extra columns limited to the range */
  uint8_t period; /* repeat this many columns of the range's ends */
  uint8_t source; /* 0 the layer itself, else the scroll of layer source - 1 */
} PpuEdgeRecord;

/* Where a layer's colours are also written: a picture-like buffer and the
 * rectangle of columns and rows (0-239) it takes. */
typedef struct PpuLayerPlane {
  uint32_t* buffer;
  uint32_t pitch;
  int16_t x, y, width, height;
  uint8_t exclusive; /* the rectangle's pixels leave the screen */
} PpuLayerPlane;

typedef void (*PpuPostLayerFn)(Ppu* ppu, int line, int screen, void* user);
typedef void (*PpuVramWriteFn)(uint32_t byte_address, uint8_t value);

struct Ppu {
  /* 1. Register block. */
  PpuRegs r;
  /* 2. Port latches and flags. */
  uint16_t vram_addr;
  uint8_t vram_inc_on_high;
  uint8_t vram_remap;
  uint8_t vram_step;
  uint16_t vram_read_latch;
  uint8_t cg_addr, cg_toggle, cg_latch;
  uint8_t oam_addr, oam_high, oam_toggle, oam_latch;
  uint8_t time_over, range_over;
  uint8_t scroll_latch, hscroll_latch;
  uint8_t mosaic_start_line;
  uint8_t m7_latch;
  int32_t m7_start_x, m7_start_y;
  uint8_t field, overscan, screen_interlace;
  uint16_t h_latch, v_latch;
  uint8_t h_toggle, v_toggle, counter_latched;
  /* 3. Widescreen column counts. */
  uint16_t bg_left, bg_right, configured;
  uint8_t bias, asymmetric;
  uint16_t pic_left, pic_right;
  uint8_t bg3_first_line, column_layer_mask;
  /* HUD strip: BG3 lines below strip_limit keep their status bar at the
   * picture edges; sprites of sets A and B above sprite_limit move with it. */
  uint8_t hud_strip_limit, hud_sprite_limit, hud_left_x, hud_right_x;
  uint8_t hud_picture_edges;
  uint8_t hud_set_first[2], hud_set_count[2]; /* sets A and B */
  uint8_t tile_capture; /* 0 off, else the captured layer + 1 */
  /* 4. Tile capture planes, 224 rows of 256 bytes each (optional). */
  uint8_t* tile_pixel_plane;
  uint8_t* tile_attr_plane;
  /* 5. Extra-column rules (layers 0-3 = BG1-BG4); line ranges inclusive. */
  uint8_t blank_mask, mirror_mask, wrap_mask;
  uint8_t blank_lines[4][2], mirror_lines[4][2], stretch_lines[4][2];
  uint8_t nudge[4][2]; /* left, right */
  uint8_t clip[4][2];  /* left, right */
  uint8_t stretch_layers, stretch_windows;
  PpuRemapSlot remap[4][6];
  /* HUD rectangles, two per BG layer: start line, end line, left x, right x. */
  uint8_t hud_rect[4][2][4];
  /* Edge records, two per layer (BG1-BG4, sprites). */
  PpuEdgeRecord edge[5][2];
  /* 6. Sprite tracking. */
  uint8_t tracking_enabled;
  int16_t last_tracked_line;
  int16_t prev_x[128];
  uint32_t prev_attr[128];
  uint8_t seen[16];
  uint8_t motion[128];
  uint8_t exempt_enabled;
  uint8_t exempt_mask[16];
  uint8_t right_enabled;
  uint8_t right_mask[16];
  uint8_t x_override_enabled;
  int16_t x_override[128];
  uint8_t x_override_valid[16];
  /* 7. Renderer caches. */
  uint8_t mosaic_built_size, mosaic_built_start;
  uint8_t brightness_cached;
  uint8_t sprites_present;
  /* The sprite line holds only the backdrop over obj_fill_left/right
   * columns unless obj_dirty is set. */
  uint8_t obj_dirty;
  uint16_t obj_fill_left, obj_fill_right;
  uint32_t render_flags;
  /* 8. Line buffers. */
  uint16_t main_line[PPU_LINE_WORDS];
  uint16_t sub_line[PPU_LINE_WORDS];
  uint16_t obj_line[PPU_LINE_WORDS];
  uint16_t bg_scratch[PPU_LINE_WORDS]; /* a layer drawn alone, for the fill rules */
  uint16_t plane_scratch[4][PPU_LINE_WORDS]; /* BG layers drawn for their planes */
  uint16_t obj_scratch[PPU_LINE_WORDS];      /* sprites drawn for the sprite plane */
  const PpuOverlaySprite* overlay;
  int overlay_count;
  uint16_t overlay_colour[PPU_LINE_WORDS]; /* bit 15: written this line */
  uint64_t overlay_key[PPU_LINE_WORDS];
  uint8_t overlay_line; /* the overlay wrote on this line */
  /* 9. Output. */
  PpuLayerPlane plane[5]; /* BG1-BG4, sprites */
  uint8_t obj_plane_first, obj_plane_count;
  uint32_t pitch;
  uint32_t* picture;
  struct LineHistory* line_history; /* fed every drawn line directly */
  struct LineCapture* line_capture; /* the HD renderer's capture */
  uint32_t* hires;
  uint32_t hires_pitch;
  uint8_t hires_flags[240];
  uint8_t hires_any;
  /* A line of this field was drawn with screen interlace, and the field
   * flag it was drawn with (which of the two line sets it shows). */
  uint8_t interlace_any, interlace_field;
  /* 10. Colour tables and the mosaic line table. */
  uint8_t clamp_table[63];
  uint8_t half_table[64];
  uint8_t mosaic_table[256];
  /* Output colour of each CGRAM entry at the cached brightness; rebuilt
   * when CGRAM changes (palette_dirty) or the brightness does. */
  uint32_t out_palette[256];
  /* The same entries as red | green << 10 | blue << 20, for colour maths. */
  uint32_t spread_palette[256];
  /* And as 15-bit colours, for the vector colour maths. */
  uint16_t colour_palette[256];
  uint8_t palette_dirty;
  /* Whether colour maths takes a pixel, by its depth byte, for the
   * CGADSUB layer bits and mode-0-ness in maths_key (bit 8: built). */
  uint8_t maths_on[256];
  uint16_t maths_key;
  /* 11. Post-layer callback. */
  PpuPostLayerFn post_layer;
  void* post_layer_user;
  PpuVramWriteFn vram_write_cb;
  /* Layer rows kept from earlier lines and fields (NULL: not kept). Its
   * VRAM stamp lives with it, outside this struct, so that a Ppu copied
   * back wholesale cannot bring back a stamp that meant other VRAM. */
  PpuRowCache* row_cache;
  /* 12. Counts. */
  uint32_t vram_write_count;
  uint32_t oam_change_count;
  /* 13-15. Memories. */
  uint16_t cgram[256];
  uint16_t oam[256];
  uint8_t oam_hi[32];
  uint16_t vram[32768];
  /* 16. Sprite rows: bit r is set when some sprite's Y may cover row r at
   * the taller size, for the low OAM table and height it was built from
   * (height 0: not built). */
  uint16_t sprite_rows_oam[256];
  uint8_t sprite_rows_height;
  uint64_t sprite_rows[4];
};

/* Who performs the current register access: 0 CPU, 1 general DMA, 2 HDMA,
 * 3 journal replay. Set by the writers around their calls. */
extern uint8_t ppu_write_source;

/* What the machine provides. Every member may be null. */
typedef struct PpuMachineHooks {
  Ppu* main; /* the machine's Ppu */
  /* Beam position of an access to `address`: H in master clocks within the
   * line and the line; returns 0 when it cannot say. */
  int (*beam_at_access)(uint16_t address, int32_t* h_clocks, int32_t* line);
  /* H/V counter latch ($2137): the dot and the line. */
  void (*hv_latch)(uint16_t* dot, uint16_t* line);
  /* WRIO bit 7, the counter-latch enable. */
  int (*counter_latch_enabled)(void);
  /* The beam's H position in master clocks and its line (for $2137 without
   * hv_latch). */
  void (*beam_position)(int32_t* h_clocks, int32_t* line);
  /* Frame number, for the register-write ring. */
  uint32_t (*frame_number)(void);
  /* Current beam line, for the journal. */
  int32_t (*beam_line)(void);
  /* The register-write journal's recorder (address, beam line, value). */
  void (*journal_record)(uint16_t address, int32_t line, uint8_t value);
  /* Whether the journal is armed in beam mode. */
  int (*journal_beam_mode)(void);
  /* Guest program counter, for the VRAM trace. */
  uint32_t (*guest_pc)(void);
} PpuMachineHooks;

void ppu_set_machine_hooks(const PpuMachineHooks* hooks);
Ppu* main_ppu(void);

/* The title layer's hooks; every member may be null. */
typedef struct PpuTitleHooks {
  int (*ws_scene_has_source)(int slot);
  uint16_t (*ws_fetch_columns)(int slot, int column, int map_row, int hscroll,
                               uint16_t entry_address, uint16_t entry);
  void (*ws_observe_vram)(uint16_t word_address, uint16_t value);
  void (*xlate_note_vram_write)(uint16_t word_address);
  void (*line_hook)(Ppu* ppu, int line, int draw, int event);
  /* Where a supplied 16 x 16 tile lies in the world: world x = x + origin_x,
   * world y = origin_y + ((line + vertical scroll - base_y) & $3FF). */
  int32_t (*ws_scene_origin_x)(int slot);
  int32_t (*ws_scene_origin_y)(int slot);
  int32_t (*ws_scene_base_y)(int slot);
} PpuTitleHooks;

void ppu_set_title_hooks(const PpuTitleHooks* hooks);

/* Object, registers and state. */
Ppu* ppu_create(void);
void ppu_destroy(Ppu* ppu);
void ppu_write(Ppu* ppu, uint8_t reg, uint8_t value);
/* VRAM data-port writes for DMA and the journal replay: the VRAM, address and
 * hook work of ppu_write to $2118/$2119, without the journal, which the caller
 * keeps. Byte k, src[k * step], goes to $2119 when bit (phase + k) & 3 of
 * high_ports is set, else to $2118. */
void ppu_vram_port_run(Ppu* ppu, uint8_t high_ports, unsigned phase, const uint8_t* src,
                       ptrdiff_t step, uint32_t n);
/* The same for n writes whose register low bytes ($18/$19) and values are
 * regs[k * stride] and values[k * stride]. */
void ppu_vram_port_writes(Ppu* ppu, const uint8_t* regs, const uint8_t* values, size_t stride,
                          uint32_t n);
/* The recorder that ppu_write hands a VRAM data-port write to right now
 * (NULL: none), and the beam line it gives with it. */
typedef void (*PpuJournalRecordFn)(uint16_t address, int32_t line, uint8_t value);
PpuJournalRecordFn ppu_vram_journal_recorder(const Ppu* ppu);
int32_t ppu_journal_line(void);
uint8_t ppu_read(Ppu* ppu, uint8_t reg);
uint16_t vram_remap_address(uint16_t address, uint8_t mode);
void ppu_vblank_latch_overscan(Ppu* ppu);
void ppu_vblank_reload(Ppu* ppu);
void ppu_state(Ppu* ppu, StateStream* s);
void ppu_save_latches(const Ppu* ppu, PpuLatchState* out);
void ppu_load_latches(Ppu* ppu, const PpuLatchState* in);
void ppu_reset_sprite_tracking(Ppu* ppu);
void ppu_snapshot_frame(PpuFrameSnapshot* s, const Ppu* ppu);
void ppu_restore_snapshot(Ppu* ppu, const PpuFrameSnapshot* s);
void ppu_set_vram_write_callback(Ppu* ppu, PpuVramWriteFn fn);

/* Scanline events. */
void ppu_scanline(Ppu* ppu, int line, int draw, int event);
void ppu_scanline_quiet(Ppu* ppu, int line, int draw);
void ppu_update_mosaic_table(Ppu* ppu);

/* Line renderer. */
void ppu_render_line(Ppu* ppu, int line, int draw, int capture);
void ppu_draw_line(Ppu* ppu, int line);
void ppu_set_output(Ppu* ppu, uint32_t* picture, uint32_t pitch, uint32_t render_flags);
int ppu_set_hires_output(Ppu* ppu, uint32_t* buffer, uint32_t pitch);
int ppu_hires_lines_present(const Ppu* ppu);
int ppu_hires_line_flag(const Ppu* ppu, int line);
/* -1 when no line of the field was drawn with screen interlace (SETINI bit
 * 0), else the field flag then: 1 draws the even rows of the 448-line
 * picture, 0 the odd ones. */
int ppu_interlace_field(const Ppu* ppu);
int ppu_set_draw_enabled(int flag);
/* Test seam: 1 makes lines that are kept in step but not drawn fetch and
 * draw their sprites as drawn lines do (the reference form). */
void ppu_set_sprite_state_lines_draw(int on);
/* Test seam: 1 stores each sprite slice pixel by pixel (the reference form
 * of the eight-word store). */
void ppu_set_sprite_slice_reference(int on);
/* Test seam: 1 composes colour maths pixel by pixel (the reference form of
 * the SSE2 spans). */
void ppu_set_compose_reference(int on);
/* Test seam: the widest vector forms the layers and the composition use: 0
 * the plain forms (the reference of the wider ones), 1 SSE2, 2 AVX2, -1 the
 * widest the processor has (the default). A level the processor lacks
 * falls back to the widest it has. Returns the level now in use. */
int ppu_set_simd_level(int level);
/* Keeps the rows the plain BG layers decode, keyed by what drawing them
 * reads, and reuses them while the VRAM they read and those registers stay
 * the same. Only for a Ppu whose VRAM and OAM change through its ports, DMA
 * and state loads (the machine's): code that writes ppu->vram itself calls
 * ppu_vram_replaced. */
int ppu_enable_row_cache(Ppu* ppu);
void ppu_vram_replaced(Ppu* ppu);
/* Puts back a whole copy of the Ppu taken earlier (memcpy) and keeps the
 * kept rows true to it. */
void ppu_copy_back(Ppu* ppu, const Ppu* copy);
/* Test seam: 1 decodes every row afresh (the reference form of the kept
 * rows). */
void ppu_set_row_cache_reference(int on);
/* Test seam: 1 decodes every tile row afresh (the reference form of the
 * decoded tile rows kept with the rows). */
void ppu_set_decode_reference(int on);
/* With the kept rows, whole lines of the console's columns in modes 0 and 1
 * are kept too: a line drawn again with the same registers, colours, sprite
 * line and still valid rows takes its picture row back; and a line kept in
 * step only takes its sprite decisions back while OAM and the sprite
 * registers stay the same. Test seam: 1 draws every line and runs every
 * sprite pass afresh (the reference form). */
void ppu_set_kept_line_reference(int on);
int ppu_draw_enabled(void);
int ppu_span_renderer_active(void);
void ppu_render_bgs(Ppu* ppu, int line, int screen);
void layer_spans(const Ppu* ppu, int layer, int line, SpanList* out);
void layer_spans_unwindowed(const Ppu* ppu, int layer, int line, SpanList* out);
void span_mask_fill(uint8_t* line, const SpanList* spans, uint8_t bit, int visible);
uint16_t tilemap_entry_address(const Ppu* ppu, int layer, int tile_x, int tile_y);
uint16_t tilemap_entry(const Ppu* ppu, int layer, int tile_x, int tile_y);
void ppu_set_post_layer_callback(Ppu* ppu, PpuPostLayerFn fn, void* user);

/* Reference renderer. */
void ppu_reference_line(Ppu* ppu, int y);
int reference_pixel(const Ppu* ppu, int x, int y, int screen, uint32_t* r, uint32_t* g,
                    uint32_t* b);
int window_test(const Ppu* ppu, int layer, int x);
uint16_t bg3_offset_entry(const Ppu* ppu, int t, int row);

/* Sprites. */
int sprite_x(const Ppu* ppu, int word_index);
void sprite_attributes(const Ppu* ppu, int n, int* x, int* y, int* width, int* height);
/* Widescreen sprite rules (no caller in this program): 128-bit masks, bit
 * n = sprite n; a null mask disables the rule. */
void sprite_edge_exempt_mask(Ppu* ppu, const uint8_t* mask16);
void sprite_right_mask(Ppu* ppu, const uint8_t* mask16);
void sprite_x_override_enable(Ppu* ppu, int on);
void sprite_x_override(Ppu* ppu, int n, int x);
void ppu_set_sprite_overlay(Ppu* ppu, const PpuOverlaySprite* list, int count);
/* The sprite whose data the sprite unit fetches at a step of the line. */
int sprite_fetch_at_dot(const Ppu* ppu, int line, int step, int fallback);

/* Widescreen configuration. */
void ppu_set_wide_columns(Ppu* ppu, int n);
void ppu_set_capture_columns(Ppu* ppu, int n);
void ppu_set_column_split(Ppu* ppu, int left, int right, int bias);
void ppu_set_column_asymmetric(Ppu* ppu, int flag);
int ws_extra_columns_env(void);
void column_layer_mask(Ppu* ppu, uint8_t mask);
void column_blank_mask(Ppu* ppu, uint8_t mask);
void column_mirror_mask(Ppu* ppu, uint8_t mask);
void column_wrap_mask(Ppu* ppu, uint8_t mask);
void column_blank_lines(Ppu* ppu, int layer, int start, int end);
void column_mirror_lines(Ppu* ppu, int layer, int start, int end);
void column_stretch_lines(Ppu* ppu, int layer, int start, int end);
void column_nudge_set(Ppu* ppu, int layer, uint8_t left, uint8_t right);
void column_clip_set(Ppu* ppu, int layer, uint8_t left, uint8_t right);
void window_stretch_set(Ppu* ppu, uint8_t layer_mask, uint8_t window_bits);
/* Slot 0-1 of BG layer 0-3: content left of left_x is anchored to the
 * left picture edge, content right of right_x to the right edge. */
void hud_rect_set(Ppu* ppu, int slot, int layer, int start_line, int end_line, int left_x,
                  int right_x);
/* Slot 0-5 of BG layer 0-3; invalid segments clear the slot. */
void column_remap_set(Ppu* ppu, int slot, int layer, int start_line, int end_line,
                      const PpuRemapSegment* segments, int count);
/* The "0" variants take rows counted from 0 (line - 1). */
void hud_rect_set0(Ppu* ppu, int slot, int layer, int start_row, int end_row, int left_x,
                   int right_x);
void column_remap_set0(Ppu* ppu, int slot, int layer, int start_row, int end_row,
                       const PpuRemapSegment* segments, int count);
/* A remap slot that keeps a HUD at the picture edges: content left of h
 * moves to the left edge, [h, l) stretches into the gap, [l, m) stays,
 * [m, o) stretches, content right of o moves to the right edge. Returns 1
 * when the slot took every segment, 0 when the ranges were invalid and the
 * slot was cleared. */
int column_remap_hud(Ppu* ppu, int slot, int layer, int start_line, int end_line, int h, int l,
                     int m, int o);
/* Edge record 0-1 of layer 0-4 (4 = sprites); an empty range stores zeros.
 * The _bg variants take BG layers only; the "0" variants rows from 0. */
void edge_record_set(Ppu* ppu, int record, int layer, int start_line, int end_line, int x0,
                     int x1);
void edge_record_set_bg(Ppu* ppu, int record, int layer, int start_line, int end_line, int x0,
                        int x1);
void edge_record_set_bg0(Ppu* ppu, int record, int layer, int start_row, int end_row, int x0,
                         int x1);
/* Native drawing limited to the range, scrolled by `source` (0-3; others:
 * the layer itself). */
void edge_record_set_source(Ppu* ppu, int record, int layer, int start_line, int end_line, int x0,
                            int x1, int source);
void edge_record_set_source0(Ppu* ppu, int record, int layer, int start_row, int end_row, int x0,
                             int x1, int source);
void edge_record_set_period(Ppu* ppu, int record, int layer, int start_line, int end_line, int x0,
                            int x1, int period);
void edge_record_set_period0(Ppu* ppu, int record, int layer, int start_row, int end_row, int x0,
                             int x1, int period);
/* HUD strip: lines below `limit` (7 bits); 0 when left_x is 0 or not left
 * of right_x. Sets the HUD sprite line limit too. */
void hud_strip_set(Ppu* ppu, int limit, int left_x, int right_x);
/* The HUD sprite line limit and the x range only. */
void hud_line_limit_set(Ppu* ppu, int limit, int left_x, int right_x);
void hud_sprites_use_picture_edges(Ppu* ppu, int on);
void hud_sprite_set_a(Ppu* ppu, int first, int count);
void hud_sprite_set_a_count(Ppu* ppu, int count);
void hud_sprite_set_b(Ppu* ppu, int first, int count);
/* Layer colour planes (0-3 BG1-BG4, 4 sprites): rows indexed like the
 * picture (column 0 at the picture's left columns). The pitch must be
 * 1024-5376 and a multiple of 4 (result 0 otherwise); a null buffer
 * detaches. */
int layer_plane_set(Ppu* ppu, int layer, uint32_t* buffer, uint32_t pitch);
int layer_plane_rect_set(Ppu* ppu, int layer, int x, int row, int width, int height,
                         int exclusive);
void layer_plane_rects_clear(Ppu* ppu);
void layer_planes_clear(Ppu* ppu);
void obj_plane_sprite_range(Ppu* ppu, int first, int count);
/* Whether a plane is attached to the layer and its rectangle covers line L. */
int layer_plane_active(const Ppu* ppu, int layer, int line);
/* Tile capture of BG1 (0) or BG2 (1) in modes 1 and 2; other values stop it.
 * The planes hold 224 rows of 256 bytes. */
void tile_capture_layer(Ppu* ppu, int layer);
void tile_capture_plane(Ppu* ppu, uint8_t* plane);
void tile_capture_attr_plane(Ppu* ppu, uint8_t* plane);
void bg3_columns_first_line(Ppu* ppu, uint8_t line);

/* Drawing of a Ppu other than the machine's (no caller in this program). */
void ppu_render_line_side(Ppu* ppu, int line);
void ppu_draw_secondary_line(Ppu* ppu, int line, int draw);

/* Counters, logs and the exit line. */
typedef struct PpuFrameServices {
  uint64_t span_lines, reference_lines, state_only_lines;
} PpuFrameServices;
extern PpuFrameServices ppu_frame_services;
void ppu_reglog_append(uint16_t address, uint8_t value);
uint32_t ppu_reglog_collect_frame(uint32_t frame, PpuRegLogEntry* out, uint32_t capacity,
                                  int* overflow);
void ppu_beam_position(uint32_t* frame, int16_t* line);
int ppu_render_reads_enabled(void);
/* While on, the register-write ring and the journal ignore everything. */
void ppu_set_speculative(int on);
int ppu_speculative(void);

/* Colour of a 5-bit component at a brightness, as the picture shows it. */
static inline uint8_t ppu_colour_value(unsigned c, unsigned brightness) {
  unsigned t = 15 + 2 * brightness * c;
  return (uint8_t)(((t / 30) << 3) | (t / 120));
}

#ifdef __cplusplus
}
#endif

#endif
