/* The game panel's disc pieces: the disc combo of multi-disc titles and the
 * verdict block (headline with its icon, the checklist of what was checked
 * and the serial notice), and the reviewed save import's "Import save?"
 * dialog. */
#ifndef QUILLON_LAUNCHER_PAGES_DISC_WIDGETS_H
#define QUILLON_LAUNCHER_PAGES_DISC_WIDGETS_H

#include <string>
#include <vector>

#include "launcher/frame/main_frame.h"
#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* Nothing for fewer than two discs or a locked image. */
void draw_disc_selection(LauncherModel* model, const LauncherTheme* theme, bool boxed, float width);
void draw_disc_verdict(LauncherModel* model, const LauncherTheme* theme, bool with_disc_selection,
                       bool announce_notice, float width);
/* The "Import save?" modal while the review waits for a choice. */
void draw_import_save_modal(LauncherModel* model);


/* The verdict block's headline: its text, colour and picture (0 ok, 1 warn,
 * 2 bad, 3 none). */
struct DiscHeadline {
  const char* text;
  ThemeRgba colour;
  int icon;
};
DiscHeadline disc_verdict_headline(const LauncherModel* model, const LauncherTheme* theme);

/* One checklist row; a wrapped row is the image-mismatch line with its
 * muted label and red cross. */
struct DiscChecklistRow {
  const char* label;
  std::string value;
  bool show_mark, mark_ok;
  const ThemeRgba* mark_colour; /* null: the theme's warn */
  bool wrapped;
};
std::vector<DiscChecklistRow> disc_checklist_rows(const LauncherModel* model);
extern const ThemeRgba kDiscFailureRed;

/* The SBI row's state: 0 not applicable, 1 missing, 2 present. */
int launcher_disc_sbi_state(const LauncherModel* model);

#endif
