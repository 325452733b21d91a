/*
 * Takes picked paths into the model: a save path is recorded as pending, while a disc path fills
 * its slot directly or, for an SBI file, through the host's hook, and a change to the selected
 * slot is passed on as the game image.
 */
#include "launcher/model/picked_media.h"

#include <cstring>

#include "launcher/model/identity.h"
#include "launcher/model/media_files.h"

extern "C" {

// Answers false for every index, with the caller's record zeroed so that no stale field is read.
bool launcher_get_save_import_info(const LauncherModel*, int, SaveImportInfo* info) {
  if (info) std::memset(info, 0, sizeof *info);
  return false;
}

void launcher_preview_save_import(LauncherModel* model, int index, const char* path) {
  if (!model || model->job_running) return;
  const char* p = path ? path : "";
  // Checked before anything is recorded, so a refused path leaves the earlier source, path and
  // pending flag in place.
  if (std::strlen(p) >= sizeof model->save_import_path) {
    launcher_copy_text(model->save_message, sizeof model->save_message, "The save path is too long.");
    return;
  }
  model->save_import_source = index;
  launcher_copy_text(model->save_import_path, sizeof model->save_import_path, p);
  // An empty path withdraws the pending import.
  model->save_import_pending = *p ? 1 : 0;
}

void launcher_set_disc_path(LauncherModel* model, int slot, const char* path) {
  if (!model || slot < 0 || slot >= model->disc_slot_count) return;
  LauncherModel* m = model;
  const char* p = path ? path : "";
  if (launcher_is_sbi_path(p)) {
    m->media_error[0] = 0;
    // An SBI file accompanies a disc, so the slot must already resolve to an image.
    const char* image = launcher_disc_path(m, slot);
    if (!image || !*image || !m->sbi_hook) {
      launcher_copy_text(m->media_error, sizeof m->media_error,
                         "Select a supported disc first, then select its matching SBI file.");
      return;
    }
    char out[LAUNCHER_IMAGE_PATH] = {0};
    // On failure the slot keeps its disc, and the hook has had media_error for its own message.
    if (!m->sbi_hook(m->sbi_user, image, p, out, sizeof out, m->media_error, sizeof m->media_error)) return;
    out[sizeof out - 1] = 0;
    // The slot receives the path the hook wrote, not that of the SBI file.
    launcher_copy_text(m->disc_slot_paths[slot], sizeof m->disc_slot_paths[slot], out);
  } else {
    launcher_copy_text(m->disc_slot_paths[slot], sizeof m->disc_slot_paths[slot], p);
  }
  // Asks for the slot's path again instead of passing p, because an empty slot falls back to the
  // host's default.
  if (slot == m->selected_disc) launcher_set_game_image(m, launcher_disc_path(m, slot));
}

}  // extern "C"
