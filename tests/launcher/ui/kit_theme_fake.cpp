// The run loop publishes the theme the widgets read; tests publish theirs.
#include "launcher/shell/backend_run.h"
#include "tests/launcher/ui/kit_fixture.h"

namespace {
const LauncherTheme* g_theme = nullptr;
}

void kit_test_set_theme(const LauncherTheme* theme) { g_theme = theme; }
const LauncherTheme* current_theme() { return g_theme; }
