// Controller paks: a Game Boy cartridge and its save per port, checked by
// the host's Transfer Pak checker.
#include "launcher/model/cards_paks.h"

#include <cstdio>
#include <cstring>

namespace {

// Decides which ports have a pak, whether a Transfer Pak is on, and which cartridge and save it
// uses. A port's kind comes from an installed override when that covers the port, else from the
// settings. New files pass through launcher_reject_tpak_file before they are stored, and
// launcher_refresh_tpak_info then updates the readable flags and the checker's record.
// launcher_tpak_port_missing_files only reads those cached results, so they must be refreshed
// before it is asked.
int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

bool valid_port(const LauncherModel* m, int port) { return m && port >= 0 && port < LAUNCHER_PAK_PORTS; }

// True means the checker answered, not that the files are good; that is in the record. Without a
// checker the record is left untouched, so callers must not read it after false.
bool check(const LauncherModel* m, const char* cartridge, const char* save, LauncherTpakInfo* info) {
  const LauncherPakChecker* c = m->pak_checker;
  if (!c || !c->check) return false;
  std::memset(info, 0, sizeof *info);
  const bool answered = c->check(c->user, cartridge, save, info) != 0;
  info->message[sizeof info->message - 1] = 0;
  return answered;
}

// Paths that do not fit their settings field are refused rather than cut.
bool fits(const char* path) { return !path || std::strlen(path) < LAUNCHER_TEXT_PATH; }

}  // namespace

extern "C" {

int launcher_pak_override_ports(const LauncherModel* model) {
  return model && model->pak_override_installed ? model->pak_override_count : 1;
}

// A null array removes the override. The count is stored as given, but at most LAUNCHER_PAK_PORTS
// kinds are copied, so the array needs no more entries than that.
void launcher_set_pak_override(LauncherModel* model, int count, const int32_t* kinds) {
  if (!model) return;
  std::memset(model->pak_override_kinds, 0, sizeof model->pak_override_kinds);
  model->pak_override_installed = kinds ? 1 : 0;
  model->pak_override_count = kinds ? count : 1;
  if (kinds)
    for (int i = 0; i < clamp(count, 0, LAUNCHER_PAK_PORTS); ++i) model->pak_override_kinds[i] = kinds[i];
}

int launcher_pak_port_count(const LauncherModel* model) {
  if (!model) return 0;
  const int players = launcher_player_count(model);
  int count;
  // Without offered pak ports, the smaller number wins: 2 players and 4 ports give 2.
  if (!model->system || !model->system->pak_ports_offered)
    count = players < model->pak_port_count ? players : model->pak_port_count;
  else if (model->pak_port_count <= 0 || launcher_pak_override_ports(model) <= 0)
    count = 0;
  else
    count = players;
  return clamp(count, 0, LAUNCHER_PAK_PORTS);
}

// An override covers the ports below its count; higher ports still follow the settings. Callers
// check the port first, since the count may exceed the array.
static bool imposed(const LauncherModel* m, int port) {
  return m->pak_override_installed && port < m->pak_override_count;
}

bool launcher_tpak_enabled(const LauncherModel* model, int port) {
  if (!valid_port(model, port)) return false;
  if (imposed(model, port)) return model->pak_override_kinds[port] == 1;
  // The stored kind has three states: positive is on, negative is switched off, and 0 is
  // undecided, which is on only if a cartridge is chosen. So a cartridge with kind 0 is on, and
  // with -1 it is off though its path is kept.
  const int32_t kind = model->settings.pak_kind[port];
  return kind > 0 || (kind == 0 && model->settings.pak_cartridge_path[port][0]);
}

int launcher_pak_kind(const LauncherModel* model, int port) {
  if (!valid_port(model, port)) return 0;
  if (imposed(model, port)) return model->pak_override_kinds[port];
  return launcher_tpak_enabled(model, port) ? 1 : 0;
}

// Compares with the kind in effect, so asking for what already holds writes nothing. An imposed
// port changes in the override and leaves the settings alone.
void launcher_set_pak_kind(LauncherModel* model, int port, int kind) {
  if (!valid_port(model, port) || kind == launcher_pak_kind(model, port)) return;
  if (imposed(model, port))
    model->pak_override_kinds[port] = kind;
  else
    model->settings.pak_kind[port] = kind == 1 ? 1 : -1;
  if (kind == 1) launcher_check_tpak_files(model, port);
}

void launcher_toggle_pak(LauncherModel* model, int port) {
  if (!valid_port(model, port)) return;
  model->settings.pak_kind[port] = launcher_tpak_enabled(model, port) ? -1 : 1;
}

// True means refused, with the reason left in pak_message. With no checker or no answer the file
// is let through, and a refused save counts only when a save was given.
bool launcher_reject_tpak_file(LauncherModel* model, int port, const char* cartridge, const char* save) {
  if (!valid_port(model, port)) return false;
  LauncherTpakInfo info;
  if (!check(model, cartridge, save, &info)) return false;
  if (!info.cartridge_refused && !(save && info.save_refused)) return false;
  launcher_copy_text(model->pak_message[port], sizeof model->pak_message[port],
                     info.message[0] ? info.message : "This file cannot be used here.");
  return true;
}

void launcher_set_tpak_cartridge(LauncherModel* model, int port, const char* path) {
  if (!model || port < 0 || port >= launcher_pak_port_count(model) || !fits(path)) return;
  LauncherSettings& s = model->settings;
  if (path && path[0] && launcher_reject_tpak_file(model, port, path, nullptr)) return;
  const char* next = path ? path : "";
  // A save belongs to its cartridge when the files must be readable.
  if (model->tpak_files_required && s.pak_cartridge_path[port][0] && std::strcmp(s.pak_cartridge_path[port], next) != 0)
    s.pak_save_path[port][0] = 0;
  launcher_copy_text(s.pak_cartridge_path[port], sizeof s.pak_cartridge_path[port], next);
  // Choosing a cartridge also switches the pak on, while clearing the path leaves the stored kind
  // as it was.
  if (next[0]) s.pak_kind[port] = 1;
  launcher_refresh_tpak_info(model, port);
}

void launcher_set_tpak_save(LauncherModel* model, int port, const char* path) {
  if (!valid_port(model, port) || !fits(path)) return;
  LauncherSettings& s = model->settings;
  // The save is checked together with the stored cartridge, so it is also turned down when the
  // checker refuses that cartridge.
  if (path && path[0] && launcher_reject_tpak_file(model, port, s.pak_cartridge_path[port], path)) return;
  launcher_copy_text(s.pak_save_path[port], sizeof s.pak_save_path[port], path);
  model->pak_message[port][0] = 0;
  launcher_refresh_tpak_info(model, port);
}

void launcher_clear_tpak(LauncherModel* model, int port) {
  if (!valid_port(model, port)) return;
  model->pak_message[port][0] = 0;
  model->settings.pak_cartridge_path[port][0] = 0;
  model->settings.pak_save_path[port][0] = 0;
  // Back to undecided rather than off; with no cartridge path both read as disabled.
  model->settings.pak_kind[port] = 0;
  launcher_refresh_tpak_info(model, port);
}

void launcher_refresh_tpak_info(LauncherModel* model, int port) {
  if (!valid_port(model, port)) return;
  std::memset(&model->pak_info[port], 0, sizeof model->pak_info[port]);
  model->pak_info_valid[port] = 0;
  // Runs before the early return, so the readable flags are also brought up to date for a port
  // whose cartridge was just cleared.
  launcher_check_tpak_files(model, port);
  const char* cartridge = model->settings.pak_cartridge_path[port];
  if (!cartridge[0]) return;
  const char* save = model->settings.pak_save_path[port];
  LauncherTpakInfo info;
  // Without an answer the port keeps the zeroed record and a valid flag of 0, so nothing from the
  // previous cartridge remains.
  if (!check(model, cartridge, save[0] ? save : nullptr, &info)) return;
  model->pak_info[port] = info;
  model->pak_info_valid[port] = 1;
}

void launcher_check_tpak_files(LauncherModel* model, int port) {
  if (!valid_port(model, port) || !model->tpak_files_required) return;
  model->pak_cartridge_readable[port] = launcher_file_nonempty(model->settings.pak_cartridge_path[port]) ? 1 : 0;
  model->pak_save_readable[port] = launcher_file_nonempty(model->settings.pak_save_path[port]) ? 1 : 0;
}

void launcher_reload_tpak_files(LauncherModel* model) {
  if (!model || !model->tpak_files_required || model->ingame_mode) return;
  for (int port = 0; port < launcher_pak_port_count(model); ++port)
    if (launcher_tpak_enabled(model, port)) launcher_check_tpak_files(model, port);
}

int launcher_tpak_port_missing_files(const LauncherModel* model) {
  if (!model || !model->tpak_files_required || model->ingame_mode) return -1;
  for (int port = 0; port < launcher_pak_port_count(model); ++port) {
    // With netplay hooks present, a port without a chosen cartridge is passed over even if its pak
    // is on.
    if (!model->settings.pak_cartridge_path[port][0] && model->netplay_hooks) continue;
    if (!launcher_tpak_enabled(model, port)) continue;
    if (!model->pak_cartridge_readable[port] || !model->pak_save_readable[port]) return port;
    const LauncherTpakInfo& info = model->pak_info[port];
    // Problems count only from a valid record; without a checker's answer, two readable files are
    // enough.
    if (model->pak_info_valid[port] && (info.cartridge_problem || info.save_problem)) return port;
  }
  return -1;
}

// Reads one byte, so a file that opens but is empty fails the test as well.
bool launcher_file_nonempty(const char* path) {
  if (!path || !path[0]) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  const bool got = std::fgetc(f) != EOF;
  std::fclose(f);
  return got;
}

}  // extern "C"
