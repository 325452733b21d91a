/* Whether PLAY may start, the launch request over the frames, the view
 * switch that also drives the netplay service, restore defaults and the
 * small one-click switches. */
#ifndef QUILLON_LAUNCHER_MODEL_GATE_H
#define QUILLON_LAUNCHER_MODEL_GATE_H

#include <stdbool.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host's netplay hooks as the host configuration carries them. */
typedef struct LauncherNetplayHooks {
  void* user;
  uint32_t tracks_sessions;
  uint8_t reserved[4];
  int32_t (*session_ready)(void* user);        /* may be null */
  void (*service_switch)(void* user, int32_t on); /* may be null */
} LauncherNetplayHooks;

bool launcher_can_play(const LauncherModel* model);
/* Views above 10 are ignored; 10 only with custom content. */
void launcher_set_view(LauncherModel* model, int view);
void launcher_request_launch(LauncherModel* model);
bool launcher_launch_requested(const LauncherModel* model);
bool launcher_advance_launch_request(LauncherModel* model);
void launcher_set_launch_ready(LauncherModel* model, bool ready);
void launcher_open_player_controller(LauncherModel* model, int player);
bool launcher_can_restore_defaults(const LauncherModel* model);
void launcher_request_restore_defaults(LauncherModel* model);
void launcher_cancel_restore_defaults(LauncherModel* model);
void launcher_restore_defaults(LauncherModel* model);
void launcher_set_window_scale(LauncherModel* model, int scale);
void launcher_cycle_window_scale(LauncherModel* model);
void launcher_toggle_linear_filter(LauncherModel* model);
void launcher_cycle_scaling_filter(LauncherModel* model);
void launcher_toggle_integer_scaling(LauncherModel* model);
void launcher_toggle_hd_textures(LauncherModel* model);
void launcher_toggle_zapper_mouse(LauncherModel* model);
void launcher_toggle_zapper_crosshair(LauncherModel* model);
bool launcher_has_negcon(const LauncherModel* model);
/* Mods can be edited: not locked, no job, and on a host-identified disc a
 * chosen image the host verified. */
bool launcher_can_edit_mods(const LauncherModel* model);
/* Netplay is offered, and on a host-identified disc the image is verified
 * with a confirmed identity. */
bool launcher_netplay_available(const LauncherModel* model);
/* Empty: the system default. */
void launcher_set_audio_device(LauncherModel* model, const char* name);
/* The device name, or "(system default)". */
const char* launcher_audio_device_label(const LauncherModel* model);
/* With a solar sensor: trimmed and cut to 15 / 7 characters; the mode
 * (non-zero: fixed), the fixed level 0..8 and the full-sun irradiance
 * 300..1200 W/m², clamped. */
void launcher_set_solar_postal_code(LauncherModel* model, const char* text);
void launcher_set_solar_country(LauncherModel* model, const char* text);
void launcher_set_solar_fixed(LauncherModel* model, int fixed);
void launcher_set_solar_level(LauncherModel* model, int level);
void launcher_set_solar_full_sun(LauncherModel* model, int irradiance);
/* The HD pack folder; null clears it, a path that does not fit changes
 * nothing. */
void launcher_set_hd_pack_path(LauncherModel* model, const char* path);
float scroll_delta_to_show(float top, float bottom, float view_top, float view_bottom, float margin);

#ifdef __cplusplus
}
#endif

#endif
