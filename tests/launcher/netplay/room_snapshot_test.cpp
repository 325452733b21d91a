// The room snapshot, this machine's file needs and a member's missing-file
// labels, over the fake service of a fake host and the fake mod provider.
#include "launcher/netplay/room_snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "launcher/model/gate.h"
#include "launcher/model/model_init.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_mod_provider.h"
#include "tests/launcher/fakes/fake_netplay_services.h"

namespace {

// Builds room snapshots from a scripted lobby and checks how seats, spectators, missing files and
// limits come out. SetUp scripts the fake service, puts its table into the host's configuration
// and then initialises the model from that host. A test changes the fake's fields or slots and
// calls build, which reads them anew. Building can also write to the model, as the stored player
// limit shows. Free lets a unique_ptr release the model through launcher_model_free.
struct Free {
  void operator()(LauncherModel* m) const { launcher_model_free(m); }
};

class RoomSnapshot : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    // These services are reached through a function and shared between tests, so the lobby_limit
    // one test sets would otherwise carry over to the next.
    fake_launcher_services() = FakeLauncherServices{};
    fake_host_snes(host_);
    net().script_lobby();
    // Both fields must be in place before launcher_model_init, which takes the service from the
    // host; the assertion below stops the test if netplay was not offered.
    host_.config.netplay_requested = 1;
    host_.config.netplay_service = net().table();
    m_.reset(launcher_model_new());
    launcher_model_init(m_.get(), nullptr, host_.get(), nullptr);
    ASSERT_NE(m_->netplay_offered, 0);
    // Describes a chosen and verified game image, so that the local player is ready and what a
    // test finds not ready comes from its own members.
    m_->has_expected_crc32 = 1;
    m_->game_image_chosen = 1;
    m_->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
    launcher_copy_text(m_->game_image_path, sizeof m_->game_image_path, "game.sfc");
    launcher_copy_text(m_->game_image_size_text, sizeof m_->game_image_size_text, "1.0 MiB");
    ASSERT_TRUE(launcher_can_play(m_.get()));
    m_->mod_provider = &mods_.table;
  }
  void TearDown() override {
    m_.reset();
    HostTempDir::TearDown();
  }
  FakeNetplay& net() { return host_.netplay; }
  NetplayRoomSnapshot build() {
    NetplayRoomSnapshot r;
    netplay_build_room_snapshot(m_.get(), net().table(), &r);
    return r;
  }
  // The model points into mods_ and was set up from host_, so it is declared last: members are
  // destroyed in reverse order. TearDown releases it earlier still.
  FakeHost host_;
  FakeModProvider mods_;
  std::unique_ptr<LauncherModel, Free> m_;
};

// Player seats must lie within the lobby size, so seat 9 of 8 is dropped. Spectators give their
// seat counted over the whole room and the base is taken off: 11 - 10 is spectator slot 1, while 9
// - 10 is below 0 and dropped.
TEST_F(RoomSnapshot, SeatsTakeTheirMembersAndDropTheRest) {
  net().lobby_size = 8;
  net().add_member(0, "Host").is_host = 1;
  net().add_member(3, "");
  net().add_member(9, "Far");
  net().spectators_on = 1;
  net().spectator_slots = 2;
  net().spectator_base = 10;
  net().add_member(9, "Early").spectator = 1;
  net().add_member(11, "Watcher").spectator = 1;
  const NetplayRoomSnapshot r = build();
  EXPECT_TRUE(r.seat_used[0]);
  EXPECT_FALSE(r.seat_used[3]) << "an empty name leaves the seat unused";
  EXPECT_EQ(r.seated, 1);
  EXPECT_EQ(r.spectator_slots, 2);
  EXPECT_EQ(r.spectator_base, 10);
  EXPECT_FALSE(r.spectator_used[0]) << "below the first spectator seat: dropped";
  EXPECT_TRUE(r.spectator_used[1]);
  EXPECT_STREQ(r.spectators[1].name, "Watcher");
  for (int i = 0; i < NETPLAY_ROOM_SEATS; ++i) EXPECT_STRNE(r.seats[i].name, "Far");
}

TEST_F(RoomSnapshot, ASpectatorBaseOfZeroGivesNoSpectatorSlots) {
  net().spectators_on = 1;
  net().spectator_slots = 3;
  net().spectator_base = 0;
  // With a base of 0 this member would land in slot 0, so the check below shows that the base rule
  // comes before the announced 3 slots.
  net().add_member(0, "Watcher").spectator = 1;
  const NetplayRoomSnapshot r = build();
  EXPECT_EQ(r.spectator_slots, 0);
  EXPECT_FALSE(r.spectator_used[0]);
}

// Guests are sorted by two separate counts. Mods lacks mods and Idle has not readied up, which
// gives 2 not ready; Files only lacks a file and is counted under missing_files instead.
TEST_F(RoomSnapshot, ReadinessAndMissingFilesOfTheGuests) {
  NetplayMember& host = net().add_member(0, "Host", false);
  host.is_host = 1;
  host.missing_mods = 3;  // whatever the host's flags, it is never waited for
  net().add_member(1, "Mods").missing_mods = 2;
  NetplayMember& files = net().add_member(2, "Files");
  files.missing_files = 1;
  std::snprintf(files.missing_list, sizeof files.missing_list, "%s", "fake.pkg/hd");
  net().add_member(3, "Idle", false);
  const NetplayRoomSnapshot r = build();
  EXPECT_EQ(r.seated, 4);
  EXPECT_EQ(r.not_ready, 2);
  EXPECT_STREQ(r.not_ready_names, "Mods, Idle");
  EXPECT_EQ(r.missing_files, 1);
  EXPECT_STREQ(r.missing_files_text, "Files (Texture pack)");
  EXPECT_TRUE(r.host == 0 && r.local_not_ready == 0);
}

// Items are split at ';' and need a '/' to count, so "fake.pkg/hd;;broken" yields one label. Two
// items with the same feature id also give "Texture pack" just once. Without a provider there are
// no labels to look up, and the feature id is shown.
TEST_F(RoomSnapshot, MissingFilesTextTakesOnlyWellFormedItems) {
  struct Case {
    const char* list;
    const char* labels;
  } cases[] = {
      {"fake.pkg/hd;;broken", "Texture pack"},
      {"fake.pkg/widescreen", "widescreen"},  // no required resource: the feature id stands for it
      {"fake.pkg/hd;other/hd", "Texture pack"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(netplay_missing_files_text(m_.get(), c.list), c.labels) << c.list;
  m_->mod_provider = nullptr;
  EXPECT_EQ(netplay_missing_files_text(m_.get(), "fake.pkg/hd"), "hd");
}

TEST_F(RoomSnapshot, LocalFileNeedsAreTheUnchosenRequiredFilesOnce) {
  // The empty piece is skipped and the second hd merged with the first, which leaves one need.
  net().add_lobby_mod("fake.pkg", "Fake", true, "hd,,hd");
  net().add_lobby_mod("absent.pkg", "Absent", false, "hd");
  net().add_lobby_mod("bare.pkg", "Bare", true, "");
  const std::vector<LobbyFileNeed> needs = netplay_lobby_file_needs(m_.get(), net().table());
  ASSERT_EQ(needs.size(), 1u);
  EXPECT_EQ(needs[0].mod_id, "fake.pkg");
  EXPECT_EQ(needs[0].feature_id, "hd");
  EXPECT_STREQ(needs[0].resource.label, "Texture pack");
  const NetplayRoomSnapshot r = build();
  EXPECT_EQ(r.local_file_needs, 1);
  EXPECT_STREQ(r.local_file_needs_text, "Texture pack");
  mods_.find("hd")->resources[0].path = "/games/other.sfc";
  EXPECT_TRUE(netplay_lobby_file_needs(m_.get(), net().table()).empty());
}

// The service's limit comes first, then the model's, then the helper's. A service value of 1 is
// passed over, so the model's 3 holds. The result is kept within 2 and 8, but the model stores the
// service's value unclamped: 12 gives 8 players and a stored 12. The helper's value is not stored.
TEST_F(RoomSnapshot, MaxPlayersRules) {
  struct Case {
    bool slot;
    int32_t service, model, helper;
    int32_t players, stored;
  } cases[] = {
      {true, 5, 0, 6, 5, 5},   {true, 12, 0, 6, 8, 12}, {true, 1, 3, 6, 3, 3},
      {false, 0, 3, 6, 3, 3},  {false, 0, 0, 6, 6, 0},  {false, 0, 0, 1, 2, 0},
      {false, 0, 9, 6, 8, 9},
  };
  for (const Case& c : cases) {
    net().lobby_size = c.service;
    net().slots[36] = nullptr;
    // The plus sign turns the lambda into a plain function pointer, which it can be only without
    // captures; the fake arrives as u.
    if (c.slot) net().set(36, +[](void* u) -> int32_t { return static_cast<FakeNetplay*>(u)->lobby_size; });
    m_->lobby_player_limit = c.model;
    fake_launcher_services().lobby_limit = c.helper;
    const NetplayRoomSnapshot r = build();
    EXPECT_EQ(r.max_players, c.players) << c.slot << " " << c.service << " " << c.model;
    EXPECT_EQ(m_->lobby_player_limit, c.stored);
  }
}

// Four seats are needed whatever the kind. If slot 54 is there its answer decides, even a 0
// against kinds 1; kinds is consulted only without the slot.
TEST_F(RoomSnapshot, LinkedLayoutOnlyAboveThreeSeats) {
  struct Case {
    int32_t seats;
    bool kind_slot;
    int32_t kind, kinds;
    bool linked;
  } cases[] = {{4, true, 1, 0, true}, {3, true, 1, 1, false}, {4, true, 0, 1, false},
               {4, false, 0, 1, true}, {4, false, 0, 0, false}};
  for (const Case& c : cases) {
    net().lobby_size = c.seats;
    net().kind = c.kind;
    net().kinds = c.kinds;
    net().slots[54] = nullptr;
    if (c.kind_slot) net().set(54, +[](void* u) -> int32_t { return static_cast<FakeNetplay*>(u)->kind; });
    EXPECT_EQ(build().linked_layout != 0, c.linked) << c.seats << " " << c.kind_slot << " " << c.kind;
  }
}

TEST_F(RoomSnapshot, WithoutServiceOrSlotsTheRoomIsSmall) {
  NetplayRoomSnapshot r;
  netplay_build_room_snapshot(m_.get(), nullptr, &r);
  EXPECT_EQ(r.max_players, 2);
  // The braces set every slot to null, so this service answers nothing and each read has to cope
  // with an empty slot.
  NetplayService bare{};
  netplay_build_room_snapshot(m_.get(), &bare, &r);
  EXPECT_EQ(r.seated, 0);
  EXPECT_EQ(r.spectator_slots, 0);
  EXPECT_TRUE(netplay_lobby_file_needs(m_.get(), &bare).empty());
}

}  // namespace
