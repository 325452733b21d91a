// The picture rows of filters, renderer, internal resolution, quality,
// screen model, scanlines, presentation target, vsync and shader.
#include <cstdio>
#include <cstring>

#include "launcher/model/settings_ops.h"
#include "launcher/model/settings_ops_common.h"
#include "mods/contract/mod_provider.h"

using settings_ops::clamp;

namespace {

// Changes and labels the rendering settings, with built-in choices for several rows where the host
// supplies no list. Renderers come in three forms, a list with ids, a list of names only, or a
// built-in pair, and the count, name, cycle and normalise functions tell them apart by testing
// renderer_ids first. With ids, renderer_index and renderer_id describe one choice: whatever moves
// the index must store the id too, because launcher_normalise_renderer later finds the index from
// the id. Internal resolution and texture filter keep a value instead of an index, so their
// functions look the value up in the host's list.
const int32_t kPresentationTargets[] = {0, 90, 120, 144, 165, 240, 360};
const char* text_or_empty(const char* t) { return t ? t : ""; }
bool has_renderer_names(const LauncherModel* m) { return m->renderer_names && m->renderer_count > 0; }

}  // namespace

namespace settings_ops {

void store_renderer_id(LauncherModel* m) {
  const int i = m->settings.renderer_index;
  // The bounds test guards the array read; an index outside the list, or a host without ids,
  // passes null to the copy.
  const char* id = m->renderer_ids && i >= 0 && i < m->renderer_count ? m->renderer_ids[i] : nullptr;
  launcher_copy_text(m->settings.renderer_id, sizeof m->settings.renderer_id, id);
}

}  // namespace settings_ops

extern "C" {

const char* launcher_scaling_filter_label(const LauncherModel* model) {
  if (!model) return "Nearest";
  // scaling_filter outranks linear_filtering, which shows only while the first is 0.
  if (model->settings.scaling_filter) return "Sharp fractional";
  return model->settings.linear_filtering ? "Linear" : "Nearest";
}

void launcher_toggle_affine_smoothing(LauncherModel* model) {
  if (model && model->affine_smoothing_offered) model->settings.affine_smoothing = !model->settings.affine_smoothing;
}

void launcher_toggle_frame_blend(LauncherModel* model) {
  if (model && model->frame_blend_offered) model->settings.frame_blend = !model->settings.frame_blend;
}

int launcher_renderer_count(const LauncherModel* model) {
  if (!model) return 0;
  // With ids, an empty list stays at 0 and launcher_has_renderer_choice then turns false; without
  // ids or names the built-in pair counts as 2.
  if (model->renderer_ids) return model->renderer_count > 0 ? model->renderer_count : 0;
  return has_renderer_names(model) ? model->renderer_count : 2;
}

bool launcher_has_renderer_choice(const LauncherModel* model) {
  return model && model->renderer_row_offered && launcher_renderer_count(model) > 0;
}

const char* launcher_renderer_name(const LauncherModel* model, int index) {
  if (!model) return "";
  if (!model->renderer_ids) {
    if (has_renderer_names(model))
      return index >= 0 && index < model->renderer_count ? text_or_empty(model->renderer_names[index]) : "";
    const SystemDescriptor* d = model->system;
    // The system's own names are taken only when both are present, so the pair never mixes them
    // with the built-in ones. Any index but 0 means the second.
    if (d && d->renderer_names && d->renderer_names[0] && d->renderer_names[1])
      return d->renderer_names[index == 0 ? 0 : 1];
    return index == 0 ? "Software" : "OpenGL";
  }
  if (index < 0 || index >= model->renderer_count) return "";
  // A missing or empty name falls through to the renderer's id, so the entry can still be told
  // apart.
  if (model->renderer_names && model->renderer_names[index] && model->renderer_names[index][0])
    return model->renderer_names[index];
  return text_or_empty(model->renderer_ids[index]);
}

const char* launcher_renderer_label(const LauncherModel* model) {
  if (!model) return "";
  int i = model->settings.renderer_index;
  // Only the names-only form clamps here; with ids, an index outside the list gives an empty
  // label.
  if (!model->renderer_ids && has_renderer_names(model)) i = clamp(i, 0, model->renderer_count - 1);
  return launcher_renderer_name(model, i);
}

void launcher_select_renderer(LauncherModel* model, int index) {
  if (!model || !model->renderer_row_offered) return;
  const int count = launcher_renderer_count(model);
  if (count <= 0) return;
  model->settings.renderer_index = clamp(index, 0, count - 1);
  settings_ops::store_renderer_id(model);
}

void launcher_select_renderer_by_id(LauncherModel* model, const char* id) {
  if (!model || !model->renderer_row_offered || !model->renderer_ids || !id || !id[0]) return;
  // An id that is not in the list leaves the current selection alone. Null entries are skipped
  // because strcmp needs text on both sides.
  for (int i = 0; i < model->renderer_count; ++i)
    if (model->renderer_ids[i] && !std::strcmp(model->renderer_ids[i], id)) {
      launcher_select_renderer(model, i);
      return;
    }
}

void launcher_cycle_renderer(LauncherModel* model) {
  if (!model) return;
  int32_t& index = model->settings.renderer_index;
  if (model->renderer_ids) {
    if (model->renderer_count < 1) return;
    index = (index + 1) % model->renderer_count;
    // Without this the next launcher_normalise_renderer would go back to the renderer of the older
    // id.
    settings_ops::store_renderer_id(model);
  } else if (has_renderer_names(model)) {
    index = (index + 1) % model->renderer_count;
  } else {
    index = index == 0 ? 1 : 0;
  }
}

void launcher_store_renderer_id(LauncherModel* model) {
  if (model) settings_ops::store_renderer_id(model);
}

const char* launcher_renderer_id(const LauncherModel* model) { return model ? model->settings.renderer_id : ""; }

const char* launcher_renderer_note(const LauncherModel* model) { return model ? model->renderer_note : nullptr; }

void launcher_normalise_renderer(LauncherModel* model) {
  if (!model || !model->renderer_row_offered) return;
  int32_t& index = model->settings.renderer_index;
  if (model->renderer_ids) {
    const char* stored = model->settings.renderer_id;
    // The stored id decides and the old index is dropped, so the choice survives a list in another
    // order. An id now found at position 2 gives index 2; an empty or unknown one gives 0.
    index = 0;
    for (int i = 0; stored[0] && i < model->renderer_count; ++i)
      if (model->renderer_ids[i] && !std::strcmp(model->renderer_ids[i], stored)) {
        index = i;
        break;
      }
    // Writes the id of the entry settled on, so an unknown stored id is replaced by that of entry
    // 0.
    settings_ops::store_renderer_id(model);
  } else if (has_renderer_names(model)) {
    // With names only there is no id to match, so an index inside the list is kept as it is.
    if (index >= 0 && index < model->renderer_count) return;
    // An index outside the list goes to the first name containing "OpenGL", or to entry 0 when
    // none does.
    index = 0;
    for (int i = 0; i < model->renderer_count; ++i)
      if (model->renderer_names[i] && std::strstr(model->renderer_names[i], "OpenGL")) {
        index = i;
        break;
      }
  } else {
    index = index != 0 ? 1 : 0;
  }
}

bool launcher_has_render_thread(const LauncherModel* model) {
  // Tied to renderer index 1. Under another renderer the render_thread setting keeps its value,
  // but launcher_render_thread_on reports false.
  return model && model->render_thread_offered && model->settings.renderer_index == 1;
}

bool launcher_render_thread_on(const LauncherModel* model) {
  return launcher_has_render_thread(model) && model->settings.render_thread != 0;
}

void launcher_toggle_auto_quality(LauncherModel* model) {
  if (model && model->automatic_quality_offered)
    model->settings.automatic_quality = !model->settings.automatic_quality;
}

bool launcher_has_internal_resolution(const LauncherModel* model) {
  return model && model->resolution_controls_offered && model->internal_resolution_names &&
         model->internal_resolution_values && model->internal_resolution_count > 0;
}

int launcher_internal_resolution_count(const LauncherModel* model) {
  // Gives 0 for a null model or an incomplete offer, so a bounds test against this count also
  // protects the callers' reads of the model and its arrays.
  return launcher_has_internal_resolution(model) ? model->internal_resolution_count : 0;
}

const char* launcher_internal_resolution_name(const LauncherModel* model, int index) {
  if (index < 0 || index >= launcher_internal_resolution_count(model)) return "";
  return text_or_empty(model->internal_resolution_names[index]);
}

int launcher_internal_resolution_index(const LauncherModel* model) {
  for (int i = 0; i < launcher_internal_resolution_count(model); ++i)
    if (model->internal_resolution_values[i] == model->settings.internal_resolution) return i;
  // An unlisted value gives -1, which launcher_internal_resolution_name turns into an empty label.
  return -1;
}

const char* launcher_internal_resolution_label(const LauncherModel* model) {
  return launcher_internal_resolution_name(model, launcher_internal_resolution_index(model));
}

void launcher_select_internal_resolution(LauncherModel* model, int index) {
  if (index < 0 || index >= launcher_internal_resolution_count(model)) return;
  model->settings.internal_resolution = model->internal_resolution_values[index];
}

const char* launcher_internal_resolution_note(const LauncherModel* model) {
  return launcher_has_internal_resolution(model) ? model->internal_resolution_note : nullptr;
}

void launcher_ensure_internal_resolution(LauncherModel* model) {
  // Moves an unlisted value to the first entry, so that the label has a name to show; a listed
  // value is left alone.
  if (launcher_has_internal_resolution(model) && launcher_internal_resolution_index(model) < 0)
    model->settings.internal_resolution = model->internal_resolution_values[0];
}

void launcher_cycle_supersampling(LauncherModel* model) {
  if (!model) return;
  int32_t& s = model->settings.supersampling;
  // Runs 1, 2, 3, 4 and back to 1. A value of 0 or less counts as 1 and so goes to 2.
  s = s <= 0 ? 2 : s >= 4 ? 1 : s + 1;
}

const char* launcher_supersampling_label(const LauncherModel* model) {
  static char label[24];
  const int s = model ? model->settings.supersampling : 1;
  // Bounds the shown number to the cycle's range: 0 reads "1x" and 7 reads "4x".
  std::snprintf(label, sizeof label, "%dx", s > 1 ? (s < 4 ? s : 4) : 1);
  return label;
}

void launcher_cycle_antialiasing(LauncherModel* model) {
  if (!model) return;
  int32_t& a = model->settings.antialiasing;
  // Runs 0, 2, 4, 8 and back to 0; any other value, which the label shows as "On", also goes to 0.
  a = a == 0 ? 2 : a == 2 ? 4 : a == 4 ? 8 : 0;
}

const char* launcher_antialiasing_label(const LauncherModel* model) {
  switch (model ? model->settings.antialiasing : 0) {
    case 0: return "Off";
    case 2: return "2x";
    case 4: return "4x";
    case 8: return "8x";
    default: return "On";
  }
}

void launcher_cycle_texture_filter(LauncherModel* model) {
  if (!model) return;
  int32_t& f = model->settings.texture_filter;
  if (model->texture_filter_values && model->texture_filter_count > 0) {
    const int i = launcher_texture_filter_index(model, f);  // unlisted: -1, so values[0] follows
    f = model->texture_filter_values[(i + 1) % model->texture_filter_count];
  } else {
    f = f == 0 ? 1 : 0;
  }
}

const char* launcher_texture_filter_label(const LauncherModel* model) {
  if (!model) return "Nearest";
  if (model->texture_filter_values && model->texture_filter_names && model->texture_filter_count > 0) {
    const int i = launcher_texture_filter_index(model, model->settings.texture_filter);
    // An unlisted value shows the first entry's name, the same entry
    // launcher_normalise_texture_filter falls back on.
    return text_or_empty(model->texture_filter_names[i < 0 ? 0 : i]);
  }
  return model->settings.texture_filter ? "Bilinear" : "Nearest";
}

int32_t launcher_normalise_texture_filter(const LauncherModel* model, int32_t value) {
  if (!model || !model->texture_filter_values || model->texture_filter_count <= 0) return value ? 1 : 0;
  // Returns the value to use and writes nothing to the model; storing it is up to the caller.
  // Without a list the result is 0 or 1.
  return launcher_texture_filter_index(model, value) >= 0 ? value : model->texture_filter_values[0];
}

void launcher_cycle_fmv_filter(LauncherModel* model) {
  if (!model || !model->fmv_filter_offered) return;
  int32_t& f = model->settings.fmv_filter;
  // Runs 1 to 4; a value outside that range starts again at 1.
  f = f < 1 || f >= 4 ? 1 : f + 1;
}

const char* launcher_fmv_filter_label(const LauncherModel* model) {
  switch (model ? model->settings.fmv_filter : 0) {
    case 1: return "Nearest";
    case 2: return "Bilinear";
    case 3: return "Sharp";
    // Covers 4 and also values outside 1..4, such as an unset 0.
    default: return "Bicubic";
  }
}

void launcher_set_shader_path(LauncherModel* model, const char* path) {
  if (!model || !model->shader_offered) return;
  // Null counts as an empty path: it clears the field and leaves output method and renderer
  // untouched.
  if (!path) path = "";
  // A cut path would name another file: refuse it whole.
  if (std::strlen(path) >= sizeof model->settings.shader_path) return;
  // The length test above leaves room for the closing zero, so a 512-byte field takes at most 511
  // bytes of path.
  std::strcpy(model->settings.shader_path, path);
  if (!path[0]) return;
  // Choosing a shader also switches output method and renderer. The id is stored after the index,
  // or normalising would undo the switch on a host with ids.
  model->settings.output_method = 2;
  model->settings.renderer_index = 1;
  settings_ops::store_renderer_id(model);
}

void launcher_clear_shader(LauncherModel* model) {
  // Empties the path only; the output method and renderer set along with it stay.
  if (model && model->shader_offered) model->settings.shader_path[0] = 0;
}

int launcher_screen_model_count(const LauncherModel* model) {
  int count = 0;
  launcher_screen_models(model, &count);
  return count;
}

const char* launcher_screen_model_name(const LauncherModel* model, int index) {
  int count = 0;
  const char* const* names = launcher_screen_models(model, &count);
  if (count <= 0) return "";
  // An index below 0 shows the first name and one past the end the last, so a stale setting still
  // has a label.
  return text_or_empty(names[index < 0 ? 0 : index >= count ? count - 1 : index]);
}

const char* launcher_screen_model_label(const LauncherModel* model) {
  return launcher_screen_model_name(model, model ? model->settings.screen_model : 0);
}

void launcher_cycle_screen_model(LauncherModel* model) {
  if (!model) return;
  const int count = launcher_screen_model_count(model);
  if (count <= 0) return;
  // With 4 models a stored 9 counts as 3 and wraps to 0.
  model->settings.screen_model = (clamp(model->settings.screen_model, 0, count - 1) + 1) % count;
}

void launcher_select_screen_model(LauncherModel* model, int index) {
  if (!model || !model->screen_model_offered) return;
  const int count = launcher_screen_model_count(model);
  model->settings.screen_model = index < 0 ? 0 : (index < count - 1 ? index : count - 1);
}

void launcher_toggle_scanlines(LauncherModel* model) {
  if (!model || !model->scanlines_offered) return;
  LauncherSettings& s = model->settings;
  s.scanlines = !s.scanlines;
  // Strength 0 counts as not set, so switching on fills in 50; any other strength survives being
  // switched off and on.
  if (s.scanlines && s.scanline_strength == 0) s.scanline_strength = 50;
}

void launcher_set_scanline_strength(LauncherModel* model, int strength) {
  // The lower end is 1 because launcher_toggle_scanlines treats 0 as not set.
  if (model && model->scanlines_offered) model->settings.scanline_strength = clamp(strength, 1, 100);
}

int launcher_scanline_strength(const LauncherModel* model) {
  if (!model) return 50;
  const int s = model->settings.scanline_strength;
  // Reports 50 for a stored value outside 1..100 without changing the setting.
  return s >= 1 && s <= 100 ? s : 50;
}

void launcher_toggle_frame_interpolation(LauncherModel* model) {
  if (model) model->settings.frame_interpolation = !model->settings.frame_interpolation;
}

void launcher_cycle_presentation_target(LauncherModel* model) {
  if (!model || model->presentation_target_count < 2) return;
  // The host's count picks a leading part of the table and is held to its 7 entries. A count of 4
  // cycles 0, 90, 120, 144 and back to 0; an unlisted target counts as 0 and goes to 90.
  const int count = clamp(model->presentation_target_count, 2, 7);
  model->settings.presentation_target =
      settings_ops::next_of(kPresentationTargets, count, model->settings.presentation_target, 0);
}

const char* launcher_presentation_target_label(const LauncherModel* model) {
  static char label[24];
  const int fps = model ? model->settings.presentation_target : 0;
  // 0 is no frame rate but stands for following the display.
  if (fps == 0) return "Display refresh";
  std::snprintf(label, sizeof label, "%d fps", fps);
  return label;
}

void launcher_set_vsync_mode(LauncherModel* model, int mode) {
  if (!model || !model->vsync_offered) return;
  // 1 is On, 2 Off, 3 Adaptive and 4 VRR. Other modes, and 4 while VRR is not allowed, are ignored
  // and not clamped, so the old mode stays.
  if ((mode >= 1 && mode <= 3) || (mode == 4 && model->vrr_allowed)) model->settings.vsync_mode = mode;
}

void launcher_toggle_vsync(LauncherModel* model) {
  // Only 2 means off. Switching back on picks 1, so an earlier Adaptive or VRR is not restored.
  if (model && model->vsync_offered) model->settings.vsync_mode = model->settings.vsync_mode == 2 ? 1 : 2;
}

void launcher_cycle_vsync_mode(LauncherModel* model) {
  if (!model || !model->vsync_offered) return;
  const int n = model->vrr_allowed ? 4 : 3;
  int mode = model->settings.vsync_mode;
  // A stored 4 without VRR allowed counts as On, so the next step gives 2.
  if (mode < 1 || mode > n) mode = 1;
  // Modes start at 1, hence the remainder before adding: with n = 3, 2 gives 3 and 3 gives 1.
  model->settings.vsync_mode = mode % n + 1;
}

const char* launcher_vsync_label(const LauncherModel* model) {
  switch (model ? model->settings.vsync_mode : 1) {
    case 3: return "Adaptive";
    case 4: return "VRR";
    case 2: return "Off";
    // Also covers values outside 1..4, which launcher_cycle_vsync_mode likewise treats as 1.
    default: return "On";
  }
}

const char* launcher_vsync_blocking_mod(const LauncherModel* model) {
  static char name[128];
  const RecompLauncherCModProvider* p = model ? model->mod_provider : nullptr;
  // Both callbacks are needed for the walk; a provider lacking either counts as blocking nothing.
  if (!p || !p->feature_count || !p->feature_get) return nullptr;
  const int count = p->feature_count(p->context);
  for (int i = 0; i < count; ++i) {
    static RecompLauncherCModFeature feature;  // about 5 KiB: kept off the stack
    // The record is static and reused, so it is cleared before each call to keep one feature's
    // fields out of the next.
    std::memset(&feature, 0, sizeof feature);
    if (!p->feature_get(p->context, i, &feature) || !feature.enabled || !feature.vsync_off) continue;
    // The provider fills fixed-size fields, so both are closed with a zero before they are read as
    // text.
    feature.feature_name[sizeof feature.feature_name - 1] = 0;
    feature.feature_id[sizeof feature.feature_id - 1] = 0;
    // Copied out because the record is cleared by the next walk. A feature with an empty name is
    // shown by its id, and the text holds until a later call finds a blocking feature.
    launcher_copy_text(name, sizeof name, feature.feature_name[0] ? feature.feature_name : feature.feature_id);
    return name;
  }
  return nullptr;
}

}  // extern "C"
