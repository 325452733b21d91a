/* The picker completions: one row per page request that asks for a path.
 * Each row is a continuation that captures copies of what it needs (the
 * model pointer, an index) and hands a chosen path to exactly one model
 * operation; called with null (a cancel) it does nothing. Add a row here
 * for every new picker. */
#ifndef QUILLON_LAUNCHER_PAGES_COMPLETIONS_H
#define QUILLON_LAUNCHER_PAGES_COMPLETIONS_H

#include "launcher/content/file_picker.h"
#include "launcher/launcher_model.h"

/* request_rom_picker, request_rom_source_picker (primary image) and the
 * game panel's game image: launcher_set_game_image. */
FilePickerResult completion_set_game_image(LauncherModel* model);
/* request_rom_source_picker (a further image): launcher_set_required_image. */
FilePickerResult completion_set_required_image(LauncherModel* model, int index);
/* request_system_media: launcher_prepare_system_media. */
FilePickerResult completion_prepare_system_media(LauncherModel* model);
/* request_save_import_picker: launcher_preview_save_import, unless a
 * launcher job started before the path arrived (the built-in browser
 * answers in a later frame). */
FilePickerResult completion_preview_save_import(LauncherModel* model, int index);
/* request_disc_slot_picker: launcher_set_disc_path. */
FilePickerResult completion_set_disc_path(LauncherModel* model, int slot);
/* draw_rom_patch's "Browse...": launcher_set_rom_patch. */
FilePickerResult completion_set_rom_patch(LauncherModel* model);
/* draw_content_review's "Browse...": the review answer of that key gets the path. */
FilePickerResult completion_set_review_path(LauncherModel* model, const char* key);

#endif
