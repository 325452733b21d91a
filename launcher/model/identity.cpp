/*
 * Takes a new path for the primary game image, reads and hashes the file, and leaves a verdict and
 * its texts in the LauncherModel. set_image drives the order: refuse or redirect the path, clear
 * the old identity, read, judge, then tell the host and the dependent features. Depending on the
 * model, the bytes come from the host's read hook or from a regular file; both routes end in
 * launcher_identify_image, while host-identified and "ps2" discs are measured without being
 * hashed. The results live in the model's text buffers and verdict, so clear_identity must run
 * before each new read.
 */
#include "launcher/model/identity.h"
#include "launcher/model/deferred_ops.h"
#include "launcher/model/game_images.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/rom_id.h"
#include "runtime/checksum/checksum.h"
#include "runtime/file/regular_file.h"

namespace {

bool given(const char* s) { return s && s[0]; }

bool system_is(const LauncherModel* m, const char* id) {
  return m->system && m->system->id && std::strcmp(m->system->id, id) == 0;
}

// Writes 2 * n digits and a terminator, so out needs 2 * n + 1 bytes: 65 for a SHA-256. The byte
// 0xA7 becomes "a7".
void hex_lower(const uint8_t* d, size_t n, char* out) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kDigits[d[i] >> 4];
    out[2 * i + 1] = kDigits[d[i] & 15];
  }
  out[2 * n] = 0;
}

// Gives the count of leading bytes left out of the hashes, so that a dump with a prepended header
// hashes like the bare one. The minimum of 17 bytes makes the four reads below valid and leaves at
// least one byte after a 16-byte header. Without the four-byte mark, the header is judged from the
// file size alone.
size_t header_skip(const LauncherModel* m, const uint8_t* data, size_t size) {
  if (system_is(m, "3ds") || size < 17) return 0;
  if (data[0] == 0x4E && data[1] == 0x45 && data[2] == 0x53 && data[3] == 0x1A) return 16;
  return rom_copier_header_size(size);
}

bool dump_lists(const char* hash) { return given(hash); }

/* A row matches when it lists at least one hash and every listed one
 * equals the computed text. */
bool dump_matches(const LauncherModel* m, const LauncherKnownDump& d) {
  // Without this test a row that lists no hash would pass the three checks below and match every
  // image.
  if (!dump_lists(d.sha256) && !dump_lists(d.sha1) && !dump_lists(d.crc32)) return false;
  if (dump_lists(d.sha256) && !launcher_text_equal_nocase(m->sha256_text, d.sha256)) return false;
  if (dump_lists(d.sha1) && !launcher_text_equal_nocase(m->sha1_text, d.sha1)) return false;
  if (dump_lists(d.crc32) && !launcher_text_equal_nocase(m->crc32_text, d.crc32)) return false;
  return true;
}

bool any_supported_dump(const LauncherModel* m) {
  if (!m->known_dumps) return false;
  for (int32_t i = 0; i < m->known_dump_count; ++i)
    if (m->known_dumps[i].supported) return true;
  return false;
}

// Every failure to obtain the image ends here, including a size the host refuses, so these cases
// share one verdict and differ in the message.
void set_failure(LauncherModel* m, const char* message) {
  m->game_image_verdict = LAUNCHER_IMAGE_UNREADABLE;
  launcher_copy_text(m->verdict_message, sizeof m->verdict_message, message);
}

// Runs before each read, so that a read which fails or is skipped cannot leave the hashes, name or
// verdict of the previous image. Emptying patched_image_path also makes launcher_game_path fall
// back to the newly chosen file.
void clear_identity(LauncherModel* m) {
  m->sha1_text[0] = 0;
  m->patched_image_path[0] = 0;
  m->patched_image_sha256[0] = 0;
  m->game_image_size_text[0] = 0;
  m->crc32_matches = m->sha256_matches = m->sha1_matches = 0;
  m->game_image_verdict = LAUNCHER_IMAGE_NONE;
  m->sha256_text[0] = 0;
  m->crc32_text[0] = 0;
  m->identified_as[0] = 0;
  m->verdict_message[0] = 0;
}

void set_name(LauncherModel* m) {
  if (!m->game_image_chosen) {
    launcher_copy_text(m->game_image_name, sizeof m->game_image_name, "(none)");
    return;
  }
  // Both separators count, whichever platform the path came from: "roms\set/a.bin" gives "a.bin".
  // A path that ends in a separator gives an empty name.
  const char* name = m->game_image_path;
  for (const char* p = m->game_image_path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  launcher_copy_text(m->game_image_name, sizeof m->game_image_name, name);
}

void size_text(LauncherModel* m, unsigned long long size) {
  // A megabit is 131072 bytes, hence the shift by 17: 524288 bytes read as "0.50 MB (4 Mbit)". The
  // shift rounds down, so a file below 131072 bytes shows 0 Mbit.
  std::snprintf(m->game_image_size_text, sizeof m->game_image_size_text, "%.2f MB (%llu Mbit)",
                (double)size / 1048576.0, size >> 17);
}

void read_through_hook(LauncherModel* m) {
  char error[1024] = {0};
  uint8_t* data = nullptr;
  size_t size = 0;
  int32_t ok = m->read_image(m->read_image_user, m->game_image_path, &data, &size, error, sizeof error);
  // The hook may have filled the whole buffer, so the end is set here before the text is read.
  error[sizeof error - 1] = 0;
  // A hook that reports success but hands over no data or a zero size is treated as a failed read.
  if (ok && data && size) {
    size_text(m, size);
    launcher_identify_image(m, data, size);
  } else {
    set_failure(m, error[0] ? error : "This file could not be read.");
  }
  // The buffer belongs to the hook's side and goes back through its own release function, also
  // after a failure that still delivered data. Nothing may keep a pointer into it past this line.
  if (data && m->free_image) m->free_image(m->free_image_user, data);
}

// A size the host's game refuses: the file is never read (it may be far
// larger than any image), and PLAY stays refused with the game's reason.
bool refused_by_size(LauncherModel* m) {
  uint64_t size = 0;
  // A missing hook, a size that cannot be read and an empty file are not refusals: read_file
  // carries on and words those failures itself.
  if (!m->image_size_fits || regular_file_size(m->game_image_path, &size) != REGULAR_FILE_OK || size == 0)
    return false;
  char reason[192] = "";
  if (m->image_size_fits(m->image_size_user, size, reason, sizeof reason)) return false;
  reason[sizeof reason - 1] = 0;
  size_text(m, (unsigned long long)size);
  char message[256];
  std::snprintf(message, sizeof message, "This file cannot be played: %s.", reason[0] ? reason : "its size");
  set_failure(m, message);
  return true;
}

// Read without waiting: a FIFO or a device named as the image is refused
// at once, with the reason, instead of blocking the window until a writer
// comes.
void read_file(LauncherModel* m) {
  if (refused_by_size(m)) return;
  uint8_t* data = nullptr;
  uint64_t size = 0;
  const RegularFileStatus status = regular_file_read(m->game_image_path, LAUNCHER_IMAGE_READ_LIMIT, &data, &size);
  // errno is saved at once, because the formatting calls below may change it before the message is
  // chosen.
  const int err = errno;
  // The size is shown for failed reads too, whenever the reader reported one.
  if (size > 0) size_text(m, (unsigned long long)size);
  char message[160];
  switch (status) {
    case REGULAR_FILE_OK:
      if (size > 0)
        launcher_identify_image(m, data, (size_t)size);
      else
        set_failure(m, "This file is empty.");
      break;
    case REGULAR_FILE_TOO_LARGE:
      std::snprintf(message, sizeof message, "This file is too large to be a %s.", launcher_media_word(m));
      set_failure(m, message);
      break;
    case REGULAR_FILE_SYSTEM_ERROR:
      // A missing file or directory gets a plain explanation; other system errors show the
      // system's own text.
      if (err == ENOENT || err == ENOTDIR) {
        set_failure(m, "This file could not be opened. It may have been moved or deleted.");
        break;
      }
      std::snprintf(message, sizeof message, "This file could not be opened: %s.", std::strerror(err));
      set_failure(m, message);
      break;
    default:
      std::snprintf(message, sizeof message, "This file could not be read: %s.",
                    regular_file_status_text(status, err));
      set_failure(m, message);
      break;
  }
  // Reached from every case of the switch, since none of them returns. A null pointer is harmless
  // to free.
  std::free(data);
}

// Fills in the size and leaves the verdict as clear_identity set it, because these images are not
// hashed here. A failed measurement is not reported; the size then shows as "--".
void measure_only(LauncherModel* m) {
  uint64_t size = 0;
  if (regular_file_size(m->game_image_path, &size) == REGULAR_FILE_OK && size > 0)
    size_text(m, (unsigned long long)size);
}

void read_and_hash(LauncherModel* m) {
  if (!m->game_image_chosen) {
    launcher_copy_text(m->game_image_size_text, sizeof m->game_image_size_text, "--");
  } else if (m->disc_identity_by_host || system_is(m, "ps2")) {
    measure_only(m);
  } else if (m->read_image) {
    read_through_hook(m);
  } else {
    read_file(m);
  }
  if (!m->game_image_size_text[0])
    launcher_copy_text(m->game_image_size_text, sizeof m->game_image_size_text, "--");
}

// A null path tells the host that no image is accepted. When the host turns down a verified path,
// the verdict drops to unreadable and the host is called a second time with null, so both sides
// agree that there is no usable image.
void tell_host_accepted(LauncherModel* m) {
  if (!m->image_accepted_hook) return;
  if (!launcher_image_verified(m)) {
    m->image_accepted_hook(m->image_accepted_user, nullptr);
    return;
  }
  if (m->image_accepted_hook(m->image_accepted_user, m->game_image_path)) return;
  set_failure(m, "The selected file could not be read again.");
  m->image_accepted_hook(m->image_accepted_user, nullptr);
}

void set_image(LauncherModel* m, const char* path, int sbi_turns) {
  // A locked image can still be set to its own path, which reads and judges the file again.
  // Another path, or null, is ignored without a message.
  if (m->image_locked && !(path && std::strcmp(path, m->game_image_path) == 0)) return;
  // The buffer must also hold the terminator, so a path as long as the buffer is already too long.
  // Refusing it here keeps the current image instead of opening a truncated path.
  if (path && std::strlen(path) >= sizeof m->game_image_path) {
    std::snprintf(m->media_error, sizeof m->media_error, "The path is too long: %zu bytes, at most %zu.",
                  std::strlen(path), sizeof m->game_image_path - 1);
    return;
  }
  // An SBI file accompanies a disc and never becomes the image itself. The hook gets the current
  // image and the SBI path and may answer with a path to load instead; if it fails, the current
  // image stays and the hook's error text is shown.
  if (launcher_is_sbi_path(path)) {
    m->media_error[0] = 0;
    // One restart only: a hook that keeps answering with SBI paths would
    // otherwise never end.
    if (m->game_image_chosen && m->sbi_hook && sbi_turns == 0) {
      char out[LAUNCHER_IMAGE_PATH] = {0};
      if (m->sbi_hook(m->sbi_user, m->game_image_path, path, out, sizeof out, m->media_error,
                      sizeof m->media_error)) {
        out[sizeof out - 1] = 0;
        m->media_error[sizeof m->media_error - 1] = 0;
        set_image(m, out, sbi_turns + 1);
      }
      return;
    }
    launcher_copy_text(m->media_error, sizeof m->media_error,
                       "Select a supported disc first, then select its matching SBI file.");
    return;
  }
  m->media_error[0] = 0;
  launcher_forget_disc_serial_notice(m);
  // Must be worked out before the new path overwrites the old one below. It is true only if the
  // latch is already set, so this function can keep or drop the latch but never set it.
  const bool same_path = m->disc_mismatch_latch && m->game_image_chosen && path &&
                         std::strcmp(path, m->game_image_path) == 0;
  m->game_image_chosen = given(path) ? 1 : 0;
  launcher_copy_text(m->game_image_path, sizeof m->game_image_path, path);
  clear_identity(m);
  set_name(m);
  read_and_hash(m);
  launcher_sync_disc_slots(m);
  // The steps from here on depend on the read above: the latch needs the disc verdict, and
  // tell_host_accepted needs the image verdict.
  launcher_read_disc_identity(m);
  m->disc_mismatch_latch = same_path && m->disc_verdict == 3;
  tell_host_accepted(m);
  launcher_refresh_msu1_offer(m);
  if (m->bios_required && (m->bios_user_hook || m->bios_inspect_hook)) launcher_verify_bios(m);
  launcher_offer_image_to_provider(m);
}

// Words the refusal of an image that has something to be compared with. The caller has already
// accepted a supported winner, so a winner here is a known but unsupported dump, and -1 means that
// no row matched. Each piece is appended within the message buffer, and a long text is cut at the
// end.
void message_for_rejection(LauncherModel* m, int winner, const uint8_t* span, size_t span_size) {
  char requirement[640];
  launcher_format_requirement(m, requirement, sizeof requirement);
  const char* title = given(m->title) ? m->title : "This game";
  char* out = m->verdict_message;
  size_t cap = sizeof m->verdict_message;
  out[0] = 0;
  if (winner >= 0) {
    const LauncherKnownDump& d = m->known_dumps[winner];
    m->game_image_verdict = LAUNCHER_IMAGE_WRONG;
    launcher_append_format(out, cap, "This is %s. %s needs %s.", given(d.name) ? d.name : "a different ROM", title,
                           requirement);
    if (given(d.note)) launcher_append_format(out, cap, " %s", d.note);
  } else {
    m->game_image_verdict = LAUNCHER_IMAGE_NOT_RECOGNIZED;
    char description[256] = {0};
    bool described = m->describe_unrecognised &&
                     m->describe_unrecognised(m->describe_user, span, span_size, description, sizeof description);
    description[sizeof description - 1] = 0;
    if (described && description[0])
      launcher_append_format(out, cap, "This file matches no known dump. %s %s needs %s.", description, title,
                             requirement);
    else
      launcher_append_format(out, cap,
                             "This file matches no known dump: it may be another revision or region, a hack, a "
                             "translation or a bad dump. %s needs %s.",
                             title, requirement);
  }
  if (given(m->identity_note)) launcher_append_format(out, cap, " %s", m->identity_note);
}

// Hashes the bytes after any header and stores the three texts together, so a non-empty
// sha256_text means the other two are filled as well. The raw SHA-256 also goes back to the caller
// for the binary comparison.
void hash_span(LauncherModel* m, const uint8_t* span, size_t size, uint8_t sha256[32]) {
  uint32_t crc = launcher_crc32(span, size);
  launcher_sha256(span, size, sha256);
  uint8_t sha1[20];
  launcher_sha1(span, size, sha1);
  hex_lower(sha256, 32, m->sha256_text);
  std::snprintf(m->crc32_text, sizeof m->crc32_text, "%08X", crc);
  launcher_sha1_hex(sha1, m->sha1_text);
  m->crc32_matches = m->has_expected_crc32 && crc == m->expected_crc32;
}

void match_expectations(LauncherModel* m, const uint8_t sha256[32]) {
  m->sha256_matches = 0;
  // The expected SHA-256 values are raw digests packed back to back, entry i starting at byte 32 *
  // i, while the expected SHA-1 values are separate strings compared without regard to case. One
  // match in a list is enough.
  if (m->expected_sha256)
    for (int64_t i = 0; i < m->expected_sha256_count && !m->sha256_matches; ++i)
      m->sha256_matches = std::memcmp(m->expected_sha256 + 32 * i, sha256, 32) == 0;
  m->sha1_matches = 0;
  if (m->expected_sha1)
    for (int64_t i = 0; i < m->expected_sha1_count && !m->sha1_matches; ++i)
      m->sha1_matches = launcher_text_equal_nocase(m->sha1_text, m->expected_sha1[i]);
}

// A supported row wins over an unsupported one wherever it stands. If rows 0 and 2 both match and
// only row 2 is supported, the answer is 2; if neither is supported, it is 0. No match gives -1.
int winning_dump(const LauncherModel* m) {
  int first = -1;
  if (!m->known_dumps) return -1;
  for (int32_t i = 0; i < m->known_dump_count; ++i) {
    if (!dump_matches(m, m->known_dumps[i])) continue;
    if (m->known_dumps[i].supported) return i;
    if (first < 0) first = i;
  }
  return first;
}

}  // namespace

extern "C" {

// Judges the image in a fixed order: expected hashes, archive check, supported dump, nothing to
// compare with, rejection. The first that applies sets the verdict. Null data is accepted only
// with size 0 and hashes as an empty span. It does not need a chosen path, which is why
// launcher_image_verified checks for one separately.
void launcher_identify_image(LauncherModel* model, const uint8_t* data, size_t size) {
  if (!model || (!data && size)) return;
  LauncherModel* m = model;
  size_t skip = data ? header_skip(m, data, size) : 0;
  const uint8_t* span = data ? data + skip : data;
  size_t span_size = size - skip;
  uint8_t sha256[32];
  hash_span(m, span, span_size, sha256);
  match_expectations(m, sha256);
  int winner = winning_dump(m);
  m->identified_as[0] = 0;
  if (winner >= 0) launcher_copy_text(m->identified_as, sizeof m->identified_as, m->known_dumps[winner].name);
  m->verdict_message[0] = 0;

  bool has_sha256 = m->expected_sha256 && m->expected_sha256_count > 0;
  bool has_sha1 = m->expected_sha1 && m->expected_sha1_count > 0;
  // An expected CRC32 and an expected SHA-256 must both match when both are given. With SHA-1 as
  // the sole expectation, holds starts true and the SHA-1 test below decides. With no expectation
  // it is false, and the known dumps decide.
  bool holds;
  if (m->has_expected_crc32)
    holds = m->crc32_matches && (!has_sha256 || m->sha256_matches);
  else if (has_sha256)
    holds = m->sha256_matches;
  else
    holds = has_sha1;
  if (holds && (!has_sha1 || m->sha1_matches)) {
    m->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
    return;
  }
  // Asked only when no dump row matches, so a listed dump is not turned away for resembling an
  // archive. The whole file is examined, not the span after the header.
  if (winner < 0) {
    const char* kind = rom_archive_kind(data, size);
    if (kind) {
      const char* word = launcher_media_word(m);
      m->game_image_verdict = LAUNCHER_IMAGE_ARCHIVE;
      std::snprintf(m->verdict_message, sizeof m->verdict_message,
                    "This is a %s archive, not a %s. Extract it first, then select the %s file that was inside.", kind,
                    word, word);
      return;
    }
  }
  // A supported dump is accepted even when the expected hashes above did not match.
  if (winner >= 0 && m->known_dumps[winner].supported) {
    m->game_image_verdict = LAUNCHER_IMAGE_VERIFIED;
    return;
  }
  // With no expected hash and no supported row there is nothing the image could fail, so it is
  // called not verified rather than wrong. An unsupported row that matched still shows its name
  // through identified_as.
  bool expectations = m->has_expected_crc32 || has_sha256 || has_sha1;
  if (!expectations && !any_supported_dump(m)) {
    m->game_image_verdict = LAUNCHER_IMAGE_NOT_VERIFIED;
    return;
  }
  message_for_rejection(m, winner, span, span_size);
}

void launcher_set_game_image(LauncherModel* model, const char* path) {
  if (model) set_image(model, path, 0);
}

}  // extern "C"
