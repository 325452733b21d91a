// The custom-content import: start, the status poll each frame, and the
// review whose questions the provider asks before it installs anything.
#include "launcher/model/save_import.h"

#include "launcher/model/identity.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Field = RecompLauncherCCustomContentReviewField;
using Answer = RecompLauncherCCustomContentReviewAnswer;

// A null model counts as one without a provider, so callers can guard against both with one test
// of this result.
const LauncherContentProvider* provider(const LauncherModel* m) { return m ? m->content_provider : nullptr; }

// The array is taken by reference, so its size comes from the type and a bare pointer does not
// compile. A full buffer loses its last character: "abcd" in a char[4] becomes "abc". A shorter
// string is unchanged.
template <size_t N>
void terminate(char (&text)[N]) {
  text[N - 1] = 0;
}

// Bounds both allocations in load_review and its pairwise key check, which at 256 fields makes at
// most 256 * 255 / 2 = 32640 comparisons.
constexpr int kMaxReviewItems = 256;

// Progress goes to -1 rather than 0, because 0 would read as a real percentage. State and progress
// are held twice, inside content_status and beside it, and must be written together.
void zero_status(LauncherModel* m) {
  std::memset(&m->content_status, 0, sizeof m->content_status);
  m->content_status.progress = -1;
  m->content_import_state = 0;
  m->content_import_progress = -1;
}

void set_status(LauncherModel* m, int32_t state, int32_t progress, const char* text) {
  // Zeroing first also empties the detail text of the status being replaced, which is not a
  // parameter here.
  zero_status(m);
  m->content_status.state = m->content_import_state = state;
  m->content_status.progress = m->content_import_progress = progress;
  launcher_copy_text(m->content_status.text, sizeof m->content_status.text, text);
}

// Allocates and reads the review; false when an item cannot be used.
bool load_review(LauncherModel* m, const LauncherContentProvider* p, int count) {
  // At least one element is requested, because calloc of zero may return null and would then pass
  // for a failed allocation. A review without fields therefore loads, with a count of 0.
  const size_t n = count > 0 ? (size_t)count : 1;
  auto* fields = static_cast<Field*>(std::calloc(n, sizeof(Field)));
  auto* answers = static_cast<Answer*>(std::calloc(n, sizeof(Answer)));
  // The model holds both arrays before anything can fail, so after a false return the caller's
  // launcher_clear_content_review frees them.
  m->content_review_fields = fields;
  m->content_review_answers = answers;
  if (!fields || !answers) return false;
  for (int i = 0; i < count; ++i) {
    Field& f = fields[i];
    if (!p->review_field_get(p->user, i, &f)) return false;
    terminate(f.key), terminate(f.label), terminate(f.help), terminate(f.default_value);
    terminate(f.default_path), terminate(f.patterns), terminate(f.filter_label);
    if (!f.key[0] || f.kind < 0 || f.kind > 2) return false;
    // Kind 1 needs a positive choice count and the hook that launcher_get_review_choice reads
    // through; otherwise the user would have nothing to pick from.
    if (f.kind == 1 && (f.choice_count <= 0 || !p->review_choice_get)) return false;
    // Keys must be unique, since an answer is tied to its field by the copied key.
    for (int j = 0; j < i; ++j)
      if (std::strcmp(fields[j].key, f.key) == 0) return false;
    // Each answer starts from its field's defaults, so questions left untouched are submitted with
    // the default value and path.
    launcher_copy_text(answers[i].key, sizeof answers[i].key, f.key);
    launcher_copy_text(answers[i].value, sizeof answers[i].value, f.default_value);
    launcher_copy_text(answers[i].path, sizeof answers[i].path, f.default_path);
  }
  // Set only after the last field has passed. launcher_submit_content_review tests the ready flag,
  // so a half-read review cannot be sent.
  m->content_review_count = count;
  m->content_review_ready = 1;
  return true;
}

// The provider must not be null here; launcher_start_content_import has checked it through
// launcher_has_custom_content. After a false return, out may hold the last entry read and must not
// be used.
bool find_type(const LauncherModel* m, const char* id, RecompLauncherCCustomContentType* out) {
  const LauncherContentProvider* p = provider(m);
  if (!p->type_count || !p->type_get) return false;
  const int count = p->type_count(p->user);
  for (int i = 0; i < count; ++i)
    if (launcher_get_content_type(m, i, out) && std::strcmp(out->id, id) == 0) return true;
  return false;
}

}  // namespace

extern "C" {

bool launcher_has_custom_content(const LauncherModel* model) {
  const LauncherContentProvider* p = provider(model);
  return p && p->installed_count && p->installed_get;
}

// Without review_submit or review_cancel an opened review could not be left, so all four hooks are
// required before one is loaded.
bool launcher_has_content_review(const LauncherModel* model) {
  const LauncherContentProvider* p = provider(model);
  return p && p->review_field_count && p->review_field_get && p->review_submit && p->review_cancel;
}

// State 1 is an import under way and state 4 one waiting for its review; both keep a second import
// from starting.
bool launcher_content_import_busy(const LauncherModel* model) {
  return provider(model) && (model->content_status.state == 1 || model->content_status.state == 4);
}

bool launcher_get_content_type(const LauncherModel* model, int index, RecompLauncherCCustomContentType* out) {
  const LauncherContentProvider* p = provider(model);
  if (!p || !p->type_get || !out) return false;
  // Fields the provider does not fill then read as zero or empty instead of the caller's old
  // memory.
  std::memset(out, 0, sizeof *out);
  if (!p->type_get(p->user, index, out)) return false;
  terminate(out->id), terminate(out->name), terminate(out->description), terminate(out->patterns);
  terminate(out->filter_label);
  return true;
}

bool launcher_get_installed_content(const LauncherModel* model, int index, RecompLauncherCCustomContentItem* out) {
  const LauncherContentProvider* p = provider(model);
  if (!p || !p->installed_get || !out) return false;
  std::memset(out, 0, sizeof *out);
  if (!p->installed_get(p->user, index, out)) return false;
  terminate(out->id), terminate(out->name), terminate(out->kind_label), terminate(out->description);
  terminate(out->details), terminate(out->status), terminate(out->warning), terminate(out->warning_details);
  return true;
}

bool launcher_get_review_choice(const LauncherModel* model, const char* key, int index,
                                RecompLauncherCCustomContentReviewChoice* out) {
  const LauncherContentProvider* p = provider(model);
  if (!p || !p->review_choice_get || !key || !out) return false;
  std::memset(out, 0, sizeof *out);
  if (!p->review_choice_get(p->user, key, index, out)) return false;
  terminate(out->value), terminate(out->label);
  return true;
}

void launcher_set_content_message(LauncherModel* model, const char* text) {
  if (!model) return;
  const LauncherContentProvider* p = provider(model);
  // The provider's own error wins and text is only the fallback. Messages that must appear as
  // written are copied into content_message directly instead.
  const char* error = p && p->last_error ? p->last_error(p->user) : nullptr;
  launcher_copy_text(model->content_message, sizeof model->content_message, error && error[0] ? error : text);
}

void launcher_clear_content_review(LauncherModel* model) {
  if (!model) return;
  // Freeing null does nothing and the pointers are nulled below, so a repeated call does no harm,
  // as when a state change follows a submit that already cleared the review.
  std::free(model->content_review_fields);
  std::free(model->content_review_answers);
  model->content_review_fields = nullptr;
  model->content_review_answers = nullptr;
  model->content_review_ready = 0;
  model->content_review_count = 0;
}

void launcher_release_content_review(LauncherModel* model) { launcher_clear_content_review(model); }

void launcher_poll_content_import(LauncherModel* model) {
  const LauncherContentProvider* p = provider(model);
  if (!p || !p->import_status) return;
  // Read into a local, so a failed call or an unknown state leaves the model's last good status in
  // place.
  LauncherContentImportStatus status = {};
  status.progress = -1;
  if (!p->import_status(p->user, &status)) {
    launcher_set_content_message(model, "Could not read import status.");
    return;
  }
  terminate(status.text), terminate(status.detail);
  // Progress is clamped to -1..100: a reported 140 becomes 100 and -7 becomes -1.
  if (status.progress < -1) status.progress = -1;
  if (status.progress > 100) status.progress = 100;
  if (status.state < 0 || status.state > 4) {
    launcher_set_content_message(model, "The importer returned an unknown status.");
    return;
  }
  const bool changed = status.state != model->content_status.state;
  model->content_status = status;
  model->content_import_state = status.state;
  model->content_import_progress = status.progress;
  // Text and progress have been refreshed by now, but the rest runs only on a change of state.
  // Reloading at each poll in state 4 would throw away the answers, and state 2 would set the game
  // image again and again.
  if (!changed) return;
  launcher_clear_content_review(model);
  if (status.state == 4 && launcher_has_content_review(model)) {
    const int count = p->review_field_count(p->user);
    // On either failure below the state stays 4 with the ready flag at 0, so the user can cancel
    // the import but not submit it.
    if (count > kMaxReviewItems) {
      launcher_copy_text(model->content_message, sizeof model->content_message,
                         "Too many import details to review. Cancel and try again.");
    } else if (!load_review(model, p, count < 0 ? 0 : count)) {
      launcher_clear_content_review(model);
      launcher_copy_text(model->content_message, sizeof model->content_message,
                         "Some import details could not be loaded. Cancel and try again.");
    }
  }
  if (status.state == 2 && p->imported_game_image) {
    char path[LAUNCHER_IMAGE_PATH] = {};
    if (p->imported_game_image(p->user, path, sizeof path)) {
      path[sizeof path - 1] = 0;
      if (path[0]) {
        // The import's own image replaces a locked one too.
        const uint8_t locked = model->image_locked;
        model->image_locked = 0;
        launcher_set_game_image(model, path);
        // The lock is lifted for this one call only, and its earlier value is put back.
        model->image_locked = locked;
      }
    }
  }
}

bool launcher_start_content_import(LauncherModel* model, const char* type_id, const char* source,
                                   const char* option) {
  if (!launcher_has_custom_content(model)) return false;
  // The status is refreshed first, so an import that has ended since the last poll does not block
  // a new one.
  launcher_poll_content_import(model);
  if (launcher_content_import_busy(model)) {
    launcher_copy_text(model->content_message, sizeof model->content_message,
                       model->content_status.state == 4 ? "Complete or cancel the content review first."
                                                        : "Wait for the current import to finish.");
    return false;
  }
  const LauncherContentProvider* p = provider(model);
  if (type_id && type_id[0] && p->start_import && p->import_status) {
    RecompLauncherCCustomContentType type;
    const bool has_source = source && source[0];
    // A given source skips the type lookup. Without one, the type must be listed by the provider
    // with no_path set, and start_import then gets "" as its source.
    if (has_source || (find_type(model, type_id, &type) && type.no_path)) {
      model->content_message[0] = 0;
      launcher_clear_content_review(model);
      if (p->start_import(p->user, type_id, has_source ? source : "", model->game_image_path, option ? option : "")) {
        // State 1 is recorded at once, so a provider that goes straight to 2 or 4 still produces a
        // change for the next poll to act on.
        set_status(model, 1, -1, "Importing custom content...");
        return true;
      }
      launcher_set_content_message(model, "The importer could not start.");
      return false;
    }
  }
  launcher_copy_text(model->content_message, sizeof model->content_message,
                     "Choose a supported file or folder to import.");
  return false;
}

bool launcher_submit_content_review(LauncherModel* model) {
  if (!launcher_has_content_review(model) || model->content_status.state != 4 || !model->content_review_ready)
    return false;
  const LauncherContentProvider* p = provider(model);
  // A refusal returns with the answers still allocated, so the user can correct them; they are
  // freed only after the provider has accepted them.
  if (!p->review_submit(p->user, static_cast<const Answer*>(model->content_review_answers),
                        model->content_review_count)) {
    launcher_set_content_message(model, "Check the details below and try again.");
    return false;
  }
  model->content_message[0] = 0;
  launcher_clear_content_review(model);
  // Leaving state 4 here lets a second round of questions count as a change: if the provider
  // reports 4 again, the poll loads the new fields.
  set_status(model, 1, -1, "Importing...");
  return true;
}

bool launcher_cancel_content_review(LauncherModel* model) {
  if (!launcher_has_content_review(model) || model->content_status.state != 4) return false;
  const LauncherContentProvider* p = provider(model);
  // If the provider refuses, the state stays 4 and the review stays loaded, so the cancel can be
  // repeated.
  if (!p->review_cancel(p->user)) {
    launcher_set_content_message(model, "This import could not be cancelled. Please try again.");
    return false;
  }
  launcher_clear_content_review(model);
  model->content_message[0] = 0;
  zero_status(model);
  return true;
}

bool launcher_get_soundtrack(const LauncherModel* model, int index, LauncherSoundtrackPack* out) {
  const LauncherSoundtrackProvider* p = model ? model->soundtrack_provider : nullptr;
  if (!p || !p->get || !out) return false;
  std::memset(out, 0, sizeof *out);
  if (!p->get(p->user, index, out)) return false;
  terminate(out->id), terminate(out->name);
  return true;
}

bool launcher_open_content_folder(LauncherModel* model, const char* type_id) {
  if (!launcher_has_custom_content(model) || !provider(model)->open_folder) return false;
  const LauncherContentProvider* p = provider(model);
  if (!p->open_folder(p->user, type_id ? type_id : "")) {
    launcher_set_content_message(model, "The content folder could not be opened.");
    return false;
  }
  model->content_message[0] = 0;
  return true;
}

}  // extern "C"
