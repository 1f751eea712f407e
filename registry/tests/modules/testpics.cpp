// A resource library for the tests: one 4x4 drawing under the name "ICO16_ordmod".
#include <cstring>

static const char kPicture[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4' viewBox='0 0 4 4'>"
    "<rect width='4' height='4' fill='#0060C0'/></svg>";

extern "C" __attribute__((visibility("default"))) const char* pk_find_resource(const char* name, unsigned long* size,
                                                                              int* kind) {
  if (std::strcmp(name, "ICO16_ordmod") != 0) return nullptr;
  *size = sizeof kPicture - 1;
  *kind = 1;
  return kPicture;
}
