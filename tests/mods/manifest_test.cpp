// The package manifest reader: accepted records with their defaults, and one
// exact message per refused manifest, with nothing printed on refusal.
#include "mods/manifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/mods/manifest_samples.h"

namespace {

using namespace mods;
using manifest_samples::full;
using manifest_samples::kSha;
using manifest_samples::minimal;

// Feeds whole manifest texts to the package reader and checks the record, the error text and what
// reached stderr. Nearly all tests go through load(), which gathers these three results in this
// struct. Accepted texts are checked for stored values and filled-in defaults, refused ones for
// the exact message, so rewording a message in the reader means changing it here too. The last
// test takes the route through a file on disk.
struct Loaded {
  bool ok = false;
  ModPackageVersion package;
  std::string error, printed;
};

// The capture has to wrap just the reader call. GoogleTest allows one stderr capture at a time, so
// it must be ended before the next load() begins. Each call starts from a fresh record, and
// nothing carries over between texts.
Loaded load(const std::string& text) {
  Loaded r;
  testing::internal::CaptureStderr();
  r.ok = load_package_manifest_text(text, r.package, r.error);
  r.printed = testing::internal::GetCapturedStderr();
  return r;
}

TEST(PackageManifest, ReadsEverySection) {
  const Loaded r = load(full());
  ASSERT_TRUE(r.ok) << r.error;
  const ModPackageVersion& p = r.package;
  EXPECT_FALSE(p.engine_owned);
  EXPECT_EQ(p.format_version, 1u);
  EXPECT_EQ(p.id, "full.pkg");
  EXPECT_EQ(p.version, "2.0-beta");
  EXPECT_EQ(p.name, "Full \"quoted\" # name");
  EXPECT_EQ(p.description, "D\tE");
  EXPECT_EQ(p.license, "MIT");
  // This entry point receives text and no path, so the package has no folder yet.
  EXPECT_TRUE(p.root.empty());
  // ASSERT rather than EXPECT, here and at the other size checks: the lines after it index into
  // the vector, which would be out of bounds if the count were wrong.
  ASSERT_EQ(p.features.size(), 1u);
  const ModFeature& f = p.features[0];
  EXPECT_EQ(f.group, "Audio");
  EXPECT_TRUE(f.default_enabled);
  EXPECT_TRUE(f.presentation_only);
  // [[plugin]] blocks end up as plain ids in the list of the feature they name.
  EXPECT_EQ(f.plugins, std::vector<std::string>{"music-plugin"});
  EXPECT_EQ(f.requires_, (std::vector<std::string>{"base/core", "other/x"}));
  EXPECT_EQ(f.distinct_options, (std::vector<std::string>{"left", "right"}));

  ASSERT_EQ(p.options.size(), 3u);  // the first option comes before its feature
  EXPECT_EQ(p.options[0].type, ModOptionType::integer);
  // Defaults are kept as text for every option type, even though the manifest writes a bare 5
  // here.
  EXPECT_EQ(p.options[0].default_value, "5");
  EXPECT_EQ(p.options[0].step, 5);
  ASSERT_EQ(p.options[1].choices.size(), 2u);
  EXPECT_EQ(p.options[1].choices[1].label, "B");
  // The find functions return a pointer to the element inside the package, not to a copy. It is
  // good only as long as the package lives and its vector is not resized. Feature and id must both
  // match, as the nullptr lookup shows.
  EXPECT_EQ(find_option(p, "music", "right"), &p.options[2]);
  EXPECT_EQ(find_option(p, "other", "right"), nullptr);

  // [[external_rom]] and [[resource]] share one list, in file order. The picker texts left out of
  // the manifest are filled in by format: "n64" gets its own patterns and description, "folder"
  // gets none, and "png" gets the general "*" and "Owner resource".
  ASSERT_EQ(p.resources.size(), 3u);
  EXPECT_EQ(p.resources[0].file_patterns, "*.z64,*.v64,*.n64");
  EXPECT_EQ(p.resources[0].file_description, "Nintendo 64 ROM");
  EXPECT_EQ(p.resources[0].size, 8388608);
  EXPECT_FALSE(p.resources[0].required);
  EXPECT_TRUE(resource_is_directory(p.resources[1]));
  EXPECT_EQ(p.resources[1].file_patterns, "");
  EXPECT_EQ(p.resources[1].file_description, "");
  EXPECT_EQ(p.resources[2].file_patterns, "*");
  EXPECT_EQ(p.resources[2].file_description, "Owner resource");
  // A resource is required unless the manifest says otherwise; the external ROM above is optional
  // only because it writes required = false.
  EXPECT_TRUE(p.resources[2].required);
  EXPECT_EQ(find_resource(p, "music", "tracks"), &p.resources[1]);

  ASSERT_EQ(p.variants.size(), 1u);
  const ModVariant& v = p.variants[0];
  // The sample sets neither display_name nor save_namespace, so both fall back to the variant's
  // id.
  EXPECT_EQ(v.display_name, "alt");
  EXPECT_EQ(v.save_namespace, "alt");
  EXPECT_EQ(v.selector_order, -3);
  EXPECT_TRUE(v.has_selector_wram);
  EXPECT_EQ(v.selector_wram_address, 0x1FFFFu);
  EXPECT_EQ(v.selector_wram_value, 255);
  // The trailing comma in the sample's boot_pokes must not add a third entry.
  ASSERT_EQ(v.boot_pokes.size(), 2u);
  EXPECT_EQ(v.boot_pokes[1].address, 0x7E0011u);
  EXPECT_EQ(v.boot_entry, 0x8000u);
  ASSERT_EQ(p.patches.size(), 1u);
  // A declared patch does not make the package fail. It is recorded, and one notice on stderr
  // names the package and feature. The comparison covers the whole output, so any extra line
  // breaks the test.
  EXPECT_EQ(r.printed,
            "quillon: package 'full.pkg', feature 'music': its [[patch]] is not applied; this program does not "
            "patch the game image, so the game runs without it (reimplement ROM-hack behavior as stock-ROM "
            "mods).\n");
  EXPECT_EQ(find_feature(p, "music"), &p.features[0]);
  // An id has to match in full; a prefix finds nothing.
  EXPECT_EQ(find_feature(p, "musi"), nullptr);
}

// A small option manifest: minimal() plus one option block.
std::string with_option(const std::string& option) {
  return minimal() + "[[option]]\nfeature = \"feat\"\nid = \"opt\"\nlabel = \"Opt\"\n" + option;
}

TEST(PackageManifest, AcceptedValuesAndDefaults) {
  struct Case {
    std::string text;
    std::string default_value;
  };
  // The first row gives default before type, so the default can be judged only once the whole
  // option is known; it is also normalized, from 007 to "7". In the row with min -1, max minus min
  // is 9223372036854775808, one more than INT64_MAX, so a step check done in signed arithmetic
  // would overflow.
  const Case cases[] = {
      {with_option("default = 007\ntype = \"integer\"\nmax = 10\n"), "7"},
      {with_option("default = true\n"), "true"},
      {with_option("default = \"7\"\ntype = \"integer\"\nmax = 10\n"), "7"},
      // The distance from min does not fit a signed 64-bit number.
      {with_option("type = \"integer\"\nmin = -1\nmax = 9223372036854775807\n"
                   "default = 9223372036854775807\n"),
       "9223372036854775807"},
      {with_option("type = \"choice\"\n[[option.choice]]\nvalue = \"false\"\nlabel = \"No\"\n"), "false"},
  };
  for (const Case& c : cases) {
    const Loaded r = load(c.text);
    ASSERT_TRUE(r.ok) << r.error << "\n" << c.text;
    EXPECT_EQ(r.package.options.at(0).default_value, c.default_value) << c.text;
    EXPECT_EQ(r.printed, "");
  }

  // The same option id in two features; a choice after a boolean option
  // attaches to it; boot_entry in its three spellings; variant defaults.
  std::string two = minimal() + "[[feature]]\nid = \"other\"\nname = \"Other\"\n" +
                    "[[option]]\nfeature = \"feat\"\nid = \"same\"\nlabel = \"A\"\n" +
                    "[[option.choice]]\nvalue = \"v\"\nlabel = \"V\"\n" +
                    "[[option]]\nfeature = \"other\"\nid = \"same\"\nlabel = \"B\"\n";
  // entry[1] is the second character of each spelling, x, 0 and 2, which gives the ids vx, v0 and
  // v2. They must differ, because a repeated variant id is refused.
  for (const char* entry : {"0x8000", "\"0x8000\"", "32768"})
    two += std::string("[[variant]]\nfeature = \"feat\"\nmodule = \"m\"\nid = \"v") + entry[1] + "\"\n" +
           "boot_entry = " + entry + "\n";
  const Loaded r = load(two);
  // Acceptance is itself a result here: option ids need to be unique only within their feature.
  // Variant ids are stricter and may not repeat even across two features, as a refusal case in the
  // next test shows.
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.package.options[0].choices.size(), 1u);
  for (const ModVariant& v : r.package.variants) {
    EXPECT_EQ(v.boot_entry, 0x8000u) << v.id;
    EXPECT_EQ(v.display_name, v.id);
    EXPECT_EQ(v.save_namespace, v.id);
  }
}

// Many texts hold more than one fault, which pins the order of the checks. Faults in a line are
// reported while reading: "format_version = 2" alone also lacks every other required field, yet
// the message names the field. Checks on the finished package follow, with targets before
// features. Moving a check in the reader can therefore change which message appears.
TEST(PackageManifest, RefusalsNameTheFirstFault) {
  const std::string target = "[[target]]\ngame_id = \"g\"\nrom_sha256 = \"" + kSha + "\"\n";
  // Repeats the id "feat" of minimal(), so after that text it is a duplicate. After a header with
  // no feature of its own it is the only one, and valid.
  const std::string feat2 = "[[feature]]\nid = \"feat\"\nname = \"Again\"\n";
  auto resource = [](const std::string& keys) {
    return minimal() + "[[resource]]\nfeature = \"feat\"\nid = \"r\"\nlabel = \"R\"\n" + keys;
  };
  // The path lands inside a quoted manifest string and is unescaped once more there. The C++ text
  // "\\\\abs.bps" is \\abs.bps in the manifest and \abs.bps once read.
  auto patch = [](const std::string& file) {
    return minimal() + "[[patch]]\nfeature = \"feat\"\nid = \"p\"\nfile = \"" + file + "\"\n";
  };
  auto variant = [](const std::string& keys) {
    return minimal() + "[[variant]]\nfeature = \"feat\"\nid = \"v\"\n" + keys;
  };
  auto field = [](const char* key, int line) {
    return "invalid or unsupported manifest field '" + std::string(key) + "' on line " + std::to_string(line);
  };
  // Tied to the length of minimal(). Adding a line there shifts every expectation built on this
  // number, such as next + 4 = 17 for the first key of an option.
  const int next = 13;  // the first line after minimal()
  struct Case {
    std::string text, error;
  };
  // In the integer rows, values must lie on the step grid and within range. With step 5 and max
  // 10, 7 is off the grid, and 15 is on it but too high. A step of 0 is refused even for default
  // 0. Leaving out the default is an error as well, because no valid number is put in its place.
  const Case cases[] = {
      {"format_version = 1\nid = \"pkg\"\nversion = \"1\"\nname = \"N\"\n", "manifest is missing required package fields"},
      {"id = \"pkg\"\nversion = \"1\"\nname = \"N\"\n" + target + feat2, "manifest is missing required package fields"},
      {"format_version = 1\nid = \"../../evil\"\nversion = \"1\"\nname = \"N\"\n" + target + feat2,
       "manifest has an invalid package id: ../../evil"},
      {"format_version = 2\n", field("format_version", 1)},
      {"\n# comment\nformat_version = \"1\"\n", field("format_version", 3)},
      {"\n\n# two skipped lines\nnot a key\n", "invalid manifest line 4"},
      {"resolver = \"imperative\"\n", field("resolver", 1)},
      {"name = 'it's'\n", field("name", 1)},
      {"[[table]]\n", "unsupported manifest section [[table]]"},
      {"[[option.choice]]\n", "option.choice appears before option"},
      {minimal() + "license = \"late\"\n", field("license", next)},  // the top level cannot be re-entered
      {minimal() + "default_enabled = TRUE\n", field("default_enabled", next)},
      {minimal() + "distinct_options = \"only\"\n", field("distinct_options", next)},
      {minimal() + "requires = \"nofeature\"\n", field("requires", next)},
      {minimal() + "unknown = 1\n", field("unknown", next)},
      {with_option("type = \"float\"\n"), field("type", next + 4)},
      {resource("size = 0\n"), field("size", next + 4)},
      {variant("boot_pokes = \"1=1,2=1,3=1,4=1,5=1,6=1,7=1,8=1,9=1\"\n"), field("boot_pokes", next + 3)},
      {variant("boot_entry = 0x1000000\n"), field("boot_entry", next + 3)},
      {variant("selector_wram = \"0x20000=1\"\n"), field("selector_wram", next + 3)},
      {"format_version = 1\nid = \"pkg\"\nversion = \"1\"\nname = \"N\"\n" + target +
           "[[plugin]]\nfeature = \"feat\"\nid = \"plug\"\n" + feat2,
       "plugin has an invalid feature or id"},  // its feature comes later
      {minimal() + "[[plugin]]\nfeature = \"feat\"\nid = \"Bad\"\n", "plugin has an invalid feature or id"},
      {"format_version = 1\nid = \"pkg\"\nversion = \"1\"\nname = \"N\"\n[[target]]\ngame_id = \"g\"\n"
       "rom_sha256 = \"" + kSha + "\"\n[[target]]\ngame_id = \"g\"\nrom_sha256 = \"" + std::string(64, 'A') +
           "\"\n[[feature]]\nid = \"Bad\"\nname = \"x\"\n",
       "manifest has an invalid target"},  // before the bad feature
      {minimal() + feat2, "manifest has an invalid or duplicate feature"},
      {minimal() + "[[option]]\nfeature = \"feat\"\nid = \"o\"\nlabel = \"O\"\n[[option]]\nfeature = \"feat\"\n"
                   "id = \"o\"\nlabel = \"P\"\n",
       "manifest has an invalid option"},
      {minimal() + "[[option]]\nfeature = \"none\"\nid = \"o\"\nlabel = \"O\"\n", "manifest has an invalid option"},
      {with_option("default = \"yes\"\n"), "Opt must be true or false"},
      {with_option("type = \"integer\"\nmax = 10\nstep = 5\ndefault = 7\n"), "Opt is outside its allowed range"},
      {with_option("type = \"integer\"\nmax = 10\nstep = 5\ndefault = 15\n"), "Opt is outside its allowed range"},
      {with_option("type = \"integer\"\nmax = 10\nstep = 5\n"), "Opt is outside its allowed range"},
      {with_option("type = \"integer\"\nmax = 10\nstep = 0\ndefault = 0\n"), "Opt is outside its allowed range"},
      {with_option("type = \"choice\"\ndefault = \"c\"\n[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n"),
       "Opt has an unknown choice"},
      {with_option("type = \"choice\"\ndefault = \"a\"\n[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n"
                   "[[option.choice]]\nvalue = \"b\"\n"),
       "choice option has no valid choices"},
      {with_option("distinct_options = \"opt, opt2\"\n") , field("distinct_options", next + 4)},
      {minimal() + "distinct_options = \"opt, opt2\"\n[[option]]\nfeature = \"feat\"\nid = \"opt\"\n"
                   "label = \"Opt\"\n",
       "distinct_options must name choice options in the same feature: opt"},
      {resource("shared_key = \"Bad\"\n"), "manifest has an invalid shared resource key or sha256"},
      {resource("normalized_sha256 = \"abc\"\n"), "manifest has an invalid shared resource key or sha256"},
      {resource("label = \"\"\n"), "manifest has an invalid resource"},
      {resource("normalized_sha1 = \"" + std::string(40, 'A') + "\"\n"), "manifest has an invalid resource sha1"},
      {resource("sha256 = \"" + std::string(63, 'a') + "\"\n"), "manifest has an invalid resource sha256"},
      {patch(""), "manifest has an invalid patch"},
      {patch("/abs.bps"), "manifest has an invalid patch"},
      {patch("\\\\abs.bps"), "manifest has an invalid patch"},
      {patch("v1..2.bps"), "manifest has an invalid patch"},  // any "..", the safe form
      {patch("c:p.bps"), "manifest has an invalid patch"},
      {patch("p.bps") + "target_sha256 = \"xyz\"\n", "manifest has an invalid patch target_sha256"},
      {variant(""), "manifest has an invalid or duplicate variant"},
      {minimal() + "[[feature]]\nid = \"two\"\nname = \"Two\"\n[[variant]]\nfeature = \"feat\"\nid = \"v\"\n"
                   "module = \"m\"\n[[variant]]\nfeature = \"two\"\nid = \"v\"\nmodule = \"m\"\n",
       "manifest has an invalid or duplicate variant"},
      {variant("module = \"m\"\nsource_rom = \"nope\"\n"),
       "variant 'v' names a source_rom that is not an external_rom of its feature"},
      {variant("module = \"m\"\npatch = \"nope\"\n"), "variant 'v' names a patch that is not declared by its feature"},
  };
  for (const Case& c : cases) {
    const Loaded r = load(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
    // A refused manifest prints nothing, so the notice about an unapplied patch has to wait until
    // every check has passed.
    EXPECT_EQ(r.printed, "") << c.text;
  }
}

// Manifests saved by other editors: a byte-order mark and CR-only line ends
// read as the plain text; UTF-16 named as such, not as a field.
TEST(PackageManifest, MarksLineEndsAndEncodings) {
  // Turning each '\n' into '\r' leaves no newline at all. A reader that splits only at '\n' would
  // see one long line.
  std::string cr_only = minimal();
  for (char& c : cr_only)
    if (c == '\n') c = '\r';
  for (const std::string& text : {"\xEF\xBB\xBF" + minimal(), cr_only, "\xEF\xBB\xBF" + cr_only}) {
    const Loaded r = load(text);
    EXPECT_TRUE(r.ok) << r.error;
    // Checked against the unmarked text, since a mark left in place would become part of the first
    // key.
    EXPECT_EQ(r.package.id, load(minimal()).package.id);
    EXPECT_EQ(r.package.features.size(), 1u);
  }
  // Works because minimal() is plain ASCII: each character becomes one 16-bit unit by adding a
  // zero byte, before it for big-endian and after it for little-endian. With an empty mark, those
  // zero bytes are the only sign of the encoding.
  auto utf16 = [](const std::string& mark, bool big) {
    std::string out = mark;
    for (char c : minimal()) {
      if (big) out += '\0';
      out += c;
      if (!big) out += '\0';
    }
    return out;
  };
  struct Case {
    std::string text, error;
  };
  // Texts with NUL bytes pass their length, as the constructor would otherwise stop at the first
  // NUL; 37 is 19 + 1 + 17 for the three lines. Some literals are split because a hex escape
  // swallows any hex digit after it, such as the f of format_version. The UTF-32 little-endian
  // mark begins with the UTF-16 one, FF FE, so the longer mark must be tried first. In messages
  // only invisible characters and bad bytes are spelled out; the valid letter C3 A4 stays as it
  // is.
  const Case cases[] = {
      {utf16("\xFF\xFE", false), "manifest is UTF-16 (little-endian) text, which this program does not read"},
      {utf16("\xFE\xFF", true), "manifest is UTF-16 (big-endian) text, which this program does not read"},
      {utf16("", false), "manifest is UTF-16 (little-endian) text, which this program does not read"},
      // A mark past the first, a zero-width space, a control byte and a
      // byte that is no UTF-8 are shown where they sit.
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "format_version = 1\n",
       "invalid or unsupported manifest field '<U+FEFF>format_version' on line 1"},
      {"na\xE2\x80\x8Bme = \"N\"\n", "invalid or unsupported manifest field 'na<U+200B>me' on line 1"},
      {"na\x01me\xFF = \"N\"\n", "manifest line 1 holds a byte that is no UTF-8: 'na<U+0001>me<0xFF> = \"N\"'"},
      // Latin-1 and a NUL: refused with the line and the byte, never drawn garbled or cut.
      {"format_version = 1\nname = \"Caf\xE9 m\xFAsica\"\n",
       "manifest line 2 holds a byte that is no UTF-8: 'name = \"Caf<0xE9> m<0xFA>sica\"'"},
      {std::string("format_version = 1\n\nauthor = \"T\0eam\"\n", 37),
       "manifest line 3 holds a NUL byte: 'author = \"T<U+0000>eam\"'"},
      {"name\xC2\xA0 = \"N\"\n", "invalid or unsupported manifest field 'name<U+00A0>' on line 1"},
      {"na\xE2\x80\xAFme\xE3\x80\x80\xC2\xAD = \"N\"\n",
       "invalid or unsupported manifest field 'na<U+202F>me<U+3000><U+00AD>' on line 1"},
      {"format_version = 1\xE2\x80\x8B\n", "invalid or unsupported manifest field 'format_version' = '1<U+200B>' on line 1"},
      {std::string("\xFF\xFE\0\0f\0\0\0", 8), "manifest is UTF-32 (little-endian) text, which this program does not read"},
      {std::string("\0\0\xFE\xFF\0\0\0f", 8), "manifest is UTF-32 (big-endian) text, which this program does not read"},
      {"[[t\x7F\xC3\xA4" "ble]]\n", "unsupported manifest section [[t<U+007F>\xC3\xA4" "ble]]"},
  };
  for (const Case& c : cases) {
    const Loaded r = load(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
}

// A name written decomposed ("e" and U+0301, as macOS writes "é") is kept
// composed, in every text the launcher draws; ids and paths stay as written.
TEST(PackageManifest, ShownTextsAreComposed) {
  const std::string decomposed = "Cafe\xCC\x81 Deluxe", composed = "Caf\xC3\xA9 Deluxe";
  // The description follows minimal() directly, so it belongs to "feat", feature 0. The block
  // after it makes "two" feature 1, and the option and resource are attached to that one.
  const Loaded r = load(minimal() + "description = \"" + decomposed + "\"\n[[feature]]\nid = \"two\"\nname = \"" +
                        decomposed + "\"\ngroup = \"" + decomposed + "\"\n[[option]]\nfeature = \"two\"\nid = \"o\"\n"
                        "label = \"" + decomposed + "\"\n[[resource]]\nfeature = \"two\"\nid = \"r\"\nlabel = \"" +
                        decomposed + "\"\nfile_patterns = \"" + decomposed + "\"\n");
  ASSERT_TRUE(r.ok) << r.error;
  const ModFeature& f = r.package.features.at(1);
  EXPECT_EQ(r.package.features.at(0).description, composed);
  EXPECT_EQ(f.name, composed);
  EXPECT_EQ(f.group, composed);
  EXPECT_EQ(r.package.options.at(0).label, composed);
  EXPECT_EQ(r.package.resources.at(0).label, composed);
  EXPECT_EQ(r.package.resources.at(0).file_patterns, decomposed);
}

TEST(PackageManifest, OptionValues) {
  // Steps count from min and not from zero: the allowed values are -10, -6, -2, 2, 6 and 10. So 6
  // passes (16 is four steps) and -8 fails (2 is half a step). 14 lies on the grid, six steps up,
  // but is above max.
  ModOption o;
  o.label = "Speed";
  o.type = ModOptionType::integer;
  o.min = -10;
  o.max = 10;
  o.step = 4;
  std::string error;
  struct Case {
    const char* value;
    bool ok;
  };
  for (const Case& c : {Case{"-10", true}, Case{" 6 ", true}, Case{"-8", false}, Case{"14", false},
                        Case{"x", false}}) {
    // Cleared for each row because an accepted value is expected to leave the text empty, and the
    // row before may have set it.
    error.clear();
    EXPECT_EQ(validate_option_value(o, c.value, error), c.ok) << c.value;
    EXPECT_EQ(error, c.ok ? "" : "Speed is outside its allowed range") << c.value;
  }
  o.type = ModOptionType::boolean;
  EXPECT_FALSE(validate_option_value(o, " true", error));  // no trimming for booleans
  EXPECT_EQ(error, "Speed must be true or false");
}

TEST(PackageManifest, ReadsFromAFile) {
  // A writable array and not a pointer to a literal, because mkdtemp replaces the six X characters
  // in place.
  char dir_template[] = "/tmp/quillon_manifest_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir = dir_template;
  const std::filesystem::path file = dir / "manifest.toml";
  {
    // The inner block closes the stream, which flushes the text to disk before the reader opens
    // the file.
    std::ofstream out(file, std::ios::binary);
    // The last line has no line end, and must still be read as a full key.
    out << minimal() << "description = \"no newline at the end\"";
  }
  ModPackageVersion p;
  std::string error;
  EXPECT_TRUE(load_package_manifest(file, p, error)) << error;
  EXPECT_EQ(p.features.at(0).description, "no newline at the end");

  // The directory is tried as well as the missing file because opening one for reading can succeed
  // on Linux and fail only at the first read. Both must give the same message with the path in it.
  for (const std::filesystem::path& bad : {dir / "missing.toml", dir}) {
    ModPackageVersion q;
    EXPECT_FALSE(load_package_manifest(bad, q, error));
    EXPECT_EQ(error, "cannot open manifest: " + bad.native());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
