// The table loader: file text -> result, last_error and records.
#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "tests/title/xlate/xlate_test_util.h"

namespace {

using namespace std::string_literals;
using xlate_test::bytes;
using xlate_test::load;
using xlate_test::stats;

// Every record of the state, for comparing two loads.
std::string dump(const XlateState& s) {
  // The state is flattened into one string so that two loads compare with a single equality. Byte
  // strings go in by length alone, while labels, languages and text translations go in whole.
  std::ostringstream o;
  o << s.default_lang << '|' << s.language << '|' << (int)s.active << '|' << s.last_error << '\n';
  for (const auto& f : s.language_fallbacks) o << "fb " << f.first << '>' << f.second << '\n';
  for (const auto& g : s.glyphs) o << "glyph " << g.label << ' ' << g.bytes.size() << '\n';
  for (const auto* list : {&s.rom_patches, &s.ram_patches, &s.vram_patches})
    for (const XlatePatch& p : *list) {
      o << p.kind << ' ' << p.address << ' ' << p.source_bytes.size() << ' ' << p.guard_address
        << ' ' << p.guard_bytes.size() << '\n';
      for (const auto& t : p.byte_translations) o << " b " << t.first << ' ' << t.second.size() << '\n';
      for (const auto& t : p.text_translations) o << " t " << t.first << '=' << t.second << '\n';
    }
  return o.str();
}

// One row: file text, expected result and expected error. text is a std::string because a row may
// hold NUL bytes. ok also gives the expected active value, and a null check skips the row's own
// checks.
struct Case {
  const char* name;
  std::string text;
  bool ok;
  const char* error;
  std::function<void(const XlateState&)> check;
};

const XlatePatch& rom0(const XlateState& s) { return s.rom_patches.at(0); }

// The rows don't depend on their order, because a load starts from a fresh state. An ASSERT_
// inside a lambda returns from that lambda only, so it guards the indexing after it while later
// rows still run.
std::vector<Case> cases() {
  return {
      {"comments and blank lines only", "# a table\n\n   \t# indented\n\n", true, "",
       [](const XlateState& s) {
         EXPECT_EQ(s.active, 1);
         EXPECT_EQ(s.vram_dirty, 1);
         EXPECT_EQ(s.language_changed, 1);
         EXPECT_TRUE(s.glyphs.empty() && s.rom_patches.empty() && s.ram_patches.empty() &&
                     s.vram_patches.empty() && s.language_fallbacks.empty());
       }},
      {"a header followed by a comment opens its section",
       "[[glyph]]   # the letter A\nchar = \"A\"\nhex = \"80\"\n", true, "",
       [](const XlateState& s) {
         ASSERT_EQ(s.glyphs.size(), 1u);
         EXPECT_EQ(s.glyphs[0].label, "A");
         EXPECT_EQ(s.glyphs[0].bytes, bytes({0x80}));
       }},
      {"single brackets end the load; blank and comment lines count",
       "# one\n\n[[glyph]]\n\n[glyph]\nchar = \"A\"\n", false, "invalid translation line 5", nullptr},
      {"an open double bracket without = is a key line", "[[glyph\n", false,
       "invalid translation line 1", nullptr},
      {"[[]] alone is a blank header", "[[rom_patch]]\n[[]]\ndefault_lang = \"de\"\n", true, "",
       [](const XlateState& s) { EXPECT_EQ(s.default_lang, "de"); }},
      {"a blank header returns to the top level",
       "[[rom_patch]]\ndefault_lang = \"fr\"\n[[   ]]\ndefault_lang = \"de\"\nfallback_de = \"en\"\n",
       true, "",
       [](const XlateState& s) {
         // Inside [[rom_patch]] default_lang is an ordinary key and becomes a text translation,
         // "fr"; after the blank header it sets the table's default, "de".
         EXPECT_EQ(s.default_lang, "de");
         EXPECT_EQ(s.language_fallbacks.at("de"), "en");
         EXPECT_EQ(rom0(s).text_translations.at("default_lang"), "fr");
       }},
      {"an unknown section ignores its keys", "[[Glyph]]\nchar = \"A\"\ndefault_lang = \"fr\"\n", true,
       "",
       [](const XlateState& s) {
         // Section names are case-sensitive: Glyph is not glyph. Both keys under it are dropped
         // without an error, so default_lang keeps its starting value.
         EXPECT_TRUE(s.glyphs.empty());
         EXPECT_EQ(s.default_lang, "en");
       }},
      {"# inside quotes is kept, after them it starts a comment",
       "[[rom_patch]]\nfr = \"a # b\" # c \"d\nde = \"x\"#\"y\"\n", true, "",
       [](const XlateState& s) {
         // The first # stands between quotes and stays. The second ends the line, so the lone
         // quote after it opens nothing.
         EXPECT_EQ(rom0(s).text_translations.at("fr"), "a # b");
         EXPECT_EQ(rom0(s).text_translations.at("de"), "x");
       }},
      {"backslash-quote gives a quote and keeps the stretch open",
       "[[rom_patch]]\nfr = \"say \\\"hi\\\" # not a comment\"\nen = \"a\\\\\"\nde = \"\\t\\n\\r\"\n", true,
       "",
       [](const XlateState& s) {
         EXPECT_EQ(rom0(s).text_translations.at("fr"), "say \"hi\" # not a comment");
         // The file holds two backslashes before the closing quote. They pair up into one, so the
         // quote after them still closes the string.
         EXPECT_EQ(rom0(s).text_translations.at("en"), "a\\");
         EXPECT_EQ(rom0(s).text_translations.at("de"), "\t\n\r");
       }},
      {"a last backslash before the closing quote fails; so does an unknown escape",
       "[[rom_patch]]\nfr = \"ab\\\"\nde = \"a\\x\"\nen = \"\"\nit = \"a\"b\"\n", true, "",
       [](const XlateState& s) {
         // A value that can't be decoded loses its key but doesn't fail the load. For fr the last
         // quote is the closing one, which leaves ab with a lone backslash that escapes nothing.
         const auto& t = rom0(s).text_translations;
         EXPECT_EQ(t.count("fr"), 0u);
         EXPECT_EQ(t.count("de"), 0u);
         EXPECT_EQ(t.at("en"), "");
         EXPECT_EQ(t.at("it"), "a\"b");  // an inner quote without a backslash is ordinary
       }},
      {"0x1F and 31 are the same address",
       "[[rom_patch]]\naddress = 0x1F\n[[rom_patch]]\naddr = 31\n[[rom_patch]]\naddress = 0X1f\n",
       true, "",
       [](const XlateState& s) {
         ASSERT_EQ(s.rom_patches.size(), 3u);
         for (const XlatePatch& p : s.rom_patches) EXPECT_EQ(p.address, 31u);
       }},
      {"numbers follow strtoul and must fit in 32 bits",
       "[[vram_patch]]\naddress = 4294967296\nguard_address = 4294967295\n"
       "[[vram_patch]]\naddress = +7\nguard_address = -1\n"
       "[[vram_patch]]\naddress = 12abc\nguard_address = 0x\n",
       true, "",
       [](const XlateState& s) {
         ASSERT_EQ(s.vram_patches.size(), 3u);
         // 4294967296 is 2 to the power 32, one more than fits, so the address stays 0; 4294967295
         // is the largest value taken.
         EXPECT_EQ(s.vram_patches[0].address, 0u);
         EXPECT_EQ(s.vram_patches[0].guard_address, 4294967295u);
         EXPECT_EQ(s.vram_patches[1].address, 7u);
         // A minus sign is refused, although strtoul itself would accept it and wrap the value.
         EXPECT_EQ(s.vram_patches[1].guard_address, 0u);
         // The whole value has to be a number: 12abc stops being one after 12, and 0x has no
         // digits after its prefix.
         EXPECT_EQ(s.vram_patches[2].address, 0u);
         EXPECT_EQ(s.vram_patches[2].guard_address, 0u);
         for (const XlatePatch& p : s.vram_patches) EXPECT_TRUE(p.text_translations.empty());
       }},
      {"a quoted address is text", "[[ram_patch]]\naddress = \"0x10\"\n", true, "",
       [](const XlateState& s) {
         EXPECT_EQ(s.ram_patches.at(0).address, 0u);
         EXPECT_EQ(s.ram_patches.at(0).text_translations.at("address"), "0x10");
       }},
      {"byte strings drop whitespace, -, : and _",
       "[[rom_patch]]\nsource_hex = \"48 65-6C:6C_6F\"\nguard_hex = \"\"\n", true, "",
       [](const XlateState& s) {
         EXPECT_EQ(rom0(s).source_bytes, bytes({0x48, 0x65, 0x6C, 0x6C, 0x6F}));
         EXPECT_TRUE(rom0(s).guard_bytes.empty());
         EXPECT_TRUE(rom0(s).text_translations.empty());
       }},
      {"three hex digits are text under the key",
       "[[rom_patch]]\nsrc_hex = \"486\"\nsource_hex = \"4G\"\n", true, "",
       [](const XlateState& s) {
         // 486 has an odd number of digits and 4G has a character that is no hex digit. Either way
         // the byte field stays empty and the value becomes text under its full key.
         EXPECT_TRUE(rom0(s).source_bytes.empty());
         EXPECT_EQ(rom0(s).text_translations.at("src_hex"), "486");
         EXPECT_EQ(rom0(s).text_translations.at("source_hex"), "4G");
       }},
      {"fr_hex is a byte translation, _hex alone is text",
       "[[rom_patch]]\nfr_hex = \"4142\"\n_hex = \"41\"\nde_hex = \"414\"\nguard_hex = \"0102\"\n"
       "guard_address = 9\n",
       true, "",
       [](const XlateState& s) {
         // The part before _hex is the language. Nothing is left of a bare _hex, and 414 has an
         // odd number of digits, so those two are kept as text.
         EXPECT_EQ(rom0(s).byte_translations.at("fr"), bytes({0x41, 0x42}));
         EXPECT_EQ(rom0(s).text_translations.at("_hex"), "41");
         EXPECT_EQ(rom0(s).text_translations.at("de_hex"), "414");
         // guard_hex is matched as a field of its own, so no language called guard appears.
         EXPECT_EQ(rom0(s).byte_translations.count("guard"), 0u);
         EXPECT_EQ(rom0(s).guard_bytes, bytes({1, 2}));
         EXPECT_EQ(rom0(s).guard_address, 9u);
       }},
      {"a later line replaces the value of its key",
       "[[rom_patch]]\nfr = \"a\"\nfr = \"b\"\naddress = 1\naddress = 2\naddress = x\n", true, "",
       [](const XlateState& s) {
         EXPECT_EQ(rom0(s).text_translations.at("fr"), "b");
         // A refused number leaves the field alone: 1, then 2, then x still gives 2.
         EXPECT_EQ(rom0(s).address, 2u);
       }},
      {"fallback_fr and fr_fallback both set fr; the later wins",
       "fallback_fr = \"en\"\nfr_fallback = \"de\"\nit_fallback = \"fr\"\nfallback_ = \"x\"\n"
       "_fallback = \"y\"\nfallback_es = es\n",
       true, "",
       [](const XlateState& s) {
         EXPECT_EQ(s.language_fallbacks.at("fr"), "de");
         EXPECT_EQ(s.language_fallbacks.at("it"), "fr");
         // fallback_ with nothing after it sets the empty language, but a bare _fallback sets
         // none: the later y does not replace x.
         EXPECT_EQ(s.language_fallbacks.at(""), "x");
         EXPECT_EQ(s.language_fallbacks.size(), 3u);
       }},
      {"glyphs without a char or bytes are removed; equal labels are kept",
       "[[glyph]]\nhex = \"01\"\n[[glyph]]\nchar = \"A\"\n[[glyph]]\nutf8 = \"B\"\nbytes_hex = \"02\"\n"
       "[[glyph]]\nchar = \"B\"\nhex = \"03 04\"\n[[glyph]]\nchar = \"\"\nhex = \"05\"\n",
       true, "",
       [](const XlateState& s) {
         // Of five glyphs the first has no label, the second no bytes and the last an empty label.
         // The other two stay in file order; utf8 and bytes_hex are other names for char and hex.
         ASSERT_EQ(s.glyphs.size(), 2u);
         EXPECT_EQ(s.glyphs[0].bytes, bytes({2}));
         EXPECT_EQ(s.glyphs[1].bytes, bytes({3, 4}));
         EXPECT_EQ(s.glyphs[0].label, "B");
         EXPECT_EQ(s.glyphs[1].label, "B");
       }},
      {"entry, ram_patch and glyph_label all go to ram_patches",
       "[[entry]]\n[[ram_patch]]\n[[glyph_label]]\n[[vram_patch]]\n", true, "",
       [](const XlateState& s) {
         ASSERT_EQ(s.ram_patches.size(), 3u);
         EXPECT_EQ(s.ram_patches[0].kind, "entry");
         EXPECT_EQ(s.ram_patches[1].kind, "ram_patch");
         EXPECT_EQ(s.ram_patches[2].kind, "glyph_label");
         EXPECT_EQ(s.vram_patches.at(0).kind, "vram_patch");
         EXPECT_NE(stats().find("\"ram_patches\":3,\"vram_patches\":1"), std::string::npos);
       }},
      {"a failed load keeps the records read before the failing line",
       "[[rom_patch]]\naddress = 5\n[[glyph]]\nchar = \"a\"\n\nno equals sign\n[[vram_patch]]\n", false,
       "invalid translation line 6",
       [](const XlateState& s) {
         EXPECT_EQ(s.active, 0);
         EXPECT_EQ(s.rom_patches.size(), 1u);
         EXPECT_EQ(s.glyphs.size(), 1u);  // read before the line, not cleaned up
         EXPECT_TRUE(s.vram_patches.empty());
         EXPECT_NE(stats().find("\"rom_patches\":1,\"ram_patches\":0,\"vram_patches\":0,\"glyphs\":1"),
                   std::string::npos);
       }},
      {"no line feed at the end, NUL bytes taken as they are",
       "[[rom_patch]]\nfr = \"a\0b\"\naddress = 1\0\nde = \"c\""s, true, "",
       [](const XlateState& s) {
         EXPECT_EQ(rom0(s).text_translations.at("fr"), std::string("a\0b", 3));
         // The NUL after the 1 is part of the value, which makes it no number, so the address
         // stays 0.
         EXPECT_EQ(rom0(s).address, 0u);
         EXPECT_EQ(rom0(s).text_translations.at("de"), "c");
       }},
  };
}

using XlateLoad = xlate_test::Fixture;

// The rows share the language fr, which the state must report after a failed load as well.
// SCOPED_TRACE adds the row's name to a failure message, since the checks sit on the same lines
// for every row.
TEST_F(XlateLoad, FileTextGivesResultErrorAndRecords) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.text, "fr"), c.ok);
    EXPECT_EQ(std::string(xlate_last_error()), c.error);
    EXPECT_EQ(st().active, c.ok ? 1 : 0);
    EXPECT_EQ(st().language, "fr");
    if (c.check) c.check(st());
  }
}

TEST_F(XlateLoad, CrLfLoadsAsLf) {
  // The literal is split before B because a hex escape takes in every hex digit that follows, so
  // \xA9B would be read as one escape.
  const std::string lf =
      "# table\ndefault_lang = \"de\"\nfr_fallback = \"en\"\n[[glyph]]\nchar = \"\xC3\xA9\"\n"
      "hex = \"82\"\n[[rom_patch]]  # x\naddress = 0x100\nsource_hex = \"41 42\"\nfr = \"\xC3\xA9" "B\"\n"
      "[[vram_patch]]\nguard_hex = \"00\"\nen_hex = \"0102\"\n\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_TRUE(load(lf, "fr"));
  const std::string want = dump(st());
  ASSERT_TRUE(load(crlf, "fr"));
  EXPECT_EQ(dump(st()), want);
  // Line numbers are the same too.
  EXPECT_FALSE(load(crlf + "\r\nbad\r\n"));
  EXPECT_STREQ(xlate_last_error(), "invalid translation line 16");
}

TEST_F(XlateLoad, LoadStartsFromAFreshState) {
  ASSERT_TRUE(load("default_lang = \"de\"\n[[glyph]]\nchar = \"A\"\nhex = \"01\"\n", "fr"));
  // Both values are set by hand so that the checks below show the next load putting them back.
  st().rom_applies = 5;
  st().language_changed = 0;
  ASSERT_TRUE(load("\n"));
  EXPECT_EQ(st().default_lang, "en");
  EXPECT_EQ(st().language, "off");
  EXPECT_TRUE(st().glyphs.empty());
  EXPECT_EQ(st().rom_applies, 0u);
  EXPECT_EQ(st().language_changed, 1);
}

TEST_F(XlateLoad, PathsThatGiveNoTable) {
  ASSERT_TRUE(load("\n", "fr"));
  EXPECT_FALSE(xlate_load_table(nullptr, "fr"));
  EXPECT_STREQ(xlate_last_error(), "missing translation table path");
  EXPECT_EQ(st().active, 0);
  // Without a path the language is not recorded either: it is off, although fr was passed. A path
  // that cannot be opened is recorded together with its language, as checked below.
  EXPECT_EQ(st().table_path, "");
  EXPECT_EQ(st().language, "off");
  EXPECT_FALSE(xlate_load_table("", "fr"));
  EXPECT_STREQ(xlate_last_error(), "missing translation table path");

  const std::string missing = xlate_test::folder() + "/none/table.txt";
  EXPECT_FALSE(xlate_load_table(missing.c_str(), "fr"));
  EXPECT_EQ(std::string(xlate_last_error()), "cannot open translation table: " + missing);
  EXPECT_EQ(st().table_path, missing);
  EXPECT_EQ(st().language, "fr");
  EXPECT_EQ(st().active, 0);

  // A folder opens for reading on Linux but is no table.
  const std::string dir = xlate_test::folder() + "/a folder";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  EXPECT_FALSE(xlate_load_table(dir.c_str(), nullptr));
  EXPECT_EQ(std::string(xlate_last_error()), "cannot open translation table: " + dir);
  EXPECT_EQ(st().active, 0);
}

TEST(XlateValues, NumbersQuotedStringsAndByteStrings) {
  // 99, and later "kept" and the byte 7, are markers: a parser that returns false must leave its
  // output as it was.
  uint32_t n = 99;
  EXPECT_TRUE(xlate_parse_u32(" 0x10 ", &n));
  EXPECT_EQ(n, 16u);
  n = 99;
  for (const char* bad : {"", "  ", "0x", "1 2", "0x1G", "-1", "4294967296", "0x100000000", "\"1\""})
    EXPECT_FALSE(xlate_parse_u32(bad, &n)) << bad;
  EXPECT_EQ(n, 99u);
  std::string s = "kept";
  for (const char* bad : {"\"", "x", "\"a", "a\"", "\"a\\\"", "\"\\q\""})
    EXPECT_FALSE(xlate_parse_quoted(bad, &s)) << bad;
  EXPECT_EQ(s, "kept");
  EXPECT_TRUE(xlate_parse_quoted("\"\"", &s));
  EXPECT_EQ(s, "");
  XlateBytes b = bytes({7});
  for (const char* bad : {"\"1\"", "\"0g\"", "41", "\"4 1 2\""}) EXPECT_FALSE(xlate_parse_hex_bytes(bad, &b)) << bad;
  EXPECT_EQ(b, bytes({7}));
  // The text holds a backslash and a t. The escape is decoded to a tab and the tab is then dropped
  // as whitespace, which leaves the digits aBcD in mixed case.
  EXPECT_TRUE(xlate_parse_hex_bytes("\"aB\\tcD\"", &b));
  EXPECT_EQ(b, bytes({0xAB, 0xCD}));
  EXPECT_EQ(xlate_trim(" \t\n\v\f\rx y\r\n"), "x y");
}

}  // namespace
