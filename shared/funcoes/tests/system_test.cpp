#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shared/Funcoes.h"

using namespace Funcoes;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("pk_funcoes_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(FuncoesSystem, ProgramsStartFromArgumentVectors) {
  EXPECT_EQ(OpenExecAndWait("/no/such/program"), -1);
  int code = -5;
  EXPECT_EQ(OpenExecAndWait("sh", {"-c", "exit 4"}, 1, &code), 0);
  EXPECT_EQ(code, 4);
  EXPECT_THROW(OpenExec("/no/such/program"), std::system_error);

  fs::path dir = scratch("exec");
  fs::path marker = dir / "a b; touch injected";
  // the parameters reach the program as they are: a blank or ';' is no command separator
  EXPECT_EQ(OpenExecAndWait("touch", {marker.string()}), 0);
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(dir / "injected"));

  int pid = 0;
  KillProcess("");  // nothing
  EXPECT_FALSE(FindProcess("pk-no-such-program", pid));
  EXPECT_EQ(pid, 0);
  EXPECT_EQ(FindProcessEx("/no/such/program"), 0);
  KillProcessEx(0);
}

TEST(FuncoesSystem, LogAppendsDatedLinesPerDay) {
  fs::path dir = scratch("log");
  LogTo(dir.string(), local_days(2025y / March / 31) + 8h + 1min + 2s, "primeira");
  LogTo(dir.string(), local_days(2025y / March / 31) + 9h, "ação");
  LogTo(dir.string(), local_days(2025y / April / 1), "abril");
  EXPECT_EQ(slurp(dir / "Logs/2025/03/31.log"),
            "31/03/2025 08:01:02: primeira\r\n31/03/2025 09:00:00: a\xE7\xE3o\r\n");
  EXPECT_EQ(slurp(dir / "Logs/2025/04/01.log"), "01/04/2025 00:00:00: abril\r\n");
  // a folder that cannot be made loses the message silently
  std::ofstream(dir / "blocker") << "";
  EXPECT_NO_THROW(LogTo((dir / "blocker").string(), local_days(2025y / March / 31), "x"));
}

TEST(FuncoesSystem, RegistryValues) {
  fs::path dir = scratch("reg");
  SetRegistryFile((dir / "registry.ini").string());
  EXPECT_FALSE(RegExists(RootKey::CurrentUser, "Software\\Pelruk", "Last"));
  EXPECT_FALSE(fs::exists(dir / "registry.ini"));  // asking creates nothing
  EXPECT_EQ(GetRegValue(RootKey::CurrentUser, "Software\\Pelruk", "Last"), "");
  EXPECT_TRUE(SetRegValue(RootKey::CurrentUser, "Software\\Pelruk", "Last", " 42 "));
  EXPECT_TRUE(RegExists(RootKey::CurrentUser, "software\\pelruk", "LAST"));
  EXPECT_FALSE(RegExists(RootKey::LocalMachine, "Software\\Pelruk", "Last"));
  EXPECT_EQ(GetRegValue(RootKey::CurrentUser, "Software\\Pelruk", "Last"), " 42 ");
  SetRegistryFile({});
}

TEST(FuncoesSystem, Scramblers) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Descriptografa(Criptografa(all)), all);
  EXPECT_EQ(Criptografa(""), "");
  EXPECT_EQ(Criptografa("\xF0"), "\x4A");  // 0xF0 + 0x5A wraps round

  fs::path dir = scratch("scramble");
  fs::path plain = dir / "layout.dat", copy = dir / "copy.dat";
  std::ofstream(plain, std::ios::binary) << all;
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  EncriptFile(plain.string());
  EXPECT_EQ(slurp(plain), Criptografa(all));
  EXPECT_EQ(fs::status(plain).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  DecriptFile(plain.string(), copy.string());
  EXPECT_EQ(slurp(copy), all);
  EXPECT_EQ(slurp(plain), Criptografa(all));  // the source is unchanged
  std::ofstream(dir / "empty") << "";
  EncriptFile((dir / "empty").string());
  EXPECT_EQ(fs::file_size(dir / "empty"), 0u);
  EXPECT_THROW(EncriptFile((dir / "missing").string()), std::system_error);
  // a file that cannot be rewritten keeps its content (nothing is deleted first)
  fs::path locked = dir / "locked";
  fs::create_directories(locked);
  std::ofstream(locked / "f", std::ios::binary) << "keep";
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_THROW(EncriptFile((locked / "f").string()), std::system_error);
    EXPECT_EQ(slurp(locked / "f"), "keep");
  }
  fs::permissions(locked, fs::perms::owner_all);

  for (std::string p : {std::string(), std::string("tulipgate"), std::string(99, 'x'), std::string("senh\xE3")}) {
    std::string once = EncriptPass(p);
    EXPECT_EQ(DecriptPass(once), p);
    EXPECT_EQ(once.size(), 204u);
  }
  EXPECT_NE(EncriptPass("abc"), EncriptPass("abc"));
  EXPECT_EQ(DecriptPass(""), "");
  EXPECT_EQ(DecriptPass("ZZ"), "");
}
