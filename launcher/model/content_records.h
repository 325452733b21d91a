/* The host's custom-content provider and the records it fills. Every text
 * is terminated inside its field once the launcher has taken it. */
#ifndef QUILLON_LAUNCHER_MODEL_CONTENT_RECORDS_H
#define QUILLON_LAUNCHER_MODEL_CONTENT_RECORDS_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RecompLauncherCCustomContentType {
  char id[96];
  char name[128];
  char description[512];
  char patterns[128];
  char filter_label[128];
  int32_t is_folder;
  int32_t no_path; /* the importer needs no file or folder */
} RecompLauncherCCustomContentType;

typedef struct RecompLauncherCCustomContentItem {
  char id[96];
  char name[128];
  char kind_label[96];
  char description[512];
  char details[1024];
  char status[256];
  int32_t status_is_warning;
  char warning[128];
  char warning_details[1024];
  int32_t removable;
} RecompLauncherCCustomContentItem;

typedef struct RecompLauncherCCustomContentReviewField {
  char key[96];
  char label[128];
  char help[512];
  char default_value[256];
  int32_t kind; /* 1 choice, 2 path, else text */
  int32_t choice_count;
  char default_path[1024];
  char patterns[128];
  char filter_label[128];
} RecompLauncherCCustomContentReviewField;

typedef struct RecompLauncherCCustomContentReviewChoice {
  char value[256];
  char label[256];
} RecompLauncherCCustomContentReviewChoice;

typedef struct RecompLauncherCCustomContentReviewAnswer {
  char key[96];
  char value[256];
  char path[1024];
} RecompLauncherCCustomContentReviewAnswer;

/* Operations answer non-zero on success; every one may be absent. */
typedef struct LauncherContentProvider {
  void* user;
  const char* description;
  int32_t (*type_count)(void* user);
  int32_t (*type_get)(void* user, int32_t index, RecompLauncherCCustomContentType* out);
  int32_t (*installed_count)(void* user);
  int32_t (*installed_get)(void* user, int32_t index, RecompLauncherCCustomContentItem* out);
  int32_t (*start_import)(void* user, const char* type_id, const char* path, const char* game_image_path,
                          const char* name);
  int32_t (*import_status)(void* user, LauncherContentImportStatus* out);
  int32_t (*open_folder)(void* user, const char* content_id);
  const char* (*last_error)(void* user);
  int32_t (*review_field_count)(void* user);
  int32_t (*review_field_get)(void* user, int32_t index, RecompLauncherCCustomContentReviewField* out);
  int32_t (*review_choice_get)(void* user, const char* field_key, int32_t index,
                               RecompLauncherCCustomContentReviewChoice* out);
  int32_t (*review_submit)(void* user, const RecompLauncherCCustomContentReviewAnswer* answers, int32_t count);
  int32_t (*review_cancel)(void* user);
  int32_t (*remove)(void* user, const RecompLauncherCCustomContentItem* item);
  int32_t (*imported_game_image)(void* user, char* path, size_t size);
} LauncherContentProvider;

/* One installed MSU-1 soundtrack pack. */
typedef struct LauncherSoundtrackPack {
  char id[96];
  char name[128];
} LauncherSoundtrackPack;

/* The host's table of installed soundtrack packs. */
typedef struct LauncherSoundtrackProvider {
  void* user;
  int32_t (*count)(void* user);
  int32_t (*get)(void* user, int32_t index, LauncherSoundtrackPack* out);
  const char* (*current)(void* user);
  void (*select)(void* user, const char* id); /* empty: the game's own music */
  const char* note;
  const char* music_pack_type;   /* content type ids that are music content */
  const char* music_folder_type;
} LauncherSoundtrackProvider;
typedef LauncherSoundtrackProvider SoundtrackProvider;

#ifdef __cplusplus
}
#endif

#endif
