#include "launcher/pages/completions.h"

#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/save_import.h"
#include "launcher/model/saves.h"
#include "launcher/pages/mod_commit_job.h"

FilePickerResult completion_set_game_image(LauncherModel* model) {
  return [model](const char* path) {
    if (path) launcher_set_game_image(model, path);
  };
}

FilePickerResult completion_set_required_image(LauncherModel* model, int index) {
  return [model, index](const char* path) {
    if (path) launcher_set_required_image(model, index, path);
  };
}

FilePickerResult completion_prepare_system_media(LauncherModel* model) {
  return [model](const char* path) {
    if (path) launcher_prepare_system_media(model, path);
  };
}

FilePickerResult completion_preview_save_import(LauncherModel* model, int index) {
  return [model, index](const char* path) {
    if (path && !launcher_job_running()) launcher_preview_save_import(model, index, path);
  };
}

FilePickerResult completion_set_disc_path(LauncherModel* model, int slot) {
  return [model, slot](const char* path) {
    if (path) launcher_set_disc_path(model, slot, path);
  };
}

FilePickerResult completion_set_rom_patch(LauncherModel* model) {
  return [model](const char* path) {
    if (path) launcher_set_rom_patch(model, path);
  };
}
