/* korven: calculation engine for flexible retaining walls.
 *
 * The caller writes NAMES.dat and the input data file into the current
 * folder, then calls IKORVEN with the pair of integers agreed at build time.
 * After the call, IKORVEN_STATUS tells how the run ended. The engine is not
 * re-entrant: one call at a time. */
#ifndef KORVEN_H
#define KORVEN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How the last run ended, as returned by IKORVEN_STATUS. */
#define KORVEN_NO_RUN 0      /* no run has been made since the library was loaded */
#define KORVEN_COMPLETED 1   /* the last problem ended and END OF ANALYSIS was written */
#define KORVEN_ERROR_STOP 2  /* an error stop ended the run; message holds its text */
#define KORVEN_STOP_CODE 3   /* a generator ended the run with a stop code; message holds it */
#define KORVEN_INPUT_ERROR 4 /* the run files or the input data could not be read */
#define KORVEN_NOT_HELD 5    /* nothing holds the wall (singular equations); message says where */

/* Runs every problem named by NAMES.dat in the current folder. Returns 1 and
 * does nothing else when first or second differs from the agreed pair;
 * returns 0 after a run, however it ended. */
int32_t IKORVEN(int32_t first, int32_t second);

/* Returns one of the KORVEN_* codes above for the last run. When message is
 * not NULL and size is positive, copies the run's closing message into it
 * (cut to size - 1 characters, always terminated). */
int32_t IKORVEN_STATUS(char *message, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
