// A battery save kept in the per-user data folder for a save folder (its
// stick was pulled while the game ran): a start there, with both programs,
// names it on the game's message line whole, read back from the window.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/host/ui/screenshot_message.h"

namespace {

namespace fs = std::filesystem;

using KeptSaveWindow = HostTempDir;

struct Program {
  const char* exe;
  const char* folder;  // where its saves of a.sfc go
};
const Program kPrograms[] = {{HOST_TEST_EXE, "saves/a"}, {VORNHOLLOW_EXE, "saves"}};

// Where copies kept for the save folder at absolute go in the data folder.
std::string copies_of(const std::string& data, const std::string& absolute) {
  uint8_t digest[32];
  sha256_buffer(absolute.data(), absolute.size(), digest);
  char hex[65];
  launcher_sha256_hex(digest, hex);
  return data + "/quillon/unwritten-saves/" + std::string(hex, 16);
}

std::string blankless(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

TEST_F(KeptSaveWindow, AStartNamesTheKeptSaveWholeOnTheMessageLine) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.exe);
    const std::string work = path(fs::path(p.exe).filename().string());
    fs::create_directories(work);
    const std::string data = work + "/data";
    const std::vector<std::pair<std::string, const char*>> env = {{"XDG_DATA_HOME", data.c_str()},
                                                                  {"VHLW_LAYERS", "0"},
                                                                  {"QUILLON_LOG_CONSOLE", nullptr}};
    std::string ini = std::string(entry_test_config()) + "[Graphics]\nOutputMethod = OpenGL\n";
    ini.replace(ini.find("WindowScale = 2\n"), 16, "WindowScale = 1\n");
    write(work + "/w.ini", ini);
    write(work + "/a.sfc", read(BATTERY_COUNT_IMAGE));
    const ChildResult first = run_child(p.exe, {"--config", "w.ini", "--exit-at-frame", "3", "a.sfc"}, work, env);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::string folder = work + "/" + p.folder;
    const std::string save = read(folder + "/save.srm");
    ASSERT_FALSE(save.empty()) << first.out;
    // The session's copy, newer than the folder's save.
    char* real = realpath(work.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string copies = copies_of(data, std::string(real) + "/" + p.folder);
    free(real);
    fs::create_directories(copies);
    std::string progress = save;
    progress[0] = 40;
    write(copies + "/save.srm", progress);
    fs::last_write_time(folder + "/save.srm", fs::last_write_time(copies + "/save.srm") - std::chrono::hours(1));

    write(work + "/s.txt", "wait 5\nscreenshot\nwait 2\nquit\n");
    const ChildResult r = run_child(p.exe, {"--config", "w.ini", "--script", "s.txt", "a.sfc"}, work,
                                    {{"XDG_DATA_HOME", data.c_str()},
                                     {"SDL_VIDEODRIVER", "offscreen"},
                                     {"QUILLON_NO_LAUNCHER", "1"},
                                     {"VHLW_LAYERS", "0"}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string line = "[saves] The battery save of a session that " + std::string(p.folder) +
                             " could not take is kept as " + copies + "/save.srm; choose \"Play on from the kept save\" "
                             "in the launcher's Save row to play on from it (" + p.folder + "/save.srm is then kept as "
                             "its backup)";
    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << r.out;
    std::string bmp;
    if (fs::exists(work + "/screenshots"))
      for (const auto& e : fs::directory_iterator(work + "/screenshots")) bmp = read(e.path().string());
    EXPECT_EQ(blankless(screenshot_message_line(bmp)), blankless(line));
  }
}

}  // namespace
