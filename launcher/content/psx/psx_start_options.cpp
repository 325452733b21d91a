/*
 * Gathers saved states and replays from the saves folder into start options and turns the selected
 * one into environment variables. refresh_start_options scans into a static buffer and hands the
 * result to the model; apply_psx_launch_env later reads the selection back from the model, so a
 * refresh has to come before a choice can take effect. States come before replays, each kind
 * newest first and cut to PSX_KEPT_PER_KIND. A build hash read from the game folder marks options
 * made by the same or another build. The buffer and the record of variables set here have no lock,
 * so calls must not overlap.
 */
#include "launcher/content/psx/psx_start_options.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/content/psx/psx_replay.h"
#include "launcher/model/settings_ops.h"
#include "runtime/checksum/checksum.h"

namespace {

// A state file that passed the checks on name, size and header. They are all collected before
// options are made, because the newest one decides which group is kept. disc is 0 when the name
// has no disc part, and slot counts from 0.
struct StateSlotFile {
  std::string bios_folder;
  uint32_t game_hash;
  int32_t disc;
  int32_t slot;
  int64_t modified;
  std::string path;
  uint32_t build_hash;
};

// A file shorter than size counts as a failure, so callers never look at a partly filled header.
bool read_prefix(const std::string& path, uint8_t* out, size_t size) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool whole = std::fread(out, 1, size, f) == size;
  std::fclose(f);
  return whole;
}

bool stat_file(const std::string& path, struct stat& st) { return stat(path.c_str(), &st) == 0; }

// An empty folder yields the bare name, a path relative to the working directory rather than one
// at the root.
std::string join(const std::string& a, const char* b) { return a.empty() || a.back() == '/' ? a + b : a + "/" + b; }

// state_1A2B3C4D_disc2_slot03.pst gives hash 0x1A2B3C4D, disc 2 and slot 3; without the disc part,
// disc is 0. The outputs are written only on a match.
bool parse_state_name(const char* name, uint32_t* game_hash, int32_t* disc, int32_t* slot) {
  unsigned hash = 0;
  int d = 0, s = 0, end = -1;
  // sscanf already returns 3 once the slot is read, so the count alone does not prove that ".pst"
  // followed. end stays -1 unless it did, and name[end] must be the terminator, which refuses
  // "slot3.pst.bak".
  if (std::sscanf(name, "state_%8X_disc%d_slot%2d.pst%n", &hash, &d, &s, &end) == 3 && end >= 0 && !name[end] &&
      d > 0) {
    *game_hash = hash, *disc = d, *slot = s;
    return true;
  }
  // Reset so that a position left by the first pattern cannot pass for a match of the second.
  end = -1;
  if (std::sscanf(name, "state_%8X_slot%2d.pst%n", &hash, &s, &end) == 2 && end >= 0 && !name[end]) {
    *game_hash = hash, *disc = 0, *slot = s;
    return true;
  }
  return false;
}

// 0 when either hash is missing, 1 when they are equal, 2 when they differ.
int32_t build_match(bool known, uint32_t build, bool has, uint32_t hash) {
  if (!known || !has) return 0;
  return hash == build ? 1 : 2;
}

void thumbnail_for(const std::string& state_path, StartOption& o) {
  const size_t slash = state_path.rfind('/');
  const size_t dot = state_path.rfind('.');
  // The extension is swapped, state_x.pst to state_x.thumb. A dot counts only after the last
  // slash, so one in a folder name does not cut the path there.
  const std::string thumb =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? state_path.substr(0, dot)
                                                                                 : state_path) +
      ".thumb";
  struct stat st;
  uint8_t head[PSX_THUMB_HEADER];
  uint32_t w = 0, h = 0;
  if (!stat_file(thumb, st) || !read_prefix(thumb, head, sizeof head)) return;
  if (!psx_thumb_header_ok(head, sizeof head, (uint64_t)st.st_size, &w, &h)) return;
  // Reached only when file and header both pass; until then the option's thumbnail fields stay as
  // they were, all zero.
  launcher_copy_text(o.thumbnail_path, sizeof o.thumbnail_path, thumb.c_str());
  o.thumbnail_offset = PSX_THUMB_HEADER;
  o.thumbnail_width = w;
  o.thumbnail_height = h;
}

// Sorting comes before cutting, so the oldest entries are the ones that go. dropped is written
// only when something was cut.
void sort_and_keep(std::vector<StartOption>& options, int32_t* dropped) {
  std::sort(options.begin(), options.end(),
            [](const StartOption& a, const StartOption& b) { return compare_start_options(&a, &b); });
  if (options.size() > PSX_KEPT_PER_KIND) {
    if (dropped) *dropped = (int32_t)(options.size() - PSX_KEPT_PER_KIND);
    options.resize(PSX_KEPT_PER_KIND);
  }
}

std::vector<StartOption> state_options(const std::string& saves, bool known, uint32_t build,
                                       StartOptionScanInfo& info) {
  std::vector<StateSlotFile> found;
  for (const char* bios : {"scph1001", "openbios"}) {
    const std::string folder = join(saves, bios);
    for (const std::string& name : list_regular_files(folder)) {
      StateSlotFile f{bios, 0, 0, 0, 0, join(folder, name.c_str()), 0};
      // %2d also reads "-1", hence the test for a negative slot.
      if (!parse_state_name(name.c_str(), &f.game_hash, &f.disc, &f.slot) || f.slot < 0 || f.slot > 11) continue;
      struct stat st;
      if (!stat_file(f.path, st) || st.st_size <= 0) continue;
      f.modified = (int64_t)st.st_mtime;
      uint8_t head[PSX_STATE_HEADER];
      if (!read_prefix(f.path, head, sizeof head) || !psx_state_header_ok(head, sizeof head, &f.build_hash)) continue;
      found.push_back(f);
    }
  }
  std::vector<StartOption> options;
  if (found.empty()) return options;
  size_t newest = 0;
  // Among equal times the first one found stays, so scph1001 wins over openbios.
  for (size_t i = 1; i < found.size(); ++i)
    if (found[i].modified > found[newest].modified) newest = i;
  const StateSlotFile& top = found[newest];
  for (const StateSlotFile& f : found) {
    // Only one BIOS folder and one game can start the title at a time.
    if (f.bios_folder != top.bios_folder || f.game_hash != top.game_hash) {
      // Counted apart from states_dropped, which counts files of the kept group beyond the limit.
      ++info.states_skipped;
      continue;
    }
    StartOption o{};
    o.kind = 1;
    o.slot = f.slot;
    o.disc = f.disc;
    o.modified = f.modified;
    o.build_match = build_match(known, build, true, f.build_hash);
    // The label counts from 1 while o.slot keeps the file's number: slot 0 is shown as "Slot 1".
    std::snprintf(o.label, sizeof o.label, "Slot %d", f.slot + 1);
    launcher_copy_text(o.path, sizeof o.path, f.path.c_str());
    thumbnail_for(f.path, o);
    options.push_back(o);
  }
  sort_and_keep(options, &info.states_dropped);
  return options;
}

std::vector<StartOption> replay_options(const std::string& saves, bool known, uint32_t build,
                                        StartOptionScanInfo& info) {
  std::string folder = join(saves, "replays");
  // With a null buffer realpath allocates the result, which has to be freed. The path may end up
  // in PSX_REPLAY_FILE, and an absolute one holds whatever the working directory is. If the folder
  // cannot be resolved, the joined path is used as it is.
  if (char* absolute = realpath(folder.c_str(), nullptr)) {
    folder = absolute;
    std::free(absolute);
  }
  std::vector<StartOption> options;
  for (const std::string& name : list_regular_files(folder)) {
    const std::string path = join(folder, name.c_str());
    ReplayFileSummary r;
    int64_t modified = 0;
    if (!psx_replay_read_file(name.c_str(), path.c_str(), &r, &modified)) continue;
    StartOption o{};
    o.kind = 2;
    // A replay has no slot, and 0 would be a real one.
    o.slot = -1;
    o.power_on = (int32_t)r.power_on;
    o.frame_count = (int32_t)r.frame_count;
    o.modified = modified;
    o.build_match = build_match(known, build, r.codegen_hash_found, r.codegen_hash);
    launcher_copy_text(o.label, sizeof o.label,
                       r.label[0] ? r.label : r.power_on ? "Replay from power-on" : "Replay");
    launcher_copy_text(o.path, sizeof o.path, path.c_str());
    // The picture lies inside the replay itself, so the thumbnail path is the replay's own and the
    // offset leads to its first pixel. Offset 0 means there is none.
    if (r.thumbnail_offset) {
      launcher_copy_text(o.thumbnail_path, sizeof o.thumbnail_path, path.c_str());
      o.thumbnail_offset = r.thumbnail_offset;
      o.thumbnail_width = r.thumbnail_width;
      o.thumbnail_height = r.thumbnail_height;
    }
    options.push_back(o);
  }
  sort_and_keep(options, &info.replays_dropped);
  return options;
}

// Which of the two variables this process set itself.
bool g_env_set[2] = {false, false};

StartOption g_scan[LAUNCHER_START_OPTIONS];

}  // namespace

// A folder that cannot be opened gives the same empty list as one without files. The names come in
// directory order, unsorted.
std::vector<std::string> list_regular_files(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = readdir(dir)) {
    bool regular = e->d_type == DT_REG;
    // Some file systems do not report a type, and a link reports its own, so stat settles both; a
    // link to a regular file counts as one.
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st;
      regular = stat(join(folder, e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) names.emplace_back(e->d_name);
  }
  closedir(dir);
  return names;
}

extern "C" {

bool psx_state_header_ok(const uint8_t* data, size_t size, uint32_t* build_hash) {
  if (!data || size < PSX_STATE_HEADER || std::memcmp(data, "BXSP", 4) != 0) return false;
  if (build_hash) *build_hash = read_u32_le(data + 16);
  return true;
}

bool psx_thumb_header_ok(const uint8_t* data, size_t size, uint64_t file_size, uint32_t* width, uint32_t* height) {
  if (!data || size < PSX_THUMB_HEADER || std::memcmp(data, "PSTH", 4) != 0) return false;
  const uint32_t w = read_u32_le(data + 4), h = read_u32_le(data + 8);
  if (w < 1 || w > 512 || h < 1 || h > 512) return false;
  // The pixels take 4 bytes each, 19200 for 80 by 60, summed in 64 bits. A longer file is accepted
  // too.
  if (file_size < PSX_THUMB_HEADER + (uint64_t)w * h * 4) return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

int32_t parse_codegen_hash_text(const char* text, uint32_t* hash) {
  static const char kToken[] = "PSX_OVERLAY_CODEGEN_HASH";
  const size_t token = sizeof kToken - 1;
  if (!text) return 0;
  for (const char* at = std::strstr(text, kToken); at; at = std::strstr(at + 1, kToken)) {
    const char* after = at + token;
    // A blank must follow the token, so a longer identifier that begins with it, such as an
    // include guard ending in _H, is passed over and the search goes on.
    if (*after != ' ' && *after != '\t') continue;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(after, &end, 16);
    if (end - after <= 2) continue;  // " 0x" and the like carry no number
    // strtoull takes the digits with or without 0x; a value wider than 32 bits keeps its low half.
    if (hash) *hash = (uint32_t)value;
    return 1;
  }
  return 0;
}

int32_t read_codegen_hash_file(const char* path, uint32_t* hash) {
  if (!path) return 0;
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  // Only the first 2047 bytes are searched; the last place is for the terminator that strstr
  // needs.
  char text[2048];
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = 0;
  return parse_codegen_hash_text(text, hash);
}

int32_t find_overlay_codegen_hash(const char* game_folder, uint32_t* hash) {
  const std::string g = game_folder ? game_folder : "";
  // The toolchain's header is asked first, and the first file that yields a hash ends the search.
  // A null game folder makes both paths relative.
  for (const char* rel : {"overlay_toolchain/include/overlay_codegen_hash.h", "overlay_codegen_hash.h"})
    if (read_codegen_hash_file(join(g, rel).c_str(), hash)) return 1;
  return 0;
}

// True when a belongs before b. Equal times fall back to the path, so the order does not depend on
// how the directory was read.
bool compare_start_options(const StartOption* a, const StartOption* b) {
  if (a->modified != b->modified) return a->modified > b->modified;
  return std::strcmp(a->path, b->path) < 0;
}

int32_t scan_start_options(const char* saves_folder, const char* game_folder, StartOption* out, int32_t capacity,
                           StartOptionScanInfo* info) {
  uint32_t build = 0;
  const bool known = find_overlay_codegen_hash(game_folder, &build) != 0;
  StartOptionScanInfo summary{known ? 1 : 0, 0, 0, 0};
  // Written before the arguments are checked, so the caller learns whether a build hash was found
  // even when the scan returns 0.
  if (info) *info = summary;
  if (!saves_folder || !saves_folder[0] || !out || capacity <= 0) return 0;
  std::vector<StartOption> all = state_options(saves_folder, known, build, summary);
  const std::vector<StartOption> replays = replay_options(saves_folder, known, build, summary);
  all.insert(all.end(), replays.begin(), replays.end());
  // States come first, so a small capacity cuts replays before it cuts states.
  const int32_t n = std::min<int32_t>(capacity, (int32_t)all.size());
  std::copy(all.begin(), all.begin() + n, out);
  if (info) *info = summary;
  return n;
}

void refresh_start_options(LauncherModel* model, const char* game_folder, const char* saves_folder) {
  if (!launcher_has_start_options(model)) return;
  const std::string game = game_folder ? game_folder : "";
  // Only a null saves folder falls back to "saves" under the game folder; an empty one is passed
  // on and yields no options.
  const std::string saves = saves_folder ? saves_folder : join(game, "saves");
  StartOptionScanInfo info{};
  const int32_t n = scan_start_options(saves.c_str(), game.c_str(), g_scan, LAUNCHER_START_OPTIONS, &info);
  static_assert(sizeof info == sizeof model->start_option_tag, "the summary is the model's tag");
  uint8_t tag[sizeof info];
  std::memcpy(tag, &info, sizeof tag);
  launcher_set_start_options(model, g_scan, n, tag);
}

// An empty value means the variable is not wanted. The names are filled in even when suppressed,
// so that apply_psx_launch_env can still clear what it set before.
void build_psx_launch_env(const LauncherModel* model, int suppress, PsxLaunchEnv* env) {
  if (!env) return;
  std::memset(env, 0, sizeof *env);
  env->entries[0].name = "PSX_LOAD_SLOT";
  env->entries[1].name = "PSX_REPLAY_FILE";
  if (suppress) return;
  int32_t slot = -1;
  const char* path = nullptr;
  const int kind = launcher_selected_start_option(model, &slot, &path);
  // The slot is passed counting from 0, so the option labelled "Slot 3" gives PSX_LOAD_SLOT=2. A
  // replay path that does not fit is left out whole, as a shortened one would name another file.
  if (kind == 1)
    std::snprintf(env->entries[0].value, PSX_ENV_VALUE, "%d", slot);
  else if (kind == 2 && path && std::strlen(path) < PSX_ENV_VALUE)
    launcher_copy_text(env->entries[1].value, PSX_ENV_VALUE, path);
}

void apply_psx_launch_env(const LauncherModel* model, int suppress) {
  PsxLaunchEnv env;
  build_psx_launch_env(model, suppress, &env);
  for (int i = 0; i < 2; ++i) {
    const PsxLaunchEnvEntry& e = env.entries[i];
    if (e.value[0]) {
      // Marked only when setenv succeeded, so the branch below clears nothing that was not set
      // here. At most one value is filled: going from a slot to a replay sets PSX_REPLAY_FILE and
      // removes the earlier PSX_LOAD_SLOT.
      if (setenv(e.name, e.value, 1) == 0) g_env_set[i] = true;
    } else if (g_env_set[i]) {
      unsetenv(e.name);  // only a value this part set; one from outside stays
      g_env_set[i] = false;
    }
  }
}

}  // extern "C"
