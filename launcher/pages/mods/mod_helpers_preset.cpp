// The PlayStation picture preset: a fixed table of options and add-on
// features the "Faithful" and "Best" presets set, and the state that tells
// which of the two is in effect. Idle on titles without those packages.
#include <cstring>

#include "launcher/model/discs_bios.h"
#include "launcher/model/gate.h"
#include "launcher/model/settings_ops.h"
#include "launcher/pages/mods/mod_helpers.h"

// The last two columns are the value for the raw and for the enhanced preset. A row with the same
// value in both, such as "video.bloom", is set by either preset and can't tell them apart. The
// resolution row must stay at PSX_PRESET_RESOLUTION_ROW, since row_in_use finds it by index, and
// the loops below count 15 rows.
const PsxPresetRow psx_preset_rows[15] = {
    {"psx.enhancement.image-filtering", "image-filtering", "smoothing", "sharp", "smooth"},
    {"psx.enhancement.image-filtering", "image-filtering", "texture_filtering", "nearest", "bilinear"},
    {"psx.enhancement.image-filtering", "image-filtering", "fmv_filtering", "nearest", "bicubic"},
    {"psx.runtime.settings", nullptr, "video.geometry_correction", "false", "true"},
    {"psx.runtime.settings", nullptr, "video.perspective_texturing", "false", "true"},
    {"psx.runtime.settings", nullptr, "video.antialiasing_mode", "off", "fxaa_hq"},
    {"psx.runtime.settings", nullptr, "video.dithering", "on", "fine"},
    {"psx.runtime.settings", nullptr, "video.texture_lod", "off", "mipmap"},
    {"psx.runtime.settings", nullptr, "video.anisotropic_filtering", "1", "16"},
    {"psx.runtime.settings", nullptr, "video.fmv_chroma_smoothing", "false", "true"},
    {"psx.runtime.settings", nullptr, "video.accurate_blending", "true", "true"},
    {"psx.runtime.settings", nullptr, "video.bloom", "0", "0"},
    {"psx.runtime.settings", nullptr, "video.post_shader", "", ""},
    {"psx.runtime.settings", nullptr, "video.supersample", "1", "1"},
    {"psx.enhancement.internal-resolution", "internal-resolution", "resolution", "1x", "4x"},
};

// Unlike the option rows, these hold a single state that both presets set. The resolution feature
// must stay at PSX_PRESET_RESOLUTION_FEATURE, because psx_preset_apply skips it by index.
const PsxPresetFeature psx_preset_features[4] = {
    {"psx.enhancement.image-filtering", "image-filtering", true},
    {"psx.enhancement.pgxp", "pgxp", false},
    {"psx.enhancement.crt-filter", "crt-filter", false},
    {"psx.enhancement.internal-resolution", "internal-resolution", true},
};

namespace {

// The resolution row and feature count only where the title has no
// internal-resolution list of its own.
bool row_in_use(const LauncherModel* m, int index) {
  return index != PSX_PRESET_RESOLUTION_ROW || !launcher_has_internal_resolution(m);
}

bool text_is(const char* field, size_t size, const char* text) {
  // The lengths are compared first, so "1" does not match a field holding "16"; strnlen also keeps
  // the read inside the field.
  return strnlen(field, size) == std::strlen(text) && std::strncmp(field, text, size) == 0;
}

}  // namespace

void mod_recheck_bios(LauncherModel* m) {
  // One hook is enough, and a title that needs no BIOS is left alone.
  if (m && m->bios_required && (m->bios_inspect_hook || m->bios_user_hook)) launcher_verify_bios(m);
}

bool mod_preset_row_option(const LauncherModel* m, const PsxPresetRow& row, RecompLauncherCModFeature* out_feature,
                           RecompLauncherCModOption* out_option) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->feature_count || !p->feature_get || !p->feature_option_get) return false;
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n; ++i) {
    RecompLauncherCModFeature f{};
    if (!p->feature_get(p->context, i, &f) || f.option_count == 0) continue;
    if (!text_is(f.package_id, sizeof f.package_id, row.package_id)) continue;
    // A row without a feature id tries each feature of the package until one has the option.
    if (row.feature_id && !text_is(f.feature_id, sizeof f.feature_id, row.feature_id)) continue;
    for (uint32_t k = 0; k < f.option_count; ++k) {
      RecompLauncherCModOption o{};
      if (!p->feature_option_get(p->context, f.package_id, f.feature_id, (int32_t)k, &o)) continue;
      if (!text_is(o.id, sizeof o.id, row.option_id)) continue;
      if (o.disabled) return false;  // kept out of the preset
      // Both values must be accepted, whichever preset is wanted, so that the row can be switched
      // either way. A resolution option offering "1x" and "2x" but not "4x" drops the row
      // altogether. Like a disabled option, this ends the search without trying later features.
      if (!mod_option_accepts_value(m, &f, &o, row.raw) || !mod_option_accepts_value(m, &f, &o, row.enhanced))
        return false;
      if (out_feature) *out_feature = f;
      if (out_option) *out_option = o;
      return true;
    }
  }
  return false;
}

int psx_preset_row_count(const LauncherModel* m) {
  int n = 0;
  // Each condition adds 0 or 1. A null model finds no option and gives 0.
  for (int i = 0; i < 15; ++i) n += row_in_use(m, i) && mod_preset_row_option(m, psx_preset_rows[i], nullptr, nullptr);
  return n;
}

int launcher_preset_resolution_index(const LauncherModel* m, bool high) {
  if (!m || !m->internal_resolution_values || m->internal_resolution_count <= 0) return -1;
  // For the values 1, 720, 1080 the high index is 2 and the low one 0.
  const int32_t want = high ? 1080 : 1;
  for (int32_t i = 0; i < m->internal_resolution_count; ++i)
    if (m->internal_resolution_values[i] == want) return i;
  return -1;
}

bool launcher_has_preset_resolutions(const LauncherModel* m) {
  // Both ends must be in the list, so psx_preset_apply never passes on an index of -1.
  return launcher_has_internal_resolution(m) && launcher_preset_resolution_index(m, true) >= 0 &&
         launcher_preset_resolution_index(m, false) >= 0;
}

bool psx_preset_available(const LauncherModel* m) {
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->feature_option_get || !p->feature_set_option || !p->feature_enable) return false;
  if (!launcher_can_edit_mods(m) || !m->renderer_row_offered || !m->frame_interpolation_offered) return false;
  // Either something the launcher sets itself or one usable option row is enough; the add-on
  // features alone are not.
  return launcher_has_preset_resolutions(m) || psx_preset_row_count(m) > 0;
}

bool psx_preset_feature_apply(const LauncherModel* m, const RecompLauncherCModProvider* p,
                              const PsxPresetFeature& row) {
  // A feature the title doesn't have counts as done, so its absence doesn't fail the whole preset.
  if (!mod_find_feature(m, row.package_id, row.feature_id, nullptr)) return true;
  return p && p->feature_enable && p->feature_enable(p->context, row.package_id, row.feature_id, row.enabled) != 0;
}

void psx_preset_feature_matches(const LauncherModel* m, const PsxPresetFeature& row, bool* raw, bool* enhanced) {
  RecompLauncherCModFeature f{};
  // A missing feature leaves both flags alone, just as applying it counts as success.
  if (!mod_find_feature(m, row.package_id, row.feature_id, &f)) return;
  // The provider's number is reduced to a bool first, so any nonzero value equals true.
  const bool match = (f.enabled != 0) == row.enabled;
  // The flag can only go from true to false, so the caller sets it true before the first row.
  if (raw) *raw = *raw && match;
  if (enhanced) *enhanced = *enhanced && match;
}

bool psx_preset_apply(LauncherModel* m, bool enhanced) {
  // This check also guarantees the model, the provider and the callbacks used below, which are
  // then called without further tests.
  if (!psx_preset_available(m)) return false;
  const RecompLauncherCModProvider* p = m->mod_provider;
  bool ok = true;
  for (int i = 0; ok && i < 15; ++i) {
    RecompLauncherCModFeature f{};
    RecompLauncherCModOption o{};
    // The option is looked up afresh for each row, so a row sees what the earlier ones changed.
    // Rows that can't be set are passed over and are not failures.
    if (!row_in_use(m, i) || !mod_preset_row_option(m, psx_preset_rows[i], &f, &o)) continue;
    const PsxPresetRow& r = psx_preset_rows[i];
    // The first refusal ends both loops through ok; rows set before it keep their new values.
    ok = p->feature_set_option(p->context, f.package_id, f.feature_id, r.option_id, enhanced ? r.enhanced : r.raw) != 0;
  }
  for (int i = 0; ok && i < 4; ++i)
    if (i != PSX_PRESET_RESOLUTION_FEATURE || !launcher_has_internal_resolution(m))
      ok = psx_preset_feature_apply(m, p, psx_preset_features[i]);
  if (!ok) {
    // Returning here leaves the launcher's own settings below untouched when the provider refuses
    // a change.
    launcher_note_mod_error(m);
    return false;
  }
  // Only for titles with their own resolution list; for the others the resolution row and feature
  // were handled above.
  if (launcher_has_preset_resolutions(m))
    launcher_select_internal_resolution(m, launcher_preset_resolution_index(m, enhanced));
  launcher_select_renderer(m, 1);
  // These are cleared for both presets, whichever was asked for.
  m->settings.aspect_index = 0;
  m->settings.fixed_16_9 = 0;
  m->settings.frame_interpolation = 0;
  m->smooth_motion = 0;
  // Last, so that the check sees the options as the preset has left them.
  mod_recheck_bios(m);
  return true;
}

int psx_preset_state(const LauncherModel* m, bool* raw, bool* enhanced) {
  int compared = 0;
  for (int i = 0; i < 15; ++i) {
    RecompLauncherCModFeature f{};
    RecompLauncherCModOption o{};
    // The same test as in psx_preset_apply, so only rows the preset would set are compared.
    if (!row_in_use(m, i) || !mod_preset_row_option(m, psx_preset_rows[i], &f, &o)) continue;
    const PsxPresetRow& r = psx_preset_rows[i];
    // With "video.dithering" at "fine", raw turns false and enhanced keeps its value; at any third
    // value both turn false.
    if (raw) *raw = *raw && text_is(o.value, sizeof o.value, r.raw);
    if (enhanced) *enhanced = *enhanced && text_is(o.value, sizeof o.value, r.enhanced);
    ++compared;
  }
  // At 0 nothing was compared and the flags are as they came in, so true then says nothing about
  // the options. The add-on features are not included; psx_preset_feature_matches covers those.
  return compared;
}
