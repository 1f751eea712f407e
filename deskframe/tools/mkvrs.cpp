// Writes the scrambled version file dbchg.vrs: mkvrs <file> <version digits>.
// The main window compares the number after "**" on its last such line with SYS_PARAMS.CD_VRS.
#include "pk/scramble.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: mkvrs <arquivo> <versão>\n");
    return 2;
  }
  const std::string text = std::string("Pelruk OS - versão do banco de dados\r\n**") + argv[2] + "\r\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << pk::scramble::shift(text);
  return out ? 0 : 1;
}
