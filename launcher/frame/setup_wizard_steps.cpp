// The wizard's build-tools step, its header and the BIOS, disc and image
// steps. The texts follow the system's wording and the media word.
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/typed_pickers.h"
#include "launcher/frame/setup_wizard.h"
#include "launcher/frame/setup_wizard_steps.h"
#include "launcher/launcher_outcome.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/media_files.h"
#include "launcher/pages/dashboard/disc_widgets.h"
#include "launcher/pages/page_draws.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"
#include "launcher/ui/open_url.h"

namespace setup_wizard {

namespace {

// Only the tools step uses this; the other steps get the same two messages from draw_footer. An
// empty message takes no space, not even its gap.
void status_and_error(const LauncherModel* m, const LauncherTheme* t) {
  if (m->job_status[0]) {
    gap(8.0f);
    coloured(t->good, m->job_status);
  }
  if (m->media_error[0]) {
    gap(6.0f);
    coloured(t->warn, m->media_error);
  }
}

// Leaves the cursor on the same line, so the caller has to draw the file's name or path next.
void verdict_word(bool ok, const LauncherTheme* t) {
  ImGui::TextColored(qvx_color_vec4(ok ? t->good : t->warn), "%s", ok ? "OK" : "Needed");
  ImGui::SameLine();
}

// The result may point into the local buffer, so it is drawn here and not handed back.
void shortened(const char* text, float width) {
  char out[1024];
  ImGui::TextUnformatted(qvx_ellipsize_left(text, out, sizeof out, width));
}

// The texts of the BIOS step for one kind of system. All of them are string literals, so the row
// can be copied freely and owns nothing.
struct BiosRow {
  const char* heading;
  const char* explanation;
  // Shown in place of the path while no BIOS file is set.
  const char* empty;
  const char* picker_title;
  // Set only where OpenBIOS is available, as the button beside Browse switches to it.
  bool open_bios_button;
};

// The case with OpenBIOS has to come before the plain PlayStation one, which would otherwise catch
// it. The headings can hold a fixed "1." because draw_steps puts the BIOS step first whenever it
// is drawn. Super Nintendo has no row of its own and takes the generic one.
BiosRow bios_row(const LauncherModel* m) {
  const Wording w = wording(m);
  if (w == Wording::kPlayStation && launcher_openbios_available(m))
    return {"1. PlayStation BIOS (optional)",
            "Optional — OpenBIOS is used unless you browse for a retail dump (exactly 512 KB).", "OpenBIOS",
            "Select PlayStation BIOS", true};
  if (w == Wording::kPlayStation)
    return {"1. PlayStation BIOS",
            "This build needs a PlayStation BIOS image (exactly 512 KB). Select your own dump.", "(none selected)",
            "Select PlayStation BIOS", false};
  if (w == Wording::kGameBoyAdvance)
    return {"1. GBA BIOS (required)",
            "Browse for your gba_bios.bin dump (16 KB, SHA-1 300c20df… — dumped from a Game Boy Advance). Setup "
            "packages do not ship a redistributable GBA BIOS.",
            "(none selected)", "Select GBA BIOS (gba_bios.bin)", false};
  return {"1. BIOS", "Browse for a BIOS image required by this console.", "(none selected)", "Select BIOS file", false};
}

// Decides the OK or Needed word only. When the host checks the disc's identity, verdicts 0 and 3
// are refused: verdict 3 gives Needed with disc_identity_by_host set, but OK without it, as the
// verdict is then not looked at.
bool image_ok(const LauncherModel* m) {
  if (!m->game_image_chosen || std::strcmp(m->game_image_size_text, "--") == 0) return false;
  return !m->disc_identity_by_host || (m->disc_verdict != 0 && m->disc_verdict != 3);
}

// The length test comes first so that the pointer never lands before the text: "a.BIN" against
// ".bin" compares from offset 5 - 4 = 1, while ".b" is refused at once. Neither argument may be
// null.
bool ends_with_nocase(const char* text, const char* tail) {
  const size_t n = std::strlen(text), k = std::strlen(tail);
  return n >= k && launcher_iequal(text + n - k, tail);
}

}  // namespace

// Stands alone in the dialog, with its own Quit, while the toolchain is managed and
// setup_tools_done is not set. Returns true only when the check started a job, which closes the
// dialog in favour of the progress modal.
bool draw_tools_step(LauncherModel* m, const LauncherTheme* t) {
  heading(t, "Build tools");
  char line[512];
  std::snprintf(line, sizeof line,
                "%s builds game sources on your machine. Linux and macOS use build tools installed on your system.",
                game_name(m));
  muted(t, line);
  gap(12.0f);
  heading(t, "1. Native build tools");
  muted(t,
        "Install CMake, Ninja, Python 3, and either Clang or GCC with your package manager. Make sure they are on "
        "PATH, then select Check tools.");
  status_and_error(m, t);
  gap(14.0f);
  bool started = false;
  if (ImGui::Button("Check tools##tc_next", ImVec2(140.0f, 34.0f))) {
    launcher_ensure_toolchain(m);
    // Looked at right after the call, since the check need not start a job; without one the dialog
    // stays open and messages appear in it on the next frame.
    started = m->job_running != 0;
  }
  ImGui::SameLine();
  if (ImGui::Button("Quit", ImVec2(100.0f, 34.0f))) m->action = LAUNCHER_ACTION_QUIT;
  return started;
}

// Picks one title and one text from four situations, tried in order: the build is ready and only
// needs confirming, the BIOS can be prepared, the BIOS needs a rebuild, or nothing is set up yet.
// The order matters, because the third test is a wider form of the second.
void draw_header(LauncherModel* m, const LauncherTheme* t) {
  const char* word = launcher_media_word(m);
  const char* name = game_name(m);
  const Wording w = wording(m);
  const bool bios = m->bios_required != 0;
  const bool open_bios = launcher_openbios_available(m);
  // Longer texts are cut to these sizes by snprintf, so a long game name can shorten the message
  // but not overrun it.
  char title[160], text[640];
  // A BIOS that still needs a build keeps the ready text away even when generating is offered; the
  // next two cases then speak of the BIOS instead.
  if (launcher_offers_generate(m) && !launcher_bios_needs_build(m)) {
    if (bios)
      std::snprintf(title, sizeof title, "Confirm BIOS and %s", word);
    else
      std::snprintf(title, sizeof title, "Confirm %s", word);
    // Used as a format with the media word as its only argument, so it must keep exactly one %s.
    const char* ready_text = "This build is already ready. Confirm a playable %s below — the previous pick was cleared from settings.";
    // Both PlayStation texts take the game's name, while the two texts after them take the media
    // word. A PlayStation build that needs no BIOS gets the general ready_text.
    if (w == Wording::kPlayStation && bios)
      std::snprintf(text, sizeof text,
                    open_bios ? "This build is already generated. Select a PlayStation BIOS (or keep OpenBIOS) and a "
                                "Redump-style .cue with sibling .bin tracks so %s can launch. Your previous disc/BIOS "
                                "picks were cleared from settings."
                              : "This build is already generated. Select a PlayStation BIOS and a Redump-style .cue "
                                "with sibling .bin tracks so %s can launch. Your previous disc/BIOS picks were "
                                "cleared from settings.",
                    name);
    else if (w != Wording::kPlayStation && bios)
      std::snprintf(text, sizeof text,
                    "This build is already ready. Confirm a BIOS image and a playable %s below — previous picks were "
                    "cleared from settings.",
                    word);
    else
      std::snprintf(text, sizeof text, ready_text, word);
  } else if (launcher_bios_needs_build(m) && launcher_bios_can_prepare(m)) {
    // The title and text come from the model and may be null, hence text_or_empty; printing them
    // through "%s" keeps a percent sign in them from being read as a format.
    std::snprintf(title, sizeof title, "%s", text_or_empty(launcher_bios_prepare_title(m)));
    std::snprintf(text, sizeof text, "%s", text_or_empty(launcher_bios_prepare_text(m)));
  } else if (launcher_bios_needs_build(m)) {
    std::snprintf(title, sizeof title, "%s", "Rebuild required for this BIOS");
    // Either form is filled with the game's name alone. They differ only in the advice to switch
    // back to OpenBIOS, which makes sense only where it is available.
    std::snprintf(text, sizeof text,
                  open_bios ? "%s was built against a different BIOS. Keep your selection below and choose Generate & "
                              "rebuild to compile this one in (you need a disc image for that), or switch back to "
                              "OpenBIOS to play now."
                            : "%s was built against a different BIOS. Keep your selection below and choose Generate & "
                              "rebuild to compile this one in (you need a disc image for that).",
                  name);
  } else {
    // Every text in this case starts with the game's name and then the media word, so a new one
    // has to keep that order.
    std::snprintf(title, sizeof title, "%s", "Setup required");
    if (w == Wording::kSuperNintendo)
      std::snprintf(text, sizeof text,
                    "%s needs a playable Super Nintendo %s before you can launch. Pick your file below (you must "
                    "legally own this dump).",
                    name, word);
    else if (!bios)
      std::snprintf(text, sizeof text,
                    "%s needs a playable %s before you can launch. Pick your file below (you must legally own this "
                    "dump).",
                    name, word);
    else if (w == Wording::kPlayStation)
      std::snprintf(text, sizeof text, "%s needs a %s to launch. You must legally own the dumps.", name, word);
    else if (w == Wording::kGameBoyAdvance)
      std::snprintf(text, sizeof text,
                    "%s needs a Game Boy Advance BIOS dump and a playable %s before you can launch. Pick both below "
                    "(you must legally own these dumps).",
                    name, word);
    else
      std::snprintf(text, sizeof text,
                    "%s needs a BIOS image and a playable %s before you can launch. Pick both below (you must legally "
                    "own these dumps).",
                    name, word);
  }
  heading(t, title);
  muted(t, text);
  gap(10.0f);
}

// Shows the BIOS in use and lets the user change it. Drawn only when bios_required is set, and it
// reports nothing back: the footer reads the outcome from the model.
void draw_bios_step(LauncherModel* m, const LauncherTheme* t) {
  const BiosRow row = bios_row(m);
  heading(t, row.heading);
  muted(t, row.explanation);
  verdict_word(m->bios_usable != 0, t);
  const char* path = m->settings.bios_path;
  // Without a path the row's own word stands here, "OpenBIOS" where that is the fallback and
  // "(none selected)" elsewhere.
  shortened(path[0] ? path : row.empty, 300.0f);
  // Applies to the buttons up to the matching pop below; a return added in between would leave the
  // style stack unbalanced.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12.0f, 6.0f));
  if (ImGui::Button("Browse BIOS##setup", ImVec2(120.0f, 32.0f))) request_bios_picker(m, row.picker_title, true);
  if (row.open_bios_button) {
    ImGui::SameLine();
    // Taken before the button, so that the disabled state and the tooltip agree in the frame in
    // which a press changes the path.
    const bool open_in_use = !path[0];
    ImGui::BeginDisabled(open_in_use);
    if (ImGui::Button("Use OpenBIOS##setup", ImVec2(128.0f, 32.0f))) launcher_choose_bios(m, "");
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
      ImGui::SetTooltip("%s", open_in_use ? "OpenBIOS is already selected." : "Switch to bundled OpenBIOS (no rebuild).");
  }
  ImGui::PopStyleVar();
  if (m->bios_message[0]) {
    // A BIOS that still needs a build is shown in the warning colour even if the message itself is
    // not marked as a warning.
    if (m->bios_message_warning || m->bios_needs_build)
      coloured(t->warn, m->bios_message);
    else
      muted(t, m->bios_message);
  }
  gap(12.0f);
}

// Takes the place of the image step when the game has more than one disc slot. The step number
// comes from draw_steps: 2 after a BIOS step, else 1.
void draw_disc_step(LauncherModel* m, const LauncherTheme* t, int step) {
  const int count = launcher_disc_count(m);
  int present = 0;
  // Counted afresh each frame, so the line below and the search button follow a pick without any
  // state kept here.
  for (int i = 0; i < count; ++i) present += launcher_disc_present(m, i) ? 1 : 0;
  char line[160];
  std::snprintf(line, sizeof line, "%d. Disc images (%d)", step, count);
  heading(t, line);
  std::snprintf(line, sizeof line, "%d of %d located", present, count);
  ImGui::TextUnformatted(line);
  ImGui::SameLine();
  ImGui::TextUnformatted("- all discs are required.");
  ImGui::SameLine();
  ImGui::TextDisabled("(?)");
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(32.0f * ImGui::GetFontSize());
    ImGui::TextUnformatted(
        "PlayStation ports accept a Redump-style .cue with its .bin tracks, a .chd, or an official re-release image "
        "(.car). A single-track image cannot be turned into a multitrack disc. Point Generate at the .cue.");
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
  // The zero width fills the row and the height grows with the discs. NavFlattened lets keyboard
  // and pad move between this list and the buttons around it as if they were one window.
  if (ImGui::BeginChild("##setup_discs", ImVec2(0.0f, 0.0f), ImGuiChildFlags_Borders | ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_NavFlattened)) {
    for (int i = 0; i < count; ++i) {
      // Each row has a button named Browse; the row index keeps their ids apart, without which
      // ImGui would take them for the same button.
      ImGui::PushID(i);
      const char* label = launcher_disc_label(m, i);
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(text_or_empty(label));
      ImGui::SameLine(72.0f);
      const char* path = text_or_empty(launcher_disc_path(m, i));
      const char* fallback = launcher_disc_default_name(m, i);
      // Leaves 88 for the Browse button at the right edge. With a content edge of 600 it starts at
      // 512; the path starts at 72 and may be 512 - 80 = 432 wide, so it ends at 504 and keeps 8
      // clear of the button.
      const float right = ImGui::GetContentRegionMax().x - 88.0f;
      // A disc that was found shows its path, with the full one as a tooltip; a missing one shows
      // the file name to look for, if the model has one.
      if (launcher_disc_present(m, i)) {
        shortened(path, right - 80.0f);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path);
      } else if (fallback && fallback[0]) {
        ImGui::TextDisabled("%s", fallback);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Look for a file named:\n%s", fallback);
      } else {
        ImGui::TextDisabled("%s", "(not selected)");
      }
      ImGui::SameLine(right);
      if (ImGui::Button("Browse", ImVec2(88.0f, 0.0f))) request_setup_disc_slot_picker(m, i, label);
      ImGui::PopID();
    }
  }
  // Called whether or not BeginChild returned true, as ImGui requires.
  ImGui::EndChild();
  // The search starts from a disc already found, and is pointless when none is missing. With four
  // discs the button works at one, two or three present and is disabled at zero and four.
  ImGui::BeginDisabled(present == 0 || present == count);
  if (ImGui::Button("Find other discs", ImVec2(150.0f, 28.0f))) {
    // Either outcome goes into job_status, which the footer draws below the steps.
    const int found = launcher_guess_other_discs(m);
    if (found > 0)
      std::snprintf(m->job_status, sizeof m->job_status, "Located %d more disc image(s).", found);
    else
      launcher_copy_text(m->job_status, sizeof m->job_status,
                         "No sibling disc images found next to the one you picked -- browse for them.");
  }
  ImGui::EndDisabled();
  // Only the case with no disc is explained; with all of them present the button is disabled
  // without a tooltip.
  if (present == 0 && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", "Pick one disc first, then this looks for the rest.");
  gap(12.0f);
}

// For games with at most one disc slot, including cartridge systems; the media word and the
// wording fit the texts to each.
void draw_image_step(LauncherModel* m, const LauncherTheme* t, int step) {
  const char* word = launcher_media_word(m);
  const Wording w = wording(m);
  char line[256];
  std::snprintf(line, sizeof line, "%d. %s image", step, word);
  heading(t, line);
  if (w == Wording::kPlayStation) {
    muted(t,
          "Use a Redump-style dump of your own disc: a .cue with its .bin tracks, a .chd, or an official re-release "
          "image (.car). redumper makes such dumps from a disc drive.");
    if (ImGui::Button("Open redumper")) launcher_open_link(kSetupDumperAddress);
    tooltip_when_hovered(kSetupDumperAddress);
  } else {
    muted(t, w == Wording::kSuperNintendo    ? "Select your Super Nintendo ROM (.sfc / .smc)."
             : w == Wording::kGameBoyAdvance ? "Select your verified Game Boy Advance ROM (.gba)."
                                             : "Select your game ROM file.");
  }
  verdict_word(image_ok(m), t);
  // The string from launcher_shown_path is a temporary that lives until this whole call ends.
  // Storing its c_str() in a variable first would leave a dangling pointer.
  shortened(m->game_image_chosen && m->game_image_path[0] ? launcher_shown_path(m->game_image_path).c_str()
                                                          : "(none selected)",
            360.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(12.0f, 6.0f));
  char label[64], title[96];
  // Only the part before ## is shown; the rest goes into the button's id.
  std::snprintf(label, sizeof label, "Browse %s##setup", word);
  if (ImGui::Button(label, ImVec2(128.0f, 32.0f))) {
    FileFilterList f;
    launcher_game_file_filters(&f, m, m->system);
    // Both forms take the media word once: "disc" gives "Select disc (.cue/.bin/.car/.chd)" on
    // PlayStation and "Select disc" elsewhere.
    std::snprintf(title, sizeof title, w == Wording::kPlayStation ? "Select %s (.cue/.bin/.car/.chd)" : "Select %s",
                  word);
    // With no patterns for the system, the request carries null, zero and null, so no filter is
    // passed on.
    request_rom_picker(m, title, f.count > 0 ? f.patterns : nullptr, f.count > 0 ? f.count : 0,
                       f.count > 0 ? f.label : nullptr, true);
  }
  ImGui::PopStyleVar();
  if (m->disc_identity_by_host) draw_disc_verdict(m, t, false, false, ImGui::GetContentRegionAvail().x);
  if (w == Wording::kPlayStation && m->game_image_path[0]) {
    const char* path = m->game_image_path;
    // Points at the last four characters of the path itself, so the warning repeats the extension
    // as the file has it: "Track 01.BIN" gives ".BIN". The ending test has already made sure the
    // path is that long.
    const char* ext = ends_with_nocase(path, ".bin") ? path + std::strlen(path) - 4
                      : ends_with_nocase(path, ".img") ? path + std::strlen(path) - 4
                                                       : nullptr;
    // This is advice only: a track image still counts as chosen, and neither the verdict nor the
    // footer looks at the extension.
    if (ext) {
      std::snprintf(line, sizeof line,
                    "You picked a track image (%s). Prefer the matching .cue in the same folder so multitrack discs "
                    "are handled correctly.",
                    ext);
      coloured(t->warn, line);
    }
  }
  gap(12.0f);
}

}  // namespace setup_wizard
