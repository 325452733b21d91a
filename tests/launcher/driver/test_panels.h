// Test panels the launcher driver draws inside the launcher window in place
// of the main frame's body ("--panel NAME"); test sources register them.
#pragma once

#include "launcher/frame/main_frame.h"

struct TestPanelRegistration {
  TestPanelRegistration(const char* name, LauncherTestPanel panel);
};
LauncherTestPanel find_test_panel(const char* name);

#define LAUNCHER_TEST_PANEL(name, fn) static TestPanelRegistration fn##_registration(name, fn)
