// What a user sees of the drawing kit: the "widgets" panel under Xvfb, read
// back from the script's shots. The panel sits over backdrop style 0 with
// scanlines (the SNES title's look) at the places named below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gpu/image/image_decode.h"
#include "launcher/shell/theme.h"
#include "tests/host/host_test_util.h"

namespace {

struct Rgb {
  double r, g, b;
};

// A theme colour as the draw list packs it.
Rgb packed(const ThemeRgba& c) {
  auto q = [](float v) { return (double)(int)(v * 255.0f + 0.5f); };
  return {q(c.r), q(c.g), q(c.b)};
}
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

class Shot {
 public:
  explicit Shot(const std::string& path) { px_ = decode_image_rgba(path.c_str(), &w_, &h_); }
  ~Shot() { free_image_rgba(px_); }
  bool ok() const { return px_ != nullptr; }
  int width() const { return w_; }
  int height() const { return h_; }
  Rgb at(int x, int y) const {
    const uint8_t* p = px_ + ((size_t)y * w_ + x) * 4;
    return {(double)p[0], (double)p[1], (double)p[2]};
  }
  // Pixels of the box within tolerance of the colour.
  int count_near(Rgb c, int x0, int y0, int x1, int y1, double tol) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb p = at(x, y);
        n += std::fabs(p.r - c.r) <= tol && std::fabs(p.g - c.g) <= tol && std::fabs(p.b - c.b) <= tol;
      }
    return n;
  }

 private:
  uint8_t* px_ = nullptr;
  int w_ = 0, h_ = 0;
};

::testing::AssertionResult near(Rgb got, Rgb want, double tol) {
  if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol && std::fabs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                       << "," << want.g << "," << want.b << ")";
}

// The backdrop's bands at a pixel row (sampled at the row's centre), and the
// scanline on every third row.
Rgb band(const LauncherTheme& t, int y, int h) {
  const Rgb a = packed(t.background), b = packed(t.background2);
  const double split = 0.42 * h, yc = y + 0.5;
  Rgb c = yc < split ? mix(a, b, yc / split) : mix(b, a, (yc - split) / (h - split));
  if (y % 3 == 0) {
    const double alpha = (int)(t.scanline_color.a * 255.0f + 0.5f) / 255.0;
    c = mix(c, packed(t.scanline_color), alpha);
  }
  return c;
}

class WidgetsPanel : public HostTempDir {};

TEST_F(WidgetsPanel, WidgetsDrawInTheThemeAndAnswerHoverClicksAndTheClock) {
  const LauncherTheme t = system_palette_base("snes");
  ASSERT_EQ(t.backdrop_style, 0);
  ASSERT_TRUE(t.scanlines);
  const std::string a = dir_ + "/a.png", b = dir_ + "/b.png", c = dir_ + "/c.png", d = dir_ + "/d.png";
  // The panel hovers the button on its frame 20 and moves the clock on by
  // 8.5 s on frame 80.
  const std::string script = "wait:3;shot:" + a + ";wait:40;shot:" + b + ";click:300,547;wait:10;shot:" + c +
                             ";wait:60;shot:" + d + ";quit";
  const std::string cmd = "cd " + dir_ + " && KVT_SCRIPT='" + script + "' " LAUNCHER_DRIVER " snes --panel widgets --base " +
                          dir_ + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const Shot before(a), hovered(b), clicked(c), later(d);
  ASSERT_TRUE(before.ok() && hovered.ok() && clicked.ok() && later.ok());
  const int h = before.height();

  // The action button (100,202)-(340,258): its centre row of the gradient.
  const double tc = (230.5 - 202) / 56;
  EXPECT_TRUE(near(before.at(220, 230), mix(packed(t.accent), packed(t.accent_dim), tc), 2));

  // Its glow 5 px above the top edge: layers 3..6 of six, over the band
  // (the focus ring of the panel's first control lies on the nearer rows).
  auto glow = [&](double strength) {
    Rgb p = band(t, 197, h);
    for (int n = 6; n >= 3; --n) p = mix(p, packed(t.accent), (int)((7 - n) * 0.1 * strength / 6 * 255 + 0.5) / 255.0);
    return p;
  };
  EXPECT_TRUE(near(before.at(220, 197), glow(1.0), 3));
  EXPECT_TRUE(near(hovered.at(220, 197), glow(1.6), 3)) << "hovered";

  // The check mark's strokes in good, the cross's in warn.
  EXPECT_GE(before.count_near(packed(t.good), 400, 400, 440, 440, 2), 12);
  EXPECT_EQ(before.count_near(packed(t.warn), 400, 400, 440, 440, 2), 0);
  EXPECT_GE(before.count_near(packed(t.warn), 460, 400, 500, 440, 2), 12);
  EXPECT_EQ(before.count_near(packed(t.good), 460, 400, 500, 440, 2), 0);

  // A band row and a scanline row far from every widget.
  for (int y : {150, 151, 598, 600, 840})
    EXPECT_TRUE(near(before.at(1080, y), band(t, y, h), 2)) << "row " << y;

  // The tabs (100,530): the first selected, then the clicked second.
  EXPECT_TRUE(near(before.at(115, 538), packed(t.panel), 2));
  EXPECT_TRUE(near(before.at(250, 538), packed(t.control), 2));
  EXPECT_TRUE(near(clicked.at(115, 538), packed(t.control), 2));
  EXPECT_TRUE(near(clicked.at(250, 538), packed(t.panel), 2)) << "the selection follows the click";

  // The toast's box (740..1040, up to 360) until its 8 s pass.
  const Rgb toast = mix(band(t, 356, h), packed(t.panel), (int)(0.92 * 255 + 0.5) / 255.0);
  EXPECT_TRUE(near(before.at(1030, 356), toast, 2));
  EXPECT_TRUE(near(later.at(1030, 356), band(t, 356, h), 2)) << "the toast has gone";
}

}  // namespace
