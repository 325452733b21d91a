/* Save states a copy made in the image's own folder while another copy held
 * the folder (see save_owner.h): a split is settled whole, not only its
 * battery save. */
#ifndef QUILLON_CONSOLE_SPLIT_STATES_H
#define QUILLON_CONSOLE_SPLIT_STATES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Each slot's state in own whose slot in folder (the active folder) is
 * free moves there, its picture with it, in one line; the states whose
 * slots are taken stay in own and are named with their slots, at every
 * start, until the player moves them. Nothing while another copy holds own
 * (it plays there now). */
void save_split_states_settle(const char* folder, const char* own);

#ifdef __cplusplus
}
#endif

#endif
