/* The S-DD1's trace switches, each read once per process. */
#ifndef QUILLON_COPROC_SDD1_DEBUG_H
#define QUILLON_COPROC_SDD1_DEBUG_H

#ifdef __cplusplus
extern "C" {
#endif

/* QUILLON_SDD1_DEBUG set (any value, also empty). */
int sdd1_debug_on(void);
/* QUILLON_MMC_MAP set, not empty and not beginning with "0". */
int sdd1_mmc_map_on(void);

#ifdef __cplusplus
}
#endif

#endif
