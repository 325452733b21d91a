/*
 * Draws the room's two mod modals from state that outlives a frame: `room_flags[1]` in the model
 * for the lobby mods, `g_show` and `g_signature` here for the needed files. The lobby mods come
 * first each frame, and while their flag stays set the files window is not processed. A host's
 * switches go to the mod provider and are then announced to the service, while a guest's rows and
 * downloads are addressed by index in the service's plan. Service callbacks are optional and
 * tested before each use, with a fallback value or message where one is needed.
 */
#include "launcher/netplay/lobby_mods_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/netplay/launcher_services.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/widgets.h"

namespace {

// The needs as last seen by `mod_files_needed_update`, kept so that an unchanged set does not
// raise the window again after it was put off.
std::string g_signature;
// Also handed to ImGui as the modal's open flag, so closing it from the title bar has the effect
// of "Later".
bool g_show = false;

// One of the room's modal windows at a time (see the lobby room).
bool no_room_window_open() { return !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId); }

// ImGui takes the wrap position in window coordinates, so the cursor's x is added to keep the
// width the same inside an indent.
void wrapped(const ImVec4& colour, const std::string& text, float width = 520.0f) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::TextColored(colour, "%s", text.c_str());
  ImGui::PopTextWrapPos();
}

// Needs a non-null `m->mod_provider`, which `lobby_mods` checks before calling. Features are
// fetched anew each frame, so the provider holds the real switch state and `f` is just this
// frame's copy.
void host_list(LauncherModel* m, const LauncherTheme* t, const NetplayService* s) {
  const RecompLauncherCModProvider* p = m->mod_provider;
  int listed = 0;
  if (ImGui::BeginChild("##lobby_mod_list", ImVec2(520.0f, 300.0f), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened)) {
    const int32_t count = p->feature_count && p->feature_get ? p->feature_count(p->context) : 0;
    for (int32_t i = 0; i < count; ++i) {
      RecompLauncherCModFeature f{};
      // Skipping happens before the IDs are pushed, so the two pops at the end of the row stay
      // matched.
      if (!p->feature_get(p->context, i, &f) || !mod_feature_visible(p, &f)) continue;
      ++listed;
      // Every row uses the label "##en", so package and feature together have to make the
      // checkbox's ID unique.
      ImGui::PushID(f.package_id);
      ImGui::PushID(f.feature_id);
      bool on = f.enabled != 0;
      if (ImGui::Checkbox("##en", &on)) {
        if (!p->feature_enable || !p->feature_enable(p->context, f.package_id, f.feature_id, on ? 1 : 0)) {
          launcher_note_mod_error(m);
          on = f.enabled != 0;
        } else {
          // Updating the copy lets the option rows below follow the new state in this same frame.
          // The service is told only once the provider has accepted the change.
          f.enabled = on;
          if (s->lobby_mods_changed) s->lobby_mods_changed(s->user);
          if (on) prompt_missing_mod_resources(m, f.package_id, f.feature_id, 0);
        }
      }
      ImGui::SameLine();
      if (f.needs_attention) {
        ImGui::TextColored(qvx_color_vec4(t->warn), "!");
        if (f.status[0] && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", f.status);
        ImGui::SameLine();
      }
      ImGui::TextUnformatted(f.feature_name);
      if (f.package_name[0] || f.package_version[0]) {
        ImGui::SameLine();
        ImGui::TextColored(qvx_color_vec4(t->text_muted), "(%s %s)", f.package_name[0] ? f.package_name : f.package_id,
                           f.package_version);
      }
      if (f.enabled && f.option_count > 0 && p->feature_option_get) {
        ImGui::Indent(24.0f);
        for (uint32_t o = 0; o < f.option_count; ++o) {
          RecompLauncherCModOption option{};
          if (p->feature_option_get(p->context, f.package_id, f.feature_id, (int32_t)o, &option))
            draw_mod_option_row(m, &f, &option);
        }
        ImGui::Unindent(24.0f);
      }
      ImGui::Separator();
      ImGui::PopID();
      ImGui::PopID();
    }
    if (listed == 0)
      ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s",
                         mod_visible_feature_count(p) != 0 ? "No mods enabled \xE2\x80\x94 vanilla match."
                                                           : "No mod features installed.");
  }
  // ImGui wants `EndChild` even when `BeginChild` returned false, unlike a popup, which is ended
  // only after a true return.
  ImGui::EndChild();
}

// Only paints, so the caller has to submit an item of the same square for layout and hovering. All
// proportions follow `s`: at 20 the shaft runs from 4 to 12.1 below the top, the arrow tip reaches
// 13.72 and the tray lies at 14.8.
void download_icon(const LauncherTheme* t, ImVec2 at, float s, bool hovered, bool dimmed) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cx = at.x + s / 2.0f, cy = at.y + s / 2.0f, w = std::max(1.0f, 0.09f * s);
  if (hovered) dl->AddRectFilled(at, ImVec2(at.x + s, at.y + s), qvx_color_u32(t->accent, 0.14f), 0.2f * s);
  const ImU32 c = dimmed ? qvx_color_u32(t->text_muted, 0.45f) : qvx_color_u32(hovered ? t->accent : t->text);
  dl->AddLine(ImVec2(cx, cy - 0.30f * s), ImVec2(cx, cy + 0.105f * s), c, w);
  dl->AddTriangleFilled(ImVec2(cx - 0.24f * s, cy + 0.015f * s), ImVec2(cx + 0.24f * s, cy + 0.015f * s),
                        ImVec2(cx, cy + 0.186f * s), c);
  const float tray = cy + 0.24f * s;
  dl->AddLine(ImVec2(cx - 0.324f * s, tray), ImVec2(cx + 0.324f * s, tray), c, w);
  dl->AddLine(ImVec2(cx - 0.324f * s, tray), ImVec2(cx - 0.324f * s, cy + 0.126f * s), c, w);
  dl->AddLine(ImVec2(cx + 0.324f * s, tray), ImVec2(cx + 0.324f * s, cy + 0.126f * s), c, w);
}

void status(LauncherModel* m, const std::string& text) {
  launcher_copy_text(m->status_line, sizeof m->status_line, text.c_str());
}

// `i` is the index in the service's plan, not the row's place on screen, as `guest_plan` may leave
// entries out. The progress value picks the right-hand control: 0 to 99 shows a bar, anything else
// the download icon, and -2 also marks the row as failed.
void plan_row(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, int32_t i, NetplayLobbyMod& mod,
              bool supported) {
  const int32_t q = s->lobby_mod_download_progress ? s->lobby_mod_download_progress(s->user, i) : -1;
  const float side = ImGui::GetFontSize() + 4.0f;
  ImGui::PushID(i);
  ImGui::TextColored(qvx_color_vec4(mod.installed ? t->good : t->warn), "%s", mod.installed ? "OK" : "--");
  ImGui::SameLine();
  ImGui::TextUnformatted(mod.name);
  // A failed download outranks the service's reason, which outranks plain "not installed". An
  // installed mod without a reason shows no state.
  const char* state = q == -2 ? "download failed" : mod.reason[0] ? mod.reason : !mod.installed ? "not installed" : "";
  ImGui::SameLine();
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "%s%s%s%s", mod.version, state[0] ? "  \xE2\x80\x94 " : "", state,
                     mod.built_in ? "  [built-in]" : "");
  ImGui::SameLine();
  const float right = ImGui::GetWindowContentRegionMax().x - side;
  // Moves the icon only to the right, so a long row is not overprinted. With a content edge of 500
  // and a side of 20 the target is 480: a cursor at 300 jumps there, one at 490 stays.
  if (right > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(right);
  // Taken before the button is submitted, because submitting it moves the cursor and the icon must
  // land on the button's square.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  if (q >= 0 && q <= 99) {
    ImGui::ProgressBar((float)q / 100.0f, ImVec2(side, side), "");
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Downloading\xE2\x80\xA6 %d%%", q);
  } else if (supported) {
    const bool pressed = ImGui::InvisibleButton("##get", ImVec2(side, side));
    const bool hovered = ImGui::IsItemHovered();
    download_icon(t, at, side, hovered, false);
    if (hovered) {
      if (!mod.installed) ImGui::SetTooltip("Download %s %s from the host", mod.name, mod.version);
      else
        ImGui::SetTooltip("Get %s %s from the host again (replaces your copy \xE2\x80\x94 use this if the mod is not "
                          "working)", mod.name, mod.version);
    }
    if (pressed) {
      // 0 means the download started and clears the old message, -2 means one is already running.
      // Any other result, including the -1 used when there is no callback, is reported as a failed
      // start.
      const int32_t r = s->download_lobby_mod ? s->download_lobby_mod(s->user, i) : -1;
      if (r == -2) status(m, std::string("Already downloading \xE2\x80\x94 let it finish, then get ") + mod.name + ".");
      else if (r != 0) status(m, std::string("Could not start the download for ") + mod.name + ".");
      else m->status_line[0] = 0;
    }
  } else {
    // Reserves the same square as the button, which keeps the rows alike and gives the tooltip an
    // item to hover.
    ImGui::Dummy(ImVec2(side, side));
    download_icon(t, at, side, false, true);
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s %s cannot be downloaded from the host in this build", mod.name, mod.version);
  }
  if (mod.host_notes[0]) {
    ImGui::Indent(24.0f);
    const std::string notes(mod.host_notes, strnlen(mod.host_notes, sizeof mod.host_notes));
    size_t start = 0;
    // One wrapped paragraph per line of the notes: "a\nb" prints "host runs: a" and "host runs:
    // b". A trailing newline adds nothing, since `start` then equals the size and the loop ends.
    while (start < notes.size()) {
      size_t end = notes.find('\n', start);
      if (end == std::string::npos) end = notes.size();
      wrapped(qvx_color_vec4(t->text_muted), "host runs: " + notes.substr(start, end - start), 460.0f);
      start = end + 1;
    }
    ImGui::Unindent(24.0f);
  }
  ImGui::Separator();
  ImGui::PopID();
}

// Lists the plan first, then explains what is missing. The -1 used without a progress callback
// falls outside 0 to 99 and so selects the download button rather than the bar.
void guest_plan(LauncherModel* m, const LauncherTheme* t, const NetplayService* s) {
  const int32_t n = s->lobby_mod_count ? s->lobby_mod_count(s->user) : 0;
  const int32_t missing = s->missing_lobby_mods ? s->missing_lobby_mods(s->user) : 0;
  const int32_t progress = s->mod_download_progress ? s->mod_download_progress(s->user) : -1;
  // With no callback to ask, downloads count as supported; only an explicit 0 turns them off.
  const bool supported = !s->mod_downloads_supported || s->mod_downloads_supported(s->user) != 0;
  const ImVec4 muted = qvx_color_vec4(t->text_muted), warn = qvx_color_vec4(t->warn);
  bool other_dump = false;
  if (ImGui::BeginChild("##lobby_plan_list", ImVec2(520.0f, 260.0f), ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened)) {
    if (n == 0) ImGui::TextColored(muted, "The host has not enabled any mods \xE2\x80\x94 vanilla match.");
    for (int32_t i = 0; i < n; ++i) {
      NetplayLobbyMod mod{};
      if (!s->get_lobby_mod || !s->get_lobby_mod(s->user, i, &mod)) continue;
      // The service fills these arrays and they are read as C strings below, so each gets a
      // terminator in its last byte first.
      mod.name[sizeof mod.name - 1] = mod.version[sizeof mod.version - 1] = mod.reason[sizeof mod.reason - 1] = 0;
      mod.mod_id[sizeof mod.mod_id - 1] = mod.host_notes[sizeof mod.host_notes - 1] = 0;
      // Relies on the word "image" in the service's reason text, case included; rewording that
      // reason would drop the different-dump warning below.
      if (!mod.installed && std::strstr(mod.reason, "image")) other_dump = true;
      // An installed mod without a visible feature is left out, but a missing one is always listed
      // because it holds up the match.
      if (mod.installed && !mod_package_has_visible_feature(m->mod_provider, mod.mod_id)) continue;
      plan_row(m, t, s, i, mod, supported);
    }
  }
  ImGui::EndChild();
  char text[512];
  if (missing > 0) {
    ImGui::Spacing();
    std::snprintf(text, sizeof text, "%d mod(s) unavailable. The match cannot start until they are.", missing);
    wrapped(warn, text);
    if (n > 0 && other_dump)
      wrapped(warn, "One or more mods target a different dump of this game than yours. Downloading will not help "
                    "\xE2\x80\x94 the host and you need the same disc image.");
    if (supported) {
      std::snprintf(text, sizeof text,
                    "Download All fetches the %d missing mod(s) one after another; the arrow beside a row fetches "
                    "just that one. Downloading runs the host's code on your machine \xE2\x80\x94 only accept mods "
                    "from a host you trust.",
                    missing);
      wrapped(muted, text);
      // While a transfer runs, the bar and Cancel replace the download button, so a second batch
      // cannot be started from here.
      if (progress >= 0 && progress <= 99) {
        ImGui::ProgressBar((float)progress / 100.0f, ImVec2(320.0f, 0.0f));
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(100.0f, 0.0f)) && s->cancel_mod_downloads) s->cancel_mod_downloads(s->user);
      } else if (ImGui::Button(missing >= 2 ? "Download All" : "Download", ImVec2(200.0f, 0.0f))) {
        // A missing callback and a non-zero result both end in the same message, while success
        // clears the status line.
        if (s->download_missing_mods && s->download_missing_mods(s->user) == 0) m->status_line[0] = 0;
        else
          status(m, "The download did not start. Leave and re-join to be offered these mods, or install them "
                    "yourself.");
      }
    } else {
      wrapped(muted, "This build cannot download mods from the host yet. Install them yourself to play. You can "
                     "stay in the lobby \xE2\x80\x94 the match simply will not start until every player has them.");
    }
    char error[256] = "";
    // Asked only while mods are missing, so an old transfer error is not shown once the plan is
    // complete.
    if (s->mod_transfer_error && s->mod_transfer_error(s->user, error, sizeof error) && error[0]) {
      error[sizeof error - 1] = 0;
      wrapped(warn, std::string("Transfer failed: ") + error);
    }
  } else if (n > 0) {
    ImGui::Spacing();
    wrapped(qvx_color_vec4(t->good), "You have every mod this lobby needs.");
  }
}

// Returns whether the lobby-mods flag is still set.
bool lobby_mods(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, const NetplayRoomSnapshot& room) {
  // A reference into the model, so clearing it here is what closes the window for good; a flag
  // left set would open it again next frame.
  uint8_t& flag = m->netplay_front.room_flags[1];
  if (!flag) return false;
  if (!m->mod_provider) return true;
  const char* name = "Lobby Mods";
  // Runs every frame while the flag is set. The test for any open popup keeps it from opening over
  // another window or reopening itself.
  if (!builtin_browser_state().open && no_room_window_open()) ImGui::OpenPopup(name);
  bool open = true;
  if (!ImGui::BeginPopupModal(name, &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    if (!open) flag = 0;
    return flag != 0;
  }
  wrapped(qvx_color_vec4(t->text_muted),
          room.host ? "Everyone in this lobby runs the mods you pick here."
                    : "The host picks this lobby's mods. You will run this set when the match starts.");
  ImGui::Spacing();
  if (room.host) host_list(m, t, s);
  else guest_plan(m, t, s);
  if (m->status_line[0]) wrapped(qvx_color_vec4(t->warn), m->status_line);
  ImGui::Spacing();
  // `CloseCurrentPopup` acts on the popup being built, so it has to come before `EndPopup`. The
  // flag is already 0 on return, which lets the files window take its turn in this very frame.
  if (qvx_cancel_button("Close", ImVec2(120.0f, 0.0f)) || !open) {
    flag = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
  return flag != 0;
}

void files_needed(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, const NetplayRoomSnapshot& room) {
  const std::vector<LobbyFileNeed> needs = netplay_lobby_file_needs(m, s);
  // Must run before `g_show` is read below: it raises the flag for new needs and drops it once
  // none are left.
  mod_files_needed_update(needs);
  const char* name = "Mod files needed";
  if (!needs.empty() && g_show && !builtin_browser_state().open && no_room_window_open()) ImGui::OpenPopup(name);
  if (!ImGui::BeginPopupModal(name, &g_show, ImGuiWindowFlags_AlwaysAutoResize)) return;
  if (!g_show) {
    ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return;
  }
  wrapped(qvx_color_vec4(t->text_muted),
          room.host ? "Mods enabled for this lobby use files from your own copy of other games. Select them before "
                      "you start the match."
                    : "The host enabled mods that use files from your own copy of other games. Select them so the "
                      "match can start.");
  ImGui::Spacing();
  for (const LobbyFileNeed& need : needs) {
    // Built like one piece of the signature, it tells apart the rows' identical "Select file"
    // buttons.
    const std::string piece = need.mod_id + "/" + need.feature_id + "/" + need.resource.id + ";";
    ImGui::PushID(piece.c_str());
    ImGui::Separator();
    ImGui::TextUnformatted(need.resource.label);
    ImGui::SameLine();
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "(%s)", need.mod_name.c_str());
    if (need.resource.description[0]) wrapped(qvx_color_vec4(t->text_muted), need.resource.description);
    wrapped(qvx_color_vec4(t->warn), need.resource.status[0] ? need.resource.status : "Not selected");
    if (ImGui::Button(need.resource.path[0] ? "Change file" : "Select file"))
      pick_mod_feature_resource(m, need.mod_id.c_str(), need.feature_id.c_str(), &need.resource, nullptr);
    ImGui::PopID();
  }
  ImGui::Separator();
  ImGui::Spacing();
  // Puts the window off without forgetting the needs: `g_signature` stays, so only a longer set
  // brings it back.
  if (ImGui::Button("Later", ImVec2(120.0f, 0.0f))) {
    g_show = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace

std::string mod_needs_signature(const std::vector<LobbyFileNeed>& needs) {
  std::string out;
  for (const LobbyFileNeed& n : needs) out += n.mod_id + "/" + n.feature_id + "/" + n.resource.id + ";";
  return out;
}

// Compares lengths to tell growth. Going from "a/f/r;" (6) to "a/f/r;b/g/s;" (12) raises the flag;
// going back to 6 leaves it as it was.
bool mod_files_needed_update(const std::vector<LobbyFileNeed>& needs) {
  const std::string signature = mod_needs_signature(needs);
  if (signature != g_signature) {
    if (signature.size() > g_signature.size()) g_show = true;
    // Stored when the set shrinks too, so a need that goes away and later returns counts as growth
    // and shows the window again.
    g_signature = signature;
  }
  if (needs.empty()) g_show = false;
  return g_show;
}

void mod_files_needed_later() { g_show = false; }

// With the signature empty, the next non-empty set of needs counts as growth and raises the window
// even if the same set was put off before.
void lobby_mods_windows_reset() {
  g_signature.clear();
  g_show = false;
}

// Both early returns also skip `mod_files_needed_update`, so needs that appear while another
// window has priority are noticed in the first frame that gets past them.
void draw_lobby_mods_windows(LauncherModel* m, const LauncherTheme* t, const NetplayService* s,
                             const NetplayRoomSnapshot& room) {
  if (!m || !t || !s) return;
  if (lobby_mods(m, t, s, room)) return;  // "Mod files needed" waits
  if (room.local_not_ready) return;       // "Game ROM needed" asks first
  files_needed(m, t, s, room);
}
