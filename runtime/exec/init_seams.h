/* What start-up and the field loop call of the coverage capture, which
 * lands later: its default, its identity (image digest, module, program and
 * generation digests, mapper), its reset, its per-field upkeep and the
 * manifest written at exit. init_seams.c holds weak stand-ins that record
 * what they were given; the real capture replaces them at link time. */
#ifndef QUILLON_EXEC_INIT_SEAMS_H
#define QUILLON_EXEC_INIT_SEAMS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const char* (*CoverageFallbackReasonFn)(uint32_t address24, uint8_t mx);
typedef void (*CoverageManifestFn)(void);

void coverage_set_default(bool on);
void coverage_set_fallback_reason(CoverageFallbackReasonFn fn);
void coverage_set_manifest_writer(CoverageManifestFn fn);
/* Writes the coverage manifest of a game id. */
void coverage_write_manifest(const char* game_id);
void coverage_reset(void);
void coverage_set_identity(const char* image_sha256_hex, const char* module_id,
                           const char* program_digest, const char* mapper);
void coverage_set_generation_digest(const char* digest);
void coverage_frame_upkeep(void);

/* What the stand-ins were last given (tests). */
typedef struct CoverageSeamLog {
  int default_on;
  int resets;
  char image_sha256[65];
  char module_id[64];
  char program_digest[65];
  char mapper[16];
  char generation_digest[65];
  CoverageFallbackReasonFn fallback_reason;
  CoverageManifestFn manifest;
} CoverageSeamLog;
CoverageSeamLog* coverage_seam_log(void);

#ifdef __cplusplus
}
#endif

#endif
