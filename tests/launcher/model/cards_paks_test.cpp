/*
 * Exercises the launcher model's rules for player counts and tabs, netplay lobby size, memory
 * cards and controller paks. A test builds a model around a system descriptor, writes the fields
 * that a host or the settings would fill, calls the launcher functions and checks what they return
 * and what they leave in the model. Fakes for the host, card service, pak checker and netplay
 * service supply scripted answers, and some keep a log that shows which calls were made and in
 * what order. State carries over from step to step within a test, so the order of the calls
 * matters, while separate tests build their own models.
 */
#include "launcher/model/cards_paks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "launcher/model/model_init.h"
#include "tests/scratch_folders.h"
#include "tests/launcher/fakes/fake_cards.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

// The model keeps the pointer rather than a copy, so the descriptor must stay alive while the
// model is used. Later edits to it are seen by the model, which the last pak test relies on.
ModelPtr model_for(const SystemDescriptor* system) {
  ModelPtr m = new_model();
  m->system = system;
  return m;
}

// Value initialisation zeroes the fields not set here, so nothing beyond memory cards is offered.
// The two slots are what launcher_card_slot_count reports until card_slot_limit lowers it.
SystemDescriptor descriptor(const char* id, int card_kind) {
  SystemDescriptor d{};
  d.id = id;
  d.memory_cards_offered = 1;
  d.card_kind = card_kind;
  d.card_slots = 2;
  return d;
}

// The two descriptors differ only in card_kind. With kind 2 the launcher writes the card file
// itself; with kind 3 card changes go through the memory card provider.
const SystemDescriptor kPsx = descriptor("psx", 2);
const SystemDescriptor kHostCards = descriptor("psx", 3);

// An empty result from the scratch helper falls back to /tmp, so the paths built from it stay
// absolute.
std::string temp_dir() {
  const std::string dir = scratch_folders::make("/tmp/cards_paks_XXXXXX");
  return dir.empty() ? "/tmp" : dir;
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next call looks at it.
void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(LauncherPlayers, MultitapGatesPlayStationPlayers) {
  auto m = model_for(&kPsx);
  m->player_slots = 4;
  EXPECT_TRUE(launcher_has_multitap(m.get()));
  EXPECT_EQ(launcher_player_count(m.get()), 2);
  launcher_toggle_multitap(m.get());
  EXPECT_EQ(launcher_player_count(m.get()), 4);
  // The index counts from zero, so 2 is valid only while four players are available. Switching the
  // multitap off cuts the count to 2 and must pull the selection back to 1, the last player left.
  m->selected_player = 2;  // player 3
  launcher_toggle_multitap(m.get());
  EXPECT_EQ(launcher_player_count(m.get()), 2);
  EXPECT_EQ(m->selected_player, 1);
  m->player_slots = 2;
  EXPECT_FALSE(launcher_has_multitap(m.get()));
  EXPECT_FALSE(launcher_has_multitap_analog(m.get()));
}

TEST(LauncherPlayers, CountAndTabsTable) {
  SystemDescriptor snes{};
  snes.id = "snes";
  // The last four columns are expected results, and a port of -1 means the tab does not exist.
  // Limit 12 is capped at 8 players. Mask 0b101 leaves ports 0 and 2, so tab 1 leads to port 2 and
  // tab 2 to nothing. A mask with a single port gives no tabs at all. Hidden tabs make the tab
  // count 0, yet the port lookup still answers.
  struct Case {
    int limit;
    uint32_t mask;
    bool hidden, second_player, special_source;
    int count, tabs, tab1_port, tab2_port;
  } cases[] = {
      {2, 0, false, false, false, 2, 2, 1, -1},
      {12, 0, false, false, false, 8, 8, 1, 2},
      {1, 0, false, false, false, 1, 0, -1, -1},
      {1, 0, false, true, false, 1, 0, -1, -1},
      {1, 0, false, true, true, 2, 2, 1, -1},  // a lone limit widened by the second local player
      {4, 0b101, false, false, false, 4, 2, 2, -1},
      {4, 0b100, false, false, false, 4, 0, -1, -1},
      {4, 0, true, false, false, 4, 0, 1, 2},
  };
  for (const Case& c : cases) {
    auto m = model_for(&snes);
    m->player_slots = c.limit;
    m->player_port_mask = c.mask;
    m->player_tabs_hidden = c.hidden;
    m->second_local_player_offered = c.second_player;
    // The second player's source has to be special as well as offered: with the offer alone a
    // limit of 1 stays at one player.
    if (c.special_source) m->settings.input_source[1] = LAUNCHER_SOURCE_SPECIAL_A;
    const std::string at = "limit " + std::to_string(c.limit) + " mask " + std::to_string(c.mask);
    EXPECT_EQ(launcher_player_count(m.get()), c.count) << at;
    EXPECT_EQ(launcher_player_tab_count(m.get()), c.tabs) << at;
    EXPECT_EQ(launcher_player_tab_port(m.get(), 1), c.tab1_port) << at;
    EXPECT_EQ(launcher_player_tab_port(m.get(), 2), c.tab2_port) << at;
  }
  auto m = model_for(&snes);
  m->player_slots = 4;
  m->player_port_mask = 0b101;
  EXPECT_EQ(launcher_player_tab_port(m.get(), 0), 0);
  // The stored tab is capped at 7, the highest of eight, not at the tabs now present. The getter
  // narrows it on reading, here to 1 because the mask leaves two tabs, so the raw field should not
  // be used as a tab index.
  launcher_select_player_tab(m.get(), 9);
  EXPECT_EQ(m->selected_player_tab, 7);
  EXPECT_EQ(launcher_selected_player_tab(m.get()), 1);
}

// Goes through the full creation and initialisation path with a host instead of filling fields by
// hand. The model is a raw pointer that must be freed here; EXPECT checks do not leave the test,
// so the free is reached even when one fails.
TEST(LauncherPlayers, ThisTitleHasTwoPlayersAndTwoTabs) {
  FakeHost host;
  fake_host_snes(host);
  LauncherModel* m = launcher_model_new();
  launcher_model_init(m, nullptr, host.get(), nullptr);
  EXPECT_EQ(launcher_player_count(m), 2);
  EXPECT_EQ(launcher_player_tab_count(m), 2);
  EXPECT_EQ(launcher_card_slot_count(m), 0);
  EXPECT_EQ(launcher_pak_port_count(m), 0);
  EXPECT_EQ(launcher_host_card_pending(m), -1);
  launcher_model_free(m);
}

TEST(LauncherPlayers, TabNoteAndStylus) {
  SystemDescriptor snes{};
  auto m = model_for(&snes);
  PlayerTabNote note{};
  note.tab_index = 1;
  note.note = "Microphone on this port";
  m->player_tab_note = &note;
  EXPECT_EQ(launcher_player_tab_note(m.get(), 1), &note);
  EXPECT_EQ(launcher_player_tab_note(m.get(), 0), nullptr);
  // An empty text counts as no note, even though the tab index still matches.
  note.note = "";
  EXPECT_EQ(launcher_player_tab_note(m.get(), 1), nullptr);
  m->virtual_stylus_offered = 1;
  EXPECT_TRUE(launcher_virtual_stylus_on(m.get()));  // 0 counts as on
  // The setting has three states: 0 is untouched and reads as on, -1 is off and 1 is on. Toggling
  // from 0 therefore has to give -1, and later toggles do not return to 0.
  launcher_toggle_virtual_stylus(m.get());
  EXPECT_EQ(m->settings.virtual_stylus, -1);
  launcher_toggle_virtual_stylus(m.get());
  EXPECT_EQ(m->settings.virtual_stylus, 1);
}

TEST(LauncherPlayers, NetplayLobbySize) {
  SystemDescriptor snes{};
  auto m = model_for(&snes);
  // Two is the floor, for a null model as well as for a system with a single player slot.
  EXPECT_EQ(launcher_netplay_max_players(nullptr, 0), 2);
  m->player_slots = 1;
  EXPECT_EQ(launcher_netplay_max_players(m.get(), 0), 2);
  m->player_slots = 5;
  EXPECT_EQ(launcher_netplay_max_players(m.get(), 0), 5);
  FakeNetplay service;
  m->netplay_service = service.table();
  EXPECT_EQ(launcher_netplay_max_players(m.get(), 0), 5);  // netplay not offered
  m->netplay_offered = 1;
  // With five player slots, an answer of 4 is used as it is and 12 is cut to 8. Answers of 1 and
  // -3 cannot form a lobby, so the slot count of 5 is used instead.
  struct {
    int32_t answer, expected;
  } cases[] = {{4, 4}, {12, 8}, {1, 5}, {-3, 5}};
  for (auto c : cases) {
    service.lobby_size = c.answer;
    EXPECT_EQ(launcher_netplay_max_players(m.get(), 1), c.expected) << c.answer;
  }
}

// Until a card's usage has been read, each slot shows a fixed mask of its own. A card just created
// shows 0 instead, and once card_usage_valid is set the real mask wins; 0x7FFF marks all 15 blocks
// as used.
TEST(LauncherCards, MasksOfUnreadCards) {
  auto m = model_for(&kPsx);
  EXPECT_EQ(launcher_card_block_mask(m.get(), 0), 0b100101);  // blocks 0, 2 and 5
  EXPECT_EQ(launcher_card_block_mask(m.get(), 1), 0b1001);    // blocks 0 and 3
  m->card_created[1] = 1;
  EXPECT_EQ(launcher_card_block_mask(m.get(), 1), 0);
  m->card_usage_valid[0] = 1;
  m->card_usage_mask[0] = 0x7FFF;
  EXPECT_EQ(launcher_card_block_mask(m.get(), 0), 0x7FFF);
  EXPECT_EQ(launcher_card_slot_count(m.get()), 2);
  // A limit of 0, as in a new model, leaves the descriptor's two slots in force.
  m->card_slot_limit = 1;
  EXPECT_EQ(launcher_card_slot_count(m.get()), 1);
}

TEST(LauncherCards, CreateWritesABlankCardAndAdoptsIt) {
  auto m = model_for(&kPsx);
  const std::string path = temp_dir() + "/new.mcd";
  launcher_create_card(m.get(), 1, path.c_str());
  EXPECT_STREQ(m->settings.memory_card_path[1], path.c_str());
  EXPECT_EQ(m->card_created[1], 1);
  EXPECT_EQ(m->settings.host_card_enabled[1], 1);
  EXPECT_EQ(launcher_card_block_mask(m.get(), 1), 0);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // A blank card is 128 KiB, that is 128 * 1024 = 131072 bytes.
  EXPECT_EQ(st.st_size, 131072);
  // A second creation on the same path keeps the slot as it was.
  launcher_set_card_path(m.get(), 1, "/elsewhere.mcd");
  // The file from the first call still exists, which makes this creation fail. The existing card
  // must be neither replaced nor resized, since it could hold saves.
  launcher_create_card(m.get(), 1, path.c_str());
  EXPECT_STREQ(m->settings.memory_card_path[1], "/elsewhere.mcd");
  EXPECT_EQ(m->card_created[1], 0);
  EXPECT_STREQ(m->card_message[1], "The memory card could not be created.");
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 131072);
}

// Each row breaks one condition and expects its message in the slot's card_message. Mode 0 sets an
// existing card and mode 1 creates one. The 512-byte path is one byte over the limit.
TEST(LauncherCards, HostCardRefusals) {
  struct Case {
    const char* name;
    int slot;
    int mode;
    std::string path;
    bool ingame, optional;
    int32_t set_answer;
    std::string host_message, expected;
  } cases[] = {
      {"no slot", 1, 0, "/a.mcd", false, true, 0, "", "Host memory-card paths are unavailable."},
      {"in game", 0, 0, "/a.mcd", true, true, 0, "", "Close the game before changing memory cards."},
      {"512 bytes", 0, 0, "/" + std::string(511, 'a'), false, true, 0, "", "The memory-card path is too long."},
      {"no create", 0, 1, "/a.mcd", false, false, 0, "", "Creating memory cards is unavailable."},
      {"empty create", 0, 1, "", false, true, 0, "", "Creating memory cards is unavailable."},
      {"refused", 0, 0, "/a.mcd", false, true, 5, "", "The host rejected this memory card."},
      {"refused with text", 0, 0, "/a.mcd", false, true, 5, "Card is locked.", "Card is locked."},
  };
  for (const Case& c : cases) {
    // For the "no slot" row the service has one slot, so index 1 lies just past the end.
    FakeCardService service(c.slot == 1 ? 1 : 2, c.optional);
    service.set_answer = c.set_answer;
    service.host_message = c.host_message;
    auto m = model_for(&kHostCards);
    m->memory_card_provider = &service.table;
    m->ingame_mode = c.ingame;
    // A known path is planted first, so that a refusal which still altered the slot would show up.
    std::strcpy(m->settings.memory_card_path[c.slot], "/kept.mcd");
    EXPECT_FALSE(launcher_set_host_card(m.get(), c.slot, c.path.c_str(), c.mode)) << c.name;
    EXPECT_EQ(m->card_message[c.slot], c.expected) << c.name;
    EXPECT_STREQ(m->settings.memory_card_path[c.slot], "/kept.mcd") << c.name;
  }
}

TEST(LauncherCards, HostCardPathLimitAndModes) {
  FakeCardService service;
  auto m = model_for(&kHostCards);
  m->memory_card_provider = &service.table;
  const std::string longest = "/" + std::string(510, 'b');  // 511 bytes
  EXPECT_TRUE(launcher_set_host_card(m.get(), 0, longest.c_str(), 0));
  EXPECT_EQ(m->settings.memory_card_path[0], longest);
  // Accepting a card reads its information at once, so the last log entry is a read and the block
  // counts are ready without a separate call.
  EXPECT_EQ(service.log.back(), "read 0 " + longest);
  EXPECT_EQ(m->card_info_ready[0], 1);
  EXPECT_EQ(m->card_info[0].used_blocks, 3);

  service.log.clear();
  // The service answers the open with a path of its own, and that path is the one set and stored,
  // not the one picked.
  EXPECT_TRUE(launcher_open_host_card(m.get(), 1, "/picked.mcd"));
  EXPECT_EQ(service.log[0], "open 1 /picked.mcd");
  EXPECT_EQ(service.log[1], "set 1 /cards/opened.mcd");
  EXPECT_STREQ(m->settings.memory_card_path[1], "/cards/opened.mcd");

  service.log.clear();
  launcher_create_card(m.get(), 0, "/made.mcd");
  EXPECT_EQ(service.log[0], "create 0 /made.mcd");
  EXPECT_STREQ(m->settings.memory_card_path[0], "/made.mcd");

  // Counts from the host are kept inside 0..total.
  service.info = LauncherCardInfo{1, -4, 9, "odd"};
  // The total of -4 is raised to 0, and the 9 used blocks are then held to that total, so both end
  // at 0.
  launcher_load_card_info(m.get(), 0);
  EXPECT_EQ(m->card_info[0].total_blocks, 0);
  EXPECT_EQ(m->card_info[0].used_blocks, 0);
  // A non-zero answer means the read failed, and the ready flag must then be down so that old
  // counts are not taken for current ones.
  service.read_answer = 1;
  launcher_load_card_info(m.get(), 0);
  EXPECT_EQ(m->card_info_ready[0], 0);
}

TEST(LauncherCards, DefaultCardIsPreparedForAnEmptySlot) {
  FakeCardService service;
  service.table.toggleable = 1;
  auto m = model_for(&kHostCards);
  m->memory_card_provider = &service.table;
  m->settings.host_card_enabled[0] = 1;
  // The slot is enabled but has no path, so loading its information first asks the service to
  // prepare a default card and adopts the path it gives.
  launcher_load_card_info(m.get(), 0);
  EXPECT_STREQ(m->settings.memory_card_path[0], "/cards/default.mcd");
  EXPECT_EQ(m->card_info_ready[0], 1);
  // The result is a slot index, with -1 for none, so 0 here means that slot 0 is pending.
  EXPECT_EQ(launcher_host_card_pending(m.get()), 0);  // status word 0
  // A disabled slot asks for nothing.
  launcher_load_card_info(m.get(), 1);
  EXPECT_TRUE(service.log.size() == 3u && service.log[0] == "prepare 0") << service.log.size();
  EXPECT_EQ(m->card_info_ready[1], 0);
  // A failed preparation reads as the card's text.
  service.prepare_answer = 1;
  // Toggling slot 1 on loads its card straight away. When the preparation fails, the slot stays
  // enabled and its information is still marked ready, because the text is what carries the
  // failure.
  launcher_toggle_host_card(m.get(), 1);
  EXPECT_EQ(m->settings.host_card_enabled[1], 1);
  EXPECT_EQ(m->card_info_ready[1], 1);
  EXPECT_STREQ(m->card_info[1].text, "The default memory card could not be prepared.");
  m->ingame_mode = 1;
  EXPECT_EQ(launcher_host_card_pending(m.get()), -1);
}

TEST(LauncherPaks, CartridgeAndSaveChoices) {
  const std::string dir = temp_dir();
  const std::string cart = dir + "/red.gb", save = dir + "/red.sav", other = dir + "/blue.gb";
  // The contents are dummies: the fake checker decides what is accepted, and the files only have
  // to exist and be readable.
  write_file(cart, "ROM");
  write_file(save, "S");
  write_file(other, "ROM");
  FakePakChecker checker;
  SystemDescriptor n64{};
  n64.id = "n64";
  n64.pak_ports_offered = 1;
  auto m = model_for(&n64);
  m->player_slots = 4;
  m->pak_port_count = 4;
  m->pak_checker = &checker.table;
  m->tpak_files_required = 1;
  EXPECT_EQ(launcher_pak_port_count(m.get()), 4);
  // The cartridge has to be set before the save, since choosing a cartridge clears the save path.
  launcher_set_tpak_cartridge(m.get(), 0, cart.c_str());
  launcher_set_tpak_save(m.get(), 0, save.c_str());
  EXPECT_TRUE(launcher_tpak_enabled(m.get(), 0));
  EXPECT_EQ(m->settings.pak_kind[0], 1);
  EXPECT_EQ(launcher_tpak_port_missing_files(m.get()), -1);
  EXPECT_EQ(checker.log.back(), cart + " " + save);
  // A new cartridge drops the save that belonged to the old one.
  launcher_set_tpak_cartridge(m.get(), 0, other.c_str());
  EXPECT_STREQ(m->settings.pak_save_path[0], "");
  // The function returns the first port found lacking, or -1 when none is, so 0 is a failure on
  // port 0. The new cartridge has no save, and files are required.
  EXPECT_EQ(launcher_tpak_port_missing_files(m.get()), 0);
  // Refused files are not stored.
  checker.refused_cartridge = cart;
  checker.message = "Not a Game Boy cartridge.";
  launcher_set_tpak_cartridge(m.get(), 0, cart.c_str());
  EXPECT_EQ(m->settings.pak_cartridge_path[0], other);
  EXPECT_STREQ(m->pak_message[0], "Not a Game Boy cartridge.");
  checker.refused_save = save;
  // With no text from the checker, the launcher falls back to its own general message.
  checker.message.clear();
  launcher_set_tpak_save(m.get(), 0, save.c_str());
  EXPECT_STREQ(m->settings.pak_save_path[0], "");
  EXPECT_STREQ(m->pak_message[0], "This file cannot be used here.");
  // A problem the checker reports blocks the port even with readable files.
  checker.refused_save.clear();
  launcher_set_tpak_save(m.get(), 0, save.c_str());
  EXPECT_EQ(launcher_tpak_port_missing_files(m.get()), -1);
  checker.cartridge_problem = 1;
  // The paths have not changed, so the port is refreshed to have the checker's new verdict taken
  // into the model.
  launcher_refresh_tpak_info(m.get(), 0);
  EXPECT_EQ(launcher_tpak_port_missing_files(m.get()), 0);
  // Clearing also disables the port, and a disabled port is not counted as missing files even
  // though files are required.
  launcher_clear_tpak(m.get(), 0);
  EXPECT_FALSE(launcher_tpak_enabled(m.get(), 0));
  EXPECT_EQ(launcher_tpak_port_missing_files(m.get()), -1);
}

TEST(LauncherPaks, ImposedAssignmentAndKinds) {
  SystemDescriptor n64{};
  n64.pak_ports_offered = 1;
  auto m = model_for(&n64);
  m->player_slots = 2;
  m->pak_port_count = 4;
  EXPECT_EQ(launcher_pak_override_ports(m.get()), 1);
  launcher_toggle_pak(m.get(), 1);
  EXPECT_EQ(m->settings.pak_kind[1], 1);
  // Choosing kind 0 is stored as -1, which keeps a deliberate "none" apart from a setting that was
  // never touched.
  launcher_set_pak_kind(m.get(), 1, 0);
  EXPECT_EQ(m->settings.pak_kind[1], -1);
  const int32_t kinds[2] = {1, 2};
  launcher_set_pak_override(m.get(), 2, kinds);
  EXPECT_EQ(launcher_pak_kind(m.get(), 1), 2);
  EXPECT_TRUE(launcher_tpak_enabled(m.get(), 0));
  // While an override is active, reads and changes go to the model's own copy of the kinds. The
  // user's setting stays at -1, and the constant array passed in is untouched.
  launcher_set_pak_kind(m.get(), 1, 1);
  EXPECT_EQ(m->pak_override_kinds[1], 1);
  EXPECT_EQ(m->settings.pak_kind[1], -1);
  // A count of 0 with a non-null array is still an override, one that imposes no ports. Only a
  // null array lifts it, after which the count is the smaller of 2 players and 4 ports.
  launcher_set_pak_override(m.get(), 0, kinds);
  EXPECT_EQ(launcher_pak_port_count(m.get()), 0);
  launcher_set_pak_override(m.get(), 0, nullptr);
  EXPECT_EQ(launcher_pak_port_count(m.get()), 2);
  // Without descriptor paks the host's port count limits the players.
  n64.pak_ports_offered = 0;
  m->pak_port_count = 1;
  EXPECT_EQ(launcher_pak_port_count(m.get()), 1);
}

}  // namespace
