#include "host/capture/capture.h"

#include <ctype.h>
#include <errno.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/base/text_util.h"
#include "host/base/window_system.h"
#include "host/config/host_options.h"
#include "host/capture/wav_writer.h"
#include "runtime/file/regular_file.h"
#include "runtime/console/ppu/png_writer.h"

namespace {

// One short line per change of the pads: 16 MiB is hours of frame-by-frame
// input.
constexpr uint64_t kInputScriptLimit = 16u << 20;
// A refused line is shown up to this many bytes.
constexpr size_t kShownLineLimit = 255;

struct CaptureState {
  bool active = false;
  bool failed = false;
  char png_dir[1024] = {0};
  bool have_png_dir = false;
  int32_t width = CAPTURE_DEFAULT_WIDTH, height = CAPTURE_DEFAULT_HEIGHT;
  int64_t from = -1, to = -1;
  int64_t every = 1;
  int64_t exit_frame = -1;
  std::vector<uint8_t> canvas;
  // The canvas column each source column lands in is the same every frame:
  // the source x of each canvas column (-1: not covered), for the sizes in key.
  std::vector<int32_t> source_x;
  int64_t source_x_key[4] = {-1, -1, -1, -1};
  // The encoded file, reused across frames.
  uint8_t* png_buffer = nullptr;
  size_t png_capacity = 0;
  WavWriter wav = {};
  bool wav_open = false;
  std::string wav_path;
  // A write was refused: no more samples go to the file.
  bool wav_cut = false;
  uint64_t frames_written = 0;
  uint64_t samples_written = 0;
};

CaptureState g_cap;

struct ScriptState {
  std::vector<CaptureScriptEntry> entries;
  size_t cursor = 0;
  uint32_t current[4] = {0, 0, 0, 0};
};

ScriptState g_script;

bool frame_in_range(int64_t f) {
  if (g_cap.from >= 0 && f < g_cap.from) return false;
  return (uint64_t)g_cap.to >= (uint64_t)f;
}

const char* nonempty(const char* s) { return (s && *s) ? s : nullptr; }

// False with errno saying why.
bool make_frame_dir(const char* dir) {
  if (strlen(dir) >= sizeof g_cap.png_dir) {
    errno = ENAMETOOLONG;
    return false;
  }
  if (mkdir(dir, 0755) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st;
  if (stat(dir, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

uint64_t rounded_total(uint32_t frame) {
  return (uint64_t)((double)frame * CAPTURE_SAMPLE_RATE / 60.0988 + 0.5);
}

// Button names in the console's serial order, bit 0 first.
const char* const kButtonNames[12] = {"B",    "Y",     "SELECT", "START", "UP", "DOWN",
                                      "LEFT", "RIGHT", "A",      "X",     "L",  "R"};

uint32_t button_bit(const char* word, size_t len) {
  for (int i = 0; i < 12; i++) {
    const char* name = kButtonNames[i];
    if (strlen(name) == len && strncasecmp(name, word, len) == 0) return 1u << i;
  }
  return 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One script line (without its end): "" with *made set for an entry, ""
// alone for a blank or comment line, else why the line is refused.
std::string parse_script_line(const std::string& line, CaptureScriptEntry* out, bool* made) {
  *made = false;
  if (line.find('\0') != std::string::npos) return "a NUL byte inside the line";
  const char* p = line.data();
  const char* end = p + line.size();
  for (const char* q = p; q < end; q++) {
    if (*q == '#') {
      end = q;
      break;
    }
  }
  while (p < end && is_blank(*p)) p++;
  if (p >= end) return "";
  if (!isdigit((unsigned char)*p)) return "a line begins with its frame number";
  int64_t frame = 0;
  while (p < end && isdigit((unsigned char)*p)) {
    if (frame > (INT64_MAX - (*p - '0')) / 10) return "the frame number is past 9223372036854775807";
    frame = frame * 10 + (*p - '0');
    p++;
  }
  while (p < end && is_blank(*p)) p++;
  int32_t player = 0;
  if (end - p >= 2 && isdigit((unsigned char)p[0]) && p[1] == ':') {
    if (p[0] < '1' || p[0] > '4') return std::string("no player ") + p[0] + ": players are 1 to 4";
    player = p[0] - '1';
    p += 2;
  }
  while (p < end && is_blank(*p)) p++;
  uint32_t buttons = 0;
  if (p < end && *p == '-') {
    // "-" releases every button and names none beside it.
    for (const char* q = p + 1; q < end; q++)
      if (!is_blank(*q)) return "'-' (no buttons) stands alone";
  } else {
    while (p < end) {
      while (p < end && (is_blank(*p) || *p == '+')) p++;
      const char* w = p;
      while (p < end && !is_blank(*p) && *p != '+') p++;
      if (p == w) continue;
      const uint32_t bit = button_bit(w, (size_t)(p - w));
      if (!bit)
        return "unknown button '" + std::string(w, (size_t)std::min<ptrdiff_t>(p - w, 31)) +
               "' (B, Y, SELECT, START, UP, DOWN, LEFT, RIGHT, A, X, L, R)";
      buttons |= bit;
    }
  }
  out->frame = frame;
  out->player = player;
  out->buttons = buttons;
  *made = true;
  return "";
}

void script_apply_until(int64_t frame) {
  while (g_script.cursor < g_script.entries.size() &&
         g_script.entries[g_script.cursor].frame <= frame) {
    const CaptureScriptEntry& e = g_script.entries[g_script.cursor++];
    g_script.current[e.player] = e.buttons;
  }
}

}  // namespace

extern "C" void capture_options_from_host(const HostOptions* host, CaptureOptions* out) {
  out->png_dir = host->capture_out_dir;
  out->wav_path = host->capture_wav_path;
  out->script_path = host->input_script_path;
  out->width = host->capture_width;
  out->height = host->capture_height;
  out->from = host->capture_from;
  out->to = host->capture_to;
  out->every = host->capture_every;
  out->exit_frame = host->exit_at_frame;
}

extern "C" bool input_script_load_text(const char* name, const char* text, size_t length) {
  input_script_free();
  // Every line is checked before the game starts, as --script's are: each
  // refused one is named with its number, and one refuses the whole script.
  const size_t bom = utf8_bom_length(text, length);
  int number = 0;
  bool refused = false;
  size_t at = bom, size = 0;
  for (size_t start = at; next_text_line(text, length, &at, &size); start = at) {
    number++;
    const std::string line(text + start, size);
    CaptureScriptEntry e;
    bool made = false;
    std::string why = parse_script_line(line, &e, &made);
    if (made) g_script.entries.push_back(e);
    if (why.empty()) continue;
    // The line as typed, at most a screen line of it, and no control byte
    // to the terminal.
    std::string shown = line.substr(0, kShownLineLimit);
    if (line.size() > kShownLineLimit) drop_cut_utf8_character(&shown);
    mask_control_bytes(&shown);
    mask_control_bytes(&why);
    fprintf(stderr, "%s:%d: %s: %s\n", name ? name : "", number, why.c_str(), shown.c_str());
    refused = true;
  }
  if (refused) {
    input_script_free();
    return false;
  }
  std::stable_sort(g_script.entries.begin(), g_script.entries.end(),
                   [](const CaptureScriptEntry& a, const CaptureScriptEntry& b) {
                     return a.frame != b.frame ? a.frame < b.frame : a.player < b.player;
                   });
  return true;
}

extern "C" bool input_script_load(const char* path) {
  // Only a regular file is read (a FIFO or a device would stall the run),
  // and no more of it than a run can use.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const RegularFileStatus status = regular_file_read(path, kInputScriptLimit, &bytes, &length);
  if (status != REGULAR_FILE_OK) {
    // Named as --script's are, in a window run as in a capture.
    const int err = errno;
    fprintf(stderr, "input-script: cannot open '%s': %s\n", path ? path : "", regular_file_status_text(status, err));
    return false;
  }
  const bool ok = input_script_load_text(path, reinterpret_cast<const char*>(bytes), (size_t)length);
  free(bytes);
  return ok;
}

extern "C" void input_script_free(void) {
  g_script.entries.clear();
  g_script.entries.shrink_to_fit();
  g_script.cursor = 0;
  memset(g_script.current, 0, sizeof g_script.current);
}

extern "C" bool input_script_has_entries(void) { return !g_script.entries.empty(); }

extern "C" size_t input_script_entries(const CaptureScriptEntry** out) {
  *out = g_script.entries.data();
  return g_script.entries.size();
}

extern "C" uint32_t input_script_buttons(int32_t player, int64_t frame) {
  script_apply_until(frame);
  if (player < 0 || player > 3) return 0;
  return g_script.current[player];
}

extern "C" uint32_t input_script_pads(int64_t frame) {
  script_apply_until(frame);
  return (g_script.current[1] << 12) | g_script.current[0];
}

extern "C" bool capture_start(const CaptureOptions* options) {
  g_cap.active = false;
  g_cap.failed = false;
  g_cap.have_png_dir = false;
  g_cap.frames_written = g_cap.samples_written = 0;
  g_cap.canvas.clear();
  const char* png_dir = nullptr;
  const char* wav_path = nullptr;
  const char* script = nullptr;
  g_cap.width = CAPTURE_DEFAULT_WIDTH;
  g_cap.height = CAPTURE_DEFAULT_HEIGHT;
  g_cap.from = g_cap.to = g_cap.exit_frame = -1;
  g_cap.every = 1;
  if (options) {
    png_dir = nonempty(options->png_dir);
    wav_path = nonempty(options->wav_path);
    script = nonempty(options->script_path);
    if (options->width > 0 && options->height > 0) {
      g_cap.width = options->width;
      g_cap.height = options->height;
    }
    g_cap.from = options->from;
    g_cap.to = options->to;
    g_cap.every = options->every > 0 ? options->every : 1;
    g_cap.exit_frame = options->exit_frame;
  }
  if (!png_dir) png_dir = nonempty(getenv("QUILLON_CAPTURE_OUT"));
  if (!wav_path) wav_path = nonempty(getenv("QUILLON_CAPTURE_WAV"));

  if (script && !input_script_load(script)) {
    g_cap.failed = true;
    return false;
  }
  if (!png_dir && !wav_path) return false;

  g_cap.active = true;
  if (png_dir) {
    if (!make_frame_dir(png_dir)) {
      fprintf(stderr, "capture: cannot create frame directory '%s': %s\n", png_dir, strerror(errno));
      g_cap.failed = true;
      return true;
    }
    snprintf(g_cap.png_dir, sizeof g_cap.png_dir, "%s", png_dir);
    g_cap.have_png_dir = true;
    // The renderer's read-back makes a surface of the whole picture every
    // frame: kept in the heap rather than mapped and faulted in afresh.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    try {
      g_cap.canvas.assign((size_t)g_cap.width * (size_t)g_cap.height * 3, 0);
    } catch (...) {
      fprintf(stderr, "capture: cannot allocate %dx%d frame canvas\n", g_cap.width, g_cap.height);
      g_cap.failed = true;
      return true;
    }
  }
  g_cap.wav_cut = false;
  if (wav_path) {
    g_cap.wav_path = wav_path;
    g_cap.wav_open = wav_open(&g_cap.wav, wav_path, CAPTURE_SAMPLE_RATE, 2);
    if (!g_cap.wav_open) {
      fprintf(stderr, "capture: cannot start WAV '%s': %s\n", wav_path, strerror(errno));
      g_cap.failed = true;
    }
  }
  return true;
}

extern "C" bool capture_active(void) { return g_cap.active; }
extern "C" bool capture_failed(void) { return g_cap.failed; }

extern "C" const char* capture_video_driver(bool flag) {
  const char* driver = "dummy";
  if (flag) {
    if (window_system_driver_env() || getenv("DISPLAY") || getenv("WAYLAND_DISPLAY")) return nullptr;
    driver = "offscreen";
  }
  // Both of SDL's spellings, so that neither names another driver.
  setenv("SDL_VIDEODRIVER", driver, 1);
  setenv("SDL_VIDEO_DRIVER", driver, 1);
  return driver;
}

namespace {
void (*g_read_back_request)(uint32_t) = nullptr;
}
extern "C" void capture_read_back_hook_set(void (*request)(uint32_t)) { g_read_back_request = request; }
extern "C" void capture_read_back_request(uint32_t frame) {
  if (g_read_back_request && capture_active()) g_read_back_request(frame);
}

extern "C" void capture_size_get(int32_t* width, int32_t* height) {
  *width = g_cap.width;
  *height = g_cap.height;
}

extern "C" int32_t capture_sample_rate(void) { return CAPTURE_SAMPLE_RATE; }

extern "C" bool capture_frame_wanted(uint32_t frame) {
  if (g_cap.canvas.empty() || !frame_in_range(frame)) return false;
  const int64_t base = g_cap.from >= 0 ? g_cap.from : 1;
  return ((int64_t)frame - base) % g_cap.every == 0;
}

namespace {

// The colour bytes of one row of 0x??RRGGBB pixels as R, G, B: four pixels
// at a time as one 8-byte and one 4-byte store (0x00BBGGRR per pixel once
// byte-swapped, little-endian). Built in registers: words assembled in
// memory and stored wider would stall on store forwarding.
void rgb_row(uint8_t* out, const uint32_t* src, int32_t width) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4, out += 12) {
    const uint64_t a = __builtin_bswap32(src[x]) >> 8, b = __builtin_bswap32(src[x + 1]) >> 8;
    const uint32_t c = __builtin_bswap32(src[x + 2]) >> 8, d = __builtin_bswap32(src[x + 3]) >> 8;
    const uint64_t low = a | b << 24 | (uint64_t)c << 48;
    const uint32_t high = c >> 16 | d << 8;
    memcpy(out, &low, sizeof low);
    memcpy(out + 8, &high, sizeof high);
  }
  for (; x < width; x++, out += 3) {
    out[0] = (uint8_t)(src[x] >> 16);
    out[1] = (uint8_t)(src[x] >> 8);
    out[2] = (uint8_t)src[x];
  }
}

}  // namespace

extern "C" void capture_write_png(const uint32_t* pixels, int32_t pitch, int32_t width,
                                  int32_t height, int32_t dst_x, int32_t dst_y, int32_t dst_w,
                                  int32_t dst_h, uint32_t frame) {
  if (!capture_frame_wanted(frame)) return;
  if (!pixels || width <= 0 || height <= 0) {
    fprintf(stderr, "capture: no presented pixels for frame %u\n", frame);
    g_cap.failed = true;
    return;
  }
  const int32_t cw = g_cap.width, ch = g_cap.height;
  if (dst_w < 1 || dst_h <= 0) {
    dst_x = dst_y = 0;
    dst_w = cw;
    dst_h = ch;
  }
  const int64_t key[4] = {width, cw, dst_x, dst_w};
  if (!std::equal(key, key + 4, g_cap.source_x_key)) {
    g_cap.source_x.assign((size_t)cw, -1);
    for (int32_t k = 0; k < dst_w; k++) {
      const int64_t x = (int64_t)dst_x + k;
      if (x >= 0 && x < cw) g_cap.source_x[(size_t)x] = (int32_t)((int64_t)width * k / dst_w);
    }
    std::copy(key, key + 4, g_cap.source_x_key);
  }
  // Every canvas byte is written once: the picture where it lands, black
  // around it.
  const int32_t* sx = g_cap.source_x.data();
  // A source as wide as the canvas, drawn across it, is its own column map.
  const bool same_width = width == cw && dst_x == 0 && dst_w == cw;
  for (int32_t y = 0; y < ch; y++) {
    uint8_t* row = &g_cap.canvas[(size_t)y * (size_t)cw * 3];
    const int64_t i = (int64_t)y - dst_y;
    if (i < 0 || i >= dst_h) {
      memset(row, 0, (size_t)cw * 3);
      continue;
    }
    const int64_t sy = i * height / dst_h;
    const uint32_t* src = (const uint32_t*)((const uint8_t*)pixels + sy * (int64_t)pitch);
    if (same_width) {
      rgb_row(row, src, cw);
      continue;
    }
    for (int32_t x = 0; x < cw; x++) {
      const uint32_t p = sx[x] >= 0 ? src[sx[x]] : 0;
      row[x * 3 + 0] = (uint8_t)(p >> 16);
      row[x * 3 + 1] = (uint8_t)(p >> 8);
      row[x * 3 + 2] = (uint8_t)p;
    }
  }
  char path[1100];
  snprintf(path, sizeof path, "%s/frame_%06u.png", g_cap.png_dir, frame);
  if (png_write_rgb_reusing(path, g_cap.canvas.data(), (size_t)cw * 3, (uint32_t)cw, (uint32_t)ch,
                            &g_cap.png_buffer, &g_cap.png_capacity) != 0) {
    fprintf(stderr, "capture: failed to write frame '%s' (%s)\n", path, strerror(errno));
    g_cap.failed = true;
    return;
  }
  g_cap.frames_written++;
}

extern "C" uint32_t capture_samples_for_frame(uint32_t frame) {
  if (frame == 0) return 0;
  return (uint32_t)(rounded_total(frame) - rounded_total(frame - 1));
}

extern "C" void capture_write_audio(const int16_t* stereo, size_t count, uint32_t frame) {
  if (!g_cap.wav_open || g_cap.wav_cut || !frame_in_range(frame)) return;
  const uint64_t before = g_cap.wav.data_bytes;
  const bool ok = wav_write_frames(&g_cap.wav, stereo, count);
  g_cap.samples_written += (g_cap.wav.data_bytes - before) / 4;
  if (!ok) {
    const int err = errno ? errno : EIO;
    fprintf(stderr, "capture: WAV '%s' cut short after %llu audio samples: %s\n", g_cap.wav_path.c_str(),
            (unsigned long long)g_cap.samples_written, strerror(err));
    g_cap.wav_cut = true;
    g_cap.failed = true;
  }
}

extern "C" int64_t capture_exit_frame(void) { return g_cap.exit_frame > 0 ? g_cap.exit_frame : 0; }

extern "C" uint64_t capture_frames_written(void) { return g_cap.frames_written; }
extern "C" uint64_t capture_samples_written(void) { return g_cap.samples_written; }

extern "C" void capture_finish(void) {
  if (g_cap.wav_open) {
    // The header's length comes from the samples counted as written.
    g_cap.wav.data_bytes = g_cap.samples_written * 4;
    const bool finished = wav_finish(&g_cap.wav);
    const int err = errno;
    // The header names what the file holds, which a cut write may have
    // left short of the count.
    g_cap.samples_written = g_cap.wav.data_bytes / 4;
    if (!finished) {
      fprintf(stderr, "capture: WAV '%s' could not be finished: %s\n", g_cap.wav_path.c_str(), strerror(err));
      g_cap.failed = true;
    }
    g_cap.wav_open = false;
  }
  input_script_free();
  g_cap.canvas.clear();
  g_cap.canvas.shrink_to_fit();
  g_cap.source_x.clear();
  std::fill(g_cap.source_x_key, g_cap.source_x_key + 4, -1);
  free(g_cap.png_buffer);
  g_cap.png_buffer = nullptr;
  g_cap.png_capacity = 0;
  if (g_cap.active) {
    printf("capture: %llu frames written, %llu audio samples, present size %dx%d\n",
           (unsigned long long)g_cap.frames_written, (unsigned long long)g_cap.samples_written,
           g_cap.width, g_cap.height);
    fflush(stdout);
  }
  g_cap.active = false;
}
