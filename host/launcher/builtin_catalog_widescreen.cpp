// "Widescreen": one catalogue entry over the title's widescreen interface,
// and the widened picture width.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/launcher/builtin_catalog.h"
#include "host/launcher/record_text.h"

using launcher_host::same_text;

namespace {

// The order is the numbering of WidescreenState.aspect: get_option uses that number as an index
// here, and set_option stores the index of the matching choice.
const BuiltinChoice kAspectChoices[] = {{"Fit", "Fit to screen"}, {"16:9", "16:9"}, {"21:9", "21:9"}, {"32:9", "32:9"}};
const BuiltinChoice kHudChoices[] = {{"Edges", "Edges"}, {"Center", "Center"}};
// The HUD option must stay last, because it is hidden by lowering the option count to 1.
const BuiltinOption kOptions[] = {
    {"aspect", "Aspect ratio", "Fit to screen follows the window between 4:3 and 32:9.", "Fit", kAspectChoices, 4},
    {"hud", "HUD anchoring", "Place the HUD at the screen edges or in the center.", "Edges", kHudChoices, 2},
};

// One shared pair: the next build overwrites the table returned by an earlier one.
BuiltinCatalogEntry g_entry;
BuiltinCatalog g_catalog;

const WidescreenInterface* iface(void* user) { return static_cast<const WidescreenInterface*>(user); }

WidescreenState read_state(void* user) {
  // Starting values of on, Fit and HUD at the edges, which stand for any field the interface
  // leaves unwritten.
  WidescreenState s = {1, 0, 1};
  iface(user)->read_state(iface(user)->user, &s);
  // Keeps the number a valid index into kAspectChoices; an unknown aspect is treated as Fit.
  if (s.aspect > 3) s.aspect = 0;
  return s;
}

int32_t write_state(void* user, const WidescreenState& s) { return iface(user)->write_state(iface(user)->user, &s); }

int32_t is_enabled(void* user, int32_t) { return read_state(user).enabled ? 1 : 0; }

int32_t set_enabled(void* user, int32_t, int32_t flag) {
  // The whole state is written back, so it is read first to keep the aspect and HUD choices.
  WidescreenState s = read_state(user);
  s.enabled = flag ? 1 : 0;
  return write_state(user, s);
}

int32_t get_option(void* user, int32_t, const char* option_id, char* buffer, size_t size) {
  const WidescreenState s = read_state(user);
  // Any id other than "aspect" is answered as the HUD option.
  const char* value = same_text(option_id, "aspect") ? kAspectChoices[s.aspect].value : s.hud_edges ? "Edges" : "Center";
  if (!buffer || size == 0) return 0;
  const int n = std::snprintf(buffer, size, "%s", value);
  // A cut value counts as failure: "Center" needs 7 bytes with its terminator.
  return n >= 0 && (size_t)n < size ? 1 : 0;
}

int32_t set_option(void* user, int32_t, const char* option_id, const char* value) {
  WidescreenState s = read_state(user);
  if (same_text(option_id, "aspect")) {
    for (uint32_t i = 0; i < 4; i++)
      if (same_text(kAspectChoices[i].value, value)) s.aspect = i;
  } else {
    s.hud_edges = same_text(value, "Edges") ? 1 : 0;
  }
  return write_state(user, s);
}

int32_t commit(void* user) { return iface(user)->commit ? iface(user)->commit(iface(user)->user) : 1; }

const char* last_error(void* user) {
  // A missing callback and a null answer both lead to the fallback text.
  const char* text = iface(user)->last_error ? iface(user)->last_error(iface(user)->user) : nullptr;
  return text ? text : "Unable to apply the widescreen setting";
}

bool nonempty(const char* s) { return s && s[0]; }

}  // namespace

extern "C" const RecompLauncherCModProvider* widescreen_entry_build(const WidescreenInterface* widescreen) {
  if (!widescreen || !widescreen->read_state || !widescreen->write_state || !nonempty(widescreen->package_id) ||
      !nonempty(widescreen->feature_id))
    return nullptr;
  g_entry = {};
  g_entry.package_id = widescreen->package_id;
  g_entry.feature_id = widescreen->feature_id;
  g_entry.name = "Widescreen";
  g_entry.version = "2";
  g_entry.description = "Show a wider view. Off restores the native picture.";
  g_entry.options = kOptions;
  g_entry.option_count = widescreen->hud_anchoring ? 2 : 1;
  g_entry.group = "Presentation";
  g_catalog = {};
  g_catalog.entries = &g_entry;
  g_catalog.entry_count = 1;
  g_catalog.author = "Quillon developers";
  g_catalog.license = "Built-in presentation";
  g_catalog.project_page = "https://quillon.example/presentation";
  // The const is dropped only to fit the user field; iface() puts it back.
  g_catalog.user = const_cast<WidescreenInterface*>(widescreen);
  g_catalog.is_enabled = is_enabled;
  g_catalog.set_enabled = set_enabled;
  g_catalog.get_option = get_option;
  g_catalog.set_option = set_option;
  g_catalog.commit = commit;
  g_catalog.last_error = last_error;
  return builtin_catalog_provider(&g_catalog);
}

extern "C" int32_t widescreen_target_width(const WidescreenState* state, int32_t window_w, int32_t window_h,
                                           int32_t native_width, int32_t fourth_size, int32_t max_width) {
  if (!state || !state->enabled || fourth_size <= 0) return native_width;
  // A window without a usable size counts as 4:3, which under Fit gives the native shape.
  const double r = window_w > 0 && window_h > 0 ? (double)window_w / window_h : 4.0 / 3.0;
  double target = std::clamp(r, 4.0 / 3.0, 32.0 / 9.0);
  if (state->aspect == 1) target = 16.0 / 9.0;
  else if (state->aspect == 2) target = 7.0 / 3.0;
  else if (state->aspect == 3) target = 32.0 / 9.0;
  // This is half the width, rounded to the nearest whole column, and doubling it makes the result
  // even. For a native width of 256 at 16:9 the wide picture is 341.33 columns; half is 170.67,
  // adding 0.5 gives 171.17, cut to 171, so the width is 342.
  const double x = native_width * target / (4.0 / 3.0) * 0.5 + 0.5;
  const int32_t width = std::max(native_width, 2 * (int32_t)x);
  // Applied last, so the cap wins even over the native width.
  return std::min(max_width, width);
}
