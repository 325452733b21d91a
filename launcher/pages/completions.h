/* The picker completions: one row per page request that asks for a path.
 * Each row is a continuation that captures copies of what it needs (the
 * model pointer, an index) and hands a chosen path to exactly one model
 * operation; called with null (a cancel) it does nothing. Add a row here
 * for every new picker. */
#ifndef QUILLON_LAUNCHER_PAGES_COMPLETIONS_H
#define QUILLON_LAUNCHER_PAGES_COMPLETIONS_H

#include <stdint.h>

#include "launcher/content/cartridge_provider.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/record/launcher_model.h"
#include "launcher/model/peripherals.h"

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

/* Memory cards: memcard_browse_new's browse (launcher_set_card_path) and
 * new (launcher_create_card); draw_host_card_slot's open
 * (launcher_open_host_card) and create (launcher_set_host_card, mode 1). */
FilePickerResult completion_set_card_path(LauncherModel* model, int slot);
FilePickerResult completion_create_card(LauncherModel* model, int slot);
FilePickerResult completion_open_host_card(LauncherModel* model, int slot);
FilePickerResult completion_create_host_card(LauncherModel* model, int slot);
/* pak_body_transfer: launcher_set_tpak_cartridge and launcher_set_tpak_save. */
FilePickerResult completion_set_tpak_cartridge(LauncherModel* model, int port);
FilePickerResult completion_set_tpak_save(LauncherModel* model, int port);
/* pak_body_transfer's library cartridge: a path the library accepts for the
 * entry becomes the port's cartridge; a refused one, or a cancel, empties
 * the port (kind 1), a refusal with the library's status text or "That
 * file is not this cartridge." as the port's message. */
FilePickerResult completion_library_cartridge(LauncherModel* model, int port, const CartridgeProvider* library,
                                              int entry);
/* draw_cartridge_library: the library's set cartridge and set battery save. */
FilePickerResult completion_library_set_cartridge(const CartridgeProvider* library, int entry);
FilePickerResult completion_library_set_save(const CartridgeProvider* library);
/* request_bios_picker: launcher_choose_bios. */
FilePickerResult completion_choose_bios(LauncherModel* model);
/* request_peripheral_image: the path as the copied configuration's image
 * and launcher_attach_peripheral; a path of 1,024 characters or more sets
 * the row's message "The image path is too long." instead. */
FilePickerResult completion_attach_peripheral(LauncherModel* model, int row, const RecompLauncherCPeripheralConfig& config);
/* draw_kb_load_file_button: load_keyboard_profile_file for the player
 * (0-based), its result shown by the keyboard-profile notices. */
FilePickerResult completion_load_keyboard_profile(LauncherModel* model, int player);
/* content_pick of a content type that starts at once: the path (1,024
 * characters or more: the content message "The selected path is too long
 * to import."), named from its last component, to
 * launcher_start_content_import in the custom content view. */
FilePickerResult completion_start_content_import(LauncherModel* model, const char* type_id, bool is_folder);

/* The mods pages' "Install": on_mod_package_picked with the provider. */
FilePickerResult completion_install_mod_package(LauncherModel* model, const struct RecompLauncherCModProvider* provider);

/* The save-import job's operation and error text, with the job (a
 * LauncherSaveJob) as the context: list mode imports the chosen file id,
 * otherwise the path; the provider's last error, else "The save operation
 * failed.". */
int32_t save_import_job_run(void* job, const char* path);
const char* save_import_job_error(void* job);

#endif
