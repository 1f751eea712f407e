// The one way a file the programs keep is written: whole, in the name's place, never through what
// stood there.
#include "pk/writefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "pk/endswithin.h"
#include "pk/readfile.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Whatever stands in the name's place is replaced itself: a link's target (another user's file, or one
// a dangling link names) is neither written nor made, a pipe holds nothing up; a folder there is
// refused and stays. Nothing is left beside the name.
TEST(ReplaceFile, ReplacesTheNameNeverWhatStandsThere) {
  const fs::path dir = fs::temp_directory_path() / ("pk_writefile_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "pasta.dat");
  const fs::path other = dir / "outro.txt", gone = dir / "inexistente.txt";
  std::ofstream(other) << "de outro usuário";
  std::ofstream(dir / "comum.dat") << "antigo";
  fs::create_symlink(other, dir / "atalho.dat");
  fs::create_symlink(gone, dir / "pendente.dat");
  ASSERT_EQ(::mkfifo((dir / "canal.dat").c_str(), 0600), 0);
  const struct {
    const char* name;
    int error;
  } cases[] = {{"novo.dat", 0}, {"comum.dat", 0}, {"atalho.dat", 0}, {"pendente.dat", 0}, {"canal.dat", 0},
               {"pasta.dat", EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    auto error = std::make_shared<int>(-1);
    ASSERT_TRUE(pk::testmain::endsWithin(std::chrono::seconds(10), [error, path] {
      *error = pk::replaceFile(path, "[Janela]\r\nWidth=800\r\n", 0600);
    }));
    EXPECT_EQ(*error, c.error);
    if (c.error) continue;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(slurp(path), "[Janela]\r\nWidth=800\r\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_EQ(slurp(other), "de outro usuário");
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::is_directory(dir / "pasta.dat"));
  // Only the names written are there: no temporary file stays behind, not even of the refused one.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 7);
  fs::remove_all(dir);
}
