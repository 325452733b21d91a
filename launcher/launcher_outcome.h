/* What a launcher run ends with, in two steps: a page sets the model's
 * pending action, and the run turns it into the entry code the host reads.
 * The numbers differ between the two (1 is launch for a page, quit for the
 * host), so both sides use these names and never the bare values. */
#ifndef QUILLON_LAUNCHER_LAUNCHER_OUTCOME_H
#define QUILLON_LAUNCHER_LAUNCHER_OUTCOME_H

/* LauncherModel::action: what a page asked for. */
enum LauncherAction {
  LAUNCHER_ACTION_NONE = 0,
  LAUNCHER_ACTION_LAUNCH = 1, /* in-game: resume */
  LAUNCHER_ACTION_QUIT = 2,
  LAUNCHER_ACTION_RELAUNCH = 3
};

/* A launcher run's answer to the host. */
enum LauncherEntry {
  LAUNCHER_ENTRY_LAUNCH = 0,
  LAUNCHER_ENTRY_QUIT = 1,
  LAUNCHER_ENTRY_NO_LAUNCHER = 2,
  LAUNCHER_ENTRY_RELAUNCH = 3,
  LAUNCHER_ENTRY_MODS_LOCKED = 4
};

#endif
