/* The launcher's model record by name, for headers that pass it by pointer
 * (launcher/record/launcher_model.h defines it). */
#ifndef QUILLON_LAUNCHER_RECORD_REF_H
#define QUILLON_LAUNCHER_RECORD_REF_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LauncherModel LauncherModel;

#ifdef __cplusplus
}
#endif

#endif
