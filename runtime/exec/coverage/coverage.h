/* Tier-2 coverage: every place where execution left native code for the
 * interpreter, journaled as one JSON line per new site or new outcome, a
 * checkpoint ("manifest") of the whole table rewritten now and then, the
 * routines the game runs from work RAM, and interpreted instructions
 * counted by PC. Capture is off unless the config, a mod, the title's
 * default, the environment (QUILLON_TIER2*) or the command line asks. */
#ifndef QUILLON_EXEC_COVERAGE_H
#define QUILLON_EXEC_COVERAGE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Site kinds and outcomes as the bridge reports them. */
enum {
  COVERAGE_OUTCOME_BAIL = 0,
  COVERAGE_OUTCOME_COMPLETED = 1,
  COVERAGE_OUTCOME_OBSERVED = 2,
  COVERAGE_OUTCOME_YIELDED = 3,
};

typedef const char* (*CoverageReasonFn)(uint32_t target24, uint8_t mx);
typedef void (*CoverageDisableFn)(void);

/* ---- settings and resolution ---- */
/* expose: --expose-coverage-mod or ExposeCoverageMod; config and launch:
 * -1 unset, else 0/1 (CoverageCapture, --coverage-capture). */
void coverage_configure(int expose, int config_value, int launch_value);
void coverage_set_default(bool on);
void coverage_set_mod_request(bool on);
bool coverage_capture_active(void);
bool coverage_mod_exposed(void);
/* "default", "mod", "config", "environment", "journal environment" or
 * "launch". */
const char* coverage_enable_source(void);
bool coverage_identity_known(void);

/* What the settings are now (for the host's report and for tests). */
typedef struct CoverageInputs {
  int expose, config_value, launch_value;
  bool mod_request, default_request;
  bool has_reason_function, has_disable_function;
} CoverageInputs;
void coverage_inputs(CoverageInputs* out);

/* ---- identity ---- */
void coverage_set_identity(const char* image_sha256_hex, const char* module_id,
                           const char* program_digest, const char* mapper);
void coverage_set_generation_digest(const char* digest);
typedef struct CoverageIdentity {
  char image_sha256[65];
  char module_id[128];
  char program_digest[129];
  char build_digest[65];
  char generation_digest[129];
  char mapper[32];
} CoverageIdentity;
void coverage_identity_get(CoverageIdentity* out);

void coverage_set_reason_function(CoverageReasonFn fn);
/* Called when capture turns off (start-up installs the manifest write). */
void coverage_set_disable_function(CoverageDisableFn fn);

/* ---- paths (resolved once per identity) ---- */
void coverage_paths(const char* title);
const char* coverage_manifest_path(const char* title);
const char* coverage_journal_path(const char* title);

/* ---- recording ---- */
/* Finds or inserts a site; entry < 0 counts a fallback's start. Returns the
 * record's index, or -1 (capture off or the table full). */
int32_t coverage_site(uint32_t site, uint32_t target, uint8_t mx, uint8_t kind, int32_t entry);
void coverage_site_outcome(uint32_t site, uint32_t target, uint8_t mx, uint8_t kind, int outcome);
/* processor 0 = the S-CPU, 1 = the SA-1. */
void coverage_cost_sample(uint8_t processor, uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles);
void coverage_cost_sample_cpu(uint32_t pc24, uint8_t mx, uint8_t emulation, uint32_t cycles);

/* ---- output ---- */
void coverage_checkpoint(const char* path, const char* title);
void coverage_manifest_write(const char* title);
/* Once per field: flushes the journal each wall-clock second and rewrites
 * the manifest every few seconds. */
void coverage_tick(void);
/* Writes the manifest of a known identity, then forgets every site and
 * routine and zeroes the counters. */
void coverage_reset(void);
void coverage_journal_close(void);
void coverage_journal_flush(void);

/* Writers and readers with no caller in this program. */
void coverage_section_write(FILE* stream);
void coverage_row_write(const char* title, uint32_t site, uint32_t target, const char* mx_text,
                        const char* kind_text, const char* state, int32_t frame);
void coverage_costs_checkpoint(const char* title);
void coverage_totals(int32_t* distinct, uint64_t* completed, uint64_t* bail);
uint64_t coverage_dropped_samples(void);

/* ---- the normal-play bundle ---- */
/* Opens a fresh folder under QUILLON_COVERAGE_BUNDLE_DIR (or
 * "coverage_bundles") that receives this run's manifest and journal; 1
 * when opened, 0 otherwise (also when one is open). */
int coverage_bundle_begin(const char* game_id, const char* save_prefix);
/* Writes the manifest, copies the saves, writes the summary and gives the
 * environment back; nothing when no bundle is open. */
void coverage_bundle_end(uint32_t frames);

#ifdef __cplusplus
}
#endif

#endif
