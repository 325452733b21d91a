/*
 * Draws the match settings of a lobby and passes the host's edits on to the service. Values travel
 * from the service into the model through refresh, are limited to their ranges, and are drawn from
 * the model; an edit is written to the model and then sent. The latch separates the two uses of
 * the block: an editing host loads the values once and then works on them, while a read-only
 * viewer loads them again on each draw. Missing service callbacks leave the model's own value in
 * place.
 */
#include "launcher/netplay/match_settings.h"

#include "imgui.h"
#include "launcher/model/cards_paks.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

// True after a refresh. While it is set, the host's block keeps the model's values and does not
// read the service again; clearing it makes the next draw reload them.
bool g_latched = false;

void hover_text(const char* text) {
  // Tests the item drawn just before, so the call must directly follow its widget.
  // AllowWhenDisabled lets viewers read the help, since the whole block is disabled for them.
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_DelayNormal | ImGuiHoveredFlags_AllowWhenDisabled)) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(360.0f);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

// The id has the form "?##name": ImGui shows only the "?" and uses the whole string to tell the
// buttons apart. The click does nothing.
void help_button(const char* id, const char* text) {
  ImGui::SameLine();
  const float side = ImGui::GetFrameHeight();
  ImGui::Button(id, ImVec2(side, side));
  hover_text(text);
}

void refresh(LauncherModel* m, const NetplayService* s) {
  if (s->get_input_delay) m->input_delay = s->get_input_delay(s->user);
  // Limited after the optional read, so an out-of-range value already in the model is corrected
  // even when the service has no getter. The prediction below is handled the same way.
  m->input_delay = match_delay_clamp(m->input_delay);
  if (s->get_input_prediction) m->input_prediction = s->get_input_prediction(s->user);
  m->input_prediction = match_prediction_clamp(m->input_prediction);
  if (s->get_rollback) m->netplay_rollback = s->get_rollback(s->user) != 0;
  // The lobby's own manual flags are asked (not for LAN lobbies) but the
  // block shows this player's flags.
  if (!m->lan_lobby) {
    if (s->manual_input_delay) s->manual_input_delay(s->user);
    if (s->manual_input_prediction) s->manual_input_prediction(s->user);
  }
  g_latched = true;
}

void connection_type(const NetplayService* s) {
  // The list, its length and the current choice are all needed to draw the combo; the label and
  // the setter are optional.
  if (!s->connection_type_count || !s->connection_type || !s->current_connection_type) return;
  const int32_t count = s->connection_type_count(s->user);
  if (count <= 0) return;
  const int32_t current = s->current_connection_type(s->user);
  // Stays as the preview when no named entry has the current id.
  const char* preview = "Unsupported connection type";
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    const char* name = s->connection_type(s->user, i, &id);
    if (name && id == current) preview = name;
  }
  const char* label = s->connection_type_label ? s->connection_type_label(s->user) : nullptr;
  if (!ImGui::BeginCombo(label && label[0] ? label : "Connection type", preview)) return;
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    const char* name = s->connection_type(s->user, i, &id);
    if (!name) continue;
    // The index keeps entries with equal names apart for ImGui. What is sent to the service is the
    // entry's id, not its index.
    ImGui::PushID(i);
    if (qvx_combo_item(name, id == current) && s->set_connection_type) s->set_connection_type(s->user, id);
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

// A frame field on a copy of the value, limited and sent on each change
// and once more when the edit ends with a change.
void frames_field(const char* id, int32_t* value, int32_t (*clamp)(int32_t), void (*send)(void*, int32_t),
                  void* user) {
  // InputInt works on the copy, so the model only receives the clamped number: in the delay field
  // an entered 1 is stored and sent as 2, and 35 as 20. Without a send callback the model still
  // changes.
  int copy = *value;
  ImGui::SetNextItemWidth(140.0f);
  if (ImGui::InputInt(id, &copy, 1, 1)) {
    *value = clamp(copy);
    if (send) send(user, *value);
  }
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    *value = clamp(*value);
    if (send) send(user, *value);
  }
}

}  // namespace

void lobby_room_reset_match_settings() { g_latched = false; }
bool match_settings_latched() { return g_latched; }

// Both limits belong to the range: 1 becomes 2, 25 becomes 20, and 2 to 20 pass unchanged.
int32_t match_delay_clamp(int32_t v) { return v < 2 ? 2 : v > 20 ? 20 : v; }
int32_t match_prediction_clamp(int32_t v) { return v < 2 ? 2 : v > 16 ? 16 : v; }

void draw_match_settings(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, bool editable) {
  if (!m || !t || !s) return;
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  ImGui::TextColored(qvx_color_vec4(t->accent2), "MATCH SETTINGS");
  if (!editable) {
    ImGui::SameLine();
    ImGui::TextColored(muted, " (set by the host)");
  }
  ImGui::Spacing();
  // Viewers follow the host's changes by reloading each time. The host must not, because a reload
  // on every frame would replace the value being edited with whatever the service returns.
  if (!editable || !g_latched) refresh(m, s);
  // Covers everything down to the last EndDisabled. Nested disabled blocks can only add to it, so
  // a viewer's fields stay locked even where an inner condition is false.
  ImGui::BeginDisabled(!editable);
  connection_type(s);

  ImGui::TextUnformatted("Manual Input Delay");
  ImGui::SameLine();
  ImGui::TextColored(muted, "(frames)");
  ImGui::SameLine();
  // Checkbox needs a bool, so the flag goes through a local one and is written back only on a
  // click. The click changes the model alone; of the delay controls, the frame field is what calls
  // the service.
  bool manual = m->manual_input_delay != 0;
  if (ImGui::Checkbox("##manual_input_delay", &manual)) m->manual_input_delay = manual;
  hover_text("Off (default): at match start the host sets input delay from the highest peer latency in the lobby.\n\n"
             "On: use the frame value to the right for every player.");
  ImGui::SameLine();
  ImGui::BeginDisabled(!m->manual_input_delay);
  frames_field("##lobby_input_delay", &m->input_delay, match_delay_clamp, s->set_input_delay, s->user);
  ImGui::EndDisabled();
  // Several literals are split right after a hex escape, as in "\xC2\xA7" "59". A hex escape takes
  // in all hex digits that follow, so joining the pieces would make the 59 part of the escape and
  // break the text.
  help_button("?##input_delay_help",
              "Committed input delay D (send lead / buffer).\n\nWith rollback (Disable Rollback off), auto D from max "
              "peer RTT (\xC2\xA7" "59/\xC2\xA7" "60 WAN-aware):\n  0\xE2\x80\x93" "50 ms \xE2\x86\x92 4, 50\xE2\x80\x93" "80 \xE2\x86\x92 5, "
              "80\xE2\x80\x93" "120 \xE2\x86\x92 7,\n  120\xE2\x80\x93" "160 \xE2\x86\x92 8, 160\xE2\x80\x93" "200 \xE2\x86\x92 9, 200+ \xE2\x86\x92 10.\n"
              "Forced TURN floors at 6 (lobby RTT underestimates the relay path).\n\nWith delay-sync (Disable Rollback "
              "on), auto D covers the input/confirmation round trip plus a 3-frame jitter pad:\n  D = ceil(RTT_ms * 60 "
              "/ 1000) + 3  (min 4, max 20)\n\nToo low stalls when packets arrive late. Too high adds input lag for "
              "everyone.");
  ImGui::Spacing();

  // Without rollback the prediction controls are locked as a group, whatever the manual checkbox
  // says. The tooltips still work because hover_text accepts disabled items.
  ImGui::BeginDisabled(!m->netplay_rollback);
  ImGui::TextUnformatted("Manual Input Prediction");
  ImGui::SameLine();
  ImGui::TextColored(muted, "(frames)");
  ImGui::SameLine();
  bool manual_prediction = m->manual_input_prediction != 0;
  if (ImGui::Checkbox("##manual_input_prediction", &manual_prediction)) m->manual_input_prediction = manual_prediction;
  hover_text("Rollback invent runway P. Off (default): host sets P from peer RTT at match start. On: use the frame "
             "value to the right.\n\nLocked when Disable Rollback is on (delay-sync).");
  ImGui::SameLine();
  ImGui::BeginDisabled(!m->manual_input_prediction);
  frames_field("##lobby_input_prediction", &m->input_prediction, match_prediction_clamp, s->set_input_prediction,
               s->user);
  ImGui::EndDisabled();
  help_button("?##input_prediction_help",
              "How far ahead of the remote tip a peer may invent hold-last inputs before stalling (phase_lock).\n\n"
              "Tip: prediction should be 4 + delay.\n\nAuto (checkbox off): P = 4 + D (clamped 6..16).\nManual: keep the "
              "same relationship unless you are deliberately tuning.\n\nOutside this window the fast peer freezes until "
              "the buffer refills; sustained freezes raise delay.");
  ImGui::EndDisabled();
  ImGui::Spacing();

  if (launcher_has_multitap_analog(m)) {
    // The service's value wins over the saved setting when there is a getter. It is read again on
    // each draw, so the box shows what the service holds after a click. A click updates the saved
    // setting as well.
    bool on = s->get_multitap_analog ? s->get_multitap_analog(s->user) != 0 : m->settings.multitap_analog != 0;
    if (ImGui::Checkbox("Multitap analog (hack)", &on)) {
      m->settings.multitap_analog = on ? 1 : 0;
      if (s->set_multitap_analog) s->set_multitap_analog(s->user, on ? 1 : 0);
    }
    hover_text("Host-enforced DualShock sticks on multitap tap seats for this match (match_caps.multitap_analog). "
               "Off = faithful digital taps. Peers apply the host setting at launch.");
    ImGui::Spacing();
  }
  ImGui::EndDisabled();
}
