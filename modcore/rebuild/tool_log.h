// The rebuild log, the screening of tool output for error lines, the
// failure text shown to the user, and cmake runs through the wrapper that
// loads the toolchain pack's environment.
#pragma once

#include <cstddef>

#include "modcore/rebuild/rebuild_state.h"

namespace modcore {

// The wrapper: the pack directory is $0, the command the further
// arguments, so no path is ever part of the script text.
extern const char* const kToolWrapperScript;
constexpr int kMaxLoggedArguments = 21;

void begin_log_section(const char* section);
void log_tool_line(const char* line);
void format_tool_failure(char* buffer, size_t capacity, const char* label, int exit_code);
// The progress fraction of the n-th reported line (0 for the first).
float tool_line_fraction(float base, unsigned long n);
// One output line of a tool, its line end stripped; `continued` when it is
// a further piece of a line longer than the reader's 1,023 bytes.
typedef void (*ToolLineFn)(void* user, const char* line, bool continued);
// Runs the command (program first) through the wrapper in the tool
// environment, its standard output (and its error output too with
// `capture_errors`; else that goes straight through) read to the end into
// `on_line`, then waits: the exit status, or 1 after a signal, in
// `exit_code`. False with the message in `error` when the pipe, the
// spawn ("<spawn_failure>: <reason>"), the stream or the wait failed.
bool run_wrapped_command(const char* const* command, int count, bool capture_errors, ToolLineFn on_line,
                         void* user, const char* spawn_failure, int* exit_code, char* error, size_t capacity);
bool spawn_logged_command(const char* const* arguments, int argument_count, const char* label,
                          RebuildProgressFn progress, void* progress_user, char* error, float base_fraction,
                          size_t error_capacity);

}  // namespace modcore
