// The picture rows of window size, aspect ratio, display mode, screen layout,
// widescreen columns and fullscreen.
#include <cstdio>

#include "launcher/model/settings_ops.h"
#include "launcher/model/settings_ops_common.h"

using settings_ops::clamp;

namespace {

// Answers clicks on the picture rows by changing words in model->settings, and turns those words
// back into the text each row shows. What the host offers (aspect_list, aspect_mask, the offered
// flags) decides which branch runs. Display mode is one row over three settings,
// adaptive_widescreen, aspect_index and fixed_16_9, so its cycle and its label ask adaptive_on
// first and the aspect count next. Indexes are clamped when a label reads them, so a stored value
// beyond its list still names an entry.
const int32_t kWindowWidths[] = {960, 1280, 1600, 1920};
const char* const kBuiltinAspects[] = {"4:3 (Native)", "16:9 (Widescreen)", "21:9 (Ultrawide)"};
const char* const kFullscreenLabels[] = {"Off", "Borderless", "Exclusive"};

// A host list wins over aspect_mask: aspect_index then points into that list, not into the three
// built-in names.
bool has_aspect_list(const LauncherModel* m) { return m->aspect_list && m->aspect_count > 0; }
// A stored flag of 1 counts only while the title offers adaptive widescreen.
bool adaptive_on(const LauncherModel* m) { return m->adaptive_widescreen_offered && m->settings.adaptive_widescreen; }
const char* text_or_empty(const char* t) { return t ? t : ""; }

}  // namespace

extern "C" {

int32_t launcher_cycle_window_width(LauncherModel* model) {
  if (!model) return 0;
  // An unlisted width counts as 960, so 1000 goes to 1280; 1920 wraps to 960.
  model->settings.window_width = settings_ops::next_of(kWindowWidths, 4, model->settings.window_width, 0);
  return model->settings.window_width;
}

const char* launcher_window_size_label(const LauncherModel* model) {
  static char label[32];
  if (!model) return "";
  const int w = model->settings.window_width > 0 ? model->settings.window_width : 960;
  const int aspect = model->settings.aspect_index;
  // Integer division rounds down: width 1280 gives height 960 at index 0, 720 at 1 and 548 from 2
  // up.
  const int h = aspect == 1 ? w * 9 / 16 : aspect >= 2 ? w * 9 / 21 : w * 3 / 4;
  std::snprintf(label, sizeof label, "%d \xC3\x97 %d", w, h);
  return label;
}

int launcher_aspect_ratio_offered(const LauncherModel* model, int index) {
  if (!model) return 0;
  if (index == 0) return 1;
  // Bit index of the mask decides, so mask 4 offers 2 but not 1; bit 0 is not consulted.
  if (index == 1 || index == 2) return (model->aspect_mask >> index) & 1u;
  return 0;
}

int launcher_aspect_ratio_count(const LauncherModel* model) {
  if (!model) return 0;
  if (has_aspect_list(model)) return model->aspect_count;
  // Mask 0 means no aspect choice at all, while any other mask also counts entry 0: mask 2 gives a
  // count of 2.
  if (model->aspect_mask == 0) return 0;
  int n = 0;
  for (int i = 0; i < 3; ++i) n += launcher_aspect_ratio_offered(model, i);
  return n;
}

// Built-in 0 is always offered, so the first choice is index 0 either way.
int launcher_first_aspect_ratio(const LauncherModel*) { return 0; }

void launcher_cycle_aspect_ratio(LauncherModel* model) {
  if (!model) return;
  LauncherSettings& s = model->settings;
  // In adaptive fullscreen the aspect stays as it is; in a window (mode 0) it still cycles.
  if (adaptive_on(model) && s.fullscreen_mode != 0) return;
  if (has_aspect_list(model)) {
    s.aspect_index = (clamp(s.aspect_index, 0, model->aspect_count - 1) + 1) % model->aspect_count;
    return;
  }
  if (model->aspect_mask == 0) return;
  int i = clamp(s.aspect_index, 0, 2);
  // Three steps visit each built-in once, ending on the start itself. With mask 4, 0 skips 1 and
  // lands on 2, then returns to 0.
  for (int tries = 0; tries < 3; ++tries) {
    i = (i + 1) % 3;
    if (launcher_aspect_ratio_offered(model, i)) {
      s.aspect_index = i;
      return;
    }
  }
}

const char* launcher_aspect_ratio_label(const LauncherModel* model) {
  if (!model) return "";
  if (has_aspect_list(model))
    return text_or_empty(model->aspect_list[clamp(model->settings.aspect_index, 0, model->aspect_count - 1)]);
  return kBuiltinAspects[clamp(model->settings.aspect_index, 0, 2)];
}

void launcher_cycle_display_mode(LauncherModel* model) {
  if (!model) return;
  LauncherSettings& s = model->settings;
  const int count = launcher_aspect_ratio_count(model);
  if (adaptive_on(model)) {
    // Adaptive is the last stop, so leaving it restarts the cycle at the first aspect, or at
    // native when there are no aspects.
    s.adaptive_widescreen = 0;
    if (count > 0)
      s.aspect_index = launcher_first_aspect_ratio(model);
    else
      s.fixed_16_9 = 0;
    return;
  }
  if (count > 0) {
    // Only a candidate until it is known to lie in the list. With mask 4 and adaptive offered the
    // row runs 0, 2, adaptive, 0.
    int next = s.aspect_index + 1;
    bool passed;
    if (has_aspect_list(model)) {
      passed = next >= model->aspect_count;
    } else {
      while (next < 3 && !launcher_aspect_ratio_offered(model, next)) ++next;
      passed = next >= 3;
    }
    if (!passed)
      s.aspect_index = next;
    else if (model->adaptive_widescreen_offered)
      s.adaptive_widescreen = 1;
    else
      s.aspect_index = launcher_first_aspect_ratio(model);
    return;
  }
  // Without aspects the row runs native, 16:9 fixed, adaptive and back, leaving out what is not
  // offered.
  if (model->fixed_16_9_offered && !s.fixed_16_9) {
    s.fixed_16_9 = 1;
  } else if (model->adaptive_widescreen_offered) {
    s.fixed_16_9 = 0;
    s.adaptive_widescreen = 1;
  } else {
    s.fixed_16_9 = 0;
  }
}

const char* launcher_display_mode_label(const LauncherModel* model) {
  if (!model) return "Native";
  if (adaptive_on(model)) return "Adaptive";
  if (launcher_aspect_ratio_count(model) == 0) return model->settings.fixed_16_9 ? "16:9 fixed" : "Native";
  return launcher_aspect_ratio_label(model);
}

void launcher_toggle_fixed_widescreen(LauncherModel* model) {
  if (model && model->fixed_16_9_offered) model->settings.fixed_16_9 = !model->settings.fixed_16_9;
}

void launcher_toggle_adaptive_widescreen(LauncherModel* model) {
  if (model && model->adaptive_widescreen_offered)
    model->settings.adaptive_widescreen = !model->settings.adaptive_widescreen;
}

void launcher_cycle_screen_layout(LauncherModel* model) {
  if (!model || !model->screen_layouts || model->screen_layout_count <= 0) return;
  const int n = model->screen_layout_count;
  // The clamp comes before the step: a stored 5 in a list of 3 counts as 2 and wraps to 0.
  model->settings.screen_layout = (clamp(model->settings.screen_layout, 0, n - 1) + 1) % n;
}

const char* launcher_screen_layout_label(const LauncherModel* model) {
  if (!model || !model->screen_layouts || model->screen_layout_count <= 0) return "Default";
  return text_or_empty(model->screen_layouts[clamp(model->settings.screen_layout, 0, model->screen_layout_count - 1)]);
}

void launcher_adjust_widescreen_cells(LauncherModel* model, int step) {
  if (!model || !model->system || !model->system->widescreen_columns_offered) return;
  // 0 stands for the default of 8, so one step up from 0 stores 9. The clamp's lower end of 1
  // keeps a step from storing 0, which would read as 8 again.
  const int columns = model->settings.widescreen_columns ? model->settings.widescreen_columns : 8;
  model->settings.widescreen_columns = clamp(columns + step, 1, 16);
}

const char* launcher_widescreen_cells_label(const LauncherModel* model) {
  static char label[16];
  const int columns = model && model->settings.widescreen_columns ? model->settings.widescreen_columns : 8;
  std::snprintf(label, sizeof label, "%d cells", clamp(columns, 1, 16));
  return label;
}

void launcher_set_fullscreen_mode(LauncherModel* model, int mode) {
  if (model) model->settings.fullscreen_mode = clamp(mode, 0, 2);
}

const char* launcher_fullscreen_label(const LauncherModel* model) {
  return kFullscreenLabels[model ? clamp(model->settings.fullscreen_mode, 0, 2) : 0];
}

void launcher_cycle_fullscreen_mode(LauncherModel* model) {
  if (!model) return;
  int32_t& mode = model->settings.fullscreen_mode;
  // Values outside 0..2 rejoin the cycle: a negative one counts as Off and goes to 1, a larger one
  // goes to 0.
  mode = mode < 0 ? 1 : mode >= 2 ? 0 : mode + 1;
}

void launcher_toggle_fullscreen(LauncherModel* model) {
  // Turning on picks Borderless, so an earlier Exclusive is not restored.
  if (model) model->settings.fullscreen_mode = model->settings.fullscreen_mode == 0 ? 1 : 0;
}

}  // extern "C"
