/* The desktop host's start-up switches from the environment, read once into
 * one record when start-up has the title's descriptor in place (its prefix
 * names them too: QUILLON_<NAME> or <PREFIX>_<NAME>, see host_env). A value
 * that is not a number or switch word is named, and the default used. */
#ifndef QUILLON_HOST_HOST_SWITCHES_H
#define QUILLON_HOST_HOST_SWITCHES_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HostSwitches {
  bool lua_port;                    /* LUA_PORT: asks for scripting this build lacks */
  uint32_t run_frames;              /* RUN_FRAMES: the field to stop at; 0 none */
  char state_trace[4096];           /* STATE_TRACE: the state trace's file; "" none */
  uint32_t state_trace_start_frame; /* STATE_TRACE_START_FRAME, 1 unless set */
  int host_profile;                 /* HOST_PROFILE: -1 unset, else the switch (1, on, ...) */
  bool frame_timing;                /* FRAME_TIMING: the per-field timing file is asked for */
  uint32_t profile_start_frame;     /* HOST_PROFILE_START_FRAME, 1 unless set */
  bool keymap_dump;                 /* KEYMAP_DUMP */
  bool window_hidden;               /* WINDOW_HIDDEN: switched on (1, on, ...) */
  bool no_launcher;                 /* QUILLON_NO_LAUNCHER: non-empty */
  char debug_port[256];             /* QUILLON_DEBUG_PORT as given; "" none */
} HostSwitches;

/* Reads the switches (again): start-up calls it once the descriptor is
 * installed. */
void host_switches_read(void);
/* The record; read on first use when start-up has not read it. */
const HostSwitches* host_switches(void);

#ifdef __cplusplus
}
#endif

#endif
