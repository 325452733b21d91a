// The generic mod core's manifest.toml: one table of (text → record or
// exact message), and the shared checks.
#include "modcore/rmod/rmod_manifest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace modcore::rmod;

// 64 lower-case hex digits, the only form is_sha256_hex accepts; the same length in capitals is
// refused.
const std::string kSha(64, 'a');

// A valid manifest with `extra` lines appended.
std::string manifest(const std::string& extra = "", const std::string& package = "") {
  return "format_version = 1\nid = \"pkg\"\nversion = \"1.0.0\"\nname = \"Package\"\n" + package +
         "[[target]]\ngame_id = \"game\"\nrom_sha256 = \"" + kSha + "\"\n[[feature]]\nid = \"f1\"\nname = \"One\"\n" +
         extra;
}

// The parser's messages are compared in full, so rewording one breaks its row. Rows that alter the
// base text call manifest() twice, once for the text and once to find the position; both calls
// give the same string. substr(19) removes exactly "format_version = 1" and its newline. The
// byte-order-mark row splits its literal because the "f" after \xBF would otherwise be read as
// another hex digit.
TEST(RmodManifest, TextToRecordOrMessage) {
  // A row normally breaks one rule, so that its message can have only one cause. Where two are
  // broken, the row also pins which is reported first: "a plugin before its feature" has an empty
  // target and no feature at all, but the plugin is what gets named. A version ending in a full
  // stop is reported as a missing package field, not with a message of its own.
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: parses
    // Runs only after a successful parse. Null means that the result and the message are all the
    // row checks.
    std::function<void(const ModManifest&)> check;
  } cases[] = {
      {"only comments", "# a\n\n   # b\n", "manifest is missing required package fields", nullptr},
      {"a string and a comment", manifest("description = \"x # y\" # note\n"), "",
       [](const ModManifest& m) { EXPECT_EQ(m.features[0].description, "x # y"); }},
      {"a literal string", manifest("description = 'x \\ # y' # note\n"), "",
       [](const ModManifest& m) { EXPECT_EQ(m.features[0].description, "x \\ # y"); }},
      {"a one-bracket table", manifest("[table]\n"), "invalid manifest line 11", nullptr},
      {"an unknown section", manifest("[[  nothing here ]]\n"), "unsupported manifest section [[nothing here]]", nullptr},
      {"an upper-case id", "format_version = 1\nid = \"Pkg\"\nversion = \"1.0\"\nname = \"P\"\n[[target]]\ngame_id = "
                           "\"g\"\nrom_sha256 = \"" + kSha + "\"\n[[feature]]\nid = \"f\"\nname = \"F\"\n",
       "manifest has an invalid package id: Pkg", nullptr},
      {"an id reaching out of the packages folder", manifest().replace(manifest().find("\"pkg\""), 5, "\"../../evil\""),
       "manifest has an invalid package id: ../../evil", nullptr},
      {"a version beginning with a letter", manifest("", "").replace(manifest().find("1.0.0"), 5, "v2"), "", nullptr},
      {"a version ending in a full stop", manifest().replace(manifest().find("1.0.0"), 5, "1.0."),
       "manifest is missing required package fields", nullptr},
      {"package keys after a header", manifest("author = \"me\"\n"),
       "invalid or unsupported manifest field 'author' on line 11", nullptr},
      {"two requires", manifest("requires = \"a/b, c/d\"\n"), "",
       [](const ModManifest& m) { EXPECT_EQ(m.features[0].requires_, (std::vector<std::string>{"a/b", "c/d"})); }},
      {"a trailing comma", manifest("requires = \"a/b,\"\n"), "invalid or unsupported manifest field 'requires' on line 11",
       nullptr},
      {"no slash", manifest("requires = \"ab\"\n"), "invalid or unsupported manifest field 'requires' on line 11", nullptr},
      {"two slashes", manifest("requires = \"a/b/c\"\n"), "invalid or unsupported manifest field 'requires' on line 11",
       nullptr},
      {"an unknown channel", manifest("channel = \"beta\"\n"),
       "invalid or unsupported manifest field 'channel' on line 11", nullptr},
      {"a quoted boolean", manifest("default_enabled = \"true\"\n"),
       "invalid or unsupported manifest field 'default_enabled' on line 11", nullptr},
      {"format version 2", "format_version = 2\n", "invalid or unsupported manifest field 'format_version' on line 1",
       nullptr},
      {"no format version", manifest().substr(19), "manifest is missing required package fields", nullptr},
      {"a choice after a feature after an option",
       manifest("[[option]]\nfeature = \"f1\"\nid = \"o\"\nlabel = \"Mode\"\ntype = \"choice\"\ndefault = \"a\"\n"
                "[[feature]]\nid = \"f2\"\nname = \"Two\"\n[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n"),
       "",
       [](const ModManifest& m) {
         // The choice joins the latest option even though a [[feature]] section came in between.
         // The ASSERT leaves only this lambda, which is enough to protect the index on the next
         // line.
         ASSERT_EQ(m.options[0].choices.size(), 1u);
         EXPECT_EQ(m.options[0].choices[0].label, "A");
       }},
      {"integer 15 in steps of 5",
       manifest("[[option]]\nfeature = \"f1\"\nid = \"n\"\nlabel = \"Speed\"\ntype = \"integer\"\nmin = 0\nmax = 100\n"
                "step = 5\ndefault = 15\n"),
       "", [](const ModManifest& m) { EXPECT_EQ(m.options[0].default_value, "15"); }},
      {"integer 17 in steps of 5",
       manifest("[[option]]\nfeature = \"f1\"\nid = \"n\"\nlabel = \"Speed\"\ntype = \"integer\"\nmin = 0\nmax = 100\n"
                "step = 5\ndefault = 17\n"),
       "Speed is outside its allowed range", nullptr},
      {"a choice with an empty label",
       manifest("[[option]]\nfeature = \"f1\"\nid = \"o\"\nlabel = \"Mode\"\ntype = \"choice\"\ndefault = \"a\"\n"
                "[[option.choice]]\nvalue = \"a\"\nlabel = \"\"\n"),
       "choice option has no valid choices", nullptr},
      {"a choice before any option", manifest("[[option.choice]]\n"), "option.choice appears before option", nullptr},
      {"a resource of size 0", manifest("[[resource]]\nsize = 0\n"),
       "invalid or unsupported manifest field 'size' on line 12", nullptr},
      {"a format File", manifest("[[external_rom]]\nfeature = \"f1\"\nid = \"r\"\nlabel = \"R\"\nformat = \"File\"\n"),
       "resource format must be file or directory", nullptr},
      {"a folder with a hash",
       manifest("[[resource]]\nfeature = \"f1\"\nid = \"r\"\nlabel = \"R\"\nformat = \"folder\"\nsha256 = \"" + kSha +
                "\"\n"),
       "directory resources cannot declare a file hash", nullptr},
      {"a file resource gets its defaults", manifest("[[resource]]\nfeature = \"f1\"\nid = \"r\"\nlabel = \"R\"\n"), "",
       [](const ModManifest& m) {
         // The row gives just feature, id and label, so pattern, description and the required flag
         // all come from defaults. A resource is required unless the manifest says otherwise.
         EXPECT_EQ(m.resources[0].file_patterns, "*");
         EXPECT_EQ(m.resources[0].file_description, "Owner resource");
         EXPECT_TRUE(m.resources[0].required);
       }},
      {"duplicate features", manifest("[[feature]]\nid = \"f1\"\nname = \"Again\"\n"),
       "manifest has an invalid or duplicate feature", nullptr},
      {"one option id under two features",
       manifest("[[feature]]\nid = \"f2\"\nname = \"Two\"\n[[option]]\nfeature = \"f1\"\nid = \"o\"\nlabel = \"A\"\n"
                "[[option]]\nfeature = \"f2\"\nid = \"o\"\nlabel = \"B\"\n"),
       "", nullptr},
      {"a plugin before its feature",
       "format_version = 1\nid = \"pkg\"\nversion = \"1\"\nname = \"P\"\n[[plugin]]\nfeature = \"f1\"\nid = \"p\"\n"
       "[[target]]\n",
       "plugin has an invalid feature or id", nullptr},
      {"an empty plugin section and a plugin", manifest("[[plugin]]\n[[plugin]]\nfeature = \"f1\"\nid = \"impl.one\"\n"),
       "", [](const ModManifest& m) { EXPECT_EQ(m.features[0].plugins, (std::vector<std::string>{"impl.one"})); }},
      {"CR LF", "format_version = 1\r\nid = \"pkg\"\r\nversion = \"1\"\r\nname = \"P\"\r\n[[target]]\r\ngame_id = "
                "\"g\"\r\nrom_sha256 = \"" + kSha + "\"\r\n[[feature]]\r\nid = \"f\"\r\nname = \"F\"\r\n",
       "", nullptr},
      {"a byte-order mark", "\xEF\xBB\xBF" + manifest(), "invalid or unsupported manifest field '\xEF\xBB\xBF" "format_version' on line 1",
       nullptr},
      {"line numbers count blanks and comments", "\n# c\n\nbad\n", "invalid manifest line 4", nullptr},
      {"an invalid target", manifest().replace(manifest().find(kSha), 64, std::string(64, 'A')),
       "manifest has an invalid target", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record and error for each row, so nothing from an earlier parse can satisfy a later
    // check.
    ModManifest m;
    std::string error;
    const bool ok = parse_mod_manifest_text(c.text, m, &error);
    // The error text is printed along with a wrong result, which shows why a row that should parse
    // did not.
    EXPECT_EQ(ok, c.error.empty()) << error;
    // Also checked for rows that parse: success has to leave the message empty.
    EXPECT_EQ(error, c.error);
    if (ok && c.check) c.check(m);
  }
}

// The path version names the file it could not open. The last line passes null for the error,
// which is allowed: an empty text still fails, for want of the required fields, and the message is
// simply not delivered.
TEST(RmodManifest, AFileThatCannotBeOpened) {
  ModManifest m;
  std::string error;
  EXPECT_FALSE(parse_mod_manifest("/nonexistent/manifest.toml", m, &error));
  EXPECT_EQ(error, "cannot open manifest: /nonexistent/manifest.toml");
  EXPECT_FALSE(parse_mod_manifest_text("", m, nullptr));
}

// Ids become folder names below the catalogue, which is why the rules follow file systems. The
// length limit is 96, with 97 just over it; capitals, spaces and a full stop at either end are
// refused. The device names reserved on Windows are refused alone and with an extension ("con",
// "con.x", "lpt9.x"). The match is on the whole part before the full stop and on digits 1 to 9, so
// "com0", "com10" and "auxiliary" pass.
TEST(RmodManifest, Identifiers) {
  struct Case {
    std::string id;
    bool ok;
  } cases[] = {{"a", true},       {std::string(96, 'a'), true}, {std::string(97, 'a'), false}, {"A", false},
               {"a b", false},    {".a", false},  {"a.", false},   {"a-b_c.d", true}, {"con", false},
               {"con.x", false},  {"com1", false}, {"lpt9.x", false}, {"com0", true}, {"com10", true},
               {"auxiliary", true}, {"", false}};
  // The id is printed on failure, since every row shares this line.
  for (const Case& c : cases) EXPECT_EQ(is_valid_mod_id(c.id), c.ok) << c.id;
  // Hashes must be exactly 64 characters and lower case, so they can be compared as plain text.
  EXPECT_TRUE(is_sha256_hex(kSha));
  EXPECT_FALSE(is_sha256_hex(std::string(64, 'A')));
  EXPECT_FALSE(is_sha256_hex(std::string(63, 'a')));
}

TEST(RmodManifest, OptionValues) {
  // No type is set, and the first checks show that an option is then a boolean. Only the words
  // "true" and "false" are values; "1" is not. The same record is changed step by step below, so
  // each check depends on the fields set before it.
  ManifestOption o;
  o.label = "Flag";
  std::string e;
  EXPECT_TRUE(check_option_value(o, "false", &e));
  EXPECT_FALSE(check_option_value(o, "1", &e));
  EXPECT_EQ(e, "Flag must be true or false");
  o.type = option_choice;
  o.label = "Pick";
  // With no choices declared, every value is unknown; the same "x" passes as soon as a choice with
  // that value is added.
  EXPECT_FALSE(check_option_value(o, "x", &e));
  EXPECT_EQ(e, "Pick has an unknown choice");
  o.choices.push_back({"x", "X"});
  EXPECT_TRUE(check_option_value(o, "x", &e));
  o.type = option_integer;
  o.label = "Count";
  o.min = -10;
  o.max = 10;
  o.step = 4;
  // Steps are counted from the minimum, not from zero. With min -10 and step 4 the values are -10,
  // -6, -2, 2, 6 and 10: -2 lies 8 above the minimum, two whole steps, while -1 lies 9 above it
  // and is refused. Counted from zero, -2 would fail.
  EXPECT_TRUE(check_option_value(o, "-2", &e));
  EXPECT_FALSE(check_option_value(o, "-1", &e));
  EXPECT_EQ(e, "Count is outside its allowed range");
  // A step of 0 refuses even the minimum, which any positive step would allow. The case has to be
  // caught before a remainder is taken, because dividing by zero is undefined.
  o.step = 0;
  EXPECT_FALSE(check_option_value(o, "-10", &e));
  ManifestResource r;
  r.format = "folder";
  EXPECT_TRUE(is_directory_resource(r));
  // The format is compared with case, so "Directory" is not a folder format although "directory"
  // is.
  r.format = "Directory";
  EXPECT_FALSE(is_directory_resource(r));
}

}  // namespace
