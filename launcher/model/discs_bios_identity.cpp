// The chosen disc's identity (serial, region, verdict) and the serial notice.
#include "launcher/model/discs_bios.h"
#include "launcher/launcher_outcome.h"

#include <cstdio>
#include <cstring>

namespace {

// Fills the model's disc identity from the first source that answers: the model's own hook, then
// the system's hook, then a built-in default. launcher_read_disc_identity has to run first, since
// the queries after it read what it left in disc_identity and disc_verdict. The serial notice is
// worded from the same fields, and launcher_take_disc_serial_notice limits how often one wording
// is reported.
template <size_t N>
void terminate(char (&text)[N]) {
  text[N - 1] = 0;
}

}  // namespace

extern "C" {

void launcher_read_disc_identity(LauncherModel* model) {
  if (!model || !model->system || model->system->media_kind != 1) return;
  LauncherDiscIdentity& id = model->disc_identity;
  std::memset(&id, 0, sizeof id);
  model->disc_verdict = 0;
  if (model->disc_identity_hook && model->game_image_chosen) {
    // The hook writes into a local record, so a refusal halfway through leaves the cleared
    // identity as it was.
    LauncherDiscIdentity answer = {};
    if (model->disc_identity_hook(model->game_image_path, &answer)) {
      terminate(answer.serial);
      terminate(answer.region);
      terminate(answer.disc_hash);
      terminate(answer.note);
      terminate(answer.expected_serial);
      answer.serial_found = answer.serial_found ? 1 : 0;
      id = answer;
      // The wish to close is acted on once just below and not stored, so later readers of the
      // identity do not meet it again.
      id.close_launcher = 0;
      model->disc_verdict = id.verdict;
      if (answer.close_launcher) {
        model->mods_locked = 1;
        model->action = LAUNCHER_ACTION_QUIT;
      }
      return;
    }
  }
  // Unlike the first hook, this one is called even with no image chosen, and it writes straight
  // into the model's identity.
  if (model->system->disc_identity_hook && model->system->disc_identity_hook(model, &id)) {
    terminate(id.serial);
    terminate(id.note);
    model->disc_verdict = id.verdict;
    return;
  }
  // The hook may have filled some fields before it refused, so the default starts from zero. With
  // no image chosen, the identity stays empty and the verdict stays 0.
  std::memset(&id, 0, sizeof id);
  if (!model->game_image_chosen) return;
  launcher_copy_text(id.serial, sizeof id.serial, LAUNCHER_DEFAULT_DISC_SERIAL);
  launcher_copy_text(id.region, sizeof id.region, "NTSC-U");
  id.serial_found = 1;
  id.verdict = 1;
  model->disc_verdict = 1;
}

// Any serial_state but 2 passes, so the default identity, whose state is 0, counts as good.
bool launcher_disc_serial_ok(const LauncherModel* model) {
  return model && model->disc_identity.serial_found && model->disc_identity.serial_state != 2;
}

bool launcher_disc_serial_mismatch(const LauncherModel* model) {
  return model && model->game_image_chosen && model->disc_verdict == 3 && model->disc_identity.serial_state == 2;
}

bool launcher_disc_image_mismatch(const LauncherModel* model) {
  return model && model->game_image_chosen && model->disc_mismatch_latch && model->disc_verdict == 3;
}

bool launcher_disc_identity_confirmed(const LauncherModel* model) {
  return model && model->disc_identity.confirmed && model->disc_identity.disc_hash[0];
}

bool launcher_mods_locked(const LauncherModel* model) { return model && model->mods_locked; }

// The flag is raised for a serial mismatch alone; a netplay note comes back with the flag false.
// The result is never null: without a buffer it is an empty literal.
const char* launcher_disc_serial_notice(const LauncherModel* model, char* buffer, size_t size, bool* flag) {
  if (flag) *flag = false;
  if (!buffer || size == 0) return "";
  buffer[0] = 0;
  if (!model || !model->game_image_chosen) return buffer;
  const LauncherDiscIdentity& id = model->disc_identity;
  const bool serial = id.serial[0], expected = id.expected_serial[0];
  if (id.serial_state == 2 && (serial || expected)) {
    if (flag) *flag = true;
    if (serial && expected)
      std::snprintf(buffer, size, "This disc is %s. This build needs %s.", id.serial, id.expected_serial);
    else if (serial)
      std::snprintf(buffer, size, "This disc is %s. This build is made for another disc.", id.serial);
    else
      std::snprintf(buffer, size, "No serial was found on this disc. This build needs %s.", id.expected_serial);
    return buffer;
  }
  if (model->netplay_offered && id.note[0] && !id.confirmed) launcher_copy_text(buffer, size, id.note);
  return buffer;
}

// Reports one wording twice: new text sets the count to 2, two calls lower it to 1 and 0, and the
// third returns false.
bool launcher_take_disc_serial_notice(LauncherModel* model) {
  if (!model) return false;
  char text[256];
  bool flag = false;
  launcher_disc_serial_notice(model, text, sizeof text, &flag);
  if (!flag || !text[0]) {
    // Forgetting the text here makes the same mismatch count as new if it comes back later.
    launcher_forget_disc_serial_notice(model);
    return false;
  }
  if (std::strcmp(text, model->serial_notice) != 0) {
    launcher_copy_text(model->serial_notice, sizeof model->serial_notice, text);
    model->serial_notice_repeats = 2;
  }
  if (model->serial_notice_repeats <= 0) return false;
  --model->serial_notice_repeats;
  return true;
}

void launcher_forget_disc_serial_notice(LauncherModel* model) {
  if (!model) return;
  model->serial_notice[0] = 0;
  model->serial_notice_repeats = 0;
}

}  // extern "C"
