// The physical limit of any parser: finding the CR LFs of the corpus and nothing else.
//   yardstick-crlf FILE     prints the number of lines
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  std::vector<char> buffer(1 << 16);
  long lines = 0;
  bool cr_at_end = false;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
    const char* p = buffer.data();
    const char* end = p + n;
    if (cr_at_end && *p == '\n') ++lines;
    while (
        (p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p))))) {
      if (p + 1 < end && p[1] == '\n') ++lines;
      ++p;
    }
    cr_at_end = end[-1] == '\r';
  }
  std::fclose(in);
  std::printf("%ld\n", lines);
  return 0;
}
