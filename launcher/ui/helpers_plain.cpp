/*
 * Prepares text, paths and file filters for display and for file pickers without needing an ImGui
 * context.
 */
#include "launcher/ui/helpers_plain.h"

#include <filesystem>

#include "host/base/utf8_text.h"

// Explicitly ASCII: the C library's tolower follows the locale.
std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

// Works on the text alone, so the path need not exist.
std::string launcher_shown_path(const char* path) {
  if (!path || !path[0]) return "";
  return utf8_shown_string(std::filesystem::path(path).lexically_normal().c_str());
}

// The filter borrows its pointers, so the model or descriptor must outlive it. A model list with a
// zero count falls through to the descriptor.
void launcher_game_file_filters(FileFilterList* out, const LauncherModel* model, const SystemDescriptor* system) {
  if (!out) return;
  *out = FileFilterList{};
  if (model && model->file_filters && model->file_filter_count > 0) {
    out->patterns = static_cast<const char* const*>(model->file_filters);
    out->count = model->file_filter_count;
    out->label = model->file_filter_label;
  } else if (system && system->file_patterns && system->file_pattern_count > 0) {
    out->patterns = system->file_patterns;
    out->count = system->file_pattern_count;
    out->label = system->file_type_label;
  }
}
