/*
 * Polls the netplay service on each draw and shows two modal windows from what it answers. The
 * queue picker opens while the model's automatch_open is set and hands the chosen queue id to
 * launcher_netplay_join_automatch. The match offer instead follows the service's state: 2 asks for
 * an answer, 3 waits for the other player. Records are fetched into zeroed locals and used for
 * that draw only; automatch_match_latch is what the offer window remembers between frames.
 */
#include "launcher/netplay/automatch_panel.h"

#include "launcher/netplay/dialog_common.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

// Texts from the service are terminated here whatever it left in them.
template <size_t N>
void terminate(char (&text)[N]) {
  // N is the array's own size, so a text that fills its array loses its last byte: a 48-byte queue
  // id keeps at most 47.
  text[N - 1] = 0;
}

void draw_queue_picker(LauncherModel* m, const NetplayService* s, const LauncherTheme* t) {
  if (!begin_netplay_modal("Automatch", m->automatch_open != 0, 0)) return;
  ImGui::TextWrapped(
      "Pick a queue. The server owns these settings for the whole match -- both players agreed to them by queueing "
      "here, so neither side can change them once a pair is found.");
  ImGui::Spacing();
  const int32_t count = s->automatch_queue_count ? s->automatch_queue_count(s->user) : 0;
  for (int32_t i = 0; i < count; ++i) {
    NetplayAutomatchQueue q{};
    // A queue the service fails to fill is skipped, and the later ones keep their own index.
    if (!s->get_automatch_queue || !s->get_automatch_queue(s->user, i, &q)) continue;
    terminate(q.id), terminate(q.label), terminate(q.description), terminate(q.release);
    // The index keeps the buttons apart for ImGui when two queues share a label.
    ImGui::PushID(i);
    if (ImGui::Button(q.label[0] ? q.label : q.id, ImVec2(280, 34))) {
      launcher_netplay_join_automatch(m, q.id);
      // The flag has to go together with the popup, since begin_netplay_modal reopens the popup as
      // long as the flag is set.
      m->automatch_open = 0;
      ImGui::CloseCurrentPopup();
    }
    if (q.description[0]) ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", q.description);
    if (q.release[0]) ImGui::TextColored(qvx_color_vec4(t->text_muted), "Release %s", q.release);
    ImGui::Spacing();
    ImGui::PopID();
  }
  // A service without automatch_queue_count ends up here too, as its count is taken as 0.
  if (count == 0) ImGui::TextColored(qvx_color_vec4(t->warn), "This server has no automatch queues.");
  if (qvx_cancel_button("Cancel", ImVec2(120, 0))) {
    m->automatch_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void draw_match_details(const NetplayAutomatchMatch& match, int32_t state, const LauncherTheme* t) {
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  draw_country_flag(t, match.country);
  char name[96];
  substitute_emoji_glyphs(match.opponent_name[0] ? match.opponent_name : "Opponent", name, sizeof name);
  ImGui::TextUnformatted(name);
  if (match.opponent_handle[0]) ImGui::TextColored(muted, "@%s", match.opponent_handle);
  ImGui::Spacing();
  if (match.queue[0]) ImGui::TextColored(muted, "Queue: %s", match.queue);
  if (match.latency_ms < 0) ImGui::TextColored(muted, "Estimated latency: unknown");
  else ImGui::TextColored(muted, "Estimated latency: ~%d ms", match.latency_ms);
  ImGui::Spacing();
  // The countdown appears only while an answer is still due. It turns to the warning colour at 5
  // seconds: 6 is still drawn as normal text.
  if (state == 2)
    ImGui::TextColored(qvx_color_vec4(match.auto_decline_seconds <= 5 ? t->warn : t->text), "Auto-declines in %ds",
                       match.auto_decline_seconds);
}

void draw_match_offer(LauncherModel* m, const NetplayService* s, const LauncherTheme* t) {
  const int32_t state = s->automatch_state ? s->automatch_state(s->user) : 0;
  const bool offered = s->automatch_state && (state == 2 || state == 3);
  // OpenPopup runs once, when an offer first appears. Going from state 2 to 3 keeps the latch, so
  // the same window carries on with the waiting text; leaving both states rearms it.
  if (offered && !m->automatch_match_latch) {
    m->automatch_match_latch = 1;
    ImGui::OpenPopup("Match found");
  }
  if (!offered) m->automatch_match_latch = 0;
  // The open flag is false because the latch above has already asked for the popup.
  if (!begin_netplay_modal("Match found", false, 0)) return;
  // The offer ended while the window was open. EndPopup is still due here because
  // begin_netplay_modal returned true.
  if (!offered) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  NetplayAutomatchMatch match{};
  const bool filled = s->get_automatch_match && s->get_automatch_match(s->user, &match);
  terminate(match.opponent_name), terminate(match.opponent_handle), terminate(match.country), terminate(match.queue);
  if (filled) {
    draw_match_details(match, state, t);
  } else {
    ImGui::TextUnformatted("An opponent is ready.");
    ImGui::Spacing();
  }
  if (state == 2) {
    ImGui::Spacing();
    // Neither button closes the window; it changes or closes when the service reports another
    // state. The button is tested first so that it is drawn even without answer_automatch.
    if (ImGui::Button("Accept", ImVec2(140, 34)) && s->answer_automatch) s->answer_automatch(s->user, 1);
    ImGui::SameLine();
    if (ImGui::Button("Decline", ImVec2(140, 34)) && s->answer_automatch) s->answer_automatch(s->user, 0);
    ImGui::TextColored(qvx_color_vec4(t->text_muted),
                       "Declining or letting this lapse puts you on a short queue cooldown.");
  } else {
    char name[96];
    substitute_emoji_glyphs(filled && match.opponent_name[0] ? match.opponent_name : "the other player", name,
                            sizeof name);
    ImGui::TextColored(qvx_color_vec4(t->accent2), "Waiting for %s to accept...", name);
    ImGui::Spacing();
    ImGui::TextColored(qvx_color_vec4(t->text_muted),
                       "If they decline you go back to the front of the queue, not the back.");
  }
  ImGui::EndPopup();
}

}  // namespace

void draw_automatch_panel(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  const NetplayService* s = launcher_netplay_service(m);
  if (!s) return;
  draw_queue_picker(m, s, t);
  draw_match_offer(m, s, t);
}
