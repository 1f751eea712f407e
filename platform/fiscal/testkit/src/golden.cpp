#include "fiscal/testkit/golden.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fiscal/datetime.h"
#include "fiscal/xml.h"

namespace fiscal::testkit {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MakeTempDir(const std::string& tag) {
  std::string tmpl = (std::filesystem::temp_directory_path() / ("pk_" + tag + "_XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

std::string CompareGolden(const std::string& actual, const std::string& goldenPath) {
  const char* upd = std::getenv("PK_UPDATE_GOLDEN");
  if (upd && std::string(upd) == "1") {
    WriteFile(goldenPath, actual);
    return {};
  }
  if (!std::filesystem::exists(goldenPath)) {
    WriteFile(goldenPath + ".actual", actual);
    return "golden file missing: " + goldenPath;
  }
  std::string expected = ReadFile(goldenPath);
  if (expected == actual) return {};
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  WriteFile(goldenPath + ".actual", actual);
  auto around = [&](const std::string& s) { return s.substr(i > 20 ? i - 20 : 0, 60); };
  return "differs at byte " + std::to_string(i) + ": expected \"" + around(expected) + "\" got \"" + around(actual) +
         "\"";
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  // Spawned, not forked: a fork copies the whole test process (and, with other threads running, may leave the
  // child waiting for a lock one of them held), while the spawned child shares nothing until it runs the program.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, fds[1], 1);
  posix_spawn_file_actions_adddup2(&acoes, fds[1], 2);
  posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int erro = posix_spawnp(&pid, args[0], &acoes, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  close(fds[1]);
  if (erro != 0) {
    close(fds[0]);
    if (output) *output = std::string(args[0]) + ": " + std::strerror(erro);
    return 127;
  }
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool XmlSecVerify(const std::string& xmlFile, const std::string& caFile, std::string* output, const std::string& idAttr) {
  TFiscalXmlDocument doc;
  doc.LoadFromXml(ReadFile(xmlFile));
  // Every element carrying the Id attribute is announced, and every signature is checked in turn.
  std::set<std::string> idNodes;
  int signatures = 0;
  std::vector<TFiscalXmlNode> stack{doc.Root()};
  while (!stack.empty()) {
    TFiscalXmlNode n = stack.back();
    stack.pop_back();
    if (n.HasAttribute(idAttr))
      idNodes.insert(n.NamespaceURI().empty() ? n.LocalName() : n.NamespaceURI() + ":" + n.LocalName());
    if (n.LocalName() == "Signature" && n.NamespaceURI() == "http://www.w3.org/2000/09/xmldsig#") ++signatures;
    for (auto& c : n.Childs()) stack.push_back(c);
  }
  std::string all;
  bool ok = signatures > 0;
  for (int k = 1; k <= signatures && ok; ++k) {
    std::vector<std::string> argv{"xmlsec1", "--verify", "--trusted-pem", caFile};
    for (auto& n : idNodes) { argv.push_back("--id-attr:" + idAttr); argv.push_back(n); }
    argv.push_back("--node-xpath");
    argv.push_back("(//*[local-name()='Signature' and namespace-uri()='http://www.w3.org/2000/09/xmldsig#'])[" +
                   std::to_string(k) + "]");
    argv.push_back(xmlFile);
    std::string out;
    ok = RunProgram(argv, &out) == 0;
    all += out;
  }
  if (output) *output = all;
  return ok;
}

FixedClock::FixedClock(long long s) { Set(s); }
FixedClock::~FixedClock() { SetClock(nullptr); }
void FixedClock::Set(long long s) {
  SetClock([s] { return static_cast<std::time_t>(s); });
}

}  // namespace fiscal::testkit
