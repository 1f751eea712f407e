// The main of the test programs without Qt widgets: GoogleTest's own, ending as pk/testmain.h says.
#include "pk/testmain.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return pk::testmain::finish(RUN_ALL_TESTS());
}
