// The frame's inline dialogs. The common form: while the request is set the
// popup is opened every frame, centred when it appears, auto-sized and
// without a close button; a button that clears the request closes it.
#include "launcher/frame/dialogs.h"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/gate.h"
#include "launcher/model/job.h"
#include "launcher/model/players.h"
#include "launcher/model/save_import.h"
#include "launcher/model/saves.h"
#include "launcher/pages/page_draws.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/netplay/launch_gate.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws the launcher's confirmation popups from request flags and texts held in the model, so this
// code keeps no state of its own between frames. Each draw function starts with begin_modal, which
// opens the popup while its flag is set and returns true only when the body may be drawn; EndPopup
// must follow a true return and must not follow a false one. The two BIOS dialogs share bios_body,
// the two FMV dialogs share fmv_body, and Join Lobby hands its button to try_join. A flag still
// set after its popup closes makes begin_modal open it again on the next frame.
bool begin_modal(const char* name, bool requested, bool* open_flag = nullptr,
                 ImGuiWindowFlags extra = ImGuiWindowFlags_AlwaysAutoResize) {
  if (requested && !ImGui::IsPopupOpen(name)) ImGui::OpenPopup(name);
  // Leaves before the position is set: ImGui applies SetNextWindowPos to whichever window begins
  // next, so setting it with no popup open would move another window.
  if (!ImGui::IsPopupOpen(name)) return false;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  return ImGui::BeginPopupModal(name, open_flag, extra);
}

void gap(float h) { ImGui::Dummy(ImVec2(0.0f, h)); }

// ImGui measures the wrap position from the window's left edge, so the cursor's x is added to make
// wrap a width from where the text starts. TextUnformatted draws a percent sign in a path or
// message as it is.
void wrapped_at(float wrap, const ImVec4& colour, const char* text) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
}

void plain_at(float wrap, const char* text) { wrapped_at(wrap, ImGui::GetStyleColorVec4(ImGuiCol_Text), text); }

// Rebuilding needs a chosen game image with a path that is not empty, and at least one of the two
// hooks; bios_body greys out its button otherwise.
bool generate_possible(const LauncherModel* m) {
  return m->game_image_chosen && m->game_image_path[0] && (m->generate_hook || m->build_hook);
}

// "Switch BIOS?" (first) and "BIOS not ready to Play" share their body.
void bios_body(LauncherModel* m, const LauncherTheme* t, bool first) {
  // The flag first picks the wording, the path shown and the functions the buttons call; the
  // layout is the same for both dialogs. It must match the dialog being drawn, or a button would
  // act on the other dialog's request.
  const float wrap = first ? 420.0f : 440.0f;
  const bool open_bios = launcher_openbios_available(m);
  const bool prepare = launcher_bios_can_prepare(m);
  // A BIOS that can be prepared takes precedence: its own text and button label replace the
  // Generate & rebuild ones, and the generate_possible test is not made.
  if (prepare) {
    plain_at(wrap, text_or_empty(launcher_bios_prepare_text(m)));
  } else if (first) {
    plain_at(wrap, open_bios ? "This retail BIOS is not compiled into the current build yet. Generate & rebuild will "
                               "emit its BIOS C and rebuild the game binary with your current disc and toolchain. "
                               "OpenBIOS switches never need this \xE2\x80\x94 use Use OpenBIOS instead."
                             : "This retail BIOS is not compiled into the current build yet. Generate & rebuild will "
                               "emit its BIOS C and rebuild the game binary with your current disc and toolchain.");
  } else {
    plain_at(wrap, open_bios ? "The selected retail BIOS is not compiled into this build. Generate & rebuild with it "
                               "(same disc and toolchain), switch to OpenBIOS to Play without rebuilding, or cancel "
                               "and keep the current selection."
                             : "The selected retail BIOS is not compiled into this build. Generate & rebuild with it "
                               "(same disc and toolchain), or cancel and keep the current selection.");
  }
  gap(8.0f);
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  // The switch dialog shows the BIOS waiting to be switched to, the Play dialog the one already in
  // the settings. An empty path is shown as OpenBIOS.
  const char* path = first ? m->bios_switch_path : m->settings.bios_path;
  if (path[0]) {
    wrapped_at(wrap, muted, first ? "Selected:" : "Current selection:");
    plain_at(wrap, path);
  } else {
    wrapped_at(wrap, muted, first ? "Selected: OpenBIOS" : "Current selection: OpenBIOS");
  }
  if (m->bios_message[0]) {
    gap(6.0f);
    wrapped_at(wrap, qvx_color_vec4(t->warn), m->bios_message);
  }
  gap(12.0f);
  bool pressed = false;
  if (prepare) {
    pressed = ImGui::Button(text_or_empty(launcher_bios_prepare_label(m)), ImVec2(200.0f, 32.0f));
  } else {
    const bool possible = generate_possible(m);
    ImGui::BeginDisabled(!possible);
    pressed = ImGui::Button("Generate & rebuild\xE2\x80\xA6", ImVec2(200.0f, 32.0f));
    ImGui::EndDisabled();
    // A disabled item normally reports no hover, so the flag is needed for the tooltip to give the
    // reason. The test refers to the last item drawn and has to stay directly after the button.
    if (!possible && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%s", text_or_empty(launcher_generate_blocked_reason(m)));
  }
  // The press is acted on after the button's branches, so the prepare button and the rebuild
  // button end in the same call for a given dialog.
  if (pressed) {
    if (first)
      launcher_rebuild_for_bios_switch(m);
    else
      launcher_rebuild_for_bios(m);
  }
  if (open_bios) {
    ImGui::SameLine();
    if (ImGui::Button("Use OpenBIOS", ImVec2(130.0f, 32.0f))) {
      // In the switch dialog the pending switch is cancelled first and OpenBIOS chosen after it;
      // the Play dialog has one call for the whole step.
      if (first) {
        launcher_cancel_bios_switch(m);
        launcher_choose_bios(m, "");
      } else {
        launcher_bios_switch_use_openbios(m);
      }
    }
  }
  ImGui::SameLine();
  if (qvx_cancel_button("Cancel", ImVec2(100.0f, 32.0f))) {
    if (first)
      launcher_cancel_bios_switch(m);
    else
      launcher_cancel_bios_not_ready(m);
  }
}

void fmv_body(const LauncherTheme* t, const char* lead, const char* warn, const char* note) {
  plain_at(460.0f, lead);
  gap(8.0f);
  wrapped_at(460.0f, qvx_color_vec4(t->warn), warn);
  gap(6.0f);
  wrapped_at(460.0f, qvx_color_vec4(t->text_muted), note);
  gap(12.0f);
}

// Compares just the first four characters, case included: "lan:host" matches, "LAN:host" and "lan"
// do not.
bool lan_id(const char* id) { return std::strncmp(id, "lan:", 4) == 0; }

// Reads the selected lobby's row, picks this machine's address, then asks the service to join.
// Must be called between begin_modal and EndPopup, since success closes the current popup. A
// missing service or callback, or a row that can't be read, ends the attempt without a message and
// leaves the popup open.
void try_join(LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  if (!s || !s->get_lobby || !s->join_lobby) return;
  struct {
    NetplayLobbyInfo info;
    uint8_t after[48];
  } row{};
  auto* bytes = reinterpret_cast<uint8_t*>(&row);
  if (!s->get_lobby(s->user, m->selected_lobby, bytes, bytes + 192)) return;  // the id text, then the rest
  char address[64];
  char reason[160] = "";
  // The address is chosen before the service is asked to join, so a failure here shows its reason
  // in the dialog and no join is attempted.
  if (!choose_lan_host_address(address, sizeof address, reason, sizeof reason)) {
    launcher_copy_text(m->netplay_status, sizeof m->netplay_status, reason);
    return;
  }
  row.info.lobby_id[sizeof row.info.lobby_id - 1] = 0;  // the service's text, kept inside its row
  const int32_t r = s->join_lobby(s->user, row.info.lobby_id, m->join_password, address);
  if (r == 0) {
    const bool lan = lan_id(row.info.lobby_id);
    m->lan_lobby = lan ? 1 : 0;
    // Skips the four characters of the prefix, so "lan:host" is stored as "host"; for other
    // lobbies the stored address is cleared, so none remains from an earlier LAN join.
    launcher_copy_text(m->lan_lobby_address, sizeof m->lan_lobby_address, lan ? row.info.lobby_id + 4 : "");
    // A limit of 0 or 1 from the service is not used and the model's own limit for this kind of
    // lobby takes its place; a reported 4 is kept as 4.
    m->lobby_player_limit = row.info.player_limit > 1 ? row.info.player_limit : launcher_lobby_player_limit(m, lan);
    // The prompt flag is cleared together with closing the popup; with the flag still set,
    // begin_modal would open the dialog again on the next frame.
    m->join_password_prompt = 0;
    m->netplay_status[0] = 0;
    ImGui::CloseCurrentPopup();
    return;
  }
  // On failure the popup and the typed password stay as they are, so the user can correct it and
  // press Join again. The dialog draws this status above its buttons, so it appears from the next
  // frame.
  launcher_copy_text(m->netplay_status, sizeof m->netplay_status,
                     r == -2   ? "Incorrect password."
                     : r == -3 ? "No LAN/Direct IP lobby at that address."
                               : "Could not join lobby.");
}

}  // namespace

void draw_switch_bios_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!begin_modal("Switch BIOS?", m->bios_switch_requested)) return;
  bios_body(m, t, true);
  // Checked after the body, so a button that clears the request closes the popup in the same
  // frame. The same test closes it when the flag was cleared elsewhere.
  if (!m->bios_switch_requested) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void draw_bios_not_ready_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!begin_modal("BIOS not ready to Play", m->bios_prompt_requested)) return;
  bios_body(m, t, false);
  if (!m->bios_prompt_requested) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void draw_fmv_optimize_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!begin_modal("Optimize FMV Playback?", m->fmv_optimize_requested)) return;
  fmv_body(t,
           "This will rebuild an instrumented binary, run the intro FMV in PGO training mode (video window open "
           "\xE2\x80\x94 do not close or interact with it), then rebuild the game with those profiles. Existing "
           "generated C is reused; the setup wizard is not run.",
           "Expect several minutes. Keep this launcher open until training finishes, then the optimized binary "
           "relaunches.",
           "Each peer may run this independently for rollback netplay. Digests must still match.");
  if (ImGui::Button("Start training", ImVec2(160.0f, 32.0f))) launcher_start_fmv_optimize(m);
  ImGui::SameLine();
  if (qvx_cancel_button("Cancel", ImVec2(100.0f, 32.0f))) launcher_cancel_fmv_optimize(m);
  // Neither button closes the popup itself; it goes when the request flag is found clear after
  // their calls.
  if (!m->fmv_optimize_requested) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void draw_fmv_timing_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!begin_modal("Apply FMV Timing Opt?", m->fmv_timing_requested)) return;
  fmv_body(t,
           "This regenerates game C from game.toml (including load_charge_batch for VLC leaves), then rebuilds. It "
           "does not disable load-delay and does not run PGO training.",
           "Expect a few minutes for generate + rebuild. The launcher will relaunch the new binary when done.",
           "Both peers need the same load_charge_batch setting for matching rollback digests.");
  if (ImGui::Button("Generate & rebuild", ImVec2(180.0f, 32.0f))) launcher_start_fmv_timing(m);
  ImGui::SameLine();
  if (qvx_cancel_button("Cancel", ImVec2(100.0f, 32.0f))) launcher_cancel_fmv_timing(m);
  if (!m->fmv_timing_requested) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void draw_skip_launcher_dialog(LauncherModel* m, const LauncherTheme*) {
  if (!begin_modal("Skip the launcher on boot?", m->skip_launcher_confirm_pending)) return;
  // TextWrapped keeps a wrap position that is already set. Without this one it would wrap at the
  // edge of a window that takes its size from its contents, leaving no firm width.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
  ImGui::TextWrapped("The launcher will no longer appear - the game boots straight in. Run with \"--launcher\" to "
                     "bring it back.");
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  if (qvx_cancel_button("Cancel", ImVec2(120.0f, 0.0f))) {
    launcher_cancel_skip_launcher(m);
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (ImGui::Button("Skip on Boot", ImVec2(140.0f, 0.0f))) {
    launcher_confirm_skip_launcher(m);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// A const at namespace scope is local to its file in C++; the extern declaration in the header is
// what lets other code use this same title.
const char* const kPlayUnkeptTitle = "Play without a battery save?";

void draw_play_unkept_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!begin_modal(kPlayUnkeptTitle, m->play_unkept_confirm_pending)) return;
  // The request is used up on the first frame drawn, unlike in the other dialogs. The popup stays
  // because begin_modal goes on while ImGui has it open, so here the buttons must close it
  // themselves.
  m->play_unkept_confirm_pending = 0;
  const char* notice = launcher_play_unkept_notice(m);
  wrapped_at(420.0f, qvx_color_vec4(t->warn),
             notice ? notice : "The copy that held the saves has ended; this copy keeps its battery save.");
  ImGui::Spacing();
  if (qvx_cancel_button("Cancel", ImVec2(120.0f, 0.0f))) ImGui::CloseCurrentPopup();
  ImGui::SameLine();
  if (ImGui::Button("Play", ImVec2(120.0f, 0.0f))) {
    // Set before the call so that launcher_try_play finds the answer already in the model when it
    // runs.
    m->play_unkept_confirmed = 1;
    launcher_try_play(m);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void draw_join_lobby_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!begin_modal("Join Lobby", m->join_password_prompt)) return;
  ImGui::SetNextItemWidth(320.0f);
  // Edits the model's password buffer in place and masks the characters on screen; try_join reads
  // that same buffer.
  ImGui::InputText("Password", m->join_password, sizeof m->join_password, ImGuiInputTextFlags_Password);
  if (m->netplay_status[0]) ImGui::TextColored(qvx_color_vec4(t->warn), "%s", m->netplay_status);
  ImGui::Spacing();
  if (qvx_cancel_button("Cancel", ImVec2(120.0f, 0.0f))) {
    m->join_password_prompt = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (ImGui::Button("Join", ImVec2(120.0f, 0.0f))) try_join(m);
  ImGui::EndPopup();
}

void draw_restore_defaults_dialog(LauncherModel* m, const LauncherTheme*) {
  if (!begin_modal("Restore default settings?", m->restore_defaults_requested)) return;
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
  ImGui::TextWrapped("This resets display, audio, controller, and launcher choices. Your selected ROM, SRAM, and "
                     "save states are not changed.");
  ImGui::PopTextWrapPos();
  ImGui::Spacing();
  // Both buttons close the popup directly, without testing the flag afterwards, so the flag must
  // be clear by the next frame for the dialog to stay closed.
  if (qvx_cancel_button("Cancel", ImVec2(120.0f, 0.0f))) {
    launcher_cancel_restore_defaults(m);
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (ImGui::Button("Restore Defaults", ImVec2(150.0f, 0.0f))) {
    launcher_restore_defaults(m);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}
