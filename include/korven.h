/* korven: calculation engine for flexible retaining walls.
 *
 * Two ways in:
 *
 * KORVEN_RUN runs one input data file into one output folder, with the
 * paths given as arguments, on a store of its own. It reads no NAMES.dat,
 * changes no folder and keeps nothing between calls, so several threads
 * may call it at once on different inputs and folders; each run gives byte
 * for byte what it gives alone.
 *
 * IKORVEN is the entry of a front end that writes NAMES.dat and the input
 * data file into the current folder, then calls IKORVEN with the pair of
 * integers agreed at build time; IKORVEN_STATUS then tells how the run
 * ended. IKORVEN runs on the one store the library keeps for its lifetime:
 * one call at a time, and what a problem leaves in the store (the p-y curves,
 * the soil of an earlier problem) carries over into the next call.
 *
 * NAMES.dat holds ten lines, each read as text from its first character:
 *   1  the version text of the front end (its first 12 characters are kept)
 *   2  a text, read and not used
 *   3  a text, read and not used
 *   4  an integer, read and not used
 *   5  the path of the input data file
 *   6  the path of the report file
 *   7  the path of the plot-data file
 *   8  the path of the monitoring file
 *   9  the path of the p-y curve file (written and read back by the engine)
 *  10  the path of the earth-pressure table file (written and read back)
 * A path is the line's first 255 characters with trailing blanks removed; a
 * file that is missing is created, one that exists is rewritten. */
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

/* Flags of KORVEN_RUN. */
#define KORVEN_CONSOLE 1 /* pass the engine's console lines on to standard error */
/* Also write NAME.results.json: every problem's stations, supports, wales,
 * earth-pressure rows and p-y curves at full precision, with their units. */
#define KORVEN_RESULTS_JSON 2
/* Make no file and no folder: the run's texts stay in memory, for
 * KORVEN_RUN_TEXTS (output_dir may then be NULL); KORVEN_RUN ignores it. */
#define KORVEN_NO_FILES 4

/* Runs every problem of the input `input` and writes the report
 * (NAME.out), plot-data (NAME.plt), monitoring (NAME.mon), p-y curve
 * (NAME.pyc) and earth-pressure table (NAME.ept) files into the folder
 * `output_dir` (created when missing), NAME being the input's file name
 * without its extension. A named input (a name ending in .toml or .json)
 * runs as its classic translation, kept in the folder as NAME.toml.dat (or
 * NAME.json.dat). Paths are the file system's bytes, relative ones
 * taken from the current folder. The engine's console lines (progress and
 * its warnings) are dropped unless flags holds KORVEN_CONSOLE. Returns one
 * of the KORVEN_* codes above (KORVEN_INPUT_ERROR when a path is missing or
 * the folder cannot be made, or the results cannot be written); when
 * message is not NULL and size is
 * positive, copies the run's closing message into it (cut to size - 1
 * characters, always terminated). Safe to call from several threads at
 * once. */
int32_t KORVEN_RUN(const char *input, const char *output_dir, int32_t flags, char *message,
                   int32_t size);

/* The texts of a run, as KORVEN_RUN_TEXTS hands them back: indexes of its
 * arrays texts and lengths, and bits (1 << index) of its argument wanted. */
#define KORVEN_TEXT_REPORT 0         /* NAME.out */
#define KORVEN_TEXT_PLOT 1           /* NAME.plt */
#define KORVEN_TEXT_MONITOR 2        /* NAME.mon */
#define KORVEN_TEXT_PY 3             /* NAME.pyc */
#define KORVEN_TEXT_EARTH_PRESSURE 4 /* NAME.ept */
#define KORVEN_TEXT_RESULTS 5        /* NAME.results.json, with KORVEN_RESULTS_JSON */
#define KORVEN_TEXT_COUNT 6          /* the length of the arrays texts and lengths */

/* Runs as KORVEN_RUN does and hands the texts of the run's files back in
 * memory, byte for byte what the files hold; with KORVEN_NO_FILES in flags
 * no file is made and output_dir may be NULL (the report then names its
 * files by NAME alone). The arrays texts and lengths hold
 * KORVEN_TEXT_COUNT entries each. For every kind the run wrote, lengths
 * gets its length in bytes, else -1; for a kind it wrote whose bit is in
 * wanted, texts gets a new copy, terminated by a zero byte, that the caller
 * frees with KORVEN_FREE; every other entry of texts is set to NULL. The
 * earth-pressure table and the p-y curve file are read back from memory.
 * Returns and fills message as KORVEN_RUN does. Safe to call from several
 * threads at once. */
int32_t KORVEN_RUN_TEXTS(const char *input, const char *output_dir, int32_t flags, int32_t wanted,
                         char **texts, int64_t *lengths, char *message, int32_t size);

/* Frees a text that KORVEN_RUN_TEXTS handed over; NULL is ignored. */
void KORVEN_FREE(char *text);

/* Forms of an input for KORVEN_CONVERT. */
#define KORVEN_FORM_DAT 0  /* the classic records of the input data file */
#define KORVEN_FORM_TOML 1 /* the named input as TOML */
#define KORVEN_FORM_JSON 2 /* the named input as JSON */

/* Reads the input `input` (classic records; TOML or JSON when its name ends
 * in .toml or .json) and writes it in `form` to the file `output`; every form
 * runs to the same outputs. Returns 0 when written (message then holds a
 * note when the input ends inside a problem, else ""), 1 with the fault in
 * message: the file, line (and column) and field or key path. */
int32_t KORVEN_CONVERT(const char *input, int32_t form, const char *output, char *message,
                       int32_t size);

/* Writes the commented TOML template of a wall `kind` ("cantilever",
 * "anchored", "braced", "soldier-pile"), in SI units when si is not 0, to the
 * file `output`. Returns 0, or 1 with the reason in message. */
int32_t KORVEN_TEMPLATE(const char *kind, int32_t si, const char *output, char *message,
                        int32_t size);

/* Runs the study file `study` (TOML: a base input and the values to sweep,
 * sample or search) on `jobs` worker threads (0: one per core), each
 * variant on a store of its own, and writes study.csv (one row per variant)
 * and study.html into `output_dir` (NULL or "": a folder beside the study
 * file named after it). Returns 0; 2 when the files were written but a
 * search found no value, with why in message; 1 with the reason in message
 * when the study could not be run or its files written. */
int32_t KORVEN_STUDY(const char *study, const char *output_dir, int32_t jobs, char *message,
                     int32_t size);
/* The number of variants of a sweep or Monte Carlo study file, the same in
 * every process (samples are drawn from the study's seed and the variant's
 * number alone); -1 with the reason in message for a fault or a search,
 * whose steps depend on each other. */
int64_t KORVEN_STUDY_VARIANTS(const char *study, char *message, int32_t size);
/* Runs `count` variants of a sweep or Monte Carlo study from variant `first`
 * (numbered from 0) on `jobs` worker threads (0: one per core) and writes
 * their rows to the file `rows`: one JSON object a line, each variant's
 * number (from 1), values and results at full precision. Returns 0, or 1
 * with the reason in message. Safe to call from several threads at once. */
int32_t KORVEN_STUDY_ROWS(const char *study, int64_t first, int64_t count, int32_t jobs,
                          const char *rows, char *message, int32_t size);
/* Writes study.csv and study.html of a sweep or Monte Carlo study into
 * `output_dir` (as KORVEN_STUDY names it) from the file `rows`, which holds
 * the rows of every variant (KORVEN_STUDY_ROWS of slices, put together in
 * any order): the same files as KORVEN_STUDY makes. Returns 0, or 1 with the
 * reason in message (a variant missing or twice). */
int32_t KORVEN_STUDY_MERGE(const char *study, const char *rows, const char *output_dir,
                           char *message, int32_t size);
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
