/* Saves made elsewhere brought in through the host's save-import provider
 * (with a choice among several saves and a review before they are applied),
 * and the custom-content import with its question-and-answer review. */
#ifndef QUILLON_LAUNCHER_MODEL_SAVE_IMPORT_H
#define QUILLON_LAUNCHER_MODEL_SAVE_IMPORT_H

#include "launcher/record/launcher_model.h"
#include "launcher/model/content_records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LauncherSaveImportFile {
  int32_t id; /* above 0, unique in the list */
  uint32_t enabled;
  char name[128];
  char description[256];
} LauncherSaveImportFile;

/* What the provider says about the save source of one game image. */
typedef struct SaveImportInfo {
  uint32_t available;
  int32_t kind; /* 0..3; 2 = choose one file from a list */
  int32_t further_word;
  char path[1024];
  char message[512];
  int32_t file_count;
  const LauncherSaveImportFile* files;
} SaveImportInfo;

#define LAUNCHER_SAVE_IMPORT_LIST 2

/* The host's save-import table. The imports run on the run loop's job. */
typedef struct LauncherSaveImportProvider {
  void* user;
  int32_t (*get)(void* user, int32_t image, SaveImportInfo* info);
  int32_t (*import_path)(void* user, int32_t image, const char* path);
  int32_t (*import_file)(void* user, int32_t image, int32_t file_id);
  const char* (*last_error)(void* user);
} LauncherSaveImportProvider;

bool launcher_get_save_import_info(const LauncherModel* model, int source, SaveImportInfo* info);
void launcher_preview_save_import(LauncherModel* model, int source, const char* path);
bool launcher_review_save_import(LauncherModel* model, int source);
bool launcher_select_save_import_file(LauncherModel* model, int source, int file_id);
void launcher_cancel_save_import(LauncherModel* model);
bool launcher_confirm_save_import(LauncherModel* model, int source);
void launcher_auto_choose_save_file(LauncherModel* model, int source, bool enabled);

bool launcher_has_custom_content(const LauncherModel* model);
bool launcher_has_content_review(const LauncherModel* model);
bool launcher_content_import_busy(const LauncherModel* model);
bool launcher_get_content_type(const LauncherModel* model, int index, RecompLauncherCCustomContentType* out);
bool launcher_get_installed_content(const LauncherModel* model, int index, RecompLauncherCCustomContentItem* out);
bool launcher_get_review_choice(const LauncherModel* model, const char* key, int index,
                                RecompLauncherCCustomContentReviewChoice* out);
bool launcher_start_content_import(LauncherModel* model, const char* type_id, const char* source,
                                   const char* option);
void launcher_poll_content_import(LauncherModel* model);
bool launcher_submit_content_review(LauncherModel* model);
bool launcher_cancel_content_review(LauncherModel* model);
bool launcher_open_content_folder(LauncherModel* model, const char* type_id);
void launcher_set_content_message(LauncherModel* model, const char* text);
void launcher_clear_content_review(LauncherModel* model);
/* The same, and a null model is fine: the launcher entry calls it once the
 * window has closed. */
void launcher_release_content_review(LauncherModel* model);
/* Installed soundtrack pack i of the host's soundtrack provider. */
bool launcher_get_soundtrack(const LauncherModel* model, int index, LauncherSoundtrackPack* out);

#ifdef __cplusplus
}
#endif

#endif
