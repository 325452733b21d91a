// The line syntax shared by every "manifest.toml" reader: comment cut,
// trimming, section headers and key lines, and the four value forms both
// manifest formats agree on (TOML's strings, integers, booleans and the
// requires list). Texts are byte strings: nothing is decoded, and a NUL byte
// inside a value is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modcore::lexer {

// Without leading and trailing ASCII white space (space, \t, \n, \v, \f, \r).
std::string_view trim(std::string_view text);
// The line up to its first '#' outside a string in double or single quotes;
// inside a double-quoted one a backslash makes the next character ordinary.
std::string_view strip_comment(std::string_view line);

// A TOML string on one line: "basic" with every TOML escape (\uXXXX and
// \UXXXXXXXX as UTF-8), 'literal', and the """ and ''' forms of both. On
// failure `out` may hold part of the content.
bool read_quoted(std::string_view text, std::string& out);
// A key: bare (letters, digits, '-', '_', and '.' kept as part of the name)
// or a one-line quoted string.
bool read_key(std::string_view text, std::string& out);
// Signed 64-bit decimal with an optional sign; nothing else.
bool read_integer(std::string_view text, int64_t& out);
// Exactly "true" or "false" after trimming.
bool read_boolean(std::string_view text, bool& out);
// Comma list of "package/feature" references, each trimmed of spaces and
// tabs only, with exactly one inner slash; at least one. `out` is cleared
// first.
bool read_requires(std::string_view text, std::vector<std::string>& out);

// One physical line after the comment cut and trimming.
struct Line {
  enum Kind { blank, header, key_value, invalid } kind = blank;
  std::string_view name;   // header: the section name, trimmed
  std::string_view key;    // key_value: before the first '=' outside quotes, trimmed
  std::string_view value;  // key_value: after it, trimmed
};
// Views into `raw`, which must outlive the result.
Line classify_line(std::string_view raw);

}  // namespace modcore::lexer
