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
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include "fiscal/datetime.h"
#include "internal.h"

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

namespace {

constexpr const char* kDsigNs = "http://www.w3.org/2000/09/xmldsig#";

bool IsElement(xmlNodePtr n, const char* local, const char* ns) {
  return n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST local) && n->ns &&
         xmlStrEqual(n->ns->href, BAD_CAST ns);
}

// The elements under `top` (itself included) in document order.
std::vector<xmlNodePtr> ElementsOf(xmlNodePtr top) {
  std::vector<xmlNodePtr> out;
  std::vector<xmlNodePtr> stack{top};
  while (!stack.empty()) {
    xmlNodePtr n = stack.back();
    stack.pop_back();
    out.push_back(n);
    std::vector<xmlNodePtr> kids;
    for (xmlNodePtr c = n->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) kids.push_back(c);
    stack.insert(stack.end(), kids.rbegin(), kids.rend());
  }
  return out;
}

std::string FirstReferenceUri(xmlNodePtr signature) {
  for (xmlNodePtr si = signature->children; si; si = si->next)
    if (IsElement(si, "SignedInfo", kDsigNs))
      for (xmlNodePtr r = si->children; r; r = r->next)
        if (IsElement(r, "Reference", kDsigNs)) {
          xmlChar* uri = xmlGetProp(r, BAD_CAST "URI");
          std::string s = uri ? reinterpret_cast<const char*>(uri) : "";
          xmlFree(uri);
          return s;
        }
  return {};
}

}  // namespace

bool XmlSecVerify(const std::string& xmlFile, const std::string& caFile, std::string* output, const std::string& idAttr,
                  XmlSecSignatures which) {
  auto fail = [&](std::string why) {
    if (output) *output = std::move(why);
    return false;
  };
  xmlDocPtr doc = nullptr;
  try {
    detail::InitXmlSec();
    doc = detail::ParseDoc(ReadFile(xmlFile));
  } catch (const std::exception& e) {
    return fail(xmlFile + ": " + e.what());
  }
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> docGuard(doc, xmlFreeDoc);
  std::vector<xmlNodePtr> signatures;
  for (xmlNodePtr n : ElementsOf(xmlDocGetRootElement(doc))) {
    if (!idAttr.empty())
      if (xmlAttrPtr a = xmlHasProp(n, BAD_CAST idAttr.c_str()); a && a->type == XML_ATTRIBUTE_NODE) {
        xmlChar* id = xmlNodeListGetString(doc, a->children, 1);
        const std::string value = id ? reinterpret_cast<const char*>(id) : "";
        xmlAttrPtr seen = id ? xmlGetID(doc, id) : nullptr;
        if (id && !seen) xmlAddID(nullptr, doc, id, a);
        xmlFree(id);
        // The same value on two elements leaves a reference to it ambiguous.
        if (seen && seen != a) return fail(idAttr + " repetido no documento: \"" + value + "\"");
      }
    if (IsElement(n, "Signature", kDsigNs)) signatures.push_back(n);
  }
  if (signatures.empty()) return fail("nenhuma assinatura no documento");

  // One key manager per trusted CA file for the process: making one reads the system's certificate
  // bundle as well, which costs more than the checks themselves.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<xmlSecKeysMngr, void (*)(xmlSecKeysMngrPtr)>> managers;
  std::lock_guard<std::mutex> lock(mutex);
  auto known = managers.find(caFile);
  if (known == managers.end()) {
    std::unique_ptr<xmlSecKeysMngr, void (*)(xmlSecKeysMngrPtr)> made(xmlSecKeysMngrCreate(), xmlSecKeysMngrDestroy);
    if (!made || xmlSecCryptoAppDefaultKeysMngrInit(made.get()) < 0)
      return fail("não foi possível criar o gerenciador de chaves");
    detail::ClearXmlSecError();
    if (xmlSecCryptoAppKeysMngrCertLoad(made.get(), caFile.c_str(), xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted) < 0)
      return fail("AC confiável não carregada de " + caFile + ": " + detail::XmlSecError());
    known = managers.emplace(caFile, std::move(made)).first;
  }
  xmlSecKeysMngr* const keys = known->second.get();

  const size_t first = which == XmlSecSignatures::Last ? signatures.size() - 1 : 0;
  for (size_t k = first; k < signatures.size(); ++k) {
    std::unique_ptr<xmlSecDSigCtx, void (*)(xmlSecDSigCtxPtr)> ctx(xmlSecDSigCtxCreate(keys),
                                                                   xmlSecDSigCtxDestroy);
    if (!ctx) return fail("não foi possível criar o contexto de verificação");
    // Only the certificate gives the key (a bare key value in KeyInfo vouches for nothing), and a
    // certificate that does not chain to the CA stops the check with the library's reason.
    ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_STOP_ON_INVALID_CERT;
    if (xmlSecPtrListAdd(&ctx->keyInfoReadCtx.enabledKeyData, const_cast<void*>(static_cast<const void*>(
                                                                  xmlSecKeyDataX509Id))) < 0)
      return fail("não foi possível restringir as chaves aos certificados");
    detail::ClearXmlSecError();
    const int rc = xmlSecDSigCtxVerify(ctx.get(), signatures[k]);
    if (rc >= 0 && ctx->status == xmlSecDSigStatusSucceeded) continue;
    const std::string said = detail::XmlSecError();
    return fail("assinatura " + std::to_string(k + 1) + " de " + std::to_string(signatures.size()) +
                " (Reference URI=\"" + FirstReferenceUri(signatures[k]) + "\", linha " +
                std::to_string(xmlGetLineNo(signatures[k])) + ") não confere: " +
                (said.empty() ? std::string(rc < 0 ? "erro na verificação" : "valor ou resumo não confere") : said));
  }
  if (output) output->clear();
  return true;
}

FixedClock::FixedClock(long long s) { Set(s); }
FixedClock::~FixedClock() { SetClock(nullptr); }
void FixedClock::Set(long long s) {
  SetClock([s] { return static_cast<std::time_t>(s); });
}

}  // namespace fiscal::testkit
