// The content review's "Browse..." row of the completion table.
#include <cstring>
#include <string>

#include "launcher/model/save_import.h"
#include "launcher/pages/completions.h"

FilePickerResult completion_set_review_path(LauncherModel* model, const char* key) {
  return [model, key = std::string(key ? key : "")](const char* path) {
    if (!path || !model) return;
    // The built-in browser answers in a later frame: the review may be gone.
    auto* answers = static_cast<RecompLauncherCCustomContentReviewAnswer*>(model->content_review_answers);
    for (int i = 0; answers && i < model->content_review_count; ++i) {
      if (key != answers[i].key) continue;
      if (std::strlen(path) >= sizeof answers[i].path)
        launcher_copy_text(model->content_message, sizeof model->content_message, "The selected path is too long.");
      else
        launcher_copy_text(answers[i].path, sizeof answers[i].path, path);
      return;
    }
  };
}
