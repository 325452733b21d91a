/*
 * Lays out and draws a bar of equal-width tabs, and separately paints an animated backdrop. The
 * bar first applies any keyboard or pad step to the selection, then measures its widest segment to
 * choose the columns, and finally places an invisible button per segment and paints over it
 * through the window's draw list. No state is kept between frames: the caller passes the selection
 * in and stores the index it gets back. The backdrop is likewise a pure function of rectangle and
 * time, built from one skewed octagon drawn at several scales.
 */
#include "launcher/ui/tabs.h"

#include <algorithm>
#include <cmath>

#include "imgui_internal.h"

namespace {

struct Room {
  float indicator, gap;
};

// Width of the indicator and of the space before the label. Measuring and drawing both call this,
// so the chosen columns agree with what is painted.
Room indicator_room(const int32_t* kinds, int j) {
  const int32_t k = kinds ? kinds[j] : TAB_INDICATOR_DOT;
  if (k == TAB_INDICATOR_NONE) return {0, 0};
  if (k == TAB_INDICATOR_PAD) return {16, 6};
  return {10, 6};
}

}  // namespace

// Only the starting count, 2 and 1 are tried, which keeps rows even. With 4 tabs, width 400, gap 8
// and widest 120, four columns give 94 each, too narrow, so two of 196 are used. One column is
// accepted even when the text does not fit.
int segmented_tab_columns(int count, int per_row, float widest, float width, float gap) {
  int columns = std::max(1, std::min(per_row, count));
  while (columns > 1 && widest > (width - (float)(columns - 1) * gap) / (float)columns) columns = columns > 2 ? 2 : 1;
  return columns;
}

int draw_segmented_tabs(const char* id, int count, int selected, const char* const* labels, const uint8_t* on,
                        const TabStripStyle& style, float width, int per_row, int step, const int32_t* kinds,
                        const ImU32* dots) {
  if (count < 1) return 0;
  count = std::min(count, TAB_SEGMENTS_MAX);
  selected = std::clamp(selected, 0, count - 1);
  const bool stepped = step != 0;
  // The second modulo is for negative steps, since C++ remainders keep the sign. With 4 tabs at 0,
  // step -1 gives 3; step -6 gives -2, then 2.
  if (stepped) selected = ((count + selected + step) % count + count) % count;
  auto label = [&](int j) { return labels && labels[j] ? labels[j] : ""; };
  float widest = 0;
  for (int j = 0; j < count; ++j) {
    const Room r = indicator_room(kinds, j);
    // The last 16 is padding, 8 on each side: a dot tab with a 50 wide label needs 10 + 6 + 50 +
    // 16 = 82.
    widest = std::max(widest, r.indicator + r.gap + ImGui::CalcTextSize(label(j), nullptr, true).x + 16.0f);
  }
  const int columns = segmented_tab_columns(count, per_row, widest, width, style.gap);
  const float seg_w = (width - (float)(columns - 1) * style.gap) / (float)columns;
  const float seg_h = style.height;
  int result = selected;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGui::PushID(id ? id : "tabs");
  // Row positions are tracked here because ImGui would otherwise advance by its own item spacing
  // instead of style.gap.
  float row_y = ImGui::GetCursorPosY();
  for (int j = 0; j < count; ++j) {
    if (j % columns != 0) {
      ImGui::SameLine(0.0f, style.gap);
    } else if (j > 0) {
      row_y += seg_h + style.gap;
      ImGui::SetCursorPosY(row_y);
    }
    ImGui::PushID(j);
    // Focus goes to the next item submitted, so this must come before the button. It moves the
    // navigation focus along with the stepped selection.
    if (stepped && j == selected) ImGui::SetKeyboardFocusHere();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // A click changes only the result. The highlight still follows selected, so the new tab lights
    // up once the caller passes the index back.
    if (ImGui::InvisibleButton("##tab", ImVec2(seg_w, seg_h), ImGuiButtonFlags_EnableNav)) result = j;
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 b(a.x + seg_w, a.y + seg_h);
    ImGui::RenderNavCursor(ImRect(a, b), ImGui::GetItemID());
    const bool is_sel = j == selected;
    if (is_sel) {
      dl->AddRectFilled(a, b, style.selected, style.radius);
      dl->AddRect(a, b, style.selected_border, style.radius, 0, 1.0f);
      dl->AddRectFilled(ImVec2(a.x + style.radius, b.y - 3), ImVec2(b.x - style.radius, b.y), style.underline, 1.5f);
    } else {
      dl->AddRectFilled(a, b, hovered ? style.segment_hovered : style.segment, style.radius);
    }
    const Room r = indicator_room(kinds, j);
    const float tw = ImGui::CalcTextSize(label(j), nullptr, true).x;
    // Indicator, gap and label are centred as one block: in a 100 wide segment, 10 + 6 + 40 leaves
    // 22 on the left.
    const float left = a.x + (seg_w - (r.gap + r.indicator + tw)) / 2.0f;
    const ImVec2 ic(left + r.indicator / 2.0f, a.y + seg_h / 2.0f);
    const bool lit = on && on[j];
    const int32_t kind = kinds ? kinds[j] : TAB_INDICATOR_DOT;
    if (kind == TAB_INDICATOR_PAD) {
      draw_pad_icon(dl, lit ? style.indicator_on : style.indicator_off, ic);
    } else if (kind != TAB_INDICATOR_NONE) {
      // With per-tab colours the state shows only as filled or outlined; without them the style's
      // on and off colours differ too.
      if (dots) {
        if (lit) dl->AddCircleFilled(ic, 5.0f, dots[j]);
        else dl->AddCircle(ic, 5.0f, dots[j], 0, 1.5f);
      } else if (lit) {
        dl->AddCircleFilled(ic, 5.0f, style.indicator_on);
      } else {
        dl->AddCircle(ic, 5.0f, style.indicator_off, 0, 1.5f);
      }
    }
    const char* text = label(j);
    // Drawing stops at a "##" id suffix, matching the measurement above, which also leaves it out.
    dl->AddText(ImVec2(left + r.indicator + r.gap, a.y + (seg_h - ImGui::GetFontSize()) / 2.0f),
                is_sel ? style.selected_text : style.text, text, ImGui::FindRenderedTextEnd(text));
    ImGui::PopID();
  }
  ImGui::PopID();
  return result;
}

void draw_pad_icon(ImDrawList* dl, ImU32 colour, ImVec2 c) {
  if (!dl) return;
  const float x = c.x, y = c.y;
  // The body spans 8 to each side of the centre, which fills the 16 wide room that indicator_room
  // reserves for a pad.
  const ImVec2 body[] = {{x - 5, y - 4}, {x + 5, y - 4}, {x + 8, y + 3}, {x + 6, y + 5},
                         {x + 2, y + 2}, {x - 2, y + 2}, {x - 6, y + 5}, {x - 8, y + 3}};
  dl->AddPolyline(body, 8, colour, ImDrawFlags_Closed, 1.5f);
  dl->AddLine(ImVec2(x - 5.5f, y), ImVec2(x - 1.5f, y), colour, 1.3f);
  dl->AddLine(ImVec2(x - 3.5f, y - 2), ImVec2(x - 3.5f, y + 2), colour, 1.3f);
  dl->AddCircleFilled(ImVec2(x + 3, y - 1), 1.1f, colour);
  dl->AddCircleFilled(ImVec2(x + 5, y + 1), 1.1f, colour);
}

namespace {

// Corners run clockwise on screen from the top left, so 0 and 4 lie opposite each other and give
// the shading its diagonal.
const ImVec2 kOctagon[8] = {{-0.89f, -1}, {0.89f, -1}, {1, -0.89f}, {1, 0.89f},
                            {0.89f, 1},   {-0.89f, 1}, {-1, 0.89f}, {-1, -0.89f}};

void corners(ImVec2 out[8], float cx, float cy, float s, float R) {
  for (int i = 0; i < 8; ++i) {
    const float u = kOctagon[i].x, v = kOctagon[i].y;
    // Narrows and skews the unit shape. For s = 1 and R = 100, corner 0 lands about 73 left of and
    // 108 above the centre.
    out[i] = ImVec2(cx + (0.93f * u - 0.1f * v) * s * R, cy + (0.085f * u + v) * s * R);
  }
}

// The polygon's vertices shaded from colour A at corner 0 to B at corner 4,
// each keeping its own alpha.
void shaded_octagon(ImDrawList* dl, const ImVec2 p[8], ImU32 a, ImU32 b) {
  // Remembers where this fill's vertices begin, so the loop recolours them and leaves earlier
  // shapes alone.
  const int first = dl->VtxBuffer.Size;
  dl->AddConvexPolyFilled(p, 8, a);
  const ImVec2 p0 = p[0], p1 = p[4];
  const ImVec2 axis(p1.x - p0.x, p1.y - p0.y);
  const float len2 = axis.x * axis.x + axis.y * axis.y;
  const ImVec4 ca = ImGui::ColorConvertU32ToFloat4(a), cb = ImGui::ColorConvertU32ToFloat4(b);
  for (int i = first; i < dl->VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl->VtxBuffer[i];
    // Projects the vertex onto the line from corner 0 to corner 4. A collapsed polygon has no such
    // line and takes colour A throughout.
    float t = len2 > 0 ? ((v.pos.x - p0.x) * axis.x + (v.pos.y - p0.y) * axis.y) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // ImGui's anti-aliased edge vertices are transparent; keeping each alpha preserves the soft
    // edge. Colour B's own alpha is therefore ignored.
    const float alpha = (float)((v.col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f;
    v.col = ImGui::ColorConvertFloat4ToU32(ImVec4(ca.x + (cb.x - ca.x) * t, ca.y + (cb.y - ca.y) * t,
                                                  ca.z + (cb.z - ca.z) * t, alpha));
  }
}

}  // namespace

void draw_octagon_backdrop(ImDrawList* dl, ImVec2 pos, ImVec2 size, double t) {
  if (!dl) return;
  const float x = pos.x, y = pos.y, w = size.x, h = size.y;
  dl->AddRectFilledMultiColor(pos, ImVec2(x + w, y + h), IM_COL32(13, 10, 29, 255), IM_COL32(28, 18, 56, 255),
                              IM_COL32(17, 12, 37, 255), IM_COL32(9, 7, 20, 255));
  // R stays between 0.322 h and 0.42 h, reaching the cap once the width is 1.5 times the height:
  // 1280 by 720 gives 302.4.
  const float R = std::min(std::max(0.46f * h, 0.4f * w) * 0.7f, 0.42f * h);
  const ImVec2 c(x + w / 2.0f, y + h / 2.0f);
  // Sixteen nearly transparent discs, from 0.364 R to 1.324 R, add up towards the middle as a soft
  // glow.
  for (int i = 1; i <= 16; ++i) dl->AddCircleFilled(c, (0.3f + 0.064f * (float)i) * R, IM_COL32(84, 64, 166, 4), 64);
  // Only the octagons bob, by 1.7% of the height over about 7 seconds; the glow stays at c.
  const float cy = c.y + (float)(0.017 * h * std::sin(0.9 * t));
  const float cx = c.x;
  ImVec2 back[8], face[8], in1[8], in2[8], in3[8];
  corners(back, cx + 0.053f * R, cy - 0.069f * R, 1.0f, R);
  corners(face, cx, cy, 1.0f, R);
  corners(in1, cx, cy, 0.975f, R);
  corners(in2, cx, cy, 0.936f, R);
  corners(in3, cx, cy, 0.905f, R);
  // The layers are translucent, so they must be drawn from back to front.
  shaded_octagon(dl, back, IM_COL32(56, 94, 112, 122), IM_COL32(33, 28, 81, 122));
  dl->AddPolyline(back, 8, IM_COL32(114, 141, 176, 154), ImDrawFlags_Closed, 1.0f);
  shaded_octagon(dl, face, IM_COL32(89, 126, 126, 190), IM_COL32(36, 27, 100, 190));
  shaded_octagon(dl, in1, IM_COL32(139, 167, 172, 149), IM_COL32(66, 56, 147, 149));
  shaded_octagon(dl, in2, IM_COL32(34, 53, 76, 220), IM_COL32(23, 17, 61, 220));
  shaded_octagon(dl, in3, IM_COL32(77, 113, 110, 185), IM_COL32(33, 23, 82, 185));
  dl->AddPolyline(face, 8, IM_COL32(181, 181, 228, 145), ImDrawFlags_Closed, 1.0f);
  dl->AddPolyline(in3, 8, IM_COL32(149, 161, 201, 92), ImDrawFlags_Closed, 1.0f);
  // Highlights on the top edge and the upper left bevel, then a violet one on the bottom edge.
  dl->AddLine(in1[0], in1[1], IM_COL32(210, 236, 226, 162), 2.0f);
  dl->AddLine(in1[7], in1[0], IM_COL32(194, 221, 219, 140), 1.7f);
  dl->AddLine(in1[4], in1[5], IM_COL32(133, 114, 224, 147), 2.0f);
}
