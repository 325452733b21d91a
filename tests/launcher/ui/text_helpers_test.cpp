// The card panes' end ellipsis, the mod author line with its checked links,
// and the mod lists' search, in a headless frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/ui/helpers.h"
#include "launcher/ui/open_url.h"
#include "launcher/ui/text_helpers.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {

// Measures in the current font, so it may only be called while a frame is in progress.
float width(const std::string& s) { return ImGui::CalcTextSize(s.c_str()).x; }

// Walks the string one character at a time: the lead byte gives the length n, then n - 1
// continuation bytes of the form 10xxxxxx must follow. Empty text is valid.
bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = (unsigned char)s[i];
    // For the é of the test text, 0xC3 >> 5 is 6, so n is 2. A stray continuation byte such as
    // 0xA9 fits none of the patterns and gives 0.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Catches a character cut off at the end before the loop below would read past it: a final
    // lone 0xC3 has n = 2 with one byte left.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST(LauncherTextHelpers, EllipsizeRightKeepsWholeCharactersAndFallsBackToDots) {
  KitFrame f;
  f.frame([] {
    const std::string text = "Memory card: Pok\xC3\xA9";
    EXPECT_EQ(qvx_ellipsize_right(text.c_str(), width(text)), text) << "exactly the limit stays";
    // Half-pixel steps, starting from no room at all, take the cut through the whole text,
    // including the two-byte last character.
    for (float w = 0; w < width(text); w += 0.5f) {
      const std::string out = qvx_ellipsize_right(text.c_str(), w);
      ASSERT_TRUE(valid_utf8(out)) << w;
      // The bare dots are the fallback and may be wider than w, so the width check below does not
      // hold for them.
      if (out == "...") continue;
      ASSERT_GE(out.size(), 3u);
      EXPECT_EQ(out.substr(out.size() - 3), "...");
      // What stands before the dots must be an unchanged beginning of the text.
      EXPECT_EQ(text.compare(0, out.size() - 3, out, 0, out.size() - 3), 0) << out;
      EXPECT_LE(width(out), w) << out;
    }
    // Half a pixel too little forces a cut right at the é. Cutting by bytes would leave its 0xC3
    // alone in front of the dots.
    const std::string cut = qvx_ellipsize_right(text.c_str(), width(text) - 0.5f);
    EXPECT_EQ(cut.find("\xC3..."), std::string::npos) << "never split the last character";
    // Room for exactly the dots leaves none for a W beside them. One pixel is less than the dots
    // need, and they still come back whole.
    EXPECT_EQ(qvx_ellipsize_right("WWWW", width("...")), "...");
    EXPECT_EQ(qvx_ellipsize_right("WWWW", 1.0f), "...");
    EXPECT_EQ(qvx_ellipsize_right(nullptr, 100.0f), "");
  });
}

// The author line's glyph runs by colour: plain text in text_muted, links in
// ImGui's link colour.
constexpr ImU32 kMuted = IM_COL32(255, 0, 0, 255);
// Must equal the link colour that draw_and_click puts into the style, as kMuted must equal
// text_muted in author_theme. Both are opaque and pure, so vertex colours compare exactly.
constexpr ImU32 kLink = IM_COL32(0, 255, 0, 255);

// What read_line finds in the draw list. first_link_centre keeps its negative start value when no
// link was drawn, and draw_and_click tests for that.
struct AuthorLine {
  std::vector<char> runs;  // 'p' plain, 'l' link, in drawing order
  ImVec2 first_link_centre{-1, -1};
};

LauncherTheme author_theme() {
  LauncherTheme t = default_palette();
  t.text_muted = {1, 0, 0, 1};
  return t;
}

void draw_line(const char* authors, const std::vector<LauncherAuthorLink>& links) {
  static const LauncherTheme theme = author_theme();
  draw_mod_authors(authors, links.data(), (int)links.size(), &theme);
}

// Recovers the line from vertex colours alone. Neighbouring vertices of one colour merge into one
// run, so the plain text before a name and an unlinked name count as a single 'p'.
AuthorLine read_line(const ImDrawList* list) {
  AuthorLine line;
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  bool in_first = false, first_done = false;
  for (const ImDrawVert& v : list->VtxBuffer) {
    const char kind = v.col == kMuted ? 'p' : v.col == kLink ? 'l' : 0;
    // Other colours are passed over without ending the current run.
    if (!kind) continue;
    if (line.runs.empty() || line.runs.back() != kind) {
      // The first colour change after the first link closes its box for good. In p l p l the
      // second 'p' sets first_done, so the last link cannot widen the box.
      if (in_first) first_done = true;
      line.runs.push_back(kind);
      in_first = kind == 'l' && !first_done;
    }
    if (in_first) {
      x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
      y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
    }
  }
  // Without a link x1 is still below x0, and the centre stays unset.
  if (x1 >= x0) line.first_link_centre = ImVec2((x0 + x1) / 2, (y0 + y1) / 2);
  return line;
}

LauncherAuthorLink link(const char* name, const char* address) {
  LauncherAuthorLink l{};
  // Copying one byte less than the field into a zeroed struct keeps the terminator even when the
  // text is too long.
  std::strncpy(l.name, name, sizeof l.name - 1);
  std::strncpy(l.address, address, sizeof l.address - 1);
  return l;
}

// The hook is a plain function, so what it receives is collected in a global, which draw_and_click
// clears before each use.
std::vector<std::string> g_opened;
void record(const char* text, void*) { g_opened.push_back(text); }

// Draws the line, then clicks the first link (when there is one) over the
// next frames; what the opener was handed.
AuthorLine draw_and_click(const char* authors, const std::vector<LauncherAuthorLink>& links,
                          std::vector<std::string>* opened) {
  KitFrame f;
  ImGui::GetStyle().Colors[ImGuiCol_TextLink] = ImVec4(0, 1, 0, 1);
  AuthorLine line;
  f.frame([&] { draw_line(authors, links); });
  // The first frame only locates the link; its position has to be known before the click can be
  // aimed.
  line = read_line(f.list());
  g_opened.clear();
  launcher_set_open_url_hook(record, nullptr);
  // Click where the first link (else the first plain run) was drawn.
  ImVec2 at = line.first_link_centre;
  // With no link, a point near the start of the plain text is clicked instead, to show that
  // nothing opens there.
  if (at.x < 0) at = ImVec2(30, 6);
  f.click(at, [&] { draw_line(authors, links); });
  // One more frame, so that an address opened a frame after the click is still recorded before the
  // hook is removed.
  f.frame([&] { draw_line(authors, links); });
  launcher_set_open_url_hook(nullptr, nullptr);
  *opened = g_opened;
  return line;
}

TEST(LauncherTextHelpers, AuthorNamesBecomeLinksInEitherRecordOrder) {
  // The first 'p' is text drawn ahead of the authors, as the authors text itself begins with a
  // name. The second is the " and " between the names.
  const std::vector<char> two_links = {'p', 'l', 'p', 'l'};
  const LauncherAuthorLink ada = link("Ada", "https://ada.example/"), bo = link("Bo Li", "https://bo.example/");
  // Runs follow the order of the names in the text, not that of the records, so both orders must
  // give the same line and the same first address.
  for (const auto& links : {std::vector<LauncherAuthorLink>{ada, bo}, std::vector<LauncherAuthorLink>{bo, ada}}) {
    std::vector<std::string> opened;
    const AuthorLine line = draw_and_click("Ada and Bo Li", links, &opened);
    EXPECT_EQ(line.runs, two_links);
    EXPECT_EQ(opened, std::vector<std::string>{"https://ada.example/"}) << "the first link opens its own address";
  }
  std::vector<std::string> opened;
  EXPECT_EQ(draw_and_click("Ada and Ada", {ada}, &opened).runs, two_links) << "a repeated name is linked twice";
  EXPECT_EQ(draw_and_click("Ada and Bo Li", {link("Ada", "")}, &opened).runs, std::vector<char>{'p'})
      << "a record without an address is never a link";
  // Each call replaces the whole vector, so this looks at the record without an address and not at
  // the Ada link opened before it.
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(draw_and_click("by nobody", {}, &opened).runs, std::vector<char>{'p'});
  KitFrame f;
  f.frame([] { draw_line("", {}); });
  EXPECT_EQ(f.list()->VtxBuffer.Size, 0) << "an empty authors text draws nothing";
}

TEST(LauncherTextHelpers, OnlyCheckedAddressesAreLinksAndOpen) {
  struct Case {
    const char* address;
    bool link;
  };
  // The scheme is matched ignoring case, and only http and https pass. A scheme with no host after
  // it and an address with a space are refused too.
  const Case cases[] = {
      {"https://ada.example/mods", true}, {"HTTP://host/x", true},  {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},      {"https://", false},      {"https://a b", false},
      {"ftp://x", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> opened;
    const AuthorLine line = draw_and_click("Ada", {link("Ada", c.address)}, &opened);
    if (c.link) {
      EXPECT_EQ(line.runs, (std::vector<char>{'p', 'l'})) << c.address;
      EXPECT_EQ(opened, std::vector<std::string>{c.address});
    } else {
      EXPECT_EQ(line.runs, std::vector<char>{'p'}) << c.address << " is drawn as plain text";
      EXPECT_TRUE(opened.empty()) << c.address << " was opened";
    }
  }
}

TEST(LauncherTextHelpers, SearchMatchesAnyFieldIgnoringCase) {
  RecompLauncherCModPackage p{};
  std::strcpy(p.id, "hd-sprites");
  std::strcpy(p.name, "Sharper Sprites");
  std::strcpy(p.author, "ada lovelace");
  std::strcpy(p.description, "Redrawn title screen.");
  // The query is split into words that must each be found, in any order and in any field:
  // "lovelace redrawn" takes one from the author and one from the description. An empty or null
  // query matches every package.
  struct Case {
    const char* query;
    bool match;
  } cases[] = {{"ADA", true},   {"", true},        {nullptr, true},       {"hd-SPRITES", true},
               {"TITLE", true}, {"sprites hd", true}, {"bob", false}, {"lovelace redrawn", true}};
  for (const Case& c : cases) EXPECT_EQ(mod_package_matches_search(c.query, &p), c.match) << (c.query ? c.query : "null");
  // Case folded for every script on both sides, not for ASCII alone.
  std::strcpy(p.name, "\xC3\x96zel M\xC3\xBCzik");                                   // Özel Müzik
  std::strcpy(p.description, "\xD0\x91\xD0\xBE\xD0\xBB\xD1\x8C\xD1\x88\xD0\xBE\xD0\xB9 mod");  // Большой mod
  // An ASCII-only fold would leave Ö (C3 96) and ö (C3 B6) different. The last query is another
  // word in the same script and must not match.
  const Case folded[] = {{"\xC3\xB6zel", true},                                          // özel
                         {"M\xC3\x9CZIK", true},                                         // MÜZIK
                         {"\xD0\xB1\xD0\xBE\xD0\xBB\xD1\x8C\xD1\x88\xD0\xBE\xD0\xB9", true},  // большой
                         {"\xD0\x91\xD0\x9E\xD0\x9B\xD0\xAC\xD0\xA8\xD0\x9E\xD0\x99", true},  // БОЛЬШОЙ
                         {"\xD0\xBC\xD0\xB0\xD0\xBB\xD1\x8B\xD0\xB9", false}};                // малый
  for (const Case& c : folded) EXPECT_EQ(mod_package_matches_search(c.query, &p), c.match) << c.query;
  // Composed and decomposed forms find each other, case folded.
  std::strcpy(p.name, "Cafe\xCC\x81 Deluxe");  // "e" and U+0301
  for (const char* query : {"caf\xC3\xA9", "CAF\xC3\x89 DELUXE", "cafe\xCC\x81", "CAFE\xCC\x81"})
    EXPECT_TRUE(mod_package_matches_search(query, &p)) << query;
  // Now the stored name is the composed form and the query the decomposed one.
  std::strcpy(p.name, "Caf\xC3\xA9 Deluxe");
  EXPECT_TRUE(mod_package_matches_search("cafe\xCC\x81 d", &p));
  // Accents still count: a query that differs only in the direction of its accent finds nothing.
  EXPECT_FALSE(mod_package_matches_search("caf\xC3\xA8", &p));  // è
  // Texts that fill their fields without a terminator stay inside them.
  std::memset(p.author, 'x', sizeof p.author);
  EXPECT_TRUE(mod_package_matches_search("xxxx", &p));
  EXPECT_FALSE(mod_package_matches_search("xredrawn", &p));
}

}  // namespace
