/*
 * Maps panel names to drawing functions, filled by static objects' constructors.
 */
#include "tests/launcher/driver/test_panels.h"

#include <cstring>
#include <map>
#include <string>

namespace {
std::map<std::string, LauncherTestPanel>& panels() {
  // Created on first call, so registering works whatever order the source files' statics
  // initialise in.
  static std::map<std::string, LauncherTestPanel> p;
  return p;
}
}  // namespace

TestPanelRegistration::TestPanelRegistration(const char* name, LauncherTestPanel panel) { panels()[name] = panel; }

LauncherTestPanel find_test_panel(const char* name) {
  auto it = panels().find(name ? name : "");
  return it == panels().end() ? nullptr : it->second;
}
