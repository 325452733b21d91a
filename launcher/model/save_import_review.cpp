// The save-import review: the provider's source for an image, checked, and
// the user's way from a preview to an apply request.
#include "launcher/model/save_import.h"

#include "launcher/model/identity.h"

#include <cstring>

namespace {

template <size_t N>
bool terminated_inside(const char (&text)[N]) {
  // Looks for a zero byte within the array's N bytes only, so a name without a terminator is never
  // read past its end.
  return std::memchr(text, 0, N) != nullptr;
}

// The run loop takes a pending review only while nothing else happens.
bool refused(const LauncherModel* m) {
  return m->ingame_mode || m->job_running || m->launch_state != 0 || m->save_import_state != 0;
}

// The result points into the list the provider supplied, not into a copy. Listed ids are above 0,
// so an id of 0, meaning no choice yet, matches nothing.
const LauncherSaveImportFile* enabled_file(const SaveImportInfo& info, int32_t id) {
  for (int i = 0; i < info.file_count; ++i)
    if (info.files[i].enabled && info.files[i].id == id) return &info.files[i];
  return nullptr;
}

bool list_source(const LauncherModel* m, int source, SaveImportInfo& info) {
  return launcher_get_save_import_info(m, source, &info) && info.kind == LAUNCHER_SAVE_IMPORT_LIST &&
         info.file_count > 0;
}

void copy_message(LauncherModel* m, const char* text) {
  launcher_copy_text(m->save_import_message, sizeof m->save_import_message, text);
}

}  // namespace

extern "C" {

bool launcher_get_save_import_info(const LauncherModel* model, int source, SaveImportInfo* info) {
  if (!model || !info) return false;
  const LauncherSaveImportProvider* p = model->save_import_provider;
  // Both import hooks must exist although only get is called here; a source that could be shown
  // but not imported is treated as absent.
  if (!p || !p->get || !p->import_path || !p->import_file) return false;
  if (source < 0 || source >= launcher_game_image_count(model)) return false;
  std::memset(info, 0, sizeof *info);
  if (!p->get(p->user, source, info) || !info->available) return false;
  // The path and message sit in the caller's struct and can be terminated here. The file list is
  // const, so an unterminated name or description rejects the whole source instead.
  info->path[sizeof info->path - 1] = 0;
  info->message[sizeof info->message - 1] = 0;
  if (info->file_count < 0 || (info->file_count > 0 && !info->files)) return false;
  if (info->kind < 0 || info->kind > 3) return false;
  if (info->kind == LAUNCHER_SAVE_IMPORT_LIST && !info->path[0]) return false;
  for (int i = 0; i < info->file_count; ++i) {
    const LauncherSaveImportFile& f = info->files[i];
    if (f.id <= 0 || !terminated_inside(f.name) || !terminated_inside(f.description)) return false;
    // An id must name exactly one file, since the user's choice is stored as the id alone.
    for (int j = 0; j < i; ++j)
      if (info->files[j].id == f.id) return false;
  }
  return true;
}

void launcher_preview_save_import(LauncherModel* model, int source, const char* path) {
  if (!model || refused(model) || !path) return;
  SaveImportInfo info;
  if (!launcher_get_save_import_info(model, source, &info)) return;
  // A path as long as the buffer is refused too, as its terminator would not fit. Cutting it short
  // could name a different file.
  if (std::strlen(path) >= sizeof model->save_import_path) {
    model->save_import_source = source;
    copy_message(model, "The save path is too long.");
    return;
  }
  launcher_copy_text(model->save_import_path, sizeof model->save_import_path, path);
  model->save_import_source = source;
  // A path preview drops the file picked from a list earlier for this source. Choices are kept for
  // sources 0..7 only; the info check has already ruled out negative ones.
  if (source < 8) model->save_import_choices[source] = 0;
  model->save_import_awaiting_choice = 0;
  // An empty path is accepted and still requests the preview, with has_path at 0.
  model->save_import_has_path = path[0] ? 1 : 0;
  model->save_import_message[0] = 0;
  model->save_import_state = 1;
}

bool launcher_review_save_import(LauncherModel* model, int source) {
  if (!model || refused(model) || source < 0 || source >= 8) return false;
  SaveImportInfo info;
  if (!list_source(model, source, info)) return false;
  const int32_t chosen = model->save_import_choices[source];
  int32_t file_id = chosen;
  // With no choice yet (0) and an enabled file, the review opens with file id 0, which confirm
  // refuses until one is selected. A choice of 5 whose file is now disabled fails instead of
  // falling back to another file.
  if (!enabled_file(info, chosen)) {
    bool any_enabled = false;
    for (int i = 0; i < info.file_count; ++i) any_enabled = any_enabled || info.files[i].enabled;
    if (!any_enabled || chosen != 0) return false;
    file_id = 0;  // wait for the user's choice
  }
  model->save_import_source = source;
  model->save_import_file_id = file_id;
  launcher_copy_text(model->save_import_path, sizeof model->save_import_path, info.path);
  model->save_import_awaiting_choice = 1;
  model->save_import_message[0] = 0;
  return true;
}

bool launcher_select_save_import_file(LauncherModel* model, int source, int file_id) {
  // Only a pending import blocks a selection. Unlike a review, it is allowed during a job or a
  // game, since it just records the id.
  if (!model || model->save_import_state != 0 || source < 0 || source >= 8) return false;
  SaveImportInfo info;
  if (!launcher_get_save_import_info(model, source, &info) || info.kind != LAUNCHER_SAVE_IMPORT_LIST) return false;
  if (!enabled_file(info, file_id)) return false;
  model->save_import_choices[source] = file_id;
  if (model->save_import_awaiting_choice) model->save_import_file_id = file_id;
  return true;
}

void launcher_cancel_save_import(LauncherModel* model) {
  // The choice for the source is kept, so the next review opens with the same file.
  if (model) model->save_import_awaiting_choice = 0;
}

bool launcher_confirm_save_import(LauncherModel* model, int source) {
  if (!model || !model->save_import_awaiting_choice || model->save_import_file_id <= 0) return false;
  if (source < 0 || source >= 8 || source != model->save_import_source) return false;
  // A selection made for another source during the review also changes save_import_file_id. With
  // file 4 reviewed for source 1 and file 7 then picked for source 2, confirming source 1 compares
  // 7 with 4 and is refused.
  if (model->save_import_file_id != model->save_import_choices[source]) return false;
  SaveImportInfo info;
  if (!launcher_get_save_import_info(model, source, &info)) return false;
  // This must come before the review call, which overwrites save_import_path with the current path
  // and would make the two equal.
  if (std::strcmp(info.path, model->save_import_path) != 0) return false;
  // Running the review again checks that the launcher is idle and the file still enabled. It sets
  // the awaiting flag, so the flag is cleared only afterwards.
  if (!launcher_review_save_import(model, source)) return false;
  model->save_import_awaiting_choice = 0;
  model->save_import_state = 2;
  model->save_import_has_path = 1;
  return true;
}

void launcher_auto_choose_save_file(LauncherModel* model, int source, bool enabled) {
  if (!model || !enabled || source < 0 || source >= 8) return;
  SaveImportInfo info;
  if (!launcher_get_save_import_info(model, source, &info) || info.kind != LAUNCHER_SAVE_IMPORT_LIST) return;
  int enabled_count = 0;
  int32_t only = 0;
  for (int i = 0; i < info.file_count; ++i)
    if (info.files[i].enabled) ++enabled_count, only = info.files[i].id;
  // Only a single enabled file is chosen for the user: with file 3 disabled and 5 enabled it takes
  // 5, and with both enabled it leaves the choice alone.
  if (enabled_count == 1) launcher_select_save_import_file(model, source, only);
  if (model->save_import_has_path && model->save_import_source == source) launcher_review_save_import(model, source);
}

}  // extern "C"
