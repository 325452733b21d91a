// Replay recording: session, segments, checkpoints and the per-frame
// records (see replay_session.h).
#include <SDL3/SDL_timer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "host/base/host_paths.h"
#include "launcher/record/netplay.h"
#include "mods/mod_runtime.h"
#include "replay/contract/replay.h"
#include "replay/replay_session_state.h"
#include "replay/runahead.h"
#include "replay/trace_writer.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/mmio.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/text/env_value.h"

namespace replay_session {

namespace {

constexpr int kFormatFnv32 = 2;
constexpr uint64_t kRing = 16ull << 20;
constexpr size_t kModSetSize = 16384;

// The one state of the process. Playback reaches the same object through state(), so recording and
// playback share the segment path, the checkpoint buffer and the flags.
State g_state;
uint64_t g_history = 0;  // 0: not read yet

void copy_text(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

const char* env_prefix() {
  const ReplayDescriptor* d = g_state.descriptor;
  return d && d->env_prefix && d->env_prefix[0] ? d->env_prefix : "QUILLON";
}

// <prefix>_REPLAY_<name>, the variable's name into full.
bool replay_env_name(const char* name, char (&full)[96]) {
  // snprintf returns the length the whole name needs, so a name of 96 characters or more is
  // refused rather than looked up in a cut form.
  return std::snprintf(full, sizeof full, "%s_REPLAY_%s", env_prefix(), name) < (int)sizeof full;
}

// Null means either that the variable is not set or that its name did not fit.
const char* replay_getenv(const char* name) {
  char full[96];
  return replay_env_name(name, full) ? std::getenv(full) : nullptr;
}

// The switch words config.ini takes; another text is named and leaves the
// descriptor's default.
EnvRecord env_record() {
  // The answer is kept after the first read. replay_set_descriptor sets it back to Unread, because
  // another descriptor can bring another prefix and so another variable.
  if (g_state.env_record == EnvRecord::Unread) {
    char full[96];
    bool on = false;
    g_state.env_record = !replay_env_name("RECORD", full) || !env_switch("replay", full, "the default", &on)
                             ? EnvRecord::Undecided
                         : on ? EnvRecord::On
                              : EnvRecord::Off;
  }
  return g_state.env_record;
}

uint64_t max_checkpoint() {
  const ReplayDescriptor* d = g_state.descriptor;
  return d && d->max_checkpoint_bytes ? d->max_checkpoint_bytes : kDefaultCheckpointBytes;
}

// ---------------------------------------------------------------- channel

bool channel_refuse() {
  // The first refusal is kept and blocks further writes through channel_ok until the channel is
  // closed.
  if (!g_state.channel_refusal) g_state.channel_refusal = "invalid or oversized replay write";
  return false;
}

bool channel_ok() { return g_state.channel && !g_state.channel_refusal; }

// A refusal made on this side comes before the writer's own error. The result can be null, so
// callers that need a text supply one or rely on fail() to do so.
const char* channel_error() {
  if (g_state.channel_refusal) return g_state.channel_refusal;
  return g_state.channel ? replay_writer_error(g_state.channel) : nullptr;
}

bool channel_line(const char* text) {
  if (!channel_ok()) return false;
  if (std::strlen(text) >= kSegmentCheckpointLimit) return channel_refuse();
  return replay_writer_line(g_state.channel, text) != 0;
}

void channel_destroy(bool report) {
  if (!g_state.channel) return;
  // The error is collected by closing the writer, after which the pointer is cleared, so a second
  // call does nothing. A caller that is about to start afresh passes false and keeps the failure
  // quiet.
  const char* error = replay_writer_close(g_state.channel);
  g_state.channel = nullptr;
  g_state.channel_refusal = nullptr;
  if (error && report) {
    std::fprintf(stderr, "[%s-replay] %s; capture stopped\n", system_word(), error);
    g_state.failed = true;
  }
}

// ---------------------------------------------------------------- session

// A folder passes the probe when an empty file can be created in it; a
// folder the probe made and could not use is taken away again.
bool probe(const char* folder) {
  // Remembers whether this call made the folder, since one that was there before must not be
  // removed. mkdir makes a single level, so a missing parent makes the probe fail.
  const bool made = ::mkdir(folder, 0755) == 0;
  char file[1200];
  bool ok = std::snprintf(file, sizeof file, "%s/.%s-replay-%ld", folder, system_word(), (long)getpid()) <
            (int)sizeof file;
  // O_EXCL and O_NOFOLLOW make the open fail if something already has that name, a link included,
  // so the remove below takes away nothing but the file created here.
  const int fd = ok ? ::open(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
  ok = fd >= 0 && ::close(fd) == 0;
  if (fd >= 0) std::remove(file);
  if (!ok && made) ::rmdir(folder);
  return ok;
}

// A shared temporary folder is used only when it is a real directory of ours
// that nobody else can write to.
bool private_dir(const char* path) {
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link to a folder is refused.
  if (::lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// "<temporary folder>/<temp_folder>", absolute.
bool temp_base(char* out, size_t size) {
  // TEMP is preferred to TMPDIR, and an empty variable counts as unset. With neither, the working
  // folder is used.
  const char* tmp = std::getenv("TEMP");
  if (!tmp || !tmp[0]) tmp = std::getenv("TMPDIR");
  if (!tmp || !tmp[0]) tmp = ".";
  const ReplayDescriptor* d = g_state.descriptor;
  const char* name = d && d->temp_folder && d->temp_folder[0] ? d->temp_folder : "Quillon";
  char base[1024];
  if (std::snprintf(base, sizeof base, "%s/%s", tmp, name) >= (int)sizeof base) return false;
  return absolute_path(base, out, size);
}

bool temp_folder(const char* base, char* out, size_t size) {
  if (!base[0] || std::snprintf(out, size, "%s/logs", base) >= (int)size) return false;
  const bool made_base = ::mkdir(base, 0700) == 0;
  bool made_logs = false;
  // The base is checked before anything is created inside it, and the logs folder is checked again
  // on its own because it may have existed already.
  bool ok = private_dir(base);
  if (ok) {
    made_logs = ::mkdir(out, 0700) == 0;
    ok = private_dir(out) && probe(out);
  }
  // The inner folder goes first, as rmdir removes only empty folders. Folders that existed before
  // the call are left in place.
  if (!ok && made_logs) ::rmdir(out);
  if (!ok && made_base) ::rmdir(base);
  return ok;
}

// The candidates, formed while the working folder is still the one the
// program was started in (start-up may change into another).
void plan_session() {
  SessionPlan& p = g_state.plan;
  if (p.planned) return;
  p = SessionPlan{};
  p.planned = true;
  const char* dir = replay_getenv("DIR");
  if (dir && dir[0]) {
    // dir_given stays set even if the path cannot be used, so prepare_session refuses instead of
    // quietly recording somewhere else.
    p.dir_given = true;
    if (std::strlen(dir) < sizeof p.dir && !absolute_path(dir, p.dir, sizeof p.dir)) p.dir[0] = 0;
    return;
  }
  if (!path_in_exe_dir("logs", p.exe_logs, sizeof p.exe_logs)) p.exe_logs[0] = 0;
  if (!temp_base(p.temp_base, sizeof p.temp_base)) p.temp_base[0] = 0;
}

}  // namespace

// True only for a switch that is explicitly off; an undecided one leaves the choice to the
// descriptor.
bool record_env_off() { return env_record() == EnvRecord::Off; }

void plan_session_folder() { plan_session(); }

// The folder is made here, at the first segment: a run that records
// nothing leaves no folder behind.
bool prepare_session() {
  // Success and refusal are both remembered, so a folder that could not be used is not probed
  // again for every new segment.
  if (g_state.session_prepared) return true;
  if (g_state.session_refused) return false;
  plan_session();
  const SessionPlan& p = g_state.plan;
  char folder[1024] = "";
  // A folder named in the environment is the only candidate. Otherwise the one beside the program
  // is tried first and the temporary one after it.
  if (p.dir_given) {
    if (!p.dir[0]) return g_state.session_refused = true, false;
    std::strcpy(folder, p.dir);
    if (!probe(folder)) return g_state.session_refused = true, false;
  } else if (p.exe_logs[0] && probe(p.exe_logs)) {
    std::strcpy(folder, p.exe_logs);
  } else if (!temp_folder(p.temp_base, folder, sizeof folder)) {
    return g_state.session_refused = true, false;
  }
  char absolute[1024];
  if (!absolute_path(folder, absolute, sizeof absolute)) return g_state.session_refused = true, false;
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // If the local time cannot be formed, a fixed word takes its place; the process number still
  // follows in the name.
  if (!localtime_r(&now, &tm) || !std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &tm))
    std::strcpy(when, "session");
  if (std::snprintf(g_state.session_base, sizeof g_state.session_base, "%s/%s-replay-%s-%ld", absolute,
                    system_word(), when, (long)getpid()) >= (int)sizeof g_state.session_base)
    return g_state.session_refused = true, false;
  g_state.session_prepared = true;
  // Registered once the session exists, so the last segment is still closed when the program exits
  // without stopping the replay itself.
  std::atexit(replay_stop);
  return true;
}

namespace {

// ---------------------------------------------------------------- segments

void drop_oldest() {
  char path[1400];
  const char* ext[] = {"", ".sav", ".config.ini", ".mods.toml", ".mods.txt"};
  for (const char* e : ext) {
    std::snprintf(path, sizeof path, "%s-%06u.replay%s", g_state.session_base, g_state.oldest, e);
    // Files are deleted through the same writer that produces them. If that fails, the function
    // returns before oldest moves on, and the byte counts stay as they were.
    if (!channel_ok() || !replay_writer_remove(g_state.channel, path)) {
      fail(channel_error());
      return;
    }
  }
  // Segment numbers share slots modulo kMaxSegments. open_segment keeps the kept range shorter
  // than that, so two kept segments do not meet in one slot, and clearing it here readies it for
  // reuse.
  uint64_t& bytes = g_state.segment_bytes[g_state.oldest % kMaxSegments];
  g_state.kept_checkpoint_bytes -= bytes;
  bytes = 0;
  g_state.oldest++;
}

bool mod_set_text(char* out, size_t size) {
  const int32_t n = snes_mod_runtime_effective_set_c(out, (int32_t)size);
  // A result as long as the buffer means that the text did not fit, and a partial list is not
  // recorded. An empty set is written as "(none)".
  if (n < 0 || (size_t)n >= size) return false;
  if (n == 0 || !out[0]) std::strcpy(out, "(none)\n");
  return true;
}

// Ends the current segment and starts the next: folder, writer, room for the new number, header
// and sidecar texts, then the begin call. Each failure goes through fail(), which also stops
// recording.
bool open_segment() {
  close_segment();
  // Closing the previous segment may itself have failed, and that shows only in this flag.
  if (g_state.failed) return false;
  if (!prepare_session()) return fail("cannot create replay directory"), false;
  // The writer is started once and then serves the segments that follow.
  if (!g_state.channel) {
    g_state.channel = replay_writer_open(kFormatFnv32, kRing);
    g_state.channel_refusal = nullptr;
    if (!g_state.channel) return fail("cannot start replay worker"), false;
  }
  g_state.segment++;
  while (g_state.segment - g_state.oldest > kMaxSegments - 1 && !g_state.failed) drop_oldest();
  if (g_state.failed) return false;
  g_state.segment_checkpoint_bytes = 0;
  std::snprintf(g_state.segment_path, sizeof g_state.segment_path, "%s-%06u.replay", g_state.session_base,
                g_state.segment);
  char header[kLineSize];
  if (!format_header(header, sizeof header)) return fail("replay header too large"), false;
  // Static, so these 16 KiB do not sit on the stack; the function is therefore not for use by two
  // threads at once.
  static char mods[kModSetSize];
  if (!mod_set_text(mods, sizeof mods)) return fail("cannot save the active mod selection"), false;
  char mod_state[1200] = "";
  // The relative path is resolved against the working folder at this moment. If that fails, null
  // is passed on in its place.
  const bool have_state = absolute_path("mods/preloaded/state.toml", mod_state, sizeof mod_state);
  if (std::strlen(g_state.segment_path) >= kSegmentPathSize - 1 || std::strlen(header) >= 512 ||
      std::strlen(g_state.config_path) >= 1200 || std::strlen(mods) >= kModSetSize) {
    channel_refuse();
    return fail(channel_error()), false;
  }
  if (!replay_writer_begin_config_file(g_state.channel, g_state.segment_path, header, g_state.config_path,
                                       have_state ? mod_state : nullptr, mods))
    return fail(channel_error()), false;
  // Set only after the writer has accepted the segment, so close_segment does not end one that was
  // not begun.
  g_state.segment_open = true;
  if (g_state.segment == 1)
    std::fprintf(stderr,
                 "[%s-replay] recording %s (Vororera Voradarevud; background writer; up to one hour / %u MiB "
                 "checkpoints; attach every segment and sidecar of the session)\n",
                 system_word(), g_state.segment_path, (unsigned)(replay_history_bytes() >> 20));
  return true;
}

bool take_checkpoint() {
  // Called without a buffer, the function reports the size it needs; the second call writes and
  // must give the same size.
  const uint64_t size = savestate_serialize(nullptr, 0);
  if (size == 0 || size > max_checkpoint() || g_state.segment_checkpoint_bytes + size > kSegmentCheckpointLimit)
    return fail("cannot serialize machine checkpoint"), false;
  if (g_state.checkpoint.size() < size) g_state.checkpoint.resize(size);
  if (savestate_serialize(g_state.checkpoint.data(), size) != size)
    return fail("cannot serialize machine checkpoint"), false;
  // Makes room by dropping whole segments from the oldest on, but not the current one. With a
  // history of 256 MiB, 255 MiB kept and a checkpoint of 2 MiB, 257 exceeds 256 and the oldest
  // goes.
  while (g_state.oldest < g_state.segment && replay_history_bytes() < size + g_state.kept_checkpoint_bytes &&
         !g_state.failed)
    drop_oldest();
  if (g_state.failed) return false;
  if (!channel_ok() || !replay_writer_chunk(g_state.channel, g_state.checkpoint.data(), size))
    return fail(channel_error()), false;
  // The same bytes enter three counts: the segment's own limit, the total kept, and the slot that
  // drop_oldest later subtracts from that total.
  g_state.segment_checkpoint_bytes += size;
  g_state.kept_checkpoint_bytes += size;
  g_state.segment_bytes[g_state.segment % kMaxSegments] += size;
  return true;
}

// Decides before each frame whether to record it, opens a segment or takes a checkpoint where
// needed, and writes the input line. Record lines must come in the order play_frame reads them, so
// the checkpoint precedes the input.
void record_frame(uint32_t input) {
  State& s = g_state;
  if (!replay_should_record()) {
    s.recording_last = false;
    if (s.segment_open) close_segment();
    return;
  }
  // A failure lasts until recording is switched off and on again. That change shows here as
  // recording_last being false, and the old writer is discarded so that open_segment starts a new
  // one.
  if (!s.recording_last && s.failed) {
    close_segment();
    channel_destroy(false);
    s.failed = false;
  }
  s.recording_last = true;
  if (s.failed) {
    if (s.segment_open) close_segment();
    return;
  }
  // An error the writer has met since the last frame is noticed here, before more is sent to it.
  if (s.channel && channel_error()) return fail(channel_error());
  const char* reason = nullptr;
  if (runahead_active() || speculation_active())
    reason = "run-ahead or speculative rendering is active";
  else if (s.descriptor->suspend_reason)
    reason = s.descriptor->suspend_reason();
  // Suspension closes the segment, so the first frame after it opens a new one with its own
  // checkpoint. The notice is printed once, not for every frame.
  if (reason) {
    if (!s.suspended_printed) {
      std::fprintf(stderr, "[%s-replay] capture suspended: %s\n", system_word(), reason);
      s.suspended_printed = true;
    }
    close_segment();
    return;
  }
  const uint32_t frame = (uint32_t)runtime_frame_number();
  // The machine did not simply advance by one frame: the counter jumped, the epoch changed or a
  // state was loaded. Playback could not reach this point from the inputs alone, so a checkpoint
  // has to bridge it.
  const bool discontinuity =
      frame != s.next_frame || machine_epoch() != s.last_epoch || s.state_loads != s.last_state_loads;
  uint64_t budget = replay_history_bytes();
  if (budget > kSegmentCheckpointLimit) budget = kSegmentCheckpointLimit;
  bool opened = false;
  // A jump needs another checkpoint in this segment. If one of the largest size might not fit, a
  // new segment begins instead: with a budget of 8 MiB, 7 MiB used and a maximum of 2 MiB, 8 is
  // less than 9.
  if (!s.segment_open || s.segment_frames >= kSegmentFrames ||
      (discontinuity && budget < s.segment_checkpoint_bytes + max_checkpoint())) {
    if (!open_segment()) return;
    opened = true;
  }
  // segment_frames is still 0 if a segment was opened but no frame in it was completed; the
  // checkpoint is then taken again.
  if ((opened || s.segment_frames == 0 || discontinuity) && !take_checkpoint()) return;
  // Updated only once the checkpoint has gone out, so a jump is not marked as handled when it
  // failed.
  s.last_epoch = machine_epoch();
  s.last_state_loads = s.state_loads;
  char settings[480] = "";
  if (s.descriptor->encode_settings && !s.descriptor->encode_settings(settings, sizeof settings))
    return fail("cannot encode replay settings");
  char line[kLineSize];
  // Without settings no space is written after the input word, and play_frame then finds an empty
  // settings text.
  std::snprintf(line, sizeof line, "I %u %08x%s%s\n", frame, input, settings[0] ? " " : "", settings);
  if (!channel_line(line)) return fail(channel_error());
  // The next call must find this frame number, or it treats the frame as a discontinuity.
  s.next_frame = frame + 1;
  s.frame_pending = true;
}

void record_frame_end() {
  State& s = g_state;
  const ReplayDescriptor* d = s.descriptor;
  ReplayHashPart parts[4] = {};
  if (d->frame_hash_parts) d->frame_hash_parts(parts);
  ReplayFramePart fp[4] = {};
  for (int i = 0; i < 4; i++) {
    // A part above this size is refused through the channel, so the refusal also blocks later
    // writes.
    if (parts[i].size > 16777215) {
      channel_refuse();
      return fail(channel_error());
    }
    fp[i] = {parts[i].data, parts[i].size, 0};
  }
  // Read after the frame has run, so it is one more than the number on the input line;
  // verify_frame expects exactly that.
  const uint32_t frame = (uint32_t)runtime_frame_number();
  if (!channel_ok() || !replay_writer_frame(s.channel, frame, fp, 4)) return fail(channel_error());
  // A descriptor that names an execution kind must also supply the callback that writes its text;
  // a missing one is an error, not an empty record.
  if (d->execution_kind) {
    char text[480] = "";
    if (!d->write_execution || !d->write_execution(text, sizeof text))
      return fail(channel_error() ? channel_error() : "cannot write per-execution record");
    char line[kLineSize];
    std::snprintf(line, sizeof line, "%c %u %s\n", d->execution_kind, frame, text);
    if (!channel_line(line)) return fail(channel_error() ? channel_error() : "cannot write per-execution record");
  }
  // Counted here and not at the input line, so an interrupted frame does not count towards the
  // segment's length.
  s.segment_frames++;
  if (d->render_kind) s.render_pending = true;
}

void record_render() {
  const ReplayDescriptor* d = g_state.descriptor;
  char text[480] = "";
  if (!d->write_render || !d->write_render(text, sizeof text))
    return fail(channel_error() ? channel_error() : "cannot write render record");
  char line[kLineSize];
  // The number must equal the one in the hash record, so the render hook has to run before the
  // next frame advances the counter.
  std::snprintf(line, sizeof line, "%c %u %s\n", d->render_kind, (uint32_t)runtime_frame_number(), text);
  if (!channel_line(line)) fail(channel_error() ? channel_error() : "cannot write render record");
}

// The two callbacks handed over by replay_set_descriptor. replay_should_record reads the flag when
// neither the environment nor the descriptor's default decides.
void feature_reset() { g_state.feature_on = false; }
void feature_activate() { g_state.feature_on = true; }

TraceWriter* g_trace = nullptr;
// The cast keeps 32 bits of the millisecond count, which therefore starts again from 0 after about
// 49.7 days.
uint32_t trace_now(void*) { return (uint32_t)SDL_GetTicks(); }
void trace_sleep(void*, uint32_t ms) { SDL_Delay(ms); }

}  // namespace

State& state() { return g_state; }

const char* system_word() {
  const ReplayDescriptor* d = g_state.descriptor;
  return d && d->system && d->system[0] ? d->system : "snes";
}

uint32_t fnv32(const void* data, size_t size) { return fnv1a32(data, size); }

// Used both for writing a header and for checking one, so a change here makes earlier recordings
// fail verify_header. The order of the lines matters too, since that function picks its message by
// line number. A descriptor must be set.
bool format_header(char* out, size_t size) {
  const ReplayDescriptor* d = g_state.descriptor;
  // Room for the two kinds and the terminator. With neither, the line says "-" so that it is not
  // left empty.
  char kinds[3] = "";
  size_t k = 0;
  if (d->execution_kind) kinds[k++] = d->execution_kind;
  if (d->render_kind) kinds[k++] = d->render_kind;
  if (!k) kinds[k++] = '-';
  kinds[k] = 0;
  // The ROM hash of the image the machine loaded (replay_set_rom keeps it).
  size_t rom_size = 0;
  const uint8_t* rom = replay_rom(&rom_size);
  g_state.rom_hash = rom && rom_size ? fnv32(rom, rom_size) : 0;
  static char mods[kModSetSize];
  uint32_t mods_hash = 0xFFFFFFFFu;
  const int32_t n = snes_mod_runtime_effective_set_c(mods, (int32_t)sizeof mods);
  // Three cases stay distinct: all ones when the set is unavailable or does not fit, 0 for an
  // empty set, and the hash of the text otherwise.
  if (n >= 0 && (size_t)n < sizeof mods) mods_hash = n == 0 ? 0 : fnv32(mods, (size_t)n);
  const int len = std::snprintf(out, size, "%s %u\nBUILD %s\nROM %08x\nMODS %08x\nRECORDS %s\n%s",
                                d->format_name ? d->format_name : "", d->format_version,
                                d->build_id && d->build_id[0] ? d->build_id : "dev", g_state.rom_hash, mods_hash,
                                kinds, d->header_extra ? d->header_extra : "");
  // The header is held to 511 characters besides the buffer's own size; open_segment applies the
  // same bound.
  return len >= 0 && len <= 511 && (size_t)len < size;
}

// Can be called with no segment open. Clearing the pending flags keeps a later replay_end or
// render hook from writing records for a frame whose segment is gone.
void close_segment() {
  State& s = g_state;
  if (s.segment_open && s.channel && !replay_writer_end(s.channel)) s.failed = true;
  s.segment_open = false;
  s.frame_pending = s.render_pending = false;
  s.segment_frames = 0;
}

void close_playback_files() {
  State& s = g_state;
  if (s.file && std::fclose(s.file) != 0) s.failed = true;
  if (s.sav && std::fclose(s.sav) != 0) s.failed = true;
  s.file = s.sav = nullptr;
}

// The common end for recording and playback errors: reports, sets failed and closes the segment
// and the playback files. The writer stays open until replay_stop or a restart of recording closes
// it. text may be null, as channel_error() can return null.
void fail(const char* text) {
  State& s = g_state;
  std::fprintf(stderr, "[%s-replay] %s: %s\n", system_word(), s.segment_path[0] ? s.segment_path : "(no segment)",
               text ? text : "recording stopped");
  s.failed = true;
  close_segment();
  close_playback_files();
  std::fflush(stderr);
}

}  // namespace replay_session

using namespace replay_session;

extern "C" {

void replay_set_descriptor(const ReplayDescriptor* descriptor) {
  State& s = state();
  // The pointer itself is kept, so the descriptor must stay valid for as long as it is set.
  s.descriptor = descriptor;
  s.env_record = EnvRecord::Unread;
  // Registers a feature once per id, comparing the text and not the pointer, so setting the same
  // descriptor again adds no second callback.
  if (descriptor && descriptor->feature_id && descriptor->feature_id[0] &&
      (!s.feature_registered || std::strcmp(s.feature_registered, descriptor->feature_id) != 0)) {
    s.feature_registered = descriptor->feature_id;
    if (!snes_mod_register_reset_callback(feature_reset) ||
        !snes_mod_register_presentation_plugin(descriptor->feature_id, feature_activate)) {
      std::fprintf(stderr, "[replay] unable to register Vororera Voradarevud feature\n");
      s.feature_on = false;
    }
  }
}

const ReplayDescriptor* replay_descriptor(void) { return state().descriptor; }

// A count rather than a flag: record_frame compares it with the last one it handled, so several
// loads between two frames lead to one checkpoint.
void replay_note_state_load(void) { state().state_loads++; }

void replay_set_config_path(const char* path) {
  State& s = state();
  if (!path || !absolute_path(path, s.config_path, sizeof s.config_path))
    std::fprintf(stderr, "[%s-replay] cannot resolve configuration path %s\n", system_word(), path ? path : "");
}

bool replay_should_record(void) {
  const State& s = state();
  if (!s.descriptor) return false;
  // An explicit switch in the environment decides first, then the descriptor's default, then the
  // feature flag. With none of them, nothing is recorded.
  switch (env_record()) {
    case EnvRecord::Off:
      return false;
    case EnvRecord::On:
      return true;
    default:
      break;
  }
  if (s.descriptor->default_recording) return s.descriptor->default_recording();
  if (s.descriptor->feature_id && s.descriptor->feature_id[0]) return s.feature_on;
  return false;
}

// Differs from replay_should_record in that playback and a failure also count as not recording.
int replay_recording_enabled(void) {
  const State& s = state();
  return !s.playback && !s.failed && replay_should_record() ? 1 : 0;
}

int replay_is_playback(void) { return state().playback ? 1 : 0; }
int replay_playback_passed(void) { return state().passed ? 1 : 0; }
int replay_failed(void) { return state().failed ? 1 : 0; }
const char* replay_segment_path(void) { return state().segment_path; }

uint64_t replay_history_bytes(void) {
  if (!g_history) {
    // 256 MiB unless the variable gives a number from 2 to 256; 64 becomes 64 << 20 = 67108864
    // bytes. The value is kept after the first call, so a later change of the variable has no
    // effect.
    g_history = 256ull << 20;
    char full[96];
    long n = 0;
    if (replay_env_name("HISTORY_MIB", full) && env_number("replay", full, 2, 256, "256", &n))
      g_history = (uint64_t)n << 20;
  }
  return g_history;
}

// 1 tells the caller to run the frame. 0 comes only from playback, once it has passed, failed or
// found no further input; a recording error does not stop the game.
int replay_begin(uint32_t* input) {
  State& s = state();
  if (!s.descriptor) return 1;
  if (s.playback) {
    if (s.passed || s.failed) return 0;
    int result = 0;
    play_frame(input, &result);
    return result;
  }
  // The time spent here is measured and reported only during a netplay session.
  const bool timed = netplay_session_active();
  const uint64_t t0 = timed ? SDL_GetTicks() : 0;
  record_frame(input ? *input : 0);
  if (timed) netplay_note_stall("replay_begin", (uint32_t)(SDL_GetTicks() - t0));
  return 1;
}

void replay_end(void) {
  State& s = state();
  // Works only after a replay_begin that set frame_pending, so a call without one, or a second
  // call, does nothing.
  if (!s.descriptor || !s.frame_pending || s.failed || s.passed) return;
  s.frame_pending = false;
  if (s.playback) return verify_frame();
  const bool timed = netplay_session_active();
  const uint64_t t0 = timed ? SDL_GetTicks() : 0;
  record_frame_end();
  if (timed) netplay_note_stall("replay_end", (uint32_t)(SDL_GetTicks() - t0));
}

void replay_render_hook(void) {
  State& s = state();
  if (!s.descriptor || !s.render_pending || s.failed || s.passed) return;
  // Cleared before the work, so each completed frame yields at most one render record.
  s.render_pending = false;
  if (s.playback) return play_render();
  record_render();
}

void replay_stop(void) {
  State& s = state();
  // The segment has to be ended while the writer still exists; channel_destroy then closes it and
  // reports its last error. passed and failed are left alone, so the exit code can still be read
  // afterwards.
  close_segment();
  close_playback_files();
  channel_destroy(true);
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<uint8_t>().swap(s.checkpoint);
}

int diag_trace_open(const char* path, const char* header, uint64_t max_bytes, uint32_t files_kept) {
  // One trace at a time: a second open is refused and leaves the first one running.
  if (g_trace) return 0;
  TraceWriterOptions o;
  recomp_trace_options_init(&o, max_bytes, files_kept);
  o.ring_bytes = 4ull << 20;
  o.max_row_bytes = 8192;
  o.stdio_buffer_bytes = 64 << 10;
  o.poll_ms = 2;
  o.flush_ms = 1000;
  o.now_ms = trace_now;
  o.sleep_ms = trace_sleep;
  g_trace = recomp_trace_open(path, header, &o);
  return g_trace ? 1 : 0;
}

int diag_trace_write(const char* row) { return g_trace && row && recomp_trace_write(g_trace, row, std::strlen(row)); }
const char* diag_trace_error(void) { return g_trace ? recomp_trace_error(g_trace) : nullptr; }
void diag_trace_close(void) {
  if (g_trace) recomp_trace_close(g_trace);
  g_trace = nullptr;
}

void replay_reset_for_test(void) {
  // Stopping comes first, because replacing the state would lose the open files and the writer
  // without closing them.
  replay_stop();
  state() = State{};
  g_history = 0;
}

uint32_t replay_oldest_segment(void) { return state().oldest; }

void replay_drop_test_segments(const char* base, uint32_t segment_counter) {
  State& s = state();
  copy_text(s.session_base, sizeof s.session_base, base ? base : "");
  if (!s.channel) s.channel = replay_writer_open(kFormatFnv32, kRing);
  // Stands in for recorded segments with one byte each, so the total kept equals their number and
  // falls by one for each that drop_oldest removes.
  for (uint32_t n = s.segment + 1; n <= segment_counter; n++) {
    s.segment_bytes[n % kMaxSegments] = 1;
    s.kept_checkpoint_bytes += 1;
  }
  s.segment = segment_counter;
  while (s.segment - s.oldest > kMaxSegments - 1 && !s.failed) drop_oldest();
}

uint64_t replay_kept_checkpoint_bytes(void) { return state().kept_checkpoint_bytes; }

}  // extern "C"
