// The room's seat tables drawn: rows that can be dragged onto one another,
// the occupant's state, latency and flag, the kick box and P2's card icon.
#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/netplay/lobby_room.h"
#include "launcher/netplay/member_rows.h"
#include "launcher/netplay/player_menu.h"
#include "launcher/text/emoji_text.h"
#include "launcher/ui/helpers.h"

namespace {

// The smallest height of a row. The 34 pixel kick box is placed 4 pixels below the row's top edge,
// which leaves 4 below it as well, so changing this height means changing that offset too.
constexpr float kRowHeight = 42.0f;

// The height left between a row's upper and lower cell padding, read from the current style on
// each call: a padding of 4 gives 42 - 8 = 34.
float band() { return kRowHeight - 2.0f * ImGui::GetStyle().CellPadding.y; }

// Leaves the text as the last submitted item, which status_cell relies on for its hover test. The
// "%s" keeps a percent sign in the text from being read as a format.
void centred_text(const ImVec4& colour, const char* text) {
  qvx_center_next_y(band(), ImGui::GetTextLineHeight());
  ImGui::TextColored(colour, "%s", text);
}

// A host with move_member may drag any occupied row. Everyone else, including a host whose service
// lacks that slot, may drag only their own row, and either of the two request slots is enough for
// that.
bool draggable(const NetplayService* s, const MemberGroup& g, int32_t row, bool host) {
  if (!g.used[row]) return false;
  if (host && s->move_member) return true;
  return g.members[row].is_local && (s->request_seat || s->request_seat_swap);
}

// The grip is an invisible button with three lines painted over it: 14 pixels long, centred in its
// 28 pixel width, at -4, 0 and +4 around the middle of the band. A row that cannot be dragged
// still gets the lines, in the border colour.
void drag_handle(const LauncherTheme* t, const NetplayService* s, const MemberGroup& g, int32_t row, bool host,
                 ImVec2 at) {
  const int32_t seat = g.base + row;
  const bool can_drag = draggable(s, g, row, host);
  ImGui::SetCursorScreenPos(at);
  ImGui::InvisibleButton("##member_drag_handle", ImVec2(28.0f, band()));
  const ImVec2 c((at.x + 14.0f), at.y + band() / 2.0f);
  const ImU32 colour = qvx_color_u32(can_drag ? t->text_muted : t->border);
  for (int i = -1; i <= 1; ++i)
    ImGui::GetWindowDrawList()->AddLine(ImVec2(c.x - 7.0f, c.y + 4.0f * i), ImVec2(c.x + 7.0f, c.y + 4.0f * i), colour,
                                        1.5f);
  if (!can_drag) return;
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID)) {
    // The payload is the service's seat number rather than the row, so a drop onto another table
    // still names the right seat: base 8 and row 1 travel as 9. ImGui copies the bytes, so a local
    // variable is enough.
    ImGui::SetDragDropPayload(NETPLAY_MEMBER_SLOT_PAYLOAD, &seat, sizeof seat);
    ImGui::Text("%s%d", g.prefix, row + 1);
    ImGui::SameLine(0.0f, 28.0f);
    ImGui::TextUnformatted(g.members[row].name);
    ImGui::SameLine(0.0f, 28.0f);
    const char* state = g.members[row].is_host ? "Host" : g.spectators ? "Watching" : "Connected";
    ImGui::TextColored(qvx_color_vec4(t->good), "%s", state);
    ImGui::EndDragDropSource();
  }
}

// Must be called straight after the row's Selectable, because ImGui attaches a drop target to the
// last submitted item. The target is ended only when it was begun, whether or not a payload
// arrived.
void accept_drop(LauncherModel* m, const NetplayService* s, const MemberGroup* groups, int32_t count, bool host,
                 int32_t target) {
  if (!ImGui::BeginDragDropTarget()) return;
  if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(NETPLAY_MEMBER_SLOT_PAYLOAD)) {
    int32_t dragged = 0;
    // The size is checked before the copy so that exactly one int32_t is read from the payload.
    if (p->DataSize == (int)sizeof dragged) {
      std::memcpy(&dragged, p->Data, sizeof dragged);
      const std::string text = member_drop(s, groups, count, host, dragged, target);
      // An empty answer means there is nothing to say, so the status line keeps its earlier text.
      if (!text.empty()) launcher_copy_text(m->netplay_status, sizeof m->netplay_status, text.c_str());
    }
  }
  ImGui::EndDragDropTarget();
}

void card_icon(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, const MemberGroup& g, int32_t row,
               bool host) {
  const NetplayMember& mem = g.members[row];
  ImGui::SameLine(0.0f, 10.0f);
  qvx_center_next_y(band(), 18.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("##p2_memcard", ImVec2(26.0f, 18.0f));
  const bool hovered = ImGui::IsItemHovered();
  const bool clicked = ImGui::IsItemClicked();
  // Hover and click were read right after the invisible button, since both refer to the last item.
  // member_card_icon then decides the look and whether a click counts; this function only maps its
  // colour role to the theme.
  const CardIcon icon = member_card_icon(s, mem, g.used[row] != 0, mem.is_local != 0, host, hovered);
  const ThemeRgba& role = icon.colour == CardIconColour::Active   ? t->accent
                          : icon.colour == CardIconColour::Border ? t->border
                          : icon.colour == CardIconColour::Hovered ? t->text
                                                                   : t->text_muted;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(at.x + 26.0f, at.y + 18.0f);
  // Painted first so that the outline and the small block lie on top of the translucent fill.
  if (icon.active) dl->AddRectFilled(at, end, qvx_color_u32(t->accent, 0.25f), 3.0f);
  dl->AddRect(at, end, qvx_color_u32(role), 3.0f, 0, 1.5f);
  dl->AddRectFilled(ImVec2(at.x + 5.0f, at.y + 4.0f), ImVec2(at.x + 12.0f, at.y + 9.0f), qvx_color_u32(role));
  if (hovered && icon.clickable) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (clicked && icon.clickable) {
    // On the local row a click sends the opposite of the member's card offer, so an offer of 1
    // becomes 0, along with 1 or 0 for the BIOS. On another member's row it flips whether guest
    // cards are allowed, judged by the icon's active state.
    if (mem.is_local && s->set_psx_member_state)
      s->set_psx_member_state(s->user, launcher_psx_netplay_bios(m) > 0 ? 1 : 0, mem.offers_card ? 0 : 1);
    else if (!mem.is_local && s->set_guest_cards_allowed)
      s->set_guest_cards_allowed(s->user, icon.active ? 0 : 1);
  }
  if (hovered) ImGui::SetTooltip("%s", icon.tooltip.c_str());
}

void status_cell(LauncherModel* m, const LauncherTheme* t, const MemberGroup& g, int32_t row) {
  const NetplayMember& mem = g.members[row];
  const char* text;
  const ThemeRgba* colour;
  // The first match wins, and each branch must set both variables because neither has a starting
  // value. A player lacking two mods and one file shows "Needs mods"; the files appear only once
  // no mods are missing.
  if (mem.is_host) text = "Host", colour = &t->good;
  else if (g.spectators) text = "Watching", colour = &t->text_muted;
  else if (mem.missing_mods > 0) text = "Needs mods", colour = &t->warn;
  else if (mem.missing_files > 0) text = "Needs files", colour = &t->warn;
  else if (mem.ready) text = "Connected", colour = &t->good;
  else text = "Not ready", colour = &t->warn;
  centred_text(qvx_color_vec4(*colour), text);
  // Refers to the status text just drawn, so no other item may be submitted in between.
  if (!ImGui::IsItemHovered()) return;
  std::string tip;
  const bool player = !g.spectators && !mem.is_host;
  if (g.spectators) tip = "Runs the match in sync. Its controllers do not reach the game.";
  if (player && !mem.ready && mem.missing_mods <= 0 && mem.missing_files <= 0) {
    tip = "Has not selected their copy of the game yet.";
  } else if (player && mem.missing_mods <= 0 && mem.missing_files > 0) {
    tip = "Has to select: " + netplay_missing_files_text(m, mem.missing_list);
  } else if (mem.bios_reported) {
    tip = std::string("BIOS: ") + (mem.uses_open_bios ? "OpenBIOS" : "SCPH-1001") +
          (mem.has_bios_dump ? "" : " (no SCPH dump)");
  }
  if (!tip.empty()) ImGui::SetTooltip("%s", tip.c_str());
}

void kick_cell(const LauncherTheme* t, const NetplayService* s, const MemberGroup& g, int32_t row, bool host,
               float row_top) {
  const KickBox box = member_kick_box(s, g, row, host);
  const float avail = ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail > 34.0f ? (avail - 34.0f) / 2.0f : 0.0f));
  // row_top already includes the cell's upper padding. Taking it off gives the row's edge, and 4
  // more centres the 34 pixel box in the 42 pixel row.
  ImGui::SetCursorPosY(row_top + 4.0f - ImGui::GetStyle().CellPadding.y);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size(34.0f, 34.0f);
  const char* boot = "\xF0\x9F\xA5\xBE";
  char glyph[16];
  substitute_emoji_glyphs(boot, glyph, sizeof glyph);
  const ImVec2 text = ImGui::CalcTextSize(glyph);
  const ImVec2 text_at(at.x + (size.x - text.x) / 2.0f, at.y + (size.y - text.y) / 2.0f);
  if (box.live) {
    // The slot is called without a null test here, so member_kick_box may report a live box only
    // when kick_member is offered.
    if (ImGui::Button("##kick", size)) s->kick_member(s->user, g.base + row);
    ImGui::GetWindowDrawList()->AddText(text_at, qvx_color_u32(t->text), glyph);
  } else {
    ImGui::Dummy(size);
    ImGui::GetWindowDrawList()->AddRect(at, ImVec2(at.x + size.x, at.y + size.y), qvx_color_u32(t->border), 4.0f);
    ImGui::GetWindowDrawList()->AddText(text_at, ImGui::GetColorU32(ImGuiCol_TextDisabled), glyph);
  }
  // Text and outline went straight to the draw list and added no items, so this still asks about
  // the button or the dummy.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", box.tooltip);
}

}  // namespace

void draw_member_row(LauncherModel* m, const LauncherTheme* t, const NetplayService* s, const MemberGroup& g,
                     int32_t row, const MemberGroup* groups, float, int32_t group_count, bool host) {
  if (!m || !t || !s || row < 0 || row >= g.count) return;
  const int32_t seat = g.base + row;
  const bool used = g.used[row] != 0;
  const NetplayMember& mem = g.members[row];
  const ImVec4 muted = qvx_color_vec4(t->text_muted);
  // The item names below repeat in every row, and the seat number keeps their ids apart. A return
  // added before PopID would unbalance ImGui's id stack.
  ImGui::PushID(seat);
  ImGui::TableNextRow(ImGuiTableRowFlags_None, kRowHeight);
  ImGui::TableSetColumnIndex(0);
  const ImVec2 cell = ImGui::GetCursorScreenPos();
  // Taken before any item moves the cursor; kick_cell needs it to place its box.
  const float top = ImGui::GetCursorPosY();
  // Covers the whole row so that a drop anywhere on it counts. AllowOverlap lets the drag handle,
  // card icon and kick button placed over it still take the mouse.
  ImGui::Selectable("##member_row_drop", false, ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowOverlap,
                    ImVec2(0.0f, band()));
  accept_drop(m, s, groups, group_count, host, seat);
  drag_handle(t, s, g, row, host, ImVec2(cell.x - ImGui::GetStyle().CellPadding.x, cell.y));

  char label[16];
  std::snprintf(label, sizeof label, "%s%d", g.prefix, row + 1);
  ImGui::TableSetColumnIndex(1);
  centred_text(qvx_color_vec4(t->text), label);

  ImGui::TableSetColumnIndex(2);
  if (used) {
    qvx_center_next_y(band(), ImGui::GetTextLineHeight());
    draw_country_flag(t, mem.country);
    char name[128];
    substitute_emoji_glyphs(mem.name, name, sizeof name);
    ImGui::TextColored(qvx_color_vec4(t->text), "%s", name);
    // The menu gets the name as the member record holds it, not the copy with substituted glyphs
    // that is drawn.
    if (!mem.is_local) draw_player_menu(m, t, mem.account_id, mem.name, nullptr);
    // Seat 1 of a player table with base 0 is row 1, labelled P2. A negative BIOS value hides the
    // icon.
    if (!g.spectators && seat == 1 && s->set_psx_member_state && launcher_psx_netplay_bios(m) >= 0)
      card_icon(m, t, s, g, row, host);
  } else {
    centred_text(muted, g.spectators ? "Open seat" : "Open slot");
  }

  ImGui::TableSetColumnIndex(3);
  if (used) status_cell(m, t, g, row);
  else centred_text(muted, "Waiting");

  ImGui::TableSetColumnIndex(4);
  // A negative time counts as no measurement, while 0 is shown as "0 ms".
  if (!used || mem.is_local || mem.rtt_ms < 0) {
    centred_text(muted, "\xE2\x80\x94");
  } else {
    char rtt[24];
    std::snprintf(rtt, sizeof rtt, "%d ms", mem.rtt_ms);
    centred_text(qvx_color_vec4(t->text), rtt);
  }

  ImGui::TableSetColumnIndex(5);
  kick_cell(t, s, g, row, host, top);
  ImGui::PopID();
}

// Draws rows first to end-1, stopping early at the group's count. A negative first row is harmless
// because draw_member_row returns at once for it.
void draw_member_table(const MemberTableContext& c, const char* id, const char* title, int32_t group, int32_t first,
                       int32_t end) {
  if (!c.groups || group < 0 || group >= c.group_count || !c.theme) return;
  const MemberGroup& g = c.groups[group];
  if (title && title[0]) ImGui::TextColored(qvx_color_vec4(c.theme->text_muted), "%s", title);
  const ImGuiTableFlags flags = ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH;
  if (!ImGui::BeginTable(id, 6, flags)) return;
  // The six columns are declared in the order of the indices 0 to 5 that draw_member_row fills.
  // Only the name column stretches; the others keep fixed widths.
  ImGui::TableSetupColumn("##move", ImGuiTableColumnFlags_WidthFixed, 32.0f);
  ImGui::TableSetupColumn("Slot", ImGuiTableColumnFlags_WidthFixed, 40.0f);
  ImGui::TableSetupColumn(g.spectators ? "Spectator" : "Player", ImGuiTableColumnFlags_WidthStretch, 1.0f);
  ImGui::TableSetupColumn("Status", ImGuiTableColumnFlags_WidthFixed, 100.0f);
  ImGui::TableSetupColumn("Latency", ImGuiTableColumnFlags_WidthFixed, 72.0f);
  ImGui::TableSetupColumn("Kick", ImGuiTableColumnFlags_WidthFixed, 56.0f);
  ImGui::TableHeadersRow();
  for (int32_t row = first; row < end && row < g.count; ++row)
    draw_member_row(c.model, c.theme, c.service, g, row, c.groups, c.font_size, c.group_count, c.host);
  ImGui::EndTable();
}
