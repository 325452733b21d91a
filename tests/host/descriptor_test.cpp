/*
 * Checks how a title's descriptor is validated, how the identity values are derived from it with
 * their fallbacks, and how the accessors read the installed descriptor. The tests start from the
 * smallest descriptor that passes validation and change a few fields at a time. Installing keeps a
 * pointer, not a copy: the last test edits its local descriptor after the install and sees the
 * accessors follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/base/game_descriptor.h"

namespace {

int g_ops;  // stands in for the title's operations

GameDescriptor base() {
  GameDescriptor d{};
  d.display_name = "Vornhollow";
  // Validation needs a non-null pointer here. What it points to is an int, so nothing called in
  // these tests may read it as a GameOps.
  d.game_info = reinterpret_cast<const struct GameOps*>(&g_ops);
  return d;
}

TEST(Descriptor, ValidNeedsDisplayNameAndGameInfo) {
  GameDescriptor d = base();
  EXPECT_TRUE(host_descriptor_valid(&d));
  d.game_info = nullptr;
  EXPECT_FALSE(host_descriptor_valid(&d));
  d = base();
  d.display_name = nullptr;
  EXPECT_FALSE(host_descriptor_valid(&d));
  EXPECT_FALSE(host_descriptor_valid(nullptr));
  testing::internal::CaptureStderr();
  EXPECT_EQ(host_descriptor_check(&d), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "quillon_desktop_main: descriptor needs display_name and game_info\n");
  d = base();
  EXPECT_EQ(host_descriptor_check(&d), 0);
}

TEST(Descriptor, FieldRateDefaults) {
  // Pairs of input and expected rate. NaN has its own row because it fails every ordered
  // comparison, so a plain "rate <= 0" test would let it through.
  const double cases[][2] = {{0, HOST_DEFAULT_FIELD_RATE},
                             {-5, HOST_DEFAULT_FIELD_RATE},
                             {std::numeric_limits<double>::quiet_NaN(), HOST_DEFAULT_FIELD_RATE},
                             {50.0, 50.0}};
  for (const auto& c : cases) {
    GameDescriptor d = base();
    d.field_rate_hz = c[0];
    HostIdentity id;
    host_identity_derive(&d, &id);
    EXPECT_EQ(id.field_rate, c[1]) << c[0];
  }
}

TEST(Descriptor, DerivedTitlesSizesAndCounts) {
  GameDescriptor d = base();
  // 5 is out of range and becomes 0, not the nearest allowed count; the 3 set further down is
  // kept.
  d.game_action_count = 5;
  d.wide_picture = 1;
  d.picture_width = 288;
  HostIdentity id;
  host_identity_derive(&d, &id);
  EXPECT_STREQ(id.window_title, "Vornhollow (Recompiled)");
  EXPECT_STREQ(id.launcher_title, "Vornhollow \xE2\x80\x94 Launcher");
  EXPECT_STREQ(id.version, "dev");
  EXPECT_EQ(id.game_action_count, 0);
  EXPECT_EQ(id.picture_width, 288);
  EXPECT_EQ(id.picture_height, 224);
  // Half of what the picture has beyond 256 columns: (288 - 256) / 2 = 16.
  EXPECT_EQ(id.wide_margin, 16);
  EXPECT_EQ(id.wide, 1);
  d.window_title = "Own title";
  d.version = "0.1.0";
  d.game_action_count = 3;
  host_identity_derive(&d, &id);
  EXPECT_STREQ(id.window_title, "Own title");
  EXPECT_STREQ(id.version, "0.1.0");
  EXPECT_EQ(id.game_action_count, 3);
}

TEST(Descriptor, Accessors) {
  // Pairs of declared and reported players: below 2 reads as 2, above 8 as 8, and 5 passes
  // through.
  const int players[][2] = {{0, 2}, {1, 2}, {5, 5}, {12, 8}};
  for (const auto& p : players) {
    GameDescriptor d = base();
    d.player_count = p[0];
    host_descriptor_install(&d);
    EXPECT_EQ(host_player_count(), p[1]) << p[0];
  }
  GameDescriptor d = base();
  host_descriptor_install(&d);
  // Widths are scaled by 5/4: 256 gives 320 and 288 gives 360.
  EXPECT_EQ(host_window_unit_width(256), 320);
  EXPECT_EQ(host_window_unit_width(288), 360);
  EXPECT_EQ(host_window_unit_height(), 240);
  EXPECT_EQ(host_presentation_rate(60.0), 0.0);
  EXPECT_EQ(host_fields_per_picture(), 1);
  EXPECT_FALSE(host_telemetry_active());
  // Hook results are bounded too: a rate of -3 reads as 0, and 9 fields per picture as 4.
  d.presentation_rate = [](double) { return -3.0; };
  d.fields_per_picture = [] { return 9; };
  d.telemetry_sink = [](const HostTelemetryEvent*) {};
  EXPECT_EQ(host_presentation_rate(60.0), 0.0);
  EXPECT_EQ(host_fields_per_picture(), 4);
  EXPECT_TRUE(host_telemetry_active());
  // A sink alone turns telemetry on; this hook can still turn it off.
  d.telemetry_enabled = [] { return 0; };
  EXPECT_FALSE(host_telemetry_active());
  // Drops the pointer to the local descriptor before it goes out of scope, and shows the default
  // without one.
  host_descriptor_install(nullptr);
  EXPECT_EQ(host_player_count(), 2);
}

}  // namespace
