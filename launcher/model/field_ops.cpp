// The model's small field operations: name and file comparisons, list
// lookups, and the derived flags that several pages read.
#include "launcher/record/launcher_model.h"

#include <cstring>

namespace {

// Small comparisons and lookups on the launcher model, together with refresh functions that
// recompute stored flags from other fields. The refreshed flags do not follow their sources by
// themselves, so launcher_refresh_msu1_offer and launcher_refresh_card_usage have to be called
// again after the image, the card path or another input changes.
char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

const char* last_component(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// Any one proof is enough, but a CRC32 match counts only when there was an expected value to
// compare with.
bool image_matched(const LauncherModel* m) {
  return m->game_image_verdict == 1 || m->sha256_matches || (m->has_expected_crc32 && m->crc32_matches);
}

}  // namespace

extern "C" {

bool launcher_iequal(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  // The loop stops at the first end of text, so this is true only if both ended together: "abc"
  // and "ABCD" differ.
  return *a == *b;
}

bool launcher_same_file_name(const char* a, const char* b) {
  if (!a || !b || !a[0] || !b[0]) return false;
  return launcher_iequal(last_component(a), last_component(b));
}

// Returns the position of the value, the first one if it is listed twice, or -1 when it is absent.
int launcher_texture_filter_index(const LauncherModel* model, int32_t value) {
  if (!model || !model->texture_filter_values) return -1;
  for (int i = 0; i < model->texture_filter_count; ++i)
    if (model->texture_filter_values[i] == value) return i;
  return -1;
}

const char* const* launcher_screen_models(const LauncherModel* model, int* count) {
  static const char* const kDefault[] = {"Raw", "CRT", "Composite", "Trinitron"};
  const SystemDescriptor* d = model ? model->system : nullptr;
  if (d && d->screen_models && d->screen_model_count > 0) {
    if (count) *count = d->screen_model_count;
    return d->screen_models;
  }
  if (count) *count = 4;
  return kDefault;
}

void launcher_resume_setup_wizard(LauncherModel* model, int done) {
  if (!model) return;
  if (model->wizard_resume_pending || model->wizard_manages_generation) {
    model->setup_wizard_open = 1;
    model->setup_tools_done = done ? 1 : 0;
  }
  // The pending mark is used up even when the wizard was not opened.
  model->wizard_resume_pending = 0;
}

void launcher_refresh_msu1_offer(LauncherModel* model) {
  if (!model) return;
  model->msu1_offer = model->msu1_mode && model->msu1_offer_text && model->msu1_offer_text[0] &&
                      model->game_image_chosen && image_matched(model) && !model->msu1_offer_handled;
}

void launcher_refresh_card_usage(LauncherModel* model, int card) {
  if (!model || card < 0 || card > 1) return;
  // Both flags drop before anything can fail. An early return leaves the old mask in place, so the
  // mask means something only while card_usage_valid is 1.
  model->card_usage_known[card] = 0;
  model->card_usage_valid[card] = 0;
  const char* path = model->settings.memory_card_path[card];
  if (!model->card_inspect_hook || !path[0]) return;
  struct {
    int32_t formatted;
    int32_t spare;
    uint8_t used[15];
  } record;
  std::memset(&record, 0, sizeof record);
  if (!model->card_inspect_hook(path, &record)) return;
  uint16_t mask = 0;
  // Each used block sets the bit of its index: blocks 0 and 3 give a mask of 0x0009.
  for (int b = 0; b < 15; ++b)
    if (record.used[b]) mask = (uint16_t)(mask | (1u << b));
  model->card_usage_mask[card] = mask;
  model->card_usage_known[card] = record.formatted != 0;
  model->card_usage_valid[card] = 1;
}

// Answers 1 for accepted, 0 for refused and -1 when there is no model or no hook to ask. A record
// that is passed must have room for LAUNCHER_BIOS_RECORD bytes, since that many are cleared first.
int launcher_inspect_bios_file(const LauncherModel* model, const char* path, void* record) {
  if (record) std::memset(record, 0, LAUNCHER_BIOS_RECORD);
  if (!model) return -1;
  if (model->bios_user_hook)
    return model->bios_user_hook(model->bios_user_data, path ? path : "",
                                 model->game_image_chosen ? model->game_image_path : "", record)
               ? 1
               : 0;
  if (model->bios_inspect_hook) return model->bios_inspect_hook(path, record) ? 1 : 0;
  return -1;
}

}  // extern "C"
