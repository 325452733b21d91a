// The wizard's generate step, its footer (status lines, Back, the BIOS
// rebuild buttons or the continue button, Quit) and the small drawing
// helpers the steps share.
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/frame/setup_wizard_steps.h"
#include "launcher/launcher_outcome.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"

namespace setup_wizard {

namespace {

// An image counts only with all three: the chosen flag, a non-empty path and a size text other
// than "--". A path left in the model without the flag is therefore no image. draw_generate_step
// and continue_blocked_tooltip both decide by this.
bool image_chosen(const LauncherModel* m) {
  return m->game_image_chosen && m->game_image_path[0] && std::strcmp(m->game_image_size_text, "--") != 0;
}

// Matters only in continue_button: once the media are prepared, these systems get a button to
// press where the others close by themselves.
bool generation_console(const LauncherModel* m) {
  const char* id = m->system ? m->system->id : nullptr;
  for (const char* name : {"gamecube", "gcn", "wii", "nintendowii"})
    if (launcher_iequal(id, name)) return true;
  return false;
}

// Opens a picker for a source other than the image already chosen above; draw_generate_step uses
// it when generate_step_enabled is off.
void source_picker(LauncherModel* m, bool playstation) {
  FilePickerRequest r;
  r.kind = FILE_PICKER_OPEN;
  if (playstation) {
    r.title = "Select disc (.cue/.bin/.car)";
    r.patterns = {"*.cue", "*.bin", "*.car"};
    r.filter_label = "PlayStation disc (.cue/.bin/.car)";
  } else {
    r.title = "Select raw disc dump to convert";
    r.patterns = {"*.cue", "*.iso", "*.bin", "*.img", "*.car", "*.chd"};
    r.filter_label = "Disc dump";
  }
  r.inline_in_wizard = true;
  // The callback keeps the bare model pointer, so the model has to outlive the request. A null
  // path leaves everything as it was.
  r.on_result = [m](const char* path) {
    if (path) launcher_prepare_system_media(m, path);
  };
  request_file_picker(m, r);
}

// Why the continue button cannot be pressed.
void continue_blocked_tooltip(const LauncherModel* m) {
  // The reasons are tried in order and the first that fits wins: with an image chosen, a running
  // job is named before any BIOS trouble. Only the last reason, a missing image, uses this word.
  const char* word = launcher_media_word(m);
  char text[128];
  text[0] = 0;
  const bool open_bios = launcher_openbios_available(m);
  const bool can_prepare = launcher_bios_can_prepare(m);
  if (image_chosen(m) && m->job_running)
    std::snprintf(text, sizeof text, "%s", "Wait for the current job to finish");
  else if (image_chosen(m) && launcher_bios_needs_build(m))
    std::snprintf(text, sizeof text, "%s",
                  open_bios ? (can_prepare ? "Prepare this BIOS first, or switch to OpenBIOS"
                                           : "Generate & rebuild with this BIOS first, or switch to OpenBIOS")
                            : (can_prepare ? "Prepare this BIOS first" : "Generate & rebuild with this BIOS first"));
  else if (image_chosen(m) && launcher_bios_unusable(m))
    std::snprintf(text, sizeof text, "%s", "BIOS check required");
  else if (image_chosen(m) && m->netplay_offered && m->disc_identity_by_host &&
           !launcher_disc_identity_confirmed(m))
    std::snprintf(text, sizeof text, "%s", "Disc mount / track layout not accepted");
  else if (!image_chosen(m))
    std::snprintf(text, sizeof text, "Select a %s first", word);
  // The text is still empty when an image is chosen and none of the reasons fits; then no tooltip
  // appears.
  if (text[0]) tooltip_when_hovered(text);
}

// The continue button or the self-closing setup; true when it closed.
bool continue_button(LauncherModel* m) {
  // Here the wizard closes by itself and draws no button. With wizard_manages_generation set, a
  // "wii" system stays in this branch until media_prepared is set and then falls through to the
  // button; a system outside generation_console's list never leaves it.
  if (m->wizard_manages_generation && (!m->media_prepared || !generation_console(m))) {
    // A relaunch already asked for is left standing: finishing the setup is held back while that
    // action is pending.
    if (launcher_setup_complete(m) && m->action != LAUNCHER_ACTION_RELAUNCH) {
      launcher_finish_setup(m);
      return true;
    }
    return false;
  }
  char label[96];
  const char* word = launcher_media_word(m);
  if (launcher_offers_generate(m)) {
    if (m->bios_required)
      std::snprintf(label, sizeof label, "Confirm BIOS and %s", word);
    else
      std::snprintf(label, sizeof label, "Confirm %s", word);
  } else {
    std::snprintf(label, sizeof label, "%s", "Continue to launcher");
  }
  // Read once, so the disabled state, the press and the tooltip agree within the frame even if
  // finishing the setup changes the answer.
  const bool complete = launcher_setup_complete(m);
  bool closed = false;
  ImGui::BeginDisabled(!complete);
  if (ImGui::Button(label, ImVec2(220.0f, 34.0f)) && complete) {
    launcher_finish_setup(m);
    closed = true;
  }
  ImGui::EndDisabled();
  // Must follow the button directly, because the tooltip belongs to the last item drawn;
  // EndDisabled adds none.
  if (!complete) continue_blocked_tooltip(m);
  return closed;
}

// Returns nothing: when the press starts a job, draw_footer sees job_running and closes the
// dialog.
void bios_build_buttons(LauncherModel* m) {
  const char* label = launcher_bios_can_prepare(m) ? text_or_empty(launcher_bios_prepare_label(m)) : "Generate & rebuild";
  // One pointer does two things: null allows the press, and text both disables the button and
  // explains why.
  const char* blocker = launcher_generate_blocker(m);
  ImGui::BeginDisabled(blocker != nullptr);
  if (ImGui::Button(label, ImVec2(220.0f, 34.0f))) launcher_generate_if_allowed(m);
  ImGui::EndDisabled();
  if (blocker) tooltip_when_hovered(blocker);
  if (launcher_openbios_available(m)) {
    ImGui::SameLine();
    if (ImGui::Button("Use OpenBIOS", ImVec2(130.0f, 34.0f))) launcher_choose_bios(m, "");
    tooltip_when_hovered("Play now with the bundled OpenBIOS (no rebuild).");
  }
}

}  // namespace

// Matches parts of the platform name, so a longer name such as "Sony PlayStation" still finds its
// wording. The first match wins, and a name that fits none gets the generic texts.
Wording wording(const LauncherModel* m) {
  const char* p = m ? m->platform_name : nullptr;
  if (contains_nocase(p, "PLAYSTATION") || contains_nocase(p, "PSX") || contains_nocase(p, "PS1"))
    return Wording::kPlayStation;
  if (contains_nocase(p, "GAME BOY ADVANCE") || contains_nocase(p, "GBA")) return Wording::kGameBoyAdvance;
  if (contains_nocase(p, "SUPER NINTENDO") || contains_nocase(p, "SNES")) return Wording::kSuperNintendo;
  return Wording::kGeneric;
}

const char* game_name(const LauncherModel* m) { return m && m->title && m->title[0] ? m->title : "this game"; }

// Either hook is enough. Without one draw_generate_step draws nothing, and draw_footer may offer
// the BIOS rebuild itself.
bool has_prepare(const LauncherModel* m) { return m->generate_hook || m->prepare_plain_hook; }

void heading(const LauncherTheme* t, const char* text) { coloured(t->accent, text); }

void muted(const LauncherTheme* t, const char* text) { coloured(t->text_muted, text); }

// Null text draws as an empty line, and the text is never read as a format, so a percent sign in a
// path or message is harmless.
void coloured(const ThemeRgba& c, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(c));
  ImGui::TextUnformatted(text_or_empty(text));
  ImGui::PopStyleColor();
}

void gap(float h) { ImGui::Dummy(ImVec2(0.0f, h)); }

// Refers to the last item drawn, so call it right after that item. Disabled items count as hovered
// too, since the tooltip often tells why a button cannot be pressed.
void tooltip_when_hovered(const char* text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text);
}

// True when a job is running. draw_body then skips the footer and closes the popup, which lets the
// progress modal take its place.
bool draw_generate_step(LauncherModel* m, const LauncherTheme* t) {
  if (launcher_offers_generate(m) || !has_prepare(m)) return false;
  const bool playstation = wording(m) == Wording::kPlayStation;
  // Follows the numbering in draw_steps: with a BIOS step the image is 2 and this is 3; without
  // one they are 1 and 2.
  const int step = m->bios_required ? 3 : 2;
  char line[256];
  if (m->generate_step_title && m->generate_step_title[0])
    std::snprintf(line, sizeof line, "%d. %s", step, m->generate_step_title);
  else
    std::snprintf(line, sizeof line, "%d. %s", step, playstation ? "Generate from disc" : "Convert raw dump (optional)");
  heading(t, line);
  if (m->action_description && m->action_description[0])
    muted(t, m->action_description);
  else
    muted(t, playstation ? "Uses the selected disc image (.cue + track .bin files, or a single-file .bin/.car) with the "
                           "local SDK, then verifies digests against the game identity. Always point Generate at the "
                           ".cue when one exists."
                         : "If your disc image is a raw dump that this game cannot boot directly, convert it here. "
                           "Output is written next to the game.");
  // The first label that applies wins: the model's own, then the rebuild one, which needs both the
  // flag and a build hook, then the one for the system.
  const char* label = m->action_label && m->action_label[0]           ? m->action_label
                      : m->build_after_generate && m->build_hook      ? "Generate & rebuild…"
                      : playstation                                   ? "Prepare disc…"
                                                                      : "Convert raw dump…";
  // When enabled, the step works on the image chosen in the step above; otherwise its button asks
  // for a source file of its own.
  if (m->generate_step_enabled) {
    const bool ready = image_chosen(m) && !launcher_bios_unusable(m);
    ImGui::BeginDisabled(!ready);
    if (ImGui::Button(label, ImVec2(240.0f, 32.0f)) && ready) launcher_prepare_system_media(m, m->game_image_path);
    ImGui::EndDisabled();
    // An unusable BIOS is named before a missing image, so the user sees one reason at a time.
    if (!ready) {
      char why[96];
      if (launcher_bios_unusable(m))
        std::snprintf(why, sizeof why, "%s", "Select a PlayStation BIOS first");
      else
        std::snprintf(why, sizeof why, "Select a verified %s first", launcher_media_word(m));
      tooltip_when_hovered(why);
    }
  } else if (ImGui::Button(label, ImVec2(240.0f, 32.0f))) {
    source_picker(m, playstation);
  }
  gap(12.0f);
  // Read after the button, so a job started by this frame's press is reported at once.
  return m->job_running != 0;
}

bool draw_footer(LauncherModel* m, const LauncherTheme* t) {
  if (m->job_status[0]) coloured(t->good, m->job_status);
  if (m->media_error[0]) coloured(t->warn, m->media_error);
  gap(10.0f);
  bool close = false;
  // Back clears setup_tools_done, which makes draw_body show the tools step again from the next
  // frame. Both messages are emptied because that step shows the same two buffers and would repeat
  // old text.
  if (m->toolchain_managed) {
    if (ImGui::Button("Back", ImVec2(100.0f, 34.0f))) {
      m->setup_tools_done = 0;
      m->toolchain_keep_current = 0;
      m->media_error[0] = 0;
      m->job_status[0] = 0;
    }
    ImGui::SameLine();
  }
  // The part in brackets is the very condition under which draw_generate_step draws nothing. So
  // the rebuild buttons appear only when no generate step above offers its own; keep the two
  // conditions alike.
  if (launcher_bios_needs_build(m) && (launcher_offers_generate(m) || !has_prepare(m)))
    bios_build_buttons(m);
  else
    close = continue_button(m);
  ImGui::SameLine();
  if (ImGui::Button("Quit", ImVec2(100.0f, 34.0f))) m->action = LAUNCHER_ACTION_QUIT;
  // job_running covers the rebuild button, which reports nothing itself. Quit only sets the action
  // and does not close the dialog here.
  return close || m->job_running;
}

}  // namespace setup_wizard
