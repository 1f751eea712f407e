#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pk/ini.h"

namespace fs = std::filesystem;

TEST(IniFile, CaseInsensitiveFirstMatchCommentsAndTrim) {
  auto ini = pk::IniFile::fromText(
      "; comment\r\n[Database]\r\nHost = server \r\nhost=second\r\n\r\n[DATABASE]\r\nFile=x\r\n[Other]\r\nK=\"quoted \"\r\n");
  EXPECT_EQ(ini.readString("database", "HOST"), "server");
  EXPECT_EQ(ini.readString("DATABASE", "File", "none"), "none");  // first section only
  EXPECT_EQ(ini.readString("other", "k"), "quoted ");
  ini.setTrimValues(false);
  EXPECT_EQ(ini.readString("Database", "Host"), " server ");
  EXPECT_TRUE(ini.text().starts_with("; comment\r\n"));
}

TEST(IniFile, TypedValuesRoundTrip) {
  pk::IniFile ini;
  ini.writeBool("S", "On", true);
  ini.writeInteger("S", "N", -42);
  ini.writeBinary("S", "B", {0x00, 0xAB, 0x10});
  ini.writeFloat("S", "F", 1.25);
  EXPECT_EQ(ini.readString("s", "on"), "1");
  EXPECT_TRUE(ini.readBool("s", "on"));
  EXPECT_EQ(ini.readInteger("s", "n"), -42);
  EXPECT_EQ(ini.readString("s", "b"), "00AB10");
  EXPECT_EQ(ini.readBinary("s", "b"), (std::vector<std::uint8_t>{0x00, 0xAB, 0x10}));
  EXPECT_DOUBLE_EQ(ini.readFloat("s", "f"), 1.25);
  EXPECT_EQ(ini.readInteger("s", "missing", 7), 7);
  ini.deleteKey("S", "N");
  EXPECT_FALSE(ini.valueExists("S", "N"));
  ini.eraseSection("s");
  EXPECT_FALSE(ini.sectionExists("S"));
}

TEST(IniFile, WritesThatWouldNotReadBackAreRefused) {
  const std::string before = "[DATABASE]\r\nHost=localhost\r\nPassword=ABC\r\n";
  struct Case { const char* section; const char* key; const char* value; };
  const Case cases[] = {
      {"DATABASE", "Host", "x\r\nPassword=Z"},  // a typed host overriding the password
      {"DATABASE", "Host", "x\n[DATABASE]\nPassword=Z"},
      {"DATABASE", "Host", "x\rPassword=Z"},
      {"DATABASE", "Password=Z", "1"},
      {"DATABASE", "[Outra]", "1"},
      {"DATABASE", " ;K", "1"},
      {"DATABASE", "K\nPassword", "Z"},
      {"Outra]\r\n[DATABASE", "Password", "Z"},
      {"A]B", "K", "1"},
  };
  for (const Case& c : cases) {
    auto ini = pk::IniFile::fromText(before);
    EXPECT_THROW(ini.writeString(c.section, c.key, c.value), std::invalid_argument) << c.key << "=" << c.value;
    EXPECT_EQ(ini.text(), before);
  }
  // What is allowed reads back as written.
  auto ini = pk::IniFile::fromText(before);
  ini.writeString("DATABASE", "Host", "a=b ; [c] \"d\"\t");
  ini.writeString("Nova seção [", "Chave com espaço", "");
  auto back = pk::IniFile::fromText(ini.text());
  back.setTrimValues(false);
  EXPECT_EQ(back.readString("DATABASE", "Host"), "a=b ; [c] \"d\"\t");
  EXPECT_EQ(back.readString("DATABASE", "Password"), "ABC");
  EXPECT_TRUE(back.valueExists("Nova seção [", "Chave com espaço"));
}

TEST(IniFile, KeepsWindows1252FilesInTheirEncodingAndWritesAtomicallyWithMode) {
  fs::path dir = fs::temp_directory_path() / ("pk_ini_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "Config.ini";
  {
    std::ofstream out(file, std::ios::binary);
    out << "[CNPJ]\r\nNome=Jo\xE3o\r\n";  // Windows-1252 "João"
  }
  pk::IniFile ini(file.string());
  EXPECT_EQ(ini.encoding(), pk::IniFile::Encoding::Cp1252);
  EXPECT_EQ(ini.readString("cnpj", "nome"), "João");
  ini.writeString("CNPJ", "Cidade", "São Paulo");
  ini.save(0600);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find("Cidade=S\xE3o Paulo"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(pk::findFileNoCase(dir.string(), "CONFIG.INI"), file.string());
  fs::remove_all(dir);
}

TEST(IniFile, LookUpsFollowEdits) {
  auto ini = pk::IniFile::fromText("[A]\r\nk=1\r\nK=2\r\n\r\n[b]\r\nx=9\r\n[a]\r\nk=3\r\n");
  EXPECT_EQ(ini.readString("a", "k"), "1");
  ini.deleteKey("A", "K");  // the duplicate below it becomes the first match
  EXPECT_EQ(ini.readString("a", "k"), "2");
  ini.writeString("a", "New", "n");
  ini.writeString("C", "y", "c");
  EXPECT_EQ(ini.readString("A", "NEW"), "n");
  EXPECT_EQ(ini.readString("c", "Y"), "c");
  EXPECT_EQ(ini.text(), "[A]\r\nK=2\r\nNew=n\r\n\r\n[b]\r\nx=9\r\n[a]\r\nk=3\r\n\r\n[C]\r\ny=c\r\n");
  ini.eraseSection("a");  // every section of that name goes
  EXPECT_FALSE(ini.sectionExists("A"));
  EXPECT_EQ(ini.readString("B", "x"), "9");
  EXPECT_EQ(ini.readString("c", "y"), "c");
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"b", "C"}));
}
