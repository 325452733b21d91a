// "saves/netplay/network settings" in a temporary working folder.
#include "launcher/netplay/network_settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/file/atomic_file.h"
#include "tests/host/host_test_util.h"

namespace {

// Tests the settings file by saving from a launcher model and reading the bytes, or by writing
// text and loading it into a model. Models come zeroed from calloc, so their text fields start
// empty, and FreeModel pairs that with free. The file's path is relative, which ties these tests
// to the temporary working folder. A load changes only fields for which it finds a usable line, so
// tests preset fields to tell a kept value from a read one. The last test makes the rename fail to
// show that the old file survives.
struct FreeModel {
  void operator()(LauncherModel* m) const { std::free(m); }
};
using ModelPtr = std::unique_ptr<LauncherModel, FreeModel>;
ModelPtr new_model() { return ModelPtr(static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)))); }

class NetworkSettingsFile : public HostTempDir {
 protected:
  ModelPtr m_ = new_model();
  // The results of mkdir are ignored because the table test calls this once per case, and from the
  // second case on the folders exist.
  void settings(const std::string& text) {
    mkdir("saves", 0755);
    mkdir("saves/netplay", 0755);
    write(NETWORK_SETTINGS_PATH, text);
  }
};

TEST_F(NetworkSettingsFile, WritesThreeLinesAndReadsThemBack) {
  launcher_copy_text(m_->lobby_server_address, sizeof m_->lobby_server_address, "wss://lobby.example:443");
  launcher_copy_text(m_->host_address_choice, sizeof m_->host_address_choice, "192.168.1.20");
  launcher_copy_text(m_->host_port, sizeof m_->host_port, "7790");
  network_settings_save(m_.get());
  EXPECT_EQ(read(NETWORK_SETTINGS_PATH),
            "lobby_url=wss://lobby.example:443\npreferred_ip=192.168.1.20\npreferred_port=7790\n");
  // A custom address wins over the advertised choice.
  launcher_copy_text(m_->custom_host_address, sizeof m_->custom_host_address, "10.1.1.1");
  network_settings_save(m_.get());
  // The file has a single address line: custom_host_address when it is set, otherwise
  // host_address_choice.
  EXPECT_EQ(read(NETWORK_SETTINGS_PATH), "lobby_url=wss://lobby.example:443\npreferred_ip=10.1.1.1\npreferred_port=7790\n");

  auto back = new_model();
  // Preset so that the load must overwrite it: one preferred_ip line fills both address fields.
  launcher_copy_text(back->custom_host_address, sizeof back->custom_host_address, "old");
  network_settings_load(back.get());
  EXPECT_STREQ(back->lobby_server_address, "wss://lobby.example:443");
  EXPECT_STREQ(back->host_address_choice, "10.1.1.1");
  EXPECT_STREQ(back->custom_host_address, "10.1.1.1");
  EXPECT_STREQ(back->host_port, "7790");
  // A null model is accepted by both calls.
  network_settings_save(nullptr);
  network_settings_load(nullptr);
}

TEST_F(NetworkSettingsFile, ReaderRules) {
  struct Case {
    const char* name;
    std::string text;
    const char* url;
    const char* ip;
    const char* port;
  };
  const std::string long_url = "lobby_url=" + std::string(300, 'u');
  // Keys match exactly, so "lobby_url " with a blank and PREFERRED_PORT are unknown, while a blank
  // after = stays in the value. The port field keeps 15 characters, so the 20 digits end at the
  // second 5.
  const Case cases[] = {
      {"an empty value leaves the field", "preferred_port=\n", "keep-url", "keep-ip", "7777"},
      {"a blank belongs to the key", "lobby_url =x\npreferred_ip= 1.2.3.4\n", "keep-url", " 1.2.3.4", "7777"},
      {"later lines win, CR cut", "preferred_port=1\r\npreferred_port=2\r\n", "keep-url", "keep-ip", "2"},
      {"lines without = and other keys", "noise\nPREFERRED_PORT=9\nport=8\n", "keep-url", "keep-ip", "7777"},
      {"values are cut to their fields", "preferred_port=12345678901234567890\n", "keep-url", "keep-ip",
       "123456789012345"},
      {"a long url keeps 255 characters", long_url + "\n", nullptr, "keep-ip", "7777"},
      {"no final line feed", "preferred_ip=5.6.7.8", "keep-url", "5.6.7.8", "7777"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings(c.text);
    auto m = new_model();
    launcher_copy_text(m->lobby_server_address, sizeof m->lobby_server_address, "keep-url");
    launcher_copy_text(m->host_address_choice, sizeof m->host_address_choice, "keep-ip");
    launcher_copy_text(m->host_port, sizeof m->host_port, "7777");
    network_settings_load(m.get());
    // A null url marks the long case, where 300 characters are cut to 255.
    if (c.url) EXPECT_STREQ(m->lobby_server_address, c.url);
    else EXPECT_EQ(std::string(m->lobby_server_address), std::string(255, 'u'));
    EXPECT_STREQ(m->host_address_choice, c.ip);
    EXPECT_STREQ(m->host_port, c.port);
  }
}

TEST_F(NetworkSettingsFile, ALongLineArrivesInPieces) {
  // 700 characters: pieces of 319, 319 and 62; the third piece is a line
  // of its own and sets the port.
  std::string line = "x=" + std::string(317, 'a') + std::string(319, 'b') + "preferred_port=4321" + std::string(43, 'c');
  // The pieces add up as 2 + 317, then 319, then 19 + 43 = 62. A change to one length would move
  // the key away from the start of the third piece.
  ASSERT_EQ(line.size(), 700u);
  settings(line + "\n");
  auto m = new_model();
  network_settings_load(m.get());
  // The value is 4321 and 43 times c, cut to 15 characters: the four digits and eleven c.
  EXPECT_EQ(std::string(m->host_port), "4321" + std::string(11, 'c'));
}

TEST_F(NetworkSettingsFile, LineFeedsInValuesStayOnTheirLine) {
  launcher_copy_text(m_->lobby_server_address, sizeof m_->lobby_server_address, "a\nb\r\npreferred_port=1");
  launcher_copy_text(m_->host_address_choice, sizeof m_->host_address_choice, "1.2.3.4");
  launcher_copy_text(m_->host_port, sizeof m_->host_port, "7790");
  network_settings_save(m_.get());
  // Line breaks are dropped without a blank in their place, so a, b and the rest join into one
  // lobby_url value.
  EXPECT_EQ(read(NETWORK_SETTINGS_PATH), "lobby_url=abpreferred_port=1\npreferred_ip=1.2.3.4\npreferred_port=7790\n");
  auto back = new_model();
  network_settings_load(back.get());
  EXPECT_STREQ(back->host_port, "7790");
}

// A failed write keeps the old file and says nothing.
int g_fail_rename = 0;
int failing_rename(const char*, const char*) { return g_fail_rename ? (errno = ENOSPC, -1) : 0; }

TEST_F(NetworkSettingsFile, AFailedWriteKeepsTheOldFile) {
  settings("lobby_url=old\n");
  // Only rename is replaced. The new text can still be written elsewhere, but it never takes the
  // old file's place.
  AtomicFileCalls calls = *atomic_file_system_calls();
  calls.rename_call = failing_rename;
  g_fail_rename = 1;
  atomic_file_calls_set(&calls);
  launcher_copy_text(m_->lobby_server_address, sizeof m_->lobby_server_address, "new");
  network_settings_save(m_.get());
  // The table is shared by the process, so the real calls must be back before other tests write
  // files.
  atomic_file_calls_set(nullptr);
  EXPECT_EQ(read(NETWORK_SETTINGS_PATH), "lobby_url=old\n");
}

}  // namespace
