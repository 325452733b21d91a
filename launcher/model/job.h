/* The prepare job: the one background slot of the process in which the
 * host's long actions run (generate, rebuild, build tools, FMV passes,
 * BIOS, mod resource and DLC import), with its progress and the results the
 * launcher's own thread takes once per frame. */
#ifndef QUILLON_LAUNCHER_MODEL_JOB_H
#define QUILLON_LAUNCHER_MODEL_JOB_H

#include <pthread.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum LauncherJobKind {
  LAUNCHER_JOB_PREPARE = 0,
  LAUNCHER_JOB_REBUILD = 1,
  LAUNCHER_JOB_TOOLCHAIN = 2,
  LAUNCHER_JOB_FMV_OPTIMIZE = 3,
  LAUNCHER_JOB_FMV_TIMING = 4,
  LAUNCHER_JOB_BIOS_PREPARE = 5,
  LAUNCHER_JOB_RESOURCE_IMPORT = 6,
  LAUNCHER_JOB_DLC_IMPORT = 7
} LauncherJobKind;

typedef struct LauncherPrepareJob {
  LauncherModel* model; /* owner; null once the result was taken */
  char source[512];
  char result[512];
  char error[640];
  char progress_text[256];
  char toolchain_zip[512];
  char package_id[96];
  char feature_id[96];
  char resource_id[96];
  char resource_path[1024];
  float progress; /* -1 indeterminate */
  int32_t kind;
  int32_t toolchain_mode; /* 0 check or zip, 1 download, 2 update */
  int32_t succeeded;
  int32_t done; /* written last, under the job mutex */
  int32_t progress_pending;
} LauncherPrepareJob;

/* The host forms behind the model's plain hook slots. */
typedef int32_t (*LauncherBiosPrepareFn)(const char* source, char* error, size_t error_size,
                                         LauncherProgressFn progress, void* progress_user);
typedef int32_t (*LauncherDlcImportFn)(void* user, const char* source, char* error, size_t error_size);
/* The mod provider's resource import, slot 35 (further[4]). */
typedef int32_t (*LauncherResourceImportFn)(void* ctx, const char* package_id, const char* feature_id,
                                            const char* resource_id, const char* resource_path,
                                            const char* game_path, LauncherProgressFn progress, void* progress_user,
                                            char* error, size_t error_size);
#define LAUNCHER_PROVIDER_RESOURCE_IMPORT 4

/* The thread start the job uses; tests put a failing one in. Null restores
 * pthread_create. */
typedef int (*LauncherThreadStartFn)(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*), void* arg);
void launcher_job_thread_start_set(LauncherThreadStartFn start);

/* Every starter: nothing while a job runs; the record filled, the model's
 * job fields set and (but for a resource import, whose thread the run loop
 * starts) the thread started. A null title or status leaves that text. */
void launcher_start_job(LauncherModel* model, int kind, const char* source, const char* title, const char* status);
/* The inputs of the build-tools and resource-import kinds. */
typedef struct LauncherJobInputs {
  int32_t toolchain_mode;
  const char* toolchain_zip;
  const char* package_id;
  const char* feature_id;
  const char* resource_id;
  const char* resource_path;
} LauncherJobInputs;
void launcher_start_job_with(LauncherModel* model, int kind, const char* source, const char* title,
                             const char* status, const LauncherJobInputs* inputs);
bool launcher_start_job_thread(LauncherModel* model);
void* launcher_job_thread(void* job);
void launcher_job_progress(void* job, const char* text, float fraction);
void launcher_poll_job(LauncherModel* model);
/* Whether the process-wide job is still owned by a model (run or untaken). */
bool launcher_job_owned(void);
/* The owner is forgotten when its model goes, so a late result is dropped. */
void launcher_job_release_model(LauncherModel* model);

void launcher_start_rebuild(LauncherModel* model);
void launcher_request_rebuild(LauncherModel* model);
void launcher_prepare_system_media(LauncherModel* model, const char* source);
void launcher_generate_and_rebuild(LauncherModel* model);
void launcher_generate_if_allowed(LauncherModel* model);
void launcher_rebuild_for_bios(LauncherModel* model);
void launcher_rebuild_for_bios_switch(LauncherModel* model);
void launcher_finish_setup(LauncherModel* model);
void launcher_start_bios_prepare(LauncherModel* model);
void launcher_request_fmv_optimize(LauncherModel* model);
void launcher_cancel_fmv_optimize(LauncherModel* model);
void launcher_start_fmv_optimize(LauncherModel* model);
void launcher_request_fmv_timing(LauncherModel* model);
void launcher_cancel_fmv_timing(LauncherModel* model);
void launcher_start_fmv_timing(LauncherModel* model);
void launcher_ensure_toolchain(LauncherModel* model);
bool launcher_toolchain_source_chosen(const LauncherModel* model);
void launcher_keep_current_toolchain(LauncherModel* model);
void launcher_import_mod_resource(LauncherModel* model, const char* package_id, const char* feature_id,
                                  const char* resource_id, const char* path);
void launcher_start_pending_resource_import(LauncherModel* model);
bool launcher_take_media_error(LauncherModel* model);
bool launcher_offers_generate(const LauncherModel* model);
bool launcher_bios_needs_build(const LauncherModel* model);
bool launcher_bios_can_prepare(const LauncherModel* model);
const char* launcher_bios_prepare_title(const LauncherModel* model);
const char* launcher_bios_prepare_text(const LauncherModel* model);
const char* launcher_bios_prepare_label(const LauncherModel* model);
const char* launcher_generate_blocker(const LauncherModel* model);
bool launcher_can_generate(const LauncherModel* model);
bool launcher_setup_complete(const LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
