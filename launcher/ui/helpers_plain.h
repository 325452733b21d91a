/* The helper layer's parts without Dear ImGui, which the file pickers and
 * the content listings share with the pages. */
#ifndef QUILLON_LAUNCHER_UI_HELPERS_PLAIN_H
#define QUILLON_LAUNCHER_UI_HELPERS_PLAIN_H

#include <stdint.h>

#include <string>

#include "launcher/record/launcher_model.h"

/* ASCII letters folded to lower case; other bytes (UTF-8 included) kept. */
std::string ascii_lower(std::string text);

/* A path as a page shows it: lexically normal ("/a/b/../c.sfc" reads
 * "/a/c.sfc"; "." parts and doubled separators go), never resolved on disk,
 * so a link on the way may make it differ from where the file is opened,
 * and each byte that starts no UTF-8 character shown as U+FFFD (the GUI
 * would swallow the bytes after it). The model keeps the path as
 * given for opening. Empty for a null path. */
std::string launcher_shown_path(const char* path);

/* The filter set handed to a file picker; all zero: no filter. */
struct FileFilterList {
  const char* const* patterns;
  int32_t count;
  const char* label;
};
/* The model's game-file pattern list and label when it has entries, else
 * the descriptor's patterns and file-type label, else the zero list. Model
 * and descriptor may be null. */
void launcher_game_file_filters(FileFilterList* out, const LauncherModel* model, const SystemDescriptor* system);

#endif
