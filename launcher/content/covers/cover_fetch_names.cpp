// Disc serials, cover URL templates and the status texts. Only letters,
// digits, "-", ".", "/" and "_" reach a URL: no query, port, user part or
// escapes can be smuggled in through a title's template or a serial.
#include <cstring>

#include "launcher/content/covers/cover_fetch.h"

namespace {

const char kScheme[] = "https://";
constexpr size_t kSchemeLength = sizeof kScheme - 1;
const char kPlaceholder[] = "{serial}";
// The length leaves out the NUL, which would otherwise have to match in the middle of a template.
constexpr size_t kPlaceholderLength = sizeof kPlaceholder - 1;

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_alnum(char c) { return ascii_letter(c) || ascii_digit(c); }
bool url_char(char c) { return ascii_alnum(c) || c == '-' || c == '.' || c == '/' || c == '_'; }
// Near the end of the text strncmp stops at the NUL, so no bounds check is needed.
bool placeholder_at(const char* p) { return std::strncmp(p, kPlaceholder, kPlaceholderLength) == 0; }

}  // namespace

// The serial is built in a local buffer and copied once the whole text has matched, so a refusal
// leaves out untouched. A text that ends early fails at its NUL, before anything behind it is
// read.
int32_t normalize_disc_serial(const char* text, char* out) {
  if (!text || !out) return 0;
  char serial[COVER_SERIAL_SIZE];
  const char* p = text;
  for (int i = 0; i < 4; ++i, ++p) {
    if (!ascii_letter(*p)) return 0;
    serial[i] = (*p >= 'a') ? (char)(*p - 'a' + 'A') : *p;
  }
  serial[4] = '-';
  if (*p == '-' || *p == '_') ++p;
  for (int digit = 0; digit < 5; ++digit, ++p) {
    // One dot may sit between the third and the fourth digit.
    if (digit == 3 && *p == '.') ++p;
    if (!ascii_digit(*p)) return 0;
    serial[5 + digit] = *p;
  }
  // Trailing characters refuse the text: "SLUS-012345" is not cut down to a serial.
  if (*p) return 0;
  serial[10] = 0;
  std::memcpy(out, serial, sizeof serial);
  return 1;
}

int32_t cover_url_template_valid(const char* url_template) {
  if (!url_template || std::strncmp(url_template, kScheme, kSchemeLength) != 0) return 0;
  if (std::strlen(url_template) >= COVER_TEMPLATE_SIZE) return 0;
  const char* p = url_template + kSchemeLength;
  // The host must start with a letter or digit, so a third slash or a placeholder is refused here.
  if (!ascii_alnum(*p)) return 0;
  bool placeholder = false;
  // Braces are not URL characters, so "{Serial}" or an unclosed brace fails; the exact placeholder
  // may appear more than once.
  for (++p; *p;) {
    if (placeholder_at(p)) {
      placeholder = true;
      p += kPlaceholderLength;
    } else if (url_char(*p)) {
      ++p;
    } else {
      return 0;
    }
  }
  return placeholder ? 1 : 0;
}

// Each placeholder has 8 characters and its serial 10, so a 30-character template with one
// placeholder gives 32 characters and needs 33 bytes. A valid template can therefore still be too
// long for out once it is expanded.
int32_t expand_cover_url(const char* url_template, const char* serial, char* out, size_t out_size) {
  if (!out || out_size == 0) return 0;
  out[0] = 0;
  char normal[COVER_SERIAL_SIZE];
  if (!cover_url_template_valid(url_template) || !normalize_disc_serial(serial, normal)) return 0;
  const size_t serial_length = std::strlen(normal);
  size_t n = 0;
  for (const char* p = url_template; *p;) {
    if (placeholder_at(p)) {
      if (n + serial_length + 1 > out_size) {
        out[0] = 0;
        return 0;
      }
      std::memcpy(out + n, normal, serial_length);
      n += serial_length;
      p += kPlaceholderLength;
    } else {
      // Room for this character and the final NUL, so the write after the loop always fits.
      if (n + 2 > out_size) {
        out[0] = 0;
        return 0;
      }
      out[n++] = *p++;
    }
  }
  out[n] = 0;
  return 1;
}

// Any nonzero busy disables fetching, whatever the template.
int32_t cover_fetch_enabled(const char* url_template, int32_t busy) {
  return !busy && cover_url_template_valid(url_template) ? 1 : 0;
}

const char* cover_fetch_status_text(int32_t code) {
  switch (code) {
    case COVER_FETCH_RUNNING: return "Fetching the cover...";
    case COVER_FETCH_SAVED: return "Cover saved.";
    case COVER_FETCH_NOT_FOUND: return "No cover for this disc at the source.";
    case COVER_FETCH_FAILED: return "The cover could not be fetched (no network?).";
    case COVER_FETCH_NOT_A_PICTURE: return "The file that came back is not a picture.";
    case COVER_FETCH_NO_SERIAL: return "This disc has no serial to look up.";
    case COVER_FETCH_NO_CURL: return "This system has no curl to fetch the cover with.";
    case COVER_FETCH_UNSAVABLE: return "The cover could not be saved in the game folder.";
    case COVER_FETCH_NO_TEMPLATE: return "This game does not name a place to fetch covers from.";
    // COVER_FETCH_NONE and unknown codes give an empty text, never null.
    default: return "";
  }
}
