/* The PPU register-write journal and its "PJR2" save-state chunk. */
#include "runtime/console/journal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/console/snes.h"

_Static_assert(sizeof(JournalEntry) == 6, "journal entry image");
_Static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "entry register read by its low byte");
_Static_assert(sizeof(JournalBuffer) == 460848, "journal buffer image");

static struct {
  /* `recording` indexes the buffer being filled, and its complement holds the finished field once
     have_completed is set. */
  int armed;
  int mode; /* 1 beam, 0 registers */
  int recording;
  int have_completed;
  int replaying;
  JournalBuffer* source; /* replay source */
  /* Next entry to replay. It persists between journal_replay_to_line calls, which therefore have
     to come in rising line order. */
  uint32_t cursor;
  uint8_t hdmaen_value;
  int hdmaen_pending;
  PpuFrameSnapshot save_area; /* the PPU as it was when a replay began */
  JournalBuffer buffers[2];
} J;

/* The chunk's work area: allocated once and kept, since run-ahead saves and
 * loads every field. */
static uint8_t* g_work;

static uint8_t* work_area(void) {
  /* Zeroed once: the chunk is written by reading its bytes first. */
  if (!g_work) g_work = (uint8_t*)calloc(1, JOURNAL_CHUNK_SIZE);
  return g_work;
}

/* Speculative runs will be thrown away, so arming, resetting, recording and swapping do nothing
   during them. */
static int suspended(void) { return ppu_speculative(); }

/* Decides both what is recorded and what journal_validate accepts, so narrowing it makes saved
   chunks holding the removed registers fail to load. */
bool journal_filter(uint16_t a, int beam_mode) {
  if (a == JOURNAL_FRAME_START || (a >= 0xA138 && a <= 0xA13B)) return beam_mode != 0;
  if (a == 0x420C) return true;
  if (a >= 0x2100 && a <= 0x2133) {
    if (beam_mode) return true;
    /* Register mode leaves out the OAM, VRAM and CGRAM ports, because its replay does not put
       those memories back to the start of the field. */
    return !(a == 0x2104 || (a >= 0x2115 && a <= 0x2119) || a == 0x2121 || a == 0x2122);
  }
  return false;
}

int journal_beam_mode(void) { return J.armed && J.mode == 1; }
int journal_armed(void) { return J.armed; }

static void start_buffer(JournalBuffer* b, const Ppu* ppu) {
  if (ppu) ppu_snapshot_frame(&b->snapshot, ppu);
  else memset(&b->snapshot, 0, sizeof b->snapshot);
  /* Old entries stay in place; count = 0 is what hides them. HDMAEN is kept separately because the
     value in force may have been written before this field began. */
  memset(b->hdmaen, 0, sizeof b->hdmaen);
  b->hdmaen[0] = snes_last_hdmaen;
  b->count = 0;
  b->dropped = 0;
}

void journal_arm(Ppu* ppu, int mode) {
  if (suspended()) return;
  J.replaying = 0;
  /* Arming again in the same mode keeps the field being recorded. A change of mode drops both
     buffers, as their entries were filtered by another rule. */
  if (J.armed && J.mode == mode) return;
  J.mode = mode ? 1 : 0;
  J.armed = 1;
  J.recording = 0;
  J.have_completed = 0;
  start_buffer(&J.buffers[0], ppu);
}

void journal_arm_beam(Ppu* ppu) { journal_arm(ppu, 1); }
void journal_arm_registers(Ppu* ppu) { journal_arm(ppu, 0); }

void journal_reset(void) {
  if (suspended()) return;
  J.armed = 0;
  J.have_completed = 0;
  J.replaying = 0;
  J.source = NULL;
  J.hdmaen_pending = 0;
  J.mode = 0;
}

void journal_record(uint16_t reg, int32_t line, uint8_t value) {
  /* Source 3 marks writes made by the replay itself, which must not be journaled a second time. */
  if (!J.armed || J.replaying || ppu_write_source == 3 || suspended()) return;
  if (!journal_filter(reg, J.mode)) return;
  JournalBuffer* b = &J.buffers[J.recording];
  /* A full buffer keeps its earliest entries and counts the rest. Any dropped entry makes
     journal_frame_ready refuse the buffer. */
  if (b->count >= JOURNAL_ENTRIES) {
    b->dropped++;
    return;
  }
  JournalEntry* e = &b->entries[b->count++];
  e->line = journal_line_of(line);
  e->reg = reg;
  e->value = value;
  e->zero = 0;
}

void journal_record_vram_run(uint8_t high_ports, unsigned phase, const uint8_t* src,
                             ptrdiff_t step, uint32_t n, int32_t line) {
  if (!n || !J.armed || J.replaying || ppu_write_source == 3 || suspended()) return;
  if (!journal_filter(0x2118, J.mode)) return; /* $2119 is journaled alike */
  JournalBuffer* b = &J.buffers[J.recording];
  /* Relies on count never exceeding JOURNAL_ENTRIES, or the unsigned difference would wrap.
     Recording and journal_validate both keep that bound. */
  const uint32_t room = JOURNAL_ENTRIES - b->count;
  const uint32_t take = n < room ? n : room;
  const uint16_t jl = journal_line_of(line);
  /* The port choice repeats every four bytes, so four templates cover the whole run. With
     high_ports 0xA, phase 0 gives $2118, $2119, $2118, $2119, and phase 1 starts at $2119. */
  JournalEntry head[4];
  for (int i = 0; i < 4; i++) {
    head[i].line = jl;
    head[i].reg = (uint16_t)(0x2118 | ((high_ports >> i) & 1));
    head[i].value = 0;
    head[i].zero = 0;
  }
  JournalEntry* e = &b->entries[b->count];
  for (uint32_t k = 0; k < take; k++, src += step) {
    e[k] = head[(phase + k) & 3];
    e[k].value = *src;
  }
  b->count += take;
  b->dropped += n - take;
}

/* Called between fields: the buffer just filled becomes the completed one, and the other starts
   afresh from the main PPU's present state. */
void journal_swap(void) {
  if (suspended() || !J.armed) return;
  Ppu* ppu = main_ppu();
  if (!ppu) return;
  J.replaying = 0;
  J.recording ^= 1;
  J.have_completed = 1;
  start_buffer(&J.buffers[J.recording], ppu);
}

/* Until the first swap there is no completed field, so the running one is replayed. */
static JournalBuffer* replay_buffer(void) {
  return J.have_completed ? &J.buffers[J.recording ^ 1] : &J.buffers[J.recording];
}

bool journal_frame_ready(void) { return J.armed && replay_buffer()->dropped == 0; }

const JournalBuffer* journal_recording_buffer(void) { return &J.buffers[J.recording]; }
const JournalBuffer* journal_completed_buffer(void) { return &J.buffers[J.recording ^ 1]; }

/* The write source is set to 3 around the access and then put back, so journal_record ignores it
   and live writes keep their own source. */
static void apply_entry(Ppu* ppu, const JournalEntry* e) {
  uint8_t before = ppu_write_source;
  ppu_write_source = 3;
  if (e->reg == JOURNAL_FRAME_START) {
    ppu_update_mosaic_table(ppu);
    ppu->mosaic_start_line = 1;
    ppu->range_over = 0;
    ppu->time_over = 0;
    ppu->field ^= 1;
  } else if (e->reg & 0x8000) {
    (void)ppu_read(ppu, (uint8_t)e->reg);
  } else {
    ppu_write(ppu, (uint8_t)e->reg, e->value);
  }
  ppu_write_source = before;
}

/* Latch bytes of a snapshot (its PpuLatchState part). */
#define SNAP_LATCHES 66656
#define LATCH_SCROLL 10
#define LATCH_HSCROLL 11
#define LATCH_M7 12
#define LATCH_OAM 36

void journal_replay_begin(Ppu* ppu) {
  if (!J.armed || !ppu) return;
  JournalBuffer* src = replay_buffer();
  /* Saved before anything is overwritten, since journal_replay_end takes the PPU's present state
     from here. */
  ppu_snapshot_frame(&J.save_area, ppu);
  if (J.mode == 1) {
    if (src->dropped) return;
    ppu_restore_snapshot(ppu, &src->snapshot);
  } else {
    /* Register mode rewinds only the registers and the scroll and mode 7 latches; VRAM, OAM and
       CGRAM stay as they are now. */
    memcpy(&ppu->r, src->snapshot.bytes, 64);
    const uint8_t* l = src->snapshot.bytes + SNAP_LATCHES;
    ppu->scroll_latch = l[LATCH_SCROLL];
    ppu->hscroll_latch = l[LATCH_HSCROLL];
    ppu->m7_latch = l[LATCH_M7];
  }
  J.source = src;
  J.cursor = 0;
  J.hdmaen_pending = 0;
  J.replaying = 1;
}

void journal_replay_to_line(Ppu* ppu, int32_t beam_line) {
  if (!J.armed || !J.source || beam_line < 0 || !ppu) return;
  const uint16_t upto = journal_line_of(beam_line);
  const JournalBuffer* src = J.source;
  /* VRAM data entries, most of a field's, go straight to the port when
   * ppu_write would hand them to nobody but this (replaying) journal. */
  const PpuJournalRecordFn rec = ppu_vram_journal_recorder(ppu);
  const bool direct_vram = !rec || rec == journal_record;
  /* Stops at the first later entry, which works because entries are stored in the order the beam
     reached them. */
  while (J.cursor < src->count && src->entries[J.cursor].line <= upto) {
    const JournalEntry* e = &src->entries[J.cursor];
    if ((e->reg & 0xFFFE) == 0x2118 && direct_vram) {
      /* Gathers the neighbouring VRAM entries into one call; sizeof *e is the stride from one port
         byte and one data byte to the next. */
      uint32_t end = J.cursor + 1;
      while (end < src->count && (src->entries[end].reg & 0xFFFE) == 0x2118 &&
             src->entries[end].line <= upto)
        end++;
      const uint8_t before = ppu_write_source;
      ppu_write_source = 3;
      /* The register's low byte comes first in the little-endian entry. */
      ppu_vram_port_writes(ppu, (const uint8_t*)&e->reg, &e->value, sizeof *e, end - J.cursor);
      ppu_write_source = before;
      J.cursor = end;
      continue;
    } else if (e->reg == 0x420C) {
      /* HDMAEN is not a PPU register, so it is held for journal_take_hdmaen. If several come
         before it is taken, the last one wins. */
      J.hdmaen_value = e->value;
      J.hdmaen_pending = 1;
    } else {
      apply_entry(ppu, e);
    }
    J.cursor++;
  }
}

void journal_replay_end(Ppu* ppu) {
  if (!J.armed || !J.replaying || !ppu) return;
  J.replaying = 0;
  if (J.mode == 1) {
    ppu_restore_snapshot(ppu, &J.save_area);
    J.hdmaen_pending = 0;
  } else {
    const JournalBuffer* rec = &J.buffers[J.recording];
    /* The registers now stand at the end of the completed field, so the running field's writes are
       applied again to catch up with the machine. Source 3 keeps them from being appended to the
       very buffer being walked. */
    if (J.have_completed && rec->count) {
      for (uint32_t i = 0; i < rec->count; i++)
        if (rec->entries[i].reg != 0x420C) apply_entry(ppu, &rec->entries[i]);
    }
    /* $2104 writes advance the OAM address but are not journaled in this mode, so replay cannot
       work the address out and it comes from the saved copy. */
    const uint8_t* l = J.save_area.bytes + SNAP_LATCHES + LATCH_OAM;
    ppu->oam_addr = l[0];
    ppu->oam_high = l[1];
    ppu->oam_toggle = l[2];
    ppu->oam_latch = l[3];
  }
}

/* Hands a value out once; later calls return false until another HDMAEN entry is replayed. */
bool journal_take_hdmaen(uint8_t* out) {
  if (!J.hdmaen_pending) return false;
  J.hdmaen_pending = 0;
  if (out) *out = J.hdmaen_value;
  return true;
}

/* ---- "PJR2" ---- */

#define CHUNK_HEADER 24

static void put32(uint8_t* b, uint32_t v) {
  b[0] = (uint8_t)v;
  b[1] = (uint8_t)(v >> 8);
  b[2] = (uint8_t)(v >> 16);
  b[3] = (uint8_t)(v >> 24);
}
static uint32_t get32(const uint8_t* b) {
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

uint32_t journal_state_size(void) { return JOURNAL_CHUNK_SIZE; }

/* Zeros over n bytes, stored only where a byte is not zero yet: a rewind
 * slot written again mostly holds the zeros of its last snapshot already,
 * and reading them costs far less than writing them again. */
static void zero_where_set(uint8_t* p, size_t n) {
  /* Clears single bytes up to a 64-byte boundary, then tests whole blocks as eight words. */
  while (n && ((uintptr_t)p & 63)) {
    *p++ = 0;
    n--;
  }
  for (; n >= 64; n -= 64, p += 64) {
    uint64_t w[8];
    memcpy(w, p, 64);
    if (w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) memset(p, 0, 64);
  }
  memset(p, 0, n);
}

static void copy_buffer_out(uint8_t* dst, const JournalBuffer* b) {
  /* Slots past `count` go out as zeros. */
  size_t used = offsetof(JournalBuffer, entries) + (size_t)b->count * sizeof(JournalEntry);
  memcpy(dst, b, used);
  zero_where_set(dst + used, sizeof(JournalBuffer) - used);
}

bool journal_save(StateStream* s) {
  /* The cursor and the borrowed PPU state are not part of the chunk, so a half-done replay could
     not be resumed. */
  if (J.replaying) return false;
  if (J.armed && J.mode == 1) {
    /* journal_validate rejects dropped entries in beam mode, so such a chunk could not be loaded
       again. */
    if (J.buffers[J.recording].dropped) return false;
    if (J.have_completed && J.buffers[J.recording ^ 1].dropped) return false;
  }
  uint8_t* area = work_area();
  if (!area) return false;
  /* Into a memory stream's own bytes when it has room: the chunk is most of
   * a rewind snapshot, and the work area would cost one more copy of it. */
  uint8_t* w = state_stream_place(s, area, JOURNAL_CHUNK_SIZE);
  const bool placed = w != NULL;
  if (!placed) w = area;
  /* Header words: magic, size, recording, armed, have_completed, mode. Clearing them first leaves
     a disarmed journal's flags at zero. */
  memset(w, 0, CHUNK_HEADER);
  memcpy(w, "PJR2", 4);
  put32(w + 4, JOURNAL_CHUNK_SIZE);
  put32(w + 20, (uint32_t)J.mode);
  for (int i = 0; i < 2; i++) {
    uint8_t* dst = w + CHUNK_HEADER + (size_t)i * sizeof(JournalBuffer);
    /* Before the first swap the other buffer may hold leftovers of an earlier arming, so it is
       written as zeros. */
    if (J.armed && (J.have_completed || i == J.recording)) copy_buffer_out(dst, &J.buffers[i]);
    else zero_where_set(dst, sizeof(JournalBuffer));
  }
  if (J.armed) {
    put32(w + 8, (uint32_t)J.recording);
    put32(w + 12, 1);
    put32(w + 16, (uint32_t)J.have_completed);
  }
  if (!placed) state_transfer(s, w, JOURNAL_CHUNK_SIZE);
  return !s->failed;
}

bool journal_validate(const uint8_t* c, size_t length) {
  if (!c || length != JOURNAL_CHUNK_SIZE) return false;
  if (memcmp(c, "PJR2", 4) != 0 || get32(c + 4) != JOURNAL_CHUNK_SIZE) return false;
  /* The four flags must be 0 or 1; `recording` in particular becomes an array index. */
  for (int k = 8; k <= 20; k += 4)
    if (get32(c + k) > 1) return false;
  const int mode = (int)get32(c + 20);
  for (int i = 0; i < 2; i++) {
    const uint8_t* b = c + CHUNK_HEADER + (size_t)i * sizeof(JournalBuffer);
    uint32_t count = get32(b + offsetof(JournalBuffer, count));
    uint32_t dropped = get32(b + offsetof(JournalBuffer, dropped));
    /* Checked before the loop, which trusts count to stay inside the buffer's image. */
    if (count > JOURNAL_ENTRIES) return false;
    if (mode == 1 && dropped) return false;
    const uint8_t* e = b + offsetof(JournalBuffer, entries);
    for (uint32_t n = 0; n < count; n++, e += sizeof(JournalEntry)) {
      uint16_t line = (uint16_t)(e[0] | e[1] << 8);
      uint16_t reg = (uint16_t)(e[2] | e[3] << 8);
      if (line >= JOURNAL_LINES || !journal_filter(reg, mode)) return false;
    }
  }
  return true;
}

bool journal_load(StateStream* s) {
  uint8_t* w = work_area();
  if (!w) return false;
  /* Reads into the work area, so a short or invalid chunk leaves the live journal unchanged. */
  state_transfer(s, w, JOURNAL_CHUNK_SIZE);
  if (s->failed || !journal_validate(w, JOURNAL_CHUNK_SIZE)) return false;
  memcpy(&J.buffers[0], w + CHUNK_HEADER, sizeof(JournalBuffer));
  memcpy(&J.buffers[1], w + CHUNK_HEADER + sizeof(JournalBuffer), sizeof(JournalBuffer));
  J.recording = (int)get32(w + 8);
  J.armed = (int)get32(w + 12);
  J.have_completed = (int)get32(w + 16);
  J.mode = (int)get32(w + 20);
  /* Replay progress is not stored, and a source kept from before would point at buffers whose
     contents were just replaced. */
  J.hdmaen_pending = 0;
  J.cursor = 0;
  J.replaying = 0;
  J.source = NULL;
  return true;
}

/* ---- JSON ---- */

/* snprintf that keeps the running length within the buffer. */
static size_t append(char* out, size_t size, size_t at, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

#include <stdarg.h>
static size_t append(char* out, size_t size, size_t at, const char* fmt, ...) {
  if (at >= size) return at;
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(out + at, size - at, fmt, ap);
  va_end(ap);
  if (n < 0) return at;
  /* vsnprintf returns the length it wanted, not what fitted. With size 10 and at = 6, an
     8-character text gives 14, cut to 9, the index of the terminator. */
  size_t next = at + (size_t)n;
  return next < size ? next : size - 1;
}

int journal_status_json(char* out, size_t size, const char* name, const JournalBuffer* f) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!f) return 0;
  const PpuRegs* r = (const PpuRegs*)f->snapshot.bytes;
  size_t n = append(out, size, 0,
                    "\"%s\":{\"count\":%d,\"dropped\":%u,\"base\":{\"inidisp\":\"0x%02X\","
                    "\"tm\":\"0x%02X\",\"tmw\":\"0x%02X\",\"cgadsub\":\"0x%02X\",\"bg1h\":%u,"
                    "\"bg1v\":%u},\"entries\":[",
                    name ? name : "", (int)f->count, (unsigned)f->dropped, r->inidisp, r->tm,
                    r->tmw, r->cgadsub, (unsigned)r->hofs[0], (unsigned)r->vofs[0]);
  uint32_t count = f->count < JOURNAL_ENTRIES ? f->count : JOURNAL_ENTRIES;
  for (uint32_t i = 0; i < count && size - n >= 64; i++) {
    const JournalEntry* e = &f->entries[i];
    /* Turns the journal line back into a beam line: 0 becomes 225 and 37 becomes 0. */
    unsigned line = e->line < 37 ? e->line + 262u - 37u : e->line - 37u;
    n = append(out, size, n, "%s{\"l\":%u,\"r\":\"0x%04X\",\"v\":\"0x%02X\"}", i ? "," : "", line,
               e->reg, e->value);
  }
  n = append(out, size, n, "]}");
  return (int)n;
}

int journal_report_json(char* out, size_t size) {
  if (!out || size == 0) return 0;
  size_t n = append(out, size, 0, "{\"armed\":%d,\"have_completed\":%d,", J.armed,
                    J.have_completed);
  size_t room = size - n;
  if (room > 263) {
    /* The completed buffer gets about half the room, so a long list there cannot crowd out the
       recording one. */
    size_t first = (room - 8) / 2;
    n += (size_t)journal_status_json(out + n, first, "completed", journal_completed_buffer());
    n = append(out, size, n, ",");
    size_t rest = size - n;
    /* Keeps two bytes back for the closing brace and the terminator. */
    size_t give = rest > 2 ? rest - 2 : 0;
    if (give) n += (size_t)journal_status_json(out + n, give, "recording", journal_recording_buffer());
  }
  n = append(out, size, n, "}");
  return (int)n;
}
