/* Custom content: the import of one content type (a picker when the type
 * needs a path, then the naming dialog or, for music, the importer at
 * once) and the "Custom Content" page with the import's status, the
 * provider's review questions and the installed packs. The launcher never
 * looks inside a pack; every change goes through the model's content
 * operations. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_CONTENT_CONTENT_REVIEW_H
#define QUILLON_LAUNCHER_CONTENT_CONTENT_REVIEW_H

#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "launcher/model/content_records.h"
#include "launcher/record/theme_palette.h"

/* The content picker's patterns: split at commas, each piece trimmed of
 * spaces and tabs, empty pieces dropped. */
std::vector<std::string> content_picker_patterns(const char* text);
/* A review field's patterns: split at commas as they stand; an empty piece
 * stays, a final comma adds none. */
std::vector<std::string> review_field_patterns(const char* text);
/* The name proposed for a picked path: the last component (a trailing
 * slash names the folder itself), without its extension for a file; else
 * "Custom content". */
std::string proposed_content_name(const char* path, bool folder);
/* The type id is one of the soundtrack provider's two music types. */
bool content_type_is_music(const LauncherModel* model, const char* type_id);

/* Starts an import of the type: at once for a type that needs no path,
 * else through a picker whose answer goes to content_pick_chosen. */
void content_pick(LauncherModel* model, const RecompLauncherCCustomContentType& type);
/* The picker's answer: a usable path becomes the pending import with its
 * proposed name; music starts importing at once, other content opens the
 * naming dialog. */
void content_pick_chosen(LauncherModel* model, const char* type_id, bool folder, bool music, const char* path);

/* The "Custom Content" page (nothing without installed-content support). */
void draw_content_review(LauncherModel* model, const LauncherTheme* theme);
/* The "Import custom content" naming dialog, while the model's flag is set. */
void draw_content_name_dialog(LauncherModel* model, const LauncherTheme* theme);

#endif
