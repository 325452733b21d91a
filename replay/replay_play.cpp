// Replay playback and verification (see replay_session.h).
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/host_paths.h"
#include "replay/replay_session_state.h"
#include "replay/runahead.h"
#include "runtime/console/run_frame.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/file/regular_file.h"

namespace replay_session {

namespace {

// Upper bound for the end of a checkpoint within the .sav sidecar. It also keeps the offset small
// enough for the cast to long before fseek.
constexpr uint64_t kSavLimit = 16ull << 20;

enum class Read { Line, End, Error, Truncated };

// One record line: at most 511 characters, ending in a line feed (removed
// with one carriage return before it).
Read read_line(char* out, size_t size) {
  FILE* f = state().file;
  // fgets returns null both at the end and on a read error; ferror tells them apart. Without an
  // open file the answer is End.
  if (!f || !std::fgets(out, (int)size, f)) return f && std::ferror(f) ? Read::Error : Read::End;
  size_t n = std::strlen(out);
  // A line without its line feed was either cut off at the end of the file or is longer than the
  // buffer. Both count as damage.
  if (n == 0 || out[n - 1] != '\n') return Read::Truncated;
  out[--n] = 0;
  if (n > 0 && out[n - 1] == '\r') out[--n] = 0;
  return Read::Line;
}

// Skips the spaces between the fixed fields and the free text of a record; the result is an empty
// string when nothing follows.
const char* rest_after(const char* line, int consumed) {
  const char* p = line + consumed;
  while (*p == ' ') p++;
  return p;
}

bool verify_header() {
  State& s = state();
  char want[kLineSize];
  if (!format_header(want, sizeof want)) return fail("replay header too large"), false;
  static const char* const kTexts[] = {
      "different replay format; use the recording's exact release",
      "different runtime build or target; use the recording's exact release and platform",
      "different source ROM",
      "different gameplay mods; enable the recording's set (its .mods.txt sidecar)",
      "different replay record layout"};
  int index = 0;
  for (const char* p = want; *p; index++) {
    const char* nl = std::strchr(p, '\n');
    const size_t len = nl ? (size_t)(nl - p) : std::strlen(p);
    char line[kLineSize];
    if (read_line(line, sizeof line) != Read::Line) return fail("invalid or truncated replay header"), false;
    // Lengths are compared first, so a recorded line that merely begins with the expected text
    // does not pass.
    if (std::strlen(line) != len || std::memcmp(line, p, len) != 0)
      return fail(index < 5 ? kTexts[index] : "different execution mode in replay header"), false;
    p += len + (nl ? 1 : 0);
  }
  if (runahead_active()) return fail("replay requires run-ahead disabled"), false;
  if (s.descriptor->suspend_reason) {
    if (const char* why = s.descriptor->suspend_reason()) return fail(why), false;
  }
  const std::string sav = std::string(s.segment_path) + ".sav";
  s.sav = std::fopen(sav.c_str(), "rb");
  if (!s.sav) return fail("missing machine checkpoint sidecar"), false;
  // Set last, after the sidecar is open, because load_checkpoint reads from s.sav without testing
  // it.
  s.header_verified = true;
  return true;
}

bool load_checkpoint(const char* line) {
  State& s = state();
  unsigned long long offset = 0, length = 0;
  unsigned hash = 0;
  char extra = 0;
  const uint64_t limit = s.descriptor->max_checkpoint_bytes ? s.descriptor->max_checkpoint_bytes : kDefaultCheckpointBytes;
  // The fourth conversion has to fail: a count of 4 means that text follows the hash, and the
  // record is refused.
  if (std::sscanf(line, "S %llu %llu %x %c", &offset, &length, &hash, &extra) != 3) return false;
  // The length is compared with what remains after the offset, since offset + length could wrap
  // for huge values in the file.
  if (offset > kSavLimit || length > kSavLimit - offset || length == 0 || length > limit) return false;
  // The buffer grows but does not shrink here, so the calls below use length and not the vector's
  // size.
  if (s.checkpoint.size() < length) s.checkpoint.resize(length);
  if (std::fseek(s.sav, (long)offset, SEEK_SET) != 0) return false;
  if (std::fread(s.checkpoint.data(), 1, length, s.sav) != length) return false;
  // The hash is tested before the restore, so damaged bytes do not reach the running machine.
  if (fnv32(s.checkpoint.data(), length) != hash) return false;
  if (!savestate_restore(s.checkpoint.data(), length)) return false;
  // The restored machine says which frame comes next, and the input record that follows must name
  // that number.
  s.next_frame = (uint32_t)runtime_frame_number();
  return true;
}

void stop(const char* text) { fail(text); }

}  // namespace

// Reads an optional checkpoint and one input record. *result becomes 1 only when a frame is to
// run; 0 means that playback has ended, and passed or failed tells which way.
void play_frame(uint32_t* input, int* result) {
  State& s = state();
  *result = 0;
  if (!s.header_verified && !verify_header()) return;
  char line[kLineSize];
  Read r = read_line(line, sizeof line);
  bool checkpoint = false;
  if (r == Read::Line && line[0] == 'S') {
    if (!load_checkpoint(line)) return stop("missing, damaged or incompatible machine checkpoint");
    checkpoint = true;
    r = read_line(line, sizeof line);
    // A checkpoint with nothing after it ends the segment like the end of
    // the file does; a damaged line after it is the checkpoint's fault.
    if (r == Read::Error || r == Read::Truncated) return stop("missing, damaged or incompatible machine checkpoint");
  }
  if (r == Read::Error) return stop("input read failed");
  if (r == Read::Truncated) return stop("truncated or oversized replay record");
  if (r == Read::End) {
    // Reaching the end counts as a pass only if at least one execution was compared, so a file
    // with nothing but a header fails.
    if (!s.executions) return stop("replay has no completed executions");
    close_playback_files();
    s.passed = true;
    std::fprintf(stderr, "[%s-replay] all recorded checkpoints matched (%u executions)\n", system_word(),
                 s.executions);
    return;
  }
  // The machine's state is unknown to the recording until a checkpoint is restored, so the first
  // input cannot stand without one.
  if (!checkpoint && !s.executions) {
    return stop("first input has no machine checkpoint");
  }
  unsigned frame = 0, word = 0;
  int consumed = 0;
  // %n is not part of sscanf's count, hence 2. It leaves in consumed where the settings text
  // begins.
  if (std::sscanf(line, "I %u %x%n", &frame, &word, &consumed) != 2 || frame != s.next_frame)
    return stop("invalid input record or discontinuity without checkpoint");
  const char* settings = rest_after(line, consumed);
  if (s.descriptor->check_settings) {
    if (const char* why = s.descriptor->check_settings(settings)) return stop(why);
  } else if (settings[0]) {
    return stop("unexpected settings");
  }
  if (input) *input = word;
  // This is the value the frame counter must show once the frame has run; verify_frame compares
  // both the record and the machine with it.
  s.next_frame = frame + 1;
  s.frame_pending = true;
  *result = 1;
}

// Runs after the frame and reads its records in the order they were written: hashes, then the
// execution record, then the render record, the last two only if the descriptor names a kind for
// them.
void verify_frame() {
  State& s = state();
  const ReplayDescriptor* d = s.descriptor;
  ReplayHashPart parts[4] = {};
  if (d->frame_hash_parts) d->frame_hash_parts(parts);
  uint32_t live[4];
  // A part without data is hashed as zero bytes, whatever size it states.
  for (int i = 0; i < 4; i++) live[i] = fnv32(parts[i].data, parts[i].data ? parts[i].size : 0);
  char line[kLineSize];
  unsigned frame = 0, h[4] = {};
  char extra = 0;
  if (read_line(line, sizeof line) != Read::Line ||
      std::sscanf(line, "H %u %x %x %x %x %c", &frame, &h[0], &h[1], &h[2], &h[3], &extra) != 5 ||
      frame != s.next_frame)
    return stop("incomplete checkpoint after input (the original frame may have hung/crashed)");
  // Live values are printed before recorded ones. next_frame is already one ahead, so the frame
  // that diverged is next_frame - 1.
  if (s.next_frame != (uint32_t)runtime_frame_number() || live[0] != h[0] || live[1] != h[1] || live[2] != h[2] ||
      live[3] != h[3]) {
    std::fprintf(stderr,
                 "[%s-replay] FIRST DIVERGENCE execution=%u frame=%u WRAM=%08x/%08x part1=%08x/%08x "
                 "part2=%08x/%08x VRAM=%08x/%08x\n",
                 system_word(), s.executions, s.next_frame - 1, live[0], h[0], live[1], h[1], live[2], h[2], live[3],
                 h[3]);
    // The state is saved while the machine still stands at the mismatch.
    if (savestate_save_file("replay-divergence.sav"))
      std::fprintf(stderr, "[%s-replay] saved replay-divergence.sav\n", system_word());
    return stop("checkpoint mismatch");
  }
  char prefix[32];
  if (d->execution_kind) {
    if (read_line(line, sizeof line) != Read::Line)
      return stop("incomplete per-execution record (the original frame may have hung/crashed)");
    const int n = std::snprintf(prefix, sizeof prefix, "%c %u", d->execution_kind, s.next_frame);
    // The character after the prefix must be a space or the end; otherwise a record for frame 123
    // would match the prefix for frame 12.
    if (std::strncmp(line, prefix, (size_t)n) != 0 || (line[n] != ' ' && line[n] != 0))
      return stop("invalid per-execution record");
    if (d->check_execution) {
      if (const char* why = d->check_execution(rest_after(line, n))) return stop(why);
    }
  }
  // Without render records the execution is complete here. With them, play_render counts it, so it
  // is not counted twice.
  if (!d->render_kind) {
    s.executions++;
    return;
  }
  const Read r = read_line(line, sizeof line);
  if (r != Read::Line) {
    // A missing render line is not reported yet: play_render lets compare_render give its reason
    // first.
    s.render_missing = true;
  } else {
    s.render_missing = false;
    const int n = std::snprintf(prefix, sizeof prefix, "%c %u", d->render_kind, s.next_frame);
    if (std::strncmp(line, prefix, (size_t)n) != 0 || (line[n] != ' ' && line[n] != 0))
      return stop("invalid render record");
    if (d->check_render) {
      if (const char* why = d->check_render(rest_after(line, n))) return stop(why);
    }
  }
  s.render_pending = true;
}

void play_render() {
  State& s = state();
  if (s.descriptor->compare_render) {
    if (const char* why = s.descriptor->compare_render()) return stop(why);
  }
  if (s.render_missing) return stop("incomplete render record (the original raster may have hung/crashed)");
  s.executions++;
}

}  // namespace replay_session

using namespace replay_session;

extern "C" {

int replay_open_playback(const char* path) {
  State& s = state();
  replay_stop();
  s.playback = true;
  // playback is already set at this point, so an open that fails below still makes
  // replay_exit_code answer 2.
  s.header_verified = s.failed = s.passed = false;
  s.executions = 0;
  if (!s.descriptor) return stop("this build has no Vororera Voradarevud replay"), 0;
  if (!path || !absolute_path(path, s.segment_path, sizeof s.segment_path)) return stop("invalid replay path"), 0;
  // Only a regular file: a FIFO would hold up the start, a folder reads as
  // nothing.
  uint64_t size = 0;
  const RegularFileStatus status = regular_file_size(s.segment_path, &size);
  if (status == REGULAR_FILE_OK) s.file = std::fopen(s.segment_path, "rb");
  if (!s.file) {
    // errno is taken at once, before building the message can change it.
    const int err = errno;
    const std::string why = std::string("cannot open replay: ") +
                            regular_file_status_text(status == REGULAR_FILE_OK ? REGULAR_FILE_SYSTEM_ERROR : status, err);
    return stop(why.c_str()), 0;
  }
  return 1;
}

int replay_parse_args(int* argc, char** argv) {
  if (!argc || !argv) return 1;
  bool playback = false;
  for (int i = 1; i < *argc;) {
    // What follows the end of the options is the image.
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--config") == 0 && i + 1 < *argc) {
      replay_set_config_path(argv[i + 1]);
      i += 2;
      continue;
    }
    if (std::strcmp(argv[i], "--replay-diagnostic") == 0) {
      if (i + 1 >= *argc || !argv[i + 1][0]) {
        std::fprintf(stderr, "--replay-diagnostic requires the path of a replay segment\n");
        return 0;
      }
      if (!replay_open_playback(argv[i + 1])) return 0;
      playback = true;
      // Takes the option and its value out of argv by moving the rest down two places, including
      // the closing null pointer at argv[argc]. i stays put because the next argument now sits
      // there.
      for (int j = i; j + 2 <= *argc; j++) argv[j] = argv[j + 2];
      *argc -= 2;
      continue;
    }
    i++;
  }
  if (playback) {
    for (int i = 1; i < *argc; i++)
      if (std::strcmp(argv[i], "--resume-state") == 0 || std::strcmp(argv[i], "--script") == 0) {
        std::fprintf(stderr, "Replay playback cannot be combined with --resume-state or --script.\n");
        replay_stop();
        return 0;
      }
    return 1;
  }
  // The folder is only planned here, while relative paths still resolve against the folder the
  // program was started in.
  if (state().descriptor && !record_env_off()) plan_session_folder();
  return 1;
}

int replay_exit_code(int status) {
  const State& s = state();
  if (!s.playback) return status;
  // A playback that stopped before the end of its recording has not passed, so it gives 2 just as
  // a mismatch does.
  return s.passed && !s.failed ? status : 2;
}

}  // extern "C"
