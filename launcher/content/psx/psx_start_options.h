/* A PlayStation title's start options: the usable save-state slots of the
 * newest BIOS folder and game, and the recorded replays, each with whether
 * this build made it; and the choice handed to the game process through
 * PSX_LOAD_SLOT or PSX_REPLAY_FILE. */
#ifndef QUILLON_LAUNCHER_CONTENT_PSX_START_OPTIONS_H
#define QUILLON_LAUNCHER_CONTENT_PSX_START_OPTIONS_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
#include <string>
#include <vector>
extern "C" {
#endif

#define PSX_STATE_HEADER 36
#define PSX_THUMB_HEADER 12
#define PSX_KEPT_PER_KIND 24

typedef struct StartOptionScanInfo {
  int32_t build_hash_known;
  int32_t states_skipped; /* another BIOS folder or game than the newest state */
  int32_t states_dropped; /* beyond the first 24 */
  int32_t replays_dropped;
} StartOptionScanInfo;

#define PSX_ENV_VALUE 520

typedef struct PsxLaunchEnvEntry {
  const char* name;
  char value[PSX_ENV_VALUE];
} PsxLaunchEnvEntry;

typedef struct PsxLaunchEnv {
  PsxLaunchEnvEntry entries[2]; /* PSX_LOAD_SLOT, PSX_REPLAY_FILE */
} PsxLaunchEnv;

/* A state file's first bytes (at least 36 of them): "BXSP" and the build
 * hash at bytes 16-19. */
bool psx_state_header_ok(const uint8_t* data, size_t size, uint32_t* build_hash);
/* A thumbnail sidecar's first bytes (at least 12) for a file of
 * `file_size` bytes: "PSTH", width and height 1..512, all pixels present. */
bool psx_thumb_header_ok(const uint8_t* data, size_t size, uint64_t file_size, uint32_t* width, uint32_t* height);
/* The hash after PSX_OVERLAY_CODEGEN_HASH in a header text. */
int32_t parse_codegen_hash_text(const char* text, uint32_t* hash);
int32_t read_codegen_hash_file(const char* path, uint32_t* hash);
int32_t find_overlay_codegen_hash(const char* game_folder, uint32_t* hash);
bool compare_start_options(const StartOption* a, const StartOption* b);
int32_t scan_start_options(const char* saves_folder, const char* game_folder, StartOption* out, int32_t capacity,
                           StartOptionScanInfo* info);
void refresh_start_options(LauncherModel* model, const char* game_folder, const char* saves_folder);
void build_psx_launch_env(const LauncherModel* model, int suppress, PsxLaunchEnv* env);
/* Changes the process environment: call it only when no other thread runs
 * (after the launcher's run loop has returned, before the game starts). */
void apply_psx_launch_env(const LauncherModel* model, int suppress);

#ifdef __cplusplus
}
/* The regular files of a folder (links to regular files too), by name. */
std::vector<std::string> list_regular_files(const std::string& folder);
#endif

#endif
