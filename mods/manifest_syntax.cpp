/*
 * Turns the raw text of manifest lines into values, and checks or renders such text. Plain
 * strings, integers and booleans go straight to the archive lexer, while unsigned numbers are
 * parsed here. The poke list is cut at commas, each poke is split at '=', and both halves go
 * through parse_manifest_u32, so a poke accepts the same number forms as a lone number. The last
 * part walks text one UTF-8 character at a time, either to make unseen characters visible or to
 * say why a line cannot be read.
 */
#include "mods/manifest_syntax.h"

#include <algorithm>
#include <cstdio>

#include "host/base/utf8_text.h"
#include "modcore/archive/manifest_lexer.h"

namespace mods {

namespace lexer = modcore::lexer;

std::string trim_whitespace(std::string_view text) { return std::string(lexer::trim(text)); }

std::string strip_manifest_comment(std::string_view line) { return std::string(lexer::strip_comment(line)); }

bool parse_quoted_string(std::string_view text, std::string& out) { return lexer::read_quoted(text, out); }

bool read_string_field(std::string_view value, std::string& field) {
  // Takes the partial content a failed read_quoted may leave, which would otherwise overwrite the
  // caller's earlier value.
  std::string scratch;
  if (!lexer::read_quoted(value, scratch)) return false;
  field = std::move(scratch);
  return true;
}

bool parse_manifest_integer(std::string_view text, int64_t& out) { return lexer::read_integer(text, out); }

bool parse_manifest_bool(std::string_view text, bool& out) { return lexer::read_boolean(text, out); }

namespace {

// The 99 for a character that is no digit lies above the bases used here, so read_digits needs
// just the one test d >= base, and hex_to_bytes the test > 15.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// All of `digits` in `base`, without overflowing 64 bits.
bool read_digits(std::string_view digits, unsigned base, uint64_t& out) {
  if (digits.empty()) return false;
  uint64_t v = 0;
  for (char c : digits) {
    const unsigned d = (unsigned)digit_value(c);
    if (d >= base) return false;
    // Tested before multiplying, since unsigned overflow wraps silently. In base 10 with v =
    // 1844674407370955161, a digit 5 still passes and gives UINT64_MAX; for a digit 6 the quotient
    // is one lower and the number is refused.
    if (v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  out = v;
  return true;
}

// An unsigned number at most `limit`, as parse_manifest_u32 reads it.
bool read_bounded(std::string_view text, uint64_t limit, uint64_t& out) {
  uint32_t v = 0;
  if (!parse_manifest_u32(text, v) || v > limit) return false;
  out = v;
  return true;
}

// "address=value" split at the first '=' with the two limits.
bool read_assignment(std::string_view text, uint64_t address_limit, uint32_t& address, uint8_t& value) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  uint64_t a = 0, v = 0;
  // A second '=' stays in the value, where it is no digit: "0x10=5=6" is refused. Both halves are
  // read before either output is written.
  if (!read_bounded(text.substr(0, eq), address_limit, a) || !read_bounded(text.substr(eq + 1), 0xFF, v))
    return false;
  address = (uint32_t)a;
  value = (uint8_t)v;
  return true;
}

// Calls `each` with every comma-separated piece, trimmed; stops at false.
template <typename F>
bool for_each_piece(std::string_view text, F each) {
  // The text after the last comma is a piece too, so empty text gives one empty piece, and "a,"
  // gives "a" and "". The callback decides whether an empty piece is allowed.
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view piece =
        lexer::trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!each(piece)) return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

bool parse_manifest_u32(std::string_view text, uint32_t& out) {
  text = lexer::trim(text);
  // Declared outside the block because `text` becomes a view into it and is read until the end of
  // the function.
  std::string content;
  if (text.size() > 1 && (text.front() == '"' || text.front() == '\'')) {
    if (!lexer::read_quoted(text, content)) return false;
    text = lexer::trim(content);
  }
  if (text.empty()) return false;
  uint64_t v = 0;
  bool ok;
  // The prefixes are tested before the plain leading 0, since "0x1F" would otherwise be read as
  // octal and fail at the x. "010" gives 8, "0" is octal zero, and "08", a bare "0x" or a sign is
  // refused.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    ok = read_digits(text.substr(2), 16, v);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
    ok = read_digits(text.substr(2), 2, v);
  } else if (text[0] == '0') {
    ok = read_digits(text, 8, v);
  } else {
    ok = read_digits(text, 10, v);
  }
  if (!ok || v > UINT32_MAX) return false;
  out = (uint32_t)v;
  return true;
}

bool parse_wram_assignment(std::string_view text, uint32_t& address, uint8_t& value) {
  return read_assignment(text, 0x1FFFF, address, value);
}

bool parse_boot_pokes(std::string_view text, std::vector<ModBootPoke>& out) {
  out.clear();
  return for_each_piece(text, [&](std::string_view piece) {
    // Empty pieces are passed over before the limit is tested, so empty text succeeds with no
    // pokes and a comma after the eighth poke does no harm.
    if (piece.empty()) return true;
    ModBootPoke poke;
    if (out.size() == 8 || !read_assignment(piece, 0xFFFFFF, poke.address, poke.value)) return false;
    out.push_back(poke);
    return true;
  });
}

bool parse_distinct_options(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  const bool ok = for_each_piece(text, [&](std::string_view piece) {
    // The id rule refuses an empty piece, so a trailing comma fails here, unlike in the poke list.
    if (!is_valid_mod_id(piece) || std::find(out.begin(), out.end(), piece) != out.end()) return false;
    out.emplace_back(piece);
    return true;
  });
  return ok && out.size() >= 2;
}

bool parse_requires_list(std::string_view text, std::vector<std::string>& out) {
  return lexer::read_requires(text, out);
}

bool is_valid_mod_id(std::string_view text) {
  // The empty test comes first because front() and back() need at least one character.
  if (text.empty() || text.size() > 96 || text.front() == '.' || text.back() == '.') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
  });
}

bool is_sha256_hex(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool hex_to_bytes(std::string_view text, uint8_t* out, size_t n) {
  // The exact length lets the loop index both digits of each byte without a bounds test. "3f"
  // gives hi 3 and lo 15, hence 0x3F.
  if (text.size() != 2 * n) return false;
  for (size_t i = 0; i < n; i++) {
    const int hi = digit_value(text[2 * i]), lo = digit_value(text[2 * i + 1]);
    if (hi > 15 || lo > 15) return false;
    out[i] = (uint8_t)(hi << 4 | lo);
  }
  return true;
}

std::string path_to_string(const std::filesystem::path& path) { return path.native(); }

namespace {

uint32_t code_point(const unsigned char* c, size_t length) {
  if (length == 1) return c[0];
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. EF BB BF gives 0xF, then 0x3B and 0x3F six bits at a time, hence 0xFEFF.
  uint32_t cp = c[0] & (0x7Fu >> length);
  for (size_t i = 1; i < length; i++) cp = cp << 6 | (c[i] & 0x3Fu);
  return cp;
}

// Characters that draw nothing, draw as a plain space, or move or break
// the line around them.
bool hidden_character(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0xAD || cp == 0x61C || cp == 0x1680 || cp == 0x180E ||
         (cp >= 0x2000 && cp <= 0x200F) || cp == 0x202F || cp == 0x205F || cp == 0x3000 || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
         cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F);
}

}  // namespace

std::string shown_manifest_text(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // utf8_character_length reads a NUL as the end of the text.
    const size_t length = text[i] ? utf8_character_length(text.data() + i, text.size() - i) : 1;
    char name[16];
    // An unreadable byte is named alone and passed by one, so reading resumes at the very next
    // byte.
    if (length == 0) {
      std::snprintf(name, sizeof name, "<0x%02X>", (unsigned)(unsigned char)text[i]);
      out += name;
      i++;
      continue;
    }
    const uint32_t cp = code_point(reinterpret_cast<const unsigned char*>(text.data() + i), length);
    if (hidden_character(cp)) {
      std::snprintf(name, sizeof name, "<U+%04X>", (unsigned)cp);
      out += name;
    } else {
      out.append(text.data() + i, length);
    }
    i += length;
  }
  return out;
}

const char* unread_line_bytes(std::string_view line) {
  // Searched first because utf8_character_length takes a NUL for the end of the text; the NUL is
  // therefore reported even when a bad byte comes before it.
  if (line.find('\0') != std::string_view::npos) return "holds a NUL byte";
  for (size_t i = 0; i < line.size();) {
    const size_t length = utf8_character_length(line.data() + i, line.size() - i);
    if (length == 0) return "holds a byte that is no UTF-8";
    i += length;
  }
  return nullptr;
}

}  // namespace mods
