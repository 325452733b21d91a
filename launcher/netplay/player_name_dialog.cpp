/*
 * Runs the dialog in which the user sets a player name and, where the service offers it, signs in.
 * The sign-in section is drawn first, and the state it returns decides the caption of the name
 * field and whether a save goes to the account or to the launcher's own name. The text being
 * edited lives in the model, so it lasts from frame to frame. A refusal is kept there too, until
 * an edit, a sign-in step or closing the dialog clears it.
 */
#include "launcher/netplay/player_name_dialog.h"

#include <cstdio>

#include "launcher/model/gate.h"
#include "launcher/netplay/dialog_common.h"
#include "launcher/netplay/dialog_rules.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

constexpr const char* kRefused = "That name can't be used. Please pick another one.";

const char* text_or_empty(const char* text) { return text ? text : ""; }

void set_message(LauncherModel* m, const char* text) {
  launcher_copy_text(m->player_name_error, sizeof m->player_name_error, text);
}

void section_end() {
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
}

// The sign-in section; the sign-in state (-1 without the section).
int32_t draw_sign_in(LauncherModel* m, const NetplayService* s, const LauncherTheme* t) {
  // Both slots and a yes from the service are needed for the section. The -1 matches none of the
  // states, so the caller carries on as for a signed-out player.
  if (!s || !s->sign_in_state || !s->sign_in_available || !s->sign_in_available(s->user)) return -1;
  const int32_t state = s->sign_in_state(s->user);
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  // State 2 is signed in and 1 is waiting for the browser; any other value offers the sign-in
  // button, and 3 also shows why the last attempt failed.
  if (state == 2) {
    const char* account = s->account_name ? s->account_name(s->user) : nullptr;
    const char* handle = text_or_empty(s->account_handle ? s->account_handle(s->user) : nullptr);
    char shown[128];
    substitute_emoji_glyphs(account && *account ? account : "Signed in", shown, sizeof shown);
    ImGui::TextColored(muted, "Signed in as");
    ImGui::SameLine(0, 6);
    ImGui::TextColored(qvx_color_vec4(t->good), "%s", shown);
    if (*handle) {
      ImGui::SameLine(0, 6);
      ImGui::TextColored(muted, "@%s", handle);
    }
    if (ImGui::Button("Sign out", ImVec2(120, 0))) {
      if (s->sign_out) s->sign_out(s->user);
      m->player_name_error[0] = 0;
    }
  } else if (state == 1) {
    ImGui::TextColored(qvx_color_vec4(t->accent2), "Waiting for Discord\xE2\x80\xA6");
    ImGui::PushTextWrapPos(360);
    ImGui::TextColored(muted, "Finish signing in on the page that opened in your browser, then come back here.");
    ImGui::PopTextWrapPos();
  } else {
    ImGui::PushTextWrapPos(360);
    ImGui::TextColored(muted,
                       "Sign in with Discord so your name is yours across sessions. Online play requires sign-in; "
                       "LAN does not.");
    ImGui::PopTextWrapPos();
    // The button stands first in the test because calling it is what draws it; with the slot
    // first, a service without that slot would show no button.
    if (ImGui::Button("Sign in with Discord", ImVec2(200, 0)) && s->start_sign_in) {
      if (s->start_sign_in(s->user) == 0) {
        m->player_name_error[0] = 0;
      } else {
        const char* why = s->sign_in_error ? s->sign_in_error(s->user) : nullptr;
        // A start that fails at once reports under the name field, while a sign-in that fails
        // later shows its reason in this section through state 3.
        set_message(m, why && *why ? why : "Could not start the sign-in.");
      }
    }
    const char* failed = state == 3 && s->sign_in_error ? s->sign_in_error(s->user) : nullptr;
    if (failed && *failed) {
      ImGui::PushTextWrapPos(360);
      ImGui::TextColored(qvx_color_vec4(t->warn), "%s", failed);
      ImGui::PopTextWrapPos();
    }
  }
  section_end();
  return state;
}

void close_dialog(LauncherModel* m) {
  m->player_name_open = 0;
  m->player_name_error[0] = 0;
  ImGui::CloseCurrentPopup();
}

// The name is checked before either path, so a rejected one changes nothing and leaves the dialog
// open with the message.
void save(LauncherModel* m, const NetplayService* s, bool signed_in) {
  char* edit = m->netplay_front.name_editor_text;
  if (launcher_netplay_name_rejected(m, edit)) return set_message(m, kRefused);
  // signed_in comes from state 2, which draw_sign_in returns only with a service present, so s
  // needs no null test on this path.
  if (signed_in) {
    // The account's name lives on the lobby server; the launcher's own
    // player name is left for when the user signs out.
    if (s->set_account_display_name && s->set_account_display_name(s->user, edit) != 0) return set_message(m, kRefused);
    // Reached once the account has taken the name, or when the service has no slot for account
    // names; a refusal has returned by now.
    if (s->set_player_name) s->set_player_name(s->user, edit);
    return close_dialog(m);
  }
  // The old name is copied before the next lines overwrite it, because the lobby name's update
  // takes both the old and the new one.
  char old_name[sizeof m->player_name];
  launcher_copy_text(old_name, sizeof old_name, m->player_name);
  launcher_copy_text(m->player_name, sizeof m->player_name, edit);
  lobby_name_follow_player(m->lobby_name, sizeof m->lobby_name, old_name, launcher_netplay_display_name(m));
  if (s && s->set_player_name) s->set_player_name(s->user, m->player_name);
  close_dialog(m);
}

}  // namespace

void draw_player_name_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  if (!begin_netplay_modal("Player Name", m->player_name_open != 0, 0)) return;
  const NetplayService* s = launcher_netplay_service(m);
  const int32_t state = draw_sign_in(m, s, t);
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s",
                     state == 2 ? "Display name (other players see this)" : "Player name");
  char* edit = m->netplay_front.name_editor_text;
  ImGui::SetNextItemWidth(320);
  // With EnterReturnsTrue the result reports the Enter key and not a change of text, so edits are
  // picked up through IsItemEdited, which must directly follow the field.
  const bool enter =
      ImGui::InputText("##player_name", edit, sizeof m->netplay_front.name_editor_text, ImGuiInputTextFlags_EnterReturnsTrue);
  if (ImGui::IsItemEdited()) {
    m->player_name_error[0] = 0;
  } else if (m->player_name_error[0]) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 320);
    ImGui::TextColored(qvx_color_vec4(t->warn), "%s", m->player_name_error);
    ImGui::PopTextWrapPos();
  }
  ImGui::Spacing();
  if (qvx_cancel_button("Cancel", ImVec2(120, 0))) {
    const char* shown = launcher_netplay_display_name(m);
    // Drops the unsaved edit by putting the name in use back into the field.
    launcher_copy_text(edit, sizeof m->netplay_front.name_editor_text, shown);
    // Without a name in use there is nothing to fall back on, so cancelling also leaves for the
    // dashboard.
    if (!shown || !*shown) {
      m->player_name_forced = 0;
      launcher_set_view(m, LAUNCHER_VIEW_DASHBOARD);
    }
    close_dialog(m);
  }
  ImGui::SameLine();
  ImGui::BeginDisabled(!edit[0]);
  const bool pressed = ImGui::Button("Save", ImVec2(120, 0));
  ImGui::EndDisabled();
  // Enter is not held back by the disabled button, so the empty text is tested again here. The
  // open flag stops a save in the same frame in which Cancel has closed the dialog.
  if ((pressed || enter) && edit[0] && m->player_name_open) save(m, s, state == 2);
  ImGui::EndPopup();
}
