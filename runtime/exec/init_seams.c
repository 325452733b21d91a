/* Weak stand-ins for the coverage capture (see init_seams.h). */
#include "runtime/exec/init_seams.h"

#include <stdio.h>

/* Gives the coverage entries weak definitions, which the linker drops in favour of an ordinary
   definition of the same name. Where these are used, the setters record their latest arguments in
   one static log that coverage_seam_log hands out, and resets are counted there. */
#define WEAK __attribute__((weak))

static CoverageSeamLog g_log;

/* Null text becomes an empty string and long text is cut to the field. Copying lets a caller pass
   a local buffer, as coverage_identity does with its hash text. */
static void copy(char* out, size_t size, const char* text) { snprintf(out, size, "%s", text ? text : ""); }

WEAK CoverageSeamLog* coverage_seam_log(void) { return &g_log; }
WEAK void coverage_set_default(bool on) { g_log.default_on = on; }
WEAK void coverage_set_fallback_reason(CoverageFallbackReasonFn fn) { g_log.fallback_reason = fn; }
WEAK void coverage_set_manifest_writer(CoverageManifestFn fn) { g_log.manifest = fn; }
WEAK void coverage_write_manifest(const char* game_id) { (void)game_id; }
WEAK void coverage_reset(void) { g_log.resets++; }
WEAK void coverage_set_identity(const char* sha, const char* module_id, const char* program_digest,
                                const char* mapper) {
  copy(g_log.image_sha256, sizeof g_log.image_sha256, sha);
  copy(g_log.module_id, sizeof g_log.module_id, module_id);
  copy(g_log.program_digest, sizeof g_log.program_digest, program_digest);
  copy(g_log.mapper, sizeof g_log.mapper, mapper);
}
WEAK void coverage_set_generation_digest(const char* digest) {
  copy(g_log.generation_digest, sizeof g_log.generation_digest, digest);
}
WEAK void coverage_frame_upkeep(void) {}
