// The audio page's sections, in order.
#include "launcher/pages/settings/audio_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/content/review/content_review.h"
#include "launcher/model/gate.h"
#include "launcher/model/players.h"
#include "launcher/model/save_import.h"
#include "launcher/model/saves.h"
#include "launcher/model/settings_ops.h"
#include "launcher/netplay/launcher_services.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "launcher/pages/page_colours.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/pages/settings/settings_view.h"
#include "launcher/pages/settings/settings_view_tooltip.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {


// Draws the audio settings from the model on each frame and sends changes back through launcher
// calls, the mod provider or the soundtrack provider. draw_audio_page opens the panel and
// draw_audio_controls runs the sections in screen order; except for the volume, each section
// leaves itself out when the model does not offer its feature. Music has two routes in
// msu1_section: a complete provider gets a managed list, while the title's own list and path end
// in the stored soundtrack name or path. The audio buffer is not a launcher setting but an option
// of a mod feature, found by its ids.
void advance_sample_rate(LauncherModel* m) { launcher_cycle_sample_rate(m); }

// The theme may be null here; ImGui's own item spacing then stands in for the small gap.
float spacing(const LauncherTheme* t) { return t ? t->gap_small : ImGui::GetStyle().ItemSpacing.x; }

// The control ends at the row's right edge.
void right_aligned(float width) {
  // With 200 left and a width of 78 the cursor moves 122 to the right. A control wider than the
  // space stays where it is instead of moving left over the text before it.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
}

void sample_rate_row(LauncherModel* m, const LauncherTheme* t) {
  if (m->settings.sample_rate <= 0) return;
  if (m->system && m->system->audio_word) return;  // the profile fixes the rate
  // The label and the button get the same width, so the space the label leaves is the space the
  // button fills.
  const float w = cycling_control_width(m, "Sample rate", t, advance_sample_rate, launcher_sample_rate_label);
  qvx_setting_label("Sample rate", t, w);
  if (qvx_value_button("sample_rate", launcher_sample_rate_label(m), ImVec2(w, 30))) launcher_cycle_sample_rate(m);
  settings_tooltip("Choose the host audio output sample rate. Game and music speed stay unchanged.");
}

void volume_row(LauncherModel* m, const LauncherTheme* t) {
  qvx_setting_label("Volume", t, 150);
  ImGui::PushID("vol");
  // Both presses are only remembered here and applied after the row is drawn, so the number shown
  // and the setting agree for the whole frame.
  const bool minus = ImGui::Button("-", ImVec2(32, 30));
  ImGui::SameLine(0, 6);
  // The value is centred in a 74 x 30 cell: drawn at the cell's place, so
  // the label's frame-padding offset of this line does not move it.
  const ImVec2 cell = ImGui::GetCursorScreenPos();
  char value[16];
  std::snprintf(value, sizeof value, "%d%s", m->settings.volume, "%");
  const ImVec2 size = ImGui::CalcTextSize(value);
  // A text of 30 x 14 starts 22 to the right and 8 down in the cell. Drawing through the draw list
  // does not advance the layout, so the Dummy after it reserves the cell and places the plus
  // button.
  ImGui::GetWindowDrawList()->AddText(ImVec2(cell.x + (74 - size.x) * 0.5f, cell.y + (30 - size.y) * 0.5f),
                                      ImGui::GetColorU32(ImGuiCol_Text), value);
  ImGui::Dummy(ImVec2(74, 30));
  ImGui::SameLine(0, 6);
  const bool plus = ImGui::Button("+", ImVec2(32, 30));
  settings_tooltip("Adjust the game's output volume.");
  ImGui::PopID();
  if (plus)
    launcher_adjust_volume(m, 5);
  else if (minus)
    launcher_adjust_volume(m, -5);
}

void device_row(LauncherModel* m, const LauncherTheme* t) {
  // A missing device list hides the row altogether, including the choice of the system default.
  if (!m->audio_devices || m->audio_device_count <= 0) return;
  qvx_row_label("Output device", t, 0);
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (ImGui::BeginCombo("##audiodev", text_or_empty(launcher_audio_device_label(m)))) {
    // An empty stored name stands for the system default, and choosing it passes null rather than
    // a name.
    if (qvx_combo_item("(system default)", m->settings.audio_device[0] == 0)) launcher_set_audio_device(m, nullptr);
    for (int32_t i = 0; i < m->audio_device_count; ++i) {
      const char* name = m->audio_devices[i];
      // Unnamed devices are skipped, as an empty name would equal the stored value for the system
      // default. The id stays the device's index in the full list.
      if (!name || !name[0]) continue;
      ImGui::PushID(i);
      if (qvx_combo_item(name, std::strcmp(name, m->settings.audio_device) == 0)) launcher_set_audio_device(m, name);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
}

void spu_row(LauncherModel* m, const LauncherTheme* t) {
  if (!m->hq_spu_offered) return;
  qvx_setting_label("High-quality SPU", t, ImGui::GetFrameHeight());
  // The checkbox works on a copy; the setting changes only through the toggle call, and the copy
  // is read afresh on the next frame.
  bool on = m->settings.high_quality_spu != 0;
  if (ImGui::Checkbox("##spuhq", &on)) launcher_toggle_hq_spu(m);
  settings_tooltip(
      "Enhance supported SPU voices after verification. CD/XA movie audio immediately uses the full original mix; "
      "other unsupported mixes fall back after verification. No extra delay is added.");
}

// Receives the result of both the file and the folder picker. A null path, or one that
// settings_path_accepted refuses, leaves the setting as it was.
void store_msu1_path(LauncherModel* m, const char* path) {
  if (path && settings_path_accepted(m, path)) launcher_set_msu1_path(m, path);
}

void open_msu1_file_picker(LauncherModel* m) {
  // The completion keeps the model's pointer, so the model must still exist when the picker
  // answers.
  request_open_file_picker(m, "Select MSU-1 music file", {"*.msu"}, "MSU-1 music",
                           [m](const char* path) { store_msu1_path(m, path); });
}

// These four calls must be present before managed_soundtracks may run, since it uses them without
// further checks. The note and the two music type names may be missing.
bool provider_complete(const LauncherSoundtrackProvider* p) {
  return p && p->count && p->get && p->current && p->select;
}

// A folder type is compared with music_folder_type and any other with music_pack_type. A name the
// provider leaves null matches nothing.
bool music_type(const LauncherSoundtrackProvider* p, const RecompLauncherCCustomContentType& type) {
  const char* want = type.is_folder ? p->music_folder_type : p->music_pack_type;
  return want && std::strcmp(want, type.id) == 0;
}

// Call only after provider_complete has accepted the model's provider. An empty current id means
// the music of the installed packs; any other id is looked up among the listed packs.
void managed_soundtracks(LauncherModel* m) {
  const LauncherSoundtrackProvider* p = m->soundtrack_provider;
  const char* current = text_or_empty(p->current(p->user));
  // The preview starts with the text for a missing pack and is replaced when a listed pack has the
  // current id. A selection whose pack is gone therefore stays visible as such.
  char preview[128];
  std::snprintf(preview, sizeof preview, "%s",
                current[0] ? "Previously selected soundtrack (not installed)" : "Installed pack music");
  const int count = p->count(p->user);
  for (int i = 0; i < count; ++i) {
    LauncherSoundtrackPack pack{};
    if (current[0] && launcher_get_soundtrack(m, i, &pack) && std::strcmp(pack.id, current) == 0)
      std::snprintf(preview, sizeof preview, "%s", pack.name);
  }
  ImGui::TextUnformatted("Soundtrack");
  ImGui::SetNextItemWidth(-FLT_MIN);
  // An import in progress disables everything down to the end of this function, so neither the
  // selection nor another import can be started from here meanwhile.
  ImGui::BeginDisabled(launcher_content_import_busy(m));
  if (ImGui::BeginCombo("##managed_soundtrack", preview)) {
    if (qvx_combo_item("Installed pack music", current[0] == 0)) p->select(p->user, "");
    for (int i = 0; i < count; ++i) {
      LauncherSoundtrackPack pack{};
      if (!launcher_get_soundtrack(m, i, &pack)) continue;
      ImGui::PushID(i);
      if (qvx_combo_item(pack.name, current[0] && std::strcmp(pack.id, current) == 0)) p->select(p->user, pack.id);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  if (p->note && p->note[0]) {
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(p->note);
    ImGui::PopTextWrapPos();
  }
  const LauncherContentProvider* c = m->content_provider;
  if (c && c->type_count && c->type_get) {
    // Each content type that counts as music gets its own button, and the index in the id scope
    // keeps buttons with the same label apart.
    for (int i = 0; i < c->type_count(c->user); ++i) {
      RecompLauncherCCustomContentType type{};
      if (!launcher_get_content_type(m, i, &type) || !music_type(p, type)) continue;
      ImGui::PushID(i);
      // A second import cannot be started while the built-in browser is open or imported content
      // is being named.
      ImGui::BeginDisabled(builtin_browser_state().open || m->content_naming_open);
      if (ImGui::Button(type.is_folder ? "Import music folder..." : "Import music pack...")) content_pick(m, type);
      ImGui::EndDisabled();
      ImGui::PopID();
    }
  }
  ImGui::EndDisabled();
}

// The count is 0 unless there is both a list and a positive number. The returned pointer may be
// null then, so callers must go by the count.
const char* const* title_soundtracks(const LauncherModel* m, int* count) {
  *count = m->soundtracks && m->soundtrack_count > 0 ? m->soundtrack_count : 0;
  return static_cast<const char* const*>(m->soundtracks);
}

void msu1_path_row(LauncherModel* m, const LauncherTheme* t, bool has_list) {
  const char* dir = m->settings.msu1_folder;
  // Leaves room for the 78 wide button and one gap: 300 available with a gap of 8 gives the path
  // 214. It never falls below 50.
  const float w = std::max(ImGui::GetContentRegionAvail().x - 78 - spacing(t), 50.0f);
  char cut[192];
  qvx_ellipsize_left(dir[0] ? dir : "(not set)", cut, sizeof cut, w);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(page_muted(t), "%s", cut);
  ImGui::SameLine();
  right_aligned(78);
  if (ImGui::Button("Browse", ImVec2(78, 30))) {
    // A title with its own soundtrack list asks for an .msu file, one without a list for a folder.
    if (has_list)
      open_msu1_file_picker(m);
    else
      request_folder_picker(m, "Select MSU-1 music folder", [m](const char* path) { store_msu1_path(m, path); });
  }
}

void msu1_section(LauncherModel* m, const LauncherTheme* t) {
  if (!m->msu1_mode) return;
  bool on = m->settings.msu1_enabled != 0;
  if (ImGui::Checkbox("Enable MSU-1 music", &on)) launcher_toggle_msu1(m);
  // The note is shown only when there is no provider at all; a provider that lacks one of its
  // calls gets neither the managed list nor the note.
  if (provider_complete(m->soundtrack_provider)) {
    managed_soundtracks(m);
  } else if (!m->soundtrack_provider && m->msu1_note && m->msu1_note[0]) {
    ImGui::SameLine(0, 6);
    ImGui::TextColored(page_colour(t, &LauncherTheme::accent, ImGuiCol_Text), "%s", "(?)");
    if (ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      ImGui::PushTextWrapPos(360);
      ImGui::TextUnformatted(m->msu1_note);
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
  }
  // Ends the section after the switch and any managed list, leaving out the title's list as well
  // as the path.
  if (m->msu1_path_hidden) return;
  int count = 0;
  const char* const* list = title_soundtracks(m, &count);
  const char* selected = m->settings.soundtrack_name;
  if (count == 0) {
    ImGui::SameLine(0, 14);
    msu1_path_row(m, t, false);
    return;
  }
  // The preview stays "Custom..." unless the stored name is in the list. Null and empty entries
  // are passed over, so an empty stored name cannot match one of them.
  const char* preview = "Custom...";
  for (int i = 0; i < count; ++i)
    if (list[i] && list[i][0] && std::strcmp(list[i], selected) == 0) preview = list[i];
  ImGui::SetNextItemWidth(-FLT_MIN);
  // The picker is requested after the combo has ended, outside the combo's popup and id scope.
  bool pick_file = false;
  if (ImGui::BeginCombo("##msu_soundtrack", preview)) {
    for (int i = 0; i < count; ++i) {
      const char* id = list[i];
      const bool usable = id && id[0];
      ImGui::PushID(i);
      ImGui::BeginDisabled(!usable);
      if (qvx_combo_item(text_or_empty(id), usable && std::strcmp(id, selected) == 0))
        launcher_select_soundtrack(m, id);
      ImGui::EndDisabled();
      ImGui::PopID();
    }
    // An empty soundtrack name stands for a custom path. Choosing this item empties the name first
    // and then asks for the file; the path row below appears only for an empty name.
    if (qvx_combo_item("Custom...", selected[0] == 0)) {
      launcher_select_soundtrack(m, "");
      pick_file = true;
    }
    ImGui::EndCombo();
  }
  if (pick_file) open_msu1_file_picker(m);
  if (m->settings.soundtrack_name[0] == 0) msu1_path_row(m, t, true);
}

void language_section(LauncherModel* m, const LauncherTheme* t) {
  // Without languages the heading is left out too.
  if (m->language_count <= 0) return;
  ImGui::Dummy(ImVec2(0, 6));
  qvx_section_heading("LOCALIZATION");
  const float w = cycling_control_width(m, "Language", t, launcher_cycle_language, launcher_language_label);
  qvx_setting_label("Language", t, w);
  if (qvx_value_button("language", launcher_language_label(m), ImVec2(w, 30))) launcher_cycle_language(m);
}

// Needs all four provider calls, since it lists features, reads options and writes one back.
// Nothing is drawn unless a visible feature has exactly the expected package and feature ids.
void audio_buffer_section(LauncherModel* m, const LauncherTheme* t) {
  const RecompLauncherCModProvider* p = m->mod_provider;
  if (!p || !p->feature_count || !p->feature_get || !p->feature_option_get || !p->feature_set_option) return;
  RecompLauncherCModFeature f{};
  bool found = false;
  const int32_t n = p->feature_count(p->context);
  for (int32_t i = 0; i < n && !found; ++i) {
    // Cleared for each try so that no fields of the previous feature remain. The loop stops at the
    // first hit, which leaves f holding the feature used below.
    f = RecompLauncherCModFeature{};
    found = p->feature_get(p->context, i, &f) && std::strcmp(f.package_id, "psx.audio.low-latency") == 0 &&
            std::strcmp(f.feature_id, "low-latency-audio") == 0 && mod_feature_visible(p, &f);
  }
  if (!found) return;
  ImGui::PushID("audio_buffer_settings");
  // A feature that is switched off, or mods that cannot be edited now, still show their values,
  // but disabled.
  ImGui::BeginDisabled(!launcher_can_edit_mods(m) || !f.enabled);
  for (uint32_t i = 0; i < f.option_count; ++i) {
    RecompLauncherCModOption o{};
    if (!p->feature_option_get(p->context, f.package_id, f.feature_id, (int32_t)i, &o)) continue;
    if (std::strcmp(o.id, "diagnostics") == 0) {
      draw_mod_option_row(m, &f, &o);
      continue;
    }
    // The slider is given no range of its own, so an option is drawn with it only if its limits
    // are exactly 20 to 180 in steps of 5. Other options are skipped.
    if (std::strcmp(o.id, "target_ms") != 0 || o.min != 20 || o.max != 180 || o.step != 5) continue;
    const bool locked = o.locked != 0;
    ImGui::PushID((int)i);
    ImGui::BeginDisabled(locked);
    qvx_setting_label("Audio Buffer", t, 150);
    ImGui::SetNextItemWidth(150);
    // Option values travel as text: "60" becomes 60 for the slider and goes back as "60". Text
    // that does not start with a number gives 0.
    int32_t value = (int32_t)std::strtol(o.value, nullptr, 10);
    if (qvx_audio_buffer_slider("##buffer", &value) && !locked) {
      char text[24];
      std::snprintf(text, sizeof text, "%d", value);
      // A refused value is reported through the model's mod error.
      if (!p->feature_set_option(p->context, f.package_id, f.feature_id, o.id, text)) launcher_note_mod_error(m);
    }
    ImGui::EndDisabled();
    ImGui::PopID();
  }
  ImGui::EndDisabled();
  ImGui::TextDisabled("%s", "Applies at next game start.");
  ImGui::PopID();
}

}  // namespace

// Tells draw_audio_page whether optional rows may make the panel longer. A null model counts as
// having none.
bool audio_page_has_extra_offers(const LauncherModel* m) {
  if (!m) return false;
  return m->soundtrack_provider || (m->soundtracks && m->soundtrack_count > 0) || m->hq_spu_offered ||
         m->language_count > 0 || (m->audio_devices && m->audio_device_count > 0);
}

// A section that returns early leaves no gap, so the order of these calls is the order on the
// page.
void draw_audio_controls(LauncherModel* m, const LauncherTheme* t) {
  if (!m) return;
  qvx_section_heading("AUDIO");
  sample_rate_row(m, t);
  volume_row(m, t);
  device_row(m, t);
  spu_row(m, t);
  msu1_section(m, t);
  language_section(m, t);
  audio_buffer_section(m, t);
}

void draw_audio_page(LauncherModel* m, const LauncherTheme* t) {
  // The panel fills the space only in the two-column layout and without extra offers; otherwise it
  // is not asked to fill.
  const bool fill = !audio_page_has_extra_offers(m) && settings_two_columns();
  if (qvx_begin_panel("audio", fill, fill, 0.0f)) draw_audio_controls(m, t);
  // ImGui requires the child to be ended even when its begin call returned false, so this stays
  // outside the condition.
  ImGui::EndChild();
}
