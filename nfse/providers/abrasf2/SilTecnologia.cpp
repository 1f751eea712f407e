// SilTecnologia: ABRASF 1.00 and 2.03 over SOAP 1.1. The message goes in a CDATA section of an "xml"
// element inside a lower-camel-case operation element ("ns2:" in 1.00, "nfse:" in 2.03, both bound on
// the envelope to the ABRASF service namespace), with an empty SOAP action and no header; the reply
// stands escaped inside "return".
#include <cctype>
#include <string>

#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/marcacao.h"

namespace nfse {
namespace {

TLigacao LigacaoSilTecnologia(const std::string& prefixo) {
  TLigacao L;
  L.Corpo = TFormaCorpo::DadosCData;
  L.TagDados = "xml";
  L.PrefixoNameSpace = prefixo;
  L.NameSpace = kNameSpaceServicoABRASF;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;  // the action is empty
  return L;
}

// ------------------------------------------------------------------------------ 1.00

TPerfilABRASFv1 PerfilSilTecnologia() {
  TPerfilABRASFv1 p;
  p.UseCertificateHTTP = false;
  p.Assinar = kAssinarLote;
  p.IncluirURI = false;
  // No schema of the platform's ships, and the published ABRASF 1.00 schema names the Id attributes
  // "id" where the platform writes "Id": the messages are not validated.
  p.Validar = false;

  TLigacao& L = p.Ligacao = LigacaoSilTecnologia("ns2");
  // The escaped reply in return becomes XML; the declaration it may carry goes. Line breaks and blanks
  // between tags stay.
  L.Limpeza = {"BDX", {}};
  // The cancellation's reply document inside return (the return element itself when it is missing).
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASFv1(), {{tmConsultarSituacao, "ConsultarSituacaoLoteRPS", "ConsultarSituacaoLoteRpsResposta"},
                                            {tmConsultarNFSePorRps, "ConsultarNFSePorRPS", "ConsultarNfseRpsResposta"}}),
      {"ns2:{nome}", "", {"return", "{RAIZ}"}});
  return p;
}

// ------------------------------------------------------------------------------ 2.03

TPerfilABRASFv2 PerfilSilTecnologia203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03", TFormaCabecalho::Herdado);
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Assinar = {&TConfigAssinar::LoteRps,
               &TConfigAssinar::ConsultarLote,
               &TConfigAssinar::ConsultarNFSeRps,
               &TConfigAssinar::ConsultarNFSePorFaixa,
               &TConfigAssinar::ConsultarNFSeServicoPrestado,
               &TConfigAssinar::ConsultarNFSeServicoTomado,
               &TConfigAssinar::CancelarNFSe,
               &TConfigAssinar::RpsGerarNFSe,
               &TConfigAssinar::RpsSubstituirNFSe};
  p.IncluirURI = false;
  // The published schema has no signature in the queries, which the platform takes signed.
  p.SemValidacao = {tmConsultarLote, tmConsultarNFSePorRps, tmConsultarNFSePorFaixa, tmConsultarNFSeServicoPrestado,
                    tmConsultarNFSeServicoTomado};
  // The rate always written with two decimals; complementary information when filled; never the
  // service's country.
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrInformacoesComplemetares = 0;
    o.NrOcorrAliquota = 1;
    o.NrOcorrCodigoPaisServico = -1;
  };

  TLigacao& L = p.Ligacao = LigacaoSilTecnologia("nfse");
  L.Limpeza = {"BLDXW", {}};
  // Both service queries name the reply of the NFS-e query (else the return element is the reply).
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF(), {{tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseResposta"},
                                          {tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseResposta"}}),
      {"nfse:{nome}", "", {"return", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(SilTecnologia, TFiscalNFSeProviderABRASFv1, PerfilSilTecnologia)
NFSE_DECLARAR_ADAPTADOR(SilTecnologia203, TFiscalNFSeProviderABRASFv2, PerfilSilTecnologia203)

namespace nfse {

// An emission the platform refuses may be answered with a plain sentence inside return instead of an
// ABRASF message list: that sentence is reported as an error (without code) after what the ABRASF
// reader found. Markup there (a document or a page the reader could not read, however escaped) is no
// sentence of the platform's: the reply stays unread, not refused, and the note keeps its send mark.
class TProvedorSilTecnologia203 : public TFiscalNFSeProviderSilTecnologia203 {
 public:
  using TFiscalNFSeProviderSilTecnologia203::TFiscalNFSeProviderSilTecnologia203;

 protected:
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    TFiscalNFSeProviderSilTecnologia203::LerRetornoEmissao(R);
    if (R.Sucesso || R.ArquivoRetorno.find("<return>") == std::string::npos) return;
    if (const std::string texto = TextoReturn(R.ArquivoRetorno); !ComecaComoMarcacao(texto)) AdicionarErro(R, "", texto);
  }

 private:
  // The text inside the first "return" element (any letter case); a prefixed one when no plain one.
  // Searched by hand: a regular expression over a long reply recursed once per character and overflowed
  // the stack.
  static std::string TextoReturn(const std::string& xml) {
    std::string baixo(xml);
    for (char& c : baixo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto npos = std::string::npos;
    const std::size_t a = baixo.find("<return>");
    if (a != npos) {
      const std::size_t f = baixo.find("</return>", a + 8);
      if (f != npos) return xml.substr(a + 8, f - a - 8);
    }
    // The start of the prefix that ends just before position p (p itself when none).
    const auto inicioPrefixo = [&baixo](std::size_t p) {
      while (p > 0) {
        const unsigned char c = static_cast<unsigned char>(baixo[p - 1]);
        if (!std::isalnum(c) && c != '_' && c != '.' && c != '-') break;
        --p;
      }
      return p;
    };
    for (std::size_t p = baixo.find(":return>"); p != npos; p = baixo.find(":return>", p + 1)) {
      const std::size_t i = inicioPrefixo(p);
      if (i == p || i == 0 || baixo[i - 1] != '<') continue;
      const std::size_t ini = p + 8;
      for (std::size_t q = baixo.find(":return>", ini); q != npos; q = baixo.find(":return>", q + 1)) {
        const std::size_t j = inicioPrefixo(q);
        if (j != q && j >= ini + 2 && baixo[j - 1] == '/' && baixo[j - 2] == '<') return xml.substr(ini, j - 2 - ini);
      }
      return {};
    }
    return {};
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SilTecnologia203, nfse::TProvedorSilTecnologia203)
