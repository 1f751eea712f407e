#include "fiscal/dfe.h"

#include <pk/ini.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "fiscal/text.h"
#include "pk/readfile.h"
#include "pk/writefile.h"

namespace fiscal {

namespace fs = std::filesystem;

namespace {
std::mutex g_mutex;
std::string g_appPath;
std::map<std::string, std::string>& resources() {
  static std::map<std::string, std::string> r;
  return r;
}
}  // namespace

TFiscalDFe::TFiscalDFe() : ssl_(std::make_unique<TDFeSSL>()) {}
TFiscalDFe::~TFiscalDFe() = default;

std::unique_ptr<TConfiguracoes> TFiscalDFe::CriarConfiguracoes() { return std::make_unique<TConfiguracoes>(this); }

TConfiguracoes& TFiscalDFe::Configuracoes() {
  if (!config_) config_ = CriarConfiguracoes();
  return *config_;
}

bool TFiscalDFe::GerarLog(const std::string& msg) {
  bool handled = false;
  if (!msg.empty() && OnGerarLog) OnGerarLog(msg, handled);
  return handled;
}

void TFiscalDFe::GerarException(const std::string& msg) {
  if (!GerarLog("ERRO: " + msg)) throw EFiscalDFeException(msg);
}

void TFiscalDFe::GerarException(const std::string& msg, const std::exception& cause) {
  GerarException(msg + "\n" + cause.what());
}

bool TFiscalDFe::Gravar(const std::string& nomeArquivo, const std::string& conteudo, const std::string& path) {
  try {
    fs::path p(nomeArquivo);
    // A ".." part would climb out of the base folder (names reach here from outside data).
    for (const fs::path& part : p)
      if (part == "..") throw EFiscalDFeException("Nome de arquivo inválido: " + nomeArquivo);
    std::string name = SafeFileName(p.filename().string());
    if (name.empty() || name == "." || name == "..") throw EFiscalDFeException("Nome de arquivo não informado");
    fs::path base = !path.empty() ? fs::path(path) : fs::path(Configuracoes().Arquivos().PathSalvar);
    // A relative folder part stays under the base folder (never under the working folder).
    fs::path dir = !p.has_parent_path() ? base : p.parent_path().is_absolute() ? p.parent_path() : base / p.parent_path();
    fs::create_directories(dir);
    std::string text = conteudo;
    for (size_t q; (q = text.find("<-><->")) != std::string::npos;) text.erase(q, 6);
    const fs::path target = dir / name;
    if (const int error = pk::replaceFile(target.string(), text))
      throw EFiscalDFeException("Não foi possível gravar " + target.string() + " (" + pk::fileErrorText(error) + ")");
    return true;
  } catch (const std::exception& e) {
    GerarException("Erro ao salvar.", e);
    return false;
  }
}

void TFiscalDFe::RegistrarRecurso(const std::string& nome, std::string texto) {
  std::lock_guard<std::mutex> lk(g_mutex);
  resources()[pk::upperAscii(nome)] = std::move(texto);
}

const std::string* TFiscalDFe::ObterRecurso(const std::string& nome) {
  std::lock_guard<std::mutex> lk(g_mutex);
  auto it = resources().find(pk::upperAscii(nome));
  return it == resources().end() ? nullptr : &it->second;
}

void TFiscalDFe::LerParamsIni() {
  TWebServicesConf& ws = Configuracoes().WebServices();
  if (!ws.Params.empty()) return;
  std::string file = Configuracoes().Arquivos().GetIniServicos();
  // A replacement file that is there and cannot be read is said, never taken for the built-in text.
  if (!file.empty()) {
    pk::FileBytes f = pk::readRegularFile(file, kMaxParamsIniBytes);
    if (f.read()) {
      ws.Params = std::move(f.bytes);
      return;
    }
    if (f.status != pk::FileBytes::Status::Missing)
      throw EFiscalDFeException("O arquivo de serviços \"" + file + "\" não pôde ser lido (" + f.reason + ").");
  }
  if (const std::string* r = ObterRecurso(ws.ResourceName)) ws.Params = *r;
}

void TFiscalDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                             const std::string& sCC, const std::string& anexos, const std::string& nomeArq,
                             const std::string& sReplyTo, const std::string& sBCC) {
  if (!OnEnviarEmail)
    throw EFiscalDFeException("Envio de e-mail não disponível: nenhum serviço de e-mail configurado.");
  OnEnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, nomeArq, sReplyTo, sBCC);
}

std::string TFiscalDFe::ApplicationPath() {
  std::lock_guard<std::mutex> lk(g_mutex);
  if (g_appPath.empty()) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    g_appPath = ec ? fs::current_path().string() : exe.parent_path().string();
    if (g_appPath.empty() || g_appPath.back() != '/') g_appPath += '/';
  }
  return g_appPath;
}

void TFiscalDFe::SetApplicationPath(const std::string& path) {
  std::lock_guard<std::mutex> lk(g_mutex);
  g_appPath = path;
  if (!g_appPath.empty() && g_appPath.back() != '/') g_appPath += '/';
}

}  // namespace fiscal
