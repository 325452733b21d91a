// The mod status line's report of a provider failure (its own object: the
// netplay tests link a fake of it).
#include "launcher/netplay/launcher_services.h"
#include "mods/mod_provider.h"

extern "C" void launcher_note_mod_error(LauncherModel* m) {
  if (!m) return;
  const RecompLauncherCModProvider* p = m->mod_provider;
  const char* text = p && p->last_error ? p->last_error(p->context) : nullptr;
  launcher_copy_text(m->status_line, sizeof m->status_line, text && text[0] ? text : "The mod operation failed.");
}
