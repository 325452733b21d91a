// Views 8 and 9. The two waits (the saved sign-in check, the browser
// sign-in) are process-wide start times on the views' clock, 0 while not
// waiting; each restarts whenever its state is left.
#include "launcher/frame/netplay_views.h"

#include <algorithm>
#include <cstdio>

#include "imgui.h"
#include "launcher/model/gate.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/pages/parts/setting_rows.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

constexpr const char* kNotAvailable = "Online play is not available in this build.";
constexpr const char* kUnavailable = "Online play requires Discord sign-in. Sign-in is currently unavailable.";
constexpr const char* kChecking = "Checking your saved sign-in…";
constexpr const char* kStillChecking = "Still checking your saved sign-in. Online play requires sign-in.";
constexpr const char* kFindPlayers =
    "Find players on the lobby server. Sign in with Discord so your name is yours across sessions.";
constexpr const char* kConnecting = "Connecting to lobby server…";
// Seconds for which the online card stays disabled while a saved sign-in is being checked.
// kRetryAfter is the wait before the browser sign-in offers another try.
constexpr double kCheckGrace = 5.0;
constexpr double kRetryAfter = 10.0;

double imgui_clock() { return ImGui::GetTime(); }

NetplayViewsClock g_clock = imgui_clock;
double g_check_started = 0.0;  // view 8: the saved sign-in check
double g_wait_started = 0.0;   // view 9: the browser sign-in

// The wait's start, taken now when it is not running.
double waited(double* started) {
  const double now = g_clock();
  // Zero means not running, so the first call starts the wait and returns 0. A wait started at
  // 12.0 and read at 17.5 returns 5.5.
  if (*started <= 0.0) *started = now;
  return now - *started;
}

// Both views call this before reading any state, so that one pass works with the service's latest
// answer.
void poll(const NetplayService* s) {
  if (s && s->poll) s->poll(s->user);
}

// The views treat 1 as in progress, 2 as signed in and 3 as failed. A missing service or entry
// reads as 0, which is none of these.
int32_t sign_in_state(const NetplayService* s) { return s && s->sign_in_state ? s->sign_in_state(s->user) : 0; }

bool sign_in_available(const NetplayService* s) { return s && s->sign_in_available && s->sign_in_available(s->user); }

// Turns a null result into an empty string, so callers can test the first character. They read op
// out of s themselves, so s must already be known to be non-null; a state of 2 or 3 proves that.
const char* text_of(const NetplayService* s, const char* (*op)(void*)) {
  const char* t = s && op ? op(s->user) : nullptr;
  return t ? t : "";
}

void start_sign_in(const NetplayService* s) {
  if (s && s->start_sign_in) s->start_sign_in(s->user);
}

// Network mode 2 is online play, where the LAN card sets 1. The old error is cleared and the
// status text set before the view changes, so the next view does not start with a stale message.
void go_online(LauncherModel* m) {
  m->netplay_front.network_mode = 2;
  m->netplay_error = 0;
  launcher_copy_text(m->netplay_status, sizeof m->netplay_status, kConnecting);
  launcher_set_view(m, LAUNCHER_VIEW_NETPLAY);
}

void gap(float h) { ImGui::Dummy(ImVec2(0.0f, h)); }

void wrapped(const ThemeRgba& colour, const char* text, float wrap_width) {
  // ImGui takes the wrap position as a window-local x and not as a width, hence the cursor's x is
  // added.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap_width);
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(colour));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
}

// The online card's text and whether it can be pressed.
struct OnlineCard {
  const char* text;
  bool enabled;
  bool checking;  // the saved sign-in check is running
  double checked_for;
};

// Chooses the card by the first obstacle found. Without sign-in available the card explains so but
// can still be pressed, which leads to the sign-in view. Three seconds into a check it is disabled
// with the checking text; at six it can be pressed again while checking stays true, so a slow
// service does not block the user.
OnlineCard online_card(const NetplayService* s) {
  if (!s || !s->connect) return {kNotAvailable, false, false, 0.0};
  if (!sign_in_available(s)) return {kUnavailable, true, false, 0.0};
  if (sign_in_state(s) == 1) {
    const double t = waited(&g_check_started);
    if (t < kCheckGrace) return {kChecking, false, true, t};
    return {kFindPlayers, true, true, t};
  }
  // The check is over, so the next one gets the full grace period again.
  g_check_started = 0.0;
  return {kFindPlayers, true, false, 0.0};
}

void status_line(const LauncherTheme* t, const NetplayService* s, const OnlineCard& card) {
  const bool available = sign_in_available(s);
  const int32_t state = sign_in_state(s);
  if (available && state == 2) {
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", "Signed in as");
    ImGui::SameLine(0.0f, 6.0f);
    char name[128];
    substitute_emoji_glyphs(text_of(s, s->account_name), name, sizeof name);
    ImGui::TextColored(qvx_color_vec4(t->good), "%s", name);
  } else if (card.checking) {
    // Uses the time measured in online_card, so this line changes to the longer text in the same
    // pass in which the card becomes pressable.
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s", card.checked_for < kCheckGrace ? kChecking : kStillChecking);
  } else if (available && state == 3) {
    const char* error = text_of(s, s->sign_in_error);
    char line[512];
    // The dash appears only with an error text behind it, and a long error is cut to the buffer.
    std::snprintf(line, sizeof line, "Not signed in%s%s", error[0] ? " — " : "", error);
    wrapped(t->warn, line, 760.0f);
  }
}

}  // namespace

// A width of 1000 gives fixed cards of 420, and 630 gives 300 each. Exactly 900 still takes the
// second branch and gives 435. The 30 subtracted covers the 24 pixel gap between the cards and
// leaves 6 spare.
float netplay_mode_card_width(float available) { return available > 900.0f ? 420.0f : (available - 30.0f) / 2.0f; }

void netplay_views_set_clock(NetplayViewsClock clock) {
  g_clock = clock ? clock : imgui_clock;
  // Start times taken from one clock mean nothing on another, so both waits are dropped.
  g_check_started = g_wait_started = 0.0;
}

void draw_netplay_mode_view(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  draw_netplay_view_scale(m);
  const NetplayService* s = launcher_netplay_service(m);
  poll(s);
  const float available = ImGui::GetContentRegionAvail().x;
  const float card = netplay_mode_card_width(available);
  ImGui::TextColored(qvx_color_vec4(t->accent2), "%s", "NETPLAY");
  ImGui::Spacing();
  wrapped(t->text_muted, "How do you want to play? You can change this any time by coming back here.",
          std::min(available, 760.0f));
  gap(18.0f);

  // Kept because drawing a card moves the cursor; the second card and the status line are placed
  // from this point.
  const ImVec2 p = ImGui::GetCursorScreenPos();
  if (qvx_choice_card(t, "lan", "LAN / Direct IP",
                      "Play with someone on your network, or connect straight to an address they give you. No "
                      "account, no lobby server.",
                      false, card)) {
    m->netplay_front.network_mode = 1;
    m->netplay_error = 0;
    m->netplay_status[0] = 0;
    launcher_set_view(m, LAUNCHER_VIEW_NETPLAY);
  }
  ImGui::SetCursorScreenPos(ImVec2(p.x + card + 24.0f, p.y));
  // Evaluated once and handed on to status_line, so card and status describe the same moment.
  const OnlineCard online = online_card(s);
  ImGui::BeginDisabled(!online.enabled);
  const bool pressed = qvx_choice_card(t, "online", "Online Netplay", online.text, true, card);
  ImGui::EndDisabled();
  if (pressed) {
    // Someone already signed in skips the sign-in view.
    if (launcher_netplay_signed_in(m))
      go_online(m);
    else
      launcher_set_view(m, LAUNCHER_VIEW_SIGN_IN);
  }
  // A fixed 190 pixels below the top of the cards, whatever the height of their text.
  ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + 190.0f));
  status_line(t, s, online);
  // ImGui expects an item after the cursor has been moved by hand, and status_line may draw
  // nothing.
  ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

void draw_sign_in_view(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  const NetplayService* s = launcher_netplay_service(m);
  poll(s);
  const int32_t state = sign_in_state(s);
  // This is how the screen moves on by itself: the pass that finds the sign-in complete switches
  // the view and draws nothing.
  if (s && state == 2) {
    go_online(m);
    return;
  }
  ImGui::TextColored(qvx_color_vec4(t->accent2), "%s", "SIGN IN");
  ImGui::Spacing();
  wrapped(t->text,
          "Signing in with Discord gives you a name that is yours across sessions and devices, on this server and "
          "any other that uses it.",
          640.0f);
  ImGui::Spacing();
  wrapped(t->text_muted,
          "Online play on this server needs an account. LAN and Direct IP do not — go back and pick those to play "
          "without signing in.",
          640.0f);
  gap(16.0f);
  if (state == 1) {
    const double t_waited = waited(&g_wait_started);
    ImGui::TextColored(qvx_color_vec4(t->accent2), "%s", "Waiting for Discord…");
    wrapped(t->text_muted, "Finish signing in on the page that opened in your browser. This screen will move on by itself.",
            640.0f);
    if (t_waited > kRetryAfter) {
      ImGui::Spacing();
      ImGui::TextUnformatted("Still waiting. If the browser never opened, or you closed the page, start again:");
      ImGui::Spacing();
      if (ImGui::Button("Retry Discord Sign In", ImVec2(240.0f, 36.0f))) {
        // Restarts the wait from now, so the retry button disappears for another ten seconds while
        // the new attempt runs.
        g_wait_started = g_clock();
        start_sign_in(s);
      }
    }
  } else {
    // Outside the waiting state the timer is cleared, so a later attempt does not show the retry
    // button at once.
    g_wait_started = 0.0;
    if (ImGui::Button("Sign in with Discord", ImVec2(240.0f, 40.0f))) start_sign_in(s);
    const char* error = state == 3 ? text_of(s, s->sign_in_error) : "";
    if (error[0]) {
      ImGui::Spacing();
      wrapped(t->warn, error, 640.0f);
    }
  }
  gap(20.0f);
  if (ImGui::Button("Back", ImVec2(120.0f, 34.0f))) launcher_set_view(m, LAUNCHER_VIEW_NETPLAY_MODE);
}
