// The Transfer Pak body of a port and the cartridge library.
#include "launcher/pages/saves/tpak_page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/content/cartridge_provider.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/cards_paks.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/dashboard/device_pages.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws the Transfer Pak controls of a port and the list of cartridges a host offers, rebuilding
// both from the model on each frame. pak_body_transfer picks library_body when the model has a
// cartridge library and plain_body otherwise; both read the port's answer through
// tpak_identification and finish with save_part. Clicks change the port through launcher calls or
// hand a completion to the file picker, and the drawing code keeps no state of its own. With a
// library, tpak_library_match decides whether a port may keep its cartridge, and a port that fails
// it is reset while drawing.
const char kDot[] = "\xC2\xB7";  // U+00B7
constexpr float kBodyWidth = 340.0f;

// One library entry, copied out of the provider into fixed buffers. A nonzero verified means that
// path can be used directly; otherwise library_body asks for the file first.
struct Entry {
  char name[96] = {};
  char path[4096] = {};
  int32_t verified = 0;
};

// Fetches entry i and ends both texts at their last byte, so a provider that fills a buffer
// completely still yields valid strings. False means the entry could not be had; the loops then
// skip it but keep counting, so i remains the provider's own index.
bool entry(const CartridgeProvider* lib, int i, Entry* out) {
  if (!lib->get || !lib->get(lib->user, i, out->name, out->path, &out->verified)) return false;
  out->name[sizeof out->name - 1] = 0;
  out->path[sizeof out->path - 1] = 0;
  return true;
}

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// An empty path is how the settings say that nothing is selected; the file itself is not looked at
// here.
bool has_cartridge(const LauncherModel* m, int p) { return m->settings.pak_cartridge_path[p][0] != 0; }
bool has_save(const LauncherModel* m, int p) { return m->settings.pak_save_path[p][0] != 0; }
// Readability counts only when tpak_files_required is set. Without it, a path alone is enough.
bool cartridge_ok(const LauncherModel* m, int p) {
  return has_cartridge(m, p) && (!m->tpak_files_required || m->pak_cartridge_readable[p]);
}

// The kind goes to 1 after the clearing because library_body takes any other kind on an unmatched
// port as a reason to reset it.
void reset_port(LauncherModel* m, int p) {
  launcher_clear_tpak(m, p);
  launcher_set_pak_kind(m, p, 1);
}

void picture(int index, float width) {
  // The index can come straight from the host's answer, so it is held to the five cartridge
  // pictures: -1 gives picture 0 and 9 gives picture 4. A picture that is not available draws
  // nothing.
  const UiTexture* tex = launcher_picture((LauncherPicture)(kPictureCartFirst + std::clamp(index, 0, 4)));
  if (tex) qvx_image_fit_centered(*tex, 120, 78, width);
}

// A line fitted to the width from the left.
void fitted(const char* text, const ThemeRgba& colour, float width) {
  char out[160];
  qvx_ellipsize_left(text, out, sizeof out, width);
  // The text goes through "%s" because file names and titles may contain percent signs.
  ImGui::TextColored(qvx_color_vec4(colour), "%s", out);
}

void wrapped_warn(const LauncherTheme* t, const char* text, float width) {
  // The wrap position is measured from the window, not from the cursor, hence the added cursor
  // position. TextWrapped keeps a wrap position that is already set.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->warn));
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
}

// A null id means the port has no valid answer, so just the file warning can appear. A title "ABC"
// with the id "X1" reads "ABC  ·  ID X1"; with an empty id it is the title alone.
void identity_line(const LauncherModel* m, const LauncherTheme* t, int p, const TpakIdentification* id, float w) {
  if (id && id->title[0]) {
    char line[160];
    if (id->id[0])
      std::snprintf(line, sizeof line, "%s  %s  ID %s", id->title, kDot, id->id);
    else
      std::snprintf(line, sizeof line, "%s", id->title);
    fitted(line, t->text_muted, w);
  }
  // This needs tpak_files_required, since cartridge_ok otherwise accepts every set path.
  if (has_cartridge(m, p) && !cartridge_ok(m, p)) ImGui::TextColored(qvx_color_vec4(t->text_muted), "Cartridge file unavailable");
}

// Steps 2 to 4 of the body: the battery save, the messages and its buttons.
void save_part(LauncherModel* m, const LauncherTheme* t, int p, const TpakIdentification* id, float w, ImVec2 button) {
  ImGui::Dummy(ImVec2(0, 6));
  ImGui::TextUnformatted("Battery save");
  if (has_save(m, p)) {
    fitted(path_basename(m->settings.pak_save_path[p]), t->text_muted, w);
    if (m->tpak_files_required && !m->pak_save_readable[p])
      ImGui::TextColored(qvx_color_vec4(t->text_muted), "Battery save file unavailable");
  } else {
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "No save selected");
  }
  // The port's own message comes before the one in the answer. The answer's message is shown only
  // with an identification and a reported cartridge or save problem.
  const LauncherTpakInfo& info = m->pak_info[p];
  if (m->pak_message[p][0])
    wrapped_warn(t, m->pak_message[p], w);
  else if (id && (info.cartridge_problem || info.save_problem) && info.message[0])
    wrapped_warn(t, info.message, w);
  // plain_body also has a "Browse" and a "Clear" button for the cartridge; the separate id scopes
  // keep ImGui from treating the equal labels as one control.
  ImGui::PushID("battery-save");
  // A save can be chosen only for a usable cartridge, but Clear below depends on the save alone,
  // so it can still be removed when the cartridge file is unavailable.
  ImGui::BeginDisabled(!cartridge_ok(m, p));
  if (ImGui::Button("Browse", button))
    request_open_file_picker(m, "Select battery save", {"*.sav", "*.srm"}, "Game Boy battery save (.sav .srm)",
                             completion_set_tpak_save(m, p));
  ImGui::EndDisabled();
  ImGui::SameLine(0, t->gap_small);
  ImGui::BeginDisabled(!has_save(m, p));
  if (ImGui::Button("Clear", button)) launcher_set_tpak_save(m, p, "");
  ImGui::EndDisabled();
  ImGui::PopID();
}

void library_body(LauncherModel* m, const LauncherTheme* t, int p, const CartridgeProvider* lib, float w,
                  ImVec2 button) {
  TpakIdentification id;
  // id has no initial values and may be read only when this is true. A match implies it, which is
  // why the preview can use id.name.
  const bool identified = tpak_identification(m, p, &id);
  const bool matched = tpak_library_match(m, p);
  // The library owns the choice: anything else leaves the port. An empty
  // port is left alone, so that a refusal's message stays on screen.
  if (!matched && (has_cartridge(m, p) || has_save(m, p) || launcher_pak_kind(m, p) != 1)) reset_port(m, p);
  char preview[96];
  std::snprintf(preview, sizeof preview, "%s", matched ? id.name : "No Cartridge");
  ImGui::SetNextItemWidth(w);
  if (ImGui::BeginCombo("##cartridge", preview)) {
    if (qvx_combo_item("No Cartridge", !matched)) reset_port(m, p);
    for (int i = 0; i < lib->count; ++i) {
      Entry e;
      if (!entry(lib, i, &e)) continue;
      ImGui::PushID(i);
      // While matched, preview holds the identified name, so this is the same prefix test as in
      // tpak_library_match: "Red" marks an entry called "Red (World)".
      if (qvx_combo_item(e.name, matched && starts_with(e.name, preview))) {
        // A verified entry is applied at once by its path. Any other opens a picker whose
        // completion gets the library and the index i, not the local entry, which is gone by then.
        if (e.verified) {
          launcher_set_tpak_cartridge(m, p, e.path);
        } else {
          char title[128];
          std::snprintf(title, sizeof title, "Locate %s", e.name);
          request_open_file_picker(m, title, {"*.gb", "*.gbc"}, "Game Boy cartridge (.gb .gbc)",
                                   completion_library_cartridge(m, p, lib, i));
        }
      }
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  // Asked again because the combo may just have changed or cleared the port. Without a match there
  // is no save part, only picture 0 and a possible message.
  if (!tpak_library_match(m, p)) {
    picture(0, w);
    if (m->pak_message[p][0]) wrapped_warn(t, m->pak_message[p], w);
    return;
  }
  picture(identified ? id.picture : 0, w);
  identity_line(m, t, p, identified ? &id : nullptr, w);
  save_part(m, t, p, identified ? &id : nullptr, w, button);
}

// Without a library, a cartridge that is not identified is kept and shown by its file name, with
// picture 0.
void plain_body(LauncherModel* m, const LauncherTheme* t, int p, float w, ImVec2 button) {
  TpakIdentification id;
  const bool identified = tpak_identification(m, p, &id);
  picture(identified ? id.picture : 0, w);
  const char* line = "No cartridge";
  if (has_cartridge(m, p)) line = identified && id.name[0] ? id.name : path_basename(m->settings.pak_cartridge_path[p]);
  fitted(line, cartridge_ok(m, p) ? t->text : t->text_muted, w);
  identity_line(m, t, p, identified ? &id : nullptr, w);
  ImGui::PushID("cartridge");
  if (ImGui::Button("Browse", button))
    request_open_file_picker(m, "Select Game Boy cartridge", {"*.gb", "*.gbc"}, "Game Boy cartridge (.gb .gbc)",
                             completion_set_tpak_cartridge(m, p));
  ImGui::SameLine(0, t->gap_small);
  // Either path enables Clear, so a save left without a cartridge can also be reset.
  ImGui::BeginDisabled(!has_cartridge(m, p) && !has_save(m, p));
  if (ImGui::Button("Clear", button)) reset_port(m, p);
  ImGui::EndDisabled();
  ImGui::PopID();
  save_part(m, t, p, identified ? &id : nullptr, w, button);
}

}  // namespace

// The answer's detail bytes are copied rather than cast, and the size check in the header keeps
// the two layouts equally long. After the cut, name holds at most 63 bytes, title 47 and id 15. On
// false, out is untouched; picture is passed on unchecked and limited when drawn.
bool tpak_identification(const LauncherModel* m, int port, TpakIdentification* out) {
  if (!m || port < 0 || port >= LAUNCHER_PAK_PORTS || !m->pak_info_valid[port]) return false;
  std::memcpy(out, m->pak_info[port].detail, sizeof *out);
  out->name[sizeof out->name - 1] = 0;
  out->title[sizeof out->title - 1] = 0;
  out->id[sizeof out->id - 1] = 0;
  return true;
}

bool tpak_library_match(const LauncherModel* m, int p) {
  const CartridgeProvider* lib = m ? m->cartridge_library : nullptr;
  TpakIdentification id;
  if (!lib || !has_cartridge(m, p) || !tpak_identification(m, p, &id)) return false;
  // An empty name must be refused here, because an empty prefix would match every entry.
  if (m->pak_info[p].cartridge_problem != 0 || !id.name[0]) return false;
  if (m->tpak_files_required && !m->pak_cartridge_readable[p]) return false;
  for (int i = 0; i < lib->count; ++i) {
    Entry e;
    if (entry(lib, i, &e) && starts_with(e.name, id.name)) return true;
  }
  return false;
}

void pak_body_transfer(LauncherModel* m, const LauncherTheme* t, int port) {
  if (!m || !t || port < 0 || port >= LAUNCHER_PAK_PORTS) return;
  // The body is at most 340 wide, and its two buttons share that width with one gap: with a gap of
  // 8, each is (340 - 8) / 2 = 166.
  const float w = std::min(ImGui::GetContentRegionAvail().x, kBodyWidth);
  const ImVec2 button((w - t->gap_small) / 2, 32);
  if (m->cartridge_library)
    library_body(m, t, port, m->cartridge_library, w, button);
  else
    plain_body(m, t, port, w, button);
}

void draw_cartridge_library(LauncherModel* m, bool in_room, bool expanded) {
  const CartridgeProvider* lib = m ? m->cartridge_library : nullptr;
  if (!lib) return;
  ImGui::PushID(in_room ? "room_cartridges" : "cartridge_library");
  // A closed header ends the drawing early, so the id scope has to be popped on this path too.
  if (!expanded && !ImGui::CollapsingHeader("Cartridges", ImGuiTreeNodeFlags_DefaultOpen)) {
    ImGui::PopID();
    return;
  }
  // While the provider is busy all controls down to the matching end are disabled. The status text
  // is drawn after it and so is not dimmed.
  ImGui::BeginDisabled(lib->busy && lib->busy(lib->user) != 0);
  for (int i = 0; i < lib->count; ++i) {
    Entry e;
    if (!entry(lib, i, &e)) continue;
    ImGui::PushID(i);
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%s: %s", e.name, e.verified ? "Verified" : "Select cartridge");
    ImGui::SameLine();
    if (ImGui::SmallButton("Browse"))
      request_open_file_picker(m, e.name, {"*.gb", "*.gbc"}, "Game Boy cartridge",
                               completion_library_set_cartridge(lib, i));
    ImGui::PopID();
  }
  if (in_room) {
    // A host that supplies this text replaces the whole choice of game and save below with it.
    if (lib->game_and_save_text) {
      ImGui::Spacing();
      ImGui::TextUnformatted("My game and save");
      const char* text = lib->game_and_save_text(lib->user);
      ImGui::TextWrapped("%s", text ? text : "");
    } else {
      // The provider counts its selection from 1, with 0 for none: current 3 is entry 2, and
      // choosing entry 2 sends 3. If that entry cannot be read, the part behaves as if no
      // cartridge were chosen.
      const int current = lib->current ? lib->current(lib->user) : 0;
      Entry chosen;
      const bool has_current = current > 0 && entry(lib, current - 1, &chosen);
      if (ImGui::BeginCombo("My game", has_current ? chosen.name : "No cartridge")) {
        if (qvx_combo_item("No cartridge", current == 0) && lib->select) lib->select(lib->user, 0);
        for (int i = 0; i < lib->count; ++i) {
          Entry e;
          if (!entry(lib, i, &e)) continue;
          ImGui::PushID(i);
          if (qvx_combo_item(e.name, current == i + 1) && lib->select) lib->select(lib->user, i + 1);
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
      if (has_current) {
        const char* save = lib->current_save ? lib->current_save(lib->user) : nullptr;
        const bool has = save && save[0];
        // transfer_pak changes the wording only; both forms hand the chosen file to the same
        // completion.
        if (lib->transfer_pak) {
          ImGui::TextUnformatted("My Transfer Pak cartridge save");
          ImGui::TextWrapped("%s", has ? save : "Select your Game Boy cartridge's battery save");
        } else {
          ImGui::TextWrapped("My save: %s", has ? save : "Select a battery save");
        }
        if (ImGui::Button(lib->transfer_pak ? "Select Transfer Pak save" : "Select my save"))
          request_open_file_picker(m, lib->transfer_pak ? "Select your Transfer Pak cartridge save"
                                                        : "Select your battery save",
                                   {"*.sav", "*.srm"}, "Game Boy battery save", completion_library_set_save(lib));
      }
    }
    ImGui::TextWrapped("Cartridge saves are updated only when you disconnect.");
    if (lib->note) ImGui::TextWrapped("%s", lib->note);
  }
  ImGui::EndDisabled();
  if (lib->status) {
    const char* status = lib->status(lib->user);
    ImGui::TextWrapped("%s", status ? status : "");
  }
  ImGui::PopID();
}
