// Disc slots: numbers, labels, paths, selection, SBI files and the guess of
// the other discs from the first one's file name.
#include "launcher/model/discs_bios.h"

#include "launcher/model/identity.h"
#include "launcher/model/media_files.h"
#include "launcher/model/settings_ops.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Keeps the disc slots in step with the game image the launcher is set to start. A slot's path is
// the stored one or else its row's default, and launcher_disc_path is where that choice is made
// for the other functions. Selecting a disc or changing the selected slot's path hands the path to
// launcher_set_game_image, while launcher_sync_disc_slots works the other way, from the image back
// to a slot. Guessing the other discs rewrites the disc number in the path of the first slot whose
// file is readable.
bool valid_slot(const LauncherModel* m, int slot) { return m && slot >= 0 && slot < m->disc_slot_count; }

const LauncherDiscRow* row(const LauncherModel* m, int slot) { return m->disc_slots ? &m->disc_slots[slot] : nullptr; }

// The word must be given in lower case, because only the text is lowered. A text that ends early
// fails on its terminator, so nothing past its end is read.
bool starts_nocase(const char* text, const char* word) {
  for (; *word; ++text, ++word)
    if (std::tolower((unsigned char)*text) != *word) return false;
  return true;
}

// Every "<word><blank><from>" not followed by a digit becomes
// "<word as written><blank><to>"; returns the number of replacements.
int replace_disc_number(const std::string& in, const char* word, const char* blank, int from, int to,
                        std::string& out) {
  const std::string tail = std::string(blank) + std::to_string(from);
  const size_t word_len = std::strlen(word);
  int count = 0;
  out.clear();
  for (size_t i = 0; i < in.size();) {
    // With "Game (Disc 1).cue", word "disc", blank " ", from 1 and to 2, the tail is " 1" and the
    // result is "Game (Disc 2).cue". "Disc 10" is left alone because a digit follows the tail.
    // When the tail ends the string, the index equals its size and reads the terminator, which is
    // no digit.
    if (starts_nocase(in.c_str() + i, word) && in.compare(i + word_len, tail.size(), tail) == 0 &&
        !std::isdigit((unsigned char)in[i + word_len + tail.size()])) {
      out.append(in, i, word_len + std::strlen(blank));
      out += std::to_string(to);
      i += word_len + tail.size();
      ++count;
    } else {
      out += in[i++];
    }
  }
  return count;
}

}  // namespace

extern "C" {

int launcher_disc_count(const LauncherModel* model) { return model ? model->disc_slot_count : 0; }

// Clamps a stale selection instead of failing: with three slots, 5 gives 2 and -1 gives 0. Only a
// missing model or an empty slot list gives -1.
int launcher_selected_disc(const LauncherModel* model) {
  if (!model || model->disc_slot_count <= 0) return -1;
  const int s = model->selected_disc;
  return s < 0 ? 0 : s >= model->disc_slot_count ? model->disc_slot_count - 1 : s;
}

// A row without a positive number falls back to the slot's position, so slot 0 is disc 1. An
// invalid slot gives 0, which no valid slot can return.
int launcher_disc_number(const LauncherModel* model, int slot) {
  if (!valid_slot(model, slot)) return 0;
  const int32_t n = row(model, slot) ? row(model, slot)->number : 0;
  return n > 0 ? n : slot + 1;
}

// A made-up label is written into the model's own buffer for that slot, so the returned pointer
// needs the model to stay alive.
const char* launcher_disc_label(LauncherModel* model, int slot) {
  if (!valid_slot(model, slot)) return "";
  const char* label = row(model, slot) ? row(model, slot)->label : nullptr;
  if (label && label[0]) return label;
  char* out = model->disc_slot_labels[slot];
  std::snprintf(out, sizeof model->disc_slot_labels[slot], "Disc %d", launcher_disc_number(model, slot));
  return out;
}

// Never returns null, so callers can compare or copy the result without a check.
const char* launcher_disc_path(const LauncherModel* model, int slot) {
  if (!valid_slot(model, slot)) return "";
  if (model->disc_slot_paths[slot][0]) return model->disc_slot_paths[slot];
  const char* fallback = row(model, slot) ? row(model, slot)->default_path : nullptr;
  return fallback ? fallback : "";
}

const char* launcher_disc_default_name(const LauncherModel* model, int slot) {
  if (!valid_slot(model, slot) || !row(model, slot) || !row(model, slot)->default_path) return "";
  const char* path = row(model, slot)->default_path;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

bool launcher_disc_present(const LauncherModel* model, int slot) {
  return valid_slot(model, slot) && launcher_file_readable(launcher_disc_path(model, slot));
}

int launcher_discs_present(const LauncherModel* model) {
  int count = 0;
  for (int i = 0; model && i < model->disc_slot_count; ++i)
    if (launcher_disc_present(model, i)) ++count;
  return count;
}

void launcher_select_disc(LauncherModel* model, int slot) {
  if (!valid_slot(model, slot) || slot == model->selected_disc) return;
  // The selection is stored before the image is set, so code reached through
  // launcher_set_game_image already sees the new slot.
  model->selected_disc = slot;
  const StartOption* o = launcher_start_option_at(model, launcher_selected_start_option_index(model));
  // A start option tied to another disc cannot survive the change; one with disc 0 or below fits
  // any disc and is kept.
  if (o && o->kind == 1 && o->disc > 0 && o->disc != launcher_disc_number(model, slot))
    model->selected_start_option = -1;
  launcher_set_game_image(model, launcher_disc_path(model, slot));
}

void launcher_select_start_option(LauncherModel* model, int index) {
  if (!model) return;
  const StartOption* o = launcher_start_option_at(model, index);
  if (!o || (o->kind != 1 && o->kind != 2)) {
    model->selected_start_option = -1;
    return;
  }
  // The option is stored before the disc is selected: launcher_select_disc then finds an option
  // that agrees with the new disc and keeps it.
  model->selected_start_option = index;
  model->settings.record_replay = 0;
  if (o->kind != 1 || o->disc <= 0) return;
  for (int i = 0; i < model->disc_slot_count; ++i)
    if (launcher_disc_number(model, i) == o->disc) launcher_select_disc(model, i);
}

void launcher_sync_disc_slots(LauncherModel* model) {
  if (!model) return;
  if (model->disc_slot_count <= 0) {
    model->selected_disc = -1;
    return;
  }
  if (model->selected_disc < 0 || model->selected_disc >= model->disc_slot_count) model->selected_disc = 0;
  const char* image = model->game_image_path;
  if (image[0]) {
    char want[LAUNCHER_IMAGE_PATH], have[LAUNCHER_IMAGE_PATH];
    // Paths are compared without their extension first, so two files that differ only there count
    // as the same disc.
    launcher_path_without_extension(image, want, sizeof want);
    int match = -1;
    for (int i = 0; i < model->disc_slot_count && match < 0; ++i) {
      launcher_path_without_extension(launcher_disc_path(model, i), have, sizeof have);
      if (std::strcmp(want, have) == 0) match = i;
    }
    // No full path matched, so the lower-case file stem decides. This finds an image that was
    // moved to another folder.
    if (match < 0) {
      char stem[128], other[128];
      launcher_file_stem_lower(image, stem, sizeof stem);
      int found = 0;
      for (int i = 0; i < model->disc_slot_count; ++i) {
        launcher_file_stem_lower(launcher_disc_path(model, i), other, sizeof other);
        if (std::strcmp(stem, other) == 0 && found++ == 0) match = i;
      }
      if (found != 1) match = -1;  // two slots share the name: neither is meant
    }
    // An image that fits no slot is stored in the selected one, but only if it was really chosen;
    // otherwise the slots keep their paths.
    if (match >= 0)
      model->selected_disc = match;
    else if (model->game_image_chosen)
      launcher_copy_text(model->disc_slot_paths[model->selected_disc], sizeof model->disc_slot_paths[0], image);
  }
  model->selected_disc_number = launcher_disc_number(model, model->selected_disc);
}

void launcher_set_disc_path(LauncherModel* model, int slot, const char* path) {
  if (!valid_slot(model, slot)) return;
  char* stored = model->disc_slot_paths[slot];
  const size_t capacity = sizeof model->disc_slot_paths[slot];
  // An SBI file does not replace the disc directly. The hook receives the slot's current disc and
  // the SBI path, and the path it answers with is stored. If it refuses, the slot is unchanged and
  // media_error holds whatever the hook wrote.
  if (launcher_is_sbi_path(path)) {
    model->media_error[0] = 0;
    const char* disc = launcher_disc_path(model, slot);
    if (!disc[0] || !model->sbi_hook) {
      launcher_copy_text(model->media_error, sizeof model->media_error,
                         "Select a supported disc first, then select its matching SBI file.");
      return;
    }
    char out[LAUNCHER_IMAGE_PATH] = {};
    const int32_t answer =
        model->sbi_hook(model->sbi_user, disc, path, out, sizeof out, model->media_error, sizeof model->media_error);
    model->media_error[sizeof model->media_error - 1] = 0;
    if (!answer) return;
    out[sizeof out - 1] = 0;
    launcher_copy_text(stored, capacity, out);
  } else {
    if (path && std::strlen(path) >= capacity) {  // a cut path would name another file
      launcher_copy_text(model->media_error, sizeof model->media_error, "The path is too long.");
      return;
    }
    launcher_copy_text(stored, capacity, path);
  }
  // Reading the path back through launcher_disc_path means that a slot whose stored path is now
  // empty hands over its default.
  if (slot == model->selected_disc) launcher_set_game_image(model, launcher_disc_path(model, slot));
}

// Returns how many slots were given a new path. Slots whose file is readable are never replaced.
int launcher_guess_other_discs(LauncherModel* model) {
  if (!model || model->disc_slot_count < 2) return 0;
  int base = -1;
  for (int i = 0; i < model->disc_slot_count && base < 0; ++i)
    if (launcher_disc_present(model, i)) base = i;
  if (base < 0) return 0;
  const std::string model_path = launcher_disc_path(model, base);
  const int from = launcher_disc_number(model, base);
  int filled = 0;
  for (int i = 0; i < model->disc_slot_count; ++i) {
    const int to = launcher_disc_number(model, i);
    // A slot with the same number as the base would only produce the base's own path again.
    if (i == base || to == from || launcher_disc_present(model, i)) continue;
    std::string candidate;
    bool done = false;
    for (const char* word : {"disc", "cd"}) {
      for (const char* blank : {" ", ""}) {
        // Four spellings are tried in order, for disc 1 "disc 1", "disc1", "cd 1" and "cd1". The
        // first whose rewritten path is readable wins, and done skips the rest. The whole path is
        // rewritten, so a numbered folder changes along with the file name.
        if (done || replace_disc_number(model_path, word, blank, from, to, candidate) == 0) continue;
        if (candidate.size() > 511 || !launcher_file_readable(candidate.c_str())) continue;
        launcher_set_disc_path(model, i, candidate.c_str());
        done = true;
      }
    }
    if (done) ++filled;
  }
  return filled;
}

}  // extern "C"
