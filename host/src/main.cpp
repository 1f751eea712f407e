#include "pelrukos/host.h"

int main(int argc, char** argv) { return pelrukos::Run(argc, argv); }
