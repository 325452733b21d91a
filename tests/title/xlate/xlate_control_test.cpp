// Language selection, the last error and the status command.
#include "tests/title/xlate/xlate_test_util.h"

namespace {

using xlate_test::load;
using xlate_test::stats;

using XlateControl = xlate_test::Fixture;

// Compared as a whole string, so the order of the keys and the lack of spaces count; a key added
// to the status object has to be added here too.
constexpr const char* kReset =
    "{\"ok\":true,\"language\":\"off\",\"effective_language\":\"off\",\"table\":\"\",\"rom_patches\":0,"
    "\"ram_patches\":0,\"vram_patches\":0,\"glyphs\":0,\"language_fallbacks\":0,\"rom_applies\":0,"
    "\"ram_applies\":0,\"vram_applies\":0}";
constexpr const char* kUnsupported = "{\"ok\":false,\"error\":\"unsupported xlate command\"}";

TEST_F(XlateControl, ResetStatusObject) {
  // The table sets a fallback, a patch record and a language, and the counter is raised by hand,
  // so the reset has values other than the start values to clear.
  ASSERT_TRUE(load("fallback_fr = \"en\"\n[[rom_patch]]\n", "fr"));
  st().rom_applies = 4;
  xlate_reset();
  EXPECT_EQ(stats(), kReset);
  EXPECT_STREQ(xlate_last_error(), "");
}

TEST_F(XlateControl, RepliesAndTheirBuffers) {
  char reply[128];
  std::memset(reply, 'x', sizeof reply);
  // With no room for even the terminator the command returns 0 and leaves the buffer alone, for
  // known and unknown commands alike.
  EXPECT_EQ(xlate_command("stats", reply, 0), 0);
  EXPECT_EQ(xlate_command("stats", reply, -1), 0);
  EXPECT_EQ(xlate_command("nope", reply, 0), 0);
  EXPECT_EQ(reply[0], 'x');
  EXPECT_EQ(xlate_command("stats", nullptr, 64), 0);

  const int full = (int)std::strlen(kReset);
  // A null command means "stats". The return value is the full length of the reply, not the 127
  // characters that fit here, so a caller can tell that the text was cut.
  EXPECT_EQ(xlate_command(nullptr, reply, sizeof reply), full);
  EXPECT_STREQ(reply, std::string(kReset).substr(0, sizeof reply - 1).c_str());
  // Names match exactly: case and spaces count, and an empty string, unlike null, is an unknown
  // command.
  for (const char* other : {"Stats", "stats ", "", " stats"}) {
    EXPECT_EQ(xlate_command(other, reply, sizeof reply), 48) << other;
    EXPECT_STREQ(reply, kUnsupported);
  }
  EXPECT_EQ(std::strlen(kUnsupported), 48u);

  std::memset(reply, 'x', sizeof reply);
  // Size 10 holds nine characters and the terminator at index 9, so index 10 must keep its 'x'.
  EXPECT_EQ(xlate_command("stats", reply, 10), full);
  EXPECT_EQ(std::string(reply), std::string(kReset, 9));
  EXPECT_EQ(reply[10], 'x');
  EXPECT_EQ(xlate_command("stats", reply, 1), full);
  EXPECT_EQ(reply[0], '\0');
  EXPECT_EQ(xlate_command("x", reply, 5), 48);
  EXPECT_STREQ(reply, "{\"ok");
}

TEST_F(XlateControl, LanguageAndEffectiveLanguage) {
  // The effective language is the last one of the fallback chain: fr leads to en here, and with no
  // fallback the chain is fr alone.
  ASSERT_TRUE(load("fallback_fr = \"en\"\n", "fr"));
  std::string s = stats();
  EXPECT_NE(s.find("\"language\":\"fr\",\"effective_language\":\"en\""), std::string::npos) << s;
  EXPECT_NE(s.find("\"language_fallbacks\":1,"), std::string::npos) << s;
  ASSERT_TRUE(load("\n", "fr"));
  s = stats();
  EXPECT_NE(s.find("\"language\":\"fr\",\"effective_language\":\"fr\""), std::string::npos) << s;
  // The chain ends where it ends, whichever language resolved a patch.
  ASSERT_TRUE(load("fallback_fr = \"en\"\nfallback_en = \"de\"\n", "fr"));
  EXPECT_NE(stats().find("\"effective_language\":\"de\""), std::string::npos);
  xlate_set_language("off");
  EXPECT_NE(stats().find("\"language\":\"off\",\"effective_language\":\"off\""), std::string::npos);
  // An empty stored language stands for the default.
  st().language.clear();
  st().default_lang = "it";
  EXPECT_NE(stats().find("\"language\":\"\",\"effective_language\":\"it\""), std::string::npos);
}

TEST_F(XlateControl, TextValuesAreEscaped) {
  const std::string path = xlate_test::write_table("\n", "a \"quoted\" \\ name\x01\t.txt");
  ASSERT_TRUE(xlate_load_table(path.c_str(), "f\"r"));
  // The folder is joined in without escaping, so this comparison needs a folder path free of
  // quotes, backslashes and tabs.
  const std::string want_path = xlate_test::folder() + "/a \\\"quoted\\\" \\\\ name\x01\\t.txt";
  EXPECT_NE(stats().find("\"table\":\"" + want_path + "\","), std::string::npos) << stats();
  EXPECT_NE(stats().find("\"language\":\"f\\\"r\""), std::string::npos) << stats();
  EXPECT_EQ(xlate_json_escape("\t\n\r\"\\\x01\xC3\xA9"), "\\t\\n\\r\\\"\\\\\x01\xC3\xA9");
}

TEST_F(XlateControl, GetLanguage) {
  char b[8];
  std::memset(b, 'x', sizeof b);
  xlate_get_language(b, 8);
  EXPECT_STREQ(b, "off");
  ASSERT_TRUE(load("\n", "fr"));
  std::memset(b, 'x', sizeof b);
  // The size includes the terminator: 1 leaves an empty string, 2 gives "f" and 3 the whole "fr".
  xlate_get_language(b, 1);
  EXPECT_EQ(b[0], '\0');
  EXPECT_EQ(b[1], 'x');
  xlate_get_language(b, 2);
  EXPECT_STREQ(b, "f");
  xlate_get_language(b, 3);
  EXPECT_STREQ(b, "fr");
  std::memset(b, 'x', sizeof b);
  // A size of zero or less, or a null buffer, makes the call do nothing.
  xlate_get_language(b, 0);
  xlate_get_language(b, -3);
  xlate_get_language(nullptr, 8);
  EXPECT_EQ(b[0], 'x');

  // A failed load: "off" here, the language passed in the status object.
  EXPECT_FALSE(load("bad\n", "fr"));
  xlate_get_language(b, 8);
  EXPECT_STREQ(b, "off");
  EXPECT_NE(stats().find("\"language\":\"fr\""), std::string::npos);
}

TEST_F(XlateControl, SetLanguage) {
  ASSERT_TRUE(load("\n", "fr"));
  // Cleared by hand so that the values checked below can come only from xlate_set_language. The
  // next xlate_apply needs them: language_changed lets the ROM stage run, and vram_dirty has VRAM
  // examined again.
  st().language_changed = 0;
  st().vram_dirty = 0;
  xlate_set_language("de");
  EXPECT_EQ(st().language, "de");
  EXPECT_EQ(st().language_changed, 1);
  EXPECT_EQ(st().vram_dirty, 1);
  xlate_set_language(nullptr);
  EXPECT_EQ(st().language, "off");
  // Moves away from "off" first, or the empty string would pass on the value that null left
  // behind.
  xlate_set_language("de");
  xlate_set_language("");
  EXPECT_EQ(st().language, "off");
  // Without a table too.
  xlate_reset();
  xlate_set_language("ja");
  EXPECT_NE(stats().find("\"language\":\"ja\""), std::string::npos);
  char b[8];
  xlate_get_language(b, 8);
  // The status object shows the stored "ja", but this call answers "off" as long as no table is
  // loaded.
  EXPECT_STREQ(b, "off");
}

TEST_F(XlateControl, CountersGrowOnlyWithWrites) {
  xlate_test::Machine m;
  m.put_rom(0x20, "AB");
  // The French text encodes to 41 42, the bytes the ROM already holds, so the first pass has
  // nothing to write and the count stays 0. German "XY" differs, and its one write makes the count
  // 1.
  ASSERT_TRUE(load("[[rom_patch]]\naddress = 0x20\nsource_hex = \"41 42\"\nfr = \"AB\"\nde = \"XY\"\n", "fr"));
  xlate_apply();
  EXPECT_NE(stats().find("\"rom_applies\":0,"), std::string::npos);
  xlate_set_language("de");
  xlate_apply();
  EXPECT_NE(stats().find("\"rom_patches\":1,"), std::string::npos);
  EXPECT_NE(stats().find("\"rom_applies\":1,\"ram_applies\":0,\"vram_applies\":0}"), std::string::npos);
}

}  // namespace
