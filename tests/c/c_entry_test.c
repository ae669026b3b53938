/* Calls the engine through its C interface: the handshake, a run that
 * completes, a run with a missing input data file, the status function, and
 * the console lines of a run with generated p-y curves on standard error.
 * usage: korven_c_entry_test WORKDIR GENERATED_SOIL_INPUT */
#include <fcntl.h>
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

/* Runs input once with standard error sent to a file, and reads the file
 * back into err (at most size - 1 bytes). Returns the status of the run. */
static int32_t run_capturing_stderr(const char *input, char *err, size_t size) {
  char names[1024];
  int32_t status = KORVEN_NO_RUN;
  int saved, fd;
  FILE *f;
  size_t n = 0;
  snprintf(names, sizeof names,
           "0.1.0\nline two\nline three\n0\n%s\nsoil.out\nsoil.plt\nsoil.mon\nsoil.pyc\n"
           "soil.ept\n",
           input);
  write_file("NAMES.dat", names);
  fflush(stderr);
  saved = dup(STDERR_FILENO);
  fd = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (saved >= 0 && fd >= 0 && dup2(fd, STDERR_FILENO) >= 0) {
    if (IKORVEN(KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND) == 0) {
      status = IKORVEN_STATUS(NULL, 0);
    }
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
  }
  if (fd >= 0) close(fd);
  if (saved >= 0) close(saved);
  f = fopen("console.txt", "r");
  if (f != NULL) {
    n = fread(err, 1, size - 1, f);
    fclose(f);
  }
  err[n] = '\0';
  return status;
}

static const char *names_text =
    "0.1.0\nline two\nline three\n0\nwall.dat\nwall.out\nwall.plt\nwall.mon\nwall.pyc\nwall.ept\n";

int main(int argc, char **argv) {
  char message[256];
  char err[4096];
  if (argc < 3) return 2;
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

  /* Generated p-y curves: the generator's line and the curve count, byte
   * for byte, on standard error, where a front end of the library reads them. */
  CHECK(run_capturing_stderr(argv[2], err, sizeof err) == KORVEN_COMPLETED);
  CHECK(strcmp(err, " READ SOIL DATA....\n5\n") == 0);

  return failures == 0 ? 0 : 1;
}
