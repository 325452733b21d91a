// The picker completions: a chosen path reaches its one operation with the
// captured slot or port, a cancel reaches nothing; the library cartridge's
// rule, the peripheral path's limit, the content import's name, and the
// save-import job's adapters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/model/cards_paks.h"
#include "launcher/model/gate.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "tests/launcher/fakes/fake_cards.h"
#include "tests/launcher/fakes/fake_content.h"
#include "tests/launcher/launcher_media_test_util.h"

namespace {

// Two slots cover the indices 0 and 1 that the card rows of the first test capture.
SystemDescriptor host_cards() {
  SystemDescriptor d{};
  d.id = "psx";
  d.memory_cards_offered = 1;
  d.card_kind = 3;
  d.card_slots = 2;
  return d;
}
// A file-scope constant, because the test rows and the models hold plain pointers to it and it
// must outlive them.
const SystemDescriptor kHostCards = host_cards();

SystemDescriptor paks() {
  SystemDescriptor d{};
  d.id = "n64";
  d.pak_ports_offered = 1;
  return d;
}
const SystemDescriptor kPaks = paks();

// One model with every host table a row reaches, each recording its calls.
struct Host {
  ModelPtr m = new_model();
  FakeCardService cards;
  FakePakChecker checker;
  // The model gets raw pointers to the two fake tables, which are members of this same object.
  // They are good only while this Host lives at this address, so a Host must not be copied or
  // moved. Four ports make index 3, which the pak save row uses, the last valid one.
  Host() {
    m->cfg_writes_forbidden = 1;
    m->memory_card_provider = &cards.table;
    m->pak_checker = &checker.table;
    m->player_slots = 4;
    m->pak_port_count = 4;
  }
  // The first call the host tables saw (the card service's, else the
  // checker's).
  std::string first_call() const {
    // Cuts after the first semicolon and keeps it, so "create 1 /cards/chosen.mcd;x;" gives
    // "create 1 /cards/chosen.mcd;". With an empty log find returns npos, npos + 1 wraps to 0, and
    // the result is the empty string. Calls that an operation makes after its first one are left
    // out of the comparison.
    const std::string all = calls();
    return all.substr(0, all.find(';') + 1);
  }
  // Joins the two logs one after the other, the card service's first, so the order between the two
  // services is not kept.
  std::string calls() const {
    std::string s;
    for (const std::string& c : cards.log) s += c + ";";
    for (const std::string& c : checker.log) s += c + ";";
    return s;
  }
};

TEST(Completions, AChosenPathReachesItsOneOperationAndACancelNothing) {
  struct Row {
    const char* name;
    const SystemDescriptor* system;
    std::function<FilePickerResult(LauncherModel*)> make;
    // Reads the one place where the row's operation leaves its mark, either a path in the settings
    // or the first host call. It runs three times for a row: before the cancel, after it and after
    // the chosen path.
    std::function<std::string(const Host&)> seen;
    std::string want;
  };
  const Row rows[] = {
      {"card path", &kHostCards, [](LauncherModel* m) { return completion_set_card_path(m, 1); },
       [](const Host& h) { return std::string(h.m->settings.memory_card_path[1]); }, "/cards/chosen.mcd"},
      {"new card", &kHostCards, [](LauncherModel* m) { return completion_create_card(m, 1); },
       [](const Host& h) { return h.first_call(); }, "create 1 /cards/chosen.mcd;"},
      {"open host card", &kHostCards, [](LauncherModel* m) { return completion_open_host_card(m, 0); },
       [](const Host& h) { return h.first_call(); }, "open 0 /cards/chosen.mcd;"},
      {"create host card", &kHostCards, [](LauncherModel* m) { return completion_create_host_card(m, 1); },
       [](const Host& h) { return h.first_call(); }, "create 1 /cards/chosen.mcd;"},
      {"pak cartridge", &kPaks, [](LauncherModel* m) { return completion_set_tpak_cartridge(m, 2); },
       [](const Host& h) { return std::string(h.m->settings.pak_cartridge_path[2]); }, "/cards/chosen.mcd"},
      {"pak save", &kPaks,
       [](LauncherModel* m) {
         launcher_set_tpak_cartridge(m, 3, "/gb/red.gb");  // a save goes with a cartridge
         return completion_set_tpak_save(m, 3);
       },
       [](const Host& h) { return std::string(h.m->settings.pak_save_path[3]); }, "/cards/chosen.mcd"},
      {"bios", &kHostCards, [](LauncherModel* m) { return completion_choose_bios(m); },
       [](const Host& h) { return std::string(h.m->settings.bios_path); }, "/cards/chosen.mcd"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Host h;
    h.m->system = r.system;
    // Made first and called later, when the page that asked may be gone.
    FilePickerResult done = r.make(h.m.get());
    // Read after make, since making the pak save row's completion already sets a cartridge; a
    // value read earlier could blame that change on the cancel.
    const std::string before = r.seen(h);
    // A null path is the cancel. The same callback is then called again with a real path, so a
    // cancel must not use it up.
    done(nullptr);
    EXPECT_EQ(r.seen(h), before) << "a cancel changes nothing";
    done("/cards/chosen.mcd");
    EXPECT_EQ(r.seen(h), r.want);
  }
}

// A library that accepts or refuses the file for its entry, with or
// without a status text.
struct FakeLibrary {
  std::vector<std::string> calls;
  int32_t accept = 1;
  std::string status;
  bool has_status = true;
  CartridgeProvider table{};
  static FakeLibrary* self(void* u) { return static_cast<FakeLibrary*>(u); }
  // The lambdas capture nothing, so the unary plus can turn them into the plain function pointers
  // the table holds. They find the object through user, which is why a FakeLibrary has to stay
  // where it was built.
  FakeLibrary() {
    table.user = this;
    table.set_cartridge_path = +[](void* u, int32_t i, const char* p) -> int32_t {
      self(u)->calls.push_back("cart " + std::to_string(i) + " " + p);
      return self(u)->accept;
    };
    table.set_save_path = +[](void* u, const char* p) { self(u)->calls.push_back(std::string("save ") + p); };
  }
  // The status entry is chosen here and not in the constructor, so has_status must be set before
  // get() is called. The text itself is read when the table asks for it, and its pointer is good
  // until status changes.
  const CartridgeProvider* get() {
    table.status = has_status ? +[](void* u) -> const char* { return self(u)->status.c_str(); } : nullptr;
    return &table;
  }
};

// Each case first puts /gb/old.gb in port 1, so an empty want_cart means that the old path must
// not survive a refusal. The same holds for a cancel, which does not ask the library at all. A
// refusal takes its message from the library's status, and a missing or empty status gives the
// fixed sentence.
TEST(Completions, ALibraryCartridgeIsKeptOnlyWhenTheLibraryAcceptsIt) {
  struct Case {
    const char* name;
    const char* path;
    int32_t accept;
    bool has_status;
    std::string status, want_cart, want_message;
  };
  const Case cases[] = {
      {"accepted", "/gb/red.gb", 1, true, "", "/gb/red.gb", ""},
      {"refused with a reason", "/gb/red.gb", 0, true, "Wrong checksum.", "", "Wrong checksum."},
      {"refused with an empty reason", "/gb/red.gb", 0, true, "", "", "That file is not this cartridge."},
      {"refused without a status", "/gb/red.gb", 0, false, "", "", "That file is not this cartridge."},
      {"cancelled", nullptr, 1, true, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host h;
    h.m->system = &kPaks;
    // The port starts as kind 2, so the check for kind 1 at the end can tell an emptied port from
    // one that was left alone.
    launcher_set_pak_kind(h.m.get(), 1, 2);
    launcher_set_tpak_cartridge(h.m.get(), 1, "/gb/old.gb");
    FakeLibrary library;
    library.accept = c.accept;
    library.has_status = c.has_status;
    library.status = c.status;
    // The 1 is the pak port and the 7 is the library's entry. They differ on purpose in the check
    // below: the library must see "cart 7", while the path and the message land in port 1.
    completion_library_cartridge(h.m.get(), 1, library.get(), 7)(c.path);
    EXPECT_EQ(library.calls.size(), c.path ? 1u : 0u);
    if (c.path) {
      EXPECT_EQ(library.calls[0], std::string("cart 7 ") + c.path);
    }
    EXPECT_EQ(h.m->settings.pak_cartridge_path[1], c.want_cart);
    EXPECT_EQ(h.m->pak_message[1], c.want_message);
    if (c.want_cart.empty()) {
      EXPECT_EQ(launcher_pak_kind(h.m.get(), 1), 1) << "an empty port is kind 1";
    }
  }
  // These two completions take no model and only pass the path on to the library. The cancels run
  // first against a new log, so the final list proves both that they added nothing and that each
  // path made one call.
  FakeLibrary library;
  completion_library_set_cartridge(library.get(), 3)(nullptr);
  completion_library_set_save(library.get())(nullptr);
  EXPECT_TRUE(library.calls.empty());
  completion_library_set_cartridge(library.get(), 3)("/gb/a.gb");
  completion_library_set_save(library.get())("/gb/a.sav");
  EXPECT_EQ(library.calls, (std::vector<std::string>{"cart 3 /gb/a.gb", "save /gb/a.sav"}));
}

TEST(Completions, APeripheralPathAttachesUpTo1023Characters) {
  // The hook is a lambda without captures, so it can only reach a variable with static storage.
  // That storage survives a repeated run of the test, hence the clear.
  static std::vector<std::string> attached;
  attached.clear();
  LauncherPeripheralDevice devices[1] = {{"Storage", 1, {}}};
  // Row 0 stays without devices; the attach must go to row 1, the index the completion captured.
  LauncherPeripheralRow rows[2] = {};
  rows[1].devices = devices;
  rows[1].device_count = 1;
  ModelPtr m = new_model();
  m->peripherals = rows;
  m->peripheral_count = 2;
  // The model stores the hook as a generic function pointer. Whoever calls it has to cast it back
  // to exactly this parameter list, so a change to the signature must be made on both sides.
  m->peripheral_attach_hook = reinterpret_cast<LauncherHostHook>(+[](void*, int32_t row, const RecompLauncherCPeripheralConfig* c,
                                                           char*, size_t) -> int32_t {
    attached.push_back(std::to_string(row) + " " + std::to_string(c->read_only) + " " + std::to_string(std::strlen(c->image_path)));
    return 1;
  });
  RecompLauncherCPeripheralConfig config{};
  config.read_only = 1;
  const FilePickerResult done = completion_attach_peripheral(m.get(), 1, config);
  done(nullptr);
  EXPECT_TRUE(attached.empty());
  // The slash and 1023 letters make 1024 characters, one more than the limit. The hook must not
  // run, and the reason goes to the row's own message.
  done(("/" + std::string(1023, 'a')).c_str());
  EXPECT_STREQ(rows[1].message, "The image path is too long.");
  EXPECT_TRUE(attached.empty());
  // One letter fewer gives 1023 characters, the longest path allowed. The log entry "1 1 1023"
  // reads as row 1, read-only, and the full length, so nothing was cut.
  done(("/" + std::string(1022, 'a')).c_str());
  EXPECT_EQ(attached, (std::vector<std::string>{"1 1 1023"}));
  EXPECT_STREQ(rows[1].config.image_path, ("/" + std::string(1022, 'a')).c_str());
}

// The name is the last part of the path. A file loses only its last extension, so "Best Of.tar.gz"
// becomes "Best Of.tar", and a leading dot does not count as one. A folder's closing slash is
// ignored, and the root, which has no name left, becomes "Custom content".
TEST(Completions, ContentIsImportedUnderTheNameOfItsFileOrFolder) {
  struct Case {
    const char* path;
    bool folder;
    std::string want_call, want_message;
  };
  const Case cases[] = {
      {"/music/Best Of.tar.gz", false, "start tracks|/music/Best Of.tar.gz|/g/game.sfc|Best Of.tar", ""},
      {"/music/Album/", true, "start tracks|/music/Album/|/g/game.sfc|Album", ""},
      {"/music/.hidden", false, "start tracks|/music/.hidden|/g/game.sfc|.hidden", ""},
      {"/", true, "start tracks|/|/g/game.sfc|Custom content", ""},
      {"", false, "", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ModelPtr m = new_model();
    m->system = launcher_system_profile("psx");
    m->cfg_writes_forbidden = 1;
    FakeContent content;
    m->content_provider = &content.table;
    std::strcpy(m->game_image_path, "/g/game.sfc");
    // A start clears the message and an empty path leaves it, so the field needs a text beforehand
    // for the two to look different.
    std::strcpy(m->content_message, "kept");
    completion_start_content_import(m.get(), "tracks", c.folder)(c.path);
    EXPECT_EQ(content.calls.empty() ? "" : content.calls.back(), c.want_call);
    EXPECT_EQ(m->content_message, c.want_message.empty() && c.want_call.empty() ? "kept" : c.want_message);
  }
  ModelPtr m = new_model();
  FakeContent content;
  m->content_provider = &content.table;
  // Again 1024 characters, one too many: the import is refused with a message and the provider is
  // never called.
  completion_start_content_import(m.get(), "tracks", false)(("/" + std::string(1023, 'a')).c_str());
  EXPECT_STREQ(m->content_message, "The selected path is too long to import.");
  EXPECT_TRUE(content.calls.empty());
}

// The run adapter returns the provider's result. By default it passes the source index and the
// path, while in list mode it passes the source index and the file id and ignores the path, which
// gives "path 2 /saves/a.srm" and then "file 2 9". Without a provider it returns 0.
TEST(Completions, TheSaveImportJobAdapters) {
  FakeSaveImports imports;
  LauncherSaveJob job;
  job.provider = &imports.table;
  job.source_index = 2;
  job.file_id = 9;
  EXPECT_EQ(save_import_job_run(&job, "/saves/a.srm"), 1);
  job.list_mode = true;
  imports.result = 0;
  EXPECT_EQ(save_import_job_run(&job, "/saves/a.srm"), 0);
  EXPECT_EQ(imports.calls, (std::vector<std::string>{"path 2 /saves/a.srm", "file 2 9"}));
  EXPECT_STREQ(save_import_job_error(&job), "The save operation failed.") << "an empty text";
  imports.error = "The card is full.";
  EXPECT_STREQ(save_import_job_error(&job), "The card is full.");
  // A provider may leave this entry null; the error adapter then has to give the same general
  // sentence as for an empty text.
  imports.table.last_error = nullptr;
  EXPECT_STREQ(save_import_job_error(&job), "The save operation failed.") << "no operation";
  job.provider = nullptr;
  EXPECT_EQ(save_import_job_run(&job, "/saves/a.srm"), 0);
}

}  // namespace
