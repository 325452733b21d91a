/* The test hosts' built-in trusted plugin "test.frame-counter": activated,
 * it counts the fields through a frame callback and writes the count to the
 * file named by QUILLON_TEST_FRAME_COUNT_FILE after every field. */
#ifndef QUILLON_HOST_TEST_FRAME_COUNTER_H
#define QUILLON_HOST_TEST_FRAME_COUNTER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the plugin; call before the mod runtime starts. */
void test_frame_counter_register(void);

#ifdef __cplusplus
}
#endif

#endif
