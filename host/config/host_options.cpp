#include "host/config/host_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/host_paths.h"
#include "host/base/terminal.h"
#include "host/base/window_system.h"

namespace {

// The stream of the usage text being printed.
FILE* g_usage_out = nullptr;
// Whether the program takes a recorded replay segment to check.
bool g_usage_replay = false;

void usage_line(const char* option, const char* help) {
  std::fprintf(g_usage_out, "  %-22s%s\n", option, help);
}
void usage_more(const char* help) { std::fprintf(g_usage_out, "%24s%s\n", "", help); }

// A whole decimal number in lo..hi. Anything else is refused with one line
// naming the option and the value, then the usage.
bool option_number(const char* option, const char* v, long long lo, long long hi, const char* program,
                   long long* out) {
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(v, &end, 10);
  if (end == v || *end || errno == ERANGE) {
    std::fprintf(stderr, "%s expects a number, got '%s'\n\n", option, v);
    print_usage(program, nullptr);
    return false;
  }
  if (n < lo || n > hi) {
    std::fprintf(stderr, "%s expects a number from %lld to %lld, got '%s'\n\n", option, lo, hi, v);
    print_usage(program, nullptr);
    return false;
  }
  *out = n;
  return true;
}

bool nonempty(const char* text) { return text && text[0]; }

void refuse_second_image(const char* image, const char* program, const char* extra) {
  // One game runs at a time: playing one and dropping the other would hide
  // a typo or a wrong glob.
  std::fprintf(stderr, "unexpected argument: %s (only one game image can be named)\n\n", image);
  print_usage(program, extra);
}

// An image named by --rom or after "--": the one image of the command
// line, else the first second one, refused once --help has had its say.
void take_image(const char* image, const char** rom, const char* positional, const char** second) {
  if (*rom || positional) {
    if (!*second) *second = image;
    return;
  }
  *rom = image;
}

// Paused, a run without a window the player reaches never goes on: nothing
// can take the key that resumes it, and its stop frame is never reached.
bool reject_paused_without_window(const HostOptions* o, const char* program) {
  if (!o->paused) return true;
  const char* why = nullptr;
  if (nonempty(o->capture_out_dir) || nonempty(o->capture_wav_path) || nonempty(std::getenv("QUILLON_CAPTURE_OUT")) ||
      nonempty(std::getenv("QUILLON_CAPTURE_WAV")))
    why = "headless capture (--capture-out, --capture-wav)";
  const char* driver = window_system_hidden_driver(window_system_driver_env());
  if (!why && driver) why = driver[0] == 'o' ? "the offscreen video driver" : "the dummy video driver";
  if (!why) return true;
  std::fprintf(stderr, "--paused cannot be used with %s: no window can resume the game\n\n", why);
  print_usage(program, nullptr);
  return false;
}

// The path as the current folder means it, also when the program later
// works in another folder; false after one line when it cannot be held.
bool make_absolute(const char* what, const char*& field, char (&buf)[HOST_PATH_MAX]) {
  if (!field) return true;
  if (absolute_path(field, buf, sizeof buf)) {
    field = buf;
    return true;
  }
  char cwd[HOST_PATH_MAX];
  const bool relative = field[0] && field[0] != '/';
  if (relative && !getcwd(cwd, sizeof cwd)) {
    std::fprintf(stderr, "%s %s: the current folder cannot be named (%s)\n", what, field, std::strerror(errno));
    return false;
  }
  const size_t length = relative ? std::strlen(cwd) + 1 + std::strlen(field) : std::strlen(field);
  if (length < sizeof buf) return true;  // an empty name stays as given
  std::fprintf(stderr, "%s %s: the path is too long: %zu bytes, at most %zu\n", what, field, length, sizeof buf - 1);
  return false;
}

}  // namespace

extern "C" {

void print_usage(const char* program, const char* extra) { print_usage_to(stderr, program, extra); }

void usage_lists_replay(bool on) { g_usage_replay = on; }

void print_usage_to(FILE* stream, const char* program, const char* extra) {
  g_usage_out = stream ? stream : stderr;
  std::fprintf(g_usage_out, "usage: %s [options] [<rom>]\n\n", program && program[0] ? program : "<game>");
  usage_line("<rom>", "ROM to run. Optional: the launcher or a");
  usage_more("cached rom.cfg supplies one otherwise.");
  usage_line("--rom <path>", "the same thing under a flag, for callers");
  usage_more("that build a command line programmatically.");
  usage_line("--no-launcher", "boot straight into the game.");
  usage_line("--launcher", "force the launcher even with a ROM given.");
  usage_line("--config <path>", "use this config.ini instead of anchoring to");
  usage_more("the executable's directory.");
  usage_line("--expose-coverage-mod", "show the optional Coverage Capture mod.");
  std::fprintf(g_usage_out, "  --coverage-capture=on|off override capture for this run.\n");
  usage_line("--paused", "start paused (in a window: not with headless");
  usage_more("capture or the offscreen or dummy video driver).");
  usage_line("--script <path>", "run an input script.");
  usage_line("--framedump <dir>", "write frames to this directory.");
  usage_line("--capture-out <dir>", "headless: write presented frames (PNG) here.");
  // Headless capture falls back to 1920x1080 when no size is given.
  usage_line("--capture-size WxH", "drawable size a window would have (default 1920x1080).");
  std::fprintf(g_usage_out, "  --capture-from/--capture-to N, --capture-every K   frame range.\n");
  usage_line("--capture-wav <file>", "headless: mixed audio (16-bit stereo).");
  usage_line("--input-script <file>", "frame-indexed input: '<frame> [P:]BUTTONS'.");
  usage_line("--exit-at-frame N", "stop after N simulated frames.");
  usage_line("--load-state <path>", "load this save state before the first frame (kept).");
  usage_line("--resume-state <path>", "load this save state before the first frame,");
  usage_more("then delete it (the in-game launcher's restart);");
  usage_more("not with --load-state.");
  if (g_usage_replay)
    std::fprintf(g_usage_out, "  --replay-diagnostic <segment> play a recorded replay segment back, checking\n%24s%s\n", "",
                 "every frame (not with --resume-state or --script).");
  usage_line("--help, -h", "this message.");
  usage_line("--", "end of the options: the image follows, also");
  usage_more("a name that begins with '-'.");
  std::fprintf(g_usage_out, "An option with a value given twice keeps the last one, except --rom:\n"
                            "a second image is refused.\n");
  if (extra && extra[0]) std::fputs(extra, g_usage_out);
  std::fflush(g_usage_out);
  g_usage_out = nullptr;
}

int reject_unknown_options(int argc, char** argv, const char* program, const char* extra) {
  if (argc <= 1 || !argv) return 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a && a[0] == '-' && a[1]) {
      std::fprintf(stderr, "unknown option: %s\n\n", a);
      print_usage(program ? program : argv[0], extra);
      return 0;
    }
  }
  return 1;
}

int reject_extra_images(int argc, char** argv, const char* program, const char* extra) {
  if (argc <= 1 || !argv) return 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a && a[0] && a[0] != '-') {
      refuse_second_image(a, program ? program : argv[0], extra);
      return 0;
    }
  }
  return 1;
}

int parse_command_line(int* argc_p, char*** argv_p, HostOptions* o) {
  if (!argc_p || !argv_p || !o || !*argv_p) return 0;
  int argc = *argc_p;
  char** argv = *argv_p;
  std::memset(o, 0, sizeof *o);
  o->capture_from = -1;
  o->capture_to = -1;
  o->capture_every = 1;
  o->exit_at_frame = -1;
  o->coverage_capture = -1;
  const char* program = argc > 0 ? argv[0] : nullptr;
  const char* positional = nullptr;
  const char* rom = nullptr;
  const char* second = nullptr;
  // An empty image name ("$ROM" of an unset variable) names no file: taken
  // as none, rom.cfg's image would start instead.
  bool empty_image = false;
  int kept = 1;

  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a) a = "";
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
      o->help = 1;
    } else if (!std::strcmp(a, "--no-launcher")) {
      o->no_launcher = 1;
    } else if (!std::strcmp(a, "--launcher")) {
      o->launcher = 1;
    } else if (!std::strcmp(a, "--paused")) {
      o->paused = 1;
    } else if (!std::strcmp(a, "--expose-coverage-mod")) {
      o->expose_coverage_mod = 1;
    } else if (!std::strncmp(a, "--coverage-capture=", 19)) {
      const char* v = a + 19;
      if (!std::strcmp(v, "on")) {
        o->coverage_capture = 1;
      } else if (!std::strcmp(v, "off")) {
        o->coverage_capture = 0;
      } else {
        std::fprintf(stderr, "--coverage-capture requires on or off\n");
        return 0;
      }
    } else if (!std::strcmp(a, "--capture-out") || !std::strcmp(a, "--capture-wav") ||
               !std::strcmp(a, "--input-script") || !std::strcmp(a, "--capture-size") ||
               !std::strcmp(a, "--capture-from") || !std::strcmp(a, "--capture-to") ||
               !std::strcmp(a, "--capture-every") || !std::strcmp(a, "--exit-at-frame")) {
      if (i + 1 >= argc || !argv[i + 1]) {
        std::fprintf(stderr, "%s requires a value\n\n", a);
        print_usage(program, nullptr);
        return 0;
      }
      const char* v = argv[++i];
      // An empty path names no file, as for --framedump: the capture would
      // write nothing.
      if (!v[0] && (!std::strcmp(a, "--capture-out") || !std::strcmp(a, "--capture-wav"))) {
        std::fprintf(stderr, "%s requires a path\n\n", a);
        print_usage(program, nullptr);
        return 0;
      }
      if (!std::strcmp(a, "--capture-out")) {
        o->capture_out_dir = v;
      } else if (!std::strcmp(a, "--capture-wav")) {
        o->capture_wav_path = v;
      } else if (!std::strcmp(a, "--input-script")) {
        o->input_script_path = v;
      } else if (!std::strcmp(a, "--capture-size")) {
        int w = 0, h = 0, used = 0;
        if (std::sscanf(v, "%dx%d%n", &w, &h, &used) != 2 || v[used] || w < 16 || w > 16384 || h < 16 ||
            h > 16384) {
          std::fprintf(stderr, "--capture-size expects WxH, got '%s'\n", v);
          return 0;
        }
        o->capture_width = w;
        o->capture_height = h;
      } else if (!std::strcmp(a, "--capture-from") || !std::strcmp(a, "--capture-to")) {
        // Frames are counted from 1 in 64 bits; an end not given stays open.
        long long n = 0;
        if (!option_number(a, v, 1, INT64_MAX, program, &n)) return 0;
        (!std::strcmp(a, "--capture-from") ? o->capture_from : o->capture_to) = n;
      } else if (!std::strcmp(a, "--capture-every")) {
        long long n = 0;
        if (!option_number(a, v, 1, INT32_MAX, program, &n)) return 0;
        o->capture_every = (int32_t)n;
      } else {
        // The stop frame is a 32-bit field count: a run that is to stop
        // stops after one field at least.
        long long n = 0;
        if (!option_number(a, v, 1, UINT32_MAX, program, &n)) return 0;
        o->exit_at_frame = n;
      }
    } else if (!std::strcmp(a, "--rom") || !std::strcmp(a, "--config") || !std::strcmp(a, "--script") ||
               !std::strcmp(a, "--framedump") || !std::strcmp(a, "--resume-state") ||
               !std::strcmp(a, "--load-state")) {
      // An empty path names no file: taken, it would fall back to the
      // launcher's or rom.cfg's choice, or write into the working folder.
      if (i + 1 >= argc || !argv[i + 1] || !argv[i + 1][0]) {
        std::fprintf(stderr, "%s requires a path\n\n", a);
        print_usage(program, nullptr);
        return 0;
      }
      const char* v = argv[++i];
      if (!std::strcmp(a, "--rom")) {
        take_image(v, &rom, positional, &second);
        continue;
      }
      if (!std::strcmp(a, "--config")) o->config_path = v;
      else if (!std::strcmp(a, "--script")) o->script_path = v;
      else if (!std::strcmp(a, "--framedump")) o->framedump_dir = v;
      else if (!std::strcmp(a, "--resume-state")) o->resume_state_path = v;
      else o->load_state_path = v;
    } else if (!std::strcmp(a, "--")) {
      // The end of the options: what follows are images, also a name that
      // begins with '-'.
      for (++i; i < argc; ++i) {
        if (argv[i] && argv[i][0]) take_image(argv[i], &rom, positional, &second);
        else empty_image = true;
      }
    } else if (!a[0]) {
      empty_image = true;
    } else if (a[0] == '-' || positional || rom) {
      argv[kept++] = argv[i];
    } else {
      positional = a;
    }
  }
  if (kept < argc) argv[kept] = nullptr;
  *argc_p = argc > 0 ? kept : 0;
  if (o->help) return 1;
  if (empty_image) {
    std::fprintf(stderr, "an empty game image name was given: it names no file\n\n");
    print_usage(program, nullptr);
    return 0;
  }
  if (second) {
    refuse_second_image(second, program, nullptr);
    return 0;
  }

  if (o->launcher && o->no_launcher) {
    std::fprintf(stderr, "--launcher and --no-launcher are mutually exclusive\n\n");
    print_usage(program, nullptr);
    return 0;
  }
  if (const char* without = options_without_launcher(o); o->launcher && without) {
    std::fprintf(stderr, "--launcher cannot be used with %s: that run starts the game without the launcher\n\n",
                 without);
    print_usage(program, nullptr);
    return 0;
  }
  if (o->capture_from >= 0 && o->capture_to >= 0 && o->capture_from > o->capture_to) {
    std::fprintf(stderr, "--capture-from %lld is after --capture-to %lld: no frame would be captured\n\n",
                 (long long)o->capture_from, (long long)o->capture_to);
    print_usage(program, nullptr);
    return 0;
  }
  if (o->capture_from >= 0 && o->exit_at_frame > 0 && o->capture_from > o->exit_at_frame) {
    std::fprintf(stderr, "--capture-from %lld is after --exit-at-frame %lld: no frame would be captured\n\n",
                 (long long)o->capture_from, (long long)o->exit_at_frame);
    print_usage(program, nullptr);
    return 0;
  }
  if (o->load_state_path && o->resume_state_path) {
    // Both name the state to start from, and the second one's file would be
    // deleted although the first one plays.
    std::fprintf(stderr, "--load-state and --resume-state cannot be used together\n\n");
    print_usage(program, nullptr);
    return 0;
  }
  o->image_path = rom ? rom : positional;
  const bool held = make_absolute("image", o->image_path, o->image_buf) &&
                    make_absolute("--config", o->config_path, o->config_buf) &&
                    make_absolute("--script", o->script_path, o->script_buf) &&
                    make_absolute("--framedump", o->framedump_dir, o->framedump_buf) &&
                    make_absolute("--resume-state", o->resume_state_path, o->resume_state_buf) &&
                    make_absolute("--load-state", o->load_state_path, o->load_state_buf) &&
                    make_absolute("--capture-out", o->capture_out_dir, o->capture_out_buf) &&
                    make_absolute("--capture-wav", o->capture_wav_path, o->capture_wav_buf) &&
                    make_absolute("--input-script", o->input_script_path, o->input_script_buf);
  if (!held) {
    std::fputc('\n', stderr);
    print_usage(program, nullptr);
    return 0;
  }
  return 1;
}

const char* options_without_launcher(const HostOptions* o) {
  if (o->script_path) return "--script";
  if (o->input_script_path) return "--input-script";
  if (o->framedump_dir) return "--framedump";
  if (o->capture_out_dir) return "--capture-out";
  if (o->capture_wav_path) return "--capture-wav";
  if (o->paused) return "--paused";
  return nullptr;
}

int host_command_line_step(int* argc, char*** argv, HostOptions* out) {
  if (!parse_command_line(argc, argv, out)) return 2;
  const char* program = *argc > 0 ? (*argv)[0] : nullptr;
  if (out->help) {
    // Asked-for text: the user's own stdout, also when the session log took
    // it. Text that could not be written is no answer.
    FILE* stream = terminal_stdout();
    errno = 0;
    print_usage_to(stream, program, nullptr);
    if (std::ferror(stream)) {
      std::fprintf(stderr, "cannot write the usage to stdout: %s\n", std::strerror(errno ? errno : EIO));
      return 1;
    }
    return 0;
  }
  if (!reject_paused_without_window(out, program)) return 2;
  if (!reject_unknown_options(*argc, *argv, program, nullptr)) return 2;
  if (!reject_extra_images(*argc, *argv, program, nullptr)) return 2;
  if (*argc > 0) {
    --*argc;
    ++*argv;
  }
  return -1;
}

}  // extern "C"
