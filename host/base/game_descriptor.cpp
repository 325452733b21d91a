/*
 * Keeps one installed descriptor and the identity derived from it as shared state, and answers the
 * host's questions from the two. Installing stores the pointer and fills the identity once, with
 * defaults for empty slots. The later accessors instead read the descriptor or call its hooks each
 * time, and bring the results into range.
 */
#include "host/base/game_descriptor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
const GameDescriptor* g_desc = nullptr;
HostIdentity g_identity;
bool g_identity_set = false;

bool nonempty(const char* s) { return s && s[0]; }
}  // namespace

extern "C" {

int host_descriptor_valid(const GameDescriptor* desc) {
  return desc && desc->game_info && desc->display_name ? 1 : 0;
}

int host_descriptor_check(const GameDescriptor* desc) {
  if (host_descriptor_valid(desc)) return 0;
  std::fprintf(stderr, "quillon_desktop_main: descriptor needs display_name and game_info\n");
  return 2;
}

void host_identity_derive(const GameDescriptor* desc, HostIdentity* out) {
  // The zeroing also settles wide_margin and wide, which are written again only for a wide
  // picture.
  std::memset(out, 0, sizeof *out);
  const char* name = desc && desc->display_name ? desc->display_name : "";
  if (desc && nonempty(desc->window_title))
    std::snprintf(out->window_title, sizeof out->window_title, "%s", desc->window_title);
  else
    std::snprintf(out->window_title, sizeof out->window_title, "%s (Recompiled)", name);
  if (desc && nonempty(desc->launcher_title))
    std::snprintf(out->launcher_title, sizeof out->launcher_title, "%s", desc->launcher_title);
  else
    std::snprintf(out->launcher_title, sizeof out->launcher_title, "%s \xE2\x80\x94 Launcher", name);
  // A NaN fails the comparison and so also takes the default.
  out->field_rate = desc && desc->field_rate_hz > 0 ? desc->field_rate_hz : HOST_DEFAULT_FIELD_RATE;
  out->picture_width = desc && desc->picture_width > 0 ? desc->picture_width : 256;
  out->picture_height = desc && desc->picture_height > 0 ? desc->picture_height : 224;
  if (desc && desc->wide_picture) {
    // Columns added on each side of the 256-wide picture: a width of 352 gives (352 - 256) / 2 =
    // 48.
    out->wide_margin = (out->picture_width - 256) / 2;
    out->wide = out->wide_margin != 0;
  }
  int32_t actions = desc ? desc->game_action_count : 0;
  // A count outside 0 to 3 is dropped, not clamped: 4 gives 0.
  out->game_action_count = actions >= 0 && actions <= 3 ? actions : 0;
  // Only the pointer is kept, so the descriptor's text must outlive the identity.
  out->version = desc && desc->version ? desc->version : "dev";
}

void host_descriptor_install(const GameDescriptor* desc) {
  g_desc = desc;
  host_identity_derive(desc, &g_identity);
  g_identity_set = true;
}

const GameDescriptor* host_descriptor(void) { return g_desc; }

// Call this after the install: deriving rewrites the whole identity, and an earlier rate is lost.
void host_field_rate_set(double rate) {
  if (rate > 0) g_identity.field_rate = rate;
}

const HostIdentity* host_identity(void) {
  if (!g_identity_set) {
    host_identity_derive(nullptr, &g_identity);
    g_identity_set = true;
  }
  return &g_identity;
}

int32_t host_player_count(void) {
  if (!g_desc) return 2;
  int32_t n = g_desc->player_count;
  return n < 2 ? 2 : n > 8 ? 8 : n;
}

double host_presentation_rate(double display_hz) {
  if (!g_desc || !g_desc->presentation_rate) return 0.0;
  double r = g_desc->presentation_rate(display_hz);
  // A NaN from the hook fails the comparison and becomes 0 too.
  return r > 0 ? r : 0.0;
}

int32_t host_window_unit_width(int32_t picture_width) {
  if (g_desc && g_desc->window_unit_width) return g_desc->window_unit_width(picture_width);
  // Five quarters of the width, where the + 2 rounds to nearest: 256 gives 1282 / 4 = 320, 258
  // gives 1292 / 4 = 323.
  return (5 * picture_width + 2) / 4;
}

int32_t host_window_unit_height(void) {
  if (g_desc && g_desc->window_unit_height) return g_desc->window_unit_height();
  return 240;
}

int host_telemetry_active(void) {
  if (!g_desc || !g_desc->telemetry_sink) return 0;
  // A sink without a telemetry_enabled hook counts as active.
  return !g_desc->telemetry_enabled || g_desc->telemetry_enabled() ? 1 : 0;
}

int32_t host_fields_per_picture(void) {
  if (!g_desc || !g_desc->fields_per_picture) return 1;
  int n = g_desc->fields_per_picture();
  return n < 1 ? 1 : n > 4 ? 4 : n;
}

}  // extern "C"
