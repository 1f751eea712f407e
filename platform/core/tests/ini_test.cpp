#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "pk/ini.h"
#include "pk/deniedfiles.h"
#include "pk/endswithin.h"
#include "pk/testmain.h"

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
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ini.readBinary("s", "b", bytes), pk::IniFile::Binary::Read);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0xAB, 0x10}));
  EXPECT_EQ(ini.readBinary("s", "none", bytes), pk::IniFile::Binary::Absent);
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

namespace {

// A scratch folder of the test's own.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("pk_ini_read_" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir / name, std::ios::binary);
    out << bytes;
    return (dir / name).string();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

}  // namespace

// The bounds count what a line holds, not its CR LF end, and a file of exactly the bound is whole:
// each case at the bound and one past it, with LF and with CR LF ends, with and without a last one.
TEST(IniFileBounds, ALineOrAFileAtItsBoundIsWholeAndOnePastItIsCut) {
  Scratch s;
  constexpr std::size_t kLine = 16, kFile = 64;
  const std::string atLine = "K=" + std::string(kLine - 2, 'x');  // 16 bytes
  // Comment lines within the line bound up to `size` bytes in all (the last one without its break).
  auto filled = [](std::size_t size, bool lastBreak) {
    std::string t = "[S]\n";
    while (t.size() < size) {
      const std::size_t line = std::min<std::size_t>(10, size - t.size() - (lastBreak ? 1 : 0));
      t += std::string(std::max<std::size_t>(line, 1), ';');
      if (lastBreak || t.size() < size) t += '\n';
    }
    return t;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool cut;
  } cases[] = {
      {"LF line at the bound", "[S]\n" + atLine + "\n", false},
      {"CR LF line at the bound", "[S]\r\n" + atLine + "\r\n", false},
      {"CR LF line at the bound, last", "[S]\r\n" + atLine + "\r", false},
      {"LF line one past", "[S]\n" + atLine + "y\n", true},
      {"CR LF line one past", "[S]\r\n" + atLine + "y\r\n", true},
      {"file at the bound, no last break", filled(kFile, false), false},
      {"file at the bound, last break", filled(kFile, true), false},
      {"file one past the bound", filled(kFile + 1, false), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.bytes.size(), kFile + 1);
    if (c.bytes.front() == '[' && c.bytes.find("K=") == std::string::npos) {
      ASSERT_EQ(c.bytes.size(), kFile + (c.cut ? 1 : 0));
    }
    const pk::IniFile ini(s.write("b.ini", c.bytes), kLine, kFile);
    EXPECT_EQ(ini.cut(), c.cut);
    EXPECT_TRUE(ini.unreadable().empty());
    if (!c.cut && c.bytes.find(atLine) != std::string::npos) {
      EXPECT_EQ(ini.readString("S", "K"), atLine.substr(2));
    }
  }
}

// Only regular files are read: a pipe nobody writes to, a device that reads on without end and a folder
// are refused at once, each saying what it is, and none is written over.
TEST(IniFileBounds, NoRegularFileIsReadNorWrittenOver) {
  Scratch s;
  const std::string fifo = (s.dir / "canal.ini").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = (s.dir / "zero.ini").string();
  fs::create_symlink("/dev/zero", device);
  const std::string folder = (s.dir / "pasta.ini").string();
  fs::create_directory(folder);
  const std::string loop = (s.dir / "ciclo.ini").string();
  fs::create_symlink(loop, loop);
  const struct {
    std::string path, reason;
  } cases[] = {{fifo, "não é um arquivo comum, é um canal (FIFO)"},
               {device, "não é um arquivo comum, é um dispositivo"},
               {folder, "não é um arquivo comum, é uma pasta"},
               {loop, "os atalhos do caminho voltam sobre si mesmos"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto ini = std::make_shared<pk::IniFile>();
    auto loaded = std::make_shared<bool>(true);
    ASSERT_TRUE(pk::testmain::endsWithin(std::chrono::seconds(10), [ini, loaded, path = c.path] {
      *loaded = ini->load(path, 64 * 1024, 1 << 20);
    })) << "the reader did not come back";
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(ini->unreadable(), c.reason);
    ini->writeString("S", "K", "1");
    EXPECT_THROW(ini->save(), pk::IniFile::WriteError);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_symlink(loop));
}

// A file the system does not let us read (mode 000, even for root, see pk/deniedfiles.h) is not a
// missing one: nothing of it is taken, and it is never written over.
TEST(IniFileBounds, AFileThatCannotBeReadIsNeverWrittenOver) {
  Scratch s;
  const std::string path = s.write("Config.ini", "[DATABASE]\r\nHost=srv\r\n");
  fs::permissions(path, fs::perms::none);
  {
    pk::testmain::NoFileOverride asUser;
    pk::IniFile ini(path);
    EXPECT_EQ(ini.unreadable(), "sem permissão de acesso");
    EXPECT_EQ(ini.readString("DATABASE", "Host"), "");
    ini.writeString("DATABASE", "Host", "outro");
    try {
      ini.save();
      ADD_FAILURE() << "written over";
    } catch (const pk::IniFile::WriteError& e) {
      EXPECT_EQ(std::string(e.what()), "O arquivo \"" + path + "\" não pôde ser lido (sem permissão de acesso) e não é "
                                       "gravado por cima.");
    }
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Scratch::read(path), "[DATABASE]\r\nHost=srv\r\n");
  // Nothing there: an empty file that saving creates.
  pk::IniFile fresh((s.dir / "novo.ini").string());
  EXPECT_TRUE(fresh.unreadable().empty());
  fresh.writeString("A", "B", "1");
  fresh.save();
  EXPECT_EQ(Scratch::read((s.dir / "novo.ini").string()), "[A]\r\nB=1\r\n");
  // A folder that takes no new file: the reason, and the old file stays.
  const std::string kept = s.write("kept.ini", "[A]\r\nB=1\r\n");
  fs::permissions(s.dir, fs::perms::owner_read | fs::perms::owner_exec);
  {
    pk::testmain::NoFileOverride asUser;
    pk::IniFile ini(kept);
    ini.writeString("A", "B", "2");
    try {
      ini.save();
      ADD_FAILURE() << "saved in a read-only folder";
    } catch (const pk::IniFile::WriteError& e) {
      EXPECT_EQ(e.reason(), "sem permissão de acesso");
    }
  }
  fs::permissions(s.dir, fs::perms::owner_all);
  EXPECT_EQ(Scratch::read(kept), "[A]\r\nB=1\r\n");
}

// A binary value is read only when it is a whole run of hexadecimal digits; anything else is spoiled,
// which a caller tells from a key that is missing, and pieces joined stop at a spoiled one, naming it.
TEST(IniFileBounds, BinaryValuesAreWholeOrSpoiled) {
  using B = pk::IniFile::Binary;
  const struct {
    std::string value;
    B read;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{"57484552", B::Read, {0x57, 0x48, 0x45, 0x52}},
               {"  574a  ", B::Read, {0x57, 0x4A}},
               {"", B::Read, {}},
               {"5748455", B::Spoiled, {}},
               {"57 48", B::Spoiled, {}},
               {std::string("5748\0" "45", 7), B::Spoiled, {}},
               {std::string("574845\0", 7), B::Spoiled, {}},
               {"57G8", B::Spoiled, {}},
               {"57\x01" "8", B::Spoiled, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto ini = pk::IniFile::fromText("[S]\r\nV=" + c.value + "\r\n");
    std::vector<std::uint8_t> bytes{1};
    EXPECT_EQ(ini.readBinary("S", "V", bytes), c.read);
    EXPECT_EQ(bytes, c.bytes);
  }
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(pk::IniFile::fromText("[S]\r\n").readBinary("S", "V", bytes), B::Absent);

  auto pieces = [](const std::string& text) {
    return pk::IniFile::fromText(text).readBinaryPieces("DATASET001", "SQL");
  };
  EXPECT_EQ(pieces("[DATASET001]\r\nSQL=4142\r\n\r\n; a note\r\nsql1=43\r\nSQL2=44\r\nSQL.DisplayFormat=0\r\nSQLX=1\r\n"
                   "SQL1.EditMask=0\r\n[DATASET002]\r\nSQL3=45\r\n"),
            (std::vector<std::uint8_t>{0x41, 0x42, 0x43, 0x44}));
  EXPECT_TRUE(pieces("[DATASET001]\r\nName=A\r\n").empty());
}

// A statement is joined whole or refused, naming the section and the key: a piece that does not
// decode, an empty continuation, a piece past a lost one, a key written with a blank or a leading zero,
// a piece or a section named twice (only the first is read), a NUL byte (the engine ends the text there).
TEST(IniFileBounds, PiecesAreJoinedWholeOrRefused) {
  const std::string head = "[DATASET001]\r\nSQL=4142\r\n";
  const struct {
    std::string text;
    std::string why;
  } cases[] = {
      {head + "SQL1=4 3\r\n", "o valor SQL1 da seção [DATASET001] não é um texto hexadecimal válido."},
      {head + "SQL1=434\r\n", "o valor SQL1 da seção [DATASET001] não é um texto hexadecimal válido."},
      {head + "SQL1=\r\n", "o valor SQL1 da seção [DATASET001] está vazio."},
      {head + "SQL2=43\r\n", "o valor SQL2 da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
      {head + "SQL 1=43\r\n", "o valor SQL 1 da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
      {head + "SQL1=43\r\nSQL01=44\r\n",
       "o valor SQL01 da seção [DATASET001] fica fora do texto, que termina no valor SQL1."},
      {"[DATASET001]\r\nSQL1=43\r\n", "o valor SQL1 da seção [DATASET001] fica fora do texto, que não tem o valor SQL."},
      {head + "SQL1=43\r\nsql1=44\r\n", "o valor sql1 da seção [DATASET001] aparece mais de uma vez."},
      {head + "[DATASET002]\r\nSQL=41\r\n[dataset001]\r\nSQL1=43\r\n", "a seção [DATASET001] aparece mais de uma vez."},
      {head + "SQL1=4300\r\n", "o valor SQL1 da seção [DATASET001] tem um caractere nulo (00), onde o texto terminaria."},
      {"[DATASET001]\r\nSQL=0041\r\n", "o valor SQL da seção [DATASET001] tem um caractere nulo (00), onde o texto terminaria."},
      // A piece's line damaged so that it is no key and value, or a key no join names: the line is named.
      {head + "SQL1 4344\r\n", "a linha 3 da seção [DATASET001] (\"SQL1 4344\") não é um valor no formato chave=valor."},
      {head + "SQL14344\r\n", "a linha 3 da seção [DATASET001] (\"SQL14344\") não é um valor no formato chave=valor."},
      {head + "SQL1:4344\r\n", "a linha 3 da seção [DATASET001] (\"SQL1:4344\") não é um valor no formato chave=valor."},
      {head + "\r\n; x\r\n\xEF\xBB\xBF[DATASET002]\r\nSQL=43\r\n",
       "a linha 5 da seção [DATASET001] (\"<U+FEFF>[DATASET002]\") não é um valor no formato chave=valor."},
      {head + "SQL1\xC2\xA0=43\r\n",
       "o valor SQL1<U+00A0> da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
      {head + "\xEF\xBB\xBFSQL1=43\r\n",
       "o valor <U+FEFF>SQL1 da seção [DATASET001] fica fora do texto, que termina no valor SQL."},
      {head + "SQL1=43\r\nSQL\xC2\xA0" "2=44\r\n",
       "o valor SQL<U+00A0>2 da seção [DATASET001] fica fora do texto, que termina no valor SQL1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pk::IniFile ini = pk::IniFile::fromText(c.text);
    EXPECT_EQ(pk::testmain::errorOf([&] { ini.readBinaryPieces("DATASET001", "SQL"); }),
              "O arquivo \"\" está danificado: " + c.why);
  }
  // The bound still stops the join first: a statement past it is for its reader to refuse.
  EXPECT_EQ(pk::IniFile::fromText(head + "SQL1=43\r\nSQL3=44\r\n").readBinaryPieces("DATASET001", "SQL", 1).size(), 2u);
}
