/* Field capture: the finished field drawn line by line from the PPU's
 * register journal, recording the PPU's state on every drawn line when the
 * GPU layers or a PPU field dump need it; and the "VHLWPPU1" field dumps
 * (VHLW_PPUDUMP, VHLW_PPUDUMP_MAX). Runs on the thread that draws the
 * picture (the main thread, after the host joined the guest job). */
#ifndef QUILLON_TITLE_CAPTURE_H
#define QUILLON_TITLE_CAPTURE_H

#include <stdint.h>

#include "runtime/console/journal_render.h"
#include "runtime/console/ppu/ppu.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CAPTURE_LINES 224
#define CAPTURE_PICTURE_ROWS 240
#define CAPTURE_FLAG_CGRAM 0x01u
#define CAPTURE_FLAG_OAM 0x02u
#define CAPTURE_FLAG_VRAM 0x04u

/* The PPU's registers in effect for one line, words as held after the
 * two-write latches, little-endian. */
#pragma pack(push, 1)
typedef struct CapturedLine {
  uint8_t inidisp, obsel, bgmode, mosaic;
  uint8_t bgsc[4];
  uint8_t bg12nba, bg34nba, m7sel, setini;
  uint16_t hofs[4];
  uint16_t vofs[4];
  uint16_t m7a, m7b, m7c, m7d, m7x, m7y, m7hofs, m7vofs;
  uint16_t fixed_colour;
  uint8_t w12sel, w34sel, wobjsel, reserved;
  uint8_t wh[4];
  uint8_t wbglog, wobjlog;
  uint8_t tm, ts, tmw, tsw;
  uint8_t cgadsub, cgwsel;
  uint8_t oamaddl, oamaddh;
} CapturedLine;
#pragma pack(pop)

typedef struct FieldCapture {
  uint32_t field;
  uint32_t visible_lines; /* lines 1-224 drawn outside forced blank */
  uint8_t change_flags;   /* CAPTURE_FLAG_* */
  CapturedLine lines[CAPTURE_LINES]; /* element 0 = line 1 */
  uint16_t cgram[256];    /* as of the last visible line */
  uint8_t oam[512];
  uint8_t oam_high[32];
  uint16_t vram[32768];   /* as of the last visible line after a VRAM write */
  uint32_t* picture;
  uint32_t picture_pitch;
  uint32_t render_flags;
} FieldCapture;

/* The line pass that draws the field (default frame_driver_render_lines). */
typedef void (*FieldLinePassFn)(FrameLineFn fn, void* user);
void field_capture_set_line_pass(FieldLinePassFn pass);

/* Draws the finished field; returns the capture when one was made (wanted,
 * or a dump due), else null. The picture is drawn either way. */
const FieldCapture* field_capture_run(int capture_wanted);
/* Per-line callback of the line pass: after line 1-224 was drawn. */
void field_capture_line(Ppu* ppu, int line);
/* Writes "<folder>/f%06u.ppu" from the capture. */
void ppu_dump_write(const FieldCapture* capture);

/* Test seam: the dump state back to "not yet decided". */
void field_capture_reset_for_test(void);
/* Test seam: the VRAM copies taken since the last reset. */
uint32_t field_capture_vram_copies(void);

#ifdef __cplusplus
}
#endif

#endif
