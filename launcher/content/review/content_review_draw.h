/* The pieces of the "Custom Content" page, drawn in order by
 * draw_content_review. */
#ifndef QUILLON_LAUNCHER_CONTENT_CONTENT_REVIEW_DRAW_H
#define QUILLON_LAUNCHER_CONTENT_CONTENT_REVIEW_DRAW_H

#include <string>

#include "imgui.h"
#include "launcher/record/launcher_model.h"
#include "launcher/model/content_records.h"
#include "launcher/record/theme_palette.h"

/* Gives the last item a label for the GUI library's item hooks (widgets
 * that report none of their own), so tests find it as they find buttons. */
void content_label_last_item(const char* label);
/* Wrapped text in a colour. */
void content_wrapped(const ThemeRgba& colour, const char* text);
/* A choice row's preview: the label (else the value) of the first choice
 * whose value is the answer's, else the answer's value. */
std::string review_choice_preview(const LauncherModel* model, const RecompLauncherCCustomContentReviewField& field,
                                  const RecompLauncherCCustomContentReviewAnswer& answer);
/* The review heading, one row per question, the message and the
 * Import / Cancel buttons. */
void draw_content_review_block(LauncherModel* model, const LauncherTheme& theme);
/* "Installed content": every pack the provider lists, with removal after
 * the "Remove content" confirmation. */
void draw_installed_content(LauncherModel* model, const LauncherTheme& theme);

#endif
