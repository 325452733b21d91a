/*
 * Places the lobby's footer buttons at fixed screen offsets and turns each click into a service
 * call, a file picker request or a raised window flag. One room snapshot is built per draw, and it
 * decides between the host's and the guest's wording as well as what fills the right-hand slot.
 * The two windows are not drawn here: their buttons only set entries of `room_flags`, and entry 1
 * is what the lobby mods window tests. PLAY takes its enabled state and its tooltip from the same
 * refusal text, so the two always agree.
 */
#include "launcher/netplay/lobby_menu_bar.h"

#include <cstdio>

#include "launcher/content/pickers/typed_pickers.h"
#include "launcher/netplay/launch_gate.h"
#include "launcher/netplay/match_settings.h"
#include "launcher/netplay/room_snapshot.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

// Asks about the item submitted last, so it must directly follow its button.
void tooltip_after_delay(const char* text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal)) ImGui::SetTooltip("%s", text);
}

}  // namespace

// The order decides which reason shows when several hold: the host's own gaps come before other
// players'. With 2 seated, `local_file_needs` 1 and `not_ready` 1, the host is told about the
// files first.
const char* lobby_play_refusal(const NetplayRoomSnapshot* r) {
  if (r->seated <= 1) return "Waiting for another player to join";
  if (r->local_not_ready) return "Select your copy of the game first";
  if (r->local_file_needs > 0) return "Select the files this lobby's mods need first";
  if (r->not_ready > 0) return "Waiting for every player to be ready (their copy of the game, or this lobby's mods)";
  if (r->missing_files > 0) return "Waiting for every player to select the files this lobby's mods need";
  return nullptr;
}

void draw_lobby_menu_bar(LauncherModel* m, const LauncherTheme* t, ImVec2 corner, float y, float h, float w) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s || !t) return;
  NetplayRoomSnapshot room;
  netplay_build_room_snapshot(m, s, &room);
  const float x = corner.x;

  ImGui::SetCursorScreenPos(ImVec2(x, y));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.72f, 0.20f, 0.24f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.84f, 0.28f, 0.32f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.58f, 0.14f, 0.18f, 1.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
  const bool leave = ImGui::Button("Leave Lobby", ImVec2(150.0f, h));
  ImGui::PopStyleColor(4);
  // The snapshot still describes the lobby being left, so the rest of the bar is skipped for this
  // frame. The four colours are popped before this return to keep ImGui's style stack balanced.
  if (leave) return launcher_netplay_leave_lobby(m, s);

  ImGui::SetCursorScreenPos(ImVec2(x + 160.0f, y));
  if (ImGui::Button(room.host ? "Settings" : "Room Info", ImVec2(130.0f, h))) {
    lobby_room_reset_match_settings();
    m->netplay_front.room_flags[0] = 1;
  }
  tooltip_after_delay(room.host ? "Room address, match settings, and the mod plan"
                                : "Room address and the settings the host chose");

  if (m->mod_provider) {
    ImGui::SetCursorScreenPos(ImVec2(x + 300.0f, y));
    if (ImGui::Button(room.host ? "Mods" : "View Mods", ImVec2(130.0f, h))) m->netplay_front.room_flags[1] = 1;
    tooltip_after_delay(room.host ? "Pick the mods everyone in this lobby will run"
                                  : "See the mods the host has enabled for this lobby");
  }

  // Right-aligns the 210-wide slot: with x 20 and w 1000 it runs from 810 to 1020, the band's
  // edge.
  const float right = x + w - 210.0f;
  ImGui::SetCursorScreenPos(ImVec2(right, y));
  if (room.host) {
    const char* reason = lobby_play_refusal(&room);
    const bool pressed = qvx_action_button("##lobby_play", "PLAY", reason == nullptr, true, ImVec2(210.0f, h));
    // ImGui reports a disabled item as not hovered unless `AllowWhenDisabled` is given, and the
    // reason matters just when PLAY is disabled.
    if (pressed) netplay_start_match(m, s);
    else if (reason && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", reason);
  } else if (room.local_not_ready) {
    char label[96];
    std::snprintf(label, sizeof label, "Select %s\xE2\x80\xA6", m->media_word && m->media_word[0] ? m->media_word : "ROM");
    if (qvx_action_button("##lobby_select_rom", label, true, true, ImVec2(210.0f, h))) request_system_rom_picker(m);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("The match cannot start until you select your copy of the game.");
  } else {
    // Centres the text on the buttons: a height of 40 and a line of 16 put it 12 below their top.
    ImGui::SetCursorScreenPos(ImVec2(right, y + (h - ImGui::GetTextLineHeight()) / 2.0f));
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "Waiting for the host to start\xE2\x80\xA6");
  }
}
