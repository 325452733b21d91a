/* The working folder on a stick that was pulled while the program ran: the
 * process still stands in the dead mount, so the folder is entered again
 * by its path (the stick put back at the same place) before the program
 * reads or writes its files there. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the working folder can be looked at (entered again by its path
 * when it could not), else the errno of the look; where gets its path as
 * last seen ("" when never seen). The path is noted while it can be seen. */
int working_folder_return(char* where, size_t where_size);

#ifdef __cplusplus
}
#endif
