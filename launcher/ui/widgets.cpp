/*
 * Paints the launcher's controls and takes their input through Dear ImGui. Shapes put on the
 * window's draw list do not move ImGui's cursor, so most widgets here read the cursor's screen
 * position first, paint from it, and submit an invisible button or a dummy of the same size to
 * make the layout advance. The calls therefore belong inside an open ImGui window, and their order
 * sets both the layout and what lies on top. Interactive widgets report a press as their return
 * value in the frame it happens and leave the action to the caller.
 */
#include "launcher/ui/widgets.h"

#include <algorithm>
#include <cstdio>

#include "imgui_internal.h"
#include "launcher/shell/backend_run.h"
#include "launcher/ui/escape_key.h"
#include "launcher/ui/helpers.h"
#include "mods/option_overrides.h"

namespace {

// The running loop's theme; the default look outside a run.
const LauncherTheme& kit_theme() {
  if (const LauncherTheme* t = current_theme()) return *t;
  // Built on the first call that finds no current theme and kept for the rest of the program, so
  // the returned reference stays valid.
  static const LauncherTheme fallback = default_palette();
  return fallback;
}

// The fitting code divides by width and height, so it has to pass this test first; a texture that
// fails gets a placeholder or blank space.
bool usable(const UiTexture& t) { return t.texture != 0 && t.width > 0 && t.height > 0; }

// The handle goes through intptr_t so that the cast to ImTextureID works whether that is an
// integer or a pointer type.
ImTextureRef ref(const UiTexture& t) { return ImTextureRef((ImTextureID)(intptr_t)t.texture); }

}  // namespace

// One invisible button covers the whole 150-high card and supplies click, hover and focus, while
// the face is painted over its rectangle. The description is a real text item, because it has to
// wrap.
bool qvx_choice_card(const LauncherTheme* theme, const char* id, const char* title, const char* description,
                     bool selected, float width) {
  if (!theme) return false;
  // Every card's button has the same "##card" name, so this scope keeps them apart; cards in one
  // parent need different ids.
  ImGui::PushID(id ? id : "card");
  const ImVec2 o = ImGui::GetCursorScreenPos();
  // Text wrapping takes a position local to the window while drawing takes screen positions, so
  // both are read before the button moves the cursor. A width of 300 lets the description run from
  // x + 20 to x + 252.
  const float x = ImGui::GetCursorPosX();
  const bool clicked = ImGui::InvisibleButton("##card", ImVec2(width, 150), ImGuiButtonFlags_EnableNav);
  const bool lit = ImGui::IsItemHovered() || ImGui::IsItemActive();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(o.x + width, o.y + 150);
  dl->AddRectFilled(o, end, qvx_color_u32(lit ? theme->panel_hovered : theme->panel), 10.0f);
  // The outline shows the selection only while the card is lit; otherwise the title's colour alone
  // tells a selected card.
  if (lit) dl->AddRect(o, end, qvx_color_u32(selected ? theme->accent : theme->focus_ring), 10.0f, 0, 2.0f);
  else dl->AddRect(o, end, qvx_color_u32(theme->border), 10.0f, 0, 1.0f);
  // Comes after the fill, which would cover it, and before the description, while the button is
  // still the last item.
  ImGui::RenderNavCursor(ImRect(o, end), ImGui::GetItemID());
  const char* t = text_or_empty(title);
  dl->AddText(ImVec2(o.x + 20, o.y + 18), qvx_color_u32(selected ? theme->accent2 : theme->text), t);
  ImGui::SetCursorScreenPos(ImVec2(o.x + 20, o.y + 50));
  ImGui::PushTextWrapPos(x + width - 48);
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(theme->text_muted));
  ImGui::TextUnformatted(text_or_empty(description));
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();
  // The next item starts 164 below the card; the empty item makes the
  // window's bounds take the move.
  ImGui::SetCursorScreenPos(ImVec2(o.x, o.y + 164 - ImGui::GetStyle().ItemSpacing.y));
  // The layout adds ItemSpacing.y after this item, which is why the move above subtracts it: with
  // a spacing of 8 the empty item sits at 156 and the next one at 164.
  ImGui::Dummy(ImVec2(0, 0));
  ImGui::PopID();
  return clicked;
}

// Paints a disc for on and a ring for off, centred on the text line, and stays on that line so the
// caller's label follows 8 to the right.
void qvx_status_dot(bool on, ImU32 on_colour, ImU32 off_colour) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float s = ImGui::GetFontSize();
  const ImVec2 c(p.x + 5, p.y + s / 2);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float alpha = ImGui::GetStyle().Alpha;
  // Packed colours given straight to the draw list miss the style's alpha, so it is multiplied in
  // here: with a style alpha of 0.6, a colour alpha of 0.5 becomes 0.3.
  auto faded = [alpha](ImU32 col) {
    ImVec4 v = ImGui::ColorConvertU32ToFloat4(col);
    v.w *= alpha;
    return ImGui::ColorConvertFloat4ToU32(v);
  };
  if (on) dl->AddCircleFilled(c, 5.0f, faded(on_colour));
  else dl->AddCircle(c, 5.0f, faded(off_colour), 0, 1.5f);
  ImGui::Dummy(ImVec2(10, s));
  ImGui::SameLine(0.0f, 8.0f);
}

// Stacks rounded rectangles from the largest to the smallest, each 2 further in on every side, so
// the fills overlap more towards the shape. They cover its inside too, so the shape itself has to
// be drawn afterwards.
void qvx_draw_glow(ImDrawList* dl, const ThemeRgba& colour, int layers, ImVec2 min, ImVec2 max, float radius,
                   float strength) {
  if (!dl || layers < 1) return;
  for (int n = layers; n >= 1; --n) {
    const float grow = 2.0f * (float)n;
    // Rises towards the shape: with 6 layers and a strength of 1, the outermost gets 0.1 / 6,
    // about 0.017, and the innermost 0.1.
    const float factor = (float)(layers - n + 1) * 0.1f * strength / (float)layers;
    dl->AddRectFilled(ImVec2(min.x - grow, min.y - grow), ImVec2(max.x + grow, max.y + grow),
                      qvx_color_u32(colour, factor), radius + grow);
  }
}

// The rectangle is taken before the invisible button moves the cursor, then the glow, face,
// outline, focus ring, icon and label are painted over it in that order.
bool qvx_action_button(const char* id, const char* label, bool enabled, bool play_icon, ImVec2 size) {
  const LauncherTheme& t = kit_theme();
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + size.x, min.y + size.y);
  const float r = t.corner_radius;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Has to be matched by the EndDisabled at the end; both test the same flag, which does not
  // change in between.
  if (!enabled) ImGui::BeginDisabled();
  // Without EnableNav an invisible button is skipped by Tab and the arrows
  // and ignores Enter, Space and the pad's south button.
  const bool pressed = ImGui::InvisibleButton(id ? id : "##action", size, ImGuiButtonFlags_EnableNav);
  const bool hovered = ImGui::IsItemHovered();
  ImU32 outline;
  if (enabled) {
    qvx_draw_glow(dl, t.accent, 6, min, max, r, hovered ? 1.6f : 1.0f);
    dl->AddRectFilled(min, max, qvx_color_u32(t.accent_dim), r);
    dl->PushClipRect(min, max, true);
    const ImU32 top = qvx_color_u32(t.accent), bottom = qvx_color_u32(t.accent_dim);
    dl->AddRectFilledMultiColor(min, max, top, top, bottom, bottom);
    dl->PopClipRect();
    outline = qvx_color_u32(t.accent, hovered ? 0.9f : 0.5f);
  } else {
    dl->AddRectFilled(min, max, qvx_color_u32(t.panel), r);
    dl->PushClipRect(min, max, true);
    const ImU32 top = qvx_color_u32(t.panel_hovered), bottom = qvx_color_u32(t.panel);
    dl->AddRectFilledMultiColor(min, max, top, top, bottom, bottom);
    dl->PopClipRect();
    outline = qvx_color_u32(t.border);
  }
  dl->AddRect(min, max, outline, r, 0, 1.0f);
  // The ring only where Enter would press it: a click hides the focus.
  if (ImGui::IsItemFocused() && (GImGui->NavCursorVisible || ImGui::GetIO().ConfigNavCursorVisibleAlways))
    dl->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2), qvx_color_u32(t.focus_ring), r + 2, 0,
                t.focus_ring_width);
  const char* text = label ? label : "";
  // The last argument leaves out the part of the label from "##" on, so that an id suffix does not
  // push the text off centre.
  const float lw = ImGui::CalcTextSize(text, nullptr, true).x;
  const float icon = play_icon ? 11.0f : 0.0f, gap = play_icon ? 10.0f : 0.0f;
  // Icon, gap and label are centred as one group: in a width of 200, a label of 59 with the icon
  // makes 80 and starts 60 from the left.
  const float x0 = min.x + (size.x - (icon + gap + lw)) / 2.0f;
  const float yc = min.y + size.y / 2.0f;
  const ImU32 colour = qvx_color_u32(enabled ? t.accent_text : t.text_muted);
  if (play_icon) dl->AddTriangleFilled(ImVec2(x0, yc - 6.05f), ImVec2(x0, yc + 6.05f), ImVec2(x0 + 11, yc), colour);
  // The draw list would print the "##" suffix as well, so the text is ended where the measurement
  // above ended it.
  const char* shown_end = ImGui::FindRenderedTextEnd(text);
  dl->AddText(ImVec2(x0 + icon + gap, yc - ImGui::GetFontSize() / 2.0f), colour, text, shown_end);
  if (!enabled) ImGui::EndDisabled();
  return enabled && pressed;
}

bool qvx_combo_item(const char* label, bool selected, ImGuiSelectableFlags flags) {
  const bool pressed = ImGui::Selectable(label, selected, flags);
  // Acts on the item just submitted and only while the popup is appearing, so it does not pull the
  // focus back later.
  if (selected) ImGui::SetItemDefaultFocus();
  return pressed;
}

bool qvx_value_button(const char* name, const char* label, ImVec2 size) {
  char text[320];
  // ImGui takes the id from "###" on, so the label before it can change freely. Label and name
  // share 316 characters, as a longer label would cut into the id.
  std::snprintf(text, sizeof text, "%s###%s", label ? label : "", name ? name : "value");
  return ImGui::Button(text, size);
}

bool qvx_cancel_button(const char* label, ImVec2 size) {
  const bool pressed = ImGui::Button(label, size);
  // The Escape test stands first so that it runs in every frame, also in one where the button was
  // pressed.
  return escape_key_for_dialog() || pressed;
}

void qvx_draw_check_mark(bool ok, const LauncherTheme* theme, const ThemeRgba* colour) {
  const LauncherTheme& t = theme ? *theme : kit_theme();
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float s = ImGui::GetFontSize();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Turns fractions of the font size into screen positions, so the mark grows with the text: at
  // size 20, (0.4, 0.76) lies 8 right and 15.2 down.
  auto at = [&](float fx, float fy) { return ImVec2(p.x + fx * s, p.y + fy * s); };
  if (ok) {
    const ImU32 c = qvx_color_u32(t.good);
    dl->AddLine(at(0.16f, 0.5f), at(0.4f, 0.76f), c, 2.0f);
    dl->AddLine(at(0.4f, 0.76f), at(0.84f, 0.24f), c, 2.0f);
  } else {
    const ImU32 c = qvx_color_u32(colour ? *colour : t.warn);
    dl->AddLine(at(0.22f, 0.26f), at(0.78f, 0.74f), c, 2.0f);
    dl->AddLine(at(0.78f, 0.26f), at(0.22f, 0.74f), c, 2.0f);
  }
  ImGui::Dummy(ImVec2(s, s));
}

// The toast's bottom edge sits on the item's and the box grows upwards with its wrapped text.
// Nothing is submitted to the layout, so it lies over what was drawn before instead of moving it.
void qvx_draw_toast(const LauncherTheme* theme, ImVec2, ImVec2 item_max, float left, float right) {
  if (!theme || !qvx_toast_visible()) return;
  const char* text = qvx_toast_text();
  // Leaves 6 of padding on each side. Measuring and drawing must use this same width, or the box
  // would not match the wrapped lines.
  const float w = right - left - 12.0f;
  const float h = ImGui::CalcTextSize(text, nullptr, false, w).y;
  const ImVec2 min(left, item_max.y - h - 10.0f), max(right, item_max.y);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(min, max, qvx_color_u32(theme->panel, 0.92f), 4.0f);
  dl->AddRect(min, max, qvx_color_u32(theme->border), 4.0f, 0, 1.0f);
  dl->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(left + 6, min.y + 5), qvx_color_u32(theme->text), text,
              nullptr, w);
}

void qvx_draw_cover(const UiTexture& texture, float box_h, float box_w) {
  const LauncherTheme& t = kit_theme();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (usable(texture)) {
    // The height is filled first and the width limits it if needed: a 600 by 800 texture in a box
    // 200 high and 120 wide comes to 150 by 200, then 120 by 160.
    float w = box_h * (float)texture.width / (float)texture.height, h = box_h;
    if (w > box_w) {
      w = box_w;
      h = box_w * (float)texture.height / (float)texture.width;
    }
    ImGui::Indent((box_w - w) / 2.0f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 q(p.x + w, p.y + h);
    dl->AddImageRounded(ref(texture), p, q, ImVec2(0, 0), ImVec2(1, 1),
                        ImGui::GetColorU32(ImVec4(1, 1, 1, 1)), 4.0f);
    dl->AddRect(p, q, qvx_color_u32(t.border), 4.0f, 0, 1.0f);
    ImGui::Dummy(ImVec2(w, h));
    ImGui::Unindent((box_w - w) / 2.0f);
    return;
  }
  // The placeholder has no image to take its proportions from, so it is 0.72 as wide as high
  // unless the box is narrower.
  const float cw = std::min(box_w, box_h * 0.72f);
  ImGui::Indent((box_w - cw) / 2.0f);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const ImVec2 q(p.x + cw, p.y + box_h);
  dl->AddRectFilled(p, q, qvx_color_u32(t.panel_hovered), 6.0f);
  dl->AddRect(p, q, qvx_color_u32(t.border), 6.0f, 0, 1.0f);
  // Here h is the width of the inner shape and eh its height; all its parts are fractions of these
  // two, so the drawing scales as one. A cw of 100 gives 52 by about 54.
  const float h = 0.52f * cw, eh = 1.04f * h;
  const ImVec2 c(p.x + cw / 2.0f, p.y + box_h / 2.0f);
  const float left = c.x - h / 2.0f, right = c.x + h / 2.0f, top = c.y - eh / 2.0f, bottom = c.y + eh / 2.0f;
  dl->AddRectFilled(ImVec2(left, top), ImVec2(right, bottom), qvx_color_u32(t.accent_dim), 0.1f * h);
  for (int i = 0; i < 3; ++i) {
    // The marks start at 0.2, 0.44 and 0.68 of the width and are 0.12 wide, so the last ends at
    // 0.8 and the row is symmetrical.
    const float x = left + (0.2f + 0.24f * (float)i) * h;
    dl->AddRectFilled(ImVec2(x, top - 0.05f * eh), ImVec2(x + 0.12f * h, top + 0.1f * eh), qvx_color_u32(t.accent),
                      0.03f * h);
  }
  dl->AddRectFilled(ImVec2(left + 0.16f * h, top + 0.3f * eh), ImVec2(right - 0.16f * h, bottom - 0.16f * eh),
                    qvx_color_u32(t.panel), 0.04f * h);
  ImGui::Dummy(ImVec2(cw, box_h));
  ImGui::Unindent((box_w - cw) / 2.0f);
}

// Bit i of the mask, counted from the lowest, colours square i from the left; bits above 14 have
// no effect.
void qvx_draw_card_blocks(const LauncherTheme* theme, uint32_t mask) {
  if (!theme) return;
  // The 56 is the 14 gaps of 4 between 15 squares. From a width of 326 the squares have their full
  // 18; a width of 206 gives 10.
  const float s = std::min(18.0f, (ImGui::GetContentRegionAvail().x - 56.0f) / 15.0f);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (int i = 0; i < 15; ++i) {
    const ImVec2 a(p.x + (float)i * (s + 4.0f), p.y), b(a.x + s, a.y + s);
    dl->AddRectFilled(a, b, qvx_color_u32((mask >> i) & 1u ? theme->accent : theme->control), 3.0f);
    dl->AddRect(a, b, qvx_color_u32(theme->border), 3.0f, 0, 1.0f);
  }
  // In a region narrower than 56, s is negative, and these floors keep the item's size positive.
  ImGui::Dummy(ImVec2(std::max(15.0f * s + 56.0f, 1.0f), std::max(s, 1.0f)));
}

void qvx_tab_strip_style(const LauncherTheme* theme, TabStripStyle* out) {
  if (!out) return;
  // The initialiser below goes by position, so it must follow the field order of TabStripStyle.
  // The muted text colour serves twice, for the labels and for the indicator when off.
  const LauncherTheme& t = theme ? *theme : kit_theme();
  *out = TabStripStyle{qvx_color_u32(t.control), qvx_color_u32(t.control_hovered), qvx_color_u32(t.panel),
                       qvx_color_u32(t.border), qvx_color_u32(t.text_muted), qvx_color_u32(t.text),
                       qvx_color_u32(t.accent), qvx_color_u32(t.good), qvx_color_u32(t.text_muted),
                       34.0f, 4.0f, t.corner_radius};
}

// Draws each character by itself to put 2.2 between them. It advances by single bytes, so it suits
// text of one-byte characters.
void qvx_spaced_heading(const char* text) {
  const LauncherTheme& t = kit_theme();
  const char* s_text = text ? text : "";
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float s = ImGui::GetFontSize();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 c = qvx_color_u32(t.accent2);
  dl->AddRectFilled(ImVec2(p.x, p.y + 0.12f * s), ImVec2(p.x + 3, p.y + 0.9f * s), c, 1.5f);
  float pen = p.x + 10.0f;
  for (const char* ch = s_text; *ch; ++ch) {
    dl->AddText(ImVec2(pen, p.y), c, ch, ch + 1);
    pen += ImGui::CalcTextSize(ch, ch + 1).x + 2.2f;
  }
  // Makes the bar and the letters count as one item whose width includes the 10 before the text.
  ImGui::Dummy(ImVec2(pen - p.x, s));
  ImGui::Spacing();
}

void qvx_section_heading(const char* text) { qvx_spaced_heading(text ? text : ""); }

bool qvx_begin_panel(const char* id, bool fill_height, bool no_scrolling, float width) {
  // NavFlattened lets keyboard and pad focus cross the panel's border as if it were part of the
  // parent. Without AutoResizeY, the height of 0 below means the rest of the region.
  const ImGuiChildFlags cf =
      ImGuiChildFlags_Borders | ImGuiChildFlags_NavFlattened | (fill_height ? 0 : ImGuiChildFlags_AutoResizeY);
  const ImGuiWindowFlags wf = no_scrolling ? (ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse) : 0;
  return ImGui::BeginChild(id, ImVec2(width, 0), cf, wf);
}

namespace {
// The smaller ratio keeps both sides inside the box: 400 by 200 in 100 by 100 gives 0.25 and so
// 100 by 50. Small textures are enlarged.
float fitted_scale(const UiTexture& t, float bw, float bh) {
  return std::min(bw / (float)t.width, bh / (float)t.height);
}
}  // namespace

// An unusable texture still reserves the whole box, while a drawn one takes only its fitted size.
void qvx_image_fit(const UiTexture& texture, float bw, float bh) {
  if (!usable(texture)) {
    ImGui::Dummy(ImVec2(bw, bh));
    return;
  }
  const float s = fitted_scale(texture, bw, bh);
  ImGui::Image(ref(texture), ImVec2((float)texture.width * s, (float)texture.height * s), ImVec2(0, 0), ImVec2(1, 1));
}

void qvx_image_fit_centered(const UiTexture& texture, float bw, float bh, float available) {
  // Must agree with the width qvx_image_fit will submit, or the shift would be off centre.
  const float drawn = usable(texture) ? (float)texture.width * fitted_scale(texture, bw, bh) : bw;
  const float shift = (available - drawn) / 2.0f;
  // Something wider than the available space stays at the cursor instead of moving left.
  if (shift > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + shift);
  qvx_image_fit(texture, bw, bh);
}

// Needs an open ImGui table with at least two columns, or three when the mark is shown.
void qvx_detail_row(const char* label, const char* value, const LauncherTheme* theme, bool show_mark, bool mark_ok,
                    const ThemeRgba* mark_colour) {
  if (!theme) return;
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::PushStyleColor(ImGuiCol_Text, qvx_color_vec4(theme->text_muted));
  ImGui::TextUnformatted(text_or_empty(label));
  ImGui::PopStyleColor();
  ImGui::TableSetColumnIndex(1);
  ImGui::TextUnformatted(text_or_empty(value));
  if (show_mark) {
    ImGui::TableSetColumnIndex(2);
    qvx_draw_check_mark(mark_ok, theme, mark_colour);
  }
}

// Called once per text, it leaves the widest in running_max, which the caller has to initialise.
void qvx_widen_to_text(const char* text, float* running_max) {
  if (!running_max) return;
  *running_max = std::max(*running_max, ImGui::CalcTextSize(text_or_empty(text)).x);
}

void memory_card_label(const LauncherModel* model, int card, char* out, size_t size) {
  if (!out || size == 0) return;
  // Clamped before it indexes the paths: -1 reads slot 0 and 5 reads slot 1.
  const int c = card < 0 ? 0 : card > 1 ? 1 : card;
  const char* path = model ? model->settings.memory_card_path[c] : "";
  const char* name = path_basename(path);
  // An empty path or one without a file name gets the numbered label, counted from 1, so card 0
  // reads "Memory Card 1".
  if (path[0] && name[0]) launcher_copy_text(out, size, name);
  else std::snprintf(out, size, "%s %d", "Memory Card", c + 1);
}
