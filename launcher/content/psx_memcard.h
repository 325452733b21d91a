/* A blank PlayStation memory card: the raw 128 KiB image of a freshly
 * formatted card with no saves, written to a file that must not exist yet. */
#ifndef QUILLON_LAUNCHER_CONTENT_PSX_MEMCARD_H
#define QUILLON_LAUNCHER_CONTENT_PSX_MEMCARD_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PSX_MEMCARD_SIZE 131072

/* Fills `image` (PSX_MEMCARD_SIZE bytes) with the formatted card. */
void build_ps1_memory_card(uint8_t* image);

/* 0 when the whole image went into a new file at `path`, -1 otherwise (an
 * existing file is never touched). A failure after the file was created
 * removes it again, so a retry with the same path can succeed. */
int32_t create_ps1_memory_card(const char* path);

/* The stream calls of the card writer, replaceable so that a test can make
 * one of them fail. Each has the stdio call's form and result. */
typedef struct PsxMemcardIo {
  FILE* (*open_stream)(int fd, const char* mode);
  size_t (*write)(const void* data, size_t size, size_t count, FILE* stream);
  int (*flush)(FILE* stream);
  int (*close)(FILE* stream);
} PsxMemcardIo;

/* The same as create_ps1_memory_card through `io` (null: stdio). */
int32_t create_ps1_memory_card_with(const char* path, const PsxMemcardIo* io);

#ifdef __cplusplus
}
#endif

#endif
