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
      {"name = 'x # y'", Line::key_value, "name", "'x"},  // single quotes do not protect
      {"id = \"a\"\r", Line::key_value, "id", "\"a\""},    // CR LF files
      {"a # = b", Line::invalid, "", ""},
  };
  for (const Case& c : cases) {
    const Line l = classify_line(c.raw);
    EXPECT_EQ(l.kind, c.kind) << c.raw;
    if (l.kind == Line::header) { EXPECT_EQ(l.name, c.name_or_key) << c.raw; }
    if (l.kind == Line::key_value) {
      EXPECT_EQ(l.key, c.name_or_key) << c.raw;
      EXPECT_EQ(l.value, c.value) << c.raw;
    }
  }
}

TEST(ManifestLexer, TrimsOnlyAsciiWhiteSpace) {
  EXPECT_EQ(modcore::lexer::trim(" \t\n\v\f\rx y\r\n"), "x y");
  EXPECT_EQ(modcore::lexer::trim("\xA0x\xA0"), "\xA0x\xA0");
  EXPECT_EQ(modcore::lexer::trim(" \t "), "");
}

}  // namespace
