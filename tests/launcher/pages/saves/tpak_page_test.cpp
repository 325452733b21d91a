// The Transfer Pak body headless: the library's name match, the ports it
// resets, Clear without a library, a refused library file's message, and
// the "tpak" page's visibility; then every saves-page draw over the SNES,
// no-host and richer fake models.
#include <cstring>
#include <string>
#include <vector>

#include "launcher/content/cartridge_provider.h"
#include "launcher/model/cards_paks.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/dashboard/device_pages.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/saves/memcard_slots.h"
#include "launcher/pages/saves/tpak_page.h"
#include "tests/launcher/fakes/fake_card_manager.h"
#include "tests/launcher/fakes/fake_cards.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/pages/saves/saves_fixture.h"

namespace {

// A library of named entries; set_cartridge_path accepts only the paths
// listed in `accepted`.
struct FakeLibrary {
  struct Item {
    std::string name, path;
    int verified;
  };
  std::vector<Item> items;
  // While accepted is empty, every path is refused, which is the state a refusal test wants.
  std::vector<std::string> accepted, log;
  std::string status_text;
  CartridgeProvider table{};

  // The callbacks are plain functions and find the object through table.user. The pointer is set
  // once, here, so a FakeLibrary must stay where it was built: in a copy, the table would still
  // lead to the first object.
  FakeLibrary() {
    table.user = this;
    table.get = +[](void* u, int32_t i, char* name, char* path, int32_t* verified) -> int32_t {
      auto* f = static_cast<FakeLibrary*>(u);
      // An index out of range, negative ones included, returns 0 and leaves the three outputs as
      // they were.
      if (i < 0 || i >= (int)f->items.size()) return 0;
      // The caller must pass buffers of at least 96 and 4096 bytes; longer texts are cut and still
      // terminated.
      std::snprintf(name, 96, "%s", f->items[(size_t)i].name.c_str());
      std::snprintf(path, 4096, "%s", f->items[(size_t)i].path.c_str());
      *verified = f->items[(size_t)i].verified;
      return 1;
    };
    // Notes the request in the log, then compares the path exactly with the accepted ones.
    // Accepting changes no item, so get still reports the old path and flag.
    table.set_cartridge_path = +[](void* u, int32_t i, const char* path) -> int32_t {
      auto* f = static_cast<FakeLibrary*>(u);
      f->log.push_back("set " + std::to_string(i) + " " + path);
      for (const std::string& a : f->accepted)
        if (a == path) return 1;
      return 0;
    };
    // The pointer leads into status_text and holds until that string is changed.
    table.status = +[](void* u) -> const char* { return static_cast<FakeLibrary*>(u)->status_text.c_str(); };
  }
  // Entries go in through here so that table.count stays equal to the number of items; the
  // library's users see that count and not the vector.
  void add(const char* name, const char* path, int verified) {
    items.push_back({name, path, verified});
    table.count = (int32_t)items.size();
  }
};

// A checker that identifies every cartridge as `name`.
struct NamingChecker {
  std::string name = "Name";
  // Copied into each result, so a test can have a cartridge that is identified by name and still
  // has a problem.
  uint32_t problem = 0;
  LauncherPakChecker table{};
  // As in the library, table.user points back at this object, so it must not be copied or moved
  // once in use.
  NamingChecker() {
    table.user = this;
    // Neither path is opened, so tests can name files such as "/gb/name.gb" that do not exist.
    table.check = +[](void* u, const char*, const char*, LauncherTpakInfo* info) -> int32_t {
      auto* f = static_cast<NamingChecker*>(u);
      TpakIdentification id{};
      std::snprintf(id.name, sizeof id.name, "%s", f->name.c_str());
      std::snprintf(id.title, sizeof id.title, "NAME GB");
      std::snprintf(id.id, sizeof id.id, "ABCD");
      id.picture = 2;
      // The identification travels as raw bytes in the detail field, so the reader must take it
      // out as the same struct.
      std::memcpy(info->detail, &id, sizeof id);
      info->cartridge_problem = f->problem;
      return 1;
    };
  }
};

// Fixture for an N64 model with two ports, each cartridge identified by checker_. The model holds
// bare pointers to checker_ and library_, which live as long as the test object.
class Tpak : public SavesPageTest {
 protected:
  void SetUp() override {
    SavesPageTest::SetUp();
    m->system = launcher_system_profile("n64");
    m->pak_port_count = 2;
    m->player_slots = 2;
    // In place before a test sets a cartridge, because setting one asks the checker for its name.
    m->pak_checker = &checker_.table;
  }
  std::function<void()> body() {
    // Draws port 0 alone, the one that the tests of the body fill.
    return [this] { pak_body_transfer(m, &theme, 0); };
  }
  NamingChecker checker_;
  FakeLibrary library_;
};

TEST_F(Tpak, ALibraryEntryWithARegionTagMatchesTheIdentifiedName) {
  // The checker says "Name" and the library "Name (USA)"; the match must look past the region in
  // brackets.
  library_.add("Name (USA)", "/gb/name.gb", 1);
  m->cartridge_library = &library_.table;
  launcher_set_tpak_cartridge(m, 0, "/gb/name.gb");
  ASSERT_TRUE(m->pak_info_valid[0]);
  EXPECT_TRUE(tpak_library_match(m, 0));
  frames(body());
  // Looked at after the draw, since drawing can itself empty a port, as the next test shows.
  EXPECT_STREQ(m->settings.pak_cartridge_path[0], "/gb/name.gb") << "a library cartridge stays";
  EXPECT_TRUE(shows("NAME GB  \xC2\xB7  ID ABCD"));
  checker_.name = "Other";
  // The checker's new name counts only after this refresh; until then the port keeps the result of
  // the earlier check.
  launcher_refresh_tpak_info(m, 0);
  EXPECT_FALSE(tpak_library_match(m, 0));
}

TEST_F(Tpak, ACartridgeWithAFirstProblemIsResetWhileALibraryExists) {
  library_.add("Name", "/gb/name.gb", 1);
  m->cartridge_library = &library_.table;
  checker_.problem = 1;
  launcher_set_tpak_cartridge(m, 0, "/gb/name.gb");
  // Setting the cartridge is not refused, so the path is there at first; it is the draw below that
  // takes it out.
  ASSERT_STREQ(m->settings.pak_cartridge_path[0], "/gb/name.gb");
  frames(body());
  EXPECT_STREQ(m->settings.pak_cartridge_path[0], "");
  // Kind 1 is the Transfer Pak: only the cartridge path is emptied, not the choice of pak.
  EXPECT_EQ(launcher_pak_kind(m, 0), 1) << "the port keeps its Transfer Pak";
  // With a library the text has a capital C; the body without one, tested next, says "No
  // cartridge".
  EXPECT_TRUE(shows("No Cartridge"));
}

TEST_F(Tpak, WithoutALibraryClearStaysOnWhileACartridgeOrASaveIsSet) {
  frames(body());
  EXPECT_TRUE(shows("No cartridge"));
  EXPECT_TRUE(disabled("Clear#0"));
  // Written straight into the settings, so that a save is set while no cartridge is.
  launcher_copy_text(m->settings.pak_save_path[0], sizeof m->settings.pak_save_path[0], "/gb/name.sav");
  frames(body());
  EXPECT_FALSE(disabled("Clear#0")) << "a save alone";
  launcher_set_tpak_cartridge(m, 0, "/gb/name.gb");
  // Emptied after the cartridge is set, so that Clear stays on because of the cartridge alone.
  m->settings.pak_save_path[0][0] = 0;
  frames(body());
  EXPECT_FALSE(disabled("Clear#0")) << "a cartridge alone";
  EXPECT_TRUE(shows("Name"));
  click("Clear#0");
  EXPECT_STREQ(m->settings.pak_cartridge_path[0], "");
  EXPECT_EQ(launcher_pak_kind(m, 0), 1);
}

TEST_F(Tpak, ARefusedLibraryFileGivesTheStatusOrTheDefaultText) {
  library_.add("Name (USA)", "", 0);
  m->cartridge_library = &library_.table;
  for (const char* status : {"Wrong checksum.", ""}) {
    library_.status_text = status;
    // Builds the function that the file picker would call with its answer; calling it directly
    // tests the answer without a dialog.
    const FilePickerResult done = completion_library_cartridge(m, 0, &library_.table, 0);
    done("/gb/wrong.gb");
    // The message is checked after a draw, so it must outlast the frame and not be wiped by it.
    frames(body());
    // The library's own status is preferred, here "Wrong checksum."; when it is empty, the fixed
    // sentence takes its place.
    EXPECT_STREQ(m->pak_message[0], status[0] ? status : "That file is not this cartridge.");
    EXPECT_TRUE(shows(m->pak_message[0])) << "the refusal stays on screen";
    EXPECT_STREQ(m->settings.pak_cartridge_path[0], "");
  }
  library_.accepted = {"/gb/name.gb"};
  completion_library_cartridge(m, 0, &library_.table, 0)("/gb/name.gb");
  EXPECT_STREQ(m->settings.pak_cartridge_path[0], "/gb/name.gb");
  // A second look after a draw, since the body can reset a port while a library is set.
  frames(body());
  EXPECT_STREQ(m->settings.pak_cartridge_path[0], "/gb/name.gb");
}

TEST_F(Tpak, ThePageIsHiddenWhenNoPortHoldsATransferPak) {
  const int32_t rumble[2] = {2, 2};
  launcher_set_pak_override(m, 2, rumble);
  EXPECT_FALSE(launcher_page_tpak_visible(m));
  // One Transfer Pak is enough to show the page, even on the second port.
  const int32_t one[2] = {2, 1};
  launcher_set_pak_override(m, 2, one);
  EXPECT_TRUE(launcher_page_tpak_visible(m));
}

// Every draw of the saves page over the test's models: no assert of the
// GUI library, no recovered error, a balanced id stack (and, in the
// sanitizer build, no report).
class AllDraws : public SavesPageTest {
 protected:
  // Calls every draw in one frame body, whether or not it suits the model, so each must cope with
  // a missing system, provider or library. It checks nothing itself; failures come from the
  // fixture's watch over ImGui.
  void draw_everything() {
    frames([this] {
      draw_save_page(m, &theme);
      draw_save_row(m, &theme);
      draw_memory_card_section(m, &theme);
      draw_memory_card_grid(m, &theme, 2);
      for (int s = 0; s < 2; ++s) {
        draw_card_slot_row(m, &theme, s);
        draw_card_slot_wide(m, &theme, s);
        draw_host_card_slot(m, &theme, s);
      }
      draw_host_card_section(m, &theme);
      // Goes through four ports although some of the models have fewer, so the body must bear a
      // port that is not in use.
      for (int p = 0; p < 4; ++p) pak_body_transfer(m, &theme, p);
      draw_cartridge_library(m, false, false);
      draw_cartridge_library(m, true, true);
    });
  }
};

// Walks one test through several hosts in turn. Hosts, checkers and libraries are locals of the
// whole function, because the model keeps pointers to them through the later draws.
TEST_F(AllDraws, SnesNoHostAndRichModels) {
  FakeHost snes;
  fake_host_snes(snes);
  snes.config.native_save_path = "saves/save.srm";
  init_from(snes.get());
  draw_everything();
  // A null host must still give a model that can be drawn.
  init_from(nullptr);
  draw_everything();

  FakeHost psx;
  fake_host_playstation(psx);
  init_from(psx.get());
  FakeCardManager editor;
  m->card_edit_service = &editor.table;
  m->quick_mods_offered = 1;
  m->password_save_alt_path = "pass.txt";
  draw_everything();
  // The same rich model once more in game, where pages may draw less.
  m->ingame_mode = 1;
  draw_everything();

  FakeHost n64;
  fake_host_n64(n64);
  init_from(n64.get());
  NamingChecker checker;
  FakeLibrary library;
  library.add("Name (USA)", "/gb/name.gb", 1);
  // An entry without a file beside one that has a path, so both kinds of library row are drawn.
  library.add("Other", "", 0);
  library.table.note = "A note.";
  library.table.transfer_pak = 1;
  m->pak_checker = &checker.table;
  m->cartridge_library = &library.table;
  launcher_set_tpak_cartridge(m, 0, "/gb/name.gb");
  draw_everything();
  // The cartridge stays set while the library goes, which leads the body into its form without a
  // library.
  m->cartridge_library = nullptr;
  m->tpak_files_required = 1;
  draw_everything();

  // A copy, so that the change of card_kind does not reach the shared profile.
  SystemDescriptor host_kind = *launcher_system_profile("psx");
  host_kind.card_kind = 3;
  m->system = &host_kind;
  FakeCardService cards;
  // The slots mix null pointers, an empty string and a real name, so the draws must accept each of
  // them.
  const HostCardSlotInfo slots[2] = {{"A", nullptr, nullptr, 0, nullptr}, {nullptr, "", nullptr, 0, nullptr}};
  cards.table.info = slots;
  m->memory_card_provider = &cards.table;
  draw_everything();
  cards.table.toggleable = 1;
  draw_everything();
  // The provider goes first and then the system, which ends the test on the barest model.
  m->memory_card_provider = nullptr;
  m->system = nullptr;
  draw_everything();
}

}  // namespace
