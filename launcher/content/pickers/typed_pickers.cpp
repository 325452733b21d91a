/*
 * Builds a FilePickerRequest for each kind of choice and hands it on: title, patterns, label and
 * start path go in first, the continuation that receives the result next, and the finished request
 * is passed over last. The game image and disc slot pickers share make_game_file_picker_request,
 * which leaves the continuation for its caller to set. The game image source and save import
 * pickers go through run, which can pick the built-in browser; the others go straight to the
 * common request functions.
 */
#include "launcher/content/pickers/typed_pickers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/model/identity.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/save_import.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/pages/completions.h"
#include "launcher/ui/helpers_plain.h"

namespace {

// The request gets strings of its own, so the caller's array need only live until this returns. A
// null array gives an empty list whatever the count, and null entries are skipped, so the result
// can be shorter than count.
std::vector<std::string> pattern_copies(const char* const* patterns, int count) {
  std::vector<std::string> out;
  for (int i = 0; patterns && i < count; ++i)
    if (patterns[i]) out.emplace_back(patterns[i]);
  return out;
}

// The error_code overload turns a failed lookup, such as a missing folder, into false instead of
// an exception. Null and empty paths are refused before a path object is made from them.
bool regular_file(const char* path) {
  std::error_code ec;
  return path && *path && std::filesystem::is_regular_file(path, ec);
}

void run(LauncherModel* model, FilePickerRequest& request, bool builtin) {
  if (builtin)
    open_builtin_file_browser(model, request);
  else
    request_file_picker(model, request);
}

}  // namespace

std::string game_file_start_path(const LauncherModel* model) {
  if (model && regular_file(model->game_image_path)) return model->game_image_path;
  // getenv gives null for an unset variable, which regular_file takes as no file.
  const char* hint = std::getenv("RECOMP_DISC_HINT");
  if (regular_file(hint)) return hint;
  return std::string();
}

FilePickerRequest make_game_file_picker_request(LauncherModel* model, const char* title,
                                                const char* const* patterns, int count, const char* label,
                                                bool inline_in_wizard) {
  FilePickerRequest r;
  r.kind = FILE_PICKER_OPEN;
  r.title = title && *title ? title : "Select game file";
  if (count >= 1 && patterns) r.patterns = pattern_copies(patterns, count);
  if (label) r.filter_label = label;
  r.start_path = game_file_start_path(model);
  r.inline_in_wizard = inline_in_wizard;
  return r;
}

void request_rom_picker(LauncherModel* model, const char* title, const char* const* patterns, int count,
                        const char* label, bool inline_in_wizard) {
  FilePickerRequest r = make_game_file_picker_request(model, title, patterns, count, label, inline_in_wizard);
  r.on_result = completion_set_game_image(model);
  request_file_picker(model, r);
}

void request_system_rom_picker(LauncherModel* model) {
  char title[64];
  std::snprintf(title, sizeof title, "Select %s", launcher_media_word(model));
  FileFilterList f;
  launcher_game_file_filters(&f, model, model ? model->system : nullptr);
  // Without usable patterns the filter's label is dropped as well, so no label stands over an
  // unfiltered list.
  if (f.patterns && f.count > 0)
    request_rom_picker(model, title, f.patterns, f.count, f.label, false);
  else
    request_rom_picker(model, title, nullptr, 0, nullptr, false);
}

void request_rom_source_picker(LauncherModel* model, int index, bool builtin) {
  GameImageEntry entry{};
  // An index without an entry ends here, before any picker can open.
  if (!launcher_get_game_image(model, index, &entry)) return;
  FilePickerRequest r;
  if (entry.primary) {
    FileFilterList f;
    launcher_game_file_filters(&f, model, model ? model->system : nullptr);
    // An entry's own patterns replace the system's filter as a whole, label included: an entry
    // with patterns but a null label gets no label rather than the system's.
    if (entry.patterns && entry.pattern_count > 0) f = {entry.patterns, entry.pattern_count, entry.filter_label};
    const std::string title =
        std::string("Select ") + launcher_media_word(model) + (model && model->sbi_hook ? " / SBI" : "");
    r = make_game_file_picker_request(model, title.c_str(), f.patterns, f.count, f.label, false);
    r.on_result = completion_set_game_image(model);
  } else {
    const std::string title = entry.name[0] ? std::string("Select ") + entry.name : "Select game image";
    r = make_game_file_picker_request(model, title.c_str(), entry.patterns, entry.pattern_count, entry.filter_label,
                                      false);
    // The entry's current path replaces the game file start path set just above, which belongs to
    // the primary image.
    if (entry.path[0]) r.start_path = entry.path;
    // The index travels with the continuation, so the result goes to the entry the picker was
    // opened for.
    r.on_result = completion_set_required_image(model, index);
  }
  run(model, r, builtin);
}

void request_system_media(LauncherModel* model, bool folder) {
  FilePickerRequest r;
  if (folder) {
    r.kind = FILE_PICKER_FOLDER;
    r.title = "Select extracted system folder";
  } else {
    r.kind = FILE_PICKER_OPEN;
    r.title = "Select system NAND backup";
    // A system without file filters leaves the pattern list empty; the label is still set below.
    if (model && model->file_filters && model->file_filter_count > 0)
      r.patterns = pattern_copies(static_cast<const char* const*>(model->file_filters), model->file_filter_count);
    r.filter_label = model && model->file_filter_label ? model->file_filter_label : "System backup";
  }
  // A file and a folder end in the same continuation, which is given no sign of which one was
  // asked for.
  r.on_result = completion_prepare_system_media(model);
  request_file_picker(model, r);
}

void request_save_import_picker(LauncherModel* model, int index, bool builtin) {
  // Tested before the source is looked up, so a running job keeps the picker from opening at all.
  if (launcher_job_running()) return;
  SaveImportInfo info{};
  if (!launcher_get_save_import_info(model, index, &info)) return;
  FilePickerRequest r;
  r.kind = FILE_PICKER_OPEN;
  r.title = "Choose a native save";
  // The source names a suggested path but no patterns of its own.
  r.start_path = info.path;
  r.on_result = completion_preview_save_import(model, index);
  run(model, r, builtin);
}

void request_disc_slot_picker(LauncherModel* model, int slot, const char* title, const char* const* patterns,
                              int count, const char* label, bool inline_in_wizard) {
  FilePickerRequest r = make_game_file_picker_request(model, title, patterns, count, label, inline_in_wizard);
  r.on_result = completion_set_disc_path(model, slot);
  request_file_picker(model, r);
}

void request_setup_disc_slot_picker(LauncherModel* model, int slot, const char* slot_label) {
  // pattern_copies reads as many entries as the call below passes, so that 6 has to change
  // together with this array.
  static const char* const kDiscPatterns[6] = {"*.cue", "*.bin", "*.img", "*.iso", "*.car", "*.chd"};
  char title[96];
  std::snprintf(title, sizeof title, "Select %s (.cue/.bin/.car/.chd)", slot_label ? slot_label : "");
  request_disc_slot_picker(model, slot, title, kDiscPatterns, 6, "Disc image (.cue .bin .img .iso .car .chd)", true);
}

void request_rom_patch_picker(LauncherModel* model) {
  request_open_file_picker(model, "Select ROM patch", {"*.ips", "*.ips32", "*.bps"}, "ROM patches",
                           completion_set_rom_patch(model));
}
