/* The host's command line: the options record, the parser, the refusal of
 * leftover options and the usage text. */
#ifndef QUILLON_HOST_OPTIONS_H
#define QUILLON_HOST_OPTIONS_H

#include <stdint.h>
#include <stdio.h>

#include "host/base/host_paths.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HostOptions {
  const char* image_path;
  const char* config_path;
  const char* script_path;
  const char* framedump_dir;
  const char* load_state_path;
  const char* resume_state_path;
  int32_t paused;
  int32_t launcher;
  int32_t no_launcher;
  const char* capture_out_dir;
  const char* capture_wav_path;
  const char* input_script_path;
  int32_t capture_width, capture_height; /* 0, 0: native */
  int64_t capture_from;                  /* -1: unset */
  int64_t capture_to;                    /* -1: unset */
  int32_t capture_every;
  int64_t exit_at_frame; /* -1: unset */
  int32_t expose_coverage_mod;
  int32_t coverage_capture; /* -1 unset, 1 on, 0 off */
  int32_t help;
  char image_buf[HOST_PATH_MAX];
  char config_buf[HOST_PATH_MAX];
  char script_buf[HOST_PATH_MAX];
  char framedump_buf[HOST_PATH_MAX];
  char resume_state_buf[HOST_PATH_MAX];
  char load_state_buf[HOST_PATH_MAX];
  char capture_out_buf[HOST_PATH_MAX];
  char capture_wav_buf[HOST_PATH_MAX];
  char input_script_buf[HOST_PATH_MAX];
} HostOptions;

/* 1 on success (argv compacted to argv[0] and the unconsumed arguments),
 * 0 on an error (the host then exits with status 2). */
int parse_command_line(int* argc, char*** argv, HostOptions* out);
int reject_unknown_options(int argc, char** argv, const char* program, const char* extra);
/* Refuses a second game image left in argv by the parser (any non-empty
 * argument that does not begin with '-'): 0 after its line and the usage. */
int reject_extra_images(int argc, char** argv, const char* program, const char* extra);
/* The usage text on stderr; print_usage_to writes it to another stream. */
void print_usage(const char* program, const char* extra);
void print_usage_to(FILE* stream, const char* program, const char* extra);
/* Whether the usage lists --replay-diagnostic: only a program whose title
 * records replays takes it. */
void usage_lists_replay(bool on);
/* The first option of the record that starts the game without the
 * launcher (--script, --input-script, --framedump, --paused), or null;
 * --launcher beside one is refused. */
const char* options_without_launcher(const HostOptions* o);
/* Start-up's command-line step: parse, answer --help, refuse leftover
 * options, then drop argv[0]. Returns -1 to go on, else the exit status
 * (0 after --help, 2 for an error, an unknown option or a second image). */
int host_command_line_step(int* argc, char*** argv, HostOptions* out);

#ifdef __cplusplus
}
#endif

#endif
