/*
 * Hands every caller the same record, built on first use.
 */
#include "launcher/content/builtin_browser.h"

BuiltinBrowserState& builtin_browser_state() {
  static BuiltinBrowserState state;
  return state;
}
