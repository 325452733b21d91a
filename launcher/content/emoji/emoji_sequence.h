/* Emoji sequences in UTF-8 text: the decoder and the length of the sequence
 * at the start of a text. find_emoji_run (launcher/text/emoji.h) builds the
 * runs from them. */
#ifndef QUILLON_LAUNCHER_CONTENT_EMOJI_SEQUENCE_H
#define QUILLON_LAUNCHER_CONTENT_EMOJI_SEQUENCE_H

#include <stdint.h>

/* Bytes taken by the code point at the start of the text (0 only for an
 * empty text, code point 0). A malformed byte takes 1 byte as U+FFFD; overlong
 * forms, surrogates and values above U+10FFFF decode as they are, and none
 * of them is an emoji. */
int decode_utf8(const char* bytes, int length, uint32_t* out_code_point);

/* Byte length of the emoji sequence the text starts with: a regional
 * indicator pair (or a lone one), a keycap, a presentation emoji with its
 * optional U+FE0F, skin tone and closed tag sequence, or a text-default
 * symbol made an emoji by U+FE0F. 0 when the text starts with none. */
int emoji_sequence_length(const char* bytes, int length);

#endif
