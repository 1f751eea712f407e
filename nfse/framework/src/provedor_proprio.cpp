#include "nfse/provedor_proprio.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/respostas.h"

namespace nfse {

void TFiscalNFSeProviderProprio::AjustarPadroes() {
  TFiscalNFSeProvider::AjustarPadroes();
  FConfigGeral.Layout = loProprio;
}

void TFiscalNFSeProviderProprio::NaoImplementado() {
  SetStatus(stNFSeIdle);
  throw fiscal::EFiscalDFeException("Serviço não implementado para este provedor.");
}

void TFiscalNFSeProviderProprio::MontarEmissao(TNFSeEmiteResponse& R) {
  if (!ChecarQuantidadeRps(R)) return;
  TNFSeParamsResponse params;
  if (!MontarLote(R, params)) return;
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
