// The one check every address the launcher opens passes, and the opener's
// recording hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/ui/open_url.h"

namespace {

std::vector<std::string> g_opened;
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
    EXPECT_EQ(launcher_link_allowed(c.address.c_str()), c.opens) << c.address;
    if (c.opens) {
      EXPECT_EQ(error, "") << c.address;
      ASSERT_EQ(g_opened.size(), 1u) << c.address;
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
  EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.org"});
  launcher_set_open_url_hook(nullptr, nullptr);
}

TEST(LauncherOpenUrl, ProgramMadeFileAddressesPassAndAnEmptyOneIsAnError) {
  launcher_set_open_url_hook(record, nullptr);
  g_opened.clear();
  EXPECT_EQ(launcher_open_url("file:///tmp/game%20folder/"), "");
  EXPECT_NE(launcher_open_url(""), "");
  EXPECT_NE(launcher_open_url(nullptr), "");
  EXPECT_EQ(g_opened, std::vector<std::string>{"file:///tmp/game%20folder/"});
  launcher_set_open_url_hook(nullptr, nullptr);
}

}  // namespace
