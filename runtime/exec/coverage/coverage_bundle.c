/* The normal-play coverage bundle: a fresh private folder that receives the
 * run's manifest and journal, copies of the battery save and the slots at
 * the end, and a small summary. The capture is pointed into the folder
 * through its environment overlay rather than setenv, so the process
 * environment never changes while other threads may read it. */
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "runtime/exec/console_link.h"
#include "runtime/exec/coverage/coverage_internal.h"

/* Runs one coverage bundle at a time, from opening its folder to giving the settings back, with
   this record as the state both ends share. Opening makes the folder, overlays the manifest and
   journal paths, drops paths resolved earlier and then requests capture. Closing writes the
   manifest and closes the journal while those overlays still hold, then copies the saves and
   writes the summary. No lock guards the record, so the two calls must not overlap. */
static struct {
  bool open;
  char game_id[128];
  char dir[COVERAGE_PATH_MAX];
  /* Large enough for the longest name: a folder of 1023 characters, "/tier2_" (7), a game id of
     127 and ".jsonl" (6) make 1163. */
  char manifest[1200];
  char journal[1200];
  bool capture_before;
} g_bundle;

/* Keeps separators and dots out of names that become path parts, so "../x" is refused. The cast
   matters because isalnum is undefined for negative char values. */
static bool plain_name(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; p++)
    if (!isalnum((unsigned char)*p) && *p != '_' && *p != '-') return false;
  return true;
}

/* A folder that already exists counts as success, since runs share the base folder. mkdir makes
   one level only, so a missing parent fails. */
static bool private_dir(const char* path) { return mkdir(path, 0700) == 0 || errno == EEXIST; }

int coverage_bundle_begin(const char* game_id, const char* save_prefix) {
  if (g_bundle.open || !plain_name(game_id) || !plain_name(save_prefix) || strlen(game_id) >= sizeof g_bundle.game_id)
    return 0;
  const char* base = getenv("QUILLON_COVERAGE_BUNDLE_DIR");
  if (!base || !*base) base = "coverage_bundles";
  if (!private_dir(base)) return 0;

  char stamp[32];
  const time_t now = time(NULL);
  struct tm local;
  if (!localtime_r(&now, &local) || !strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local)) return 0;
  bool made = false;
  /* mkdir both tests and claims the name, so two runs cannot end up with the same folder. A taken
     name moves the suffix from _00 to _01 and so on up to _99; another error ends the attempt at
     once. */
  for (unsigned i = 0; i < 100 && !made; i++) {
    const int n = snprintf(g_bundle.dir, sizeof g_bundle.dir, "%s/%s_%s_p%lu_%02u", base, save_prefix, stamp,
                           (unsigned long)getpid(), i);
    if (n < 0 || (size_t)n >= sizeof g_bundle.dir) return 0;
    if (mkdir(g_bundle.dir, 0700) == 0) made = true;
    else if (errno != EEXIST) return 0;
  }
  if (!made) return 0;

  snprintf(g_bundle.manifest, sizeof g_bundle.manifest, "%s/tier2_%s.json", g_bundle.dir, game_id);
  snprintf(g_bundle.journal, sizeof g_bundle.journal, "%s/tier2_%s.jsonl", g_bundle.dir, game_id);
  g_bundle.capture_before = coverage_capture_active();
  /* The overlays go in before the mod request below, so capture that starts there finds the
     bundle's paths. */
  coverage_env_override("QUILLON_TIER2_MANIFEST", g_bundle.manifest, true);
  coverage_env_override("QUILLON_TIER2_JOURNAL", g_bundle.journal, true);
  coverage_env_override("QUILLON_COVERAGE_PROOF_DIR", g_bundle.dir, true);
  /* Paths resolved before the bundle point elsewhere. */
  coverage_journal_forget_paths();
  snprintf(g_bundle.game_id, sizeof g_bundle.game_id, "%s", game_id);
  g_bundle.open = true;
  coverage_set_mod_request(true);
  fprintf(stderr, "[coverage] normal-play bundle: %s\n", g_bundle.dir);
  return 1;
}

/* Accepts both separators, so "a/b\c.srm" gives "c.srm". The result points into the argument. */
static const char* base_name(const char* path) {
  const char* b = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') b = p + 1;
  return b;
}

/* Returns true only when the whole file was read, written and closed. The static block stays off
   the stack but makes the function unfit for concurrent calls. */
static bool copy_file(const char* from, const char* to) {
  FILE* in = fopen(from, "rb");
  if (!in) return false;
  FILE* out = fopen(to, "wb");
  if (!out) {
    fclose(in);
    return false;
  }
  static char block[16 * 1024];
  bool ok = true;
  size_t n;
  while (ok && (n = fread(block, 1, sizeof block, in)) > 0) ok = fwrite(block, 1, n, out) == n;
  /* fread returns 0 at the end of the file and on an error alike; ferror tells them apart. */
  ok = ok && !ferror(in);
  fclose(in);
  /* fclose comes first in the expression so that it runs even after a failed write. Its result
     counts because buffered bytes may only be written there. */
  ok = fclose(out) == 0 && ok;
  return ok;
}

/* Copies one save into the folder under its own base name; a name that
 * does not fit is not copied. */
static int copy_save(const char* saves, const char* path) {
  if (!path[0]) return 0;
  char target[COVERAGE_PATH_MAX + SAVE_SLOT_PATH_SIZE + 2];
  const int n = snprintf(target, sizeof target, "%s/%s", saves, base_name(path));
  return n > 0 && (size_t)n < sizeof target && copy_file(path, target);
}

/* Tries the battery save and slots 0 to 11, so the count is at most 13. A save that cannot be
   opened adds 0 and does not stop the rest. */
static int copy_saves(const char* saves) {
  char path[SAVE_SLOT_PATH_SIZE];
  battery_save_path(path, sizeof path);
  int copies = copy_save(saves, path);
  for (int slot = 0; slot < 12; slot++) {
    save_slot_path(slot, path, sizeof path);
    copies += copy_save(saves, path);
  }
  return copies;
}

void coverage_bundle_end(uint32_t frames) {
  if (!g_bundle.open) return;
  /* Must precede the mod request at the end, because coverage_manifest_write does nothing once
     capture is off. */
  coverage_manifest_write(g_bundle.game_id);
  coverage_journal_close();

  char saves[COVERAGE_PATH_MAX + 8];
  int copies = 0;
  snprintf(saves, sizeof saves, "%s/saves", g_bundle.dir);
  if (mkdir(saves, 0700) == 0) copies = copy_saves(saves);

  char summary[COVERAGE_PATH_MAX + 40];
  snprintf(summary, sizeof summary, "%s/coverage_proof_summary.json", g_bundle.dir);
  FILE* f = fopen(summary, "w");
  if (f) {
    fprintf(f,
            "{\"schema\":\"SNES coverage proof bundle v1\",\"proof_level\":\"coverage_bundle_v1\",\"frames\":%u,"
            "\"saves_copied\":%d,\"manifest\":\"tier2_%s.json\",\"journal\":\"tier2_%s.jsonl\"}\n",
            (unsigned)frames, copies, g_bundle.game_id, g_bundle.game_id);
    if (fclose(f) != 0) fprintf(stderr, "[coverage] unable to write summary: %s\n", summary);
  } else {
    fprintf(stderr, "[coverage] unable to write summary: %s\n", summary);
  }

  coverage_env_override("QUILLON_TIER2_MANIFEST", NULL, false);
  coverage_env_override("QUILLON_TIER2_JOURNAL", NULL, false);
  coverage_env_override("QUILLON_COVERAGE_PROOF_DIR", NULL, false);
  g_bundle.open = false;
  coverage_set_mod_request(g_bundle.capture_before);
}
