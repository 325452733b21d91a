/* The audio page ("audio"): sample rate, volume, output device, the
 * high-quality SPU switch, MSU-1 music and soundtracks, the launcher
 * language and the low-latency audio buffer, each as the title offers it.
 * Launcher thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_AUDIO_PAGE_H
#define QUILLON_LAUNCHER_PAGES_AUDIO_PAGE_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* draw_audio_page is the page table's (page_draws.h). */
void draw_audio_controls(LauncherModel* model, const LauncherTheme* theme);

#endif
