/* Calls the engine through its C interface: the handshake, a run that
 * completes, a run with a missing input data file, and the status function. */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korven.h"

static int failures = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

static void write_file(const char *path, const char *text) {
  FILE *f = fopen(path, "w");
  if (f == NULL) {
    perror(path);
    ++failures;
    return;
  }
  fputs(text, f);
  fclose(f);
}

static int file_contains(const char *path, const char *text) {
  static char buf[65536];
  FILE *f = fopen(path, "r");
  size_t n;
  if (f == NULL) return 0;
  n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = '\0';
  return strstr(buf, text) != NULL;
}

static const char *names_text =
    "0.1.0\nline two\nline three\n0\nwall.dat\nwall.out\nwall.plt\nwall.mon\nwall.pyc\nwall.ept\n";

int main(int argc, char **argv) {
  char message[256];
  if (argc < 2) return 2;
  mkdir(argv[1], 0755);
  if (chdir(argv[1]) != 0) return 2;
  remove("NAMES.dat");
  remove("wall.out");

  /* A wrong handshake touches nothing. */
  CHECK(IKORVEN(KORVEN_HANDSHAKE_FIRST + 1, KORVEN_HANDSHAKE_SECOND) == 1);
  CHECK(IKORVEN(KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND + 1) == 1);
  CHECK(IKORVEN_STATUS(NULL, 0) == KORVEN_NO_RUN);
  CHECK(access("wall.out", F_OK) != 0);

  /* A problem that ends after its WALL echo (negative KIT). */
  write_file("NAMES.dat", names_text);
  write_file("wall.dat",
             "C ENTRY TEST\n1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n10 12.0 1.0 0.001 0 12 120 -1 0 0 0\n");
  CHECK(IKORVEN(KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND) == 0);
  CHECK(IKORVEN_STATUS(message, (int32_t)sizeof message) == KORVEN_COMPLETED);
  CHECK(file_contains("wall.out", "     END OF ANALYSIS"));

  /* A missing input data file is an orderly stop with a message. */
  remove("wall.dat");
  CHECK(IKORVEN(KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND) == 0);
  CHECK(IKORVEN_STATUS(message, (int32_t)sizeof message) == KORVEN_INPUT_ERROR);
  CHECK(strstr(message, "wall.dat") != NULL);
  CHECK(access("wall.dat", F_OK) != 0);

  /* A load on a wall that nothing holds: its own status, and the reason. */
  write_file("wall.dat",
             "C ENTRY TEST\n1 0 1 1 0 0 0 0 0 0 0 0 0 0 0\n10 12.0 1.0 0.001 0 12 120 0 0 0 0\n"
             "0 10 1\n0 0 0 0\nSTEEL\n12 0 0 0 0 0 0 0\n0 0 0 1000 0 0 0 0 29000000 0 0 0\n"
             "0 0 0 0 0 0 0 0 0\nCAT\n0 0\n1\n1 0 0 100 0 0\n0\n0\n");
  CHECK(IKORVEN(KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND) == 0);
  CHECK(IKORVEN_STATUS(message, (int32_t)sizeof message) == KORVEN_NOT_HELD);
  CHECK(strstr(message, "not held") != NULL);
  CHECK(file_contains("wall.out", "not held"));

  /* A short buffer receives a terminated prefix. */
  CHECK(IKORVEN_STATUS(message, 4) == KORVEN_NOT_HELD);
  CHECK(strlen(message) == 3);

  return failures == 0 ? 0 : 1;
}
