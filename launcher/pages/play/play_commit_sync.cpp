// The synchronous mod commit (in-game, or without a commit job): the
// provider's commit with the image that boots, then the BIOS check of a
// title that needs one. Failures leave their text in the status line.
#include "launcher/model/discs_bios.h"
#include "launcher/model/identity.h"
#include "launcher/pages/page_draws.h"
#include "mods/contract/mod_provider.h"

bool launcher_commit_mods_sync(LauncherModel* m) {
  if (!m) return true;
  const RecompLauncherCModProvider* p = m->mod_provider;
  if (p && p->commit && p->commit(p->context, launcher_game_path(m)) == 0) {
    const char* why = p->last_error ? p->last_error(p->context) : nullptr;
    launcher_copy_text(m->status_line, sizeof m->status_line, why && *why ? why : "The mod operation failed.");
    return false;
  }
  if (!m->bios_required || !(m->bios_inspect_hook || m->bios_user_hook)) return true;
  launcher_verify_bios(m);
  if (!m->bios_usable) {
    launcher_copy_text(m->status_line, sizeof m->status_line, m->bios_message);
    return false;
  }
  return true;
}
