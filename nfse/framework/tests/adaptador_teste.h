#pragma once
// A small own-layout adapter of our own, for the framework tests: a plain XML layout in the namespace
// urn:teste, sent over SOAP 1.1 to the loopback stand-in. It offers emission (batch), situation and
// batch queries, query by number and cancellation.
#include <memory>
#include <string>

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/escritor_leitor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/provedor_proprio.h"
#include "nfse/respostas.h"
#include "nfse/transportes.h"

namespace nfsetest {

using namespace nfse;

inline constexpr const char* kNsTeste = "urn:teste";

class TEscritorTeste : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override {
    const auto& n = *NFSe;
    std::string x = std::string("<Rps xmlns=\"") + kNsTeste + "\"><InfRps Id=\"R" +
                    fiscal::XmlEscape(n.IdentificacaoRps.Numero) + "\"><Numero>" +
                    fiscal::XmlEscape(n.IdentificacaoRps.Numero) + "</Numero><Serie>" +
                    fiscal::XmlEscape(n.IdentificacaoRps.Serie) + "</Serie><Tomador>" +
                    fiscal::XmlEscape(n.Tomador.RazaoSocial) + "</Tomador>" +
                    // Like the layouts that carry the web-service password in the document.
                    (Senha.empty() ? std::string() : "<Senha>" + fiscal::XmlEscape(Senha) + "</Senha>") +
                    "</InfRps></Rps>";
    Document().LoadFromXml(x);
    return !n.IdentificacaoRps.Numero.empty();
  }
};

class TLeitorTeste : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;
  bool LerXml() override {
    fiscal::TFiscalXmlDocument doc;
    doc.LoadFromXml(Arquivo);
    auto raiz = doc.Root();
    auto texto = [&](const char* nome) {
      auto no = raiz.FindDescendantAnyNs(nome);
      return no ? no.Content() : std::string();
    };
    if (raiz.LocalName() == "Nfse") {
      tpXML = txmlNFSe;
      NFSe->Numero = texto("NumeroNfse");
      NFSe->CodigoVerificacao = texto("CodigoVerificacao");
      NFSe->IdentificacaoRps.Numero = texto("NumeroRps");
      return true;
    }
    if (raiz.LocalName() == "Rps") {
      tpXML = txmlRPS;
      NFSe->IdentificacaoRps.Numero = texto("Numero");
      NFSe->IdentificacaoRps.Serie = texto("Serie");
      return true;
    }
    return false;
  }
};

class TWebserviceTeste : public TFiscalNFSeWebserviceSoap11 {
 public:
  using TFiscalNFSeWebserviceSoap11::TFiscalNFSeWebserviceSoap11;
  std::string Recepcionar(const std::string&, const std::string& m) override { return Pedir("Recepcionar", m); }
  std::string ConsultarSituacao(const std::string&, const std::string& m) override {
    return Pedir("ConsultarSituacao", m);
  }
  std::string ConsultarLote(const std::string&, const std::string& m) override { return Pedir("ConsultarLote", m); }
  std::string ConsultarNFSe(const std::string&, const std::string& m) override { return Pedir("ConsultarNFSe", m); }
  std::string Cancelar(const std::string&, const std::string& m) override { return Pedir("Cancelar", m); }
  std::string GerarNFSe(const std::string&, const std::string& m) override { return Pedir("Gerar", m); }
  std::string SubstituirNFSe(const std::string&, const std::string& m) override { return Pedir("Substituir", m); }

 private:
  std::string Pedir(const std::string& op, const std::string& m) {
    FPMsgOrig = m;
    return Requisitar("urn:teste/" + op, m, {op + "Response", "return"}, {"xmlns:t=\"urn:teste\""});
  }
};

class TFiscalNFSeProviderTeste : public TFiscalNFSeProviderProprio {
 public:
  using TFiscalNFSeProviderProprio::TFiscalNFSeProviderProprio;

  void AjustarPadroes() override {
    TFiscalNFSeProviderProprio::AjustarPadroes();
    FConfigGeral.UseCertificateHTTP = false;
    FConfigGeral.ModoEnvio = meLoteAssincrono;
    FConfigGeral.ConsultaSitLote = true;
    FConfigGeral.NumMaxRpsEnviar = 3;
    FConfigSchemas.Validar = false;
    FConfigMsgDados.XmlRps.xmlns = kNsTeste;
    FConfigMsgDados.LoteRps.xmlns = kNsTeste;
  }

  // Made public for the tests of the routines.
  using TFiscalNFSeProvider::ValidarMensagem;
  TConfigAssinar& Assinatura() { return FConfigAssinar; }

 protected:
  std::unique_ptr<TNFSeWClass> InstanciarEscritor(TNFSe& n) override {
    return std::make_unique<TEscritorTeste>(*this, n);
  }
  std::unique_ptr<TNFSeRClass> InstanciarLeitor(TNFSe& n) override { return std::make_unique<TLeitorTeste>(*this, n); }
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    return CriarWebservice<TWebserviceTeste>(metodo);
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) override {
    R.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + "><" + P.Prefixo + "LoteRps" + P.IdAttr + "><" +
                     P.Prefixo + "NumeroLote>" + fiscal::XmlEscape(R.NumeroLote) + "</" + P.Prefixo +
                     "NumeroLote><" + P.Prefixo + "ListaRps>" + P.Xml + "</" + P.Prefixo + "ListaRps></" + P.Prefixo +
                     "LoteRps></" + P.Prefixo + P.TagEnvio + ">";
  }
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    R.Protocolo = Valor(R.ArquivoRetorno, "Protocolo");
    LerMensagens(R);
  }

  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = std::string("<ConsultarSituacao xmlns=\"") + kNsTeste + "\"><Protocolo>" +
                     fiscal::XmlEscape(R.Protocolo) + "</Protocolo></ConsultarSituacao>";
  }
  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = std::string("<ConsultarLote xmlns=\"") + kNsTeste + "\"><Protocolo>" +
                     fiscal::XmlEscape(R.Protocolo) + "</Protocolo></ConsultarLote>";
  }
  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    fiscal::TFiscalXmlDocument doc;
    doc.LoadFromXml(R.ArquivoRetorno);
    for (auto& nfse : doc.Root().FindAllAnyNs("Nfse")) {
      std::string xml = nfse.OuterXml();
      auto numRps = nfse.FindDescendantAnyNs("NumeroRps").Content();
      TNotaFiscal* nota = FiscalNFSe().NotasFiscais().FindByRps(numRps);
      nota = AnexarXmlNfse(nota, xml);
      if (nota) {
        nota->LerXML(xml);
        GravarXmlNfse(*nota);
        R.NumeroNota = nota->NFSe().Numero;
      }
    }
    LerMensagens(R);
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    if (R.InfCancelamento->NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (R.InfCancelamento->CodCancelamento.empty()) return AdicionarErro(R, Cod109, Desc109);
    if (R.InfCancelamento->MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    const auto& emit = Configuracoes().Geral().Emitente;
    R.ArquivoEnvio = std::string("<CancelarNfseEnvio xmlns=\"") + kNsTeste + "\"><Pedido" +
                     AtributoIdCancelamento(emit.CNPJ, emit.InscMun, R.InfCancelamento->NumeroNFSe) +
                     "><Numero>" + fiscal::XmlEscape(R.InfCancelamento->NumeroNFSe) + "</Numero><Motivo>" +
                     fiscal::XmlEscape(R.InfCancelamento->MotCancelamento) + "</Motivo></Pedido></CancelarNfseEnvio>";
  }
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
    LerMensagens(R);
  }

  void ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) override {
    R.ArquivoEnvio = std::string("<SubstituirNfseEnvio xmlns=\"") + kNsTeste + "\"><Pedido>" + R.PedCanc +
                     "</Pedido><Substituicao" + P.IdAttr + ">" + P.Xml + "</Substituicao></SubstituirNfseEnvio>";
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    R.ArquivoEnvio = std::string("<ConsultarNfse xmlns=\"") + kNsTeste + "\"><Numero>" +
                     fiscal::XmlEscape(R.InfConsultaNFSe->NumeroIniNFSe) + "</Numero></ConsultarNfse>";
  }
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  }

 private:
  static std::string Valor(const std::string& xml, const char* tag) { return fiscal::ExtractElement(xml, tag); }
  void LerMensagens(TNFSeWebserviceResponse& R) {
    if (R.ArquivoRetorno.find("<Erro>") == std::string::npos) return;
    AdicionarEvento(R, true, Valor(R.ArquivoRetorno, "Codigo"), Valor(R.ArquivoRetorno, "Mensagem"));
  }
};

}  // namespace nfsetest
