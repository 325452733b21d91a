/*
 * Shortens text to a pixel width, draws a mod's author line with clickable names, and matches mods
 * against a search query. The author line is scanned from left to right: plain stretches and
 * linked names are submitted as separate ImGui items joined on one line, and an address is opened
 * only through the link check. Package fields are read with a bound, as they may fill their arrays
 * without a terminator.
 */
#include "launcher/ui/text_helpers.h"

#include <cctype>
#include <cstddef>
#include <cstring>


#include "imgui.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/open_url.h"
#include "mods/option_overrides.h"
#include "mods/unicode_text.h"

// The build stops if the package layout shifts, because these fields are expected at fixed
// offsets.
static_assert(offsetof(RecompLauncherCModPackage, id) == 0, "package id");
static_assert(offsetof(RecompLauncherCModPackage, name) == 128, "package name");
static_assert(offsetof(RecompLauncherCModPackage, author) == 256, "package author");
static_assert(offsetof(RecompLauncherCModPackage, description) == 2916, "package description");
// The links and their count fill the reserved bytes after the author.
static_assert(LAUNCHER_AUTHOR_LINKS * sizeof(LauncherAuthorLink) + 4 ==
                  sizeof(((RecompLauncherCModPackage*)nullptr)->reserved),
              "eight links and a count");

namespace {

float width_of(const std::string& s) { return ImGui::CalcTextSize(s.c_str(), s.c_str() + s.size()).x; }

// A bounded copy of a fixed text field (it may lack its terminator).
std::string field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }

// Leaves the cursor on the same line, so the next piece joins without a gap.
void plain(const char* begin, const char* end, const ImVec4& colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(begin, end);
  ImGui::PopStyleColor();
  ImGui::SameLine(0.0f, 0.0f);
}

bool usable(const LauncherAuthorLink& l) { return l.name[0] && l.address[0]; }

}  // namespace

std::string qvx_ellipsize_right(const char* text, float w) {
  std::string t = text_or_empty(text);
  if (width_of(t) <= w) return t;
  while (!t.empty()) {
    if (width_of(t + "...") <= w) return t + "...";
    // Drops one whole UTF-8 character per pass by stepping back over continuation bytes: for a
    // final "é" (C3 A9) the cut moves from A9 to C3 and removes both.
    size_t cut = t.size() - 1;
    while (cut > 0 && ((unsigned char)t[cut] & 0xC0) == 0x80) --cut;
    t.resize(cut);
  }
  return "...";
}

void draw_mod_authors(const char* authors, const LauncherAuthorLink* links, int n, const LauncherTheme* theme) {
  if (!authors || !*authors || !theme) return;
  const ImVec4 muted = qvx_color_vec4(theme->text_muted);
  const char* by = "by: ";
  plain(by, by + 4, muted);
  const size_t len = std::strlen(authors);
  size_t p = 0;
  int occurrence = 0;  // keeps the ids of a name linked twice apart
  for (;;) {
    int best = -1;
    size_t q = len;
    std::string best_name;
    for (int i = 0; links && i < n; ++i) {
      // An empty name would match at once with length 0, and p would never advance.
      if (!usable(links[i])) continue;
      const std::string name = field(links[i].name, sizeof links[i].name);
      const char* hit = std::strstr(authors + p, name.c_str());
      // The earliest match wins. At the same position the link listed first is kept, even when a
      // later one has a longer name.
      if (hit && (size_t)(hit - authors) < q) {
        q = (size_t)(hit - authors);
        best = i;
        best_name = name;
      }
    }
    if (best < 0) {
      if (p < len) plain(authors + p, authors + len, muted);
      break;
    }
    if (q > p) plain(authors + p, authors + q, muted);
    const std::string address = field(links[best].address, sizeof links[best].address);
    if (launcher_link_allowed(address.c_str())) {
      ImGui::PushID(occurrence++);
      if (ImGui::TextLink(best_name.c_str())) launcher_open_link(address.c_str());
      ImGui::PopID();
    } else {
      // Not a web address: shown, never opened.
      plain(best_name.c_str(), best_name.c_str() + best_name.size(), muted);
      // The tooltip belongs to the name just drawn, since SameLine submits no item of its own.
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", address.c_str());
    }
    ImGui::SameLine(0.0f, 0.0f);
    p = q + best_name.size();
    if (p >= len) break;
  }
  // Ends the line that the last SameLine call kept open, so what follows starts below.
  ImGui::NewLine();
}

bool mod_package_matches_search(const char* query, const RecompLauncherCModPackage* pkg) {
  if (!query || !*query) return true;
  if (!pkg) return false;
  // The fields are joined with spaces and searched as one text, so a query can also match across
  // the end of one field and the start of the next.
  std::string all = field(pkg->name, sizeof pkg->name) + " " + field(pkg->id, sizeof pkg->id) + " " +
                    field(pkg->author, sizeof pkg->author) + " " +
                    field(pkg->description, sizeof pkg->description);
  return launcher_search_finds(all, query);
}

bool launcher_search_finds(const std::string& text, const char* query) {
  if (!query) return false;
  // Both composed and case folded by Unicode's tables: "café" typed either
  // way finds a name written either way.
  return mods::search_folded_text(text).find(mods::search_folded_text(query)) != std::string::npos;
}
