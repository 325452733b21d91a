// The memory-card slots of the saves page.
#include "launcher/pages/mods/mod_resources.h"
#include "launcher/pages/saves/memcard_slots.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "launcher/content/pickers/file_picker.h"
#include "launcher/model/cards_paks.h"
#include "launcher/pages/completions.h"
#include "launcher/shell/pictures.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/tabs.h"
#include "launcher/ui/widgets.h"

namespace {

// Draws the memory cards of the saves page, in one family of functions for the launcher's own two
// slots and another for the cards a host provides. Both sections ask launcher_card_slot_count
// first: without a count they lay the cards out together, otherwise they show a tab strip above
// the one selected card. Everything shown is read from the model during the call, and clicks go
// back as launcher calls or as file picker requests whose completion knows the slot. The slot
// views share the picture, fading and button helpers, and show the model's message for the slot at
// their end.
const char kDot[] = "\xC2\xB7";  // U+00B7
constexpr float kDisabledAlpha = 0.4f;
constexpr float kQuickModsHeight = 250.0f;

bool has_text(const char* t) { return t && t[0]; }

// Just a positive setting counts as enabled; zero and negative values are off. The slot is not
// checked here, so callers must pass one in range.
bool slot_enabled(const LauncherModel* m, int slot) { return m->settings.host_card_enabled[slot] > 0; }

std::vector<std::string> ps1_card_patterns() { return {"*.mcd", "*.mcr", "*.mc"}; }

// The card picture 108 high, or the blank of its size; its width.
float card_picture() {
  // Scales the picture to the fixed height and keeps its shape: 200 by 216 becomes 100 by 108. A
  // missing texture or a zero size takes the blank, which also avoids dividing by zero. Callers
  // place their controls by the returned width.
  const UiTexture* tex = launcher_picture(kPictureMemcard);
  if (tex && tex->texture && tex->width > 0 && tex->height > 0) {
    const float w = (float)tex->width * kCardPictureHeight / (float)tex->height;
    ImGui::Image((ImTextureID)(intptr_t)tex->texture, ImVec2(w, kCardPictureHeight));
    return w;
  }
  ImGui::Dummy(ImVec2(kCardBlankWidth, kCardPictureHeight));
  return kCardBlankWidth;
}

// Multiplies the alpha already in force, so it adds to any outer fading. It pushes even when not
// faded, so the caller owes exactly one PopStyleVar in both cases. Only the look changes: faded
// controls still take clicks.
void push_faded(bool faded) {
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * (faded ? kDisabledAlpha : 1.0f));
}

void enabled_box(LauncherModel* m, int slot) {
  // The checkbox changes a local copy. The setting itself is changed by the toggle call, not by
  // writing on back.
  bool on = slot_enabled(m, slot);
  if (ImGui::Checkbox("Enabled", &on)) launcher_toggle_card_enabled(m, slot);
}

void card_name(const LauncherModel* m, const LauncherTheme* t, int slot) {
  char name[40];
  memory_card_label(m, slot, name, sizeof name);
  // The name goes through "%s", so a percent sign in it is printed and not read as a format.
  ImGui::TextColored(qvx_color_vec4(slot_enabled(m, slot) ? t->accent : t->text_muted), "%s", name);
}

void quick_mods_cell(LauncherModel* m, const char* child, const char* panel, float width) {
  if (qvx_begin_plain_child(child, ImVec2(width, kQuickModsHeight), 0, 0)) {
    // The EndChild calls run whatever the begin calls inside returned: the inner one closes the
    // panel, the outer one the plain child, as ImGui asks for children that are clipped too.
    if (qvx_begin_panel(panel, true, false, 0)) draw_quick_mods(m);
    ImGui::EndChild();
  }
  ImGui::EndChild();
}

// A host slot's description, or null.
const HostCardSlotInfo* host_slot_info(const LauncherModel* m, int slot) {
  // info is an untyped pointer to an array with one entry per host slot, so the slot is checked
  // against the host card count before the pointer is moved. Callers must handle null and use
  // their own default texts.
  const LauncherMemoryCardProvider* s = m->memory_card_provider;
  if (!s || !s->info || slot < 0 || slot >= launcher_host_card_count(m)) return nullptr;
  return static_cast<const HostCardSlotInfo*>(s->info) + slot;
}

void host_slot_name(const LauncherModel* m, int slot, char* out, size_t size) {
  const HostCardSlotInfo* info = host_slot_info(m, slot);
  // Without a name from the host, slot 0 becomes "Card 1". A longer name is cut to the buffer.
  if (info && has_text(info->name))
    std::snprintf(out, size, "%s", info->name);
  else
    std::snprintf(out, size, "%s %d", "Card", slot + 1);
}

bool host_blocks_known(const LauncherModel* m, int slot) {
  // A total of zero counts as unknown even when the info is ready, so no label reads "0 / 0".
  return m->card_info_ready[slot] && m->card_info[slot].total_blocks > 0;
}

void host_pickers(LauncherModel* m, const LauncherTheme* t, int slot, const char* name) {
  const HostCardSlotInfo* info = host_slot_info(m, slot);
  std::vector<std::string> patterns;
  // Null entries in the host's list are skipped. With no description the list stays empty and so
  // does the filter label.
  if (info && info->patterns)
    for (int i = 0; i < info->pattern_count; ++i)
      if (info->patterns[i]) patterns.emplace_back(info->patterns[i]);
  const char* label = info && info->filter_label ? info->filter_label : "";
  ImGui::BeginDisabled(m->ingame_mode != 0);
  if (ImGui::Button("Browse")) request_open_file_picker(m, name, patterns, label, completion_open_host_card(m, slot));
  // New appears just when the provider has a create function.
  if (m->memory_card_provider->create) {
    ImGui::SameLine(0, t->gap_small);
    if (ImGui::Button("New")) request_save_file_picker(m, name, patterns, label, completion_create_host_card(m, slot));
  }
  // Eject is offered where the slots have no Enabled box, and works by setting an empty path. Its
  // own disabled state adds to the outer one: ImGui keeps a control disabled while any enclosing
  // level is, so a loaded card still cannot be ejected in a game.
  if (!launcher_host_cards_toggleable(m)) {
    ImGui::SameLine(0, t->gap_small);
    ImGui::BeginDisabled(!m->settings.memory_card_path[slot][0]);
    if (ImGui::Button("Eject")) launcher_set_host_card(m, slot, "", 0);
    ImGui::EndDisabled();
  }
  ImGui::EndDisabled();
}

}  // namespace

// Bits above the low 15 do not count: 0x8003 gives 2.
int card_used_blocks(uint32_t mask) { return __builtin_popcount(mask & 0x7FFFu); }

// Slot 0 with mask 0x7 reads "Card 1 · 3/15". Slots count from 0 inside and from 1 on screen.
void card_tab_label(int slot, uint32_t mask, char* out, size_t size) {
  std::snprintf(out, size, "%s %d %s %d/15", "Card", slot + 1, kDot, card_used_blocks(mask));
}

MemcardGrid memcard_grid_layout(float available, float gap, int cells) {
  // n cells need n * 300 and n - 1 gaps, hence the gap added to the width: 640 with a gap of 12
  // gives 652 / 312, so 2 columns of 300. At 250 nothing fits, fit is raised to 1 and the cell
  // shrinks to 250.
  const int fit = std::min(std::max(1, (int)((available + gap) / (gap + 300))), std::max(cells, 1));
  const float cell = fit == 1 ? std::min(available, 300.0f) : 300.0f;
  // One cell in a wide area would compute several columns, so the count is limited to the cells.
  // max(cells, 1) keeps the upper bound of the clamp from falling below its lower one.
  const int columns = std::clamp((int)((available + gap) / (gap + cell)), 1, std::max(cells, 1));
  return {columns, cell};
}

// Both buttons just open a picker. The completion made here carries the slot, so the choice
// reaches this card even if another tab is selected by then.
void memcard_browse_new(LauncherModel* m, const LauncherTheme* t, int slot, float w, float h) {
  if (ImGui::Button("Browse", ImVec2(w, h)))
    request_open_file_picker(m, "Select memory card image", ps1_card_patterns(), "PS1 memory card (.mcd .mcr .mc)",
                             completion_set_card_path(m, slot));
  ImGui::SameLine(0, t->gap_small);
  if (ImGui::Button("New", ImVec2(w, h)))
    request_save_file_picker(m, "Create new memory card", ps1_card_patterns(), "PS1 memory card (.mcd)",
                             completion_create_card(m, slot));
}

// Why the slot's last New or Browse changed nothing, under its buttons.
static void card_message_line(const LauncherModel* m, const LauncherTheme* t, int slot) {
  if (!m->card_message[slot][0]) return;
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->warn));
  ImGui::TextWrapped("%s", m->card_message[slot]);
  ImGui::PopStyleColor();
}

void draw_card_slot_row(LauncherModel* m, const LauncherTheme* t, int slot) {
  // The launcher's own slots are 0 and 1; any other value draws nothing, and it returns before
  // PushID so the ID stack stays even.
  if (!m || !t || slot < 0 || slot > 1) return;
  ImGui::PushID(slot);
  const ImVec2 start = ImGui::GetCursorPos();
  const uint16_t mask = launcher_card_block_mask(m, slot);
  // Drawing the picture moves the cursor below it, so the controls beside it are set by position
  // from the saved start.
  const float x = card_picture() + start.x + 14;
  ImGui::SetCursorPos(ImVec2(x, start.y));
  enabled_box(m, slot);
  float y = start.y + ImGui::GetFrameHeight() + 10;
  ImGui::SetCursorPos(ImVec2(x, y));
  card_name(m, t, slot);
  y += ImGui::GetTextLineHeight() + 6;
  ImGui::SetCursorPos(ImVec2(x, y));
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "%d / 15", card_used_blocks(mask));
  // Back to the left edge, below the picture, for the blocks and buttons that use the full width.
  ImGui::SetCursorPos(ImVec2(start.x, start.y + kCardPictureHeight + 14));
  // The fade starts after the Enabled box and the name, so these stay clear on a slot that is off,
  // and it lasts until the pop after the message line.
  push_faded(!slot_enabled(m, slot));
  qvx_draw_card_blocks(t, mask);
  ImGui::Dummy(ImVec2(0, 16));
  // Two buttons and one gap fill the line: 308 with a gap of 8 gives 150 each.
  const float w = (ImGui::GetContentRegionAvail().x - t->gap_small) / 2;
  memcard_browse_new(m, t, slot, w, 32);
  card_message_line(m, t, slot);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void draw_card_slot_wide(LauncherModel* m, const LauncherTheme* t, int slot) {
  if (!m || !t || slot < 0 || slot > 1) return;
  ImGui::PushID(slot);
  const ImVec2 p = ImGui::GetCursorPos();
  const uint16_t mask = launcher_card_block_mask(m, slot);
  const float picture = card_picture();
  ImGui::SetCursorPos(ImVec2(p.x + picture + 18, p.y));
  // Inside the group new lines start at its left edge and not at the window's, which keeps the
  // controls in a column beside the picture. It also makes them one item, whose lower edge is read
  // below.
  ImGui::BeginGroup();
  enabled_box(m, slot);
  ImGui::SameLine(0, 16);
  card_name(m, t, slot);
  ImGui::SameLine(0, 12);
  ImGui::TextColored(qvx_color_vec4(t->text_muted), "%d / 15", card_used_blocks(mask));
  ImGui::Dummy(ImVec2(0, 4));
  push_faded(!slot_enabled(m, slot));
  qvx_draw_card_blocks(t, mask);
  ImGui::Dummy(ImVec2(0, 6));
  memcard_browse_new(m, t, slot, 150, 32);
  card_message_line(m, t, slot);
  ImGui::PopStyleVar();
  ImGui::EndGroup();
  // The item's edge is in screen coordinates and p is relative to the window's content, so the
  // window position comes off and the scroll is added. If the controls end above the picture's
  // lower edge, the cursor is moved down to it.
  if (ImGui::GetItemRectMax().y - ImGui::GetWindowPos().y + ImGui::GetScrollY() < p.y + kCardPictureHeight) {
    ImGui::SetCursorPosY(p.y + kCardPictureHeight);
    // Moving the cursor alone does not make the content larger; the empty item does, so a panel
    // sized by its content covers the whole picture.
    ImGui::Dummy(ImVec2(0, 0));
  }
  ImGui::PopID();
}

void draw_memory_card_grid(LauncherModel* m, const LauncherTheme* t, int count) {
  // Quick Mods takes one more cell after the cards, so index count is that cell.
  const int cells = count + (m->quick_mods_offered ? 1 : 0);
  if (cells <= 0) return;
  const float gap = t->gap_small;
  const MemcardGrid g = memcard_grid_layout(ImGui::GetContentRegionAvail().x, gap, cells);
  for (int i = 0; i < cells; ++i) {
    // With three columns, cells 3 and 6 start new lines and get a gap above; cell 0 gets none, and
    // the others join the line.
    if (i % g.columns != 0)
      ImGui::SameLine(0, gap);
    else if (i > 0)
      ImGui::Dummy(ImVec2(0, gap));
    char child[16], panel[16];
    std::snprintf(child, sizeof child, "mcc%d", i);
    std::snprintf(panel, sizeof panel, "mcp%d", i);
    if (i >= count) {
      quick_mods_cell(m, child, panel, g.cell_width);
      continue;
    }
    // Card cells grow with their content, unlike the Quick Mods cell with its fixed height.
    if (qvx_begin_plain_child(child, ImVec2(g.cell_width, 0), ImGuiChildFlags_AutoResizeY, 0)) {
      if (qvx_begin_panel(panel, false, false, 0)) draw_card_slot_row(m, t, i);
      ImGui::EndChild();
    }
    ImGui::EndChild();
  }
}

void draw_memory_card_section(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  const int n = launcher_card_slot_count(m);
  if (n <= 0) {
    // A system that states exactly one slot gets one; any other value, or no system, asks for two
    // before the clamp.
    const int slots = m->system && m->system->card_slots == 1 ? 1 : 2;
    draw_memory_card_grid(m, t, launcher_clamp_card_slots(m, slots));
    return;
  }
  char labels[2][48];
  const char* names[2];
  uint8_t on[2];
  for (int i = 0; i < n && i < 2; ++i) {
    card_tab_label(i, launcher_card_block_mask(m, i), labels[i], sizeof labels[i]);
    // names points into labels, so labels must live until the tabs are drawn.
    names[i] = labels[i];
    on[i] = slot_enabled(m, i) ? 1 : 0;
  }
  TabStripStyle style;
  qvx_tab_strip_style(t, &style);
  const int selected = launcher_selected_card_slot(m);
  const int chosen = draw_segmented_tabs("card_tabs", n, selected, names, on, style,
                                         ImGui::GetContentRegionAvail().x, n, 0, nullptr, nullptr);
  if (chosen != selected) launcher_select_card_slot(m, chosen);
  // The selection is read again from the model and not taken from chosen, so the card below
  // follows what the model accepted from the click.
  const int s = launcher_selected_card_slot(m);
  if (qvx_begin_plain_child("mc_tab", ImVec2(0, 0), ImGuiChildFlags_AutoResizeY, 0)) {
    if (qvx_begin_panel("mcp", false, false, 0)) {
      // Measured inside the panel, since its padding has already taken some of the width.
      if (ImGui::GetContentRegionAvail().x >= 480)
        draw_card_slot_wide(m, t, s);
      else
        draw_card_slot_row(m, t, s);
    }
    ImGui::EndChild();
  }
  ImGui::EndChild();
  if (m->quick_mods_offered) {
    ImGui::Dummy(ImVec2(0, t->gap_small));
    quick_mods_cell(m, "mc_quick", "mcq", 0);
  }
}

void draw_host_card_slot(LauncherModel* m, const LauncherTheme* t, int slot) {
  if (!m || !t || slot < 0 || slot >= launcher_host_card_count(m)) return;
  ImGui::PushID(slot);
  char name[96];
  host_slot_name(m, slot, name, sizeof name);
  // Kept for the whole function because the fade is pushed and popped under it; the two conditions
  // must agree.
  const bool toggleable = launcher_host_cards_toggleable(m);
  const char* path = m->settings.memory_card_path[slot];
  if (toggleable) {
    qvx_section_heading(name);
    ImGui::BeginDisabled(m->ingame_mode != 0);
    bool on = launcher_host_card_enabled(m, slot);
    if (ImGui::Checkbox("Enabled", &on)) launcher_toggle_host_card(m, slot);
    ImGui::EndDisabled();
  } else {
    ImGui::TextUnformatted(name);
  }
  const LauncherCardInfo& info = m->card_info[slot];
  if (host_blocks_known(m, slot)) {
    ImGui::SameLine(0, 12);
    ImGui::TextColored(qvx_color_vec4(t->text_muted), "%d / %d", info.used_blocks, info.total_blocks);
  }
  // Read after the checkbox, so a click just made can already show in the fade.
  if (toggleable) push_faded(!launcher_host_card_enabled(m, slot));
  // A loaded card shows its short label, with the full path in the tooltip. An empty slot shows
  // the host's own text, or "No card" when there is none.
  if (path[0]) {
    char label[LAUNCHER_TEXT_PATH];
    memory_card_label(m, slot, label, sizeof label);
    ImGui::TextWrapped("%s", label);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path);
  } else {
    const HostCardSlotInfo* slot_info = host_slot_info(m, slot);
    ImGui::TextWrapped("%s", slot_info && has_text(slot_info->empty_text) ? slot_info->empty_text : "No card");
  }
  if (m->card_info_ready[slot]) {
    // Guards the division: 12 of 60 blocks fill the bar to 0.2. The empty overlay text keeps ImGui
    // from printing a percentage on it.
    if (info.total_blocks > 0) {
      ImGui::PushStyleColor(ImGuiCol_PlotHistogram, qvx_color_vec4(t->accent));
      ImGui::ProgressBar((float)info.used_blocks / (float)info.total_blocks, ImVec2(-1, 18), "");
      ImGui::PopStyleColor();
    }
    if (info.text[0]) {
      // Status 0 puts the host's text in the warning colour; any other status is muted.
      ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(info.status != 0 ? t->text_muted : t->warn));
      ImGui::TextWrapped("%s", info.text);
      ImGui::PopStyleColor();
    }
  }
  host_pickers(m, t, slot, name);
  if (toggleable) ImGui::PopStyleVar();
  if (m->ingame_mode) ImGui::TextWrapped("Close the game before changing memory cards.");
  // Drawn after the fade is popped, so the message is readable on a slot that is off.
  if (m->card_message[slot][0]) {
    ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(t->warn));
    ImGui::TextWrapped("%s", m->card_message[slot]);
    ImGui::PopStyleColor();
  }
  ImGui::PopID();
}

void draw_host_card_section(LauncherModel* m, const LauncherTheme* t) {
  if (!m || !t) return;
  const int h = launcher_host_card_count(m);
  const int n = launcher_card_slot_count(m);
  if (n <= 0) {
    for (int i = 0; i < h; ++i) {
      // All the panels use the same names here, so the index keeps their IDs apart.
      ImGui::PushID(i);
      if (i > 0) ImGui::Dummy(ImVec2(0, t->gap_small));
      if (qvx_begin_plain_child("host_mc_slot", ImVec2(0, 0), ImGuiChildFlags_AutoResizeY, 0)) {
        if (qvx_begin_panel("host_mc", false, false, 0)) draw_host_card_slot(m, t, i);
        ImGui::EndChild();
      }
      ImGui::EndChild();
      ImGui::PopID();
    }
    return;
  }
  char labels[2][96];
  const char* names[2];
  uint8_t on[2];
  int32_t kinds[2];
  const bool toggleable = launcher_host_cards_toggleable(m);
  for (int i = 0; i < h && i < 2; ++i) {
    // The short buffer cuts long names, which leaves room in the label for the block counts.
    char name[32];
    host_slot_name(m, i, name, sizeof name);
    if (host_blocks_known(m, i))
      std::snprintf(labels[i], sizeof labels[i], "%s %s %d/%d", name, kDot, m->card_info[i].used_blocks,
                    m->card_info[i].total_blocks);
    else
      std::snprintf(labels[i], sizeof labels[i], "%s", name);
    names[i] = labels[i];
    on[i] = launcher_host_card_enabled(m, i) ? 1 : 0;
    // The dot tells on from off, so it appears just where cards can be toggled.
    kinds[i] = toggleable ? TAB_INDICATOR_DOT : TAB_INDICATOR_NONE;
  }
  TabStripStyle style;
  qvx_tab_strip_style(t, &style);
  const int selected = launcher_selected_card_slot(m);
  const int chosen = draw_segmented_tabs("host_card_tabs", h, selected, names, on, style,
                                         ImGui::GetContentRegionAvail().x, h, 0, kinds, nullptr);
  if (chosen != selected) launcher_select_card_slot(m, chosen);
  if (qvx_begin_plain_child("host_mc_tab", ImVec2(0, 0), ImGuiChildFlags_AutoResizeY, 0)) {
    if (qvx_begin_panel("host_mc", false, false, 0)) draw_host_card_slot(m, t, launcher_selected_card_slot(m));
    ImGui::EndChild();
  }
  ImGui::EndChild();
}
