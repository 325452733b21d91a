/*
 * Draws the context menu on a player's name and the two dialogs it can open. Ignoring and blocking
 * take effect from the menu at once, while the dialogs are opened through flags in the model and
 * drawn by their own functions. For a report, the menu first stores the message id and the name in
 * the model, and the report dialog works from those copies. Moderation entries are found by
 * account id; the name goes along as a label.
 */
#include "launcher/netplay/player_menu.h"

#include "launcher/netplay/dialog_common.h"
#include "launcher/netplay/dialog_rules.h"
#include "launcher/netplay/moderation.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

// True also proves that the service is not null and has the report slot, which the send step in
// the report dialog relies on.
bool can_report(const LauncherModel* m) {
  const NetplayService* s = launcher_netplay_service(m);
  return s && s->report_message;
}

// Taking the array by reference keeps its size in the type; with a plain pointer, sizeof would
// give the size of the pointer.
void shown_name(const char* name, char (&out)[96]) { substitute_emoji_glyphs(name, out, sizeof out); }

void tooltip_when_hovered(const char* text) {
  // ImGui does not count a disabled item as hovered unless asked to, and the greyed-out ignore
  // item needs its tooltip to explain itself. This looks at the last item drawn, so it must
  // directly follow it.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text);
}

// Resets the note, the reason and the error, so nothing from an earlier report shows up in this
// one. The texts are copied because the dialog needs them in later frames.
void open_report(LauncherModel* m, const char* message_id, const char* name) {
  launcher_copy_text(m->report_message_id, sizeof m->report_message_id, message_id);
  launcher_copy_text(m->report_target, sizeof m->report_target, name && *name ? name : "Player");
  m->report_note[0] = 0;
  m->report_error[0] = 0;
  m->report_reason = 0;
  m->report_open = 1;
}

}  // namespace

void draw_player_menu(LauncherModel* m, const LauncherTheme* t, const char* account_id, const char* name,
                      const char* message_id) {
  if (!m || !t || m->netplay_front.network_mode != 2) return;
  // The popup belongs to the item drawn last, so anything drawn between the name and this call
  // would take over the right-click. EndPopup is due only when this returns true.
  if (!ImGui::BeginPopupContextItem("##player_menu")) return;
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  char header[96];
  shown_name(name && *name ? name : "Player", header);
  ImGui::TextColored(muted, "%s", header);
  ImGui::Separator();
  // The moderation list needs an account id as its key, so the menu ends here with an explanation.
  // The popup is open by now and has to be ended on this path too.
  if (!account_id || !*account_id) {
    ImGui::TextColored(muted, "Signed-out players cannot be ignored:");
    ImGui::TextColored(muted, "there is no account to remember.");
    ImGui::EndPopup();
    return;
  }
  const int32_t state = moderation_state(account_id);
  // The tick shows for a blocked player as well, since blocking includes ignoring. The item is
  // disabled in that state, so a click can only switch between nothing and ignored and cannot lift
  // a block.
  if (ImGui::MenuItem("Ignore Player", nullptr, state != 0, state != MODERATION_BLOCKED))
    moderation_set(account_id, name, state == 0 ? MODERATION_IGNORED : 0);
  tooltip_when_hovered(state == MODERATION_BLOCKED ? "Already blocked, which includes this"
                                                   : "Hide their chat. They can still be in your lobby.");
  // There is one state per account: blocking an ignored player replaces the ignore, and unblocking
  // leads to 0, not back to ignored.
  if (ImGui::MenuItem("Block Player", nullptr, state == MODERATION_BLOCKED))
    moderation_set(account_id, name, state == MODERATION_BLOCKED ? 0 : MODERATION_BLOCKED);
  tooltip_when_hovered("Hide their chat, hide them from the lists, and ask the matchmaker not to pair you.");
  if (message_id && *message_id && can_report(m)) {
    ImGui::Separator();
    if (ImGui::MenuItem("Report Message...")) open_report(m, message_id, name);
    tooltip_when_hovered(
        "Send this line to the server's moderation queue. The server records what IT relayed, not text from here.");
  }
  ImGui::Separator();
  // Only raises the flag; draw_moderation_dialog opens the window when it is next called.
  if (ImGui::MenuItem("Moderation list...")) m->moderation_open = 1;
  ImGui::EndPopup();
}

void draw_moderation_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  // When this returns false no popup was begun, so EndPopup must not be called; past this point
  // each path reaches the one at the end.
  if (!begin_netplay_modal("Ignored & Blocked", m->moderation_open != 0, 520)) return;
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  const int32_t count = moderation_count();
  if (count <= 0) {
    ImGui::TextColored(muted, "Nobody is ignored or blocked.");
    ImGui::TextColored(muted, "Right-click a player's name to add one.");
  } else {
    ImGui::TextColored(muted, "Names are only labels -- the list follows the account, so renaming does not escape it.");
    ImGui::Spacing();
    if (ImGui::BeginTable("##mod_list", 3, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
      ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch, 1.0f);
      ImGui::TableSetupColumn("State", ImGuiTableColumnFlags_WidthFixed, 90);
      ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 90);
      for (int32_t i = 0; i < count; ++i) {
        char id[MODERATION_ID_SIZE], label[MODERATION_LABEL_SIZE];
        int32_t state = 0;
        // Skipped before the id is pushed, so an entry that cannot be read leaves the id stack
        // balanced.
        if (!moderation_entry(i, id, sizeof id, label, sizeof label, &state)) continue;
        // The buttons all read "Remove"; the row's index is what tells them apart for ImGui.
        ImGui::PushID(i);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        char shown[96];
        shown_name(label[0] ? label : "(unknown)", shown);
        ImGui::TextUnformatted(shown);
        ImGui::TableNextColumn();
        if (state == MODERATION_BLOCKED) ImGui::TextColored(qvx_color_vec4(t->warn), "Blocked");
        else ImGui::TextColored(muted, "Ignored");
        ImGui::TableNextColumn();
        const bool removed = ImGui::Button("Remove", ImVec2(84, 0));
        // Popped before the break below can leave the loop, so pushes and pops match on both ways
        // out.
        ImGui::PopID();
        // The list has shifted under the loop: the rest is drawn next frame.
        if (removed) {
          // id and label are copies on the stack, so they stay valid while the list changes. State
          // 0 takes the entry off the list.
          moderation_set(id, label, 0);
          break;
        }
      }
      ImGui::EndTable();
    }
  }
  ImGui::Spacing();
  if (qvx_cancel_button("Close", ImVec2(120, 0))) {
    // The flag is what begin_netplay_modal is given next time, so it has to go down together with
    // the popup.
    m->moderation_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void draw_report_message_dialog(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  if (!begin_netplay_modal("Report Message", m->report_open != 0, 520)) return;
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  ImGui::TextColored(muted, "Reporting a message from");
  ImGui::SameLine(0, 5);
  char target[96];
  shown_name(m->report_target, target);
  ImGui::TextUnformatted(target);
  ImGui::Spacing();
  // The reason is used as an index just below and again when sending, so a value out of range
  // falls back to the first one.
  if (m->report_reason < 0 || m->report_reason >= REPORT_REASON_COUNT) m->report_reason = 0;
  ImGui::TextColored(muted, "Reason");
  ImGui::SetNextItemWidth(260);
  if (ImGui::BeginCombo("##report_reason", report_reason(m->report_reason).label)) {
    for (int32_t i = 0; i < REPORT_REASON_COUNT; ++i)
      if (qvx_combo_item(report_reason(i).label, i == m->report_reason)) m->report_reason = i;
    ImGui::EndCombo();
  }
  ImGui::Spacing();
  ImGui::TextColored(muted, "Anything to add (optional)");
  ImGui::SetNextItemWidth(460);
  ImGui::InputTextWithHint("##report_note", "What happened, in a sentence", m->report_note, sizeof m->report_note);
  ImGui::Spacing();
  ImGui::PushTextWrapPos(460);
  ImGui::TextColored(muted,
                     "The server already has the message and records its own copy, along with a little of the "
                     "conversation around it. Nothing is sent from here except the reason and your note.");
  ImGui::PopTextWrapPos();
  if (m->report_error[0]) {
    ImGui::Spacing();
    ImGui::TextColored(qvx_color_vec4(t->warn), "%s", m->report_error);
  }
  ImGui::Spacing();
  if (qvx_cancel_button("Cancel", ImVec2(120, 0))) {
    m->report_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  // Covers a missing service, a missing report slot and an empty message id. A disabled button
  // cannot return true, which is why the send step uses the service without testing it again.
  ImGui::BeginDisabled(!can_report(m) || !m->report_message_id[0]);
  const bool send = ImGui::Button("Send Report", ImVec2(150, 0));
  ImGui::EndDisabled();
  if (send) {
    const NetplayService* s = launcher_netplay_service(m);
    // The service takes a list of message ids; this dialog sends a list of one.
    const char* ids[1] = {m->report_message_id};
    // Zero means the report was sent. On failure the dialog stays open with the reason and note
    // kept, so the user can try again; the error is drawn further up and so appears on the next
    // frame.
    if (s->report_message(s->user, ids, 1, report_reason(m->report_reason).code, m->report_note) == 0) {
      m->report_open = 0;
      ImGui::CloseCurrentPopup();
      launcher_copy_text(m->netplay_status, sizeof m->netplay_status, "Report sent to the moderation queue.");
    } else {
      launcher_copy_text(m->report_error, sizeof m->report_error,
                         "Could not send the report. Are you still connected?");
    }
  }
  ImGui::EndPopup();
}
