// The segmented tabs, the pad glyph, the octagon, the backdrop styles and
// the night city, read back from the draw lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "launcher/ui/backdrop.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/tabs.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

// Draws the tabs, pad glyph and backdrops in headless frames and checks the vertices they leave,
// not pixels. Parts are told apart by exact colour, which is why test_style gives each its own.
// Draw lists belong to the KitFrame's context, so octagon_at, backdrop and city return copies that
// outlive it. The anti-aliasing flags sit in the current context's style, so a KitFrame must exist
// before they are set; with them off, each line is four vertices and can be counted.
void antialiasing(bool on) {
  ImGui::GetStyle().AntiAliasedLines = on;
  ImGui::GetStyle().AntiAliasedFill = on;
}

// A style whose colours tell the parts apart; square corners so that each
// fill is exactly four vertices without anti-aliasing.
TabStripStyle test_style() {
  // Starts zeroed, so a field not set below is 0.
  TabStripStyle s{};
  s.segment = IM_COL32(10, 0, 0, 255);
  s.segment_hovered = IM_COL32(20, 0, 0, 255);
  s.selected = IM_COL32(30, 0, 0, 255);
  s.selected_border = IM_COL32(40, 0, 0, 255);
  s.text = IM_COL32(50, 0, 0, 255);
  s.selected_text = IM_COL32(60, 0, 0, 255);
  s.underline = IM_COL32(70, 0, 0, 255);
  s.indicator_on = IM_COL32(80, 0, 0, 255);
  s.indicator_off = IM_COL32(90, 0, 0, 255);
  s.height = 34;
  s.gap = 4;
  s.radius = 0;
  return s;
}

// Counts vertices, not shapes, and compares alpha too; a square fill adds 4.
int count_of(const ImDrawList* l, ImU32 c) {
  int n = 0;
  for (const ImDrawVert& v : l->VtxBuffer) n += v.col == c;
  return n;
}

const char* const kLabels[12] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11", "P12"};

TEST(LauncherTabs, CountSelectionAndStep) {
  const TabStripStyle s = test_style();
  // The selection is first clamped to the tabs, then the step wraps round: 9 of 5 gives 4, -3
  // gives 0, a step back from 0 gives 4 and a step on from 4 gives 0. With no tabs the answer is
  // 0.
  struct Case {
    int count, selected, step, want;
  } cases[] = {{12, 0, 0, 0}, {5, 9, 0, 4}, {5, 0, -1, 4}, {5, 4, 1, 0}, {5, -3, 0, 0}, {0, 2, 0, 0}, {1, 0, 1, 0}};
  for (const Case& c : cases) {
    KitFrame f;
    // No case wants -1, so a value never assigned would show.
    int got = -1;
    f.frame([&] {
      got = draw_segmented_tabs("players", c.count, c.selected, kLabels, nullptr, s, 900, 8, c.step, nullptr, nullptr);
    });
    EXPECT_EQ(got, c.want) << c.count << "/" << c.selected << "/" << c.step;
  }
  KitFrame f;
  f.frame([&] { draw_segmented_tabs("players", 12, 0, kLabels, nullptr, s, 900, 8, 0, nullptr, nullptr); });
  // The selected segment has its own colour, so eight tabs leave 7 x 4 = 28 vertices of this one:
  // 28 / 4 + 1 = 8.
  EXPECT_EQ(count_of(f.list(), s.segment) / 4 + 1, 8) << "at most 8 segments";
}

TEST(LauncherTabs, ColumnsFallBackToTwoThenOne) {
  // A column gets the width less the gaps, shared out: four in 300 with gaps of 4 get (300 - 12) /
  // 4 = 72, so 60 fits and 73 does not. Two get 148, so 100 fits and 150 leaves one column.
  // Columns never exceed the tab count, and a per_row of 0 still gives one.
  struct Case {
    int count, per_row;
    float widest, width;
    int want;
  } cases[] = {
      {4, 4, 60, 300, 4},   // fits in one row
      {4, 4, 100, 300, 2},  // four do not fit: two, never three
      {4, 4, 73, 300, 2},   // three would fit (96 each), but the fall-back is two
      {4, 4, 150, 300, 1},  // two do not fit either
      {4, 3, 100, 300, 2},
      {2, 8, 10, 300, 2},
      {4, 0, 10, 300, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(segmented_tab_columns(c.count, c.per_row, c.widest, c.width, 4), c.want) << c.widest << " in " << c.width;
}

TEST(LauncherTabs, LabelsOnlyAreCentred) {
  const TabStripStyle s = test_style();
  // Kind 1 shows no indicator, even where the on flag is set.
  const int32_t kinds[3] = {1, 1, 1};
  const uint8_t on[3] = {1, 1, 0};
  KitFrame f;
  f.frame([&] {
    ImGui::SetCursorScreenPos(ImVec2(0, 0));
    // Three segments of 200 and two gaps of 4 make 608, so the first spans 0 to 200 and its middle
    // is 100. Tab 1 is selected, which leaves the first label in the plain text colour.
    draw_segmented_tabs("t", 3, 1, kLabels, on, s, 3 * 200 + 2 * 4, 3, 0, kinds, nullptr);
  });
  EXPECT_EQ(count_of(f.list(), s.indicator_on) + count_of(f.list(), s.indicator_off), 0) << "no indicators";
  // The first segment's label glyphs centre on its middle.
  float x0 = 1e9f, x1 = -1e9f;
  // The third label has the same colour; the limit of 200 keeps it out.
  for (const ImDrawVert& v : f.list()->VtxBuffer)
    if (v.col == s.text && v.pos.x < 200) x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
  // Fails if no glyph was found, since the bounds start inverted.
  ASSERT_LT(x0, x1);
  EXPECT_NEAR((x0 + x1) / 2, 100, 1.5f);
}

TEST(LauncherTabs, DotsAndPadIndicatorsFollowTheOnFlags) {
  const TabStripStyle s = test_style();
  // One tab of kind 0 and one of kind 2 are on, and another of kind 2 is off, so both indicator
  // colours must appear.
  const int32_t kinds[3] = {0, 2, 2};
  const uint8_t on[3] = {1, 1, 0};
  KitFrame f;
  f.frame([&] { draw_segmented_tabs("t", 3, 0, kLabels, on, s, 700, 3, 0, kinds, nullptr); });
  EXPECT_GT(count_of(f.list(), s.indicator_on), 0);
  EXPECT_GT(count_of(f.list(), s.indicator_off), 0);
  // Without kinds, each tab's indicator takes its colour from this array.
  const ImU32 dots[2] = {IM_COL32(1, 2, 3, 255), IM_COL32(4, 5, 6, 255)};
  KitFrame g;
  g.frame([&] { draw_segmented_tabs("t", 2, 0, kLabels, on, s, 700, 3, 0, nullptr, dots); });
  EXPECT_GT(count_of(g.list(), dots[0]), 0);
  EXPECT_GT(count_of(g.list(), dots[1]), 0);
}

TEST(LauncherTabs, PadIconPolyline) {
  KitFrame f;
  antialiasing(false);  // before the frame: lists take the flags at its start
  int first = 0;
  f.frame([&] {
    // Remembers where the glyph's vertices start, as the window may have drawn before it.
    first = ImGui::GetWindowDrawList()->VtxBuffer.Size;
    draw_pad_icon(ImGui::GetWindowDrawList(), IM_COL32(1, 1, 1, 255), ImVec2(50, 40));
  });
  const ImVec2 body[8] = {{45, 36}, {55, 36}, {58, 43}, {56, 45}, {52, 42}, {48, 42}, {44, 45}, {42, 43}};
  const ImDrawList* l = f.list();
  // The closed body has 8 lines of 4 vertices each, so its outline is the first 32.
  ASSERT_GE(l->VtxBuffer.Size - first, 32);
  // A plain line of thickness 1.5 puts its corners 0.75 off its points: every
  // point of the closed body has a corner there, and every corner has a point.
  auto near = [](ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y) <= 0.76f; };
  for (const ImVec2& p : body) {
    bool found = false;
    for (int i = first; i < first + 32; ++i) found |= near(l->VtxBuffer[i].pos, p);
    EXPECT_TRUE(found) << p.x << "," << p.y;
  }
  for (int i = first; i < first + 32; ++i) {
    bool found = false;
    for (const ImVec2& p : body) found |= near(l->VtxBuffer[i].pos, p);
    EXPECT_TRUE(found) << "corner " << i - first;
  }
}

// The octagon's vertices after its glow discs, at a time.
std::vector<ImDrawVert> octagon_at(double t, float h) {
  KitFrame f;
  f.frame([&] { draw_octagon_backdrop(ImGui::GetWindowDrawList(), ImVec2(0, 0), ImVec2(1000, h), t); });
  // Stays -1 if no glow vertex is found, and then all vertices are returned.
  int last_glow = -1;
  for (int i = 0; i < f.list()->VtxBuffer.Size; ++i)
    if ((f.list()->VtxBuffer[i].col & ~IM_COL32_A_MASK) == IM_COL32(84, 64, 166, 0)) last_glow = i;  // fringes too
  return vertices(f.list(), last_glow + 1);
}

TEST(LauncherOctagon, BobsByOnePointSevenPercentOfTheHeight) {
  const float h = 600;
  // The bob follows sin(0.9 t): the peak comes at about 1.75 s and a full period takes about 6.98
  // s. At height 600 the peak lies 0.017 x 600 = 10.2 pixels lower, since y grows downwards.
  const std::vector<ImDrawVert> rest = octagon_at(0, h), peak = octagon_at(M_PI / 2 / 0.9, h),
                                round = octagon_at(2 * M_PI / 0.9, h);
  ASSERT_EQ(rest.size(), peak.size());
  // Makes sure enough is left after the glow for the loop to test something.
  ASSERT_GT(rest.size(), 40u);
  for (size_t i = 0; i < rest.size(); ++i) {
    ASSERT_NEAR(peak[i].pos.y - rest[i].pos.y, 0.017f * h, 0.01f) << i;
    ASSERT_NEAR(peak[i].pos.x, rest[i].pos.x, 0.001f);
    ASSERT_NEAR(round[i].pos.y, rest[i].pos.y, 0.01f) << "one period later";
  }
}

struct Drawn {
  std::vector<ImDrawVert> back, front;
};

// The theme is taken by value, so the published pointer stays valid through the frame and callers
// can go on changing theirs. It is withdrawn before the function returns.
Drawn backdrop(LauncherTheme t, ImVec2 pos, ImVec2 size, float time = 0) {
  kit_test_set_theme(&t);
  KitFrame f;
  antialiasing(false);
  // ImGui adds DeltaTime to its clock in NewFrame, so a single frame moves the clock on by the
  // wanted time. Zero is replaced because ImGui expects a positive step.
  ImGui::GetIO().DeltaTime = time > 0 ? time : 1.0f / 60;
  f.frame([&] { qvx_draw_backdrop(pos, size); });
  kit_test_set_theme(nullptr);
  return {vertices(f.background()), vertices(f.foreground())};
}

bool has(const std::vector<ImDrawVert>& v, ImU32 c) {
  return std::any_of(v.begin(), v.end(), [c](const ImDrawVert& x) { return x.col == c; });
}

TEST(LauncherBackdrop, OctagonAndCityGetNoScanlinesOrGlow) {
  for (int style : {1, 2}) {
    LauncherTheme t = default_palette();
    t.backdrop_style = style;
    // Scanlines are asked for, so their absence is due to the style.
    t.scanlines = 1;
    const Drawn d = backdrop(t, ImVec2(0, 0), ImVec2(800, 600));
    // An empty drawing would pass both checks below, so it is ruled out first.
    EXPECT_FALSE(d.back.empty());
    EXPECT_FALSE(has(d.front, qvx_color_u32(t.scanline_color))) << style;
    EXPECT_FALSE(has(d.back, qvx_color_u32(t.accent, 0.1f))) << style;
  }
}

TEST(LauncherBackdrop, ScanlinesEveryThirdRowInsideTheHeight) {
  LauncherTheme t = default_palette();
  t.scanlines = 1;
  const ImU32 line = qvx_color_u32(t.scanline_color);
  // Lines start at the top, y = 10, and repeat every 3 while their offset is less than the height.
  // Height 6 therefore gives lines at 10 and 13 but not at 16, which height 7 adds. Each line
  // contributes its upper and lower edge.
  struct Case {
    float height;
    std::set<float> rows;  // the lines' vertex rows (a line is 1 thick)
  } cases[] = {{0, {}}, {4, {10, 11, 13, 14}}, {6, {10, 11, 13, 14}}, {7, {10, 11, 13, 14, 16, 17}}};
  for (const Case& c : cases) {
    const Drawn d = backdrop(t, ImVec2(5, 10), ImVec2(300, c.height));
    // Rows are rounded to hundredths so that float noise cannot split one into two.
    std::set<float> rows;
    for (const ImDrawVert& v : d.front)
      if (v.col == line) rows.insert(std::round(v.pos.y * 100) / 100);
    EXPECT_EQ(rows, c.rows) << c.height;
    EXPECT_TRUE(has(d.back, qvx_color_u32(t.background))) << "the bands are drawn";
  }
}

TEST(LauncherBackdrop, AnUnknownStyleDrawsLikeStyleZero) {
  LauncherTheme t = default_palette();
  // Relies on default_palette() having backdrop style 0.
  const Drawn zero = backdrop(t, ImVec2(0, 0), ImVec2(640, 480));
  t.backdrop_style = 7;
  const Drawn seven = backdrop(t, ImVec2(0, 0), ImVec2(640, 480));
  // The sizes must match before memcmp, which reads the same number of bytes from both.
  ASSERT_EQ(zero.back.size(), seven.back.size());
  EXPECT_EQ(std::memcmp(zero.back.data(), seven.back.data(), zero.back.size() * sizeof(ImDrawVert)), 0);
  ASSERT_EQ(zero.front.size(), seven.front.size());
}

TEST(LauncherBackdrop, SpiralPhaseTurnsWithTimeAndArm) {
  LauncherTheme t = default_palette();
  t.backdrop_style = 3;
  t.scanlines = 0;
  const float w = 1000, h = 600, time = 20;
  const Drawn d = backdrop(t, ImVec2(0, 0), ImVec2(w, h), time);
  // For this size the centre is (810, 282) and the radius 0.43 x 600 = 258.
  const ImVec2 c(0.81f * w, 0.47f * h);
  const float R = 0.43f * std::min(w, h);
  for (int i = 0; i < 3; ++i) {
    // The arms' alphas are 0.045, 0.034 and 0.023, so the colour alone tells which arm a vertex
    // belongs to.
    const ImU32 col = qvx_color_u32(t.accent, 0.045f - 0.011f * (float)i);
    std::vector<ImVec2> pts;
    for (const ImDrawVert& v : d.back)
      if (v.col == col) pts.push_back(v.pos);
    ASSERT_EQ(pts.size(), 160u * 4) << "160 lines of arm " << i;
    // The last line's midpoint, from points 159 and 160.
    ImVec2 mid(0, 0);
    // The mean of a line's four corners is its midpoint.
    for (size_t k = pts.size() - 4; k < pts.size(); ++k) mid = ImVec2(mid.x + pts[k].x / 4, mid.y + pts[k].y / 4);
    ImVec2 want(0, 0);
    for (int j : {159, 160}) {
      const double s = j / 160.0, a = 13.4 * s + 0.035 * time + 0.12 * i, r = (0.95 * s + 0.05) * R;
      want = ImVec2(want.x + (float)(c.x + r * std::cos(a)) / 2, want.y + (float)(c.y + r * std::sin(a)) / 2);
    }
    // The half pixel is the offset ImGui's AddLine adds to both ends.
    EXPECT_NEAR(mid.x, want.x + 0.5f, 0.05f) << i;
    EXPECT_NEAR(mid.y, want.y + 0.5f, 0.05f) << i;
  }
}

// The vertices start at the city's first one, while idx receives the window's whole index buffer.
std::vector<ImDrawVert> city(ImVec2 size, float t, std::vector<ImDrawIdx>* idx = nullptr) {
  KitFrame f;
  int first = 0;
  f.frame([&] {
    first = ImGui::GetWindowDrawList()->VtxBuffer.Size;
    qvx_draw_city_backdrop(ImGui::GetWindowDrawList(), ImVec2(0, 0), size, t);
  });
  if (idx) idx->assign(f.list()->IdxBuffer.Data, f.list()->IdxBuffer.Data + f.list()->IdxBuffer.Size);
  return vertices(f.list(), first);
}

// Compares bit for bit, with no tolerance; the size test comes first so that memcmp stays within
// both vectors.
bool same(const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ImDrawVert)) == 0;
}

TEST(LauncherCity, SameSizeAndTimeGiveTheSameDrawList) {
  std::vector<ImDrawIdx> i1, i2;
  // Each call builds its own KitFrame, so the match does not come from a shared ImGui context.
  const std::vector<ImDrawVert> a = city(ImVec2(1280, 720), 3.25f, &i1), b = city(ImVec2(1280, 720), 3.25f, &i2);
  ASSERT_GT(a.size(), 1000u);
  EXPECT_TRUE(same(a, b));
  EXPECT_EQ(i1, i2);
  EXPECT_FALSE(same(a, city(ImVec2(1280, 720), 3.5f))) << "the clock moves it";
}

TEST(LauncherCity, NonFiniteTimeDrawsTimeZeroAndAnEmptySizeNothing) {
  const std::vector<ImDrawVert> zero = city(ImVec2(800, 600), 0);
  EXPECT_TRUE(same(city(ImVec2(800, 600), NAN), zero));
  EXPECT_TRUE(same(city(ImVec2(800, 600), INFINITY), zero));
  EXPECT_TRUE(same(city(ImVec2(800, 600), -INFINITY), zero));
  for (ImVec2 s : {ImVec2(0, 600), ImVec2(800, 0), ImVec2(-5, 600), ImVec2(800, -1), ImVec2(NAN, 600)})
    EXPECT_TRUE(city(s, 1).empty()) << s.x << "x" << s.y;
  KitFrame f;
  // There is nothing to compare for a null list; returning without a crash is the pass.
  f.frame([] { qvx_draw_city_backdrop(nullptr, ImVec2(0, 0), ImVec2(10, 10), 0); });
}

TEST(LauncherCity, LayoutLeavesThirtyEmptyLots) {
  int cells[90];
  city_block_cells(cells);
  // The set drops duplicates and sorts, so a size of 90 means no two blocks share a lot, and its
  // ends are the lowest and highest lot used.
  std::set<int> used(cells, cells + 90);
  EXPECT_EQ(used.size(), 90u);
  EXPECT_GE(*used.begin(), 0);
  EXPECT_LE(*used.rbegin(), 119);
  EXPECT_EQ(120 - (int)used.size(), 30);
}

TEST(LauncherCity, CameraSettlesAtThirtyAfterSixSeconds) {
  EXPECT_FLOAT_EQ(city_camera_height(0), 31);
  // Halfway through the six seconds the camera has come down half of its one unit.
  EXPECT_FLOAT_EQ(city_camera_height(3), 30.5f);
  for (float t : {6.0f, 6.5f, 60.0f, 1e6f}) EXPECT_FLOAT_EQ(city_camera_height(t), 30) << t;
  // A time that is not a number counts as zero here too, in step with the drawing.
  EXPECT_FLOAT_EQ(city_camera_height(NAN), 31);
}

TEST(LauncherCity, AtMost318Faces) {
  // Samples ten minutes in steps of 7.3 s, which makes 83 times.
  for (float t = 0; t < 600; t += 7.3f) {
    const int n = city_face_count(t);
    // 318 is 3 x 90 + 48, room for three faces on each of the 90 blocks besides the 48 cube faces;
    // the lower bound, 138, needs one a block.
    EXPECT_LE(n, 318) << t;
    EXPECT_GE(n, 90 + 48) << "every roof and every cube face";
  }
}

}  // namespace
