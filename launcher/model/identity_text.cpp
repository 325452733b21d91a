/*
 * Turns the verdict, hashes and expectations in a LauncherModel into the texts the launcher shows,
 * and answers small questions about them. The formatters first empty the caller's buffer and then
 * build the text piece by piece with launcher_append_format, which cuts at the buffer's end.
 * Details combine the media status and the requirement, so a change to either shows there too.
 * Apart from the stream size helper, which moves a file position and puts it back, the functions
 * here change no model or file state.
 */
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "launcher/model/identity.h"

namespace {

bool given(const char* s) { return s && s[0]; }

}  // namespace

extern "C" {

const char* launcher_media_word(const LauncherModel* model) {
  return model && given(model->media_word) ? model->media_word : "ROM";
}

// The buffer must already hold a terminated string, which is why callers clear its first byte.
// Text that does not fit is cut and stays terminated. A full buffer is left alone: with capacity 8
// and seven characters in use, 7 + 1 >= 8 returns early.
void launcher_append_format(char* buffer, size_t capacity, const char* format, ...) {
  if (!buffer || capacity == 0 || !format) return;
  size_t used = strnlen(buffer, capacity);
  if (used + 1 >= capacity) return;
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer + used, capacity - used, format, ap);
  va_end(ap);
}

// An empty or null expected text never matches, so an unlisted hash cannot count as a hit. The
// final comparison requires both texts to end together: "ab" does not equal "abc".
bool launcher_text_equal_nocase(const char* computed, const char* expected) {
  if (!given(expected) || !computed) return false;
  for (; *computed && *expected; ++computed, ++expected)
    if (std::tolower((unsigned char)*computed) != std::tolower((unsigned char)*expected)) return false;
  return *computed == *expected;
}

bool launcher_is_sbi_path(const char* text) {
  if (!text) return false;
  size_t n = std::strlen(text);
  // The length test keeps the pointer inside the text. "GAME.SBI" qualifies, and so does a bare
  // ".sbi".
  return n >= 4 && launcher_text_equal_nocase(text + n - 4, ".sbi");
}

// Measures by seeking to the end and then restores the caller's position. Failure gives 0, the
// same answer as an empty file.
int64_t launcher_stream_size(FILE* file) {
  if (!file) return 0;
  long at = std::ftell(file);
  if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(file);
  if (std::fseek(file, at, SEEK_SET) != 0 || end < 0) return 0;
  return end;
}

// True when the title has anything to judge an image against. These are the same conditions under
// which launcher_identify_image goes on to reject a mismatch instead of calling it not verified.
bool launcher_has_identity(const LauncherModel* model) {
  if (!model) return false;
  if (model->has_expected_crc32) return true;
  if (model->expected_sha256 && model->expected_sha256_count > 0) return true;
  if (model->expected_sha1 && model->expected_sha1_count > 0) return true;
  if (model->known_dumps)
    for (int32_t i = 0; i < model->known_dump_count; ++i)
      if (model->known_dumps[i].supported) return true;
  return false;
}

bool launcher_image_verified(const LauncherModel* model) {
  return model && model->game_image_chosen && model->game_image_verdict == LAUNCHER_IMAGE_VERIFIED;
}

bool launcher_image_not_an_image(const LauncherModel* model) {
  return model && (model->game_image_verdict == LAUNCHER_IMAGE_ARCHIVE ||
                   model->game_image_verdict == LAUNCHER_IMAGE_UNREADABLE);
}

char* launcher_game_image_path(LauncherModel* model) { return model ? model->game_image_path : nullptr; }

// A patched copy takes precedence over the chosen file. The pointer refers to the model's own
// buffer, so its text changes when another image is set.
const char* launcher_game_path(const LauncherModel* model) {
  if (!model) return "";
  return model->patched_image_path[0] ? model->patched_image_path : model->game_image_path;
}

// Lists the supported dumps joined by " or ", each with the strongest hash it has: SHA-256, then
// SHA-1, then CRC32. The title's expected hashes are used only when no supported row exists, and
// then only the first entry of a list is named. With neither, the text stays empty.
void launcher_format_requirement(const LauncherModel* model, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!model) return;
  bool added = false;
  if (model->known_dumps)
    for (int32_t i = 0; i < model->known_dump_count; ++i) {
      const LauncherKnownDump& d = model->known_dumps[i];
      if (!d.supported) continue;
      launcher_append_format(out, size, "%s%s", added ? " or " : "", given(d.name) ? d.name : "the supported ROM");
      if (given(d.sha256))
        launcher_append_format(out, size, " (SHA-256 %s)", d.sha256);
      else if (given(d.sha1))
        launcher_append_format(out, size, " (SHA-1 %s)", d.sha1);
      else if (given(d.crc32))
        launcher_append_format(out, size, " (CRC32 %s)", d.crc32);
      added = true;
    }
  if (added) return;
  if (model->expected_sha256 && model->expected_sha256_count > 0) {
    launcher_append_format(out, size, "the ROM it was built from (SHA-256 ");
    for (int i = 0; i < 32; ++i) launcher_append_format(out, size, "%02x", model->expected_sha256[i]);
    launcher_append_format(out, size, ")");
  } else if (model->expected_sha1 && model->expected_sha1_count > 0 && model->expected_sha1[0]) {
    launcher_append_format(out, size, "the ROM it was built from (SHA-1 %s)", model->expected_sha1[0]);
  } else if (model->has_expected_crc32) {
    launcher_append_format(out, size, "the ROM it was built from (CRC32 %08X)", model->expected_crc32);
  }
}

void launcher_format_media_status(const LauncherModel* model, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!model) return;
  const char* word = launcher_media_word(model);
  // The verdict is the index, so the order of these forms must follow the verdict values. Each
  // form takes exactly one %s, because the chosen one is passed to snprintf as the format.
  static const char* const kForms[] = {nullptr,           "%s verified",       "%s not verified", "Wrong %s",
                                       "%s not recognized", "Archive, not a %s", "%s unreadable"};
  int v = model->game_image_verdict;
  // A verdict outside 1 to 6 never indexes the table. A chosen image that was measured but not
  // hashed then reads "not recognized".
  const char* form = v >= 1 && v <= 6 ? kForms[v] : model->game_image_chosen ? "%s not recognized" : "No %s loaded";
  std::snprintf(out, size, form, word);
}

size_t launcher_format_media_details(const LauncherModel* model, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!model) return 0;
  char status[64];
  launcher_format_media_status(model, status, sizeof status);
  launcher_append_format(out, size, "%s: %s\n", model->title ? model->title : "", status);
  launcher_append_format(out, size, "File: %s\n", model->game_image_chosen ? model->game_image_path : "(none)");
  // The three hashes are computed together, so the SHA-256 text stands for all of them.
  if (model->sha256_text[0]) {
    launcher_append_format(out, size, "SHA-256: %s\n", model->sha256_text);
    launcher_append_format(out, size, "SHA-1: %s\n", model->sha1_text);
    launcher_append_format(out, size, "CRC32: %s\n", model->crc32_text);
  }
  if (model->identified_as[0]) launcher_append_format(out, size, "Identified as: %s\n", model->identified_as);
  char requirement[640];
  launcher_format_requirement(model, requirement, sizeof requirement);
  if (requirement[0]) launcher_append_format(out, size, "Required: %s\n", requirement);
  if (model->verdict_message[0]) launcher_append_format(out, size, "%s\n", model->verdict_message);
  // The length of what was written, after any cut, not the length the full text would have had.
  return std::strlen(out);
}

}  // extern "C"
