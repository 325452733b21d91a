/* Making a folder with every missing parent, as a user's folders are made:
 * each made with the mode given (the umask applies), an existing folder
 * kept, and a failure naming the first folder that could not be made. No
 * dependencies beyond the C library. */
#ifndef QUILLON_RUNTIME_FILE_FOLDERS_H
#define QUILLON_RUNTIME_FILE_FOLDERS_H

#include <stdbool.h>
#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* true when path is a folder afterwards. Otherwise false with errno set
 * (ENOTDIR where a file stands in the way) and, when failed is not null,
 * the folder that could not be made in it. */
bool folders_make(const char* path, mode_t mode, char* failed, size_t failed_size);

#ifdef __cplusplus
}
#endif

#endif
