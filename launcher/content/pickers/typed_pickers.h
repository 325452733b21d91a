/* The typed pickers: one wish of the user (the game image, a further
 * required image, a system backup, a native save, a disc slot, a ROM
 * patch) turned into a picker request whose continuation hands the chosen
 * path to the one model operation that takes it. They keep no state; the
 * continuations hold copies of the model pointer and the index. */
#ifndef QUILLON_LAUNCHER_CONTENT_TYPED_PICKERS_H
#define QUILLON_LAUNCHER_CONTENT_TYPED_PICKERS_H

#include <string>

#include "launcher/content/pickers/file_picker.h"
#include "launcher/record/launcher_model.h"

/* The model's game image when it is an existing regular file, else a
 * RECOMP_DISC_HINT that is one, else empty. */
std::string game_file_start_path(const LauncherModel* model);

/* An open request for a game file: the title or "Select game file", the
 * non-null entries among the first count patterns, the label (also without
 * patterns), the game-file start path; no continuation. Model may be null. */
FilePickerRequest make_game_file_picker_request(LauncherModel* model, const char* title,
                                                const char* const* patterns, int count, const char* label,
                                                bool inline_in_wizard);

void request_rom_picker(LauncherModel* model, const char* title, const char* const* patterns, int count,
                        const char* label, bool inline_in_wizard);
/* "Select <media word>" (63 characters at most) over the system's filters. */
void request_system_rom_picker(LauncherModel* model);
/* Game image entry index, in the built-in browser or through the front door;
 * nothing for an index the model does not describe. */
void request_rom_source_picker(LauncherModel* model, int index, bool builtin);
/* A NAND backup file, or (folder) an extracted system folder. */
void request_system_media(LauncherModel* model, bool folder);
/* Nothing while a launcher job runs or for a source the model does not
 * describe. */
void request_save_import_picker(LauncherModel* model, int index, bool builtin);
void request_disc_slot_picker(LauncherModel* model, int slot, const char* title, const char* const* patterns,
                              int count, const char* label, bool inline_in_wizard);
/* The setup wizard's disc row: "Select <label> (.cue/.bin/.car/.chd)" (95
 * characters at most) over the disc image patterns, drawn inline. */
void request_setup_disc_slot_picker(LauncherModel* model, int slot, const char* slot_label);
/* The ROM patch section's "Browse...": no start path, also when a patch is set. */
void request_rom_patch_picker(LauncherModel* model);

#endif
