// Fisco: ABRASF 2.03 over SOAP 1.2, the message in CDATA in "nfse:xml" inside operation elements named
// in lower camel case, in the platform's service address (from the municipality's parameters), whose
// value, "/" and the operation's name make the action. Nothing is signed; the messages go without the
// ABRASF document namespace. Every date of its replies is written day first.
#include "nfse/abrasf2/ler_xml.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

using fiscal::TDateTime;
using fiscal::TFiscalXmlNode;

// The platform writes the dates of its NFS-e as "DD/MM/YYYY": each date reader reads its element so.
class TNFSeR_Fisco203 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

  TDateTime LerDataHoraCancelamento(const TFiscalXmlNode& no) override { return Data(no, "DataHora"); }
  TDateTime LerDataHora(const TFiscalXmlNode& no) override { return Data(no, "DataHora"); }
  TDateTime LerDataEmissao(const TFiscalXmlNode& no) override { return Data(no, "DataEmissao"); }
  TDateTime LerDataEmissaoRps(const TFiscalXmlNode& no) override { return Data(no, "DataEmissao"); }
  TDateTime LerCompetencia(const TFiscalXmlNode& no) override { return Data(no, "Competencia"); }

 private:
  static TDateTime Data(const TFiscalXmlNode& no, const char* elemento) {
    return ObterFilho(no, elemento, fiscal::tcDatVcto).AsDateTime();
  }
};

TPerfilABRASFv2 PerfilFisco203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03", TFormaCabecalho::Herdado);
  p.FormatoDataRecebimento = p.FormatoDataEmissao = p.FormatoDataHora = fiscal::tcDatVcto;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.AtribVerLote = "versao";
  // The published schema checks the message as built; then every declaration of the document namespace goes.
  p.Edicoes = {{{}, TTipoEdicao::RemoverNameSpace, kNameSpaceABRASFv2, ""}};
  p.Escrita = &EscritaAliquotaDuasCasas;
  p.Leitor = &TPerfilABRASFv2::CriarLeitor<TNFSeR_Fisco203>;

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap12;
  L.Corpo = TFormaCorpo::DadosCData;
  L.TagDados = "nfse:xml";
  L.NameSpace = "";  // the environment's configured service address
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  L.Limpeza = kLimpezaPadrao;
  // The synchronous batch's reply is looked for under the asynchronous batch's root.
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF(), {{tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsResposta"}}),
      {"nfse:{nome}", "{nome}", {"{nome}Result", "{RAIZ}"}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(Fisco203, TFiscalNFSeProviderABRASFv2, PerfilFisco203)
