// Writes how it was started into the file named by QIV_ECHO_FILE: the number
// of arguments, then argv[0].
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* path = std::getenv("QIV_ECHO_FILE");
  if (!path) return 2;
  FILE* out = std::fopen(path, "w");
  if (!out) return 3;
  std::fprintf(out, "%d\n%s\n", argc, argc > 0 ? argv[0] : "");
  return std::fclose(out) == 0 ? 0 : 4;
}
