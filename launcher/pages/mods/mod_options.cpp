/*
 * Supplies the shared parts of the option rows, chiefly the numeric editor. The editor parses the
 * option's text, keeps the value in progress in a map by ImGui id, and returns true with new text
 * once the edit is finished; the caller then stores that text. On the next frame the text that
 * comes back from the provider is compared with the remembered one, which decides whether the edit
 * is kept or reloaded. mod_option_label must run just before the control, since the width it sets
 * applies to the next item only.
 */
#include "launcher/pages/mods/mod_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "imgui.h"
#include "launcher/pages/mods/mod_helpers.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/shell/backend_run.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"

namespace {

// value is the number being edited, and text is the option text it belongs to. A difference
// between text and the provider's current text means that the option was changed elsewhere.
struct NumberEdit {
  int64_t value = 0;
  std::string text;
  bool loaded = false;  // a new entry takes the option's value even when its text is empty
};

// Keyed by the id "##integer" has in the row's id scope: every row keeps
// its value between the frames of an edit. Entries live with the process.
std::unordered_map<ImGuiID, NumberEdit>& number_edits() {
  static std::unordered_map<ImGuiID, NumberEdit> edits;
  return edits;
}

std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }

// Expects lo <= hi; both callers raise the upper limit to the lower one first.
int64_t clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The whole text as a decimal number, else the minimum.
int64_t parse_or_minimum(const std::string& text, int64_t minimum) {
  if (text.empty()) return minimum;
  // strtoll sets errno on overflow but does not reset it on success, so an old error would make a
  // good number look bad.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // The end pointer has to reach the terminator: "12" gives 12, while "12ms", "abc" and a number
  // too large for 64 bits give the minimum.
  if (errno != 0 || !end || *end != 0 || end == text.c_str()) return minimum;
  return (int64_t)v;
}

// Up to 2^53 a double holds every whole number exactly, so a scaled slider can convert there and
// back without loss.
constexpr int64_t kExactDouble = (int64_t)1 << 53;
// ImGui's 64-bit slider accepts limits within half of the signed range only, which is -2^62 to
// 2^62 - 1.
constexpr int64_t kQuarterRange = (int64_t)1 << 62;

}  // namespace

// With minimum 20, maximum 180 and step 5, 47 is 27 above the minimum, 27 % 5 = 2, and the result
// is 45. A maximum off the grid cannot be committed: from 0 to 10 in steps of 4, 10 becomes 8. A
// step of zero or less counts as 1.
int64_t mod_number_commit_value(int64_t value, int64_t minimum, int64_t maximum, int64_t step) {
  if (maximum < minimum) maximum = minimum;
  value = clamp(value, minimum, maximum);
  // value >= minimum, so the distance fits in 64 unsigned bits and the
  // remainder is below the step: the difference cannot overflow.
  const uint64_t grid = (uint64_t)(step > 1 ? step : 1);
  const uint64_t off = ((uint64_t)value - (uint64_t)minimum) % grid;
  return (int64_t)((uint64_t)value - off);
}

// 10 gives 1, 100 is divided once and gives 2, and 1000 is divided twice and gives 3.
int mod_slider_decimals(int64_t scale) {
  int n = 1;
  while (scale > 19) {
    scale /= 10;
    ++n;
  }
  return n;
}

// The grouped layout leaves placement to the setting helpers. The plain one puts the control
// beside the label or, if space is short, below it.
void mod_option_label(const char* label) {
  const char* text = text_or_empty(label);
  float width;
  if (settings_grouped_layout) {
    width = settings_control_width(text, current_theme(), false, 0.0f);
    qvx_setting_label(text, current_theme(), width);
  } else {
    const float x = ImGui::GetCursorPosX();
    const float avail = ImGui::GetContentRegionAvail().x;
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    // 490 is the 260 offset of the control plus its full width of 230. A label wider than 240
    // would run into the control, so the control then stays on the next line.
    if (avail >= 490.0f && ImGui::CalcTextSize(text).x <= 240.0f) ImGui::SameLine(x + 260.0f);
    // Measured again, because SameLine has moved the cursor and the space left now counts from the
    // control.
    width = std::fmin(ImGui::GetContentRegionAvail().x, 230.0f);
    if (width < 1.0f) width = 1.0f;
  }
  ImGui::SetNextItemWidth(width);
}

void qvx_option_tooltip(const RecompLauncherCModOption* o) {
  if (!o || !o->description[0]) return;
  const std::string d = field(o->description, sizeof o->description);
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(420.0f);
  // Unformatted with an explicit end, so a percent sign in a description is printed as it is.
  ImGui::TextUnformatted(d.c_str(), d.c_str() + d.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

const char* mod_maturity_badge(uint32_t level) {
  return level == 1 ? "EXPERIMENTAL" : level == 2 ? "DEVELOPER" : nullptr;
}

const char* mod_maturity_note(uint32_t level) {
  if (level == 1)
    return "Works, but has not been validated on this game. Expect rough edges, and turn it off if something "
           "looks wrong.";
  if (level == 2)
    return "A work-in-progress instrument rather than a player feature. Released builds do not include it -- you "
           "are seeing it because this is a local build.";
  return nullptr;
}

// An unreadable value starts at the minimum and one out of range at the nearest limit; showing it
// does not write it back.
bool draw_mod_number_option(const RecompLauncherCModOption* o, char* out, size_t capacity, bool low_latency) {
  if (!o || !out || capacity == 0) return false;
  mod_option_label(o->label);
  const int64_t lo = o->min, hi = o->max < o->min ? o->min : o->max;
  const std::string text = field(o->value, sizeof o->value);
  const int64_t current = clamp(parse_or_minimum(text, lo), lo, hi);

  // The audio slider is used only for exactly this range and step. It reports each change at once
  // and skips the step grid and the edit map below.
  if (low_latency && o->min == 20 && o->max == 180 && o->step == 5) {
    int32_t ms = (int32_t)current;
    if (!qvx_audio_buffer_slider("##audio_buffer", &ms)) return false;
    std::snprintf(out, capacity, "%d", ms);
    return true;
  }

  NumberEdit& edit = number_edits()[ImGui::GetID("##integer")];
  // While the provider's text stays the same, the value in progress survives from frame to frame;
  // new text replaces it.
  if (!edit.loaded || edit.text != text) {
    edit.value = current;
    edit.text = text;
    edit.loaded = true;
  }
  bool changed = false;
  // A scaled slider shows value / scale: 25 with scale 10 appears as 2.5. Limits outside the exact
  // double range are sent to the integer box below.
  if (o->slider && o->scale > 1 && o->max < kExactDouble && o->min >= -(kExactDouble - 1)) {
    const double scale = (double)o->scale;
    double v = (double)edit.value / scale, vmin = (double)lo / scale, vmax = (double)hi / scale;
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", mod_slider_decimals(o->scale));
    if (ImGui::SliderScalar("##integer", ImGuiDataType_Double, &v, &vmin, &vmax, format,
                            ImGuiSliderFlags_AlwaysClamp)) {
      // Rounding is needed because the product can fall just short: 0.29 * 100 is slightly below
      // 29 and a plain cast would give 28.
      edit.value = (int64_t)std::llround(v * scale);
      changed = true;
    }
  } else if (!o->slider || o->scale > 1 || o->min < -kQuarterRange || o->max > kQuarterRange - 1) {
    const int64_t step = o->step > 1 ? o->step : 1;
    changed = ImGui::InputScalar("##integer", ImGuiDataType_S64, &edit.value, &step, nullptr, "%lld");
  } else {
    changed = ImGui::SliderScalar("##integer", ImGuiDataType_S64, &edit.value, &lo, &hi, "%lld");
  }
  // Nothing is written while a drag or typing goes on: the provider hears
  // of the value once, when the edit is finished.
  if (!ImGui::IsItemDeactivatedAfterEdit() && (!changed || ImGui::IsItemActive())) return false;
  const int64_t value = mod_number_commit_value(edit.value, lo, hi, o->step);
  edit.value = value;
  std::snprintf(out, capacity, "%lld", (long long)value);
  // Remembers the committed text. If the provider refuses "50" and keeps "45", the texts differ on
  // the next frame and the value is reloaded as 45.
  edit.text = out;
  return true;
}

void on_mod_package_picked(LauncherModel* m, const RecompLauncherCModProvider* p, const char* path) {
  if (!m || !path) return;
  // A missing provider or install function takes the same error path as a failed install.
  if (p && p->install && p->install(p->context, path))
    launcher_copy_text(m->status_line, sizeof m->status_line, "Package installed. Changes apply when you press PLAY.");
  else
    launcher_note_mod_error(m);
}

// page_id is used as the feature id. Options that cannot be read or have no heading of their own
// add no name.
std::vector<std::string> runtime_settings_groups(const LauncherModel* m, const char* page_id) {
  std::vector<std::string> groups;
  const RecompLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->feature_option_get) return groups;
  RecompLauncherCModFeature f{};
  if (!mod_find_feature(m, "psx.runtime.settings", page_id, &f)) return groups;
  for (uint32_t i = 0; i < f.option_count; ++i) {
    RecompLauncherCModOption o{};
    if (!p->feature_option_get(p->context, f.package_id, f.feature_id, (int32_t)i, &o)) continue;
    if (!mod_option_has_own_heading(&f, &o)) continue;
    const std::string g = field(o.group, sizeof o.group);
    bool seen = false;
    for (const std::string& have : groups) seen = seen || have == g;
    if (!seen) groups.push_back(g);
  }
  return groups;
}
