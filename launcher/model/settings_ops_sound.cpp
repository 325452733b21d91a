// The sound, rewind, run-ahead, FMV, language and dead-zone rows, the start
// options and replay recording.
#include <cstdio>
#include <cstring>

#include "launcher/model/settings_ops.h"
#include "launcher/model/settings_ops_common.h"

using settings_ops::clamp;

namespace {

// The calls below repeat the table lengths as literals (4, 4 and 6), so adding or removing an
// entry means changing those calls too, both in the cycle functions and in the labels.
const int32_t kSampleRates[] = {32040, 32000, 44100, 48000};
const int32_t kRewindDepths[] = {50, 100, 150, 200};
const int32_t kRewindIntervals[] = {1, 4, 8, 12, 15, 30};

}  // namespace

extern "C" {

int32_t launcher_cycle_sample_rate(LauncherModel* model) {
  if (!model) return 0;
  model->settings.sample_rate = settings_ops::next_of(kSampleRates, 4, model->settings.sample_rate, 0);
  return model->settings.sample_rate;
}

void launcher_adjust_volume(LauncherModel* model, int step) {
  if (!model) return;
  // The sum is formed in 64 bits, so even a step near the int limits cannot overflow before it is
  // held to 0..100: volume 90 with step 20 gives 110 and is stored as 100.
  const long long v = static_cast<long long>(model->settings.volume) + step;
  model->settings.volume = v < 0 ? 0 : v > 100 ? 100 : static_cast<int32_t>(v);
}

void launcher_toggle_hq_spu(LauncherModel* model) {
  if (model) model->settings.high_quality_spu = !model->settings.high_quality_spu;
}

void launcher_toggle_rewind(LauncherModel* model) {
  if (model && model->rewind_offered) model->settings.rewind_enabled = !model->settings.rewind_enabled;
}

void launcher_cycle_rewind_buffer(LauncherModel* model) {
  if (model && model->rewind_offered)
    model->settings.rewind_depth = settings_ops::next_of(kRewindDepths, 4, model->settings.rewind_depth, 0);
}

const char* launcher_rewind_buffer_label(const LauncherModel* model) {
  // The text lives in one static buffer that the next call overwrites, so a caller that needs to
  // keep it must copy it.
  static char label[16];
  const int depth = model ? model->settings.rewind_depth : 0;
  // A depth outside the table is shown as 50 without touching the setting: 75 reads "50", and so
  // does a null model, whose depth counts as 0.
  std::snprintf(label, sizeof label, "%d", settings_ops::listed(kRewindDepths, 4, depth) ? depth : 50);
  return label;
}

void launcher_cycle_rewind_interval(LauncherModel* model) {
  if (model && model->rewind_offered)
    model->settings.rewind_interval = settings_ops::next_of(kRewindIntervals, 6, model->settings.rewind_interval, 4);
}

const char* launcher_rewind_interval_label(const LauncherModel* model) {
  static char label[16];
  const int interval = model ? model->settings.rewind_interval : 0;
  std::snprintf(label, sizeof label, "%d", settings_ops::listed(kRewindIntervals, 6, interval) ? interval : 15);
  return label;
}

void launcher_set_run_ahead(LauncherModel* model, int frames) {
  if (model && model->run_ahead_offered) model->settings.run_ahead = clamp(frames, 0, 4);
}

void launcher_toggle_skip_fmvs(LauncherModel* model) {
  if (model) model->settings.skip_fmvs = !model->settings.skip_fmvs;
}

int32_t launcher_toggle_spare_flag(LauncherModel* model) {
  if (!model) return 0;
  model->settings.spare_flag = !model->settings.spare_flag;
  return model->settings.spare_flag;
}

void launcher_cycle_language(LauncherModel* model) {
  if (!model || model->language_count <= 0) return;
  // Wraps to the first language after the last: with 3 languages, index 2 becomes 0. An index left
  // too high by a longer list is folded back as well, 7 becoming 8 % 3 = 2.
  model->settings.language_index = (model->settings.language_index + 1) % model->language_count;
  // The remainder of a negative number is negative or zero in C++, so a stored -5 with 3 languages
  // gives -4 % 3 = -1 and needs this reset.
  if (model->settings.language_index < 0) model->settings.language_index = 0;
}

const char* launcher_language_label(const LauncherModel* model) {
  if (!model || model->language_count <= 0 || !model->languages) return "";
  // The clamp applies to the lookup only, so an index beyond the list shows the last language
  // while the setting stays as it was.
  const char* name = model->languages[clamp(model->settings.language_index, 0, model->language_count - 1)];
  return name ? name : "";
}

void launcher_cycle_dead_zone(LauncherModel* model) {
  if (!model) return;
  // Rounds down to a multiple of 5 before stepping, so 12 becomes 10 and then 15, and 50 becomes
  // 55, which wraps to 0. Only the first entry is read, yet both are written, so a differing
  // second value is lost on the first step.
  int d = clamp(model->settings.dead_zone[0], 0, 50) / 5 * 5 + 5;
  if (d > 50) d = 0;
  model->settings.dead_zone[0] = d;
  model->settings.dead_zone[1] = d;
}

const char* launcher_dead_zone_label(const LauncherModel* model) {
  static char label[8];
  std::snprintf(label, sizeof label, "%d%%", clamp(model ? model->settings.dead_zone[0] : 0, 0, 50));
  return label;
}

bool launcher_has_start_options(const LauncherModel* model) { return model && model->start_options_offered; }

void launcher_set_start_options(LauncherModel* model, const StartOption* records, int count, const uint8_t* tag) {
  if (!model) return;
  // A null list or a count of zero or less empties the list, and a count that is too large is cut
  // to the array size. The copy is skipped for 0, so memcpy never sees a null source.
  const int n = records && count > 0 ? (count < LAUNCHER_START_OPTIONS ? count : LAUNCHER_START_OPTIONS) : 0;
  if (n > 0) std::memcpy(model->start_options, records, sizeof(StartOption) * static_cast<size_t>(n));
  model->start_option_count = n;
  // The old selection was an index into the previous list and would point at an unrelated record
  // in the new one.
  model->selected_start_option = -1;
  // A given tag must supply as many bytes as start_option_tag holds; without one the old tag is
  // wiped, so that it cannot be taken for the new list's.
  if (tag)
    std::memcpy(model->start_option_tag, tag, sizeof model->start_option_tag);
  else
    std::memset(model->start_option_tag, 0, sizeof model->start_option_tag);
}

int launcher_start_option_count(const LauncherModel* model) {
  return launcher_has_start_options(model) ? model->start_option_count : 0;
}

const StartOption* launcher_start_option_at(const LauncherModel* model, int index) {
  if (!model || index < 0 || index >= model->start_option_count) return nullptr;
  // Points into the model itself, so the record changes under the caller when
  // launcher_set_start_options runs again.
  return &model->start_options[index];
}

int launcher_selected_start_option_index(const LauncherModel* model) {
  if (!model) return -1;
  const int i = model->selected_start_option;
  return i >= 0 && i < model->start_option_count ? i : -1;
}

// The result says which output counts: 1 for slot, 2 for path, 0 for neither. Both outputs are
// optional and are reset first, so the one that does not apply reads -1 or null. With nothing
// selected, the index of -1 is turned into a null record by launcher_start_option_at. A path that
// is handed out still belongs to the model.
int launcher_selected_start_option(const LauncherModel* model, int32_t* slot, const char** path) {
  if (slot) *slot = -1;
  if (path) *path = nullptr;
  const StartOption* o = launcher_start_option_at(model, launcher_selected_start_option_index(model));
  if (!o) return 0;
  // A record that lacks its data counts as no choice: kind 1 with slot -1 falls through to 0, as
  // does kind 2 with an empty path.
  if (o->kind == 1 && o->slot >= 0) {
    if (slot) *slot = o->slot;
    return 1;
  }
  if (o->kind == 2 && o->path[0]) {
    if (path) *path = o->path;
    return 2;
  }
  return 0;
}

// Recording wins over a chosen start option. launcher_toggle_record_replay does not drop the
// choice itself, so this has to be called once recording is on.
void launcher_clear_start_option_when_recording(LauncherModel* model) {
  if (model && model->settings.record_replay) model->selected_start_option = -1;
}

bool launcher_can_record_replay(const LauncherModel* model) {
  return model && model->replay_recording_offered && !model->ingame_mode;
}

const char* launcher_record_replay_hint(const LauncherModel* model) {
  return model && model->replay_hint && model->replay_hint[0] ? model->replay_hint : nullptr;
}

void launcher_toggle_record_replay(LauncherModel* model) {
  if (launcher_can_record_replay(model)) model->settings.record_replay = !model->settings.record_replay;
}

const char* launcher_game_folder(const LauncherModel* model) { return model ? model->game_folder : ""; }

}  // extern "C"
