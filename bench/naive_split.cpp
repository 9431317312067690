// A naive parser as a yardstick: split every line at its commas and strtod every field, formatting
// nothing. Prints the number of lines and the sum of all numbers, so nothing is optimised away.
//   naive-split FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  char line[4096];
  long lines = 0;
  double sum = 0;
  while (std::fgets(line, sizeof line, in) != nullptr) {
    ++lines;
    for (char* field = line; field != nullptr;) {
      char* comma = std::strchr(field, ',');
      if (comma != nullptr) *comma = '\0';
      char* end = nullptr;
      const double value = std::strtod(field, &end);
      if (end != field) sum += value;
      field = comma != nullptr ? comma + 1 : nullptr;
    }
  }
  std::fclose(in);
  std::printf("%ld %.6g\n", lines, sum);
  return 0;
}
