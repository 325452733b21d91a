// The binding grid, its auto-map series and the "Load from file" button;
// the PlayStation tables are in binding_tables_psx.cpp.
#include "launcher/pages/controller/binding_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "imgui.h"
#include "input/model.h"
#include "input/profile_backends.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/binding_tables_parts.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/parts/kb_profile_bar.h"
#include "launcher/pages/page_colours.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/input_ops.h"
#include "launcher/ui/widgets.h"
#include "launcher/ui/kb_profile_status.h"

namespace {

// Draws the binding grid for the selected player and runs its auto-map series. draw_binding_tables
// sends PlayStation profiles to the other tables and the rest to draw_grid, which settles the
// mode, lays out the cells, draws them and then moves the series on by at most one step a frame. A
// click or a step only arms a capture in the model, and later frames read the capture fields back
// to show which cell is listening. This state holds the next step to arm and the player it belongs
// to, so the series stands still while another player is selected.
GridAutoMap g_auto_map;
// Per player: the grid of a player on the keyboard and a pad together
// shows the keys instead of the pad's buttons.
bool g_keys_shown[LAUNCHER_MAX_PLAYERS] = {};

// Gives false for a missing system or id, so a true result also proves that m->system can be
// dereferenced.
bool profile_is(const LauncherModel* m, const char* id) {
  return m->system && m->system->id && std::strcmp(m->system->id, id) == 0;
}

// The grid's mode for this frame.
struct GridMode {
  bool host;      // the settings' raw codes, one key slot
  bool pad;       // controller inputs are bound
  int key_slots;  // 1 or 2
  bool two_pads;  // primary and alternate pad inputs
};

// The second source alone is not enough: the binds must be host managed or the system must carry
// pad_option_flag, as otherwise grid_mode shows keys only and there is nothing to choose between.
bool both_sources(const LauncherModel* m, int p) {
  return m->settings.input_source[p] == LAUNCHER_SOURCE_KEYBOARD_GAMEPAD &&
         (m->host_managed_binds || (m->system && m->system->pad_option_flag));
}

// A player on the keyboard and a pad binds both: the choice of which the
// grid shows, while no capture or auto map runs.
void both_sources_choice(LauncherModel* m, int p) {
  if (!both_sources(m, p)) return;
  // Worked out once, before the radio buttons, so that BeginDisabled and EndDisabled stay paired.
  // Switching views in mid-capture would hide the listening cell, and in mid-series it would
  // change which kind of input the next step arms.
  const bool locked = m->capture_active || (g_auto_map.step >= 0 && g_auto_map.player == p);
  if (locked) ImGui::BeginDisabled();
  if (ImGui::RadioButton("Controller buttons", !g_keys_shown[p])) g_keys_shown[p] = false;
  ImGui::SameLine();
  if (ImGui::RadioButton("Keyboard keys", g_keys_shown[p])) g_keys_shown[p] = true;
  if (locked) ImGui::EndDisabled();
}

// The hotkeys the last key chosen here was taken from, named as the
// Hotkeys tab names them: the player learns they no longer fire.
std::string key_taken_line(const LauncherModel* m) {
  std::string rows;
  int count = 0;
  // Bit i of key_taken_hotkeys stands for hotkey i. The count picks the comma here and the wording
  // below: two set bits give "hotkeys A, B no longer have it", one gives "hotkey A no longer has
  // it".
  for (int i = 0; i < LAUNCHER_HOTKEYS; ++i)
    if (m->key_taken_hotkeys & (1u << i)) rows += (count++ ? ", " : "") + std::string(host_shortcut_name(i));
  return std::string("The key '") + m->key_taken_name + "' now plays a button; the hotkey" + (count > 1 ? "s " : " ") +
         rows + (count > 1 ? " no longer have it" : " no longer has it") + " (Settings, Hotkeys)";
}

// Settles what the cells show and bind, from the settings, the system and the player's own choice.
// A later line may narrow what an earlier one allowed, so the order matters.
GridMode grid_mode(LauncherModel* m, int p) {
  GridMode g{};
  g.host = m->host_managed_binds != 0;
  bool keyboard_only = false;
  if (g.host) {
    g.key_slots = 1;
  } else {
    // Held to 1 or 2 whatever the descriptor says: binding_columns of 0 gives one slot, 5 gives
    // two, and no system gives one.
    g.key_slots = std::max(1, m->system ? std::min(2, (int)m->system->binding_columns) : 1);
    keyboard_only = !(m->system && m->system->pad_option_flag);
  }
  g.pad = !keyboard_only && launcher_source_takes_pad(m->settings.input_source[p]);
  // The player's choice wins only where the radio buttons are offered; a g_keys_shown left set
  // from another source setting has no effect.
  if (g.pad && both_sources(m, p) && g_keys_shown[p]) g.pad = false;
  // Must follow the line above: with the keys shown, pad is already false and no alternate pad
  // column is laid out.
  g.two_pads = g.pad && !g.host && profile_is(m, "gba");
  return g;
}

// With any_column the capture's column is ignored, which suits the single-slot cell: it lights up
// for its button whichever column the capture names.
bool key_captured(const LauncherModel* m, int button, int column, bool any_column) {
  return m->capture_active && !m->capture_pad && !m->capture_assist && m->capture_button == button &&
         (any_column || m->capture_column == column);
}

bool pad_captured(const LauncherModel* m, int button, int column) {
  return m->capture_active && m->capture_pad && !m->capture_assist && m->capture_button == button &&
         m->capture_column == column;
}

void draw_pad_cells(LauncherModel* m, const LauncherTheme* theme, const GridMode& g, int p, int b, float width) {
  const int count = g.two_pads ? 2 : 1;
  for (int col = 0; col < count; ++col) {
    if (col == 1) ImGui::SameLine(0, 6);
    // Each cell's button has the same label inside binding_button, so the column pushed here, on
    // top of the button index pushed by draw_grid, is what keeps the ImGui ids apart.
    ImGui::PushID(col);
    char text[LAUNCHER_LABEL_SIZE + 8];
    const bool armed = pad_captured(m, b, col);
    if (armed)
      launcher_copy_text(text, sizeof text, "[ press a button... ]");
    else if (g.host)
      pad_input_code_name(m->settings.pad_bindings[p][b], text, sizeof text);
    else
      launcher_copy_text(text, sizeof text, (col ? m->alt_pad_labels : m->pad_labels)[p][b]);
    if (!text[0]) launcher_copy_text(text, sizeof text, "(unbound)");
    if (binding_button(theme, text, armed, width)) {
      launcher_capture_pad(m, b);
      // launcher_capture_pad is not told a column, so it is stored after the call. pad_captured
      // compares it on the next frame to light the primary or the alternate cell.
      m->capture_column = col;
    }
    if (count == 2 && ImGui::IsItemHovered())
      ImGui::SetTooltip("%s binding. Both inputs can be used independently.", col ? "Alternate" : "Primary");
    ImGui::PopID();
  }
}

// Two slots each arm their own column through launcher_begin_capture; a single slot goes through
// launcher_capture_key and shows either the name of the raw host code or the prepared label.
void draw_key_cells(LauncherModel* m, const LauncherTheme* theme, const GridMode& g, int p, int b, float width) {
  if (g.key_slots == 2) {
    for (int col = 0; col < 2; ++col) {
      if (col == 1) ImGui::SameLine(0, 6);
      ImGui::PushID(col);
      const bool armed = key_captured(m, b, col, false);
      const char* label = armed ? "[ press a key... ]" : (col ? m->alt_key_labels : m->key_labels)[p][b];
      if (binding_button(theme, label, armed, width)) launcher_begin_capture(m, b, col);
      ImGui::PopID();
    }
    return;
  }
  const bool armed = key_captured(m, b, 0, true);
  const char* label = armed ? (m->mouse_buttons_bindable ? "Press key or click" : "[ press a key... ]")
                      : g.host ? key_code_name(m->settings.key_bindings[p][b])
                               : m->key_labels[p][b];
  if (binding_button(theme, label, armed, width)) launcher_capture_key(m, b);
}

int selected_player(const LauncherModel* m) { return std::clamp(m->selected_player, 0, LAUNCHER_MAX_PLAYERS - 1); }

// Counts as idle when the input layer offers no such query, so that an auto map is not held up
// waiting for a release nobody can report.
bool gamepad_idle(const LauncherModel* m, int p) {
  const LauncherInputOps* ops = launcher_input_ops();
  return !ops->gamepad_is_idle || ops->gamepad_is_idle((uint32_t)m->player_device_id[p]) != 0;
}

void draw_grid(LauncherModel* m, const LauncherTheme* theme) {
  const int p = selected_player(m);
  // Comes before grid_mode so that a click on a radio button already changes the cells drawn in
  // this frame.
  both_sources_choice(m, p);
  const GridMode g = grid_mode(m, p);
  // The cells of this mode read the label arrays in the model, so these are refreshed before
  // drawing. Host-managed cells name the raw codes from the settings instead.
  if (!g.host) refresh_all_binding_texts(m);
  const bool keyboard_heading = !g.host && !(m->system && m->system->pad_option_flag);
  ImGui::TextColored(page_colour(theme, &LauncherTheme::accent2, ImGuiCol_Text),
                     keyboard_heading ? "KEYBOARD BINDINGS - PLAYER %d" : "INPUT BINDINGS - PLAYER %d", p + 1);
  ImGui::Spacing();

  const int n = launcher_button_count(m, p);
  float widest = 0;
  for (int b = 0; b < n; ++b) qvx_widen_to_text(launcher_button_name(m, b), &widest);
  const float label_w = std::max(70.0f, widest + 20);
  const bool two = g.key_slots == 2 || g.two_pads;
  const float button_w = two ? 118.0f : 160.0f;
  // Label, buttons, the gap of 6 between two buttons, and 16 to spare. With a widest name of 80
  // the label column is 100, so a cell takes 276 with one button and 358 with two.
  const float cell_w = two ? label_w + 118 + 6 + 118 + 16 : label_w + 160 + 16;
  const BindingGridLayout layout = binding_grid_layout(m->system, n, ImGui::GetContentRegionAvail().x, cell_w);

  if (ImGui::BeginTable("binds", layout.columns, ImGuiTableFlags_SizingFixedFit)) {
    for (int c = 0; c < layout.columns; ++c) ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, cell_w);
    for (int i = 0; i < layout.columns * layout.rows; ++i) {
      const int b = binding_grid_cell_button(layout, i);
      // Advances before the check below, so a cell without a button still takes its place and the
      // ones after it keep their columns.
      ImGui::TableNextColumn();
      if (b < 0 || b >= n) continue;
      ImGui::PushID(b);
      qvx_label_column(launcher_button_name(m, b), page_muted(theme), label_w, 6);
      if (g.pad)
        draw_pad_cells(m, theme, g, p, b, button_w);
      else
        draw_key_cells(m, theme, g, p, b, button_w);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::Spacing();

  GridAutoMap& am = g_auto_map;
  const bool connected = m->player_device_id[p] != 0;
  // Runs after the cells are drawn, so a capture armed here shows in its cell from the next frame.
  // Escape ends the series; otherwise auto_map_next decides whether this frame waits, arms or
  // stops.
  if (am.step >= 0 && am.player == p) {
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, true)) {
      am.step = -1;
    } else {
      // A player without a device counts as idle, and the query is then not made at all.
      const AutoMapFrame f{layout.total, g.pad, m->capture_active != 0, connected, !connected || gamepad_idle(m, p)};
      int armed = -1;
      if (auto_map_next(&am, f, &armed) == AutoMapAction::Capture) {
        const int b = binding_grid_step_button(layout, armed);
        if (g.pad)
          launcher_capture_pad(m, b);
        else
          launcher_capture_key(m, b);
      }
    }
  }
  const bool running = am.step >= 0 && am.player == p;
  if (running) {
    if (ImGui::Button("Cancel Auto Map")) am.step = -1;
  } else if (ImGui::Button("Auto Map All")) {
    // The first button is armed on the next frame, since the series was already handled above for
    // this one.
    am.step = 0;
    am.player = p;
  }
  ImGui::SameLine();
  if (ImGui::Button("Reset to Defaults")) {
    // The two resets number players differently: from 0 for host-managed binds, from 1 for the
    // others.
    if (g.host)
      launcher_reset_player_binds(m, p);
    else
      reset_player_binds(m, p + 1);
  }
  const bool profile_row = !g.pad && keyboard_profiles_available(m, p + 1);
  if (profile_row) {
    draw_keyboard_profile_bar(m, theme, p);
    draw_kb_load_file_button(m, p);
  }

  const ImVec4 warn = page_colour(theme, &LauncherTheme::warn, ImGuiCol_Text);
  // Tested again rather than taken from running, because the buttons above may have just started
  // or cancelled the series.
  if (am.step >= 0 && am.player == p) {
    if (g.pad && connected && !gamepad_idle(m, p) && !m->capture_active) {
      ImGui::TextColored(warn, "%s", "Auto Map - release the controller to continue");
    } else {
      // The step has already moved past the button being captured, hence the minus 1: with step 3
      // the line reads "3/12" and names step index 2. At step 0 nothing is armed yet, so the first
      // button is named.
      int b = binding_grid_step_button(layout, am.step - 1);
      if (b < 0) b = binding_grid_step_button(layout, 0);
      ImGui::TextColored(page_colour(theme, &LauncherTheme::accent, ImGuiCol_Text), "Auto Map %d/%d - press %s%s",
                         am.step, layout.total, launcher_button_name(m, b < 0 ? 0 : b),
                         g.pad ? " on the controller" : "");
    }
  } else if (m->capture_active) {
    // A pad user has no Escape: holding B is their way out.
    ImGui::TextColored(warn, "%s",
                       m->capture_pad ? "Listening... (Esc or hold B cancels, Backspace unbinds)"
                                      : "Listening... (Esc cancels, Backspace unbinds)");
  }
  if (!m->capture_active && m->key_taken_hotkeys) ImGui::TextColored(warn, "%s", key_taken_line(m).c_str());
  if (profile_row) qvx_draw_kb_profile_status(theme);
}

}  // namespace

// The caller must have pushed an id that is unique to the cell, as the label given to ImGui is the
// same for all of them.
bool binding_button(const LauncherTheme* theme, const char* label, bool armed, float width) {
  if (armed) ImGui::PushStyleColor(ImGuiCol_Button, page_colour(theme, &LauncherTheme::accent, ImGuiCol_Button));
  const bool pressed = qvx_value_button("binding", label, ImVec2(width, 0));
  if (armed) ImGui::PopStyleColor();
  return pressed;
}

BindingGridLayout binding_grid_layout(const SystemDescriptor* d, int n, float available, float cell_w) {
  BindingGridLayout l{};
  n = std::max(0, n);
  // The profile's list is used only if its length matches both its own grid and the button count,
  // so indexing it by any step below total stays inside it. A list of 12 as 3 x 4 with 14 buttons
  // falls through to plain order.
  if (d && d->index_table && d->index_count_a > 0 && d->index_count_b > 0 &&
      d->index_table_length == d->index_count_a * d->index_count_b && d->index_table_length == n) {
    l.order = d->index_table;
    l.columns = d->index_count_a;
    l.rows = d->index_count_b;
    l.total = n;
    // Too narrow for the profile's columns (a small window): fewer columns
    // in the same reading order, so that no cell is cut off at the edge.
    const int fit = available > 0 && cell_w > 0 ? std::max(1, (int)(available / cell_w)) : l.columns;
    if (fit < l.columns) {
      l.columns = fit;
      l.rows = (n + fit - 1) / fit;
    }
    return l;
  }
  // A width of 1500 with cells of 276 would hold 5 and is cut to 4; ten buttons then fill (10 + 3)
  // / 4 = 3 rows.
  l.columns = std::clamp(cell_w > 0 ? (int)(available / cell_w) : 1, 1, 4);
  l.rows = (n + l.columns - 1) / l.columns;
  l.total = n;
  return l;
}

int binding_grid_cell_button(const BindingGridLayout& l, int i) {
  if (i < 0 || i >= l.columns * l.rows) return -1;
  if (!l.order) return i < l.total ? i : -1;
  // The table is drawn row by row but the list runs down the columns. With 10 buttons in 3 columns
  // of 4 rows, cell 1 takes list entry 0 + 1 * 4 = 4, and cell 8 would take 2 + 2 * 4 = 10, which
  // is past the end and stays blank.
  const int k = i / l.columns + (i % l.columns) * l.rows;
  return k < l.total ? l.order[k] : -1;
}

int binding_grid_step_button(const BindingGridLayout& l, int step) {
  if (step < 0 || step >= l.total) return -1;
  // Indexes the list directly, so the series goes down one column after another, while in plain
  // order it follows the rows.
  return l.order ? l.order[step] : step;
}

AutoMapAction auto_map_next(GridAutoMap* s, const AutoMapFrame& f, int* armed_step) {
  if (armed_step) *armed_step = -1;
  if (!s || s->step < 0) return AutoMapAction::Stop;
  // Without the idle test a button still held from the last step could be taken for the next one
  // too.
  if (f.capture_active || (f.pad_mode && f.gamepad_connected && !f.gamepad_idle)) return AutoMapAction::Wait;
  // With a total of 2, successive free frames arm step 0, arm step 1 and then stop. The stop thus
  // comes only once the last capture has ended.
  if (s->step < f.total) {
    if (armed_step) *armed_step = s->step;
    ++s->step;
    return AutoMapAction::Capture;
  }
  s->step = -1;
  return AutoMapAction::Stop;
}

GridAutoMap* binding_grid_auto_map() { return &g_auto_map; }

void draw_kb_load_file_button(LauncherModel* m, int player) {
  const float target = ImGui::GetWindowContentRegionMax().x - 140;
  ImGui::SameLine();
  // If the row before it already reaches past the target, the button moves to a line of its own
  // instead of overlapping.
  if (ImGui::GetCursorPosX() > target) ImGui::NewLine();
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), target));
  if (ImGui::Button("Load from file", ImVec2(140, 0))) {
    // The picker starts among the saved profiles (made if there are none
    // yet), not at the game image.
    FilePickerRequest request;
    request.title = "Load keyboard profile";
    request.patterns = {"*.ini"};
    request.filter_label = "Keybinds profile (*.ini)";
    request.start_path = keyboard_profiles_dir(m);
    std::error_code ec;
    // The error_code overload keeps a failure from throwing; the result is ignored and the picker
    // opens regardless.
    if (!request.start_path.empty()) std::filesystem::create_directories(request.start_path, ec);
    request.on_result = completion_load_keyboard_profile(m, player);
    request_file_picker(m, request);
  }
}

void draw_binding_tables(LauncherModel* m, const LauncherTheme* theme) {
  if (!m) return;
  const bool psx = profile_is(m, "psx") || (profile_is(m, "ps2") && m->system->pad_option_flag);
  if (!psx) {
    draw_grid(m, theme);
    return;
  }
  const int p = selected_player(m);
  // Only a gamepad source with a named pad gets the pad table; keyboard and pad together, or a
  // gamepad without an identity, get the key table.
  if (m->settings.input_source[p] == LAUNCHER_SOURCE_GAMEPAD && m->settings.gamepad_identity[p][0])
    draw_psx_pad_table(m, theme, p);
  else
    draw_psx_key_table(m, theme, p);
}

void binding_tables_reset_for_test() {
  g_auto_map = GridAutoMap{};
  for (bool& k : g_keys_shown) k = false;
  psx_tables_reset_for_test();
}
