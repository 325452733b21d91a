// The one check every address the launcher opens passes, and the opener's
// recording hook.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scratch_folders.h"

#include "launcher/ui/open_url.h"

#include "host/base/helper_program.h"

namespace {

// Checks what the link, URL, shell and folder openers accept and what they answer, without
// starting a browser or file manager. For the first three, a hook collects each address in
// g_opened, which is cleared before each use so that its contents belong to the call just made.
// The folder tests instead put a scripted xdg-open in a scratch folder and make that folder the
// whole PATH. An empty answer means no error. Hook, PATH and wait service are process-wide, so
// they are put back before a test finishes.
std::vector<std::string> g_opened;
// Copies the text into a string, so the caller's pointer need only live for the call.
void record(const char* text, void*) { g_opened.push_back(text); }

TEST(LauncherOpenLink, OnlyWebAddressesWithAHostReachTheOpener) {
  launcher_set_open_url_hook(record, nullptr);
  struct Case {
    std::string address;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"https://example.org/mod", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/x", true},
      {"HtTp://host/x", true},
      {"https://h", true},
      {"https://" + std::string(2048 - 8, 'a'), true},
      {"https://" + std::string(2049 - 8, 'a'), false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://x", false},
      {"https://", false},
      {"https:///path", false},
      {"http://?q", false},
      {"https://a b", false},
      {"https://a\tb", false},
      {"https://host/\r\nx", false},
      {"https://host\\x", false},
      {"https://host/\x7F", false},
      {"example.org", false},
      {"https:/example.org", false},
      {"", false},
  };
  for (const Case& c : cases) {
    g_opened.clear();
    const std::string error = launcher_open_link(c.address.c_str());
    // The check and the opener must agree on each address.
    EXPECT_EQ(launcher_link_allowed(c.address.c_str()), c.opens) << c.address;
    if (c.opens) {
      EXPECT_EQ(error, "") << c.address;
      // Stops here on a wrong count, because the next line indexes the first entry.
      ASSERT_EQ(g_opened.size(), 1u) << c.address;
      // The address arrives as written; even an upper-case scheme is not rewritten.
      EXPECT_EQ(g_opened[0], c.address);
    } else {
      EXPECT_NE(error, "") << c.address;
      EXPECT_TRUE(g_opened.empty()) << c.address << " reached the opener";
    }
  }
  EXPECT_FALSE(launcher_link_allowed(nullptr));
  EXPECT_NE(launcher_open_link(nullptr), "");
  // ImGui's own link widgets take the same road.
  g_opened.clear();
  EXPECT_FALSE(launcher_open_in_shell(nullptr, "file:///etc/passwd"));
  EXPECT_TRUE(launcher_open_in_shell(nullptr, "https://example.org"));
  // One entry after two calls shows that the refused file address never reached the hook.
  EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.org"});
  launcher_set_open_url_hook(nullptr, nullptr);
}

TEST(LauncherOpenUrl, ProgramMadeFileAddressesPassAndAnEmptyOneIsAnError) {
  launcher_set_open_url_hook(record, nullptr);
  g_opened.clear();
  // Unlike launcher_open_link, this function takes a file address, and passes its %20 on
  // undecoded.
  EXPECT_EQ(launcher_open_url("file:///tmp/game%20folder/"), "");
  EXPECT_NE(launcher_open_url(""), "");
  EXPECT_NE(launcher_open_url(nullptr), "");
  EXPECT_EQ(g_opened, std::vector<std::string>{"file:///tmp/game%20folder/"});
  launcher_set_open_url_hook(nullptr, nullptr);
}

// A folder's opener is waited for: its failure is told as one, with what
// xdg-open's status means, and a missing opener is named.
TEST(LauncherOpenFolder, TheOpenersAnswerIsTold) {
  const std::filesystem::path bin = scratch_folders::make("/tmp/quillon_open_folder_XXXXXX");
  ASSERT_FALSE(bin.empty());
  const char* old_path = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string kept = old_path ? old_path : "";
  struct Case {
    const char* script;  // null: no xdg-open on PATH
    std::string answer;
  };
  // The scripts use only what the shell has built in, since PATH holds nothing else. "kill -9 $$"
  // makes the shell end itself, which gives a signal and not an exit status.
  const Case cases[] = {
      {"exit 0", ""},
      {"exit 3", "xdg-open found no program that opens folders (exit status 3)"},
      {"exit 4", "the program xdg-open chose could not open the folder (exit status 4)"},
      {"exit 9", "xdg-open failed (exit status 9)"},
      {"kill -9 $$", "xdg-open was ended by signal 9"},
      {"test \"$1\" = file:///x%20y || exit 1; exit 0", ""},  // the URI as one argument, untouched
      {nullptr, "no opener (xdg-open) is installed"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's script, so the null case really finds no opener.
    std::filesystem::remove(bin / "xdg-open");
    if (c.script) {
      // The temporary stream is closed at the end of the statement, so the script is complete
      // before it is run.
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\n" << c.script << "\n";
      ::chmod((bin / "xdg-open").c_str(), 0755);
    }
    ::setenv("PATH", bin.c_str(), 1);
    EXPECT_EQ(launcher_open_folder("file:///x%20y"), c.answer) << (c.script ? c.script : "none");
    ::setenv("PATH", kept.c_str(), 1);
  }
  EXPECT_EQ(launcher_open_folder(""), "There is no address to open.");
  std::filesystem::remove_all(bin);
}

// An opener that takes its time is waited on as a chooser is: the window
// is served all along, and a stop request (the window's close, a stop
// signal's quit) ends the wait at once.
int g_served = 0;
// Asks for the stop on its 20th call.
bool stop_after_a_while() { return ++g_served >= 20; }

TEST(LauncherOpenFolder, ASlowOpenerLeavesTheWindowServedAndAStopEndsTheWait) {
  const std::filesystem::path bin = scratch_folders::make("/tmp/quillon_open_folder_XXXXXX");
  ASSERT_FALSE(bin.empty());
  const char* old_path = std::getenv("PATH");
  const std::string kept = old_path ? old_path : "";
  // exec turns the shell into the sleep, so the process waited on is the sleeper itself.
  // /bin/sleep needs its full path because PATH holds only the scratch folder.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexec /bin/sleep 5 >/dev/null 2>&1\n";
  ::chmod((bin / "xdg-open").c_str(), 0755);
  ::setenv("PATH", bin.c_str(), 1);
  g_served = 0;
  set_helper_wait_service(stop_after_a_while);
  const auto began = std::chrono::steady_clock::now();
  // A wait ended by a stop request is not reported as a failure.
  EXPECT_EQ(launcher_open_folder("file:///x"), "");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
  set_helper_wait_service(nullptr);
  ::setenv("PATH", kept.c_str(), 1);
  // Exactly 20 means the service is not called again once it has asked for the stop.
  EXPECT_EQ(g_served, 20);
  // Well under the opener's 5 seconds; it allows the 20 service calls 50 ms each on average.
  EXPECT_LT(took.count(), 1.0);
  std::filesystem::remove_all(bin);
}

}  // namespace
