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

std::string_view strip_comment(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); i++) {
    const char c = line[i];
    if (quoted && c == '\\') {
      i++;  // the escaped character cannot end the string or start a comment
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      return line.substr(0, i);
    }
  }
  return line;
}

bool read_quoted(std::string_view text, std::string& out) {
  text = trim(text);
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  const std::string_view body = text.substr(1, text.size() - 2);
  out.clear();
  for (size_t i = 0; i < body.size(); i++) {
    char c = body[i];
    if (c == '\\') {
      if (++i >= body.size()) return false;  // would escape the closing quote
      switch (body[i]) {
        case '"': c = '"'; break;
        case '\\': c = '\\'; break;
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        default: return false;
      }
    }
    out.push_back(c);
  }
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
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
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
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    line.kind = Line::invalid;
    return line;
  }
  line.kind = Line::key_value;
  line.key = trim(text.substr(0, eq));
  line.value = trim(text.substr(eq + 1));
  return line;
}

}  // namespace modcore::lexer
