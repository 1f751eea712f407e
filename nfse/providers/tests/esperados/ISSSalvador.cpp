// The expected rows of ISSSalvador, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSSalvador

TLinhaEsperada ISSSalvador() {
  const std::string tem = "http://tempuri.org/";
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // "tem:<Op>" holding the parameter element with the message in CDATA; tem declared on the envelope;
  // no header text; the action is the namespace and the operation's interface path.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& parametro,
                const std::string& caminho, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, tem + caminho, "xmlns:tem=\"" + tem + "\"", "",
                             "<tem:" + elemento + "><tem:" + parametro + ">{MSG:cdata}</tem:" + parametro + "></tem:" +
                                 elemento + ">",
                             msg, assinaturas};
  };
  // The reply document escaped in "<Op>Result".
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<" + elemento + "Response xmlns=\"" + tem + "\"><" + elemento + "Result>{DOC:esc}</" +
                                 elemento + "Result></" + elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSSalvador";
  l.Versao = "1.00";
  l.Classe = "ISSSalvador";
  l.IdAssinatura = "id";
  l.Schemas = {"abrasf-v1", {}};
  // The batch and its RPS signed; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "EnviarLoteRPS", "loteXML", "IEnvioLoteRPS/EnviarLoteRPS",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfseRPS", "consultaxml", "IConsultaNfseRPS/ConsultarNfseRPS",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  // No cancellation service: nothing is sent.
  l.Cancelamento = {};
  // The item as digits, the rate as a fraction, whole values without decimals, the withholdings and
  // discounts always written.
  l.Escrita = {{"ItemListaServico", "1401"},          {"Valores/Aliquota", "0.0500"},
               {"Valores/ValorServicos", "1250.50"},  {"Valores/ValorDeducoes", "0"},
               {"Valores/ValorIssRetido", "0"},       {"Valores/DescontoCondicionado", "0"}};
  l.Resposta.Modelo = resposta("EnviarLoteRPS");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = "<?xml version=\"1.0\" encoding=\"utf-8\"?><EnviarLoteRpsResposta xmlns=\"" + ns +
                       "\"><NumeroLote>42</NumeroLote><DataRecebimento>13/05/2024</DataRecebimento>"
                       "<Protocolo>P42</Protocolo></EnviarLoteRpsResposta>";
  l.Resposta.Erros = ErrosLoteV1(ns);
  l.RespostaConsulta = {resposta("ConsultarNfseRPS"), ConsultaRpsV1(ns)};
  // The batch situation, the batch and the NFS-e query (by number or period): unsigned, each in its
  // interface's parameter.
  struct Outra {
    const char *elemento, *parametro, *caminho;
  };
  auto outra = [](TOperacaoLinha o) -> Outra {
    switch (o) {
      case TOperacaoLinha::Situacao:
        return {"ConsultarSituacaoLoteRPS", "loteXML", "IConsultaSituacaoLoteRPS/ConsultarSituacaoLoteRPS"};
      case TOperacaoLinha::Lote: return {"ConsultarLoteRPS", "loteXML", "IConsultaLoteRPS/ConsultarLoteRPS"};
      default: return {"ConsultarNfse", "consultaxml", "IConsultaNfse/ConsultarNfse"};
    }
  };
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const Outra x = outra(o);
        return op(UrlV1(o), x.elemento, x.parametro, x.caminho, "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(outra(o).elemento); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSSalvador() {
  return {ISSSalvador()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSSalvador)
