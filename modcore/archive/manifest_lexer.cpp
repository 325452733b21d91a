/*
 * Takes manifest lines apart and reads their values. classify_line drops the comment and tells a
 * [[name]] header from a key and value pair; the read functions then turn such pieces into keys,
 * strings, integers, booleans or lists, and return false for text they do not accept. trim and
 * strip_comment return views into the caller's text, which has to outlive them. After a failure
 * the string and list outputs may already be cleared or partly filled, while the integer and
 * boolean ones are untouched.
 */
#include "modcore/archive/manifest_lexer.h"

#include <limits>

namespace modcore::lexer {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string_view trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) b++;
  while (e > b && is_space(text[e - 1])) e--;
  return text.substr(b, e - b);
}

// A # inside quotes is kept, so a = "x#1" # note loses only the note. If a quote is never closed,
// the rest of the line counts as string.
std::string_view strip_comment(std::string_view line) {
  char quote = 0;  // the quote of the string the scan is in
  for (size_t i = 0; i < line.size(); i++) {
    const char c = line[i];
    if (quote == '"' && c == '\\') {
      i++;  // the escaped character cannot end the string or start a comment
    } else if (quote) {
      // Triple quotes need no case of their own: the three characters open, close and open again.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

namespace {

// Expects a value already checked by read_code_point. For example, 0xE9 becomes the bytes C3 A9.
void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back((char)code);
  } else if (code < 0x800) {
    out.push_back((char)(0xC0 | (code >> 6)));
    out.push_back((char)(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back((char)(0xE0 | (code >> 12)));
    out.push_back((char)(0x80 | ((code >> 6) & 0x3F)));
    out.push_back((char)(0x80 | (code & 0x3F)));
  } else {
    out.push_back((char)(0xF0 | (code >> 18)));
    out.push_back((char)(0x80 | ((code >> 12) & 0x3F)));
    out.push_back((char)(0x80 | ((code >> 6) & 0x3F)));
    out.push_back((char)(0x80 | (code & 0x3F)));
  }
}

// `digits` hexadecimal digits of `body` from `at` as a Unicode scalar value.
bool read_code_point(std::string_view body, size_t at, size_t digits, uint32_t& code) {
  // The caller passes at most body.size() as at, so the subtraction cannot wrap.
  if (body.size() - at < digits) return false;
  code = 0;
  for (size_t i = at; i < at + digits; i++) {
    const char c = body[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    // Eight digits just fill 32 bits, so nothing is lost before the range check.
    code = code * 16 + (uint32_t)d;
  }
  // Surrogates are refused because they are not characters by themselves and have no valid UTF-8
  // form.
  return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// The body of a basic string with its escapes. An unescaped inner quote
// stays ordinary, as older manifests hold one.
bool read_basic_body(std::string_view body, std::string& out) {
  for (size_t i = 0; i < body.size(); i++) {
    char c = body[i];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= body.size()) return false;  // would escape the closing quote
    switch (body[i]) {
      case '"': c = '"'; break;
      case '\\': c = '\\'; break;
      case 'b': c = '\b'; break;
      case 'e': c = '\x1B'; break;
      case 'f': c = '\f'; break;
      case 'n': c = '\n'; break;
      case 'r': c = '\r'; break;
      case 't': c = '\t'; break;
      case 'u':
      case 'U': {
        const size_t digits = body[i] == 'u' ? 4 : 8;
        uint32_t code = 0;
        if (!read_code_point(body, i + 1, digits, code)) return false;
        append_utf8(out, code);
        // Moves to the last digit, and the loop's own step then goes past it. The continue skips
        // the push below, as the bytes are already written.
        i += digits;
        continue;
      }
      default: return false;
    }
    out.push_back(c);
  }
  return true;
}

}  // namespace

// Triple quotes are tried before single ones, since text in triple quotes would also pass the test
// for single ones.
bool read_quoted(std::string_view text, std::string& out) {
  text = trim(text);
  out.clear();
  for (const char q : {'"', '\''}) {
    const std::string_view three(q == '"' ? "\"\"\"" : "'''");
    // At least six characters, so that the opening and closing quotes cannot share any; exactly
    // six quotes give an empty string.
    if (text.size() >= 6 && text.substr(0, 3) == three && text.substr(text.size() - 3) == three) {
      const std::string_view body = text.substr(3, text.size() - 6);
      if (q == '"') return read_basic_body(body, out);
      out.assign(body);
      return true;
    }
  }
  // The length test refuses a lone quote, which would match itself as both first and last
  // character.
  if (text.size() < 2 || text.front() != text.back() || (text.front() != '"' && text.front() != '\'')) return false;
  const std::string_view body = text.substr(1, text.size() - 2);
  if (text.front() == '"') return read_basic_body(body, out);
  if (body.find('\'') != std::string_view::npos) return false;  // a literal string holds no quote of its own
  out.assign(body);
  return true;
}

bool read_key(std::string_view text, std::string& out) {
  text = trim(text);
  if (!text.empty() && (text.front() == '"' || text.front() == '\'')) {
    if (text.size() >= 3 && text[1] == text[0] && text[2] == text[0]) return false;  // no multi-line keys
    return read_quoted(text, out);
  }
  if (text.empty()) return false;
  // A dot is an ordinary character here, so a.b is read as one key and not split into parts.
  for (const char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
      return false;
  out.assign(text);
  return true;
}

bool read_integer(std::string_view text, int64_t& out) {
  text = trim(text);
  if (text.empty()) return false;
  bool negative = false;
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return false;
  // Accumulate the magnitude unsigned so that INT64_MIN reads too.
  const uint64_t limit = negative ? (uint64_t)std::numeric_limits<int64_t>::max() + 1
                                  : (uint64_t)std::numeric_limits<int64_t>::max();
  uint64_t v = 0;
  for (; i < text.size(); i++) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    const uint64_t digit = (uint64_t)(c - '0');
    // Tests before multiplying, so v never passes the limit: with 922337203685477580 read so far,
    // a final 7 still fits a positive value and an 8 does not.
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // The negation is done unsigned, where it wraps by definition; negating as int64_t would
  // overflow for the lowest value.
  out = negative ? (int64_t)(0 - v) : (int64_t)v;
  return true;
}

bool read_boolean(std::string_view text, bool& out) {
  text = trim(text);
  if (text == "true") {
    out = true;
    return true;
  }
  if (text == "false") {
    out = false;
    return true;
  }
  return false;
}

// Splits at commas and trims spaces and tabs; each piece must have exactly one slash with text on
// both sides. "core/ui, core/net" gives two entries, while a trailing comma fails. Duplicates are
// kept.
bool read_requires(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                : comma - start);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    const size_t slash = piece.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == piece.size() ||
        piece.find('/', slash + 1) != std::string_view::npos)
      return false;  // also an empty piece
    out.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return !out.empty();
}

Line classify_line(std::string_view raw) {
  Line line;
  const std::string_view text = trim(strip_comment(raw));
  if (text.empty()) return line;
  if (text.size() >= 4 && text.substr(0, 2) == "[[" && text.substr(text.size() - 2) == "]]") {
    line.kind = Line::header;
    line.name = trim(text.substr(2, text.size() - 4));
    return line;
  }
  // The first '=' outside a quoted key.
  size_t eq = std::string_view::npos;
  // Follows quotes the way strip_comment does, so in "a=b" = 1 the second equals sign splits the
  // line and the key keeps its quotes.
  char quote = 0;
  for (size_t i = 0; i < text.size() && eq == std::string_view::npos; i++) {
    if (quote == '"' && text[i] == '\\')
      i++;
    else if (quote)
      quote = text[i] == quote ? 0 : quote;
    else if (text[i] == '"' || text[i] == '\'')
      quote = text[i];
    else if (text[i] == '=')
      eq = i;
  }
  if (eq == std::string_view::npos) {
    line.kind = Line::invalid;
    return line;
  }
  line.kind = Line::key_value;
  // Either side may be empty here: "= 1" still counts as a pair, and it is read_key that refuses
  // the empty key.
  line.key = trim(text.substr(0, eq));
  line.value = trim(text.substr(eq + 1));
  return line;
}

}  // namespace modcore::lexer
