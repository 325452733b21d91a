/* Publishing a rewritten bind file: through a symbolic link to its target,
 * by the atomic writer (temporary beside the target with the target's mode,
 * fsync, rename), or in place when no temporary can be created; never over
 * a device, a FIFO, a folder or a read-only file (runtime/file/user_file.h). */
#ifndef QUILLON_INPUT_BIND_FILE_WRITE_H
#define QUILLON_INPUT_BIND_FILE_WRITE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the whole text reached the file. */
int bind_file_write(const char* path, const void* data, size_t length);

#ifdef __cplusplus
}
#endif

#endif
