/* Tier-2 coverage: the settings and their resolution, the identity of what
 * runs, and where the manifest and the journal go. */
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "runtime/checksum/checksum.h"
#include "runtime/exec/coverage/coverage_internal.h"
#include "runtime/file/folders.h"
#include "runtime/file/user_folder.h"

// For config_value and launch_value, -1 means not given, while 0 and 1 are decisions. resolved
// starts false, so the first coverage_capture_active call works the answer out.
CoverageState g_coverage = {.config_value = -1, .launch_value = -1, .source = "default"};

/* ---- the bundle's overlay of the environment ---- */

static const char* const kOverlayNames[3] = {"QUILLON_TIER2_MANIFEST", "QUILLON_TIER2_JOURNAL",
                                             "QUILLON_COVERAGE_PROOF_DIR"};
// active and set are separate so that an active entry without a value can hide a variable that
// exists in the real environment.
static struct {
  bool active;
  char value[COVERAGE_PATH_MAX + 200];
  bool set;
} g_overlay[3];

static int overlay_index(const char* name) {
  for (int i = 0; i < 3; i++)
    if (!strcmp(kOverlayNames[i], name)) return i;
  return -1;
}

// Names outside kOverlayNames are ignored. The value is copied, so the caller keeps its own
// buffer, and an active override with a null value makes coverage_env answer NULL.
void coverage_env_override(const char* name, const char* value, bool active) {
  const int i = overlay_index(name);
  if (i < 0) return;
  g_overlay[i].active = active;
  g_overlay[i].set = value != NULL;
  snprintf(g_overlay[i].value, sizeof g_overlay[i].value, "%s", value ? value : "");
}

// An overlaid result points into g_overlay and changes with the next override of that name, so
// copy it if it has to last.
const char* coverage_env(const char* name) {
  const int i = overlay_index(name);
  if (i >= 0 && g_overlay[i].active) return g_overlay[i].set ? g_overlay[i].value : NULL;
  return getenv(name);
}

static bool env_present(const char* name) {
  const char* v = coverage_env(name);
  return v && *v;
}

/* ---- settings ---- */

void coverage_configure(int expose, int config_value, int launch_value) {
  g_coverage.expose = expose != 0;
  // Any negative number becomes -1 and any other nonzero number becomes 1.
  g_coverage.config_value = config_value < 0 ? -1 : config_value != 0;
  g_coverage.launch_value = launch_value < 0 ? -1 : launch_value != 0;
  coverage_resolve();
}

void coverage_set_default(bool on) {
  g_coverage.default_request = on;
  coverage_resolve();
}

void coverage_set_mod_request(bool on) {
  g_coverage.mod_request = on;
  coverage_resolve();
}

void coverage_set_reason_function(CoverageReasonFn fn) { g_coverage.reason = fn; }
void coverage_set_disable_function(CoverageDisableFn fn) { g_coverage.disable = fn; }

bool coverage_capture_active(void) {
  if (!g_coverage.resolved) coverage_resolve();
  return g_coverage.enabled;
}

bool coverage_mod_exposed(void) { return g_coverage.expose != 0; }
const char* coverage_enable_source(void) { return g_coverage.source; }
bool coverage_identity_known(void) { return g_coverage.id.image_sha256[0] != 0; }

void coverage_inputs(CoverageInputs* out) {
  if (!out) return;
  out->expose = g_coverage.expose;
  out->config_value = g_coverage.config_value;
  out->launch_value = g_coverage.launch_value;
  out->mod_request = g_coverage.mod_request;
  out->default_request = g_coverage.default_request;
  out->has_reason_function = g_coverage.reason != NULL;
  out->has_disable_function = g_coverage.disable != NULL;
}

/* QUILLON_TIER2_CAPTURE, else QUILLON_TIER2: 1 or 0 when it decides, -1
 * when it does not. */
static int environment_decision(void) {
  const char* v = coverage_env("QUILLON_TIER2_CAPTURE");
  if (!v || !*v) v = coverage_env("QUILLON_TIER2");
  // Seven characters plus the terminator fill low. Longer text is undecided without a message,
  // while a short unknown word is reported below. An unknown word in the first variable does not
  // fall back to the second.
  if (!v || !*v || strlen(v) > 7) return -1;
  char low[8];
  size_t n = 0;
  for (; v[n]; n++) low[n] = (char)tolower((unsigned char)v[n]);
  low[n] = 0;
  static const char* const kOn[] = {"1", "true", "on", "yes"};
  static const char* const kOff[] = {"0", "false", "off", "no"};
  for (int i = 0; i < 4; i++) {
    if (!strcmp(low, kOn[i])) return 1;
    if (!strcmp(low, kOff[i])) return 0;
  }
  fprintf(stderr, "[coverage] invalid boolean '%s'; override ignored\n", low);
  return -1;
}

// Settles whether capture is on, letting each later source override the earlier: mod request or
// default, then config, then environment, then launch. With config 1, environment 0 and launch 1
// the result is on, with source "launch". It runs again after each setting change, so the order in
// which settings arrive does not matter.
void coverage_resolve(void) {
  bool on;
  const char* source;
  if (g_coverage.config_value < 0) {
    on = g_coverage.mod_request || g_coverage.default_request;
    source = g_coverage.mod_request ? "mod" : "default";
  } else {
    on = g_coverage.config_value != 0;
    source = "config";
  }
  const int env = environment_decision();
  if (env >= 0) {
    on = env != 0;
    source = "environment";
  } else {
    // A journal path turns capture on only if the boolean variables decided nothing; an explicit 0
    // there wins over it. The text "0" is not a path and turns nothing on.
    const char* j = coverage_env("QUILLON_TIER2_JOURNAL");
    if (j && *j && strcmp(j, "0") != 0) {
      on = true;
      source = "journal environment";
    }
  }
  if (g_coverage.launch_value >= 0) {
    on = g_coverage.launch_value != 0;
    source = "launch";
  }
  const bool was_on = g_coverage.resolved && g_coverage.enabled;
  g_coverage.source = source;
  // Runs only on a change from on to off, and before enabled is cleared, so
  // coverage_capture_active still answers true during the callback and the flush.
  if (was_on && !on) {
    if (g_coverage.disable) g_coverage.disable();
    coverage_journal_flush();
  }
  // Paths resolved while capture was off had no folder made and no executable hashed, so they
  // cannot be kept once it turns on.
  if (on && g_coverage.paths_resolved && g_coverage.paths_resolved_off) coverage_journal_forget_paths();
  g_coverage.enabled = on;
  g_coverage.resolved = true;
  coverage_bridge_sink(on);
}

/* ---- identity ---- */

/* Control characters, the double quote and the backslash would break the
 * JSON the texts are written into. */
static void copy_sanitised(char* out, size_t size, const char* text) {
  size_t n = 0;
  // Stops one short of size to leave room for the terminator, so size must be at least 1. A null
  // text gives an empty string, and bytes from 0x80 up pass unchanged.
  for (const char* p = text ? text : ""; *p && n + 1 < size; p++, n++) {
    const unsigned char c = (unsigned char)*p;
    out[n] = c < 0x20 || c == 0x7F || c == '"' || c == '\\' ? '_' : (char)c;
  }
  out[n] = 0;
}

void coverage_identity_get(CoverageIdentity* out) {
  if (out) *out = g_coverage.id;
}

// Switches to another image. The journal is closed and the old manifest archived first, because
// both still depend on the paths and capture id of the old identity. After that the paths are
// forgotten and the new texts copied in.
void coverage_set_identity(const char* image_sha256_hex, const char* module_id, const char* program_digest,
                           const char* mapper) {
  coverage_journal_close();
  CoverageState* c = &g_coverage;
  // A manifest path fixed by the environment is the same for every identity, so the next capture
  // would overwrite the last one. The file is therefore renamed: cov.json becomes
  // cov.json.ID.previous.json, ID being the old capture id. Paths built from the capture id need
  // no such step.
  if (coverage_identity_known() && c->paths_resolved && c->manifest[0] && env_present("QUILLON_TIER2_MANIFEST")) {
    struct stat st;
    if (stat(c->manifest, &st) == 0) {
      char archived[COVERAGE_PATH_MAX + 256];
      const int n = snprintf(archived, sizeof archived, "%s.%s.previous.json", c->manifest, c->capture_id);
      if (n < 0 || (size_t)n >= sizeof archived || rename(c->manifest, archived) != 0) {
        fprintf(stderr, "[coverage] could not archive prior checkpoint: %s\n", c->manifest);
        // Makes the next resolve_manifest add the new capture id to the fixed path, which leaves
        // the unarchived file alone.
        c->archive_failed = true;
      }
    }
  }
  coverage_journal_forget_paths();
  coverage_costs_free();
  copy_sanitised(c->id.image_sha256, sizeof c->id.image_sha256, image_sha256_hex);
  copy_sanitised(c->id.module_id, sizeof c->id.module_id, module_id && *module_id ? module_id : "main");
  copy_sanitised(c->id.program_digest, sizeof c->id.program_digest, program_digest);
  copy_sanitised(c->id.mapper, sizeof c->id.mapper, mapper && *mapper ? mapper : "unknown");
}

void coverage_set_generation_digest(const char* digest) {
  copy_sanitised(g_coverage.id.generation_digest, sizeof g_coverage.id.generation_digest, digest);
}

/* ---- paths ---- */

static void build_digest(void) {
  if (g_coverage.id.build_digest[0]) return;
  FILE* f = fopen("/proc/self/exe", "rb");
  if (!f) return;
  Sha256Context ctx;
  sha256_init(&ctx);
  static uint8_t block[1 << 16];
  size_t total = 0, n;
  // Hashing stops at 256 MiB, so two larger executables that differ only beyond that point get the
  // same digest.
  while ((n = fread(block, 1, sizeof block, f)) > 0 && total < ((size_t)256 << 20)) {
    sha256_update(&ctx, block, n);
    total += n;
  }
  // fread also returns 0 on an error, so this keeps a partial hash from being stored as the
  // digest.
  const bool ok = !ferror(f);
  fclose(f);
  if (!ok) return;
  uint8_t digest[32];
  sha256_final(&ctx, digest);
  // Each step writes two digits and a terminator that the next step overwrites, so the buffer
  // needs 65 bytes.
  for (int i = 0; i < 32; i++) snprintf(g_coverage.id.build_digest + 2 * i, 3, "%02x", digest[i]);
}

// Why the capture's paths could not be had: the path and the reason.
static char g_path_problem[COVERAGE_PATH_MAX + 128];

// Always returns false, so that a caller can record the problem and fail in one return statement.
static bool set_path_problem(const char* path, const char* why) {
  snprintf(g_path_problem, sizeof g_path_problem, "%s: %s", path, why);
  return false;
}

// Tests an snprintf result: a length equal to size is already cut, since the terminator needs a
// byte. For size 8 the longest text that fits is 7.
static bool fits(int n, size_t size) { return n >= 0 && (size_t)n < size; }

// Makes two forms of the title: a strict one for file names, where "Game: 2" becomes "Game__2",
// and one that is only made fit for JSON.
static void sanitise_titles(const char* title) {
  const char* t = title && *title ? title : "unknown";
  size_t n = 0;
  for (; t[n] && n < sizeof g_coverage.title - 1; n++) {
    const unsigned char c = (unsigned char)t[n];
    g_coverage.title[n] = isalnum(c) || c == '-' ? (char)c : '_';
  }
  g_coverage.title[n] = 0;
  copy_sanitised(g_coverage.rom_title, sizeof g_coverage.rom_title, t);
}

static bool resolve_manifest(void) {
  CoverageState* c = &g_coverage;
  const char* fixed = coverage_env("QUILLON_TIER2_MANIFEST");
  if (fixed && *fixed) {
    const int n = c->archive_failed ? snprintf(c->manifest, sizeof c->manifest, "%s.%s.json", fixed, c->capture_id)
                                    : snprintf(c->manifest, sizeof c->manifest, "%s", fixed);
    // Cleared once used, so the altered name applies to this capture only.
    c->archive_failed = false;
    return fits(n, sizeof c->manifest) || set_path_problem(fixed, "the path is too long");
  }
  char dir[COVERAGE_PATH_MAX];
  const char* base = coverage_env("QUILLON_COVERAGE_DIR");
  int n;
  // The user's state folder: XDG_STATE_HOME, else its default under HOME,
  // by the same rule as every other folder of the user's. A folder named
  // there that cannot be the user's is a failure to name, not a reason to
  // capture somewhere else.
  static UserFolderRefusal refused;
  // The record is static and keeps its contents between calls, so an old refusal would otherwise
  // be taken for a new one.
  refused.folder[0] = 0;
  if (base && *base) n = snprintf(dir, sizeof dir, "%s", base);
  else if (user_folder_path("XDG_STATE_HOME", ".local/state", "quillon-coverage", dir, sizeof dir, &refused))
    n = (int)strlen(dir);
  else n = snprintf(dir, sizeof dir, ".");
  // A refused folder is an error only when capture is on. When off, the path is merely reported
  // and falls back to the current folder.
  if (c->enabled && refused.folder[0]) {
    snprintf(g_path_problem, sizeof g_path_problem, "%.500s/%.100s (%.500s: %s)", refused.folder, c->title, refused.blocker,
             strerror(refused.err));
    return false;
  }
  if (!fits(n, sizeof dir)) return set_path_problem(dir, "the path is too long");
  char sub[COVERAGE_PATH_MAX];
  if (!fits(snprintf(sub, sizeof sub, "%s/%s", dir, c->title), sizeof sub))
    return set_path_problem(dir, "the path is too long");
  char failed[COVERAGE_PATH_MAX];
  // Folders are made only while capture is on, so a disabled run leaves nothing on disk here.
  if (c->enabled && !folders_make(sub, 0700, failed, sizeof failed)) {
    // The folder wanted, and the one on its way that could not be made.
    const char* why = strerror(errno);
    if (strcmp(failed, sub) == 0) return set_path_problem(sub, why);
    snprintf(g_path_problem, sizeof g_path_problem, "%.500s (%.500s: %s)", sub, failed, why);
    return false;
  }
  if (!fits(snprintf(c->manifest, sizeof c->manifest, "%s/%s.json", sub, c->capture_id), sizeof c->manifest))
    return set_path_problem(sub, "the path is too long");
  return true;
}

// Uses the fixed path if one is given, else derives it from the manifest, which must be resolved
// first: a.json gives a.jsonl, and a.txt gives a.txt.jsonl.
static bool resolve_journal(void) {
  CoverageState* c = &g_coverage;
  const char* fixed = coverage_env("QUILLON_TIER2_JOURNAL");
  if (fixed && *fixed && strcmp(fixed, "0") != 0)
    return fits(snprintf(c->journal, sizeof c->journal, "%s", fixed), sizeof c->journal);
  const size_t len = strlen(c->manifest);
  if (len >= 5 && !strcmp(c->manifest + len - 5, ".json"))
    return fits(snprintf(c->journal, sizeof c->journal, "%sl", c->manifest), sizeof c->journal);
  return fits(snprintf(c->journal, sizeof c->journal, "%s.jsonl", c->manifest), sizeof c->journal);
}

// Works once and then returns at once until the paths are forgotten, so a title passed to a later
// call has no effect.
void coverage_paths(const char* title) {
  CoverageState* c = &g_coverage;
  if (c->paths_resolved) return;
  const bool on = coverage_capture_active();
  if (on) build_digest();
  c->journal_error = false;
  sanitise_titles(title);
  // Keeps capture ids apart when one process resolves paths twice within the same second.
  c->capture_counter++;
  snprintf(c->capture_id, sizeof c->capture_id, "%s_%lld_p%ld_s%u", c->title, (long long)time(NULL),
           (long)getpid(), c->capture_counter);
  // Set before the attempt, so a failure is reported once and not retried on every call.
  c->paths_resolved = true;
  c->paths_resolved_off = !on;
  g_path_problem[0] = 0;
  if (!resolve_manifest() || !resolve_journal()) {
    // Both paths become empty strings, which is what coverage_manifest_path and
    // coverage_journal_path then return.
    c->manifest[0] = c->journal[0] = 0;
    c->journal_error = true;
    if (!g_path_problem[0]) set_path_problem(c->journal, "the path is too long");
    fprintf(stderr, "[coverage] cannot create the capture folder %s; nothing is captured\n", g_path_problem);
    return;
  }
  fprintf(stderr, "[coverage] %s (%s); export: %s\n", on ? "enabled" : "disabled", c->source, c->manifest);
}

const char* coverage_manifest_path(const char* title) {
  coverage_paths(title);
  return g_coverage.manifest;
}

const char* coverage_journal_path(const char* title) {
  coverage_paths(title);
  return g_coverage.journal;
}
