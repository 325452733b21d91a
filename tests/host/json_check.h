// A strict little JSON syntax check for the reports the host writes, UTF-8
// included.
#pragma once

#include <cctype>
#include <string>

// Checks a text by recursive descent in one forward pass and builds no values. value() calls
// itself for members and elements, and the methods share p_ as the one read position. A false from
// value() goes straight up, so the first mismatch refuses the whole text.
class JsonCheck {
 public:
  static bool valid(const std::string& text) {
    JsonCheck j(text);
    j.ws();
    if (!j.value()) return false;
    j.ws();
    // The value must reach the end of the text: {} x stops at the x and is refused.
    return j.p_ == j.s_.size();
  }

 private:
  explicit JsonCheck(const std::string& s) : s_(s) {}
  bool at(char c) const { return p_ < s_.size() && s_[p_] == c; }
  void ws() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\n' || s_[p_] == '\r' || s_[p_] == '\t')) ++p_;
  }
  bool lit(const char* w) {
    size_t n = std::char_traits<char>::length(w);
    // compare() cuts the range at the end of the text, so a short "tru" just differs, and p_ stays
    // put for the next word tried.
    if (s_.compare(p_, n, w) != 0) return false;
    p_ += n;
    return true;
  }
  bool string() {
    if (!at('"')) return false;
    ++p_;
    while (p_ < s_.size() && s_[p_] != '"') {
      unsigned char c = (unsigned char)s_[p_];
      if (c < 0x20) return false;
      if (c >= 0x80) {
        // A JSON text is UTF-8: a letter's bytes whole, in the well-formed ranges.
        const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // This length test must come before the reads at p_ + 1 and beyond.
        if (n == 0 || p_ + n > s_.size()) return false;
        const unsigned char second = (unsigned char)s_[p_ + 1];
        // Four lead bytes narrow the second byte: E0 and F0 to bar overlong forms, ED surrogates,
        // F4 values above U+10FFFF. So E0 80 80 is refused and E0 A0 80 passes.
        const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (second < low || second > high) return false;
        for (size_t i = 2; i < n; ++i)
          if (((unsigned char)s_[p_ + i] & 0xC0) != 0x80) return false;
        p_ += n;
        continue;
      }
      if (c == '\\') {
        ++p_;
        if (p_ >= s_.size()) return false;
        char e = s_[p_];
        if (e == 'u') {
          // Steps before each look, so p_ ends on the fourth digit and the shared step below
          // passes it.
          for (int i = 0; i < 4; ++i)
            if (++p_ >= s_.size() || !std::isxdigit((unsigned char)s_[p_])) return false;
        } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
          return false;
        }
      }
      ++p_;
    }
    if (!at('"')) return false;
    ++p_;
    return true;
  }
  bool number() {
    size_t start = p_;
    if (at('-')) ++p_;
    if (!(p_ < s_.size() && std::isdigit((unsigned char)s_[p_]))) return false;
    while (p_ < s_.size() && std::isdigit((unsigned char)s_[p_])) ++p_;
    if (at('.')) {
      ++p_;
      while (p_ < s_.size() && std::isdigit((unsigned char)s_[p_])) ++p_;
    }
    return p_ > start;
  }
  bool value() {
    ws();
    if (at('{')) {
      ++p_;
      ws();
      if (at('}')) return ++p_, true;
      for (;;) {
        ws();
        if (!string()) return false;
        ws();
        if (!at(':')) return false;
        ++p_;
        if (!value()) return false;
        ws();
        if (at('}')) return ++p_, true;
        if (!at(',')) return false;
        ++p_;
      }
    }
    if (at('[')) {
      ++p_;
      ws();
      // Only here may a bracket close without a value, so [1,] is refused.
      if (at(']')) return ++p_, true;
      for (;;) {
        if (!value()) return false;
        ws();
        if (at(']')) return ++p_, true;
        if (!at(',')) return false;
        ++p_;
      }
    }
    if (at('"')) return string();
    if (lit("true") || lit("false") || lit("null")) return true;
    return number();
  }
  const std::string& s_;
  size_t p_ = 0;
};
