/* The operations the settings pages call: each checks that the title offers
 * the setting, changes one word of the model's settings and keeps it in its
 * domain; each cycling operation has a label operation beside it, and
 * launcher_enumerate_choices lists all the labels of such a pair. Labels
 * that format numbers live in a static buffer of their own until the same
 * operation runs again. Main thread only. */
#ifndef QUILLON_LAUNCHER_MODEL_SETTINGS_OPS_H
#define QUILLON_LAUNCHER_MODEL_SETTINGS_OPS_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Picture: window, aspect and layout. */
int32_t launcher_cycle_window_width(LauncherModel* model);
const char* launcher_window_size_label(const LauncherModel* model);
int launcher_aspect_ratio_offered(const LauncherModel* model, int index);
int launcher_aspect_ratio_count(const LauncherModel* model);
int launcher_first_aspect_ratio(const LauncherModel* model);
void launcher_cycle_aspect_ratio(LauncherModel* model);
const char* launcher_aspect_ratio_label(const LauncherModel* model);
void launcher_cycle_display_mode(LauncherModel* model);
const char* launcher_display_mode_label(const LauncherModel* model);
void launcher_toggle_fixed_widescreen(LauncherModel* model);
void launcher_toggle_adaptive_widescreen(LauncherModel* model);
void launcher_cycle_screen_layout(LauncherModel* model);
const char* launcher_screen_layout_label(const LauncherModel* model);
void launcher_adjust_widescreen_cells(LauncherModel* model, int step);
const char* launcher_widescreen_cells_label(const LauncherModel* model);
void launcher_set_fullscreen_mode(LauncherModel* model, int mode);
const char* launcher_fullscreen_label(const LauncherModel* model);
void launcher_cycle_fullscreen_mode(LauncherModel* model);
void launcher_toggle_fullscreen(LauncherModel* model);

/* Picture: filters, renderer and quality. */
const char* launcher_scaling_filter_label(const LauncherModel* model);
void launcher_toggle_affine_smoothing(LauncherModel* model);
void launcher_toggle_frame_blend(LauncherModel* model);
int launcher_renderer_count(const LauncherModel* model);
bool launcher_has_renderer_choice(const LauncherModel* model);
const char* launcher_renderer_name(const LauncherModel* model, int index);
const char* launcher_renderer_label(const LauncherModel* model);
void launcher_select_renderer(LauncherModel* model, int index);
void launcher_select_renderer_by_id(LauncherModel* model, const char* id);
void launcher_cycle_renderer(LauncherModel* model);
const char* launcher_renderer_id(const LauncherModel* model);
/* The selected renderer's id text from the host's list (empty without one). */
void launcher_store_renderer_id(LauncherModel* model);
const char* launcher_renderer_note(const LauncherModel* model);
void launcher_normalise_renderer(LauncherModel* model);
bool launcher_has_render_thread(const LauncherModel* model);
bool launcher_render_thread_on(const LauncherModel* model);
void launcher_toggle_auto_quality(LauncherModel* model);
bool launcher_has_internal_resolution(const LauncherModel* model);
int launcher_internal_resolution_count(const LauncherModel* model);
const char* launcher_internal_resolution_name(const LauncherModel* model, int index);
int launcher_internal_resolution_index(const LauncherModel* model);
const char* launcher_internal_resolution_label(const LauncherModel* model);
void launcher_select_internal_resolution(LauncherModel* model, int index);
const char* launcher_internal_resolution_note(const LauncherModel* model);
void launcher_ensure_internal_resolution(LauncherModel* model);
void launcher_cycle_supersampling(LauncherModel* model);
const char* launcher_supersampling_label(const LauncherModel* model);
void launcher_cycle_antialiasing(LauncherModel* model);
const char* launcher_antialiasing_label(const LauncherModel* model);
void launcher_cycle_texture_filter(LauncherModel* model);
const char* launcher_texture_filter_label(const LauncherModel* model);
int32_t launcher_normalise_texture_filter(const LauncherModel* model, int32_t value);
void launcher_cycle_fmv_filter(LauncherModel* model);
const char* launcher_fmv_filter_label(const LauncherModel* model);
/* A path that does not fit the 512-byte field changes nothing. */
void launcher_set_shader_path(LauncherModel* model, const char* path);
void launcher_clear_shader(LauncherModel* model);
int launcher_screen_model_count(const LauncherModel* model);
const char* launcher_screen_model_name(const LauncherModel* model, int index);
const char* launcher_screen_model_label(const LauncherModel* model);
void launcher_cycle_screen_model(LauncherModel* model);
void launcher_select_screen_model(LauncherModel* model, int index);
void launcher_toggle_scanlines(LauncherModel* model);
void launcher_set_scanline_strength(LauncherModel* model, int strength);
int launcher_scanline_strength(const LauncherModel* model);
void launcher_toggle_frame_interpolation(LauncherModel* model);
void launcher_cycle_presentation_target(LauncherModel* model);
const char* launcher_presentation_target_label(const LauncherModel* model);
void launcher_set_vsync_mode(LauncherModel* model, int mode);
void launcher_toggle_vsync(LauncherModel* model);
void launcher_cycle_vsync_mode(LauncherModel* model);
const char* launcher_vsync_label(const LauncherModel* model);
/* The first enabled mod feature that keeps vsync off, or null. */
const char* launcher_vsync_blocking_mod(const LauncherModel* model);

/* Sound, rewind, run-ahead, language and others. */
int32_t launcher_cycle_sample_rate(LauncherModel* model);
void launcher_adjust_volume(LauncherModel* model, int step);
void launcher_toggle_hq_spu(LauncherModel* model);
void launcher_toggle_rewind(LauncherModel* model);
void launcher_cycle_rewind_buffer(LauncherModel* model);
const char* launcher_rewind_buffer_label(const LauncherModel* model);
void launcher_cycle_rewind_interval(LauncherModel* model);
const char* launcher_rewind_interval_label(const LauncherModel* model);
void launcher_set_run_ahead(LauncherModel* model, int frames);
void launcher_toggle_skip_fmvs(LauncherModel* model);
int32_t launcher_toggle_spare_flag(LauncherModel* model);
void launcher_cycle_language(LauncherModel* model);
const char* launcher_language_label(const LauncherModel* model);
void launcher_cycle_dead_zone(LauncherModel* model);
const char* launcher_dead_zone_label(const LauncherModel* model);

/* Start options and replay recording. */
bool launcher_has_start_options(const LauncherModel* model);
void launcher_set_start_options(LauncherModel* model, const StartOption* records, int count, const uint8_t* tag);
int launcher_start_option_count(const LauncherModel* model);
const StartOption* launcher_start_option_at(const LauncherModel* model, int index);
int launcher_selected_start_option_index(const LauncherModel* model);
/* 1 with the slot, 2 with the replay path, else 0. */
int launcher_selected_start_option(const LauncherModel* model, int32_t* slot, const char** path);
void launcher_clear_start_option_when_recording(LauncherModel* model);
bool launcher_can_record_replay(const LauncherModel* model);
const char* launcher_record_replay_hint(const LauncherModel* model);
void launcher_toggle_record_replay(LauncherModel* model);
const char* launcher_game_folder(const LauncherModel* model);

/* Every label a cycling pair shows, in cycling order from the current one,
 * each handed to visit; at most 64. The advance runs on a scratch copy of
 * the model only. */
typedef void (*LauncherAdvanceFn)(LauncherModel* model);
typedef const char* (*LauncherLabelFn)(const LauncherModel* model);
typedef void (*LauncherChoiceVisitFn)(const char* label, void* user);
int launcher_enumerate_choices(const LauncherModel* model, LauncherAdvanceFn advance, LauncherLabelFn label,
                               LauncherChoiceVisitFn visit, void* user);

#ifdef __cplusplus
}
#endif

#endif
