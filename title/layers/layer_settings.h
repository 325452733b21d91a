/* The layer settings: read from the environment on the main thread only
 * (at first use and after a comfort change) and handed to the build with
 * each job; the build resolves them at its own points and prints what it
 * decided. */
#ifndef QUILLON_TITLE_LAYERS_LAYER_SETTINGS_H
#define QUILLON_TITLE_LAYERS_LAYER_SETTINGS_H

#include "title/layers/motion.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every environment read of the layers goes through here (main thread). */
const char* layers_getenv(const char* name);
typedef const char* (*LayersGetenvFn)(const char* name);
void layers_set_getenv_for_test(LayersGetenvFn fn); /* null: getenv */

/* The rules of the settings table, over one variable's text (null: unset). */
int layers_setting_off_by_zero(const char* text);   /* first character "0": 0, else 1 */
int layers_setting_ease(const char* text);          /* "0", "1", "2" first: that level, else 2 */
int layers_setting_calm_shake(const char* text);    /* decimal integer 0 or no number: 0 */
int layers_setting_on_by_one(const char* text);     /* first character "1": 1, else 0 */
float layers_setting_still_amount(const char* text);
int layers_setting_still_radius(const char* text);

/* The settings for the next job, from the variables the build has not
 * resolved yet and the values of the last comfort re-read. Main thread,
 * with no build pending. */
LayerMotionSettings layers_settings_for_job(void);
/* Asks for the comfort re-read at the next job and the still-softening
 * re-read at the next composed frame (main thread, a build may run). */
void layers_reload_comfort(void);

/* The build's side (whichever thread builds): resolves at its points and
 * prints each setting's line the first time. */
void layers_resolve_glide(LayerMotionSettings* settings);
void layers_resolve_calm_shake(const LayerMotionSettings* settings);
void layers_resolve_sprite_delay(LayerMotionSettings* settings);
/* The values the build resolved (read by the exit report after a wait). */
const LayerMotionSettings* layers_resolved_settings(void);
int layers_glide_resolved(void);

/* Still softening for the presenter: read at the first composed frame and
 * again after a comfort change (main thread). */
void layers_still_soft(float* amount, int* radius);

/* The glide log's path, read on the main thread before the first job. */
const char* layers_glide_log_path(void);

void layers_settings_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif
