/* Tier-2 coverage: the table of sites with their outcomes, the journal
 * rows, the work-RAM routines, the cost table and the checkpoint. */
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "runtime/file/atomic_file.h"
#include "runtime/checksum/checksum.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/coverage/coverage_internal.h"
#include "runtime/exec/init.h"

/* Records interpreter fallbacks in memory and turns them into journal rows and whole-table
   checkpoints. The bridge's reports reach coverage_site and coverage_site_outcome, which share one
   hashed site table; a site's first start and the first outcome of each sort append a row, while
   later ones only raise counters. Outcomes also feed the list of work-RAM routines, and cost
   samples go to a hash table of their own. coverage_tick flushes the journal and rewrites the
   manifest from those tables. One sequence counter in g_coverage orders sites, rows and
   checkpoints. Nothing here locks, so callers must not run at the same time. */
int32_t runtime_frame_number(void);

enum {
  SITE_LIMIT = 65536,
  /* Twice SITE_LIMIT, so the index is at most half full and a probe soon meets an empty slot. Both
     slot counts must stay powers of two because the hashes are masked with count - 1. */
  SITE_INDEX_SLOTS = 131072,
  ROUTINE_LIMIT = 64,
  ROUTINE_BYTES = 512,
  COST_SLOTS = 131072,
  COST_PROBES = 32,
  JOURNAL_BUFFER = 64 * 1024,
};

/* One distinct combination of site, target, mx and kind. The counters cover the time since the
   last table reset. */
typedef struct Site {
  uint32_t site, target;
  uint8_t mx, kind;
  /* pending counts starts whose outcome has not arrived; every outcome except OBSERVED takes one
     off, never going below zero. */
  uint64_t completed, observed, yielded, pending, sequence;
  /* Bits for rows already written: bit 0 for a fallback's start, bit outcome + 1 for each outcome.
     A completed site that also wrote its start row holds 1 | 4 = 5. */
  uint32_t journaled;
  /* The pointer is stored, not the text, so the string must outlive the site. */
  const char* reason;
  uint64_t bail;
  int32_t first_frame, last_frame;
} Site;

/* A routine is identified by entry and mx; caller is the site that first reached it. A
   likely_length of 0 means no usable length, and then all 512 bytes count. */
typedef struct Routine {
  uint32_t entry, caller;
  uint8_t mx, nondeterministic;
  uint16_t likely_length;
  uint32_t hash;
  uint64_t hits;
  int32_t first_frame;
  uint8_t bytes[ROUTINE_BYTES];
} Routine;

/* used marks a filled slot, since a pc of 0 could be a real key. Slots are never emptied one by
   one, which lets a search stop at the first unused slot. */
typedef struct CostSlot {
  uint32_t pc;
  uint8_t mx, emulation, used, processor;
  uint64_t instructions, cycles;
} CostSlot;

static Site* g_sites;
static int32_t g_site_count, g_site_capacity;
/* Holds site number + 1, so the zeros from calloc mean empty; site 0 is stored as 1. */
static int32_t* g_site_index;
static Routine g_routines[ROUTINE_LIMIT];
static int g_routine_count;
static uint64_t g_routine_overflow;
static CostSlot* g_costs;
static uint64_t g_dropped_costs;
static uint64_t g_overflowed, g_row_failures;
static FILE* g_journal;
static char* g_journal_buffer;
static time_t g_last_flush, g_last_rewrite;
static bool g_ticked;

static const char* const kKinds[5] = {"indirect_dispatch", "indirect_goto", "bank_miss", "call_gap", "goto_gap"};
/* Indexed by the low two bits of mx: bit 1 is M, bit 0 is X. Bit 2 is written apart as emulation,
   so an mx of 5 prints as M0X1 with emulation 1. */
static const char* const kMx[4] = {"M0X0", "M0X1", "M1X0", "M1X1"};

/* A kind outside 0 to 4 takes the first name, which keeps the table lookup in range. */
static const char* kind_text(uint8_t kind) { return kind < 5 ? kKinds[kind] : kKinds[0]; }
static const char* game_title(void) { return runtime_game_id(); }

/* ---- journal file ---- */

/* The capture's files are private to the user, and a symbolic link planted
 * at their name (the manifest may be pointed into a shared folder) is
 * refused rather than followed. */
static FILE* open_private(const char* path, int flags, const char* mode) {
  const int fd = open(path, flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return NULL;
  FILE* f = fdopen(fd, mode);
  /* Without a stream nothing else would close the descriptor; once fdopen succeeds, fclose does
     it. */
  if (!f) close(fd);
  return f;
}

/* A failure sets journal_error, which adds one to the failure count in the manifest. */
void coverage_journal_flush(void) {
  if (g_journal && fflush(g_journal) != 0) {
    fprintf(stderr, "[coverage] journal flush failed\n");
    g_coverage.journal_error = true;
  }
}

void coverage_journal_close(void) {
  if (!g_journal) return;
  coverage_journal_flush();
  if (fclose(g_journal) != 0) {
    fprintf(stderr, "[coverage] journal close failed\n");
    g_coverage.journal_error = true;
  }
  g_journal = NULL;
  /* The stream uses this buffer until fclose returns, so it can only be freed afterwards. */
  free(g_journal_buffer);
  g_journal_buffer = NULL;
}

void coverage_journal_forget_paths(void) {
  /* An open stream would keep writing to the old path, so it is closed before the paths are
     cleared. */
  coverage_journal_close();
  g_coverage.paths_resolved = false;
  g_coverage.paths_resolved_off = false;
  g_coverage.manifest[0] = g_coverage.journal[0] = 0;
}

/* Opens the journal when the first row needs it and reuses the stream after that. A failed open is
   tried again at the next row. Append mode keeps the rows already in the file. */
static FILE* journal_open(void) {
  if (g_journal) return g_journal;
  const char* path = coverage_journal_path(game_title());
  if (!path[0]) return NULL;
  g_journal = open_private(path, O_WRONLY | O_APPEND, "a");
  if (!g_journal) {
    fprintf(stderr, "[coverage] cannot open journal: %s (%s)\n", path, strerror(errno));
    g_coverage.journal_error = true;
    return NULL;
  }
  g_journal_buffer = malloc(JOURNAL_BUFFER);
  /* setvbuf has to come before any other operation on the stream. If malloc failed, the stream
     keeps its default buffer. */
  if (g_journal_buffer) setvbuf(g_journal, g_journal_buffer, _IOFBF, JOURNAL_BUFFER);
  return g_journal;
}

/* Leaves the JSON object open after a comma, so the caller must add at least one member and the
   closing brace. */
void coverage_header_write(FILE* f, const char* schema) {
  const CoverageState* c = &g_coverage;
  const CoverageIdentity* id = &c->id;
  fprintf(f,
          "{\"schema\":\"quillon tier2 %s v2\",\"capture_id\":\"%s\",\"rom_title\":\"%s\",\"sequence\":%llu,"
          "\"identity\":{\"rom_sha256\":\"%s\",\"module_id\":\"%s\",\"program_digest\":\"%s\",\"build_digest\":\"%s\","
          "\"generation_digest\":\"%s\",\"mapper\":\"%s\"},",
          schema, c->capture_id, c->rom_title, (unsigned long long)c->sequence, id->image_sha256, id->module_id,
          id->program_digest, id->build_digest, id->generation_digest, id->mapper);
}

static void site_write(FILE* f, const Site* s) {
  fprintf(f,
          "{\"site_pc24\":\"0x%06X\",\"target_pc24\":\"0x%06X\",\"entry_mx\":\"%s\",\"emulation\":%u,"
          "\"site_kind\":\"%s\",\"fallback_reason\":\"%s\",\"observed_hits\":%llu,\"completed_hits\":%llu,"
          "\"yielded_hits\":%llu,\"pending_hits\":%llu,\"bail_hits\":%llu,\"sequence\":%llu,\"first_frame\":%d,"
          "\"last_frame\":%d}",
          (unsigned)s->site, (unsigned)s->target, kMx[s->mx & 3], (unsigned)(s->mx >> 2 & 1), kind_text(s->kind),
          s->reason, (unsigned long long)s->observed, (unsigned long long)s->completed,
          (unsigned long long)s->yielded, (unsigned long long)s->pending, (unsigned long long)s->bail,
          (unsigned long long)s->sequence, (int)s->first_frame, (int)s->last_frame);
}

/* Writes one site as a complete line. The header takes a new sequence number, so a site stamped 5
   just before goes out under header sequence 6. */
static void journal_row(const Site* s) {
  FILE* f = journal_open();
  if (!f) {
    g_row_failures++;
    return;
  }
  g_coverage.sequence++;
  coverage_header_write(f, "discovery");
  fputs("\"row\":", f);
  site_write(f, s);
  fputs("}\n", f);
  if (ferror(f)) {
    g_row_failures++;
    /* The error flag would otherwise stay set and count every later row as failed too. */
    clearerr(f);
  }
}

/* ---- sites ---- */

static uint32_t site_hash(uint32_t site, uint32_t target, uint8_t mx, uint8_t kind) {
  /* The multiplier is -34383 in two's complement; unsigned arithmetic
   * gives the same bits without signed overflow. */
  return (site ^ (uint32_t)mx << 8 ^ kind ^ target * (uint32_t)-34383) & (SITE_INDEX_SLOTS - 1);
}

/* Returns the site's number, inserting it if new, or -1 when the table is full or memory runs out.
   Callers must take their Site pointer after this call, because growth may move the array; numbers
   stay valid until a reset. */
static int32_t site_find(uint32_t site, uint32_t target, uint8_t mx, uint8_t kind) {
  if (!g_site_index && !(g_site_index = calloc(SITE_INDEX_SLOTS, sizeof *g_site_index))) return -1;
  uint32_t h = site_hash(site, target, mx, kind);
  for (uint32_t probe = 0; probe < SITE_INDEX_SLOTS; probe++, h = (h + 1) & (SITE_INDEX_SLOTS - 1)) {
    const int32_t slot = g_site_index[h];
    if (slot == 0) {
      /* Checked only for a new combination, so known sites are still found and counted when the
         table is full. */
      if (g_site_count >= SITE_LIMIT) {
        g_overflowed++;
        return -1;
      }
      if (g_site_count == g_site_capacity) {
        /* Doubling from 256 reaches 65536 exactly, so the capacity never passes SITE_LIMIT. */
        const int32_t cap = g_site_capacity ? g_site_capacity * 2 : 256;
        Site* grown = realloc(g_sites, (size_t)cap * sizeof *grown);
        if (!grown) return -1;
        g_sites = grown;
        g_site_capacity = cap;
      }
      Site* s = &g_sites[g_site_count];
      memset(s, 0, sizeof *s);
      s->site = site;
      s->target = target;
      s->mx = mx;
      s->kind = kind;
      const char* reason = g_coverage.reason ? g_coverage.reason(target, mx) : NULL;
      s->reason = reason ? reason : "exact_entry_unavailable";
      s->first_frame = s->last_frame = runtime_frame_number();
      /* The count is raised before it is stored, which gives the slot its number + 1. */
      g_site_index[h] = ++g_site_count;
      return g_site_count - 1;
    }
    const Site* s = &g_sites[slot - 1];
    if (s->site == site && s->target == target && s->mx == mx && s->kind == kind) return slot - 1;
  }
  return -1;
}

int32_t coverage_site(uint32_t site, uint32_t target, uint8_t mx, uint8_t kind, int32_t entry) {
  if (!coverage_capture_active()) return -1;
  const int32_t i = site_find(site, target, mx, kind);
  /* With entry >= 0 the site is only found or inserted: no start is counted and no row is written. */
  if (i < 0 || entry >= 0) return i;
  Site* s = &g_sites[i];
  s->pending++;
  s->sequence = ++g_coverage.sequence;
  if (!(s->journaled & 1u)) {
    s->journaled |= 1u;
    journal_row(s);
  }
  return i;
}

/* ---- work-RAM routines ---- */

static void routine_capture(Routine* r) {
  uint16_t length = 0;
  guest_read_block(r->entry, r->bytes, &length);
  /* A length above 512 would run past the buffer, so it is stored as 0 and the hash covers the
     full 512 bytes. A reported 600 becomes 0, and the checkpoint then shows terminated as false. */
  r->likely_length = length <= ROUTINE_BYTES ? length : 0;
  r->hash = fnv1a32(r->bytes, r->likely_length ? r->likely_length : ROUTINE_BYTES);
}

static void routine_note(uint32_t entry, uint32_t caller, uint8_t mx) {
  const uint8_t bank = (uint8_t)(entry >> 16);
  /* Only banks 7E and 7F, the console's work RAM, are of interest: code there can change while the
     game runs. */
  if (bank != 0x7E && bank != 0x7F) return;
  for (int i = 0; i < g_routine_count; i++) {
    Routine* r = &g_routines[i];
    if (r->entry != entry || r->mx != mx) continue;
    /* Reading and hashing on every hit would be costly, so the bytes are compared on the 2nd to
       64th hits and then when the stored count is a multiple of 256, such as on the 257th hit.
       After one difference the comparing stops, and the record keeps the bytes that differed. */
    if (!r->nondeterministic && (r->hits < 64 || r->hits % 256 == 0)) {
      const uint32_t hash = r->hash;
      const uint16_t length = r->likely_length;
      routine_capture(r);
      if (r->hash != hash || r->likely_length != length) r->nondeterministic = 1;
    }
    r->hits++;
    return;
  }
  if (g_routine_count == ROUTINE_LIMIT) {
    g_routine_overflow++;
    return;
  }
  Routine* r = &g_routines[g_routine_count++];
  memset(r, 0, sizeof *r);
  r->entry = entry;
  r->caller = caller;
  r->mx = mx;
  r->first_frame = runtime_frame_number();
  routine_capture(r);
  r->hits = 1;
}

void coverage_site_outcome(uint32_t site, uint32_t target, uint8_t mx, uint8_t kind, int outcome) {
  if (!coverage_capture_active()) return;
  const int32_t i = site_find(site, target, mx, kind);
  if (i < 0) return;
  Site* s = &g_sites[i];
  if (outcome == COVERAGE_OUTCOME_OBSERVED) {
    /* An observation does not end a fallback, so pending stays as it is. */
    s->observed++;
  } else {
    if (s->pending > 0) s->pending--;
    if (outcome == COVERAGE_OUTCOME_YIELDED) s->yielded++;
    else if (outcome == COVERAGE_OUTCOME_COMPLETED) s->completed++;
    else s->bail++;
  }
  s->sequence = ++g_coverage.sequence;
  s->last_frame = runtime_frame_number();
  routine_note(target, site, mx);
  const uint32_t bit = 1u << (outcome + 1);
  /* Each outcome gets one row per site: the first COMPLETED (1) sets bit 2, and later ones only
     raise the counter. */
  if (outcome >= 0 && outcome <= 3 && !(s->journaled & bit)) {
    s->journaled |= bit;
    journal_row(s);
  }
}

/* ---- costs ---- */

void coverage_cost_sample(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles) {
  if (!coverage_capture_active()) return;
  if (!g_costs && !(g_costs = calloc(COST_SLOTS, sizeof *g_costs))) return;
  /* The PC's multiplier is subtracted in unsigned arithmetic: the same bits
   * as the signed form, without its overflow. */
  uint32_t slot = ((uint32_t)emulation + (uint32_t)processor * 97u + (uint32_t)mx * 17u - pc24 * 34383u) &
                  (COST_SLOTS - 1);
  /* With pc24 1, processor 1, mx 3 and emulation 0 the sum is 97 + 51 - 34383 = -34235, which the
     mask turns into slot 96837. The search covers at most 32 slots, which bounds the work per
     instruction; a key that finds no place there is counted as dropped. */
  for (int probe = 0; probe < COST_PROBES; probe++, slot = (slot + 1) & (COST_SLOTS - 1)) {
    CostSlot* c = &g_costs[slot];
    if (!c->used) {
      c->used = 1;
      c->pc = pc24;
      c->mx = mx;
      c->emulation = emulation;
      c->processor = processor;
    } else if (c->pc != pc24 || c->mx != mx || c->emulation != emulation || c->processor != processor) {
      continue;
    }
    c->instructions++;
    c->cycles += cycles;
    return;
  }
  g_dropped_costs++;
}

void coverage_cost_sample_cpu(uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles) {
  coverage_cost_sample(0, pc24, mx, emulation, cycles);
}

/* The next sample allocates an empty table again, so this also serves to start the costs afresh. */
void coverage_costs_free(void) {
  free(g_costs);
  g_costs = NULL;
  g_dropped_costs = 0;
}

uint64_t coverage_dropped_samples(void) { return g_dropped_costs; }

/* ---- checkpoint ---- */

static void sections_write(FILE* f) {
  fprintf(f,
          "\"total_tier_hits\":%ld,\"distinct_sites\":%d,\"overflowed_tuples\":%llu,\"journal_write_failures\":%llu,"
          "\"discoveries\":[",
          (long)g_bridge_counters.tier_downs, (int)g_site_count, (unsigned long long)g_overflowed,
          (unsigned long long)(g_row_failures + (g_coverage.journal_error ? 1u : 0u)));
  for (int32_t i = 0; i < g_site_count; i++) {
    fputs(i ? ",\n  " : "\n  ", f);
    site_write(f, &g_sites[i]);
  }
  fprintf(f, "],\"ram_routines_overflow\":%llu,\"ram_routines\":[", (unsigned long long)g_routine_overflow);
  for (int i = 0; i < g_routine_count; i++) {
    const Routine* r = &g_routines[i];
    fprintf(f,
            "%s%s{\"entry_pc24\":\"0x%06X\",\"likely_len\":%u,\"terminated\":%s,\"hash\":\"0x%08X\",\"hits\":%llu,"
            "\"first_frame\":%d,\"first_caller\":\"0x%06X\",\"entry_mx\":\"%s\",\"emulation\":%u,"
            "\"nondeterministic\":%s,\"bytes\":\"",
            i ? ",\n" : "\n", "  ", (unsigned)r->entry, (unsigned)r->likely_length, r->likely_length ? "true" : "false",
            (unsigned)r->hash, (unsigned long long)r->hits, (int)r->first_frame, (unsigned)r->caller, kMx[r->mx & 3],
            (unsigned)(r->mx >> 2 & 1), r->nondeterministic ? "true" : "false");
    const unsigned n = r->likely_length ? r->likely_length : ROUTINE_BYTES;
    for (unsigned b = 0; b < n; b++) fprintf(f, "%02X", r->bytes[b]);
    fputs("\"}", f);
  }
  fputs("],", f);
  fprintf(f, "\"dropped_cost_samples\":%llu,\"costs\":[", (unsigned long long)g_dropped_costs);
  bool first = true;
  /* The g_costs test gives an empty list when no sample has allocated the table. */
  for (uint32_t i = 0; g_costs && i < COST_SLOTS; i++) {
    const CostSlot* c = &g_costs[i];
    if (!c->used) continue;
    fprintf(f,
            "%s{\"record_kind\":\"instruction\",\"site_pc24\":0,\"processor\":\"%s\",\"target_pc24\":\"0x%06X\","
            "\"entry_mx\":\"M%uX%u\",\"emulation\":%u,\"interpreted_instructions\":%llu,\"guest_cycles\":%llu}",
            first ? "\n  " : ",\n  ", c->processor ? "sa1" : "snes_cpu", (unsigned)c->pc, (unsigned)(c->mx >> 1 & 1),
            (unsigned)(c->mx & 1), (unsigned)c->emulation, (unsigned long long)c->instructions,
            (unsigned long long)c->cycles);
    first = false;
  }
  fputs("],", f);
}

void coverage_section_write(FILE* stream) {
  if (stream) sections_write(stream);
}

/* A failed checkpoint names its path and reason, and claims a kept export
 * only when one is there. */
static void checkpoint_refused(const char* path, int why) {
  struct stat st;
  const bool kept = stat(path, &st) == 0 && S_ISREG(st.st_mode);
  fprintf(stderr, "[coverage] checkpoint failed; %s: %s (%s)\n", kept ? "previous export retained" : "nothing exported",
          path, why ? strerror(why) : "the write failed");
}

/* Builds the text in memory and hands it over in one piece, so a failure on the way discards the
   temporary file and leaves the earlier export in place. The journal is flushed at the end whether
   or not the export succeeded. */
void coverage_checkpoint(const char* path, const char* title) {
  (void)title;
  if (!coverage_capture_active() || !path || !path[0]) return;
  /* Rewritten every few seconds on the frame thread: not synced, and its
   * temporary name is the one a reader of the export knows. */
  static const AtomicFileOptions kCheckpoint = {".tmp", 0600, ATOMIC_FILE_NO_SYNC, NULL};
  /* The suffix takes 4 characters, so a path of 1095 is the longest accepted; 1096 + 4 reaches the
     limit. */
  if (strlen(path) + strlen(kCheckpoint.temp_suffix) >= 1100) return;
  AtomicFile* out = atomic_file_open_options(path, UINT64_MAX, &kCheckpoint);
  bool ok = out != NULL;
  int why = ok ? 0 : errno;
  if (ok) {
    char* text = NULL;
    size_t length = 0;
    FILE* f = open_memstream(&text, &length);
    ok = f != NULL;
    if (ok) {
      g_coverage.sequence++;
      coverage_header_write(f, "coverage");
      sections_write(f);
      fputs("\"checkpoint_complete\":true}\n", f);
      ok = !ferror(f);
      /* text and length are only final once the memory stream is closed, so the append has to
         follow. */
      ok = fclose(f) == 0 && ok;
      ok = ok && atomic_file_append(out, text, length);
    }
    /* Saved before free and the discard, which might change errno. */
    if (!ok) why = errno;
    free(text);
    if (ok) {
      ok = atomic_file_commit(out);
      if (!ok) why = errno;
    } else {
      atomic_file_discard(out);
    }
  }
  if (!ok) checkpoint_refused(path, why);
  coverage_journal_flush();
}

/* Reads the variable once and keeps the answer; -1 means not read yet. Unset, empty or starting
   with "0" means off. */
static bool verbose(void) {
  static int v = -1;
  if (v < 0) {
    const char* e = getenv("QUILLON_TIER2_VERBOSE");
    v = e && *e && *e != '0';
  }
  return v != 0;
}

void coverage_manifest_write(const char* title) {
  if (!coverage_capture_active() || !coverage_identity_known()) return;
  const char* path = coverage_manifest_path(title);
  coverage_checkpoint(path, title);
  if (verbose()) fprintf(stderr, "[tier2] per-run coverage manifest: %s\n", path);
}

void coverage_costs_checkpoint(const char* title) { coverage_manifest_write(title); }

/* Adds a row to the journal only; the site table and its counters are untouched. Null texts are
   written as empty strings. */
void coverage_row_write(const char* title, uint32_t site, uint32_t target, const char* mx_text,
                        const char* kind_text_in, const char* state, int32_t frame) {
  (void)title;
  if (!coverage_capture_active()) return;
  FILE* f = journal_open();
  if (!f) {
    g_row_failures++;
    return;
  }
  g_coverage.sequence++;
  coverage_header_write(f, "discovery");
  fprintf(f,
          "\"row\":{\"site_pc24\":\"0x%06X\",\"target_pc24\":\"0x%06X\",\"entry_mx\":\"%s\",\"site_kind\":\"%s\","
          "\"state\":\"%s\",\"frame\":%d}}\n",
          (unsigned)site, (unsigned)target, mx_text ? mx_text : "", kind_text_in ? kind_text_in : "",
          state ? state : "", (int)frame);
}

/* Adds up the sites at each call. Null pointers are allowed for totals the caller does not want. */
void coverage_totals(int32_t* distinct, uint64_t* completed, uint64_t* bail) {
  uint64_t c = 0, b = 0;
  for (int32_t i = 0; i < g_site_count; i++) {
    c += g_sites[i].completed;
    b += g_sites[i].bail;
  }
  if (distinct) *distinct = g_site_count;
  if (completed) *completed = c;
  if (bail) *bail = b;
}

/* ---- upkeep ---- */

void coverage_tick(void) {
  if (!coverage_capture_active()) return;
  const time_t now = time(NULL);
  /* Fields come many times a second, but the time changes once a second, so the flush does too. */
  if (now != g_last_flush) {
    coverage_journal_flush();
    g_last_flush = now;
  }
  if (!g_ticked) {
    g_ticked = true;
    /* The first tick only sets the starting time. With a start at 100, the first rewrite comes at
       105, because the difference must exceed 4. */
    g_last_rewrite = now;
  } else if (now - g_last_rewrite > 4) {
    /* Set before the write, so a failing manifest is tried again after the same wait and not on
       every field. */
    g_last_rewrite = now;
    coverage_manifest_write(game_title());
  }
}

/* Both site arrays go together, because the index holds numbers into g_sites. The cost table is
   left alone; coverage_costs_free handles that. */
void coverage_tables_reset(void) {
  free(g_sites);
  g_sites = NULL;
  g_site_count = g_site_capacity = 0;
  free(g_site_index);
  g_site_index = NULL;
  g_row_failures = g_overflowed = 0;
  g_routine_count = 0;
  g_routine_overflow = 0;
  g_bridge_counters.tier_downs = 0;
}

void coverage_reset(void) {
  /* The manifest must come first, because the reset below empties the tables it is written from. */
  if (coverage_identity_known()) coverage_manifest_write(game_title());
  coverage_tables_reset();
}
