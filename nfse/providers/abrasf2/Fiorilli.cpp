// Fiorilli: ABRASF 2.00 over SOAP 1.1. The signed message goes as it stands into an operation element
// named in lower camel case, followed by the web-service user and password. Line breaks in free texts
// travel as the four characters \s\n, both ways.
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/respostas.h"

namespace nfse {
namespace {

constexpr const char* kQuebraFiorilli = "\\s\\n";

TPerfilABRASFv2 PerfilFiorilli200() {
  TPerfilABRASFv2 p;
  p.QuebradeLinha = kQuebraFiorilli;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  // The platform publishes no schema of its own; ABRASF published none for 2.00: its messages validate
  // against the 2.01 schema (the build places it in the platform's folder of the program).
  p.Xsd = "nfse_v2_01.xsd";
  // A configuration that fixes the signing itself leaves these cleared.
  p.AssinarSoComConfigProvedor = true;
  p.Assinar = kAssinarEmissoesSubstituicaoCompleta;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoCompetencia = fiscal::tcDat;
    o.NrOcorrCodigoPaisTomador = -1;
  };

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  L.TagUsuario = "username";
  L.TagSenha = "password";
  L.PrefixoNameSpace = "ws";
  L.NameSpace = "http://ws.issweb.fiorilli.com.br/";
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The base step parses the envelope and writes its content again, a carriage return as "&#13;"
  // (the reply's own CR LF are LF by then): the platform's "&#xd;" arrives so, and becomes the code.
  // The breaks around a value go first: "\n 901\n" is the number 901, not a text with line breaks.
  L.Limpeza = {"BV8RRRDL", {{"&#xd;", kQuebraFiorilli}, {"&#13;", kQuebraFiorilli}, {"\n", kQuebraFiorilli}}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF(), {"ws:{nome}", "{nome}", {"{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Fiorilli200, TFiscalNFSeProviderABRASFv2, PerfilFiorilli200)

namespace nfse {

// The platform takes the batch number as a plain integer ("00042" goes as "42"). A number that is
// not one is refused here: sending "0" in its place would file the batch under another number.
class TProvedorFiorilli200 : public TFiscalNFSeProviderFiorilli200 {
 public:
  using TFiscalNFSeProviderFiorilli200::TFiscalNFSeProviderFiorilli200;

 protected:
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio != meUnitario) {
      const std::string lote = pk::trimBlanks(R.NumeroLote);
      if (lote.empty()) return AdicionarErro(R, Cod111, Desc111);
      if (lote.find_first_not_of("0123456789") != std::string::npos) return AdicionarErro(R, Cod135, Desc135);
      const size_t inicio = lote.find_first_not_of('0');
      R.NumeroLote = inicio == std::string::npos ? "0" : lote.substr(inicio);
    }
    TFiscalNFSeProviderFiorilli200::MontarEmissao(R);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Fiorilli200, nfse::TProvedorFiorilli200)
