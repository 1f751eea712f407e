#include "nfse/abrasf/provedor.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/ler_xml.h"

namespace nfse {

using fiscal::TFiscalXmlNode;
using fiscal::XmlEscape;
using mensagens::Elemento;

void TFiscalNFSeProviderABRASF::AjustarPadroes() {
  TFiscalNFSeProvider::AjustarPadroes();
  FpFormatoDataRecebimento = FpFormatoDataEmissao = FpFormatoDataHora = fiscal::tcDatHor;
  FConfigGeral.Layout = loABRASF;
}

void TFiscalNFSeProviderABRASF::DefinirVersaoLayout(const std::string& nameSpace, const std::string& versao) {
  AtribuirNameSpace(nameSpace);
  FConfigWebServices.VersaoDados = versao;
  FConfigWebServices.VersaoAtrib = versao;
  FConfigMsgDados.DadosCabecalho = MontarCabecalho("");
}

void TFiscalNFSeProviderABRASF::NaoOferecido() {
  SetStatus(stNFSeIdle);
  throw fiscal::EFiscalDFeException("Serviço não implementado para este provedor.");
}

void TFiscalNFSeProviderABRASF::MontarConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse&) { NaoOferecido(); }

void TFiscalNFSeProviderABRASF::MontarConsultaSituacao(TNFSeConsultaSituacaoResponse&) { NaoOferecido(); }
void TFiscalNFSeProviderABRASF::ComporMsgConsultaSituacao(TNFSeConsultaSituacaoResponse&, TNFSeParamsResponse&) {
  throw fiscal::EFiscalDFeException("Serviço não implementado para este provedor.");
}
void TFiscalNFSeProviderABRASF::LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse&) {
  throw fiscal::EFiscalDFeException("Serviço não implementado para este provedor.");
}

void TFiscalNFSeProviderABRASF::MontarSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  AdicionarErro(R, Cod001, Desc001);
  NaoOferecido();
}
void TFiscalNFSeProviderABRASF::ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse&, TNFSeParamsResponse&) {
  throw fiscal::EFiscalDFeException("Serviço não implementado para este provedor.");
}
void TFiscalNFSeProviderABRASF::LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse&) {
  throw fiscal::EFiscalDFeException("Serviço não implementado para este provedor.");
}

TNFSeParamsResponse TFiscalNFSeProviderABRASF::ParametrosMensagem(const TDocElement& elemento) {
  TNFSeParamsResponse P;
  MontarNameSpaces(elemento, elemento.xmlns, P.NameSpace, P.Prefixo, P.Prefixo2);
  P.TagEnvio = elemento.DocElemento;
  return P;
}

// ------------------------------------------------------------------------------ query by RPS

void TFiscalNFSeProviderABRASF::MontarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  if (R.NumeroRps.empty()) return AdicionarErro(R, Cod102, Desc102);
  TNFSeParamsResponse P = ParametrosMensagem(FConfigMsgDados.ConsultarNFSeRps);
  ComporMsgConsultaNFSeporRps(R, P);
}

void TFiscalNFSeProviderABRASF::ComporMsgConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R,
                                                           TNFSeParamsResponse& P) {
  const std::string& p = P.Prefixo;
  const std::string& p2 = P.Prefixo2;
  R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" +
                   Elemento(p, "IdentificacaoRps",
                            Elemento(p2, "Numero", XmlEscape(R.NumeroRps)) + Elemento(p2, "Serie", XmlEscape(R.SerieRps)) +
                                Elemento(p2, "Tipo", XmlEscape(R.TipoRps))) +
                   Elemento(p, "Prestador", IdentificacaoPrestador(p2)) + "</" + p + P.TagEnvio + ">";
}

// ------------------------------------------------------------------------------ emission and replies

std::string TFiscalNFSeProviderABRASF::MensagemLote(const TNFSeEmiteResponse& R, const TNFSeParamsResponse& P,
                                                    const std::string& emitente) const {
  const std::string& p = P.Prefixo;
  const std::string& p2 = P.Prefixo2;
  const int n = FAOwner->NotasFiscais().Count();
  return "<" + p + P.TagEnvio + P.NameSpace + "><" + p + "LoteRps" + P.NameSpace2 + P.IdAttr + P.Versao + ">" +
         Elemento(p2, "NumeroLote", XmlEscape(R.NumeroLote)) + emitente + Elemento(p2, "QuantidadeRps", std::to_string(n)) +
         Elemento(p2, "ListaRps", P.Xml) + "</" + p + "LoteRps></" + p + P.TagEnvio + ">";
}

void TFiscalNFSeProviderABRASF::RegistrarNfse(TNFSeWebserviceResponse& R, const TFiscalXmlNode& comp,
                                              const std::string& numero, const std::string& codigo,
                                              const std::string& numRps, const std::string& serieRps,
                                              fiscal::TDateTime data) {
  auto& resumo = R.Resumos.New();
  resumo.NumeroNota = numero;
  resumo.Data = data;
  resumo.CodigoVerificacao = codigo;
  resumo.NumeroRps = numRps;
  resumo.SerieRps = serieRps;
  R.NumeroNota = numero;
  R.CodigoVerificacao = codigo;
  R.NumeroRps = numRps;
  R.SerieRps = serieRps;
  auto& notas = FAOwner->NotasFiscais();
  TNotaFiscal* nota = mensagens::NumeroPositivo(numRps) ? notas.FindByRps(numRps) : notas.FindByNFSe(numero);
  nota = AnexarXmlNfse(nota, comp.OuterXml());
  if (nota) {
    GravarXmlNfse(*nota);
    resumo.NomeArq = nota->NomeArq;
  }
}

void TFiscalNFSeProviderABRASF::LerIdentificacaoNfse(const TFiscalXmlNode& id, TIdentificacaoNfse& destino,
                                                     bool cpfCnpj) {
  destino.Numero = TNFSeRClass::Texto(id, "Numero");
  TFiscalXmlNode doc = cpfCnpj ? id.FindAnyNs("CpfCnpj") : TFiscalXmlNode();
  if (doc) {
    destino.Cnpj = TNFSeRClass::Texto(doc, "Cnpj");
    if (destino.Cnpj.empty()) destino.Cnpj = TNFSeRClass::Texto(doc, "Cpf");
  } else {
    destino.Cnpj = TNFSeRClass::Texto(id, "Cnpj");
  }
  destino.InscricaoMunicipal = TNFSeRClass::Texto(id, "InscricaoMunicipal");
  destino.CodigoMunicipio = TNFSeRClass::Texto(id, "CodigoMunicipio");
}

}  // namespace nfse
