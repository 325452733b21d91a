// The small test frame: the title (with an emoji, at the header's 1.55x), a
// line with an emoji and a flag, and "Quit" (action 2). Its texts are
// registered with the item hooks under "##title", "##title_emoji",
// "##emoji" and "##flag", so tests find their rectangles as they find the
// button's. The driver knows it as the panel "small".
#pragma once

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_small_test_frame(LauncherModel* model, const LauncherTheme* theme);
