/* A name's letters in the order and form they are drawn: file names are
 * bytes in logical order, often decomposed (as macOS writes them), and a
 * GUI that draws code points one after another shows an accent beside its
 * letter and a right-to-left run backwards. */
#ifndef QUILLON_LAUNCHER_TEXT_DISPLAY_ORDER_H
#define QUILLON_LAUNCHER_TEXT_DISPLAY_ORDER_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

/* The code points of UTF-8 text, each byte that starts no well-formed
 * character one U+FFFD. */
std::vector<uint32_t> display_code_points(const std::string& text);
/* Code points back to UTF-8. */
std::string display_utf8(const std::vector<uint32_t>& code_points);

/* Canonical composition (NFC) of the code points. */
std::vector<uint32_t> display_composed(const std::vector<uint32_t>& code_points);

/* One line in visual order, left to right (the paragraph's direction from
 * its first strong letter): right-to-left runs reversed, their brackets
 * mirrored, Arabic letters in their joined forms where has_glyph says the
 * face draws the form (else the plain letter). */
std::vector<uint32_t> display_visual_order(const std::vector<uint32_t>& code_points,
                                           const std::function<bool(uint32_t)>& has_glyph);

/* All three: shown text, composed, in visual order. */
std::string display_text(const std::string& text, const std::function<bool(uint32_t)>& has_glyph);

#endif
