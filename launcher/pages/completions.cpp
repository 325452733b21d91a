/*
 * Builds the callbacks that receive a file picker's answer and pass it to the launcher model, the
 * cartridge library or the keyboard profile loader. Each callback keeps raw pointers and indexes
 * by value and runs later, so the model and providers must outlive the picker. A null path usually
 * changes nothing; the library cartridge callback instead clears its port, and the mod package
 * callback passes the null on. The last two functions serve a save job: one runs the import, the
 * other words its failure, both from the same context.
 */
#include "launcher/pages/completions.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "launcher/model/cards_paks.h"
#include "launcher/model/gate.h"

#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/save_import.h"
#include "launcher/model/saves.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "input/profile_backends.h"
#include "launcher/ui/kb_profile_status.h"
#include "launcher/pages/mods/mod_options.h"

FilePickerResult completion_set_game_image(LauncherModel* model) {
  return [model](const char* path) {
    if (path) launcher_set_game_image(model, path);
  };
}

FilePickerResult completion_set_required_image(LauncherModel* model, int index) {
  return [model, index](const char* path) {
    if (path) launcher_set_required_image(model, index, path);
  };
}

FilePickerResult completion_prepare_system_media(LauncherModel* model) {
  return [model](const char* path) {
    if (path) launcher_prepare_system_media(model, path);
  };
}

FilePickerResult completion_preview_save_import(LauncherModel* model, int index) {
  return [model, index](const char* path) {
    // Asked when the path arrives, not when the picker opens, because a commit or save job may
    // have started in between.
    if (path && !launcher_job_running()) launcher_preview_save_import(model, index, path);
  };
}

FilePickerResult completion_set_disc_path(LauncherModel* model, int slot) {
  return [model, slot](const char* path) {
    if (path) launcher_set_disc_path(model, slot, path);
  };
}

FilePickerResult completion_set_rom_patch(LauncherModel* model) {
  return [model](const char* path) {
    if (path) launcher_set_rom_patch(model, path);
  };
}

FilePickerResult completion_install_mod_package(LauncherModel* model, const RecompLauncherCModProvider* provider) {
  // A null path is handed on too; the mod page's handler decides what it means.
  return [model, provider](const char* path) { on_mod_package_picked(model, provider, path); };
}

FilePickerResult completion_set_card_path(LauncherModel* model, int slot) {
  return [model, slot](const char* path) {
    if (path) launcher_set_card_path(model, slot, path);
  };
}

FilePickerResult completion_create_card(LauncherModel* model, int slot) {
  return [model, slot](const char* path) {
    if (path) launcher_create_card(model, slot, path);
  };
}

FilePickerResult completion_open_host_card(LauncherModel* model, int slot) {
  return [model, slot](const char* path) {
    if (path) launcher_open_host_card(model, slot, path);
  };
}

FilePickerResult completion_create_host_card(LauncherModel* model, int slot) {
  return [model, slot](const char* path) {
    if (path) launcher_set_host_card(model, slot, path, 1);
  };
}

FilePickerResult completion_set_tpak_cartridge(LauncherModel* model, int port) {
  return [model, port](const char* path) {
    if (path) launcher_set_tpak_cartridge(model, port, path);
  };
}

FilePickerResult completion_set_tpak_save(LauncherModel* model, int port) {
  return [model, port](const char* path) {
    if (path) launcher_set_tpak_save(model, port, path);
  };
}

FilePickerResult completion_library_cartridge(LauncherModel* model, int port, const CartridgeProvider* library,
                                              int entry) {
  return [model, port, library, entry](const char* path) {
    // The library must accept the file for this entry before the port takes it; a return of 0 is a
    // refusal.
    if (path && library && library->set_cartridge_path && library->set_cartridge_path(library->user, entry, path)) {
      launcher_set_tpak_cartridge(model, port, path);
      return;
    }
    // A port holds only a cartridge the library knows.
    launcher_clear_tpak(model, port);
    launcher_set_pak_kind(model, port, 1);
    // A null path ends here without a message. The range test guards the message array below.
    if (!path || !model || port < 0 || port >= LAUNCHER_PAK_PORTS) return;
    const char* reason = library && library->status ? library->status(library->user) : nullptr;
    // Uses the library's own reason when it gives one, else the fixed sentence. It is written
    // last, after the port has been cleared.
    launcher_copy_text(model->pak_message[port], sizeof model->pak_message[port],
                       reason && *reason ? reason : "That file is not this cartridge.");
  };
}

// Changes only the library entry: no port is touched, and the library's answer is not looked at.
FilePickerResult completion_library_set_cartridge(const CartridgeProvider* library, int entry) {
  return [library, entry](const char* path) {
    if (path && library && library->set_cartridge_path) library->set_cartridge_path(library->user, entry, path);
  };
}

FilePickerResult completion_library_set_save(const CartridgeProvider* library) {
  return [library](const char* path) {
    if (path && library && library->set_save_path) library->set_save_path(library->user, path);
  };
}

FilePickerResult completion_choose_bios(LauncherModel* model) {
  return [model](const char* path) {
    if (path) launcher_choose_bios(model, path);
  };
}

FilePickerResult completion_attach_peripheral(LauncherModel* model, int row, const RecompLauncherCPeripheralConfig& config) {
  // The configuration is captured by value, so the caller's may be gone when the picker answers.
  return [model, row, config](const char* path) {
    // The row is checked at answer time against the current rows, not those present when the
    // picker opened.
    if (!path || !model || !model->peripherals || row < 0 || row >= model->peripheral_count) return;
    // The field must also hold the terminator, so a path of exactly its size is refused rather
    // than cut.
    if (std::strlen(path) >= sizeof config.image_path) {
      // The rows are the host's; the launcher writes their message.
      LauncherPeripheralRow& r =
          const_cast<LauncherPeripheralRow*>(static_cast<const LauncherPeripheralRow*>(model->peripherals))[row];
      launcher_copy_text(r.message, sizeof r.message, "The image path is too long.");
      return;
    }
    // Captured values are const inside the callback, so the path is written into a fresh copy,
    // leaving the captured one unchanged for another call.
    RecompLauncherCPeripheralConfig chosen = config;
    std::memcpy(chosen.image_path, path, std::strlen(path) + 1);
    launcher_attach_peripheral(model, row, &chosen);
  };
}

FilePickerResult completion_load_keyboard_profile(LauncherModel* model, int player) {
  return [model, player](const char* path) {
    // Players count from 0 here and from 1 in the profile loader, so player 0 loads as 1.
    if (path) kb_profile_load_result_set(load_keyboard_profile_file(model, player + 1, path));
  };
}

namespace {

// The proposed name of imported content: the folder's name, or the file's
// name without its extension; a trailing slash names the folder above.
std::string content_name(const char* chosen, bool is_folder) {
  std::filesystem::path p(chosen);
  // "mods/Track/" has an empty filename, so the parent path, "mods/Track", supplies the name.
  if (p.filename().empty()) p = p.parent_path();
  // A folder keeps its dots: "Track.v2" stays whole, where stem() would give "Track". A file
  // "Track.v2.zip" becomes "Track.v2".
  std::string name = (is_folder ? p.filename() : p.stem()).string();
  // Reached by a bare root such as "/", which has no name even after stepping up.
  if (name.empty()) name = "Custom content";
  if (name.size() > 127) name.resize(127);
  return name;
}

}  // namespace

FilePickerResult completion_start_content_import(LauncherModel* model, const char* type_id, bool is_folder) {
  // Copied because type_id may no longer be valid when the callback runs; null becomes an empty
  // type, and a longer one is cut to 95 bytes.
  std::string type = type_id ? type_id : "";
  if (type.size() > 95) type.resize(95);
  return [model, type, is_folder](const char* path) {
    if (!path || !*path || !model) return;
    // A path of 1024 bytes or more is refused, because a shortened one would name something else.
    if (std::strlen(path) >= 1024) {
      launcher_copy_text(model->content_message, sizeof model->content_message, "The selected path is too long to import.");
      return;
    }
    const std::string name = content_name(path, is_folder);
    // The old message is cleared before the import starts, so text the import sets is not wiped.
    model->content_message[0] = 0;
    launcher_set_view(model, LAUNCHER_VIEW_CUSTOM_CONTENT);
    launcher_start_content_import(model, type.c_str(), path, name.c_str());
  };
}

// The context must be a LauncherSaveJob or null. In list mode the job's file id selects the save
// and the path is ignored; otherwise the path is imported. A missing provider or function gives 0,
// the same as a failure.
int32_t save_import_job_run(void* context, const char* path) {
  const LauncherSaveJob* job = static_cast<const LauncherSaveJob*>(context);
  const LauncherSaveImportProvider* p = job ? job->provider : nullptr;
  if (!p) return 0;
  if (job->list_mode) return p->import_file ? p->import_file(p->user, job->source_index, job->file_id) : 0;
  return p->import_path ? p->import_path(p->user, job->source_index, path ? path : "") : 0;
}

// Takes the same context as save_import_job_run. The text is the provider's own pointer, not a
// copy, or a fixed sentence when there is none, so the result is never null or empty.
const char* save_import_job_error(void* context) {
  const LauncherSaveJob* job = static_cast<const LauncherSaveJob*>(context);
  const LauncherSaveImportProvider* p = job ? job->provider : nullptr;
  const char* text = p && p->last_error ? p->last_error(p->user) : nullptr;
  return text && *text ? text : "The save operation failed.";
}
