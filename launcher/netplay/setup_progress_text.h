/* The setup progress window's texts, decided without drawing: the heading,
 * the status line and its style, the status kept to two lines, and the
 * progress value shown. */
#ifndef QUILLON_LAUNCHER_NETPLAY_SETUP_PROGRESS_TEXT_H
#define QUILLON_LAUNCHER_NETPLAY_SETUP_PROGRESS_TEXT_H

#include <functional>
#include <string>

/* The job title, else the host's setup label, else "Setup". */
const char* setup_progress_heading(const char* job_title, const char* setup_label);
/* The status line, or "Working…" when it is empty. */
const char* setup_progress_status(const char* status);
/* A status that warns: it begins with "WARNING" or holds "Do not close" or
 * "DO NOT" (case matters). */
bool setup_status_warns(const char* status);
/* The second value when it is 0 or more, else the first. */
float setup_progress_value(float first, float second);

/* The height of [begin, end) wrapped at the width. */
using TextHeightFn = std::function<float(const char* begin, const char* end, float wrap_width)>;
/* The text (at most 259 bytes of it) when it fits in limit_height wrapped
 * at wrap_width; else its longest prefix, ending on a whole UTF-8
 * character, that with "…" still fits, followed by "…". */
std::string setup_status_cut(const char* text, float wrap_width, float limit_height, const TextHeightFn& height);

#endif
