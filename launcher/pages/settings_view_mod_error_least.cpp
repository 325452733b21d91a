// The mod status line's report of a provider refusal until the mods view's
// helpers come: the provider's last error, or a generic text.
#include "launcher/netplay/launcher_services.h"
#include "mods/mod_provider.h"

extern "C" void launcher_note_mod_error(LauncherModel* m) {
  if (!m) return;
  const RecompLauncherCModProvider* p = m->mod_provider;
  const char* text = p && p->last_error ? p->last_error(p->context) : nullptr;
  launcher_copy_text(m->status_line, sizeof m->status_line, text && text[0] ? text : "The mod operation failed.");
}
