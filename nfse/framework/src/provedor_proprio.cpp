#include "nfse/provedor_proprio.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"

namespace nfse {

namespace {

std::string DeclaracaoNs(const std::string& uri, const std::string& prefixo) {
  return " xmlns" + (prefixo.empty() ? std::string() : ":" + prefixo) + "=\"" + uri + "\"";
}

}  // namespace

void TFiscalNFSeProviderProprio::AjustarPadroes() {
  TFiscalNFSeProvider::AjustarPadroes();
  FConfigGeral.Layout = loProprio;
}

void TFiscalNFSeProviderProprio::NaoImplementado() {
  SetStatus(stNFSeIdle);
  throw fiscal::EFiscalDFeException("Serviço não implementado para este provedor.");
}

void TFiscalNFSeProviderProprio::MontarNameSpaces(const TDocElement& E, const std::string& nsReferencia,
                                                  std::string& NS, std::string& Pf, std::string& PfTS) const {
  const auto& m = FConfigMsgDados;
  NS.clear();
  Pf.clear();
  PfTS.clear();
  if (!E.xmlns.empty()) {
    if (!m.Prefixo.empty()) {
      NS = DeclaracaoNs(E.xmlns, m.Prefixo);
      Pf = m.Prefixo + ":";
    } else {
      NS = DeclaracaoNs(E.xmlns, "");
    }
  }
  if (!m.XmlRps.xmlns.empty()) {
    if (m.XmlRps.xmlns != nsReferencia && (!m.Prefixo.empty() || !m.PrefixoTS.empty())) {
      if (!m.PrefixoTS.empty()) {
        NS += DeclaracaoNs(m.XmlRps.xmlns, m.PrefixoTS);
        PfTS = m.PrefixoTS + ":";
      } else {
        NS += DeclaracaoNs(m.XmlRps.xmlns, "");
      }
    } else if (!m.PrefixoTS.empty()) {
      PfTS = m.PrefixoTS + ":";
    }
  }
}

bool TFiscalNFSeProviderProprio::PrepararRps(TNotaFiscal& nota, bool assinar, const std::string& PfTS,
                                             TNFSeWebserviceResponse& R, std::string& texto) {
  nota.GerarXML();
  nota.XmlRps = ConverterParaUTF8(nota.XmlRps);
  nota.XmlRps = TrocarQuebraLinha(nota.XmlRps, "");
  if (assinar) {
    const std::string idAttr = FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID";
    try {
      nota.XmlRps = Assinar(nota.XmlRps, PfTS + FConfigMsgDados.XmlRps.DocElemento,
                            FConfigMsgDados.XmlRps.InfElemento, idAttr);
    } catch (const std::exception& E) {
      // A signing failure is a coded error like any other: nothing is sent.
      AdicionarErro(R, Cod801, std::string(Desc801) + E.what());
      return false;
    }
  }
  GravarXmlRps(nota);
  texto = AjustarTagRps(fiscal::RemoveXmlDeclaration(nota.XmlRps));
  return true;
}

void TFiscalNFSeProviderProprio::MontarEmissao(TNFSeEmiteResponse& R) {
  auto& notas = FiscalNFSe().NotasFiscais();
  const int n = notas.Count();
  if (n == 0) AdicionarErro(R, Cod002, Desc002);
  if (n > R.MaxRps) AdicionarErro(R, Cod003, Desc003(R.MaxRps, n));
  if (n < R.MinRps && R.ModoEnvio != meUnitario) AdicionarErro(R, Cod005, Desc005(R.MinRps, n));
  if (R.Erros.Count() > 0) return;

  const auto& m = FConfigMsgDados;
  const TDocElement& E = R.ModoEnvio == meLoteSincrono ? m.LoteRpsSincrono
                         : R.ModoEnvio == meUnitario   ? m.GerarNFSe
                                                       : m.LoteRps;
  std::string NS, Pf, PfTS;
  MontarNameSpaces(E, m.LoteRps.xmlns, NS, Pf, PfTS);

  const bool assinar = (FConfigAssinar.Rps && (R.ModoEnvio == meLoteAssincrono || R.ModoEnvio == meLoteSincrono ||
                                               R.ModoEnvio == meTeste)) ||
                       (FConfigAssinar.RpsGerarNFSe && R.ModoEnvio == meUnitario);
  std::string lista;
  for (auto& nota : notas) {
    std::string texto;
    if (!PrepararRps(nota, assinar, PfTS, R, texto)) return;
    lista += texto;
  }

  TNFSeParamsResponse params;
  params.Xml = TrocarQuebraLinha(lista, "");
  params.TagEnvio = E.DocElemento;
  params.Prefixo = Pf;
  params.Prefixo2 = PfTS;
  params.NameSpace = NS;
  params.NameSpace2 = m.GerarNSLoteRps ? NS : "";
  params.IdAttr = AtributoIdLote(R.NumeroLote);
  if (!FConfigWebServices.AtribVerLote.empty())
    params.Versao = " " + FConfigWebServices.AtribVerLote + "=\"" + FConfigWebServices.VersaoDados + "\"";
  ComporMsgEmissao(R, params);
}

void TFiscalNFSeProviderProprio::MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe->tpConsulta) {
    case tcPorNumero:
      R.Metodo = tmConsultarNFSe;
      MontarConsultaNFSePorNumero(R);
      break;
    case tcPorFaixa:
    case tcPorPeriodo:
      R.Metodo = tmConsultarNFSePorFaixa;
      MontarConsultaNFSePorFaixa(R);
      break;
    case tcServicoPrestado:
      R.Metodo = tmConsultarNFSeServicoPrestado;
      MontarConsultaNFSeServicoPrestado(R);
      break;
    case tcServicoTomado:
      R.Metodo = tmConsultarNFSeServicoTomado;
      MontarConsultaNFSeServicoTomado(R);
      break;
    case tcPorChave:
      R.Metodo = tmConsultarNFSePorChave;
      MontarConsultaNFSePorChave(R);
      break;
    case tcPorCodigoVerificacao:
      R.Metodo = tmConsultarNFSe;
      AdicionarErro(R, Cod001, Desc001);
      break;
  }
}

void TFiscalNFSeProviderProprio::AssinarMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  if (R.InfConsultaNFSe->tpConsulta == tcPorChave)
    AssinarMsgConsultaNFSePorChave(R);
  else
    TFiscalNFSeProvider::AssinarMsgConsultaNFSe(R);
}

void TFiscalNFSeProviderProprio::AssinarMsgConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R) {
  AssinarMensagem(R, FConfigAssinar.ConsultarNFSePorChave, FConfigMsgDados.ConsultarNFSePorChave);
}

void TFiscalNFSeProviderProprio::LerRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe->tpConsulta) {
    case tcPorNumero: LerRetornoConsultaNFSePorNumero(R); break;
    case tcPorFaixa:
    case tcPorPeriodo: LerRetornoConsultaNFSePorFaixa(R); break;
    case tcServicoPrestado: LerRetornoConsultaNFSeServicoPrestado(R); break;
    case tcServicoTomado: LerRetornoConsultaNFSeServicoTomado(R); break;
    case tcPorChave: LerRetornoConsultaNFSePorChave(R); break;
    case tcPorCodigoVerificacao: break;
  }
}

void TFiscalNFSeProviderProprio::MontarSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  if (R.PedCanc.empty()) {
    AdicionarErro(R, Cod107, Desc107);
    return;
  }
  auto& notas = FiscalNFSe().NotasFiscais();
  const int n = notas.Count();
  if (n == 0) AdicionarErro(R, Cod002, Desc002);
  if (n > 1) AdicionarErro(R, Cod003, Desc003(1, n));
  if (R.Erros.Count() > 0) return;

  const auto& m = FConfigMsgDados;
  std::string NS, Pf, PfTS;
  MontarNameSpaces(m.SubstituirNFSe, m.SubstituirNFSe.xmlns, NS, Pf, PfTS);
  auto& nota = notas.First();
  std::string texto;
  if (!PrepararRps(nota, FConfigAssinar.RpsSubstituirNFSe, PfTS, R, texto)) return;

  TNFSeParamsResponse params;
  params.Xml = texto;
  params.TagEnvio = m.SubstituirNFSe.DocElemento;
  params.Prefixo = Pf;
  params.Prefixo2 = PfTS;
  params.NameSpace = NS;
  if (!FConfigGeral.Identificador.empty())
    params.IdAttr = " " + FConfigGeral.Identificador + "=\"Sub_" +
                    fiscal::OnlyNumber(nota.NFSe().IdentificacaoRps.Numero) + "\"";
  ComporMsgSubstituicao(R, params);
}

}  // namespace nfse
