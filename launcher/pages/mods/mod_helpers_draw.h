/* What the packages and features pages draw alike: a coloured text, the
 * "Source:" link (opened only through the launcher's link check), and the
 * install button's texts and picker. */
#ifndef QUILLON_LAUNCHER_PAGES_MOD_HELPERS_DRAW_H
#define QUILLON_LAUNCHER_PAGES_MOD_HELPERS_DRAW_H

#include <string>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"
#include "mods/contract/mod_provider.h"

void mod_coloured_text(const ThemeRgba& colour, const char* text, bool wrapped);
/* The height of a list or detail pane that fills the rest of the page, but
 * never less than a usable few rows: a small window scrolls the page. */
float mod_pane_height();
/* A link labelled with the name (or "Project page") that opens the address
 * when launcher_link_allowed passes it; otherwise the label is plain text
 * with the address as its tooltip, and a click does nothing. */
void mod_draw_link(const std::string& name, const std::string& address, const LauncherTheme* theme);
/* "Source: " in text_muted and the link. */
void mod_source_link(const std::string& name, const std::string& address, const LauncherTheme* theme);

/* Cancel (Escape answers it too) and Remove under a removal question in a
 * popup; true on Remove. Either closes the popup. */
bool mod_remove_buttons();

/* The provider's archive kind: the extension (".tarmod" when none), its
 * file-type label, and the button text "Install" + the extension. */
struct ModArchive {
  std::string extension, label, button, pattern;
};
ModArchive mod_archive_kind(const RecompLauncherCModProvider* provider);
/* "Install Mod Package" with the one pattern; the completion installs. */
void request_mod_install_picker(LauncherModel* model, const ModArchive& archive);

#endif
