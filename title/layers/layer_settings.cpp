// The layer settings table. The environment is read on the main thread
// only (the comfort menu writes it there with setenv); the build gets the
// values with its job and resolves them where it first needs them.
#include "title/layers/layer_settings.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Turns environment variables into the layer settings and decides which of them may still change
// during a run. layers_settings_for_job reads the texts through one replaceable getenv and returns
// a copy. The layers_resolve functions then fix the first glide, steady camera and sprite delay
// they see in g_build, and those override what later jobs carry. The g_build flags also steer the
// next environment read, so no build may be running then. Still softening bypasses the jobs and
// stays in g_main.
LayersGetenvFn g_getenv = nullptr;

// Main thread: what the variables said at the last read.
struct MainSide {
  bool read = false;
  bool reload = false;  // a comfort change waits for the next job
  LayerMotionSettings values;
  bool log_read = false;
  char log_path[4096];
  bool still_read = false;
  float still_amount = 0.0f;
  int still_radius = 1;
} g_main;

// Build side: what the build resolved; read by the main thread only after
// waiting for the build.
struct BuildSide {
  bool glide = false, calm = false, delay = false;
  LayerMotionSettings values;
} g_build;

const char* env(const char* name) { return layers_getenv(name); }

}  // namespace

extern "C" {

const char* layers_getenv(const char* name) { return g_getenv ? g_getenv(name) : std::getenv(name); }
void layers_set_getenv_for_test(LayersGetenvFn fn) { g_getenv = fn; }

// Only the first character counts: "0.5" gives 0, but " 0" with a leading space gives 1.
int layers_setting_off_by_zero(const char* t) { return t && t[0] == '0' ? 0 : 1; }
int layers_setting_ease(const char* t) { return t && t[0] >= '0' && t[0] <= '2' ? t[0] - '0' : 2; }
int layers_setting_calm_shake(const char* t) { return t ? std::strtol(t, nullptr, 10) != 0 : 1; }
int layers_setting_on_by_one(const char* t) { return t && t[0] == '1' ? 1 : 0; }

float layers_setting_still_amount(const char* t) {
  if (!t) return 0.0f;
  // Percent to fraction: "35" becomes 0.35, "250" is cut to 1, and text without a number reads as
  // 0.
  const float v = (float)(std::strtod(t, nullptr) / 100.0);
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

int layers_setting_still_radius(const char* t) {
  if (!t) return 1;
  const long v = std::strtol(t, nullptr, 10);
  // Limited while still a long, so a huge number cannot wrap when narrowed to int; "0" and "abc"
  // give 1, "9" gives 4.
  return v <= 0 ? 1 : (v > 4 ? 4 : (int)v);
}

LayerMotionSettings layers_settings_for_job(void) {
  LayerMotionSettings& v = g_main.values;
  if (!g_main.read) v = layer_motion_settings_default();
  const bool reload = g_main.reload;
  // Unresolved settings follow the environment until the build resolves
  // them; resolved ones change only with a comfort re-read, and glide,
  // steady camera and sprite delay never.
  if (!g_build.glide) {
    v.glide = layers_setting_off_by_zero(env("VHLW_GLIDE"));
    v.steady_camera = layers_setting_off_by_zero(env("VHLW_STEADY_CAMERA"));
  }
  // These two share the glide flag because layers_resolve_glide handles them too, but unlike the
  // pair above they stay open to a comfort re-read.
  if (!g_build.glide || reload) {
    v.ease_level = layers_setting_ease(env("VHLW_CAMERA_EASE"));
    v.rhythm_glide = layers_setting_off_by_zero(env("VHLW_RHYTHM_GLIDE"));
  }
  if (!g_build.calm || reload) v.calm_shake = layers_setting_calm_shake(env("VHLW_CALM_SHAKE"));
  if (!g_build.delay) v.sprite_delay = layers_setting_on_by_one(env("VHLW_SPRITE_DELAY"));
  if (!g_main.log_read) {
    const char* path = env("VHLW_GLIDE_LOG");
    // Copied because a later setenv may invalidate the pointer getenv returned; a path longer than
    // 4095 characters is cut.
    std::snprintf(g_main.log_path, sizeof g_main.log_path, "%s", path ? path : "");
    g_main.log_read = true;
  }
  g_main.read = true;
  // One job uses up the request, so several comfort changes between two jobs cost a single
  // re-read.
  g_main.reload = false;
  return v;
}

void layers_reload_comfort(void) {
  // Sets main-thread flags only and leaves g_build alone, which is why it may be called while a
  // build runs.
  g_main.reload = true;
  g_main.still_read = false;
}

void layers_resolve_glide(LayerMotionSettings* s) {
  if (!g_build.glide) {
    g_build.glide = true;
    g_build.values.glide = s->glide;
    // The environment read does not tie the steady camera to glide; that dependency is applied
    // here, once, before the value is fixed.
    g_build.values.steady_camera = s->glide && s->steady_camera;
    std::fprintf(stderr, "[vhlw_layers] glide (in-between positions) %s\n",
                 s->glide ? "ON (VHLW_GLIDE=0 = off)" : "off");
    std::fprintf(stderr,
                 "[vhlw_layers] steady camera %s (eased level %d: VHLW_CAMERA_EASE=0 minimal, 1 gentle, 2 soft), "
                 "rhythm glide %s\n",
                 g_build.values.steady_camera ? "ON (VHLW_STEADY_CAMERA=0 = off)" : "off", s->ease_level,
                 s->glide && s->rhythm_glide ? "ON (VHLW_RHYTHM_GLIDE=0 = off)" : "off");
  }
  // The job's copy is overwritten with the fixed values, so the rest of the build sees the first
  // decision even if the job says otherwise.
  s->glide = g_build.values.glide;
  s->steady_camera = g_build.values.steady_camera;
  if (!s->glide) s->rhythm_glide = 0;
  // Ease level and rhythm glide are taken from every job, outside the first-time block, so that a
  // comfort change gets through.
  g_build.values.ease_level = s->ease_level;
  g_build.values.rhythm_glide = s->rhythm_glide;
}

void layers_resolve_calm_shake(const LayerMotionSettings* s) {
  if (!g_build.calm) {
    g_build.calm = true;
    std::fprintf(stderr, "[vhlw_layers] calm shake (battle screen shake not shown) %s (VHLW_CALM_SHAKE=0 = show it)\n",
                 s->calm_shake ? "ON" : "off");
  }
  // Follows each job; only the printed line is limited to the first time.
  g_build.values.calm_shake = s->calm_shake;
}

void layers_resolve_sprite_delay(LayerMotionSettings* s) {
  if (!g_build.delay) {
    g_build.delay = true;
    g_build.values.sprite_delay = s->sprite_delay;
    std::fprintf(stderr, "[vhlw_layers] sprites shown one field later, with the backgrounds they belong to: %s\n",
                 s->sprite_delay ? "ON (VHLW_SPRITE_DELAY=1)" : "off (VHLW_SPRITE_DELAY=1 = on, experiment)");
  }
  s->sprite_delay = g_build.values.sprite_delay;
}

// Points at the live build state, not a copy, so the values can change under a reader while a
// build runs.
const LayerMotionSettings* layers_resolved_settings(void) { return &g_build.values; }
int layers_glide_resolved(void) { return g_build.glide ? 1 : 0; }

void layers_still_soft(float* amount, int* radius) {
  if (!g_main.still_read) {
    g_main.still_amount = layers_setting_still_amount(env("VHLW_STILL_SOFT"));
    g_main.still_radius = layers_setting_still_radius(env("VHLW_STILL_SOFT_RADIUS"));
    g_main.still_read = true;
    std::fprintf(stderr,
                 "[vhlw_layers] still softening %d%% (radius %d px; VHLW_STILL_SOFT=0..100, "
                 "VHLW_STILL_SOFT_RADIUS=1..4)\n",
                 (int)(g_main.still_amount * 100.0f + 0.5f), g_main.still_radius);
  }
  *amount = g_main.still_amount;
  *radius = g_main.still_radius;
}

const char* layers_glide_log_path(void) { return g_main.log_path; }

void layers_settings_reset_for_test(void) {
  g_main.read = g_main.reload = g_main.log_read = g_main.still_read = false;
  g_main.log_path[0] = 0;
  // Clears the resolved flags as well, so the next job reads all its variables again and the next
  // build prints its lines again.
  g_build = BuildSide();
  g_build.values = layer_motion_settings_default();
}

}  // extern "C"
