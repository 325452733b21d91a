// The import's start: the picker request a content type asks for, and what
// its answer leaves in the model.
#include <cstring>

#include "launcher/content/pickers/file_picker.h"
#include "launcher/content/review/content_review.h"
#include "launcher/model/gate.h"
#include "launcher/model/save_import.h"

namespace {

constexpr size_t kPathLimit = 1024;

// A null on either side is no match, so a provider that leaves a music type unset matches nothing.
bool same_id(const char* wanted, const char* id) { return wanted && id && std::strcmp(wanted, id) == 0; }

}  // namespace

// Splits with review_field_patterns, then trims. "*.zip, *.7z ,," arrives as "*.zip", " *.7z " and
// an empty piece, and leaves as "*.zip" and "*.7z".
std::vector<std::string> content_picker_patterns(const char* text) {
  std::vector<std::string> out;
  for (const std::string& piece : review_field_patterns(text)) {
    const size_t first = piece.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    const size_t last = piece.find_last_not_of(" \t");
    out.push_back(piece.substr(first, last - first + 1));
  }
  return out;
}

std::vector<std::string> review_field_patterns(const char* text) {
  std::vector<std::string> out;
  if (!text || !*text) return out;
  const char* start = text;
  for (const char* c = text;; ++c) {
    if (*c != ',' && *c) continue;
    // A comma ends a piece even if it is empty, while the terminator ends one only when characters
    // are pending. So "a,,b," gives "a", an empty piece and "b".
    if (*c || c != start) out.emplace_back(start, c);
    if (!*c) break;
    start = c + 1;
  }
  return out;
}

// Only one trailing slash is removed, and only the last extension: the file "/x/pack.tar.gz"
// becomes "pack.tar", while the folder "/x/Pack.v2/" stays "Pack.v2". A leading dot does not start
// an extension, so ".zip" keeps its name. The path "/" leaves nothing and takes the default.
std::string proposed_content_name(const char* path, bool folder) {
  std::string p = path ? path : "";
  if (!p.empty() && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (!folder) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
  }
  return name.empty() ? "Custom content" : name;
}

bool content_type_is_music(const LauncherModel* model, const char* type_id) {
  const LauncherSoundtrackProvider* s = model ? model->soundtrack_provider : nullptr;
  return s && (same_id(s->music_pack_type, type_id) || same_id(s->music_folder_type, type_id));
}

void content_pick(LauncherModel* model, const RecompLauncherCCustomContentType& type) {
  if (!model) return;
  if (type.no_path) {
    // The page is selected before the import starts, since that is where its status and any review
    // are drawn.
    launcher_set_view(model, LAUNCHER_VIEW_CUSTOM_CONTENT);
    launcher_start_content_import(model, type.id, "", "");
    return;
  }
  const bool folder = type.is_folder != 0;
  const bool music = content_type_is_music(model, type.id);
  FilePickerRequest request;
  request.kind = folder ? FILE_PICKER_FOLDER : FILE_PICKER_OPEN;
  if (music)
    request.title = folder ? "Import music folder" : "Import music pack";
  else
    request.title = folder ? "Import custom content folder" : "Import custom content";
  request.filter_label = type.filter_label;
  request.patterns = content_picker_patterns(type.patterns);
  // The id is copied because the answer may come after the caller's type is gone; the page passes
  // one from a local struct. The model is captured as a plain pointer and must outlive the
  // request.
  const std::string id = type.id;
  request.on_result = [model, id, folder, music](const char* path) {
    content_pick_chosen(model, id.c_str(), folder, music, path);
  };
  request_file_picker(model, request);
}

void content_pick_chosen(LauncherModel* model, const char* type_id, bool folder, bool music, const char* path) {
  // A null or empty answer changes nothing: earlier pending values and the page message stay as
  // they were.
  if (!model || !path || !*path) return;
  // The limit includes the terminator: 1023 characters pass, 1024 are refused with a message
  // before any pending field is written.
  if (std::strlen(path) >= kPathLimit) {
    launcher_copy_text(model->content_message, sizeof model->content_message,
                       "The selected path is too long to import.");
    return;
  }
  launcher_copy_text(model->content_pending_type, sizeof model->content_pending_type, type_id);
  launcher_copy_text(model->content_pending_path, sizeof model->content_pending_path, path);
  launcher_copy_text(model->content_pending_name, sizeof model->content_pending_name,
                     proposed_content_name(path, folder).c_str());
  // Clears an older refusal, which the naming dialog would otherwise show under the new path.
  model->content_message[0] = 0;
  if (music) {
    launcher_set_view(model, LAUNCHER_VIEW_CUSTOM_CONTENT);
    launcher_start_content_import(model, model->content_pending_type, model->content_pending_path,
                                  model->content_pending_name);
  } else {
    // No import starts here; the flag makes draw_content_name_dialog open the popup, and its
    // Import button reads the pending fields.
    model->content_naming_open = 1;
  }
}
