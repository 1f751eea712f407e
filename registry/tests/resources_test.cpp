#include "pk/qttest.h"
#include "vx/ModuleInterface.h"
#include "vx/resources.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(Resources, PicturesAreFoundByNameAndMissingOnesFailAsCallersExpect) {
  void* lib = resources::LoadResourceLibraryFrom(REG_TEST_PROGRAM, "testpics");
  ASSERT_NE(lib, nullptr);

  const QIcon icon = resources::LoadIcon(lib, "ICO16_ordmod", 16);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16));
  EXPECT_EQ(resources::LoadPicture(lib, "ICO16_ordmod").size(), QSize(4, 4));

  // A missing icon is an empty icon; a missing picture is an error; a missing library answers nothing.
  EXPECT_TRUE(resources::LoadIcon(lib, "ICO16_nothere").isNull());
  try {
    resources::LoadPicture(lib, "BMP_NOTHERE");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "Resource BMP_NOTHERE not found");
  }
  EXPECT_EQ(resources::LoadResourceLibraryFrom(REG_TEST_PROGRAM, "nothere"), nullptr);
  EXPECT_TRUE(resources::LoadIcon(nullptr, "ICO16_ordmod").isNull());
  // Only absolute paths are loaded.
  EXPECT_EQ(resources::LoadResourceLibrary("testpics.so"), nullptr);
}
