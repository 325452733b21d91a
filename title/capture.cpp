/*
 * Records the PPU state behind one rendered field, line by line, and can save such fields to
 * files. field_capture_run decides whether the field is wanted, then runs the line pass with a
 * callback that stores the registers of a line and, for visible lines, the memories. Afterwards it
 * compares the first visible line's palette and OAM with the last one's to set change flags. The
 * result is one shared static record, so a returned pointer shows new contents once the next field
 * is captured.
 */
#include "title/capture.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/checksum/checksum.h"
#include "runtime/console/run_frame.h"
#include "runtime/text/env_value.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are written as held in memory");
// ppu_dump_write writes the line records straight from memory, so these sizes and offsets are the
// file layout. For example, hofs takes four 16-bit words at 12-19 and vofs the next four at 20-27.
static_assert(sizeof(CapturedLine) == 64, "a line record is 64 bytes");
static_assert(offsetof(CapturedLine, bgmode) == 2 && offsetof(CapturedLine, bgsc) == 4 &&
                  offsetof(CapturedLine, bg12nba) == 8 && offsetof(CapturedLine, m7sel) == 10 &&
                  offsetof(CapturedLine, setini) == 11,
              "byte registers 0-11");
static_assert(offsetof(CapturedLine, hofs) == 12 && offsetof(CapturedLine, vofs) == 20 &&
                  offsetof(CapturedLine, m7a) == 28 && offsetof(CapturedLine, m7vofs) == 42 &&
                  offsetof(CapturedLine, fixed_colour) == 44,
              "the words at 12-45");
static_assert(offsetof(CapturedLine, w12sel) == 46 && offsetof(CapturedLine, reserved) == 49 &&
                  offsetof(CapturedLine, wh) == 50 && offsetof(CapturedLine, wbglog) == 54 &&
                  offsetof(CapturedLine, tm) == 56 && offsetof(CapturedLine, tsw) == 59 &&
                  offsetof(CapturedLine, cgadsub) == 60 && offsetof(CapturedLine, cgwsel) == 61 &&
                  offsetof(CapturedLine, oamaddl) == 62 && offsetof(CapturedLine, oamaddh) == 63,
              "windows, screens, colour maths and the OAM address at 46-63");

namespace {

FieldCapture g_capture;
// First-visible-line copies, only for the change flags.
uint16_t g_first_cgram[256];
uint8_t g_first_oam[512];
uint8_t g_first_oam_high[32];
// The PPU's write count at the last VRAM copy. While it is unchanged the copy is current, which
// spares copying the whole VRAM for each line.
uint32_t g_vram_count_at_copy;
uint32_t g_vram_copies;

FieldLinePassFn g_line_pass = frame_driver_render_lines;

struct DumpState {
  bool decided;
  bool on;
  char folder[900];
  int max;
  int written;
  long long last_field;
  uint32_t last_key;
};
// -1 matches no field number, so the check against dumping a field twice cannot stop the first
// one.
DumpState g_dump = {false, false, {0}, 600, 0, -1, 0xFFFFFFFFu};

// decided is set before anything can return, so the environment is read once even when no folder
// is given.
void dump_decide() {
  g_dump.decided = true;
  const char* folder = std::getenv("VHLW_PPUDUMP");
  if (!folder || !*folder) return;
  std::snprintf(g_dump.folder, sizeof g_dump.folder, "%s", folder);
  long max = 0;
  if (env_number("vhlw_ppudump", "VHLW_PPUDUMP_MAX", 0, INT_MAX, "600", &max)) g_dump.max = (int)max;
  if (g_dump.max == 0) {
    std::fprintf(stderr, "[vhlw_ppudump] at most 0 fields: none saved\n");
    return;
  }
  g_dump.on = true;
  std::fprintf(stderr,
               "[vhlw_ppudump] saving PPU fields to %s (every 60th field and scene changes, at most %d)\n",
               g_dump.folder, g_dump.max);
}

// Packs four registers into one value, a byte each: bgmode 0x01, tm 0x11, ts 0x02 and cgadsub 0x20
// give 0x20021101. The casts come before the shifts so that a high cgadsub does not reach the sign
// bit of an int.
uint32_t scene_key(const Ppu* p) {
  return (uint32_t)p->r.bgmode | (uint32_t)p->r.tm << 8 | (uint32_t)p->r.ts << 16 |
         (uint32_t)p->r.cgadsub << 24;
}

void copy_vram(const Ppu* p) {
  std::memcpy(g_capture.vram, p->vram, sizeof g_capture.vram);
  g_vram_count_at_copy = p->vram_write_count;
  g_vram_copies++;
}

void capture_line_thunk(Ppu* ppu, int line, void*) { field_capture_line(ppu, line); }

void put32(FILE* f, uint32_t v) {
  uint8_t b[4];
  write_u32_le(b, v);
  std::fwrite(b, 1, 4, f);
}

}  // namespace

extern "C" {

void field_capture_set_line_pass(FieldLinePassFn pass) {
  g_line_pass = pass ? pass : frame_driver_render_lines;
}

void field_capture_line(Ppu* p, int line) {
  if (!p || line < 1 || line > CAPTURE_LINES) return;
  CapturedLine& l = g_capture.lines[line - 1];
  // Clearing first keeps stale bytes out of reserved, which is also written to the dump.
  std::memset(&l, 0, sizeof l);
  const PpuRegs& r = p->r;
  l.inidisp = r.inidisp;
  l.obsel = r.obsel;
  l.bgmode = r.bgmode;
  l.mosaic = r.mosaic;
  std::memcpy(l.bgsc, r.bgsc, 4);
  l.bg12nba = r.bg12nba;
  l.bg34nba = r.bg34nba;
  l.m7sel = r.m7sel;
  l.setini = r.setini;
  for (int i = 0; i < 4; i++) {
    l.hofs[i] = r.hofs[i];
    l.vofs[i] = r.vofs[i];
  }
  l.m7a = r.m7a;
  l.m7b = r.m7b;
  l.m7c = r.m7c;
  l.m7d = r.m7d;
  l.m7x = r.m7x;
  l.m7y = r.m7y;
  l.m7hofs = r.m7hofs;
  l.m7vofs = r.m7vofs;
  l.fixed_colour = r.fixed_colour;
  l.w12sel = r.w12sel;
  l.w34sel = r.w34sel;
  l.wobjsel = r.wobjsel;
  std::memcpy(l.wh, r.wh, 4);
  l.wbglog = r.wbglog;
  l.wobjlog = r.wobjlog;
  l.tm = r.tm;
  l.ts = r.ts;
  l.tmw = r.tmw;
  l.tsw = r.tsw;
  l.cgadsub = r.cgadsub;
  l.cgwsel = r.cgwsel;
  l.oamaddl = r.oamaddl;
  l.oamaddh = r.oamaddh;
  // Bit 7 set means the registers are kept but the line does not count as visible.
  if (r.inidisp & 0x80) return;  // forced blank: nothing of the memories shows
  if (g_capture.visible_lines == 0) {
    std::memcpy(g_first_cgram, p->cgram, sizeof g_first_cgram);
    std::memcpy(g_first_oam, p->oam, sizeof g_first_oam);
    std::memcpy(g_first_oam_high, p->oam_hi, sizeof g_first_oam_high);
    copy_vram(p);
  } else if (p->vram_write_count != g_vram_count_at_copy) {
    // VRAM was written since the last copy, perhaps during blanked lines in between. The flag
    // follows the write count, so rewriting equal values sets it too.
    copy_vram(p);
    g_capture.change_flags |= CAPTURE_FLAG_VRAM;
  }
  // Overwritten on each visible line, so the last one's contents remain for comparison with the
  // first copies.
  std::memcpy(g_capture.cgram, p->cgram, sizeof g_capture.cgram);
  std::memcpy(g_capture.oam, p->oam, sizeof g_capture.oam);
  std::memcpy(g_capture.oam_high, p->oam_hi, sizeof g_capture.oam_high);
  g_capture.visible_lines++;
}

// Each path runs the line pass exactly once, since the field has to be rendered whether or not it
// is captured. Null means nothing was captured.
const FieldCapture* field_capture_run(int capture_wanted) {
  if (!g_dump.decided) dump_decide();
  Ppu* p = main_ppu();
  if (!p) {
    g_line_pass(nullptr, nullptr);
    return nullptr;
  }
  const uint32_t field = (uint32_t)runtime_frame_number();
  const uint32_t key = scene_key(p);
  // A field is due on multiples of 60 or when the scene key differs from that of the last dumped
  // field, not of the previous field.
  const bool dump_due = g_dump.on && (long long)field != g_dump.last_field &&
                        (field % 60 == 0 || key != g_dump.last_key);
  if (!dump_due && !capture_wanted) {
    g_line_pass(nullptr, nullptr);
    return nullptr;
  }
  g_capture.field = field;
  g_capture.visible_lines = 0;
  g_capture.change_flags = 0;
  g_line_pass(capture_line_thunk, nullptr);
  if (g_capture.visible_lines > 0) {
    if (std::memcmp(g_first_cgram, g_capture.cgram, sizeof g_first_cgram) != 0)
      g_capture.change_flags |= CAPTURE_FLAG_CGRAM;
    if (std::memcmp(g_first_oam, g_capture.oam, sizeof g_first_oam) != 0 ||
        std::memcmp(g_first_oam_high, g_capture.oam_high, sizeof g_first_oam_high) != 0)
      g_capture.change_flags |= CAPTURE_FLAG_OAM;
  } else {
    // The whole field was blanked, so no line copied the memories; they are taken as they stand
    // after the pass, with no change flags.
    std::memcpy(g_capture.cgram, p->cgram, sizeof g_capture.cgram);
    std::memcpy(g_capture.oam, p->oam, sizeof g_capture.oam);
    std::memcpy(g_capture.oam_high, p->oam_hi, sizeof g_capture.oam_high);
    copy_vram(p);
  }
  // The picture is borrowed from the PPU, not copied like the memories.
  g_capture.picture = p->picture;
  g_capture.picture_pitch = p->pitch;
  g_capture.render_flags = p->render_flags;
  if (dump_due) {
    g_dump.last_field = field;
    g_dump.last_key = key;
    ppu_dump_write(&g_capture);
  }
  return &g_capture;
}

void ppu_dump_write(const FieldCapture* c) {
  if (!c) return;
  char path[1024];
  std::snprintf(path, sizeof path, "%s/f%06u.ppu", g_dump.folder, c->field);
  errno = 0;
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::fprintf(stderr, "[vhlw_ppudump] cannot write %s: %s; stopping\n", path, std::strerror(errno ? errno : EIO));
    g_dump.on = false;
    return;
  }
  std::fwrite("VHLWPPU1", 1, 8, f);
  put32(f, 2);
  put32(f, c->field);
  put32(f, sizeof(CapturedLine));
  put32(f, CAPTURE_LINES);
  std::fwrite(c->lines, sizeof(CapturedLine), CAPTURE_LINES, f);
  std::fwrite(c->cgram, 1, sizeof c->cgram, f);
  std::fwrite(c->oam, 1, sizeof c->oam, f);
  std::fwrite(c->oam_high, 1, sizeof c->oam_high, f);
  std::fwrite(&c->change_flags, 1, 1, f);
  std::fwrite(c->vram, 1, sizeof c->vram, f);
  put32(f, c->picture_pitch);
  put32(f, CAPTURE_PICTURE_ROWS);
  put32(f, c->render_flags);
  if (c->picture)
    std::fwrite(c->picture, 1, (size_t)c->picture_pitch * CAPTURE_PICTURE_ROWS, f);
  // A dump cut short (a full disk, a file-size limit) is removed, not left
  // to be read as a whole field.
  int err = std::ferror(f) ? (errno ? errno : EIO) : 0;
  // Closing flushes buffered data, so a full disk may show up only here. An earlier error is kept
  // as the one to report.
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  if (err) {
    std::remove(path);
    std::fprintf(stderr, "[vhlw_ppudump] cannot write %s: %s; the cut file is removed; stopping\n", path,
                 std::strerror(err));
    g_dump.on = false;
    return;
  }
  g_dump.written++;
  if (g_dump.written >= g_dump.max) {
    std::fprintf(stderr, "[vhlw_ppudump] %d fields saved; stopping\n", g_dump.written);
    g_dump.on = false;
  }
}

// Clearing decided makes the next run read the environment again.
void field_capture_reset_for_test(void) {
  g_dump = DumpState{false, false, {0}, 600, 0, -1, 0xFFFFFFFFu};
  g_line_pass = frame_driver_render_lines;
  g_vram_copies = 0;
}

uint32_t field_capture_vram_copies(void) { return g_vram_copies; }

}  // extern "C"
