// The mod status line after a refused provider call, in a file of its own:
// the netplay actions and the lobby windows call it without the pages.
#include "launcher/netplay/launcher_services.h"

#include "mods/contract/mod_provider.h"

void launcher_note_mod_error(LauncherModel* m) {
  if (!m) return;
  const RecompLauncherCModProvider* p = m->mod_provider;
  const char* text = p && p->last_error ? p->last_error(p->context) : nullptr;
  launcher_copy_text(m->status_line, sizeof m->status_line, text && text[0] ? text : "The mod operation failed.");
}

void launcher_note_mod_result(LauncherModel* m, bool ok) {
  if (!m) return;
  if (ok)
    m->status_line[0] = 0;
  else
    launcher_note_mod_error(m);
}
