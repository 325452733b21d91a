#include "modcore/rebuild/generate.h"

#include <cstring>
#include <vector>

#include "modcore/rebuild/tool_log.h"
#include "modcore/rebuild/toolchain.h"

namespace modcore {

namespace {

struct GeneratorRun {
  RebuildProgressFn progress;
  void* progress_user;
  bool in_event;  // the pieces of a long event line belong to the event
  GeneratorEvent event;
};

void report(const GeneratorRun& run, const char* text, float fraction) {
  if (run.progress) run.progress(run.progress_user, text, fraction);
}

void handle_event(GeneratorRun& run, const char* line) {
  if (!run.progress) return;
  GeneratorEvent& e = run.event;
  parse_generator_event(line, &e);
  if (std::strcmp(e.event, "phase") == 0) {
    const char* text = e.message[0] ? e.message : e.phase[0] ? e.phase : nullptr;
    report(run, text, e.pct);
  } else if ((std::strcmp(e.event, "log") == 0 || std::strcmp(e.event, "error") == 0) && e.message[0]) {
    log_tool_line(e.message);
    report(run, e.message, -1.0f);
  }
}

// Event lines are never logged; every other non-empty line is.
void handle_line(void* user, const char* line, bool continued) {
  GeneratorRun& run = *static_cast<GeneratorRun*>(user);
  // A further piece of a long line is what its first piece was.
  if (!continued) run.in_event = line[0] == '{';
  if (!run.in_event) {
    if (line[0]) log_tool_line(line);
  } else if (!continued) {
    handle_event(run, line);
  }
}

std::vector<const char*> generator_command(const char* rom_path) {
  const RebuildState& s = rebuild_state();
  std::vector<const char*> c = {s.python,     s.generator_script, "generate",  "--project-root", s.project_root,
                                "--rom",      rom_path,           "--cfg-dir", s.cfg_dir,        "--out-dir",
                                s.out_dir};
  if (s.funcs_h_enabled) c.insert(c.end(), {"--funcs-h", s.funcs_h});
  if (s.cfg_roots) c.push_back("--cfg-roots");
  const char* crc = s.descriptor.expected_crc32;
  const char* sha = s.descriptor.expected_sha256;
  if (crc && crc[0]) c.insert(c.end(), {"--expected-crc32", crc});
  if (sha && sha[0]) c.insert(c.end(), {"--expected-sha256", sha});
  c.push_back("--json-progress");
  return c;
}

}  // namespace

bool run_source_generator(const char* rom_path, char* output, size_t output_capacity, char* error,
                          size_t error_capacity, RebuildProgressFn progress, void* progress_user) {
  if (!rebuild_state().tree_available) {
    set_message(error, error_capacity, "Local codegen tools are not available.");
    return false;
  }
  if (!rom_path || !rom_path[0]) {
    set_message(error, error_capacity, "No ROM selected.");
    return false;
  }
  char message[256];
  if (!find_build_tools(message, sizeof message)) {
    set_message(error, error_capacity, message);
    return false;
  }
  begin_log_section("quillon generate");
  if (progress) progress(progress_user, "Starting quillon generate…", 0.02f);

  GeneratorRun run{progress, progress_user, false, {}};
  const std::vector<const char*> command = generator_command(rom_path);
  int code = 1;
  if (!run_wrapped_command(command.data(), (int)command.size(), false, handle_line, &run,
                           "Failed to spawn quillon generate", &code, error, error_capacity))
    return false;
  if (code == 0) {
    // A cut path would name another file.
    if (!copy_text(output, output_capacity, rom_path)) {
      set_message(error, error_capacity, "The ROM path does not fit the output buffer.");
      return false;
    }
    if (progress) progress(progress_user, "Generate complete", 1.0f);
    return true;
  }
  if (code == kGeneratorWrongDump) {
    set_message(error, error_capacity, "ROM verification failed (wrong dump).");
    return false;
  }
  format_tool_failure(error, error_capacity, "quillon generate", code);
  return false;
}

}  // namespace modcore
