// The input, pak, solar and identity pages and the fixed-controller panel.
#include "launcher/pages/dashboard/device_pages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/model/gate.h"
#include "launcher/pages/page_draws.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"
#include "mods/option_overrides.h"

namespace {

// Draws the peripheral pages and the online name straight from the model, frame by frame. Most
// widgets work on a local copy and call a launcher setter when changed; the player name and the
// fixed controller's device and gain are edited in place. The pak table ties a pak kind to its
// label and panel body, and listed_ports uses it both to decide whether the pak page shows and to
// fill its grid. Only the solar page keeps state of its own here, the text buffers of codes being
// edited.
const PakType kPakTypes[] = {
    {0, "None", nullptr},
    {1, "Transfer Pak", pak_body_transfer},
    {2, "Rumble Pak", nullptr},
};

// Tests the item submitted last, so it must be called directly after the widget it explains,
// before any SameLine partner or spacing item.
void tooltip(const char* text) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal)) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(320);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

// The next control on this line ends at the content edge.
void right_aligned(float width) {
  ImGui::SameLine();
  // The start is the content edge minus the width, but not left of the cursor, so a wide control
  // does not cover its label. With the cursor at 100 and 300 pixels available, a width of 200
  // starts at 200; a width of 350 would start at 50 and is held at 100.
  const float x = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x - width;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), x));
}

void row_label(const char* text) {
  // Lowers the text by the frame padding so that it lines up with the button, field or slider that
  // follows on the line.
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text_or_empty(text));
}

// Kinds with a null body, and unknown kinds that fall back to "None", count as having nothing to
// show.
bool has_body(const LauncherModel* m, int port) { return pak_type_info(launcher_pak_kind(m, port)).body != nullptr; }

// The ports whose pak kind draws a body, in port order, at most four.
int listed_ports(const LauncherModel* m, int out[4]) {
  // The limit of four matches the arrays of both callers; raising it means enlarging those arrays
  // too.
  int n = 0;
  const int ports = launcher_pak_port_count(m);
  for (int p = 0; p < ports && n < 4; ++p)
    if (has_body(m, p)) out[n++] = p;
  return n;
}

// The solar page's edit buffers, kept across frames.
struct SolarEdit {
  // The sizes include the terminating zero, so the fields hold at most 15 and 7 bytes of text.
  char zip[16] = {};
  char country[8] = {};
  bool zip_editing = false, country_editing = false;
};
// A single instance for the program's lifetime. An edit that was open when the page switched to
// the fixed level is therefore still open, with its text, when the live rows return.
SolarEdit& solar_edit() {
  static SolarEdit e;
  return e;
}

// One editable code row: the field with Save and Cancel while editing, else
// the stored code (or its placeholder) and "Edit".
void code_row(const LauncherTheme* t, const char* id, char* buffer, size_t size, bool* editing, const char* stored,
              const char* empty_text, float min_width, const char* save, const char* cancel, const char* edit,
              void (*store)(LauncherModel*, const char*), LauncherModel* m) {
  const float gs = t->gap_small;
  if (*editing) {
    ImGui::SameLine();
    // The 156 are the two 78-pixel buttons, and the two small gaps separate them from the field.
    // With 400 pixels available and a gap of 8 the field is 228 wide; min_width is the lower
    // limit.
    const float w = std::max(min_width, ImGui::GetContentRegionAvail().x - 156 - 2 * gs);
    ImGui::SetNextItemWidth(w);
    // The flag makes the call return true on Enter only, not on every keystroke, so typing alone
    // does not store anything.
    const bool enter = ImGui::InputText(id, buffer, size, ImGuiInputTextFlags_EnterReturnsTrue);
    bool done = enter;
    if (!enter) {
      ImGui::SameLine(0, gs);
      if (ImGui::Button(save, ImVec2(78, 28))) done = true;
    }
    ImGui::SameLine(0, gs);
    // Enter and Save both store the buffer and close the row. In that frame the Cancel button is
    // not submitted at all, so the two outcomes cannot meet.
    if (done) {
      store(m, buffer);
      *editing = false;
    } else if (ImGui::Button(cancel, ImVec2(78, 28))) {
      *editing = false;
    }
    return;
  }
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  // The first byte is read without a null test, so stored must point to a string, empty when
  // nothing is set.
  if (stored[0]) ImGui::TextColored(qvx_color_vec4(t->text), "%s", text_or_empty(stored));
  else ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", empty_text);
  right_aligned(78);
  if (ImGui::Button(edit, ImVec2(78, 28))) {
    // Each edit starts from the stored code, which also overwrites whatever a cancelled edit left
    // in the buffer.
    launcher_copy_text(buffer, size, stored);
    *editing = true;
  }
}

}  // namespace

const PakType& pak_type_info(int kind) {
  // The result refers to the static table and stays valid. An unlisted kind such as 5 gets row 0,
  // so callers can use the label without a check, and "None" has to remain the first row.
  for (const PakType& row : kPakTypes)
    if (row.kind == kind) return row;
  return kPakTypes[0];
}

// The same three conditions guard the rows of draw_input_options, so a visible page has at least
// one switch. A new switch there needs its condition here.
bool launcher_page_input_visible(const LauncherModel* m) {
  return launcher_has_multitap(m) || launcher_has_multitap_analog(m) || launcher_has_virtual_stylus(m);
}

bool launcher_page_tpak_visible(const LauncherModel* m) {
  if (!m || m->pak_port_count <= 0) return false;
  int ports[4];
  // Uses the list the grid draws from, so the page is hidden exactly when draw_pak_panels_page
  // would find no panel.
  return listed_ports(m, ports) > 0;
}

void draw_input_options(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  qvx_section_heading("INPUT");
  bool shown = false;
  // Called before each switch that is shown. The first call only sets the flag, so the gap appears
  // between switches and not under the heading, whichever switch comes first.
  auto gap = [&] {
    if (shown) ImGui::Dummy(ImVec2(0, t->gap_small));
    shown = true;
  };
  if (launcher_has_multitap(m)) {
    gap();
    // The checkbox flips this copy; the model changes through the toggle call, and the next frame
    // reads the result back.
    bool on = launcher_multitap_on(m);
    if (ImGui::Checkbox("Multitap", &on)) launcher_toggle_multitap(m);
    tooltip("Enable SCPH-1070 multitap for 3+ player seats. Off limits Play Local to two native controller ports. "
            "Netplay lobbies with 3 or more players always use multitap.");
  }
  if (launcher_has_multitap_analog(m)) {
    gap();
    bool on = launcher_multitap_analog_on(m);
    if (ImGui::Checkbox("Multitap analog (hack)", &on)) launcher_toggle_multitap_analog(m);
    tooltip("Allow DualShock sticks on multitap tap seats (not faithful \xE2\x80\x94 many titles expect digital taps). "
            "Saved to game.toml / settings. Netplay hosts can enforce this for the lobby.");
  }
  if (launcher_has_virtual_stylus(m)) {
    gap();
    bool on = launcher_virtual_stylus_on(m);
    if (ImGui::Checkbox("Virtual Stylus", &on)) launcher_toggle_virtual_stylus(m);
  }
}

void draw_input_page(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  qvx_begin_panel("input", false, false, 0);
  draw_input_options(m, t);
  ImGui::EndChild();
}

void draw_pak_panel(LauncherModel* m, const LauncherTheme* t, int port, float width) {
  if (!m || !t) return;
  char id[16];
  std::snprintf(id, sizeof id, "pk%d", port);
  // The outer child only sets the width and is transparent. The colour is popped right after
  // BeginChild so that the panel inside keeps its normal background.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
  const bool outer = ImGui::BeginChild(id, ImVec2(width, 0), ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_NavFlattened);
  ImGui::PopStyleColor();
  if (outer) {
    // The buffer can be reused because ImGui has already hashed the outer name. Port 0 uses "pk0"
    // outside and "pak0" inside.
    std::snprintf(id, sizeof id, "pak%d", port);
    if (qvx_begin_panel(id, false, false, 0)) {
      ImGui::PushID(port);
      const PakType& row = pak_type_info(launcher_pak_kind(m, port));
      char heading[64];
      std::snprintf(heading, sizeof heading, "%s %d - %s", "PLAYER", port + 1, row.label);
      // Capitalises ASCII letters only: port 0 with kind 1 becomes "PLAYER 1 - TRANSFER PAK".
      for (char* c = heading; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
      qvx_spaced_heading(heading);
      if (row.body) row.body(m, t, port);
      ImGui::PopID();
    }
    ImGui::EndChild();
  }
  // ImGui wants EndChild after every BeginChild, even one that returned false, so both calls stand
  // outside the tests of their results.
  ImGui::EndChild();
}

PakPanelLayout pak_panel_layout(float a, float g, int n) {
  // Keeps the upper bound of the clamp below at 1 or more; std::clamp needs its bounds in order.
  if (n < 1) n = 1;
  // c columns need 300c + (c - 1)g pixels, which gives c <= (a + g) / (300 + g). For a = 1000 and
  // g = 20 that is 1020 / 320, so 3 columns of 320 pixels; with only two panels it is 2 columns of
  // 490. At a = 200 the quotient rounds down to 0 and the clamp makes it one column of 200.
  const int c = std::clamp((int)std::floor((a + g) / (300 + g)), 1, n);
  float w = (a - (float)(c - 1) * g) / (float)c;
  if (w < 1) w = a;
  return {c, w};
}

void draw_pak_panels_page(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  int ports[4];
  const int n = listed_ports(m, ports);
  if (n == 0) return;
  const float g = t->gap;
  const PakPanelLayout l = pak_panel_layout(ImGui::GetContentRegionAvail().x, g, n);
  const int c = l.columns;
  const float w = l.width;
  for (int k = 0; k < n; ++k) {
    // Panels whose index is not a multiple of c join the current row; the others start a new one,
    // with a gap except at the very first. Three panels in two columns give 0 and 1 side by side
    // and 2 below.
    if (k % c != 0) ImGui::SameLine(0, g);
    else if (k > 0) ImGui::Dummy(ImVec2(0, g));
    draw_pak_panel(m, t, ports[k], w);
  }
}

void draw_pak_kind_combo(LauncherModel* m, int port, float width) {
  if (!m) return;
  // The port is not part of this ID, so a caller that draws several of these combos in one window
  // has to give each its own ID scope.
  ImGui::PushID("pak");
  const int current = launcher_pak_kind(m, port);
  ImGui::SetNextItemWidth(width);
  if (ImGui::BeginCombo("##pakkind", pak_type_info(current).label)) {
    const int allowed = launcher_pak_override_ports(m);
    for (const PakType& row : kPakTypes) {
      // A kind's number is also its bit in the allowed mask: a mask of 2 offers "None" and "Rumble
      // Pak", 3 offers all rows. Kind 0 has no bit and is let through by the first test. A new
      // kind therefore needs a free power of two.
      if (row.kind != 0 && (row.kind & allowed) == 0) continue;
      if (qvx_combo_item(row.label, row.kind == current)) launcher_set_pak_kind(m, port, row.kind);
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
}

void draw_solar_page(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  if (qvx_begin_panel("solar", false, false, 0)) {
    qvx_section_heading("SOLAR SENSOR");
    const float gs = t->gap_small;
    // Read once per frame: a click on either button below changes the rows from the next frame on.
    // Any mode other than 1 counts as live.
    const bool fixed = m->settings.solar_mode == 1;
    row_label("Light source");
    right_aligned(96 * 2 + gs);
    if (ImGui::Button(fixed ? "Live" : "Live \xE2\x9C\x93", ImVec2(96, 28))) launcher_set_solar_fixed(m, 0);
    tooltip("Read the current sunlight where you are.");
    ImGui::SameLine(0, gs);
    if (ImGui::Button(fixed ? "Fixed \xE2\x9C\x93" : "Fixed", ImVec2(96, 28))) launcher_set_solar_fixed(m, 1);
    tooltip("Hold a chosen level. Makes no network request.");
    ImGui::Dummy(ImVec2(0, 4));
    if (fixed) {
      row_label("Level");
      right_aligned(200);
      ImGui::SetNextItemWidth(200);
      int level = m->settings.solar_level;
      if (ImGui::SliderInt("##solarlevel", &level, 0, 8, "%d / 8")) launcher_set_solar_level(m, level);
    } else {
      SolarEdit& e = solar_edit();
      row_label("Postal code");
      code_row(t, "##solarzip", e.zip, sizeof e.zip, &e.zip_editing, m->settings.solar_postal_code,
               "(not set \xE2\x80\x94 sensor stays dark)", 80, "Save", "Cancel", "Edit",
               launcher_set_solar_postal_code, m);
      ImGui::Dummy(ImVec2(0, 4));
      row_label("Country");
      // The "##cc" endings are not displayed but give these buttons IDs different from the postal
      // code row's. With equal labels, two open rows would clash in ImGui.
      code_row(t, "##solarcc", e.country, sizeof e.country, &e.country_editing, m->settings.solar_country, "us", 60,
               "Save##cc", "Cancel##cc", "Edit##cc", launcher_set_solar_country, m);
      ImGui::Dummy(ImVec2(0, 4));
      row_label("Full sun");
      right_aligned(200);
      ImGui::SetNextItemWidth(200);
      // Zero or less stands for "not set" and shows as 900. That default is only displayed; the
      // model is written when the slider moves.
      int sun = m->settings.solar_full_sun > 0 ? m->settings.solar_full_sun : 900;
      if (ImGui::SliderInt("##solarfullsun", &sun, 300, 1200, "%d W/m\xC2\xB2")) launcher_set_solar_full_sun(m, sun);
      tooltip("Irradiance that reads as a full gauge. Lower it in winter or at high latitude.");
    }
  }
  ImGui::EndChild();
}

void draw_identity_page(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  if (qvx_begin_panel("identity", false, false, 0)) {
    qvx_section_heading("ONLINE");
    ImGui::TextUnformatted("Player name");
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    // Edits the model's own array in place, with no store call. sizeof gives the capacity only as
    // long as player_name is an array and not a pointer.
    ImGui::InputTextWithHint("##identity_name", "console default", m->player_name, sizeof m->player_name);
    tooltip("The name other players see online (the console nickname). Leave empty for the default.");
    if (m->identity_note && m->identity_note[0]) {
      ImGui::Dummy(ImVec2(0, 4));
      ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->text_muted));
      ImGui::TextWrapped("%s", text_or_empty(m->identity_note));
      ImGui::PopStyleColor();
    }
  }
  ImGui::EndChild();
}

void draw_fixed_controller_panel(const PlayerTabNote* n, const LauncherTheme* t, float width) {
  if (!n || !t) return;
  if (qvx_begin_panel("fixed_controller", false, false, width)) {
    qvx_section_heading(text_or_empty(n->title));
    const UiTexture* picture = launcher_picture(kPictureTabNote);
    if (picture->texture) {
      qvx_image_fit_centered(*picture, 120, 78, ImGui::GetContentRegionAvail().x);
      ImGui::Dummy(ImVec2(0, 6));
    }
    // All three are needed: the labels, at least one device, and a place to keep the choice. The
    // count test also keeps the clamp's range from 0 to count - 1 valid.
    if (n->device_labels && n->device_count > 0 && n->selected_device) {
      if (n->device_prompt && n->device_prompt[0])
        ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", text_or_empty(n->device_prompt));
      // The corrected index is written back to the host's variable, so a stale choice of 7 among 3
      // devices becomes 2 before it is used as an array index or passed to the microphone test.
      const int sel = std::clamp(*n->selected_device, 0, n->device_count - 1);
      *n->selected_device = sel;
      ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
      if (ImGui::BeginCombo("##fixed_device_choice", text_or_empty(n->device_labels[sel]))) {
        for (int i = 0; i < n->device_count; ++i) {
          ImGui::PushID(i);
          if (ImGui::Selectable(text_or_empty(n->device_labels[i]), i == sel)) *n->selected_device = i;
          if (i == sel) ImGui::SetItemDefaultFocus();
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
    }
    if (n->note && n->note[0]) ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", text_or_empty(n->note));
    if (n->body && n->body[0]) ImGui::TextWrapped("%s", text_or_empty(n->body));
    if (n->microphone_gain_db) {
      ImGui::Spacing();
      ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", "Microphone boost");
      ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
      // Ctrl+click lets the user type a number beyond a slider's ends, hence the clamp on the
      // host's value right after it.
      ImGui::SliderInt("##fixed_input_gain", n->microphone_gain_db, 0, 30, "+%d dB");
      *n->microphone_gain_db = std::clamp(*n->microphone_gain_db, 0, 30);
    }
    if (n->microphone_test) {
      const int device = n->selected_device ? *n->selected_device : 0;
      MicrophoneStatus status;
      // Clearing the whole record means a callback that fills in nothing reads as an inactive test
      // with empty texts.
      std::memset(&status, 0, sizeof status);
      // The second argument is the command: 0 asks for the status each frame, and the button below
      // sends 1 to start or 2 to stop. The query has to come first because the button's label and
      // command depend on status.active.
      n->microphone_test(n->user, 0, device, &status);
      ImGui::Spacing();
      if (ImGui::Button(status.active ? "Stop microphone test" : "Test microphone"))
        n->microphone_test(n->user, status.active ? 2 : 1, device, &status);
      if (status.active)
        ImGui::ProgressBar(std::clamp(status.level, 0.0f, 1.0f), ImVec2(ImGui::GetContentRegionAvail().x, 10), "");
      // The host fills both arrays, so the last byte is forced to zero before they are read as
      // strings.
      status.headline[sizeof status.headline - 1] = 0;
      status.detail[sizeof status.detail - 1] = 0;
      if (status.headline[0]) ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", text_or_empty(status.headline));
      if (status.detail[0]) ImGui::TextWrapped("%s", text_or_empty(status.detail));
    }
  }
  ImGui::EndChild();
}
