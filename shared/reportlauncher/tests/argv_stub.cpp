// Stand-in for the report runner in launcher tests: writes its arguments, one per line, to
// args.txt beside itself; the output name "Lento" makes it wait 30 seconds first. The file appears
// whole (written aside, then renamed): a test that sees it can read it at once.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  std::string self = argv[0];
  std::string dir = self.substr(0, self.find_last_of('/') + 1);
  if (argc > 3 && std::string(argv[3]) == "Lento") std::this_thread::sleep_for(std::chrono::seconds(30));
  const std::string part = dir + "args.txt.part";
  {
    std::ofstream out(part);
    for (int i = 1; i < argc; ++i) out << '[' << argv[i] << "]\n";
  }
  return std::rename(part.c_str(), (dir + "args.txt").c_str()) == 0 ? 0 : 1;
}
