// Manifest texts shared by the reader's tests and its fuzz seeds.
#pragma once

#include <string>

namespace manifest_samples {

// Builds manifest texts in memory, so that the reader's tests and the fuzz seeds start from the
// same accepted input. Both functions splice in this constant wherever a ROM digest is needed: 64
// lower-case hex digits, the length and case the digest rule asks for. The tests append further
// sections to the smaller text and check the larger one field by field, so an edit here changes
// what they expect.
inline const std::string kSha = std::string(64, 'a');

// A package with one target and the feature "feat".
inline std::string minimal() {
  return "format_version = 1\nid = \"pkg\"\nversion = \"1.0\"\nname = \"Package\"\n\n"
         "[[target]]\ngame_id = \"vornhollow\"\nrom_sha256 = \"" + kSha + "\"\n\n"
         "[[feature]]\nid = \"feat\"\nname = \"Feature\"\n";
}

// Every section and most keys.
inline std::string full() {
  // Mixes CRLF and LF line ends, and puts a '#' and escaped quotes inside the name. The first
  // [[option]] comes before the feature it names, so links between sections cannot be checked
  // until the whole text is read.
  return "# a full package\r\n"
         "format_version = 1\r\n"
         "id = \"full.pkg\"\nversion = \"2.0-beta\"\nname = \"Full \\\"quoted\\\" # name\" # comment\n"
         "author = \"A\"\nsource_name = \"S\"\nsource_url = \"https://example.invalid\"\n"
         "description = \"D\\tE\"\nlicense = \"MIT\"\nresolver = \"declarative\"\nsave_compatibility = \"any\"\n"
         "[[target]]\ngame_id = \"vornhollow\"\nrom_sha256 = \"" + kSha + "\"\n"
         "[[option]]\nfeature = \"music\"\nid = \"volume\"\nlabel = \"Volume\"\ntype = \"integer\"\n"
         "min = 0\nmax = 10\nstep = 5\ndefault = 5\n"
         "[[feature]]\nid = \"music\"\nname = \"Music\"\ngroup = \"Audio\"\ndefault_enabled = true\n"
         "experimental = false\npresentation_only = true\nrequires = \"base/core, other/x\"\n"
         "distinct_options = \"left, right\"\n"
         "[[plugin]]\nfeature = \"music\"\nid = \"music-plugin\"\n"
         "[[option]]\nfeature = \"music\"\nid = \"left\"\nlabel = \"Left\"\ntype = \"choice\"\ndefault = \"a\"\n"
         "[[option.choice]]\nvalue = \"a\"\nlabel = \"A\"\n"
         "[[option.choice]]\nvalue = \"b\"\nlabel = \"B\"\n"
         "[[option]]\nfeature = \"music\"\nid = \"right\"\nlabel = \"Right\"\ntype = \"choice\"\ndefault = \"b\"\n"
         "[[option.choice]]\nvalue = \"b\"\nlabel = \"B\"\n"
         "[[external_rom]]\nfeature = \"music\"\nid = \"other-game\"\nlabel = \"Other game\"\nformat = \"n64\"\n"
         "size = 8388608\nrequired = false\nshared_key = \"shared.rom\"\n"
         "[[resource]]\nfeature = \"music\"\nid = \"tracks\"\nlabel = \"Tracks\"\nformat = \"folder\"\n"
         "[[resource]]\nfeature = \"music\"\nid = \"cover\"\nlabel = \"Cover\"\nformat = \"png\"\n"
         "[[patch]]\nfeature = \"music\"\nid = \"p1\"\nfile = \"patches/v1.bps\"\n"
         "[[variant]]\nfeature = \"music\"\nid = \"alt\"\nmodule = \"main\"\nselector_group = \"g\"\n"
         "selector_order = -3\nselector_wram = \"0x1FFFF=255\"\nboot_pokes = \"0x7E0010=1, 0x7E0011=2,\"\n"
         "boot_entry = \"0x8000\"\nsource_rom = \"other-game\"\npatch = \"p1\"\n";
}

}  // namespace manifest_samples
