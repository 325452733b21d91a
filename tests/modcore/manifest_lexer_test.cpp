// The shared line rules: comment cut, trimming, headers and key lines.
#include "modcore/archive/manifest_lexer.h"

#include <gtest/gtest.h>

namespace {

using modcore::lexer::classify_line;
using modcore::lexer::Line;

TEST(ManifestLexer, ClassifiesLines) {
  struct Case {
    const char* raw;
    Line::Kind kind;
    const char* name_or_key;
    const char* value;
  };
  // The comment is cut before the line is sorted, so "a # = b" shrinks to "a" and has no '=' left.
  // Whether a '#' or '=' counts depends on the string around it: in double quotes \" keeps the
  // string open, but in single quotes the backslash is plain text, so 'x \' ends there and the
  // rest is a comment.
  const Case cases[] = {
      {"", Line::blank, "", ""},
      {"   \t\r", Line::blank, "", ""},
      {"# only a comment", Line::blank, "", ""},
      {"[[feature]]", Line::header, "feature", ""},
      {"[[ option.choice ]]  # trailing", Line::header, "option.choice", ""},
      {"[[]]", Line::header, "", ""},
      {"[[feature]", Line::invalid, "", ""},        // no closing pair: a key line without '='
      {"[table]", Line::invalid, "", ""},
      {"[[a=b]", Line::key_value, "[[a", "b]"},    // also a key line
      {"key = a = b", Line::key_value, "key", "a = b"},  // split at the first '='
      {"name = \"x # y\" # comment", Line::key_value, "name", "\"x # y\""},
      {"name = \"say \\\" # still\" # gone", Line::key_value, "name", "\"say \\\" # still\""},
      {"name = 'x # y' # z", Line::key_value, "name", "'x # y'"},  // a literal string
      {"name = 'x \\' # y'", Line::key_value, "name", "'x \\'"},  // no escapes in one
      {"\"a=b\" = c", Line::key_value, "\"a=b\"", "c"},            // a quoted key
      {"'a\"=b' = c", Line::key_value, "'a\"=b'", "c"},
      {"id = \"a\"\r", Line::key_value, "id", "\"a\""},    // CR LF files
      {"a # = b", Line::invalid, "", ""},
  };
  for (const Case& c : cases) {
    const Line l = classify_line(c.raw);
    EXPECT_EQ(l.kind, c.kind) << c.raw;
    // Name, key and value are compared just for the kinds that carry them; the empty strings in
    // the blank and invalid rows are placeholders.
    if (l.kind == Line::header) { EXPECT_EQ(l.name, c.name_or_key) << c.raw; }
    if (l.kind == Line::key_value) {
      EXPECT_EQ(l.key, c.name_or_key) << c.raw;
      EXPECT_EQ(l.value, c.value) << c.raw;
    }
  }
}

TEST(ManifestLexer, TrimsOnlyAsciiWhiteSpace) {
  EXPECT_EQ(modcore::lexer::trim(" \t\n\v\f\rx y\r\n"), "x y");
  // 0xA0 is a no-break space in Latin-1 but also the last byte of some UTF-8 characters, such as
  // C3 A0; trimming it would break them.
  EXPECT_EQ(modcore::lexer::trim("\xA0x\xA0"), "\xA0x\xA0");
  EXPECT_EQ(modcore::lexer::trim(" \t "), "");
}

}  // namespace

namespace {

// TOML's string forms and escapes, and the keys, bare or quoted.
TEST(ManifestLexer, ReadsTomlStringsAndKeys) {
  struct Case {
    std::string text;
    bool read;
    std::string value;
  };
  const Case strings[] = {
      {"\"a\\\"b\\\\c\"", true, "a\"b\\c"},
      {"\"\\b\\t\\n\\f\\r\\e\"", true, "\b\t\n\f\r\x1B"},
      {"\"caf\\u00E9 \\U0001F600\"", true, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"\"\\u002e\"", true, "."},
      {"'C:\\dir\\'", true, "C:\\dir\\"},
      {"\"\"\"say \"hi\"\"\"\"", true, "say \"hi\""},
      {"'''it's'''", true, "it's"},
      {"\"\"", true, ""},
      {"''", true, ""},
      {"\"\\uD800\"", false, ""},      // a surrogate is no character
      {"\"\\U00110000\"", false, ""},  // past Unicode
      {"\"\\u00E\"", false, ""},
      {"\"\\x41\"", false, ""},
      {"'a'b'", false, ""},
      {"\"a'", false, ""},
      {"bare", false, ""},
  };
  for (const Case& c : strings) {
    std::string out;
    EXPECT_EQ(modcore::lexer::read_quoted(c.text, out), c.read) << c.text;
    // The output is compared after a success only; its content after a failure is left open here.
    if (c.read) { EXPECT_EQ(out, c.value) << c.text; }
  }
  // A bare key may hold dots, which stay part of the one name, but no blanks or non-ASCII letters.
  // Quoted keys are decoded like strings, except that the triple-quoted form is refused.
  const Case keys[] = {
      {"enabled", true, "enabled"}, {"option-1_b.c", true, "option-1_b.c"}, {"\"enabled\"", true, "enabled"},
      {"'a b'", true, "a b"},       {"\"a\\u0020b\"", true, "a b"},         {"a b", false, ""},
      {"", false, ""},              {"\"\"\"k\"\"\"", false, ""},           {"caf\xC3\xA9", false, ""},
  };
  for (const Case& c : keys) {
    std::string out;
    EXPECT_EQ(modcore::lexer::read_key(c.text, out), c.read) << c.text;
    if (c.read) { EXPECT_EQ(out, c.value) << c.text; }
  }
}

}  // namespace
