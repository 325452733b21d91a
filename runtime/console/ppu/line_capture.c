/* Line histories: creation, the VRAM snapshot and tile stores, synthetic
 * lines, and the view the HD renderer reads. */
#include "runtime/console/ppu/line_capture.h"

#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/checksum/checksum.h"

/* Builds and owns the memory of a field's history: the line records, deduplicated VRAM snapshots
   and tile stores. Snapshots and stores go in before the lines that name them, because
   history_store_line checks a line's indices against the current counts. A history that is
   complete or has overflowed takes nothing more until history_renew resets it. The assertions pin
   the byte layout, so a moved field stops the build. */
_Static_assert(sizeof(HistoryLine) == HISTORY_LINE_BYTES, "a history line is 15,104 bytes");
_Static_assert(offsetof(HistoryLine, overlay) == 4096, "overlay row");
_Static_assert(offsetof(HistoryLine, obj) == 8192, "sprite entries");
_Static_assert(offsetof(HistoryLine, obj_colour) == 10240, "sprite colours");
_Static_assert(offsetof(HistoryLine, cgram) == 12288, "CGRAM copy");
_Static_assert(offsetof(HistoryLine, plane) == 12800, "layer plane");
_Static_assert(offsetof(HistoryLine, keep) == 13824, "keep flags");
_Static_assert(offsetof(HistoryLine, affine) == 14848, "integer affine");
_Static_assert(offsetof(HistoryLine, first_column) == 14872, "first column");
_Static_assert(offsetof(HistoryLine, valid_left) == 14874, "valid left");
_Static_assert(offsetof(HistoryLine, valid_right) == 14876, "valid right");
_Static_assert(offsetof(HistoryLine, snapshot) == 14878, "snapshot index");
_Static_assert(offsetof(HistoryLine, fixed_colour) == 14880, "fixed colour");
_Static_assert(offsetof(HistoryLine, kind) == 14882, "kind");
_Static_assert(offsetof(HistoryLine, m7sel) == 14883, "M7SEL");
_Static_assert(offsetof(HistoryLine, brightness) == 14884, "brightness");
_Static_assert(offsetof(HistoryLine, cgwsel) == 14885, "CGWSEL");
_Static_assert(offsetof(HistoryLine, cgadsub) == 14886, "CGADSUB");
_Static_assert(offsetof(HistoryLine, given) == 14888, "given affine");
_Static_assert(offsetof(HistoryLine, regs) == 14952, "registers");
_Static_assert(offsetof(HistoryLine, fit_intercept) == 15016, "fit intercepts");
_Static_assert(offsetof(HistoryLine, fit_slope) == 15048, "fit slopes");
_Static_assert(offsetof(HistoryLine, number) == 15080, "line number");
_Static_assert(offsetof(HistoryLine, group) == 15082, "group tag");
_Static_assert(offsetof(HistoryLine, fit_mask) == 15084, "fit mask");
_Static_assert(offsetof(HistoryLine, flags) == 15085, "flags");
_Static_assert(offsetof(HistoryLine, store_column) == 15088, "store column offset");
_Static_assert(offsetof(HistoryLine, store_row) == 15092, "store row offset");
_Static_assert(offsetof(HistoryLine, store) == 15096, "store index");
_Static_assert(sizeof(LineHistory) == HISTORY_HEAD_BYTES, "a history head is 4,280 bytes");
_Static_assert(sizeof(LineHistoryView) == 64, "the view is 64 bytes");
_Static_assert(sizeof(HistorySnapshot) == HISTORY_SNAPSHOT_BYTES, "a snapshot is 65,544 bytes");
_Static_assert(sizeof(HistoryStore) == HISTORY_STORE_ALLOC, "a tile store is 524,304 bytes");

/* Shared by all histories; a call that finds a duplicate counts too, since it has to hash first. */
static uint64_t g_vram_hashes;
uint64_t history_vram_hash_count(void) { return g_vram_hashes; }

static bool usable(const LineHistory* h) { return h && !h->complete && !h->overflow; }

LineHistory* history_create(uint32_t width, uint32_t lines) {
  if (width < 1 || width > HISTORY_MAX_WIDTH || lines < 1 || lines > HISTORY_MAX_LINES) return NULL;
  LineHistory* h = (LineHistory*)calloc(1, sizeof *h);
  if (!h) return NULL;
  /* Zeroed records have kind HISTORY_EMPTY, which history_fit_affine refuses, so a line that was
     never written keeps the history from completing. */
  h->line = (HistoryLine*)calloc(lines, sizeof(HistoryLine));
  if (!h->line) {
    free(h);
    return NULL;
  }
  h->width = width;
  h->lines = lines;
  h->scale = 1;
  /* Zero would be a valid snapshot index, so "none" has to be negative. */
  h->cached_snapshot = -1;
  return h;
}

bool history_set_scale(LineHistory* h, uint32_t scale) {
  if (!h || h->complete || scale < 1 || scale > 4) return false;
  h->scale = scale;
  return true;
}

void history_free(LineHistory* h) {
  if (!h) return;
  /* An entry may be null where the line capture took a snapshot as its reserve; free ignores it. */
  for (uint32_t i = 0; i < h->snapshot_count; i++) free(h->snapshot[i]);
  for (uint32_t i = 0; i < h->store_count; i++) free(h->store[i]);
  free(h->line);
  free(h);
}

/* Clearing the head also resets complete and overflow, so the history can be filled again. The
   line array, width and line count are saved first, as the memset would lose them. */
void history_renew(LineHistory* h) {
  if (!h) return;
  for (uint32_t i = 0; i < h->snapshot_count; i++) free(h->snapshot[i]);
  for (uint32_t i = 0; i < h->store_count; i++) free(h->store[i]);
  HistoryLine* line = h->line;
  const uint32_t width = h->width, lines = h->lines;
  memset(h, 0, sizeof *h);
  h->line = line;
  h->width = width;
  h->lines = lines;
  h->scale = 1;
  h->cached_snapshot = -1;
}

/* Returns the index of an equal snapshot or of a new copy, -1 on failure. A full table or failed
   allocation also sets overflow, after which the history can no longer be completed. */
int32_t history_store_vram(LineHistory* h, const uint16_t* vram) {
  if (!usable(h) || !vram) return -1;
  g_vram_hashes++;
  const uint64_t hash = fnv1a64_words16(FNV1A64_BASIS, vram, HISTORY_VRAM_BYTES / 2);
  for (uint32_t i = 0; i < h->snapshot_count; i++)
    if (h->snapshot[i]->hash == hash && memcmp(h->snapshot[i]->vram, vram, HISTORY_VRAM_BYTES) == 0)
      return (int32_t)i;
  /* Tested after the search, so VRAM already held still gets its index when the table is full. */
  if (h->snapshot_count >= HISTORY_MAX_SNAPSHOTS) {
    h->overflow = 1;
    return -1;
  }
  HistorySnapshot* s = (HistorySnapshot*)malloc(sizeof *s);
  if (!s) {
    h->overflow = 1;
    return -1;
  }
  s->hash = hash;
  memcpy(s->vram, vram, HISTORY_VRAM_BYTES);
  h->snapshot[h->snapshot_count] = s;
  return (int32_t)h->snapshot_count++;
}

/* v & (v - 1) drops the lowest set bit: 8 & 7 is 0, but 12 & 11 leaves 8. Zero is excluded
   separately. */
static bool power_of_two(uint32_t v) { return v && !(v & (v - 1)); }

/* Returns a 0-based index, while a line's store field holds that index plus 1. Unlike a refused
   snapshot, a refused store leaves the history usable. */
int32_t history_store_tilemap(LineHistory* h, const uint8_t* tiles, uint32_t w, uint32_t ht) {
  if (!usable(h) || !tiles || !power_of_two(w) || !power_of_two(ht) || w > HISTORY_MAX_WIDTH ||
      ht > HISTORY_MAX_LINES)
    return -1;
  const size_t n = (size_t)w * ht;
  /* The size is mixed into the seed, so the same bytes as 64 x 32 and as 32 x 64 start from
     different hashes. */
  const uint64_t hash = fnv1a64_update(((uint64_t)ht << 32 | w) ^ FNV1A64_BASIS, tiles, n);
  for (uint32_t i = 0; i < h->store_count; i++) {
    const HistoryStore* s = h->store[i];
    if (s->hash == hash && s->width == w && s->height == ht && memcmp(s->tiles, tiles, n) == 0)
      return (int32_t)i;
  }
  if (h->store_count >= HISTORY_MAX_STORES) return -1;
  HistoryStore* s = (HistoryStore*)calloc(1, sizeof *s);
  if (!s) return -1;
  s->hash = hash;
  s->width = w;
  s->height = ht;
  memcpy(s->tiles, tiles, n);
  h->store[h->store_count] = s;
  return (int32_t)h->store_count++;
}

static bool finite_within(const double* v, int n, double limit) {
  /* NaN compares false with the limit, so isfinite has to reject it. */
  for (int i = 0; i < n; i++)
    if (!isfinite(v[i]) || fabs(v[i]) > limit) return false;
  return true;
}

/* Kind 3's texture position stays within range at both ends of the line,
 * at its top and bottom. */
static bool given_positions_bounded(const LineHistory* h, const HistoryLine* l) {
  /* With k choosing top or bottom and e the left or right end, the position is linear in each, so
     its extremes lie at these four corners. The limit 2.56e8, in 1/256 texel, is 1,000,000 texels. */
  const double* c = l->given;
  const double r_ends[2] = {(double)l->first_column, (double)l->first_column + h->width};
  for (int k = 0; k < 2; k++)
    for (int e = 0; e < 2; e++) {
      const double r = r_ends[e];
      const double u = (c[0] + k * c[4]) + r * (c[2] + k * c[6]);
      const double v = (c[1] + k * c[5]) + r * (c[3] + k * c[7]);
      /* Written as a negated <= so that a NaN is refused as well. */
      if (!(fabs(u) <= 2.56e8) || !(fabs(v) <= 2.56e8)) return false;
    }
  return true;
}

/* Copies a whole line in after checking it; a refused line leaves the old record untouched. */
bool history_store_line(LineHistory* h, uint32_t i, const HistoryLine* line) {
  if (!usable(h) || !line || i >= h->lines) return false;
  if (line->kind < HISTORY_DRAWN || line->kind > HISTORY_MODE7_REGS) return false;
  /* Drawn lines pass without a snapshot; the kinds above them need one already stored. */
  if (line->kind >= HISTORY_INTEGER_AFFINE && line->snapshot >= h->snapshot_count) return false;
  /* store is an index plus 1, hence > and not >=: with two stores, 0, 1 and 2 pass. */
  if (line->store > h->store_count || line->brightness > 15) return false;
  if (line->kind == HISTORY_MODE7_REGS && (!finite_within(line->regs, 8, 32768.0) || line->number > 512))
    return false;
  if (line->kind == HISTORY_GIVEN_AFFINE &&
      (!finite_within(line->given, 8, 1e9) || !given_positions_bounded(h, line)))
    return false;
  h->line[i] = *line;
  /* Coefficients copied in with the line stay unused until history_fit_affine fits this history
     itself. */
  h->line[i].fit_mask = 0;
  return true;
}

/* For example, 240 lines with one snapshot and no store give 3,624,960 + 65,544 + 4,280 =
   3,694,784 bytes. */
static uint64_t total_bytes(const LineHistory* h) {
  return (uint64_t)h->lines * HISTORY_LINE_BYTES + (uint64_t)h->snapshot_count * HISTORY_SNAPSHOT_BYTES +
         (uint64_t)h->store_count * HISTORY_STORE_ALLOC + HISTORY_HEAD_BYTES;
}

/* Fills the view even for an unfinished history; only the result tells whether it is complete. The
   pointers still belong to the history and go stale when it is freed or renewed. */
bool history_describe(const LineHistory* h, LineHistoryView* out) {
  if (!h || !out) return false;
  memset(out, 0, sizeof *out);
  out->width = h->width;
  out->lines = h->lines;
  out->snapshot_count = h->snapshot_count;
  out->line = h->line;
  out->snapshot = h->snapshot;
  out->total_bytes = total_bytes(h);
  out->store_count = h->store_count;
  out->store = h->store;
  out->scale = h->scale;
  return h->complete && !h->overflow;
}
