// The helper layer: text helpers, the audio slider's words, the pad type
// choices and picture, the generate refusal texts, the toast and the
// netplay accessors over a fake service table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/netplay/netplay_service.h"
#include "launcher/pages/page_draws.h"
#include "launcher/ui/helpers.h"
#include "launcher/model/model_init.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/fakes/fake_netplay.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

struct ModelFree {
  void operator()(LauncherModel* m) const { std::free(m); }
};
using ModelPtr = std::unique_ptr<LauncherModel, ModelFree>;
ModelPtr new_model() { return ModelPtr(static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)))); }

TEST(LauncherHelpers, PortTexts) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"0", false},  {"65536", false}, {"", false},    {nullptr, false}, {"8a", false},  {"-1", false},
               {"65535", true}, {"080", true},   {"1", true},    {"7778", true},   {"00000", false},
               {"999999999999999999999", false}};
  for (const Case& c : cases) EXPECT_EQ(is_valid_port_text(c.text), c.ok) << (c.text ? c.text : "null");
}

TEST(LauncherHelpers, AudioBufferWordsAndIndexes) {
  struct Case {
    int value;
    const char* word;
    int index;
  } cases[] = {{70, "Recommended", 10},  {20, "Experimental / Unstable", 0}, {200, "More reserve", 32},
               {72, "More reserve", 10}, {19, "Experimental", 0},            {65, "Experimental", 9},
               {180, "More reserve", 32}, {181, "More reserve", 32}};
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_STREQ(qvx_audio_buffer_word(c.value, &index), c.word) << c.value;
    EXPECT_EQ(index, c.index) << c.value;
  }
}

TEST(LauncherHelpers, AudioSliderResetSetsSeventy) {
  KitFrame f;
  int32_t value = 200;
  ImVec2 reset_at;
  auto body = [&] {
    qvx_audio_buffer_slider("buffer", &value);
    reset_at = ImGui::GetItemRectMin();
  };
  f.frame(body);
  f.click(ImVec2(reset_at.x + 4, reset_at.y + 4), body);
  EXPECT_EQ(value, 70);
}

TEST(LauncherHelpers, SmallTextHelpers) {
  char buf[4];
  EXPECT_EQ(utf8_put_codepoint(0x41, buf), 1);
  EXPECT_EQ(utf8_put_codepoint(0xE9, buf), 2);
  EXPECT_EQ(std::string(buf, 2), "\xC3\xA9");
  EXPECT_EQ(utf8_put_codepoint(0x20AC, buf), 3);
  EXPECT_EQ(std::string(buf, 3), "\xE2\x82\xAC");
  EXPECT_EQ(utf8_put_codepoint(0x1F3AE, buf), 4);
  EXPECT_EQ(std::string(buf, 4), "\xF0\x9F\x8E\xAE");
  EXPECT_STREQ(path_basename("C:\\roms/a\\game.sfc"), "game.sfc");
  EXPECT_STREQ(path_basename("game.sfc"), "game.sfc");
  EXPECT_STREQ(path_basename("cards/"), "");
  EXPECT_EQ(ascii_lower("AbC\xC3\x89"), "abc\xC3\x89");
  EXPECT_TRUE(contains_nocase("Super Game", "GAME"));
  EXPECT_FALSE(contains_nocase("Super Game", ""));
  EXPECT_FALSE(contains_nocase(nullptr, "a"));
  EXPECT_FALSE(contains_nocase("Super", "superb"));
  char out[64];
  format_address_choice(out, sizeof out, "192.168.1.5", "Wi-Fi");
  EXPECT_STREQ(out, "Wi-Fi (192.168.1.5)");
  format_address_choice(out, sizeof out, "192.168.1.5", "");
  EXPECT_STREQ(out, "192.168.1.5");
}

bool starts_mid_character(const char* out) {
  // After the leading "…" the first byte must start a character.
  return std::strncmp(out, "\xE2\x80\xA6", 3) == 0 && ((unsigned char)out[3] & 0xC0) == 0x80;
}

// The host's own game-file list wins over the descriptor's patterns.
TEST(LauncherHelpers, GameFileFiltersFromTheHostListElseTheDescriptor) {
  static const char* const kHost[] = {"*.sfc", "*.zip"};
  static const char* const kSystem[] = {"*.smc"};
  SystemDescriptor system{};
  system.file_patterns = kSystem;
  system.file_pattern_count = 1;
  system.file_type_label = "SNES ROM";
  auto model = std::unique_ptr<LauncherModel, decltype(&std::free)>(
      static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel))), &std::free);
  struct Case {
    const char* name;
    int host_count;
    bool with_model, with_system;
    const char* const* patterns;
    int count;
    const char* label;
  };
  const Case cases[] = {
      {"host list", 2, true, true, kHost, 2, "Host files"},
      {"empty host list", 0, true, true, kSystem, 1, "SNES ROM"},
      {"no model", 2, false, true, kSystem, 1, "SNES ROM"},
      {"host list without a descriptor", 2, true, false, kHost, 2, "Host files"},
      {"nothing", 0, true, false, nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model->file_filters = kHost;
    model->file_filter_count = c.host_count;
    model->file_filter_label = "Host files";
    FileFilterList f{kSystem, 9, "stale"};
    launcher_game_file_filters(&f, c.with_model ? model.get() : nullptr, c.with_system ? &system : nullptr);
    EXPECT_EQ(f.patterns, c.patterns);
    EXPECT_EQ(f.count, c.count);
    EXPECT_EQ(f.label, c.label);
  }
  launcher_game_file_filters(nullptr, model.get(), &system);
}

// A path typed relative to the working folder and made absolute by the
// host reads without its ".." and "." parts; nothing is looked up on disk.
TEST(LauncherHelpers, ShownPathsAreLexicallyNormal) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"/work/main/../roms/game.sfc", "/work/roms/game.sfc"},
      {"/work/main/./game.sfc", "/work/main/game.sfc"},
      {"/work//main///game.sfc", "/work/main/game.sfc"},
      {"/work/main/../../../game.sfc", "/game.sfc"},
      {"../game.sfc", "../game.sfc"},
      {"roms/old/../game.sfc", "roms/game.sfc"},
      {"/no/such/folder/../game.sfc", "/no/such/game.sfc"},
      {"game.sfc", "game.sfc"},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(launcher_shown_path(c.path), c.shown) << (c.path ? c.path : "null");
}

TEST(LauncherHelpers, LeftEllipsisCutsOnlyAtCharacterStarts) {
  KitFrame f;
  f.frame([] {
    char out[1024];
    const float dots = ImGui::CalcTextSize("\xE2\x80\xA6").x;
    EXPECT_STREQ(qvx_ellipsize_left("/roms/game.sfc", out, sizeof out, dots - 1), "\xE2\x80\xA6");
    const char* path = "/home/user/Roms/Pok\xC3\xA9mon/Game.sfc";
    const float full = ImGui::CalcTextSize(path).x;
    EXPECT_STREQ(qvx_ellipsize_left(path, out, sizeof out, full), path);
    for (float w = 0; w < full; w += 0.5f) {
      qvx_ellipsize_left(path, out, sizeof out, w);
      ASSERT_FALSE(starts_mid_character(out)) << "width " << w << " cut inside \xC3\xA9";
      if (std::strlen(out) > 3) {
        const std::string tail(out + 3);
        EXPECT_EQ(std::string(path).substr(std::strlen(path) - tail.size()), tail);
        EXPECT_LE(ImGui::CalcTextSize(out).x, w);
      }
    }
    // The candidates are built in a 320-byte work buffer.
    const std::string long_path(1000, 'a');
    qvx_ellipsize_left(long_path.c_str(), out, sizeof out, ImGui::CalcTextSize(long_path.c_str()).x / 2);
    EXPECT_EQ(std::strlen(out), 319u);
    char small[10];
    qvx_ellipsize_left(long_path.c_str(), small, sizeof small, 100000.0f);
    EXPECT_EQ(std::strlen(small), 9u) << "cut to the capacity";
    char tiny[3];
    qvx_ellipsize_left(path, tiny, sizeof tiny, 1.0f);
    EXPECT_STREQ(tiny, "") << "the dots do not fit two bytes and are never split";
  });
}

const PadTypeProfile kEightPads[8] = {{1, "Analog", 16}, {2, "D-Pad", 14}, {4, "A", 1}, {5, "B", 1},
                                      {6, "C", 1},       {7, "D", 1},      {8, "E", 1}, {9, "F", 1}};
const PadTypeProfile kTwoPads[2] = {{1, "Analog", 16}, {2, "D-Pad", 14}};

TEST(LauncherHelpers, PadTypeChoices) {
  ModelPtr m = new_model();
  SystemDescriptor d{};
  d.id = "psx";
  m->system = &d;
  m->negcon_offered = 1;
  LauncherPadChoice out[8];
  d.pad_types = kEightPads;
  d.pad_type_count = 8;
  ASSERT_EQ(launcher_pad_type_choices(m.get(), out), 8);
  for (const LauncherPadChoice& c : out) EXPECT_STRNE(c.label, "NeGcon");
  d.pad_types = kTwoPads;
  d.pad_type_count = 2;
  ASSERT_EQ(launcher_pad_type_choices(m.get(), out), 3);
  EXPECT_EQ(out[2].id, 3);
  EXPECT_STREQ(out[2].label, "NeGcon");
  d.pad_types = nullptr;
  d.pad_type_count = 0;
  ASSERT_EQ(launcher_pad_type_choices(m.get(), out), 3);
  EXPECT_STREQ(out[0].label, "Analog");
  EXPECT_STREQ(out[1].label, "D-Pad");
  d.id = "snes";
  EXPECT_EQ(launcher_pad_type_choices(m.get(), out), 2) << "no neGcon outside the PlayStation";
}

TEST(LauncherHelpers, PlayerPadPictureRules) {
  const UiTexture plain{1, 8, 8}, analog{2, 8, 8}, digital{3, 8, 8};
  struct Case {
    bool descriptor;
    const char* analog_name;
    bool listed;
    int source;
    int pad_type;
    const UiTexture* want;
  } cases[] = {
      {false, nullptr, false, 2, 1, &plain},
      {true, nullptr, true, 2, 2, &plain},
      {true, "", true, 2, 2, &plain},
      {true, "pad_analog.tga", false, LAUNCHER_SOURCE_KEYBOARD, 1, &digital},
      {true, "pad_analog.tga", true, LAUNCHER_SOURCE_KEYBOARD, 1, &analog},
      {true, "pad_analog.tga", true, LAUNCHER_SOURCE_GAMEPAD, 2, &digital},
      {true, "pad_analog.tga", false, LAUNCHER_SOURCE_GAMEPAD, 1, &analog},
      {true, "pad_analog.tga", false, LAUNCHER_SOURCE_GAMEPAD, 0, &analog},
  };
  for (const Case& c : cases) {
    ModelPtr m = new_model();
    SystemDescriptor d{};
    d.pad_picture_analog = c.analog_name;
    if (c.listed) {
      d.pad_types = kTwoPads;
      d.pad_type_count = 2;
    }
    m->system = c.descriptor ? &d : nullptr;
    m->settings.input_source[7] = c.source;
    m->settings.pad_type[7] = c.pad_type;
    EXPECT_EQ(launcher_player_pad_picture(m.get(), 9, &plain, &analog, &digital), c.want)
        << "source " << c.source << " pad " << c.pad_type << " (player 9 is player 8)";
  }
}

TEST(LauncherHelpers, GenerateRefusalTexts) {
  EXPECT_STREQ(launcher_generate_blocked_reason(nullptr), "Generate is unavailable.");
  ModelPtr m = new_model();
  EXPECT_STREQ(launcher_generate_blocked_reason(m.get()),
               "Generate is unavailable (project/SDK not found).\nLaunch from Quenmere Launcher, or run the game from "
               "its source tree (src/current).");
  m->build_hook = [](const char*, char*, size_t, char*, size_t, LauncherProgressFn, void*) -> int32_t { return 0; };
  EXPECT_STREQ(launcher_generate_blocked_reason(m.get()), "Select a disc image first");
  m->game_image_chosen = 1;
  EXPECT_STREQ(launcher_generate_blocked_reason(m.get()), "Select a disc image first") << "chosen but no path";
  std::strcpy(m->game_image_path, "/discs/game.cue");
  EXPECT_STREQ(launcher_generate_blocked_reason(m.get()), "Generate is unavailable.");
}

TEST(LauncherHelpers, ToastShowsForEightSecondsOfGuiTime) {
  KitFrame f;
  f.frame([] { qvx_show_toast(std::string(300, 'x').c_str()); });
  EXPECT_EQ(std::strlen(qvx_toast_text()), 199u);
  f.frame([] { EXPECT_TRUE(qvx_toast_visible()); });
  ImGui::GetIO().DeltaTime = 7.5f;
  f.frame([] { EXPECT_TRUE(qvx_toast_visible()); });
  ImGui::GetIO().DeltaTime = 1.0f;
  f.frame([] { EXPECT_FALSE(qvx_toast_visible()) << "past its expiry"; });
  EXPECT_STRNE(qvx_toast_text(), "") << "the text stays; only the clock hides it";
}

TEST(LauncherHelpers, IdentityAndSolarPagesFollowTheHostsOffers) {
  EXPECT_FALSE(launcher_page_identity_visible(nullptr));
  EXPECT_FALSE(launcher_page_solar_visible(nullptr));
  for (int offered = 0; offered < 4; ++offered) {
    FakeHost host;
    fake_host_playstation(host);
    host.config.online_identity_offered = offered & 1;
    host.config.solar_sensor_offered = (offered >> 1) & 1;
    LauncherModel* m = launcher_model_new();
    launcher_model_init(m, nullptr, host.get(), nullptr);
    EXPECT_EQ(launcher_page_identity_visible(m), (offered & 1) != 0) << offered;
    EXPECT_EQ(launcher_page_solar_visible(m), (offered & 2) != 0) << offered;
    launcher_model_free(m);
  }
}

TEST(LauncherHelpers, PlayStationNetplayCardState) {
  SystemDescriptor psx{}, snes{};
  psx.id = "psx";
  snes.id = "snes";
  struct Case {
    const SystemDescriptor* system;
    int enabled;
    const char* path;
    uint8_t valid, formatted;
    int want;
  } cases[] = {
      {&snes, 1, "/cards/a.mcd", 1, 1, -1}, {nullptr, 1, "", 0, 0, -1},      {&psx, 0, "/cards/a.mcd", 1, 1, 0},
      {&psx, 1, "/cards/a.mcd", 1, 0, 0},   {&psx, 1, "/cards/a.mcd", 1, 1, 1}, {&psx, 1, "/cards/a.mcd", 0, 0, 1},
      {&psx, 1, "", 1, 0, 1},
  };
  for (const Case& c : cases) {
    ModelPtr m = new_model();
    m->system = c.system;
    m->settings.host_card_enabled[0] = c.enabled;
    std::strcpy(m->settings.memory_card_path[0], c.path);
    m->card_usage_valid[0] = c.valid;
    m->card_usage_known[0] = c.formatted;
    EXPECT_EQ(launcher_psx_netplay_card_state(m.get()), c.want) << c.enabled << c.path << (int)c.valid << (int)c.formatted;
  }
}

// A fake service whose members and local addresses the tests script.
struct Net {
  FakeNetplay fake;
  struct Member {
    int32_t seat;
    std::string name;
    int32_t rtt, local;
  };
  std::vector<Member> members;
  std::vector<std::pair<std::string, std::string>> addresses;
  std::string primary;
  int slot17_calls = 0;
  static Net* self(void* u) { return *static_cast<Net**>(u); }
  Net* me = this;

  Net() {
    fake.slots[0] = &me;
    fake.set(18, +[](void* u) -> int32_t { return (int32_t)self(u)->members.size(); });
    fake.set(19, +[](void* u, int32_t i, void* rec) -> int32_t {
      Net* n = self(u);
      if (i < 0 || i >= (int)n->members.size()) return 0;
      unsigned char* r = static_cast<unsigned char*>(rec);
      const Member& mem = n->members[i];
      std::memcpy(r, &mem.seat, 4);
      std::memcpy(r + 4, mem.name.c_str(), mem.name.size() + 1);
      std::memcpy(r + 116, &mem.rtt, 4);
      std::memcpy(r + 120, &mem.local, 4);
      return 1;
    });
    fake.set(17, +[](void* u) -> int32_t { return ++self(u)->slot17_calls, 0; });
    fake.set(7, +[](void*) -> const char* { return "Default"; });
  }
  void offer_addresses() {
    fake.set(28, +[](void* u, int32_t i, void* rec) -> int32_t {
      Net* n = self(u);
      if (i < 0 || i >= (int)n->addresses.size()) return 0;
      char* r = static_cast<char*>(rec);
      std::strncpy(r, n->addresses[i].first.c_str(), 63);
      std::strncpy(r + 64, n->addresses[i].second.c_str(), 63);
      return 1;
    });
  }
  void offer_primary() {
    fake.set(11, +[](void* u, char* buf, size_t size) -> int32_t {
      std::snprintf(buf, size, "%s", self(u)->primary.c_str());
      return 1;
    });
  }
  void attach(LauncherModel* m) {
    m->netplay_offered = 1;
    m->netplay_service = fake.table();
  }
};

TEST(LauncherNetplayAccessors, ServiceOnlyWhenNetplayIsOn) {
  ModelPtr m = new_model();
  Net net;
  EXPECT_EQ(launcher_netplay_service(nullptr), nullptr);
  m->netplay_service = net.fake.table();
  EXPECT_EQ(launcher_netplay_service(m.get()), nullptr);
  m->netplay_offered = 1;
  EXPECT_EQ(launcher_netplay_service(m.get()), m->netplay_service);
  EXPECT_FALSE(launcher_netplay_in_lobby(m.get()));
  m->netplay_front.in_lobby = 1;
  EXPECT_TRUE(launcher_netplay_in_lobby(m.get())) << "the model's flag without an in-lobby operation";
}

TEST(LauncherNetplayAccessors, LocalAddressesAreListedOnceAndAVanishedChoiceFallsBack) {
  ModelPtr m = new_model();
  Net net;
  net.addresses = {{"192.168.1.5", "Wi-Fi"}, {"", "empty"}, {"192.168.1.5", "again"}, {"10.0.0.2", ""}};
  net.offer_addresses();
  net.attach(m.get());
  std::strcpy(m->host_address_choice, "172.16.0.9");
  launcher_netplay_refresh_addresses(m.get());
  const LauncherNetplayFront& f = m->netplay_front;
  ASSERT_EQ(f.local_address_count, 2);
  EXPECT_STREQ(f.local_addresses[0], "192.168.1.5");
  EXPECT_STREQ(f.local_addresses[0] + 64, "Wi-Fi");
  EXPECT_STREQ(f.local_addresses[1], "10.0.0.2");
  EXPECT_STREQ(m->host_address_choice, "192.168.1.5");
  EXPECT_STREQ(f.host_address, "192.168.1.5");
  std::strcpy(m->host_address_choice, "10.0.0.2");
  launcher_netplay_refresh_addresses(m.get());
  EXPECT_STREQ(f.host_address, "10.0.0.2") << "a choice still listed stays";

  // Without a list: the primary address, else "Unavailable".
  ModelPtr p = new_model();
  Net only;
  only.primary = "192.168.7.7";
  only.offer_primary();
  only.attach(p.get());
  launcher_netplay_refresh_addresses(p.get());
  ASSERT_EQ(p->netplay_front.local_address_count, 1);
  EXPECT_STREQ(p->netplay_front.local_addresses[0] + 64, "Local network");
  only.primary = "";
  std::strcpy(p->host_address_choice, "kept");
  launcher_netplay_refresh_addresses(p.get());
  EXPECT_EQ(p->netplay_front.local_address_count, 0);
  EXPECT_STREQ(p->netplay_front.host_address, "Unavailable");
  EXPECT_STREQ(p->host_address_choice, "kept");
}

TEST(LauncherNetplayAccessors, LocalSeat) {
  struct Case {
    const char* what;
    std::vector<Net::Member> members;
    const char* player_name;
    int seat;
    int slot17_calls;
  } cases[] = {
      {"a local member", {{0, "Bo", 30, 0}, {3, "Ada", 0, 1}}, "", 3, 0},
      {"a local member without a seat", {{0, "Bo", 30, 0}, {1, "Cy", 0, 0}, {-1, "Ada", 0, 1}}, "", 2, 0},
      {"a name match", {{0, "Bo", 30, 0}, {5, "Ada", 0, 0}}, "Ada", 5, 0},
      {"the default name", {{0, "Bo", 30, 0}, {6, "Default", 0, 0}}, "", 6, 0},
      {"nobody", {{0, "Bo", 30, 0}}, "Ada", 0, 1},
  };
  for (const Case& c : cases) {
    ModelPtr m = new_model();
    Net net;
    net.members = c.members;
    net.attach(m.get());
    std::strcpy(m->player_name, c.player_name);
    EXPECT_EQ(launcher_netplay_local_seat(m.get()), c.seat) << c.what;
    EXPECT_EQ(net.slot17_calls, c.slot17_calls) << c.what;
  }
  ModelPtr m = new_model();
  EXPECT_EQ(launcher_netplay_local_seat(m.get()), 0);
}

TEST(LauncherNetplayAccessors, PeerRoundTripAndDisplayName) {
  ModelPtr m = new_model();
  Net net;
  net.members = {{0, "Me", 999, 1}, {1, "Bo", 42, 0}, {2, "Cy", 77, 0}};
  net.attach(m.get());
  EXPECT_EQ(launcher_netplay_max_peer_rtt(m.get(), launcher_netplay_service(m.get())), 77) << "the local member's time is not a peer's";
  std::strcpy(m->player_name, "Ada");
  EXPECT_STREQ(launcher_netplay_display_name(m.get()), "Ada");
  net.fake.set(92, +[](void*) -> int32_t { return 2; });
  net.fake.set(93, +[](void*) -> const char* { return "ada@online"; });
  net.attach(m.get());
  EXPECT_TRUE(launcher_netplay_signed_in(m.get()));
  EXPECT_STREQ(launcher_netplay_display_name(m.get()), "ada@online");
  launcher_open_player_name_editor(m.get());
  EXPECT_STREQ(m->netplay_front.name_editor_text, "ada@online");
  EXPECT_EQ(m->player_name_open, 1);
}

TEST(LauncherNetplayAccessors, ConnectSetsTheStatusAndAutomatchReportsRefusals) {
  ModelPtr m = new_model();
  static int connects = 0;
  Net net;
  net.fake.set(3, +[](void*) { ++connects; });
  net.fake.set(104, +[](void*, const char* queue) -> int32_t { return std::strcmp(queue, "ranked") == 0; });
  net.attach(m.get());
  launcher_netplay_connect(m.get());
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(m->netplay_front.lobby_list_requested, 1);
  EXPECT_STREQ(m->netplay_status, "Connecting to lobby server\xE2\x80\xA6");
  launcher_netplay_join_automatch(m.get(), "ranked");
  EXPECT_STREQ(m->netplay_status, "Could not join the automatch queue.");
  launcher_netplay_join_automatch(m.get(), nullptr);
  EXPECT_STREQ(m->netplay_status, "");
  m->selected_lobby = 4;
  m->netplay_front.network_mode = 1;
  launcher_netplay_refresh_lobbies(m.get());
  EXPECT_EQ(m->selected_lobby, -1);
  EXPECT_EQ(connects, 1) << "LAN mode rescans instead of connecting";
}

}  // namespace
