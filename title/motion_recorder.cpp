/*
 * Records the picture registers, scrolls, work RAM and sprites of each pass into a binary file,
 * with an optional text summary beside it. The first motion_record_field call opens the files and
 * installs the line hook, which then fills the per-line scroll tables while a field runs. The next
 * motion_record_field packs those tables and the current registers into one buffer and writes it.
 * All of this shares g_motion, and a failed write or close ends in give_up, which removes both
 * files.
 */
#include "title/motion_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/checksum/checksum.h"
#include "runtime/console/run_frame.h"
#include "runtime/exec/contract/cpu_state.h"
#include "title/title_hooks.h"

namespace {

// Plain data only: motion_close runs as an exit handler, after the
// program's constructed objects are gone.
struct MotionState {
  // Set on the first attempt and kept after a failure, so a path that cannot be opened is reported
  // once and not tried every field.
  bool started;
  bool close_registered;
  FILE* record;
  FILE* text;
  // Indexed by line, then background. The tables are not cleared between fields, so a line the
  // hook did not visit keeps its earlier value.
  uint16_t hofs[MOTION_LINES][4];
  uint16_t vofs[MOTION_LINES][4];
  uint32_t line_calls;
  char path[1024];
  char text_path[1024];
};
MotionState g_motion;
uint8_t g_buffer[MOTION_RECORD_SIZE];

// Low byte first, whatever the machine's own order: 0x1234 is stored as 34 12.
void put16(uint8_t* b, uint16_t v) {
  b[0] = (uint8_t)v;
  b[1] = (uint8_t)(v >> 8);
}

// The offsets are the file format, so readers depend on them. The parts end exactly at the record
// size: 44 + 1800 + 1800 + 8192 + 512 + 32 = 12380.
void fill_record(const Ppu* p, uint32_t field) {
  uint8_t* b = g_buffer;
  // Byte 11 is not written below, so this keeps it zero.
  std::memset(b, 0, MOTION_RECORD_SIZE);
  const PpuRegs& r = p->r;
  write_u32_le(b, field);
  b[4] = r.inidisp;
  b[5] = r.bgmode;
  b[6] = r.tm;
  b[7] = r.ts;
  b[8] = r.m7sel;
  b[9] = r.cgwsel;
  b[10] = r.cgadsub;
  for (int i = 0; i < 4; i++) {
    put16(b + 12 + 2 * i, r.hofs[i]);
    put16(b + 20 + 2 * i, r.vofs[i]);
  }
  const uint16_t m7[8] = {r.m7a, r.m7b, r.m7c, r.m7d, r.m7x, r.m7y, r.m7hofs, r.m7vofs};
  for (int i = 0; i < 8; i++) put16(b + 28 + 2 * i, m7[i]);
  for (int line = 0; line < MOTION_LINES; line++)
    for (int i = 0; i < 4; i++) {
      put16(b + 44 + 8 * line + 2 * i, g_motion.hofs[line][i]);
      put16(b + 1844 + 8 * line + 2 * i, g_motion.vofs[line][i]);
    }
  std::memcpy(b + 3644, g_ram, 8192);
  for (int i = 0; i < 256; i++) put16(b + 11836 + 2 * i, p->oam[i]);
  std::memcpy(b + 12348, p->oam_hi, 32);
}

// A write that fails (a full disk, a file-size limit) names the file and
// its reason and stops the recording; both files are removed, so that no
// record cut inside a field, nor a text listing fields the record lacks,
// is left to be read as whole.
void give_up(const char* path, int err) {
  // Callers null a stream they have already closed, so nothing is closed twice here. Since started
  // stays set, recording does not begin again by itself.
  if (g_motion.record) std::fclose(g_motion.record);
  if (g_motion.text) std::fclose(g_motion.text);
  g_motion.record = g_motion.text = nullptr;
  title_hooks_set_line(nullptr);
  std::remove(g_motion.path);
  // Empty when the summary's name did not fit, and then there is no second file to remove.
  if (g_motion.text_path[0]) std::remove(g_motion.text_path);
  std::fprintf(stderr, "[vhlw_motion] cannot write %s: %s; the cut recording is removed; the recording stops\n", path,
               std::strerror(err ? err : EIO));
}

// Whether the stream holds every byte written to it so far.
bool stream_failed(FILE* f, int* err) {
  // A missing summary stream counts as no failure. Output is buffered, so an error may appear some
  // fields after the line that caused it.
  if (!f || !std::ferror(f)) return false;
  *err = errno;
  return true;
}

}  // namespace

extern "C" {

void motion_open(void) {
  if (g_motion.started) return;
  g_motion.started = true;
  const char* path = std::getenv("VHLW_MOTION");
  if (!path || !*path) return;
  std::snprintf(g_motion.path, sizeof g_motion.path, "%s", path);
  // Cleared so that an old error is not reported; if fopen sets none, the message falls back to
  // EIO.
  errno = 0;
  g_motion.record = std::fopen(path, "wb");
  if (!g_motion.record) {
    std::fprintf(stderr, "[vhlw_motion] cannot open %s: %s\n", path, std::strerror(errno ? errno : EIO));
    return;
  }
  char* text_path = g_motion.text_path;
  // snprintf returns the length it needed, so a name too long for the buffer is noticed and the
  // recording goes on without a summary.
  if (std::snprintf(text_path, sizeof g_motion.text_path, "%s.txt", path) < (int)sizeof g_motion.text_path)
    g_motion.text = std::fopen(text_path, "w");
  else
    text_path[0] = 0;
  // Sixteen bytes precede the records, so record n, counted from 0, starts at 16 + n * 12380.
  uint8_t header[16];
  std::memcpy(header, "VHLWMOT1", 8);
  write_u32_le(header + 8, 1);
  write_u32_le(header + 12, MOTION_RECORD_SIZE);
  std::fwrite(header, 1, sizeof header, g_motion.record);
  // Installed after the record file is open, so a run without recording pays nothing per line.
  title_hooks_set_line(motion_line_hook);
  if (!g_motion.close_registered) {
    g_motion.close_registered = true;
    std::atexit(motion_close);
  }
  std::fprintf(stderr, "[vhlw_motion] recording to %s (%u bytes a field)\n", path, MOTION_RECORD_SIZE);
  if (g_motion.text)
    std::fputs("# frame ini mode tm | BG1 h,v | BG2 h,v | BG3 h,v | per-line runs BG1h BG1v BG2h "
               "BG2v BG3h BG3v | lines\n",
               g_motion.text);
}

void motion_line_hook(Ppu* p, int line, int draw, int event) {
  (void)draw;
  (void)event;
  // Lines outside 0 to 224 are dropped, as they would write past the tables; they are not counted
  // either.
  if (!p || line < 0 || line >= MOTION_LINES) return;
  for (int i = 0; i < 4; i++) {
    g_motion.hofs[line][i] = p->r.hofs[i];
    g_motion.vofs[line][i] = p->r.vofs[i];
  }
  g_motion.line_calls++;
}

// Starts at one run and adds one at each change: 5, 5, 7, 7, 5 gives 3, and a scroll constant over
// the field gives 1. A background outside 0 to 2 gives 0.
int motion_scroll_runs(int bg, int direction) {
  if (bg < 0 || bg > 2) return 0;
  uint16_t(*table)[4] = direction ? g_motion.vofs : g_motion.hofs;
  int runs = 1;
  for (int line = 1; line < MOTION_LINES; line++)
    if (table[line][bg] != table[line - 1][bg]) runs++;
  return runs;
}

void motion_record_field(void) {
  motion_open();
  const Ppu* p = main_ppu();
  if (!g_motion.record || !p) return;
  const uint32_t field = (uint32_t)runtime_frame_number();
  fill_record(p, field);
  errno = 0;
  int err = 0;
  // Flushed every field, so a full disk is noticed at once and a crash later loses none of the
  // records already written.
  if (std::fwrite(g_buffer, 1, MOTION_RECORD_SIZE, g_motion.record) != MOTION_RECORD_SIZE ||
      std::fflush(g_motion.record) != 0) {
    give_up(g_motion.path, errno);
    return;
  }
  if (g_motion.text) {
    const PpuRegs& r = p->r;
    std::fprintf(g_motion.text, "%d %02x %02x %02x | %d,%d | %d,%d | %d,%d | %d %d %d %d %d %d | %u\n",
                 (int)field, r.inidisp, r.bgmode, r.tm, r.hofs[0], r.vofs[0], r.hofs[1], r.vofs[1],
                 r.hofs[2], r.vofs[2], motion_scroll_runs(0, 0), motion_scroll_runs(0, 1),
                 motion_scroll_runs(1, 0), motion_scroll_runs(1, 1), motion_scroll_runs(2, 0),
                 motion_scroll_runs(2, 1), g_motion.line_calls);
    // A failing summary ends the binary recording too, which keeps the two files in step.
    if (stream_failed(g_motion.text, &err)) {
      give_up(g_motion.text_path, err);
      return;
    }
  }
  // Starts the count for the next pass; the scroll tables keep their values.
  g_motion.line_calls = 0;
}

// Safe to run again at exit after an earlier close, because both streams are null by then.
void motion_close(void) {
  if (g_motion.record) {
    errno = 0;
    // fclose writes what is still buffered, so a failure can first show here.
    const bool ok = std::fclose(g_motion.record) == 0;
    // Cleared before give_up, which would otherwise close the same stream again. give_up also
    // closes the summary, so the block below is then skipped.
    g_motion.record = nullptr;
    title_hooks_set_line(nullptr);
    if (!ok) give_up(g_motion.path, errno);
  }
  if (g_motion.text) {
    errno = 0;
    const bool ok = std::fclose(g_motion.text) == 0;
    g_motion.text = nullptr;
    if (!ok) give_up(g_motion.text_path, errno);
  }
}

void motion_reset_for_test(void) {
  motion_close();
  // An exit handler cannot be withdrawn, so this flag outlives the memset and keeps motion_close
  // from being registered twice.
  const bool registered = g_motion.close_registered;
  std::memset(&g_motion, 0, sizeof g_motion);
  g_motion.close_registered = registered;
}

}  // extern "C"
