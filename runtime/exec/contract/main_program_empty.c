/* The generated program's tables before the game code is linked: no
 * dispatch rows, the sentinel ram-guard row, no resume rows. The game code
 * defines the same names with its generated data, which replaces this file's
 * definitions when it is linked. */
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/recomp_check.h"

const DispatchEntry recomp_main_dispatch[1] = {{0, {0, 0, 0, 0}, 0}};
const uint32_t recomp_main_dispatch_count = 0;
const RamGuardEntry recomp_main_ram_guard[1] = {{0xFFFFFFFFu, 0, 0}};
const uint32_t recomp_main_ram_guard_count = 1;
const ResumeEntry* const recomp_main_resume = 0;
const uint32_t recomp_main_resume_count = 0;
const uint8_t recomp_main_image_sha256[32] = {0};
const char* const recomp_main_program_digest = "";
const char* const recomp_main_generation_digest = "";
const RecompUnitCheck recomp_main_checks[1] = {{0, 0, 0, 0}};
const uint32_t recomp_main_check_count = 0;
