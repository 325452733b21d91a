/* The primary game image: setting it, hashing and judging it against the
 * title's expectations and known dumps, and the texts the pages show. */
#ifndef QUILLON_LAUNCHER_MODEL_IDENTITY_H
#define QUILLON_LAUNCHER_MODEL_IDENTITY_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Files above this size are not read: no console image of this launcher is
 * that large, and hosts with larger images supply the read_image hook. */
#define LAUNCHER_IMAGE_READ_LIMIT (512ull * 1024 * 1024)

void launcher_set_game_image(LauncherModel* model, const char* path);
void launcher_identify_image(LauncherModel* model, const uint8_t* data, size_t size);
void launcher_format_requirement(const LauncherModel* model, char* out, size_t size);
void launcher_format_media_status(const LauncherModel* model, char* out, size_t size);
size_t launcher_format_media_details(const LauncherModel* model, char* out, size_t size);
bool launcher_has_identity(const LauncherModel* model);
bool launcher_image_verified(const LauncherModel* model);
/* The chosen file is no image at all (an archive, or unreadable), whatever
 * the title expects of its image. */
bool launcher_image_not_an_image(const LauncherModel* model);
char* launcher_game_image_path(LauncherModel* model);
const char* launcher_game_path(const LauncherModel* model);

int launcher_game_image_count(const LauncherModel* model);
bool launcher_get_game_image(const LauncherModel* model, int index, GameImageEntry* entry);
bool launcher_game_images_ready(const LauncherModel* model);
void launcher_set_required_image(LauncherModel* model, int index, const char* path);

bool launcher_is_sbi_path(const char* text);
bool launcher_text_equal_nocase(const char* computed, const char* expected);
void launcher_append_format(char* buffer, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int64_t launcher_stream_size(FILE* file);

/* What the image is called: the model's media word, or "ROM". */
const char* launcher_media_word(const LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif
