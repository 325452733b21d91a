/* Small text and file helpers of the settings reader and other host parts. */
#ifndef QUILLON_HOST_TEXT_UTIL_H
#define QUILLON_HOST_TEXT_UTIL_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Heap buffer with a terminating NUL, or null when the path cannot be opened
 * or is not a regular file (a folder, a FIFO, a device). */
char* read_whole_file(const char* path, size_t* size_out);
/* 3 when the text starts with a UTF-8 byte-order mark (text editors write
 * one before the first line), else 0: readers skip it, writers keep it. */
size_t utf8_bom_length(const char* text, size_t size);
/* Why a settings text cannot be read ("UTF-16 (little-endian) text, which
 * this program does not read": its byte-order mark says so, or without
 * one a NUL in nearly every second byte, for UTF-32 two in nearly every
 * four), or null. */
const char* unread_encoding(const char* text, size_t size);
/* Whether text[i] is a carriage return that ends a line on its own (a file
 * saved with CR-only line ends): not one before a line feed. The settings
 * reader and its writers split lines alike through it. */
bool lone_carriage_return(const char* text, size_t size, size_t i);
/* The next line (cut at '#', trimmed); *cursor moves past it or becomes null. */
char* next_config_line(char** cursor);
/* Cuts line at the first '=' and returns the trimmed value, or null. */
char* split_key_value(char* line);
char* split_at_char(char** cursor, char c);
char* next_token(char** cursor);
bool equal_nocase(const char* a, const char* b);
const char* prefix_nocase(const char* text, const char* prefix);
const char* skip_literal_prefix(const char* text, const char* prefix);
bool parse_bool_word(const char* text, bool* out);
char* path_beside_file(const char* file_path, const char* name);
void replace_with_copy(char** target, const char* text);

typedef struct ByteBuffer {
  uint8_t* data;
  size_t size;
  size_t capacity;
} ByteBuffer;
void byte_buffer_resize(ByteBuffer* b, size_t size);
void byte_buffer_append(ByteBuffer* b, const void* data, size_t n);
void byte_buffer_free(ByteBuffer* b);

/* CRC-32 (IEEE 802.3), one bit at a time; for the patch checks only. */
uint32_t crc32_bitwise(const void* data, size_t size);
/* One variable-length number of a BPS patch; false past the end. */
bool bps_read_number(const uint8_t* data, size_t size, size_t* pos, uint64_t* out);
/* Applies a BPS patch ("BPS1", byuu's published format) to the source; the
 * target is a new heap buffer. False, with nothing allocated, when the
 * patch is malformed or a checksum of source, target or patch fails. */
bool bps_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
               uint8_t** target_out, size_t* target_size_out);

#ifdef __cplusplus
}

#include <string>
#include <vector>

/* One line of a settings text and the line end it came with ("\n", "\r\n",
 * "\r", or "" for a last line without one): a rewrite gives each line it
 * does not touch back byte for byte. A lone CR ends a line too unless
 * lone_cr is false (for a reader that splits at line feeds only). */
struct TextLine {
  std::string text, end;
};
std::vector<TextLine> split_text_lines(const char* text, size_t length, bool lone_cr = true);
/* The same rule one line at a time, for a reader that keeps no copy: the
 * line that begins at *at is line_length bytes long (its end not counted),
 * and *at moves past its end; false once the text is read. */
bool next_text_line(const char* text, size_t length, size_t* at, size_t* line_length, bool lone_cr = true);
/* The line end new lines take: the text's first one, else "\n". */
std::string text_lines_end(const std::vector<TextLine>& lines);
/* Control bytes (a tab aside) shown as '?', so that text quoted from a file
 * (an escape sequence, a bell) never reaches the terminal raw. */
void mask_control_bytes(std::string* text);
/* A text cut at a byte limit ends at a whole UTF-8 character: the bytes of
 * the one cut through are dropped. */
void drop_cut_utf8_character(std::string* text);
#endif

#endif
