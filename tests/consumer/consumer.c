/* Runs one input data file through IKORVEN in the current folder and
 * prints how the run ended: usage: consumer INPUT. */
#include <stdio.h>
#include <string.h>

#include "korven.h"

int main(int argc, char **argv) {
  char message[256];
  FILE *names;
  int32_t status;
  if (argc != 2) return 2;
  names = fopen("NAMES.dat", "w");
  if (names == NULL) return 2;
  fprintf(names, "0.1.0\nconsumer\n\n0\n%s\nwall.out\nwall.plt\nwall.mon\nwall.pyc\nwall.ept\n",
          argv[1]);
  fclose(names);
  if (IKORVEN(KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND + 1) != 1) return 1;
  if (IKORVEN(KORVEN_HANDSHAKE_FIRST, KORVEN_HANDSHAKE_SECOND) != 0) return 1;
  status = IKORVEN_STATUS(message, (int32_t)sizeof message);
  printf("status %d%s%s\n", (int)status, message[0] ? ": " : "", message);
  return status == KORVEN_COMPLETED ? 0 : 1;
}
