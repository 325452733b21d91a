// The Graphics settings the host hands the presenter with its defaults
// (config_defaults): HD Mode 7 on at scale 8, no shader preset, nearest
// filtering, 4:3 kept, frame delay on.
#pragma once

#include "gpu/presenter/presenter.h"

inline void gl_test_default_settings() {
  gl_set_mode7_enabled(true);
  gl_set_mode7_scale(8);
  gl_set_shader("");
  gl_set_linear_filtering(false);
  gl_set_display_aspect(0);
  gl_set_ignore_aspect_ratio(false);
  gl_set_frame_delay_disabled(false);
}
