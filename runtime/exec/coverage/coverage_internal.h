/* What the coverage files share: the settings, identity and path state of
 * coverage.c, and the environment lookups that the normal-play bundle
 * overlays. */
#ifndef QUILLON_EXEC_COVERAGE_INTERNAL_H
#define QUILLON_EXEC_COVERAGE_INTERNAL_H

#include "runtime/exec/coverage/coverage.h"

#define COVERAGE_PATH_MAX 1024

typedef struct CoverageState {
  int expose, config_value, launch_value;
  bool mod_request, default_request;
  bool enabled, resolved;
  const char* source;
  CoverageIdentity id;
  char capture_id[256];
  unsigned capture_counter;
  char manifest[COVERAGE_PATH_MAX];
  char journal[COVERAGE_PATH_MAX];
  bool paths_resolved, paths_resolved_off, archive_failed, journal_error;
  uint64_t sequence;
  char title[80];      /* sanitised for names: letters, digits and "-" */
  char rom_title[128]; /* sanitised for JSON */
  CoverageReasonFn reason;
  CoverageDisableFn disable;
} CoverageState;

extern CoverageState g_coverage;

/* The bundle's values of QUILLON_TIER2_MANIFEST, QUILLON_TIER2_JOURNAL and
 * QUILLON_COVERAGE_PROOF_DIR while it is open: the capture reads them in
 * place of the environment, so the environment itself never changes while
 * other threads (SDL's audio thread) may read it. Null value: unset. */
void coverage_env_override(const char* name, const char* value, bool active);
const char* coverage_env(const char* name);

/* Resolves the capture state again (after any input changed). */
void coverage_resolve(void);

/* The journal's and table's side (coverage_journal.c). */
void coverage_journal_forget_paths(void);
void coverage_costs_free(void);
void coverage_tables_reset(void);
void coverage_header_write(FILE* f, const char* schema);

/* The bridge's sink is installed while capture is on. */
void coverage_bridge_sink(bool on);

#endif
