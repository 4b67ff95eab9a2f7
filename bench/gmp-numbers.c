/* The number-base peer of bench/compare-tools, on GMP.
 *
 *   gmp-numbers to BASE FILE     decimal digits of FILE in BASE (2, 8 or 16)
 *   gmp-numbers from BASE FILE   digits of BASE in FILE in decimal
 *
 * Writes what morvane-cli writes for the same number: upper-case digits, and in base 2, 8 and
 * 16 zero-filled to whole groups of 8, 3 and 2 digits. */
#include <gmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    fputs("usage: gmp-numbers to|from BASE FILE\n", stderr);
    return 64;
  }
  int to = strcmp(argv[1], "to") == 0;
  int base = atoi(argv[2]);
  FILE* f = fopen(argv[3], "rb");
  if (!f) return 66;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  rewind(f);
  char* text = malloc((size_t)n + 1);
  if (!text || fread(text, 1, (size_t)n, f) != (size_t)n) return 74;
  text[n] = 0;
  fclose(f);
  mpz_t x;
  mpz_init(x);
  if (mpz_set_str(x, text, to ? 10 : base) != 0) return 65;
  free(text);
  char* out = mpz_get_str(NULL, to ? -base : 10, x);
  size_t len = strlen(out);
  if (to) {
    size_t group = base == 2 ? 8 : base == 8 ? 3 : 2;
    for (size_t fill = (group - len % group) % group; fill > 0; --fill) putchar('0');
  }
  fwrite(out, 1, len, stdout);
  return 0;
}
