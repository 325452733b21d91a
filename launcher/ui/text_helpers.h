/* Text helpers of the card and mod pages: a text shortened at its end, a
 * mod's author line with links, and the mod lists' search match. */
#ifndef QUILLON_LAUNCHER_UI_TEXT_HELPERS_H
#define QUILLON_LAUNCHER_UI_TEXT_HELPERS_H

#include <string>

#include "launcher/record/theme_palette.h"
#include "mods/contract/mod_provider.h"

/* One author link of a mod: taken only when both texts are non-empty. */
struct LauncherAuthorLink {
  char name[64];
  char address[256];
};
static_assert(sizeof(LauncherAuthorLink) == 320, "an author link crosses the provider table whole");
#define LAUNCHER_AUTHOR_LINKS 8

/* The text when it fits the width (current font), else its longest prefix of
 * whole UTF-8 characters followed by "..." that fits, else "...". The card
 * panes' end ellipsis too. */
std::string qvx_ellipsize_right(const char* text, float max_width);

/* "by: " and the authors, each linked name opening its address when the
 * address passes the launcher's link check; other names are plain text with
 * the address as tooltip. Nothing for a null or empty text. */
void draw_mod_authors(const char* authors, const LauncherAuthorLink* links, int link_count,
                      const LauncherTheme* theme);

/* Whether query occurs in text, both case folded for every script ("özel"
 * finds "Özel Müzik", "большой" finds "Большой мод"): the one rule of the
 * mod lists' searches. */
bool launcher_search_finds(const std::string& text, const char* query);

/* True for a null or empty query, else whether the query occurs (case
 * folded, launcher_search_finds) in name, id, author and description. */
bool mod_package_matches_search(const char* query, const RecompLauncherCModPackage* package);

#endif
