/*
 * Turns the launcher model into the play button's state and the netplay service into automatch
 * facts, all returned by value, with nothing kept between calls. For the button it gathers the
 * launch checks, decides whether a press is allowed, and goes through a ranked list of reasons
 * when it is not. For automatch it first copies the service's answers into a plain record, which
 * the caller then has put into words. The geometry is arithmetic on the band's corner and size.
 */
#include "launcher/netplay/play_footer_state.h"

#include <cstdio>
#include <cstring>

#include "launcher/model/cards_paks.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/save_import.h"
#include "launcher/netplay/netplay_service.h"

namespace {

bool given(const char* s) { return s && s[0]; }

template <size_t N, typename... Args>
std::string formatted(const char* form, Args... args) {
  // snprintf stops at N - 1 characters and ends the text, so a long name shortens the tooltip
  // instead of overrunning the buffer.
  char out[N];
  std::snprintf(out, sizeof out, form, args...);
  return out;
}

// The host's name for a card slot, or "Card N".
std::string card_name(const LauncherModel* m, int slot) {
  const LauncherMemoryCardProvider* s = m->memory_card_provider;
  const HostCardSlotInfo* info = s ? static_cast<const HostCardSlotInfo*>(s->info) : nullptr;
  // The slot is compared with slot_count before the array is read; a slot beyond it, or one
  // without a name, gets the numbered fallback, so slot 0 reads "Card 1".
  if (info && slot < s->slot_count && given(info[slot].name)) return info[slot].name;
  return formatted<32>("%s %d", "Card", slot + 1);
}

// The reason a disabled button gives, the first that applies.
void refusal(const LauncherModel* m, int pak, int card, PlayButtonState* out) {
  const char* word = launcher_media_word(m);
  // The order of the tests is the order of importance: one reason is shown even when several
  // apply, so a new test must go where its rank belongs.
  std::string& tip = out->tooltip;
  if (!launcher_game_images_ready(m)) {
    tip = "Select and verify every required game image on Home first.";
  } else if (launcher_content_import_busy(m)) {
    tip = m->content_status.state == 4 ? "Complete or cancel the content review first."
                                       : "Wait for the current import to finish.";
  } else if (given(m->bios_text) && launcher_bios_missing(m)) {
    tip = formatted<320>("Select the %s first", m->bios_text);
  } else if (m->bios_required && !m->bios_usable) {
    tip = launcher_openbios_available(m) ? "Select a valid BIOS first (or Use OpenBIOS when this build allows it)."
                                         : "Select a valid BIOS first.";
  } else if (!m->game_image_chosen || std::strcmp(m->game_image_size_text, "--") == 0) {
    // A size text of "--" counts as no image, even when one is marked as chosen.
    tip = formatted<160>("Select a valid %s first", word);
  } else if (m->system && m->system->media_kind == 1 && (m->disc_verdict == 0 || m->disc_verdict == 3)) {
    tip = formatted<160>("Select a verified %s first", word);
  } else if (pak >= 0) {
    // pak and card count from 0, and a negative number means that check found nothing; pak 0 is
    // shown as Player 1.
    tip = formatted<96>("Select a cartridge and battery save for Player %d's Transfer Pak", pak + 1);
  } else if (card >= 0) {
    const char* status = m->card_info[card].text;
    tip = card_name(m, card) + ": " + (given(status) ? status : "This memory card cannot be used.");
  } else if (m->job_running) {
    tip = "Wait for the current setup job to finish";
  } else if (m->verdict_message[0]) {
    char status[64];
    launcher_format_media_status(m, status, sizeof status);
    tip = status;
    out->tooltip_detail = m->verdict_message;
  } else {
    tip = formatted<160>("Select a valid %s first", word);
  }
}

}  // namespace

PlayButtonState play_button_state(const LauncherModel* m) {
  PlayButtonState out;
  if (!m) return out;
  const bool can_play = launcher_can_play(m);
  const int pak = launcher_tpak_port_missing_files(m);
  const int card = launcher_host_card_pending(m);
  const bool bios_blocks = launcher_bios_blocks_launch(m);
  if (launcher_launch_requested(m)) {
    // Returns before enabled is set, so the button keeps its default of disabled and cannot be
    // pressed again during the launch.
    out.label = "Launching...";
    return out;
  }
  // A BIOS the launch would stop at still lets PLAY through: pressing it
  // leads to the BIOS prompt.
  out.enabled = (can_play || bios_blocks) && launcher_game_images_ready(m) && !launcher_content_import_busy(m);
  // A running game takes precedence: RESUME is shown even when system_source is set as well.
  out.label = m->ingame_mode ? "RESUME" : m->system_source ? "LAUNCH" : "PLAY";
  if (!out.enabled) refusal(m, pak, card, &out);
  return out;
}

AutomatchFacts automatch_facts(const NetplayService* s) {
  AutomatchFacts f;
  if (!s) return f;
  f.supported = s->automatch_available != nullptr;
  // The && keeps a missing slot from being called.
  f.offered = f.supported && s->automatch_available(s->user) != 0;
  // A slot the service lacks leaves its field at zero, so a missing state reads as idle.
  if (s->automatch_state) f.state = s->automatch_state(s->user);
  if (s->automatch_waiting_count) f.waiting = s->automatch_waiting_count(s->user);
  if (s->automatch_queue_seconds) f.seconds = s->automatch_queue_seconds(s->user);
  return f;
}

std::string automatch_label(bool queued, int32_t seconds) {
  if (seconds < 0) seconds = 0;  // a service's bad answer reads as just queued
  // 125 seconds reads 2:05. Minutes do not roll over into hours, so 3600 seconds reads 60:00.
  if (queued) return formatted<64>("\xE2\x9A\xA1 %s %d:%02d", "Queued", seconds / 60, seconds % 60);
  return formatted<64>("\xE2\x9A\xA1 %s", "Automatch");
}

std::string automatch_hint(const AutomatchFacts& f) {
  // Without support, offered is false too, so this test must come first or the lobby server would
  // be named as the reason.
  if (!f.supported) return "This build has no automatch support yet";
  if (!f.offered) return "This lobby server does not offer automatch";
  if (f.offer_pending()) return "Answer the match offer to continue";
  if (f.queued())
    return f.waiting > 0 ? "Others are waiting in this queue - click to leave"
                         : "Nobody else is waiting yet - click to leave";
  return "Queue for a match against anyone else waiting";
}

std::string automatch_waiting_caption(int32_t waiting) { return formatted<32>("%d waiting", waiting); }

FooterGeometry footer_geometry(float x0, float y0, float width, float band) {
  FooterGeometry g;
  // Centres the button row in what is left of the band under its top line: a band of 70 leaves 70
  // - 1.5 - 46 = 22.5, half of it above the row, so row_top is y0 + 12.75.
  g.row_top = y0 + kFooterLineHeight + (band - kFooterLineHeight - kFooterButtonHeight) / 2.0f;
  g.right = x0 + width;
  g.play_x = g.right - kFooterPlayWidth;
  // Laid out from the right edge inwards: with x0 = 0 and a width of 800, play_x is 590 and side_x
  // is 590 - 170 - 12 = 408.
  g.side_x = g.play_x - kFooterSideWidth - kFooterSideGap;
  return g;
}
