#pragma once
// TFiscalDFe: the base component of a fiscal-document subsystem: its settings, the SSL layer,
// file saving, the error routine and the events. Events are plain callbacks (unset = no handler).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "fiscal/config.h"
#include "fiscal/exception.h"
#include "fiscal/ssl.h"

namespace fiscal {

class TFiscalDFe {
 public:
  TFiscalDFe();
  virtual ~TFiscalDFe();
  TFiscalDFe(const TFiscalDFe&) = delete;
  TFiscalDFe& operator=(const TFiscalDFe&) = delete;

  // The settings, made on first use by CriarConfiguracoes (derived components return their own).
  TConfiguracoes& Configuracoes();
  TDFeSSL& SSL() { return *ssl_; }

  virtual std::string GetNomeModeloDFe() const { return ""; }
  virtual std::string GetNameSpaceURI() const { return ""; }

  // Error routine: hands "ERRO: " + msg to OnGerarLog; raises EFiscalDFeException(msg) unless the
  // handler set its handled flag.
  void GerarException(const std::string& msg);
  // Same, with the cause's message after a line break.
  void GerarException(const std::string& msg, const std::exception& cause);
  // Hands a message to OnGerarLog (nothing for an empty text). Returns the handled flag.
  bool GerarLog(const std::string& msg);

  // Writes `conteudo` (bytes as given) to `nomeArquivo`: its folder part (a relative one under the
  // base folder), else the base folder: `path`, else Arquivos.PathSalvar. The folder is created; a
  // name with a ".." part is refused; the file name part keeps only [0-9A-Za-z._-] and must not be
  // empty ("Nome de arquivo não informado"). Failures go through GerarException ("Erro ao salvar.")
  // and give false.
  bool Gravar(const std::string& nomeArquivo, const std::string& conteudo, const std::string& path = {});

  // Loads the parameter text into Configuracoes.WebServices.Params once: the file
  // Arquivos.IniServicos when it exists, else the built-in text registered under
  // WebServices.ResourceName. Nothing when Params is already filled. A file that cannot be read or
  // passes kMaxParamsIniBytes is refused naming it, never taken for the built-in text.
  void LerParamsIni();
  // The replacement parameter text: every municipality's section and every platform's, a few times
  // the built-in text's size.
  static constexpr std::size_t kMaxParamsIniBytes = 32 * 1024 * 1024;
  // Registers a built-in text (our stand-in for program resources), looked up without case.
  static void RegistrarRecurso(const std::string& nome, std::string texto);
  static const std::string* ObterRecurso(const std::string& nome);

  // Mail is not a service of this layer: without an OnEnviarEmail handler this raises
  // "Envio de e-mail não disponível: nenhum serviço de e-mail configurado.".
  virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                           const std::string& sCC = {}, const std::string& anexos = {},
                           const std::string& nomeArq = {}, const std::string& sReplyTo = {},
                           const std::string& sBCC = {});

  // The program folder (the executable's, with a trailing "/"); tests may set another.
  static std::string ApplicationPath();
  static void SetApplicationPath(const std::string& path);

  // Events.
  std::function<void(TFiscalDFe& sender)> OnStatusChange;
  std::function<void(const std::string& msg, bool& handled)> OnGerarLog;
  // Called on the sending thread right before each request leaves (before OnTransmit or the HTTP
  // exchange): the last moment to note that the platform may get it. An exception stops the request.
  std::function<void(const std::string& url)> OnAntesDeTransmitir;
  // Replaces the HTTP exchange: gets the request, returns the reply and the two codes.
  std::function<void(const std::string& envio, const std::string& url, const std::string& mimeType,
                     const std::string& soapAction, std::string& retorno, int& httpResultCode,
                     int& internalErrorCode)>
      OnTransmit;
  // Called when an exchange failed: may ask for a retry or declare the error handled.
  std::function<void(int httpResultCode, int internalErrorCode, const std::string& url, const std::string& envio,
                     const std::string& soapAction, bool& tentarNovamente, bool& tratado)>
      OnTransmitError;
  std::function<void(const std::string& para, const std::string& assunto, const std::string& mensagem,
                     const std::string& cc, const std::string& anexos, const std::string& nomeArq,
                     const std::string& replyTo, const std::string& bcc)>
      OnEnviarEmail;

 protected:
  virtual std::unique_ptr<TConfiguracoes> CriarConfiguracoes();

 private:
  std::unique_ptr<TDFeSSL> ssl_;
  std::unique_ptr<TConfiguracoes> config_;
};

}  // namespace fiscal
