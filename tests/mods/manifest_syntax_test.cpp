// The value readers and text rules of package manifests, one table each.
#include "mods/manifest_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mods;
using namespace std::string_literals;

// Runs the low-level text readers on short inputs, without a whole manifest around them. Most
// tests loop over a table of text, expected verdict and expected value, and print the row's text
// when it fails. Output variables often start with a marker value, which shows whether a refused
// input leaves the caller's variable alone. The list readers give no such promise: they may leave
// a partial result behind.
TEST(ManifestSyntax, CommentCut) {
  struct Case {
    std::string line, kept;
  };
  const Case cases[] = {
      {"x = \"a#b\" # note", "x = \"a#b\" "},
      {"x = \"a\\\"#b\" # note", "x = \"a\\\"#b\" "},  // an escaped quote keeps the string open
      {"x = 'a#b' # note", "x = 'a#b' "},  // a literal string too
      {"# all", ""},
      {"x = \"unterminated # still inside", "x = \"unterminated # still inside"},
  };
  // Only the comment goes. The blank before the '#' stays, so the value readers have to trim for
  // themselves. An open quote hides every later '#', and the line comes back whole.
  for (const Case& c : cases) EXPECT_EQ(strip_manifest_comment(c.line), c.kept) << c.line;
}

TEST(ManifestSyntax, QuotedStrings) {
  struct Case {
    std::string text;
    bool ok;
    std::string out;
  };
  // The quotes that count are the first and last characters after trimming, and they must be two
  // separate characters, so a lone quote is refused. The NUL row needs the s suffix: built from a
  // plain literal, the string would end at the NUL and lose its closing quote.
  const Case cases[] = {
      {"\"plain\"", true, "plain"},
      {"  \"padded\"  ", true, "padded"},
      {"\"\"", true, ""},
      {"\"a\\tb\"", true, "a\tb"},
      {"\"\\\"\\\\\\n\\r\"", true, "\"\\\n\r"},
      {"\"in\"side\"", true, "in\"side"},  // an unescaped inner quote is ordinary
      {"\"nul\0kept\""s, true, "nul\0kept"s},
      {"\"\\q\"", false, ""},
      {"\"ends\\\"", false, ""},  // backslash right before the closing quote
      {"'single'", true, "single"},
      {"\"", false, ""},
      {"bare", false, ""},
      {"\"open", false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(parse_quoted_string(c.text, out), c.ok) << c.text;
    // A refused text may leave anything in out, so it is compared for accepted rows only.
    if (c.ok) { EXPECT_EQ(out, c.out) << c.text; }
  }
  // read_string_field is stricter than the parser: "part" is already decoded when the bad escape
  // \q turns up, yet the field must still hold its old text.
  std::string field = "kept";
  EXPECT_FALSE(read_string_field("\"part\\q\"", field));
  EXPECT_EQ(field, "kept");
  EXPECT_TRUE(read_string_field("\"new\"", field));
  EXPECT_EQ(field, "new");
}

TEST(ManifestSyntax, Integers) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  // Both ends of the signed 64-bit range are accepted and one step beyond each is refused.
  // INT64_MIN needs care, as its digits without the sign, 9223372036854775808, do not fit an
  // int64_t.
  const Case cases[] = {
      {"42", true, 42},
      {"+7", true, 7},
      {"-0", true, 0},
      {" 007 ", true, 7},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"1_000", false, 0},
      {"0x10", false, 0},
      {"\"5\"", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    // The marker -99 must survive each refusal, so a caller's default is not lost to a bad value.
    int64_t v = -99;
    EXPECT_EQ(parse_manifest_integer(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
  }
}

TEST(ManifestSyntax, Booleans) {
  struct Case {
    const char* text;
    bool ok, value;
  };
  // Only the bare lower-case words count. Blanks around them are trimmed, but a quoted "true" is a
  // string and is refused.
  const Case cases[] = {{"true", true, true}, {" false ", true, false}, {"TRUE", false, false},
                        {"True", false, false}, {"1", false, false},   {"\"true\"", false, false}};
  for (const Case& c : cases) {
    bool v = false;
    EXPECT_EQ(parse_manifest_bool(c.text, v), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
  }
}

TEST(ManifestSyntax, UnsignedNumbers) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  // Takes bare or quoted numbers, with the base chosen by prefix: 0x1f is 31, 0b101 is 5, and a
  // leading 0 means octal, so 010 is 8 and 08 is refused. Signs are refused. The 23-digit row
  // overflows even 64 bits, so a wrapped sum must not pass as a small number.
  const Case cases[] = {
      {"0x8000", true, 0x8000},    {"\"0x8000\"", true, 0x8000}, {"32768", true, 32768},
      {"0X1f", true, 31},          {"0b101", true, 5},          {"0B1", true, 1},
      {"010", true, 8},            {"0", true, 0},              {"\" 12 \"", true, 12},
      {"4294967295", true, UINT32_MAX},
      {"4294967296", false, 0},    {"0x100000000", false, 0},   {"99999999999999999999999", false, 0},
      {"'0x8000'", true, 0x8000}, {"\"\"", false, 0},          {"", false, 0},
      {"08", false, 0},            {"0x", false, 0},            {"0b2", false, 0},
      {"-1", false, 0},            {"+1", false, 0},            {"12a", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t v = 77;
    EXPECT_EQ(parse_manifest_u32(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 77u) << c.text;
  }
}

TEST(ManifestSyntax, WorkRamAssignments) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t address;
    uint8_t value;
  };
  // 0x1FFFF is the highest address accepted and 255 the highest value. Exactly one '=' is allowed,
  // with a number on both sides.
  const Case cases[] = {
      {"0x1FFFF=255", true, 0x1FFFF, 255}, {" 0x10 = 0x7 ", true, 0x10, 7}, {"0x20000=1", false, 0, 0},
      {"0x10=256", false, 0, 0},          {"0x10", false, 0, 0},           {"=1", false, 0, 0},
      {"1=2=3", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Both outputs must keep their markers on refusal. In "0x10=256" the address is good and the
    // value is not, so neither may be stored until both are checked.
    uint32_t a = 5;
    uint8_t v = 6;
    EXPECT_EQ(parse_wram_assignment(c.text, a, v), c.ok) << c.text;
    EXPECT_EQ(a, c.ok ? c.address : 5u) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 6) << c.text;
  }
}

TEST(ManifestSyntax, BootPokes) {
  std::vector<ModBootPoke> pokes;
  // Empty items and a trailing comma are skipped, so these four comma-separated pieces give two
  // pokes. 0xFFFFFF is the top address; 0x1000000 below is refused.
  ASSERT_TRUE(parse_boot_pokes("0x7E0010=1,, 0xFFFFFF = 0xFF ,", pokes));
  ASSERT_EQ(pokes.size(), 2u);
  EXPECT_EQ(pokes[0].address, 0x7E0010u);
  EXPECT_EQ(pokes[0].value, 1);
  EXPECT_EQ(pokes[1].address, 0xFFFFFFu);
  EXPECT_EQ(pokes[1].value, 0xFF);
  // An empty text is a valid empty list, and it clears the two pokes left from the call before.
  EXPECT_TRUE(parse_boot_pokes("", pokes));
  EXPECT_TRUE(pokes.empty());

  std::string eight, nine;
  // Puts "0=1," to "7=1," in eight and "8=1," in nine, so the joined text is exactly one poke over
  // the limit.
  for (int i = 0; i < 9; i++) (i < 8 ? eight : nine) += std::to_string(i) + "=1,";
  EXPECT_TRUE(parse_boot_pokes(eight, pokes));
  EXPECT_EQ(pokes.size(), 8u);
  EXPECT_FALSE(parse_boot_pokes(eight + nine, pokes));
  EXPECT_EQ(pokes.size(), 8u);  // what was read before the ninth
  EXPECT_FALSE(parse_boot_pokes("0x1000000=1", pokes));
  EXPECT_FALSE(parse_boot_pokes("1=1, 2", pokes));
  // The poke "1=1" was stored before the bad item "2". A count of 1 also shows that the list does
  // not append to earlier contents.
  EXPECT_EQ(pokes.size(), 1u);
  EXPECT_FALSE(parse_boot_pokes("1=256", pokes));
}

TEST(ManifestSyntax, IdAndRequiresLists) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::string> items;
  };
  // The list needs at least two different items, each a valid id. Empty items are an error here,
  // unlike in boot_pokes.
  const Case distinct[] = {
      {"a, b", true, {"a", "b"}}, {"a,b,c", true, {"a", "b", "c"}}, {"a", false, {}},
      {"a, a", false, {}},        {"a,,b", false, {}},              {"a, B", false, {}},
  };
  for (const Case& c : distinct) {
    // The "old" entry shows that an accepted list replaces the contents and is not added to them.
    std::vector<std::string> out = {"old"};
    EXPECT_EQ(parse_distinct_options(c.text, out), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(out, c.items) << c.text; }
  }
  // Each item is package/feature with exactly one slash and text on both sides. An empty list and
  // a trailing comma are refused.
  const Case requires_cases[] = {
      {"pkg/feat, other/x", true, {"pkg/feat", "other/x"}},
      {"\tp/Upper.OK", true, {"p/Upper.OK"}},  // halves are not held to the id rule here
      {"nofeature", false, {}},
      {"/feat", false, {}},
      {"pkg/", false, {}},
      {"a/b/c", false, {}},
      {"", false, {}},
      {"a/b,", false, {}},
      {"a/b,,c/d", false, {}},
  };
  for (const Case& c : requires_cases) {
    std::vector<std::string> out = {"old"};
    EXPECT_EQ(parse_requires_list(c.text, out), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(out, c.items) << c.text; }
  }
}

TEST(ManifestSyntax, IdRule) {
  struct Case {
    std::string id;
    bool ok;
  };
  // Lower-case letters, digits, '-', '_' and '.' pass, but a dot may not come first or last. The
  // length limit is 96: that row passes and 97 fails.
  const Case cases[] = {
      {"a", true},          {"my-mod_2.0.beta", true}, {"a.b", true},      {"", false},
      {".a", false},        {"a.", false},             {"Abc", false},     {"a b", false},
      {"a/b", false},       {std::string(96, 'x'), true}, {std::string(97, 'x'), false},
      {"con", true},  // device names are the generic mod core's concern, not this rule's
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_mod_id(c.id), c.ok) << c.id;
}

TEST(ManifestSyntax, DigestTexts) {
  const std::string lower(64, 'a');
  std::string one_upper = lower;
  // Character 10 is the high digit of byte 5 (10 / 2), so bytes[5] is where the upper-case digit
  // shows up. is_sha256_hex wants lower case only, while hex_to_bytes takes either case; both
  // insist on the full length.
  one_upper[10] = 'A';
  uint8_t bytes[32] = {};
  EXPECT_TRUE(is_sha256_hex("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(is_sha256_hex(one_upper));
  EXPECT_TRUE(hex_to_bytes(one_upper, bytes, 32));
  EXPECT_EQ(bytes[5], 0xAA);
  EXPECT_FALSE(is_sha256_hex(lower.substr(1)));
  EXPECT_FALSE(hex_to_bytes(lower.substr(1), bytes, 32));

  uint8_t two[2] = {0, 0};
  EXPECT_TRUE(hex_to_bytes("0fF0", two, 2));
  EXPECT_EQ(two[0], 0x0F);
  EXPECT_EQ(two[1], 0xF0);
  EXPECT_FALSE(hex_to_bytes("12zz", two, 2));
  EXPECT_EQ(two[0], 0x12);  // written before the bad pair
}

}  // namespace
