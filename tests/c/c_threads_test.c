/* Calls KORVEN_RUN and KORVEN_RUN_TEXTS from several threads at once, each
 * on its own input and output folder or into memory alone, and checks that
 * every run wrote or handed back byte for byte what the same input wrote
 * when run alone; that the entries refuse missing arguments; and that a
 * template converted by the library runs.
 * usage: korven_c_threads_test WORKDIR INPUT... */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "korven.h"

#define MAX_INPUTS 32
#define ROUNDS 2 /* each input runs this many times at once */

static int failures = 0;

#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                              \
    }                                                                          \
  } while (0)

/* How a job runs: into files (KORVEN_RUN), into memory alone or into files
 * with its texts handed back as well (KORVEN_RUN_TEXTS). */
enum mode { FILES, MEMORY, FILES_AND_TEXTS, MODES };

struct job {
  const char *input;                  /* input data file */
  char dir[1024];                     /* output folder */
  enum mode mode;                     /* how the job runs */
  int32_t status;                     /* what the entry returned */
  char message[256];                  /* its closing message */
  char *texts[KORVEN_TEXT_COUNT];     /* the texts handed back, freed with KORVEN_FREE */
  int64_t lengths[KORVEN_TEXT_COUNT]; /* their lengths, -1 for a file not written */
};

static void *run_job(void *arg) {
  struct job *j = (struct job *)arg;
  if (j->mode == FILES) {
    j->status =
        KORVEN_RUN(j->input, j->dir, KORVEN_RESULTS_JSON, j->message, (int32_t)sizeof j->message);
  } else {
    const int32_t flags = KORVEN_RESULTS_JSON | (j->mode == MEMORY ? KORVEN_NO_FILES : 0);
    j->status = KORVEN_RUN_TEXTS(j->input, j->mode == MEMORY ? NULL : j->dir, flags,
                                 (1 << KORVEN_TEXT_COUNT) - 1, j->texts, j->lengths, j->message,
                                 (int32_t)sizeof j->message);
  }
  return NULL;
}

/* Reads a whole file into a new buffer; NULL when it cannot. */
static char *slurp(const char *path, long *size) {
  FILE *f = fopen(path, "rb");
  char *buf;
  if (f == NULL) return NULL;
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fseek(f, 0, SEEK_SET);
  buf = malloc((size_t)*size + 1);
  if (buf != NULL && fread(buf, 1, (size_t)*size, f) != (size_t)*size) {
    free(buf);
    buf = NULL;
  }
  fclose(f);
  return buf;
}

/* The file of that extension of a run of input into dir. */
static void output_path(char *out, size_t size, const char *dir, const char *input,
                        const char *ext) {
  const char *name = strrchr(input, '/');
  const char *dot;
  name = name != NULL ? name + 1 : input;
  dot = strrchr(name, '.');
  snprintf(out, size, "%s/%.*s%s", dir, (int)(dot != NULL ? dot - name : (long)strlen(name)), name,
           ext);
}

/* Whether text (length bytes, -1 for none) holds what the file at path
 * holds, or there is neither. */
static int same_text(const char *path, const char *text, int64_t length) {
  long n = -1;
  char *x = slurp(path, &n);
  int same =
      x == NULL ? text == NULL && length == -1
                : text != NULL && length == n && memcmp(x, text, (size_t)n) == 0 && text[n] == '\0';
  if (!same) fprintf(stderr, "the text handed back differs from %s\n", path);
  free(x);
  return same;
}

static int same_file(const char *a, const char *b) {
  long na = -1, nb = -2;
  char *x = slurp(a, &na), *y = slurp(b, &nb);
  int same = x != NULL && y != NULL && na == nb && memcmp(x, y, (size_t)na) == 0;
  if (!same) fprintf(stderr, "%s and %s differ\n", a, b);
  free(x);
  free(y);
  return same;
}

int main(int argc, char **argv) {
  static const char *exts[] = {".out", ".plt", ".mon", ".pyc", ".ept", ".results.json"};
  struct job alone[MAX_INPUTS], together[MAX_INPUTS * ROUNDS];
  pthread_t threads[MAX_INPUTS * ROUNDS];
  char message[64];
  int n = argc - 2, i, k, e;
  if (argc < 3 || n > MAX_INPUTS) {
    fprintf(stderr, "usage: %s WORKDIR INPUT...\n", argv[0]);
    return 2;
  }
  mkdir(argv[1], 0777);

  /* Missing arguments are refused, without a crash. */
  CHECK(KORVEN_RUN(NULL, argv[1], 0, message, (int32_t)sizeof message) == KORVEN_INPUT_ERROR);
  CHECK(strstr(message, "no input") != NULL);
  CHECK(KORVEN_RUN(argv[2], NULL, 0, NULL, 0) == KORVEN_INPUT_ERROR);
  {
    char *texts[KORVEN_TEXT_COUNT];
    int64_t lengths[KORVEN_TEXT_COUNT];
    CHECK(KORVEN_RUN_TEXTS(argv[2], NULL, 0, 1, texts, lengths, message, (int32_t)sizeof message) ==
          KORVEN_INPUT_ERROR);
    CHECK(strstr(message, "no output folder") != NULL);
    CHECK(texts[KORVEN_TEXT_REPORT] == NULL && lengths[KORVEN_TEXT_REPORT] == -1);
    KORVEN_FREE(NULL);
  }

  /* A template, converted to classic records, runs to completion; a bad
   * kind and an unreadable input are refused with their reason. */
  {
    char toml[1100], dat[1100], text[512];
    snprintf(toml, sizeof toml, "%s/wall.toml", argv[1]);
    snprintf(dat, sizeof dat, "%s/wall.dat", argv[1]);
    CHECK(KORVEN_TEMPLATE("anchored", 1, toml, text, (int32_t)sizeof text) == 0);
    CHECK(KORVEN_TEMPLATE("moat", 0, toml, text, (int32_t)sizeof text) == 1);
    CHECK(strstr(text, "cantilever") != NULL);
    CHECK(KORVEN_CONVERT(toml, KORVEN_FORM_DAT, dat, text, (int32_t)sizeof text) == 0);
    CHECK(KORVEN_RUN(dat, argv[1], KORVEN_RESULTS_JSON, text, (int32_t)sizeof text) ==
          KORVEN_COMPLETED);
    snprintf(dat, sizeof dat, "%s/wall.results.json", argv[1]);
    {
      long n = 0;
      char *json = slurp(dat, &n);
      CHECK(json != NULL);
      if (json != NULL) {
        json[n] = '\0';
        CHECK(strstr(json, "\"stations\"") != NULL);
        CHECK(strstr(json, "\"ANALYSIS COMPLETED\"") != NULL || strstr(json, "completed") != NULL);
        free(json);
      }
    }
    /* A named input runs as its classic translation, outputs named after it. */
    {
      char named_dir[1100], report[1200], translation[1200];
      struct stat st;
      snprintf(named_dir, sizeof named_dir, "%s/named", argv[1]);
      snprintf(report, sizeof report, "%s/wall.out", named_dir);
      snprintf(translation, sizeof translation, "%s/wall.toml.dat", named_dir);
      CHECK(KORVEN_RUN(toml, named_dir, 0, text, (int32_t)sizeof text) == KORVEN_COMPLETED);
      CHECK(stat(report, &st) == 0);
      CHECK(stat(translation, &st) == 0);
    }
    CHECK(KORVEN_CONVERT(dat, 7, toml, text, (int32_t)sizeof text) == 1);
    CHECK(KORVEN_CONVERT("/nonexistent/wall.toml", KORVEN_FORM_JSON, dat, text,
                         (int32_t)sizeof text) == 1);
    CHECK(strstr(text, "/nonexistent/wall.toml") != NULL);
  }

  for (i = 0; i < n; ++i) {
    alone[i].input = argv[i + 2];
    snprintf(alone[i].dir, sizeof alone[i].dir, "%s/alone-%d", argv[1], i);
    run_job(&alone[i]);
  }
  for (k = 0; k < n * ROUNDS; ++k) {
    together[k].input = argv[k % n + 2];
    together[k].mode = (enum mode)((k / n + k) % MODES);
    snprintf(together[k].dir, sizeof together[k].dir, "%s/together-%d", argv[1], k);
    CHECK(pthread_create(&threads[k], NULL, run_job, &together[k]) == 0);
  }
  for (k = 0; k < n * ROUNDS; ++k) pthread_join(threads[k], NULL);
  for (k = 0; k < n * ROUNDS; ++k) {
    const struct job *a = &alone[k % n];
    const struct job *t = &together[k];
    struct stat st;
    CHECK(t->status == a->status);
    CHECK(strcmp(t->message, a->message) == 0);
    /* A run into memory makes not even its folder. */
    CHECK((stat(t->dir, &st) == 0) == (t->mode != MEMORY));
    for (e = 0; e < KORVEN_TEXT_COUNT; ++e) {
      char pa[1200], pt[1200];
      output_path(pa, sizeof pa, a->dir, a->input, exts[e]);
      output_path(pt, sizeof pt, t->dir, t->input, exts[e]);
      if (t->mode != FILES) {
        /* The report names its files without their folder: the same in memory. */
        CHECK(same_text(t->mode == MEMORY ? pa : pt, t->texts[e], t->lengths[e]));
        KORVEN_FREE(t->texts[e]);
      }
      if (t->mode == MEMORY || stat(pa, &st) != 0) continue; /* a file this input does not write */
      CHECK(same_file(pa, pt));
    }
  }
  if (failures == 0)
    printf("%d runs on %d threads gave what each gives alone\n", n * ROUNDS, n * ROUNDS);
  return failures == 0 ? 0 : 1;
}
