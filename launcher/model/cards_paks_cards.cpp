// Memory-card slots: the descriptor's own cards and the host's card service.
#include "launcher/model/cards_paks.h"

#include "launcher/content/psx/psx_memcard.h"

#include <cstring>

namespace {

// Keeps the path, state and messages of at most two memory-card slots, in one of two ways chosen
// by the system's card kind. For kind 3 a change goes through the host's provider:
// launcher_set_host_card asks it first, stores the path once it agrees and then reloads the card's
// info. Otherwise launcher_set_card_path stores the path itself and refreshes the block usage.
// launcher_load_card_info and launcher_set_host_card call each other when a default card is
// prepared, and the stored path ends that loop. launcher_set_host_card refuses while ingame_mode
// is set.
const LauncherMemoryCardProvider* service(const LauncherModel* m) { return m->memory_card_provider; }

bool host_kind(const LauncherModel* m) { return m->system && m->system->card_kind == 3; }

bool has_text(const char* s) { return s && s[0]; }

}  // namespace

extern "C" {

bool launcher_has_memory_cards(const LauncherModel* model) {
  return model && model->system && model->system->memory_cards_offered;
}

// A limit of zero or less means no limit, and a limit can only lower the count: with limit 1 a
// count of 2 becomes 1, with limit 4 it stays 2.
int launcher_clamp_card_slots(const LauncherModel* model, int count) {
  if (model && model->card_slot_limit > 0 && model->card_slot_limit < count) return model->card_slot_limit;
  return count;
}

int launcher_host_card_count(const LauncherModel* model) {
  if (!model || !host_kind(model)) return 0;
  const LauncherMemoryCardProvider* s = service(model);
  // Both calls must be present for host cards to count; launcher_set_host_card relies on this when
  // it calls set without testing it. A slot_count other than 1 gives 2.
  if (!s || !s->info || !s->set) return 0;
  return s->slot_count == 1 ? 1 : 2;
}

int launcher_card_slot_count(const LauncherModel* model) {
  if (!model || !model->system) return 0;
  if (model->system->card_kind == 3) return launcher_host_card_count(model);
  if (model->system->card_kind != 2) return 0;
  return launcher_clamp_card_slots(model, model->system->card_slots == 1 ? 1 : 2);
}

int launcher_selected_card_slot(const LauncherModel* model) {
  return model && model->selected_card_slot > 0 ? 1 : 0;
}

void launcher_select_card_slot(LauncherModel* model, int slot) {
  if (model) model->selected_card_slot = slot > 0 ? 1 : 0;
}

bool launcher_host_cards_toggleable(const LauncherModel* model) {
  return launcher_host_card_count(model) > 0 && service(model)->toggleable;
}

// A card that cannot be toggled counts as enabled whatever its stored word says. Otherwise zero
// and negative words both mean off.
bool launcher_host_card_enabled(const LauncherModel* model, int slot) {
  if (!model || slot < 0 || slot > 1) return false;
  return !launcher_host_cards_toggleable(model) || model->settings.host_card_enabled[slot] > 0;
}

// The sources are tried in order: a valid stored mask, then 0 for a created card or when an
// inspect hook exists, then the system's own hook. The stored mask is read after that hook only if
// it returned true.
uint16_t launcher_card_block_mask(const LauncherModel* model, int slot) {
  if (!model || slot < 0 || slot > 1) return 0;
  if (model->card_usage_valid[slot]) return model->card_usage_mask[slot];
  if (model->card_created[slot] || model->card_inspect_hook) return 0;
  if (model->system && model->system->card_hook)
    return model->system->card_hook(model, slot) ? model->card_usage_mask[slot] : 0;
  // Nothing can read the card: a fixed pattern shows the strip is live.
  return slot == 0 ? 37 : 9;
}

void launcher_set_card_path(LauncherModel* model, int slot, const char* path) {
  if (!model || slot < 0 || slot > 1) return;
  if (host_kind(model)) {
    launcher_set_host_card(model, slot, path, 0);
    return;
  }
  char* field = model->settings.memory_card_path[slot];
  if (path && std::strlen(path) >= sizeof model->settings.memory_card_path[slot]) return;  // would be cut
  launcher_copy_text(field, sizeof model->settings.memory_card_path[slot], path);
  model->card_message[slot][0] = 0;  // a chosen card answers the last failure
  model->card_created[slot] = 0;
  launcher_refresh_card_usage(model, slot);
}

void launcher_create_card(LauncherModel* model, int slot, const char* path) {
  if (!model || slot < 0 || slot > 1) return;
  if (host_kind(model)) {
    launcher_set_host_card(model, slot, path, 1);
    return;
  }
  char* message = model->card_message[slot];
  // The length is tested before the file is made, so no card is created whose path the settings
  // could not hold.
  if (!path || !path[0] || std::strlen(path) >= sizeof model->settings.memory_card_path[slot] ||
      create_ps1_memory_card(path) != 0) {
    // Nothing was written (an existing file is never replaced): say so.
    launcher_copy_text(message, sizeof model->card_message[slot], "The memory card could not be created.");
    return;
  }
  message[0] = 0;
  launcher_set_card_path(model, slot, path);
  // Must follow launcher_set_card_path, which clears this flag; set any earlier, the new card
  // would lose its mark.
  model->card_created[slot] = 1;
  model->settings.host_card_enabled[slot] = 1;
}

void launcher_toggle_card_enabled(LauncherModel* model, int slot) {
  if (!model || slot < 0 || slot > 1) return;
  model->settings.host_card_enabled[slot] = model->settings.host_card_enabled[slot] > 0 ? 0 : 1;
}

// Mode 0 hands the path to the host as given, 1 has the host create the card first, and 2 lets the
// host turn the path into the one to use. The settings change only after the host's set call
// succeeds, so a refused card leaves the old path in place.
bool launcher_set_host_card(LauncherModel* model, int slot, const char* path, int mode) {
  if (!model || slot < 0 || slot > 1) return false;
  char* message = model->card_message[slot];
  const size_t message_size = sizeof model->card_message[slot];
  message[0] = 0;
  auto refuse = [&](const char* text) {
    launcher_copy_text(message, message_size, text);
    return false;
  };
  if (slot >= launcher_host_card_count(model)) return refuse("Host memory-card paths are unavailable.");
  if (model->ingame_mode) return refuse("Close the game before changing memory cards.");
  const char* given = path ? path : "";
  char chosen[LAUNCHER_TEXT_PATH];
  if (std::strlen(given) >= sizeof chosen) return refuse("The memory-card path is too long.");
  launcher_copy_text(chosen, sizeof chosen, given);
  const LauncherMemoryCardProvider* s = service(model);
  auto rejected = [&] { return refuse(message[0] ? message : "The host rejected this memory card."); };
  // Mode 2 with an empty path or without an open call takes neither branch and acts like mode 0.
  if (mode == 1) {
    if (!s->create || !chosen[0]) return refuse("Creating memory cards is unavailable.");
    if (s->create(s->user, slot, chosen, message, message_size) != 0) return rejected();
  } else if (mode == 2 && chosen[0] && s->open) {
    char out[LAUNCHER_TEXT_PATH] = {};
    if (s->open(s->user, slot, chosen, out, sizeof out, message, message_size) != 0) return rejected();
    out[sizeof out - 1] = 0;
    // An open that reports success but gives no path counts as a rejection, since there would be
    // nothing to set.
    if (!out[0]) return rejected();
    launcher_copy_text(chosen, sizeof chosen, out);
  }
  message[message_size - 1] = 0;
  if (s->set(s->user, slot, chosen, message, message_size) != 0) return rejected();
  launcher_copy_text(model->settings.memory_card_path[slot], sizeof model->settings.memory_card_path[slot], chosen);
  // Drops any text the host wrote while succeeding, so the slot shows no failure.
  message[0] = 0;
  launcher_load_card_info(model, slot);
  return true;
}

bool launcher_open_host_card(LauncherModel* model, int slot, const char* path) {
  return launcher_set_host_card(model, slot, path, 2);
}

void launcher_toggle_host_card(LauncherModel* model, int slot) {
  if (!model || slot < 0 || slot >= launcher_host_card_count(model)) return;
  if (model->ingame_mode || !launcher_host_cards_toggleable(model)) return;
  int32_t& word = model->settings.host_card_enabled[slot];
  word = word > 0 ? 0 : 1;
  // The word must already be 1 here, because launcher_load_card_info prepares no default card for
  // a disabled slot.
  if (word == 1 && !model->settings.memory_card_path[slot][0] && service(model)->prepare_default)
    launcher_load_card_info(model, slot);
}

void launcher_load_card_info(LauncherModel* model, int slot) {
  if (!model || slot < 0 || slot > 1) return;
  std::memset(&model->card_info[slot], 0, sizeof model->card_info[slot]);
  model->card_info_ready[slot] = 0;
  const LauncherMemoryCardProvider* s = service(model);
  if (!s || s->slot_count <= slot) return;
  LauncherCardInfo& info = model->card_info[slot];
  const char* path = model->settings.memory_card_path[slot];
  if (!model->ingame_mode && slot < launcher_host_card_count(model) && s->prepare_default && !path[0]) {
    if (!launcher_host_card_enabled(model, slot)) return;
    char out[LAUNCHER_TEXT_PATH] = {};
    char message[256] = {};
    if (s->prepare_default(s->user, slot, out, sizeof out, message, sizeof message) == 0) {
      out[sizeof out - 1] = 0;
      // On success the nested call has stored the path and loaded its info through a second pass
      // of this function. That pass finds a path, so it cannot prepare a default again.
      if (out[0] && launcher_set_host_card(model, slot, out, 0)) return;
    }
    message[sizeof message - 1] = 0;
    // The failure becomes ready info whose status is still 0 from the memset, so
    // launcher_host_card_pending reports this slot.
    launcher_copy_text(info.text, sizeof info.text,
                       message[0] ? message : "The default memory card could not be prepared.");
    model->card_info_ready[slot] = 1;
    return;
  }
  if (!has_text(path) || !s->read_info) return;
  // Filled as a local record, so a failed read leaves the model's info zeroed and not ready.
  LauncherCardInfo read = {};
  if (s->read_info(s->user, slot, path, &read) != 0) return;
  read.text[sizeof read.text - 1] = 0;
  if (read.total_blocks < 0) read.total_blocks = 0;
  if (read.used_blocks < 0) read.used_blocks = 0;
  // Keeps 0 <= used <= total: 20 used of 15 becomes 15 of 15, and 3 used of -1 becomes 0 of 0.
  if (read.used_blocks > read.total_blocks) read.used_blocks = read.total_blocks;
  info = read;
  model->card_info_ready[slot] = 1;
}

void launcher_reload_host_cards(LauncherModel* model) {
  if (!model || model->ingame_mode) return;
  launcher_load_card_info(model, 0);
  launcher_load_card_info(model, 1);
}

// Gives the first enabled slot whose loaded info has status 0, or -1. Info that is not ready does
// not count, so the cards must be loaded before asking.
int launcher_host_card_pending(const LauncherModel* model) {
  if (!model || model->ingame_mode) return -1;
  const int count = launcher_host_card_count(model);
  for (int slot = 0; slot < count; ++slot) {
    if (!launcher_host_card_enabled(model, slot)) continue;
    if (!model->settings.memory_card_path[slot][0] && !service(model)->prepare_default) continue;
    if (model->card_info_ready[slot] && model->card_info[slot].status == 0) return slot;
  }
  return -1;
}

}  // extern "C"
