// The band at the bottom of the launcher window: PLAY (or LAUNCH, RESUME)
// with the reason it is refused, the side button, and the view's extras.
// It keeps nothing between frames; every action is a model operation or a
// request flag another part acts on.
#include <cstdio>
#include <string>

#include "imgui.h"
#include "imgui_internal.h"
#include "launcher/frame/frame_neighbours.h"
#include "launcher/frame/page_focus.h"
#include "launcher/launcher_outcome.h"
#include "launcher/model/gate.h"
#include "launcher/model/players.h"
#include "launcher/model/settings_ops.h"
#include "launcher/netplay/lobby_menu_bar.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/netplay/play_footer_state.h"
#include "launcher/pages/page_draws.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/escape_key.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

constexpr ImGuiHoveredFlags kEvenDisabled = ImGuiHoveredFlags_AllowWhenDisabled;

void top_line(const LauncherTheme* t, ImVec2 p, float width) {
  const ImU32 left = qvx_color_u32(t->border, 0.2f), right = qvx_color_u32(t->accent2, 0.7f);
  ImGui::GetWindowDrawList()->AddRectFilledMultiColor(p, ImVec2(p.x + width, p.y + kFooterLineHeight), left, right,
                                                      right, left);
}

void dashboard_extras(LauncherModel* m, float x0, float ty) {
  if (launcher_system_is_ps2(m)) return;
  ImGui::SetCursorScreenPos(ImVec2(x0, ty + (kFooterButtonHeight - ImGui::GetFrameHeight()) / 2.0f));
  // The box shows the setting; turning it on goes through the main frame's
  // confirmation, so the toggle operation decides, not the checkbox.
  bool skip = m->settings.skip_launcher != 0;
  if (ImGui::Checkbox("Skip launcher on boot", &skip)) launcher_toggle_skip_launcher(m);
  if (!launcher_can_record_replay(m)) return;
  ImGui::SameLine(0.0f, 18.0f);
  bool record = m->settings.record_replay != 0;
  if (ImGui::Checkbox("Record replay", &record)) launcher_toggle_record_replay(m);
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) {
    const char* hint = launcher_record_replay_hint(m);
    ImGui::SetTooltip("%s", hint ? hint : "Record this session's inputs to a replay file.");
  }
}

void settings_extras(LauncherModel* m, float x0, float ty) {
  if (!launcher_can_restore_defaults(m)) return;
  ImGui::SetCursorScreenPos(ImVec2(x0, ty + 6.0f));
  if (ImGui::Button("Restore Defaults", ImVec2(150.0f, 34.0f))) launcher_request_restore_defaults(m);
}

// Netplay actions.

void host_lobby(LauncherModel* m) {
  if (!launcher_netplay_available(m)) {
    const char* note = m->disc_identity.note;
    launcher_copy_text(m->netplay_status, sizeof m->netplay_status,
                       note[0] ? note : "Mount the supported .cue dump before hosting.");
    return;
  }
  const char* name = launcher_netplay_display_name(m);
  if (!name || !name[0]) {
    launcher_open_player_name_editor(m);  // the user names themself first
    return;
  }
  const bool lan = m->netplay_front.network_mode == 1;
  m->netplay_front.host_lobby_type = lan ? 1 : 0;
  if (!lan) launcher_netplay_connect(m);
  launcher_netplay_refresh_addresses(m);
  if (!m->lobby_name[0]) std::snprintf(m->lobby_name, sizeof m->lobby_name, "%s's Lobby", name);
  m->host_password[0] = 0;
  m->host_lobby_open = 1;
}

void network_settings(LauncherModel* m, const NetplayService* s) {
  const char* url = s && s->lobby_server_url ? s->lobby_server_url(s->user) : nullptr;
  launcher_copy_text(m->lobby_server_address, sizeof m->lobby_server_address, url);
  m->network_settings_open = 1;
}

void automatch(LauncherModel* m, const NetplayService* s, const AutomatchFacts& f) {
  if (!s) return;
  if (f.queued()) {
    if (s->leave_automatch) s->leave_automatch(s->user);
  } else if (s->automatch_queue_count && s->automatch_queue_count(s->user) > 1) {
    m->automatch_open = 1;  // the user picks a queue in the panel
  } else {
    launcher_netplay_join_automatch(m, "");
  }
}

void refresh_tooltip() {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Reload server lobbies and rescan LAN/Direct IP");
}

void hint_tooltip(const AutomatchFacts& f) {
  if (ImGui::IsItemHovered(kEvenDisabled)) ImGui::SetTooltip("%s", automatch_hint(f).c_str());
}

void wide_actions(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, const AutomatchFacts& f,
                  const char* label, float x0, float ty, float right) {
  const float h = kFooterButtonHeight;
  ImGui::SetCursorScreenPos(ImVec2(x0, ty));
  if (qvx_action_button("##np_host", "Host Lobby", true, false, ImVec2(190.0f, h))) host_lobby(m);
  ImGui::SetCursorScreenPos(ImVec2(x0 + 200.0f, ty));
  if (ImGui::Button("Network Settings", ImVec2(170.0f, h))) network_settings(m, s);
  ImGui::SetCursorScreenPos(ImVec2(x0 + 380.0f, ty));
  if (ImGui::Button("Refresh", ImVec2(120.0f, h))) launcher_netplay_refresh_lobbies(m);
  refresh_tooltip();
  const ImVec2 at(right - 190.0f, ty);
  ImGui::SetCursorScreenPos(at);
  if (m->netplay_front.network_mode == 1) {
    if (ImGui::Button("Join Direct", ImVec2(190.0f, h))) m->join_direct_open = 1;
    return;
  }
  if (qvx_action_button("##np_automatch", label, f.pressable(), false, ImVec2(190.0f, h))) automatch(m, s, f);
  hint_tooltip(f);
  if (!f.queued()) return;
  const std::string caption = automatch_waiting_caption(f.waiting);
  const float w = ImGui::CalcTextSize(caption.c_str()).x;
  ImGui::SetCursorScreenPos(ImVec2(at.x + (190.0f - w) / 2.0f, at.y + h + 2.0f));
  ImVec4 muted = qvx_color_vec4(t->text_muted);
  muted.w = 1.0f;
  ImGui::TextColored(muted, "%s", caption.c_str());
}

void narrow_actions(LauncherModel* m, const NetplayService* s, const AutomatchFacts& f, const char* label, float x0,
                    float ty) {
  ImGui::SetCursorScreenPos(ImVec2(x0, ty));
  if (ImGui::Button("Actions##np_footer", ImVec2(160.0f, kFooterButtonHeight)))
    ImGui::OpenPopup("##netplay_footer_menu");
  if (!ImGui::BeginPopup("##netplay_footer_menu")) return;
  ImGui::BeginChild("##np_footer_scroll", ImVec2(220.0f, 168.0f), ImGuiChildFlags_NavFlattened, ImGuiWindowFlags_AlwaysVerticalScrollbar);
  if (ImGui::Selectable("Host Lobby")) host_lobby(m);
  if (ImGui::Selectable("Network Settings")) network_settings(m, s);
  if (ImGui::Selectable("Refresh")) launcher_netplay_refresh_lobbies(m);
  refresh_tooltip();
  if (m->netplay_front.network_mode == 1) {
    if (ImGui::Selectable("Join Direct")) m->join_direct_open = 1;
  } else {
    if (ImGui::Selectable(label, false, f.pressable() ? 0 : ImGuiSelectableFlags_Disabled)) automatch(m, s, f);
    hint_tooltip(f);
  }
  ImGui::EndChild();
  ImGui::EndPopup();
}

void netplay_actions(LauncherModel* m, const LauncherTheme* t, float x0, float ty, float width) {
  const NetplayService* s = launcher_netplay_service(m);
  const AutomatchFacts f = automatch_facts(s);
  char label[80];
  substitute_emoji_glyphs(automatch_label(f.queued(), f.seconds).c_str(), label, sizeof label);
  if (width >= kFooterWideMin) wide_actions(m, t, s, f, label, x0, ty, x0 + width);
  else narrow_actions(m, s, f, label, x0, ty);
}

// The focus shortcut: with nothing else taking keys, the first of the pad's
// right face button, Start and Backspace asks for the focus on the next
// item drawn (the side button or PLAY). The focus is set on that item by its
// id, so it moves there from any window and also onto a disabled PLAY.
// Whether the focus is on a text or number field: the move that brought it
// there (Tab, an arrow, a focus request) says what it landed on.
bool focus_on_field() {
  const ImGuiContext& g = *GImGui;
  if (g.NavId == 0) return false;
  for (const ImGuiNavItemData* r :
       {&g.NavMoveResultLocal, &g.NavMoveResultLocalVisible, &g.NavMoveResultOther, &g.NavTabbingResultFirst})
    if (r->ID == g.NavId) return (r->ItemFlags & ImGuiItemFlags_Inputable) != 0;
  return false;
}

bool focus_shortcut() {
  const ImGuiIO& io = ImGui::GetIO();
  // A text or number field with the focus keeps it: Backspace there mends
  // a typo, even before typing starts.
  // A dropdown or a dialog open before this frame took its B: the ring
  // stays where that closing put it.
  if (io.WantTextInput || focus_on_field() || ImGui::IsAnyItemActive() || escape_key_popup_before() ||
      ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
    return false;
  for (ImGuiKey k : {ImGuiKey_GamepadFaceRight, ImGuiKey_GamepadStart, ImGuiKey_Backspace})
    if (ImGui::IsKeyPressed(k, false)) return true;
  return false;
}

// The item just drawn takes the focus when the shortcut asked for it. An
// enabled one shows the ring, and the next Enter, Space or south button
// presses it; a disabled one shows none (Tab starts from the top).
void take_focus(bool* wanted) {
  if (!*wanted) return;
  *wanted = false;
  ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
  const bool enabled = !(ImGui::GetItemFlags() & ImGuiItemFlags_Disabled);
  ImGui::SetNavCursorVisible(enabled);
  GImGui->NavHighlightItemUnderNav = enabled;
}

void play_button(LauncherModel* m, float x, float ty, bool* focus) {
  const PlayButtonState st = play_button_state(m);
  ImGui::SetCursorScreenPos(ImVec2(x, ty));
  if (qvx_action_button("##play", st.label.c_str(), st.enabled, true, ImVec2(kFooterPlayWidth, kFooterButtonHeight)))
    launcher_try_play(m);
  ImGui::SetItemDefaultFocus();
  bool start = st.enabled && page_focus_run_start();
  take_focus(&start);
  take_focus(focus);
  if (st.enabled || !ImGui::IsItemHovered(kEvenDisabled)) return;
  if (m->codegen_offered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) m->setup_wizard_open = 1;
  if (st.tooltip.empty()) return;
  if (st.tooltip_detail.empty()) {
    ImGui::SetTooltip("%s", st.tooltip.c_str());
    return;
  }
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 32.0f);
  ImGui::TextUnformatted(st.tooltip.c_str());
  ImGui::TextUnformatted(st.tooltip_detail.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

// Everything but the band's reservation.
void band(LauncherModel* m, const LauncherTheme* t, ImVec2 corner, float width, const FooterGeometry& g) {
  top_line(t, corner, width);
  const int view = m->current_view;
  if (view == LAUNCHER_VIEW_DASHBOARD) dashboard_extras(m, corner.x, g.row_top);
  if (view == LAUNCHER_VIEW_SETTINGS) settings_extras(m, corner.x, g.row_top);
  if (view == LAUNCHER_VIEW_LOBBY) {
    draw_lobby_menu_bar(m, t, corner, g.row_top, kFooterButtonHeight, width);
    return;
  }
  if (view == LAUNCHER_VIEW_NETPLAY) {
    netplay_actions(m, t, corner.x, g.row_top, width);
    return;
  }
  bool focus = focus_shortcut();
  ImGui::SetCursorScreenPos(ImVec2(g.side_x, g.row_top));
  const ImVec2 side(kFooterSideWidth, kFooterButtonHeight);
  if (m->ingame_mode) {
    if (ImGui::Button("QUIT GAME", side)) m->action = LAUNCHER_ACTION_QUIT;
    take_focus(&focus);
  } else if (m->netplay_offered && view >= LAUNCHER_VIEW_DASHBOARD && view <= LAUNCHER_VIEW_CONTROLLER) {
    if (ImGui::Button("NETPLAY", side)) launcher_set_view(m, LAUNCHER_VIEW_NETPLAY_MODE);
    take_focus(&focus);
  }
  if (view == LAUNCHER_VIEW_NETPLAY_MODE) return;
  play_button(m, g.play_x, g.row_top, &focus);
}

}  // namespace

void draw_play_footer(LauncherModel* m, const LauncherTheme* t, float band_height) {
  if (!m || !t) return;
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  band(m, t, corner, width, footer_geometry(corner.x, corner.y, width, band_height));
  // The band's whole height belongs to the window's layout, whatever the
  // view drew in it.
  ImGui::SetCursorScreenPos(corner);
  ImGui::Dummy(ImVec2(width, band_height));
}
