/* The host's list of game images, for titles that need several. */
#include <cstring>

#include "launcher/model/game_images.h"
#include "launcher/model/identity.h"

namespace {

// Reads and updates the host's image list through a provider's callbacks, and joins it with the
// model's own check of the primary image. launcher_get_game_image is the single way in: it ends
// the texts, refuses unknown states and lowers a primary image that failed verification. The
// readiness test and both setters build on its answer, and refusals by the provider end up in
// media_error.
void terminate(char* text, size_t size) { text[size - 1] = 0; }

bool usable(const GameImageEntry& e) { return e.path[0] && e.state == 1; }

void note_refusal(LauncherModel* m) {
  const LauncherGameImageProvider* p = m->game_image_provider;
  const char* error = p->last_error ? p->last_error(p->user) : nullptr;
  launcher_copy_text(m->media_error, sizeof m->media_error,
                     error && error[0] ? error : "The game image was not accepted.");
}

}  // namespace

extern "C" {

int launcher_game_image_count(const LauncherModel* model) {
  const LauncherGameImageProvider* p = model ? model->game_image_provider : nullptr;
  // All three callbacks are required, and a count outside 1 to 8 is treated as 0 and not cut down
  // to 8.
  if (!p || !p->count || !p->get || !p->set) return 0;
  int n = p->count(p->user);
  return n >= 1 && n <= 8 ? n : 0;
}

bool launcher_get_game_image(const LauncherModel* model, int index, GameImageEntry* entry) {
  if (!entry || index < 0 || index >= launcher_game_image_count(model)) return false;
  const LauncherGameImageProvider* p = model->game_image_provider;
  std::memset(entry, 0, sizeof *entry);
  if (!p->get(p->user, index, entry)) return false;
  terminate(entry->name, sizeof entry->name);
  terminate(entry->path, sizeof entry->path);
  terminate(entry->message, sizeof entry->message);
  terminate(entry->further_text, sizeof entry->further_text);
  if (entry->state >= 3) return false;
  // The provider cannot know that identification rejected the primary image.
  if (entry->primary && entry->state == 1 && launcher_has_identity(model) && !launcher_image_verified(model)) {
    // State 1 is what usable() accepts, so changing it to 2 here also makes
    // launcher_game_images_ready fail.
    entry->state = 2;
    launcher_copy_text(entry->message, sizeof entry->message,
                       model->verdict_message[0] ? model->verdict_message
                                                 : "The primary game image could not be verified.");
  }
  return true;
}

// Without a provider there is nothing to wait for, but a provider with an empty or invalid list is
// not ready. Optional images may be unusable, yet each entry must still be readable.
bool launcher_game_images_ready(const LauncherModel* model) {
  if (!model || !model->game_image_provider) return true;
  int count = launcher_game_image_count(model);
  if (count == 0) return false;
  int primaries = 0;
  for (int i = 0; i < count; ++i) {
    GameImageEntry e;
    if (!launcher_get_game_image(model, i, &e)) return false;
    if (e.required || e.primary) {
      if (!usable(e)) return false;
      if (e.primary) ++primaries;
    }
  }
  // Exactly one primary is needed; two usable ones give 2 and block the start.
  return primaries == 1;
}

void launcher_set_required_image(LauncherModel* model, int index, const char* path) {
  GameImageEntry e;
  if (!model || !path || !launcher_get_game_image(model, index, &e)) return;
  // The primary image goes through the model, and the other images go straight to the provider.
  if (e.primary) {
    launcher_set_game_image(model, path);
    return;
  }
  const LauncherGameImageProvider* p = model->game_image_provider;
  model->media_error[0] = 0;
  if (!p->set(p->user, index, path)) note_refusal(model);
}

void launcher_offer_image_to_provider(LauncherModel* m) {
  const LauncherGameImageProvider* p = m ? m->game_image_provider : nullptr;
  if (!p || !p->set) return;
  int count = launcher_game_image_count(m);
  for (int i = 0; i < count; ++i) {
    GameImageEntry entry;
    if (!launcher_get_game_image(m, i, &entry) || !entry.primary) continue;
    bool same = std::strcmp(entry.path, m->game_image_path) == 0 && entry.state != 2;
    // An entry in state 0 is not lowered by launcher_get_game_image, so verification is tested
    // again here. The same path is offered anew when the model has checked the image and not
    // verified it.
    if (same && (!m->game_image_chosen || !launcher_has_identity(m) || launcher_image_verified(m))) return;
    if (!p->set(p->user, i, m->game_image_path)) note_refusal(m);
    return;
  }
}

}  // extern "C"
