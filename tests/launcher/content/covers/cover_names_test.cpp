// Disc serials, cover URL templates, their expansion and the status texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/content/covers/cover_fetch.h"

namespace {

// Checks the text side of the cover fetch with tables of inputs and expected answers, without
// files or a network. Serials are brought to one written form, templates are checked, and
// expansion puts the two together, so it fails whenever either part is refused. The last test pins
// the status texts to their codes and checks when fetching is offered.
TEST(CoverSerial, NormalizesTheWrittenFormsAlikeAndRefusesOthers) {
  struct Case {
    const char* text;
    const char* normal;  // null: refused
  };
  const Case cases[] = {
      {"slus_012.34", "SLUS-01234"}, {"SLUS01234", "SLUS-01234"}, {"SLUS-01234", "SLUS-01234"},
      {"sCeS-123.45", "SCES-12345"}, {"SLUS-0123", nullptr},      {"SLUS-012345", nullptr},
      {"SLUS-01.234", nullptr},      {"SLUS-0123.4", nullptr},    {"SLUS-01234.", nullptr},
      {"SLUS--01234", nullptr},      {"SLU-01234", nullptr},      {"SL1S-01234", nullptr},
      {"SLUS 01234", nullptr},       {"SLUS-01234 ", nullptr},    {"SLUS-012..34", nullptr},
      {"", nullptr},                 {"\xC3\xA9LUS-01234", nullptr},
  };
  for (const Case& c : cases) {
    char out[COVER_SERIAL_SIZE] = "unchanged";
    const int32_t ok = normalize_disc_serial(c.text, out);
    EXPECT_EQ(ok, c.normal ? 1 : 0) << c.text;
    if (c.normal) {
      EXPECT_STREQ(out, c.normal) << c.text;
    }
  }
  char out[COVER_SERIAL_SIZE];
  EXPECT_EQ(normalize_disc_serial(nullptr, out), 0);
}

TEST(CoverTemplate, AllowsOnlyPlainHttpsPathsWithAPlaceholder) {
  const std::string long_path(400 - std::strlen("https://a/{serial}"), 'x');
  struct Case {
    std::string url_template;
    bool valid;
  };
  // The placeholder may appear more than once but only in the path, never in the host. The scheme
  // and the placeholder are matched with their case, and a query, port, user part or percent
  // escape is refused.
  const Case cases[] = {
      {"https://covers.example/psx/{serial}.jpg", true},
      {"https://covers.example/{serial}/{serial}_front.jpg", true},
      {"https://a/" + long_path.substr(1) + "{serial}", true},  // 399 characters
      {"https://a/" + long_path + "{serial}", false},           // 400 characters
      {"https://covers.example/{serial}.jpg?size=big", false},
      {"https://covers.example:8443/{serial}.jpg", false},
      {"https://covers.example/%7B{serial}", false},
      {"https://covers.example/front.jpg", false},
      {"https://user@covers.example/{serial}", false},
      {"https://{serial}.example/x", false},
      {"https://-covers.example/{serial}", false},
      {"http://covers.example/{serial}.jpg", false},
      {"HTTPS://covers.example/{serial}.jpg", false},
      {"https://covers.example/{serial", false},
      {"https://covers.example/{SERIAL}", false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cover_url_template_valid(c.url_template.c_str()), c.valid ? 1 : 0) << c.url_template;
  EXPECT_EQ(cover_url_template_valid(nullptr), 0);
}

TEST(CoverTemplate, ExpandsEveryPlaceholderWithTheNormalSerial) {
  char out[COVER_URL_SIZE] = "old";
  // The serial is normalized on the way in, so "slus_012.34" appears as SLUS-01234 in both places.
  ASSERT_EQ(expand_cover_url("https://c.example/{serial}/{serial}_f.jpg", "slus_012.34", out, sizeof out), 1);
  EXPECT_STREQ(out, "https://c.example/SLUS-01234/SLUS-01234_f.jpg");

  // Old text is put back before each failing call to show that a refusal empties the buffer and
  // doesn't leave an earlier URL to be used by mistake.
  std::strcpy(out, "old");
  EXPECT_EQ(expand_cover_url("https://c.example/{serial}", "SLUS-1234", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  std::strcpy(out, "old");
  // The serial is good here; the "?" alone spoils it, so expansion applies the template rules
  // itself.
  EXPECT_EQ(expand_cover_url("https://c.example/x?{serial}", "SLUS-01234", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  // With no buffer, or one of size 0, there is no room even for the NUL, so the call can only
  // return 0.
  EXPECT_EQ(expand_cover_url("https://c.example/{serial}", "SLUS-01234", nullptr, 10), 0);
  EXPECT_EQ(expand_cover_url("https://c.example/{serial}", "SLUS-01234", out, 0), 0);
}

TEST(CoverTemplate, AnExpansionThatDoesNotFitLeavesNothing) {
  const char* url_template = "https://c.example/{serial}.jpg";
  const std::string full = "https://c.example/SLUS-01234.jpg";
  struct Case {
    size_t size;
    bool fits;
  };
  // Cut in the serial, in the literal tail, by the NUL alone, and exact.
  const Case cases[] = {{20, false}, {full.size() - 1, false}, {full.size(), false}, {full.size() + 1, true}};
  for (const Case& c : cases) {
    // The filler exposes a missing terminator: an untouched buffer would read as a run of Z and
    // not as "".
    std::string out(c.size, 'Z');
    EXPECT_EQ(expand_cover_url(url_template, "SLUS-01234", out.data(), c.size), c.fits ? 1 : 0) << c.size;
    EXPECT_STREQ(out.c_str(), c.fits ? full.c_str() : "") << c.size;
  }
}

TEST(CoverFetchStatus, TextsAndTheButtonGate) {
  const char* texts[] = {"",
                         "Fetching the cover...",
                         "Cover saved.",
                         "No cover for this disc at the source.",
                         "The cover could not be fetched (no network?).",
                         "The file that came back is not a picture.",
                         "This disc has no serial to look up.",
                         "This system has no curl to fetch the cover with.",
                         "The cover could not be saved in the game folder.",
                         "This game does not name a place to fetch covers from."};
  // The position in the array is the numeric code, so reordering the codes without their texts
  // fails here.
  for (int32_t code = 0; code < 10; ++code) EXPECT_STREQ(cover_fetch_status_text(code), texts[code]) << code;
  // Codes outside 0 to 9 get the same empty text as code 0, not a null pointer.
  EXPECT_STREQ(cover_fetch_status_text(10), "");
  EXPECT_STREQ(cover_fetch_status_text(-1), "");

  // Enabled needs both a valid template and 0 as the second argument; a template without a
  // placeholder or a null one is enough to turn it off.
  EXPECT_EQ(cover_fetch_enabled("https://c.example/{serial}.jpg", 0), 1);
  EXPECT_EQ(cover_fetch_enabled("https://c.example/{serial}.jpg", 1), 0);
  EXPECT_EQ(cover_fetch_enabled("https://c.example/cover.jpg", 0), 0);
  EXPECT_EQ(cover_fetch_enabled(nullptr, 0), 0);
}

}  // namespace
