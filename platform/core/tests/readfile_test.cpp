// The one way a file a user or a folder supplies is read: only a regular file, whole, within its bound.
#include "pk/readfile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "pk/deniedfiles.h"
#include "pk/endswithin.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("pk_readfile_" + std::to_string(::getpid()));
  Folder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() {
    std::error_code ec;
    fs::permissions(dir / "fechado.txt", fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  std::string file(const char* name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
};

}  // namespace

// Every kind of thing that can stand where a file is asked for: each ends at once with what it is, and
// none is changed by the reading.
TEST(ReadRegularFile, ReadsARegularFileWholeAndRefusesEverythingElseAtOnce) {
  Folder f;
  const std::string text = f.file("texto.txt", std::string("a\r\nb\0c", 6));
  const std::string fifo = (f.dir / "canal").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = (f.dir / "zero").string();
  fs::create_symlink("/dev/zero", device);
  const std::string loop = (f.dir / "ciclo").string();
  fs::create_symlink(loop, loop);
  const std::string closed = f.file("fechado.txt", "segredo");
  fs::permissions(closed, fs::perms::none);
  const std::string big = f.file("grande.txt", std::string(2048, 'x'));
  // A socket refuses the opening itself; its reason is still what it is.
  const std::string socket = (f.dir / "soquete").string();
  const int sd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string link = (f.dir / "atalho.txt").string();
  fs::create_symlink(text, link);
  using S = pk::FileBytes::Status;
  using L = pk::Links;
  struct Case {
    std::string path;
    std::size_t bound;
    S status;
    std::string reason;
    L links = L::Follow;
  };
  std::vector<Case> cases = {
      {text, std::string::npos, S::Read, ""},
      {text, 6, S::Read, ""},  // exactly the bound is whole
      {(f.dir / "nada.txt").string(), std::string::npos, S::Missing, ""},
      {(f.dir / "nada" / "x.txt").string(), std::string::npos, S::Missing, ""},
      {fifo, std::string::npos, S::Unreadable, "não é um arquivo comum, é um canal (FIFO)"},
      {device, std::string::npos, S::Unreadable, "não é um arquivo comum, é um dispositivo"},
      {f.dir.string(), std::string::npos, S::Unreadable, "não é um arquivo comum, é uma pasta"},
      {loop, std::string::npos, S::Unreadable, "os atalhos do caminho voltam sobre si mesmos"},
      {closed, std::string::npos, S::Unreadable, "sem permissão de acesso"},
      {big, 2047, S::TooLarge, "passa de 2047 bytes"},
      {big, 1024, S::TooLarge, "passa de 1 KiB"},
      {socket, std::string::npos, S::Unreadable, "não é um arquivo comum, é um soquete"},
      // A file that says it is empty and reads on without end stops at its bound.
      {"/proc/self/pagemap", 1 << 20, S::TooLarge, "passa de 1 MiB"},
      {link, std::string::npos, S::Read, ""},
      {link, std::string::npos, S::Unreadable, "não é um arquivo comum, é um link simbólico", L::Refuse},
      {loop, std::string::npos, S::Unreadable, "não é um arquivo comum, é um link simbólico", L::Refuse},
      {text, std::string::npos, S::Read, "", L::Refuse},
      {text, std::string::npos, S::Read, "", L::Own},
      {link, std::string::npos, S::Unreadable, "não é um arquivo comum, é um link simbólico", L::Own},
  };
  // A file another user owns, read as the user's own: made so where the test may give a file away.
  const std::string foreign = f.file("alheio.txt", std::string("a\r\nb\0c", 6));
  if (::chown(foreign.c_str(), 65534, 65534) == 0) {
    cases.push_back({foreign, std::string::npos, S::Unreadable, "o arquivo é de outro usuário", L::Own});
    cases.push_back({foreign, std::string::npos, S::Read, "", L::Refuse});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " / " + std::to_string(c.bound));
    auto got = std::make_shared<pk::FileBytes>();
    ASSERT_TRUE(pk::testmain::endsWithin(std::chrono::seconds(10), [got, c] {
      pk::testmain::NoFileOverride asUser;
      *got = pk::readRegularFile(c.path, c.bound, c.links);
    }));
    EXPECT_EQ(got->status, c.status);
    EXPECT_EQ(got->reason, c.reason);
    if (c.status == S::Read) EXPECT_EQ(got->bytes, std::string("a\r\nb\0c", 6));
    else EXPECT_TRUE(got->bytes.empty());
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(device));
  ::close(sd);
}
