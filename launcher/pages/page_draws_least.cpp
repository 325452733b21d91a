// Least forms of the pages and play-flow parts the run loop calls.
#include "launcher/pages/device_pages.h"
#include "launcher/pages/memcard_slots.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/settings_view_mod_helpers.h"

#include <cstring>

// The Quick Mods panel beside the memory cards comes with the mods view.
void draw_quick_mods_panel(LauncherModel*, const LauncherTheme*) {}

// The mods view's feature lookup and picture preset: the lookup as it is,
// the preset never available.
bool mod_find_feature(const LauncherModel* m, const char* package_id, const char* feature_id,
                      RecompLauncherCModFeature* out) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->feature_count || !p->feature_get || !package_id || !feature_id) return false;
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    if (!p->feature_get(p->context, i, &f)) continue;
    if (std::strcmp(f.package_id, package_id) != 0 || std::strcmp(f.feature_id, feature_id) != 0) continue;
    if (out) *out = f;
    return true;
  }
  return false;
}
bool mod_has_pgxp_feature(const LauncherModel* m) { return mod_find_feature(m, "psx.runtime.settings", "pgxp", nullptr); }
bool psx_preset_available(const LauncherModel*) { return false; }
bool psx_preset_apply(LauncherModel*, bool) { return false; }
int psx_preset_state(const LauncherModel*, bool*, bool*) { return 0; }
int launcher_preset_resolution_index(const LauncherModel* m, bool high) {
  const int32_t want = high ? 1080 : 1;
  if (!m || !m->internal_resolution_values) return -1;
  for (int32_t i = 0; i < m->internal_resolution_count; ++i)
    if (m->internal_resolution_values[i] == want) return i;
  return -1;
}
bool launcher_has_preset_resolutions(const LauncherModel* m) {
  return launcher_preset_resolution_index(m, false) >= 0 && launcher_preset_resolution_index(m, true) >= 0;
}
