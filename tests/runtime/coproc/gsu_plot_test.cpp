// The plotting unit: PLOT and RPIX against the reference plotter in every
// depth and screen height, dithering, transparency, and the two pixel
// caches with what their flushes cost.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/runtime/coproc/gsu_chip.h"
#include "tests/runtime/coproc/gsu_plot_reference.h"

namespace {

uint8_t depth_code(unsigned planes) { return planes == 2 ? 0 : planes == 4 ? 1 : 3; }
uint8_t height_bits(unsigned h) { return (uint8_t)((h & 1) << 2 | (h & 2) << 4); }

void set_screen(GsuChip& c, const GsuScreen& s, uint8_t por) {
  c.g->r.scmr = (uint8_t)(depth_code(s.planes) | height_bits(s.height));
  c.g->r.scbr = s.base;
  c.g->r.por = (uint8_t)(por | (s.sprite_order ? 0x10 : 0));
}

// A program plotting `pixels` in order, then RPIX to flush both caches.
std::vector<std::string> plot_program(const std::vector<GsuPixel>& pixels) {
  std::vector<std::string> p;
  for (const GsuPixel& px : pixels) {
    p.push_back("iwt r1,#" + std::to_string(px.x));
    p.push_back("iwt r2,#" + std::to_string(px.y));
    p.push_back("iwt r0,#" + std::to_string(px.colour));
    p.push_back("color");
    p.push_back("plot");
  }
  p.push_back("rpix");
  p.push_back("stop");
  return p;
}

std::vector<uint8_t> plotted(const GsuScreen& s, uint8_t por, const std::vector<GsuPixel>& pixels) {
  GsuChip c;
  set_screen(c, s, por);
  c.load(plot_program(pixels));
  c.start();
  c.finish();
  return c.ram;
}

TEST(GsuPlot, RandomPixelsMatchTheReference) {
  struct Case {
    unsigned planes, height;
    bool sprite;
  } cases[] = {
      {2, 0, false}, {2, 1, false}, {2, 2, false}, {2, 0, true}, {4, 0, false}, {4, 1, false}, {4, 2, false},
      {4, 3, false}, {4, 1, true},  {8, 0, false}, {8, 1, false}, {8, 2, false}, {8, 0, true},
  };
  std::mt19937 rng(171);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.planes << " planes, height " << k.height << (k.sprite ? ", sprite order" : ""));
    const GsuScreen s{k.planes, k.height, k.sprite, 2};
    const unsigned lines = (k.sprite || k.height == 3) ? 256 : 128 + 32 * k.height;
    std::vector<GsuPixel> pixels;
    for (int i = 0; i < 100; i++)
      pixels.push_back({(uint8_t)rng(), (uint8_t)(rng() % lines), (uint8_t)rng()});
    // A whole row and a run across a character edge, with repeats.
    const uint8_t y = (uint8_t)(rng() % lines);
    for (uint8_t x = 16; x < 24; x++) pixels.push_back({x, y, (uint8_t)rng()});
    for (uint8_t x = 61; x < 70; x++) pixels.push_back({x, (uint8_t)(y ^ 1), (uint8_t)rng()});
    pixels.push_back({62, (uint8_t)(y ^ 1), 0x5F});
    GsuChip fresh;
    std::vector<uint8_t> want = fresh.ram;
    gsu_reference_plot(want, s, pixels);
    EXPECT_TRUE(plotted(s, 0x01, pixels) == want);
  }
}

TEST(GsuPlot, DitherPicksTheNibbleByXorOfXAndY) {
  const GsuScreen s{4, 0, false, 0};
  const std::vector<GsuPixel> pixels = {{0, 0, 0x5A}, {1, 0, 0x5A}, {1, 1, 0x5A}, {2, 1, 0x5A}};
  GsuChip fresh;
  std::vector<uint8_t> want = fresh.ram;
  gsu_reference_plot(want, s, {{0, 0, 0xA}, {1, 0, 0x5}, {1, 1, 0xA}, {2, 1, 0x5}});
  EXPECT_TRUE(plotted(s, 0x02, pixels) == want);
}

TEST(GsuPlot, Transparency) {
  struct Case {
    uint8_t depth, por, colour;
    bool drawn;
  } cases[] = {
      {1, 0x00, 0x00, false}, {1, 0x00, 0x30, false}, {1, 0x00, 0x03, true}, {1, 0x01, 0x00, true},
      {1, 0x01, 0x30, true},  {1, 0x08, 0x30, false}, {3, 0x00, 0x00, false}, {3, 0x00, 0x30, true},
      {3, 0x00, 0x03, true},  {3, 0x08, 0x30, false}, {3, 0x08, 0x03, true},  {3, 0x09, 0x00, true},
      {0, 0x00, 0x10, false}, {0, 0x00, 0x01, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << int(k.depth) << " por " << int(k.por) << " colour "
                                    << int(k.colour));
    GsuChip c;
    c.g->r.scmr = k.depth;
    c.g->r.por = k.por;
    c.g->r.colr = k.colour;
    c.g->r.r[1].value = 3;
    c.g->r.r[2].value = 4;
    gsu_ops[0x4C](c.g, 0x4C);
    EXPECT_EQ(c.g->r.pixel[0].mask != 0, k.drawn);
    EXPECT_EQ(c.reg(1), 4) << "R1 moves on either way";
  }
}

// Eight pixels of one row fill the primary cache; the eighth moves the row
// to the secondary without touching RAM, and a plot on another row writes
// it out, a whole row without reading.
TEST(GsuPlot, PixelCaches) {
  GsuChip c;
  c.g->r.scmr = 1;  // 4 bits per pixel
  c.g->r.colr = 7;
  const std::vector<uint8_t> before = c.ram;
  const int64_t budget = c.g->r.budget;
  for (uint16_t x = 0; x < 8; x++) {
    c.g->r.r[1].value = x;
    gsu_ops[0x4C](c.g, 0x4C);
    EXPECT_EQ(c.g->r.pixel[0].mask, x < 7 ? (uint8_t)(0xFF << (7 - x)) : 0) << x;
  }
  EXPECT_EQ(c.g->r.pixel[1].mask, 0xFF);
  EXPECT_EQ(c.g->r.pixel[1].key, 0);
  EXPECT_TRUE(c.ram == before);
  EXPECT_EQ(c.g->r.budget, budget) << "no RAM access yet";
  c.g->r.r[1].value = 0;
  c.g->r.r[2].value = 1;
  gsu_ops[0x4C](c.g, 0x4C);
  EXPECT_EQ(budget - c.g->r.budget, 4 * 6) << "one write per plane, no read";
  std::vector<uint8_t> want = before;
  gsu_reference_plot(want, {4, 0, false, 0}, {{0, 0, 7}, {1, 0, 7}, {2, 0, 7}, {3, 0, 7}, {4, 0, 7}, {5, 0, 7},
                                              {6, 0, 7}, {7, 0, 7}});
  EXPECT_TRUE(c.ram == want);

  // A partly filled row reads each plane before writing it.
  GsuChip d;
  d.g->r.scmr = 1;
  d.g->r.colr = 7;
  for (uint16_t y : {0, 1}) {
    d.g->r.r[1].value = 0;
    d.g->r.r[2].value = y;
    gsu_ops[0x4C](d.g, 0x4C);
  }
  const int64_t b = d.g->r.budget;
  d.g->r.r[1].value = 0;
  d.g->r.r[2].value = 2;
  gsu_ops[0x4C](d.g, 0x4C);
  EXPECT_EQ(b - d.g->r.budget, 4 * (6 + 6));
}

TEST(GsuPlot, RpixReadsWhatWasJustPlotted) {
  for (unsigned planes : {2u, 4u, 8u}) {
    SCOPED_TRACE(planes);
    GsuChip c;
    set_screen(c, {planes, 0, false, 0}, 0);
    c.load({"iwt r1,#10", "iwt r2,#20", "iwt r0,#$B3", "color", "plot", "dec r1", "to r5", "rpix", "stop"});
    c.start();
    c.finish();
    EXPECT_EQ(c.reg(5), 0xB3 & ((1u << planes) - 1));
  }
}

// Plots that land past banks $70-$71 are dropped.
TEST(GsuPlot, WritesOutsideTheRamBanksAreDropped) {
  GsuChip c;
  c.g->r.scmr = 3;    // 8 bits per pixel
  c.g->r.scbr = 0xFF; // the screen starts at $73:FC00
  c.g->r.colr = 0xFF;
  const std::vector<uint8_t> before = c.ram;
  for (uint16_t y : {0, 8}) {
    c.g->r.r[1].value = 0;
    c.g->r.r[2].value = y;
    gsu_ops[0x4C](c.g, 0x4C);
  }
  gsu_ops[0x4C](c.g, 0x4C);
  EXPECT_TRUE(c.ram == before);
}

}  // namespace
