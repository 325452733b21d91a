// Battery saves kept in the per-user data folder for a save folder (its
// stick was pulled while the game ran): a start there, with both programs,
// names them on the game's message line whole, read back from the window.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/loop/saving_programs.h"
#include "tests/host/ui/screenshot_message.h"

namespace {

namespace fs = std::filesystem;

using KeptSaveWindow = HostTempDir;

// Where copies kept for the save folder at absolute go in the data folder.
std::string copies_of(const std::string& data, const std::string& absolute) {
  uint8_t digest[32];
  sha256_buffer(absolute.data(), absolute.size(), digest);
  char hex[65];
  launcher_sha256_hex(digest, hex);
  return data + "/quillon/unwritten-saves/" + std::string(hex, 16);
}

// The copies kept for a folder, by file name in the order they were
// written, and which is older than the folder's save; the window scale the
// start's window opens at.
struct Kept {
  const char* name;
  bool older;
};
struct KeptCase {
  const char* what;
  std::vector<Kept> copies;
  int scale;
};

// What the start says of each copy on the terminal, and in the window: the
// one line, or one message for several (it shows one at a time).
struct Said {
  std::vector<std::string> lines;
  std::string window;
};

Said said_of(const KeptCase& c, const std::string& folder, const std::string& copies) {
  Said said;
  const std::string save = folder + "/save.srm";
  int older = 0;
  // The last copy of the case is the one last written: the one offered.
  const std::string latest = copies + "/" + c.copies.back().name;
  for (const Kept& k : c.copies) {
    const std::string copy = copies + "/" + k.name;
    older += k.older;
    if (k.older)
      said.lines.push_back("[saves] An older battery save of a session that " + folder + " could not take is kept as " +
                           copy + "; " + save + " is newer and is the one played on");
    else if (copy != latest)
      said.lines.push_back("[saves] An earlier battery save of a session that " + folder +
                           " could not take is kept as " + copy + "; " + latest +
                           " is later and is the one \"Play on from the kept save\" takes");
    else
      said.lines.push_back("[saves] The battery save of a session that " + folder + " could not take is kept as " +
                           copy + "; choose \"Play on from the kept save\" in the launcher's Save row to play on "
                           "from it (" + save + " is then kept as its backup)");
  }
  if (c.copies.size() == 1) {
    said.window = said.lines[0];
    return said;
  }
  said.window = "[saves] " + std::to_string(c.copies.size()) + " battery saves of sessions that " + folder +
                " could not take are kept in " + copies;
  if (!c.copies.back().older)
    said.window += "; choose \"Play on from the kept save\" in the launcher's Save row to play on from the newest, " +
                   std::string(c.copies.back().name) + " (" + save + " is then kept as its backup)";
  if (older == (int)c.copies.size())
    said.window += "; all are older than " + save + ", which is the one played on";
  else if (older)
    said.window += "; " + std::to_string(older) + " of them " + (older == 1 ? "is" : "are") + " older than " + save +
                   ", which is the one played on";
  return said;
}

// Each start names every kept copy on the terminal; the message line says
// them all in one message, whole, wrapped and inside the window at each
// window scale.
TEST_F(KeptSaveWindow, AStartNamesTheKeptSaveWholeOnTheMessageLine) {
  const KeptCase cases[] = {
      {"one copy", {{"save.srm", false}}, 1},
      {"two copies", {{"save.srm", false}, {"save-2.srm", false}}, 2},
      {"three copies, the first older", {{"save.srm", true}, {"save-2.srm", false}, {"save-3.srm", false}}, 3},
      {"three copies, the first older, small", {{"save.srm", true}, {"save-2.srm", false}, {"save-3.srm", false}}, 1},
      {"two older copies", {{"save.srm", true}, {"save-2.srm", true}}, 1},
      // A later session takes the first free name: the latest may be lower.
      {"the latest under the lower name", {{"save-2.srm", true}, {"save.srm", false}}, 2},
      {"the latest under the lower name, both waiting", {{"save-2.srm", false}, {"save.srm", false}}, 2},
  };
  for (const SavingProgram& p : kSavingPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    fs::create_directories(work);
    const std::string data = work + "/data";
    const std::vector<std::pair<std::string, const char*>> env = {{"XDG_DATA_HOME", data.c_str()},
                                                                  {"VHLW_LAYERS", "0"},
                                                                  {"QUILLON_LOG_CONSOLE", nullptr}};
    const std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = OpenGL\n";
    write(work + "/w.ini", ini);
    write(work + "/a.sfc", read(BATTERY_COUNT_IMAGE));
    const ChildResult first = run_child(p.exe, {"--config", "w.ini", "--exit-at-frame", "3", "a.sfc"}, work, env);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string folder = work + "/" + p.folder;
    char* real = realpath(work.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string copies = copies_of(data, std::string(real) + "/" + p.folder);
    free(real);
    for (const KeptCase& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string save = read(folder + "/save.srm");
      ASSERT_FALSE(save.empty()) << first.out;
      // Each copy holds progress of its own; a newer one is made newer than
      // the folder's save, an older one older.
      fs::remove_all(copies);
      fs::create_directories(copies);
      const auto now = fs::file_time_type::clock::now();
      fs::last_write_time(folder + "/save.srm", now - std::chrono::hours(1));
      for (size_t i = 0; i < c.copies.size(); ++i) {
        std::string progress = save;
        progress[0] = (char)(save[0] ^ (0x80 | (int)i));
        write(copies + "/" + c.copies[i].name, progress);
        fs::last_write_time(copies + "/" + c.copies[i].name,
                            now - std::chrono::hours(c.copies[i].older ? 2 : 0) + std::chrono::seconds(i));
      }
      std::string scaled = ini;
      scaled.replace(scaled.find("WindowScale = 2\n"), 16, "WindowScale = " + std::to_string(c.scale) + "\n");
      write(work + "/w.ini", scaled);
      fs::remove_all(work + "/screenshots");
      write(work + "/s.txt", "wait 5\nscreenshot\nwait 2\nquit\n");
      const ChildResult r = run_child(p.exe, {"--config", "w.ini", "--script", "s.txt", "a.sfc"}, work,
                                      {{"XDG_DATA_HOME", data.c_str()},
                                       {"SDL_VIDEODRIVER", "offscreen"},
                                       {"QUILLON_NO_LAUNCHER", "1"},
                                       {"VHLW_LAYERS", "0"}});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const Said said = said_of(c, p.folder, copies);
      for (const std::string& line : said.lines) EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << r.out;
      std::string bmp;
      if (fs::exists(work + "/screenshots"))
        for (const auto& e : fs::directory_iterator(work + "/screenshots")) bmp = read(e.path().string());
      EXPECT_EQ(blankless(screenshot_message_line(bmp)), blankless(said.window));
    }
  }
}

}  // namespace
