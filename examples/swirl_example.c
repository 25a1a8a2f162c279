/* A consumer of libswirl: the table of CANG CRAD (default 400 1.5), applied
 * ten times to the test card, written as swirl.ppm, and the table written
 * as swirlgen writes it, to vorl.dat.   swirl_example [CANG CRAD] */
#include <stdio.h>
#include <swirl.h>

int main(int argc, char **argv) {
  static uint16_t table[SWIRL_ENTRIES];
  static uint8_t screen[2][SWIRL_ENTRIES], palette[256 * 3], file[SWIRL_FILE_BYTES];
  double cang, crad;
  uint32_t at = 0;
  swirl_params_from_args(argc, argv, &cang, &crad);
  enum swirl_fault fault = swirl_table(cang, crad, table, &at);
  if (fault != SWIRL_FAULT_NONE) {
    fprintf(stderr, "swirl_example: %s at entry %u\n", swirl_fault_name(fault), (unsigned)at);
    return 3;
  }
  swirl_test_card(screen[0], palette);
  for (int k = 0; k < 10; k++) swirl_apply(table, screen[k % 2], screen[(k + 1) % 2], 0);
  FILE *ppm = fopen("swirl.ppm", "wb");
  if (ppm == NULL) return perror("swirl.ppm"), 1;
  fprintf(ppm, "P6\n%d %d\n255\n", SWIRL_WIDTH, SWIRL_HEIGHT);
  for (int i = 0; i < SWIRL_ENTRIES; i++) fwrite(&palette[3 * screen[0][i]], 1, 3, ppm);
  if (fclose(ppm) != 0) return perror("swirl.ppm"), 1;
  struct swirl_file_error err;
  char text[sizeof err.file + 256];
  swirl_encode(table, file);
  if (swirl_write_file(SWIRL_FILE_NAME, file, sizeof file, &err) != 0)
    return fprintf(stderr, "swirl_example: %s\n", swirl_describe_file_error(&err, text, sizeof text)), 1;
  printf("libswirl %s: cang %.17g crad %.17g, %s and swirl.ppm written\n", swirl_version(), cang, crad, SWIRL_FILE_NAME);
  return 0;
}
