/* What the play footer shows, decided without drawing: the play button's
 * label, whether it may be pressed and why not, the automatch facts of the
 * netplay service with the automatch button's label and hint, and where
 * the band's buttons stand. */
#ifndef QUILLON_LAUNCHER_NETPLAY_PLAY_FOOTER_STATE_H
#define QUILLON_LAUNCHER_NETPLAY_PLAY_FOOTER_STATE_H

#include <stdint.h>

#include <string>

#include "launcher/record/launcher_model.h"

struct NetplayService;

/* The play button. The tooltip is empty while the button is enabled or a
 * launch is under way; tooltip_detail is the second line of the
 * verification case (empty otherwise). */
struct PlayButtonState {
  std::string label;
  bool enabled = false;
  std::string tooltip;
  std::string tooltip_detail;
};
PlayButtonState play_button_state(const LauncherModel* model);

/* The automatch state of the service (all zero without one). */
struct AutomatchFacts {
  bool supported = false; /* the service has the availability slot */
  bool offered = false;
  int32_t state = 0; /* 0 idle, 1 queued, 2 offered a match, 3 accepted */
  int32_t waiting = 0;
  int32_t seconds = 0;
  bool queued() const { return state == 1; }
  bool offer_pending() const { return state == 2 || state == 3; }
  /* The button may be pressed: offered and no offer waits for an answer. */
  bool pressable() const { return offered && !offer_pending(); }
};
AutomatchFacts automatch_facts(const NetplayService* service);
/* "⚡ Queued M:SS" while queued, else "⚡ Automatch" (before emoji
 * substitution; at most 63 bytes). */
std::string automatch_label(bool queued, int32_t seconds);
std::string automatch_hint(const AutomatchFacts& facts);
/* "%d waiting", the caption under the button while queued. */
std::string automatch_waiting_caption(int32_t waiting);

/* The band's geometry for its top-left corner, width and height. */
constexpr float kFooterButtonHeight = 46.0f;
constexpr float kFooterLineHeight = 1.5f;
constexpr float kFooterPlayWidth = 210.0f;
constexpr float kFooterSideWidth = 170.0f;
constexpr float kFooterSideGap = 12.0f;
constexpr float kFooterWideMin = 708.0f; /* narrower: the "Actions" popup */
struct FooterGeometry {
  float row_top;  /* ty */
  float play_x;   /* x0 + W - 210 */
  float side_x;   /* x0 + W - 392 */
  float right;    /* x0 + W */
};
FooterGeometry footer_geometry(float x0, float y0, float width, float band_height);

#endif
