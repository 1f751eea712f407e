// The expected rows of Tinus (layout 1.00) and Tinus102 (layout 1.02), from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Tinus

// The operation's result element is the reply document's root (the document's content in
// "<Op>Result", inside "<Op>Response").
std::string ComoResultado(std::string documento, const std::string& raiz, const std::string& palavra) {
  fiscal::ReplaceAll(documento, "<" + raiz, "<" + palavra + "Result");
  fiscal::ReplaceAll(documento, "</" + raiz + ">", "</" + palavra + "Result>");
  return documento;
}

// What both layouts share: "tin:<Op>" holding the message as it stands, tin declared on the envelope
// with `ns`, the action `acao` + "/WSNFSE.<Op>.<Op>", the reply in "<Op>Result".
TLinhaEsperada LinhaTinus(const std::string& versao, const std::string& classe, const std::string& ns,
                          const std::string& acao, const std::string& nsMensagem, const std::string& id,
                          const std::string& raizLote, const std::string& raizConsulta, const std::string& raizCancelamento) {
  auto op = [&](const std::string& url, const std::string& palavra, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, acao + "/WSNFSE." + palavra + "." + palavra,
                             "xmlns:tin=\"" + ns + "\"", "", "<tin:" + palavra + ">{MSG}</tin:" + palavra + ">", msg,
                             assinaturas};
  };
  auto resposta = [&](const std::string& palavra) {
    return adaptadortest::Soap11("<" + palavra + "Response xmlns=\"" + ns + "\">{DOC}</" + palavra + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "Tinus";
  l.Versao = versao;
  l.Classe = classe;
  l.IdAssinatura = id;
  // The RPS, the batch and the cancellation signed.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<" + raizLote + " xmlns=\"" + nsMensagem + "\"><LoteRps " + id + "=\"Lote_42\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                  "<" + raizConsulta + " xmlns=\"" + nsMensagem + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<" + raizCancelamento + " xmlns=\"" + nsMensagem + "\"><Pedido><InfPedidoCancelamento " + id +
                          "=\"Canc_1122233300018112345678901\">",
                      1);
  // The rate as a fraction (written when filled); the ISS value always written.
  l.Escrita = {{"Valores/Aliquota", "0.0500"}, {"Valores/ValorIss", "62.53"}};
  const std::string nsResposta = nsMensagem;
  l.Resposta.Modelo = resposta("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = ComoResultado(SucessoLoteV1(nsResposta), "EnviarLoteRpsResposta", "RecepcionarLoteRps");
  l.Resposta.Erros = ComoResultado(ErrosLoteV1(nsResposta), "EnviarLoteRpsResposta", "RecepcionarLoteRps");
  l.RespostaConsulta = {resposta("ConsultarNfsePorRps"),
                        ComoResultado(ConsultaRpsV1(nsResposta), "ConsultarNfseRpsResposta", "ConsultarNfsePorRps")};
  l.RespostaCancelamento = {resposta("CancelarNfse"),
                            ComoResultado(CancelamentoRespostaV1(nsResposta), "CancelarNfseResposta", "CancelarNfse")};
  // The batch situation, the batch and the NFS-e query (by number or period): unsigned, their roots
  // renamed as the batch's.
  OperacoesV1(
      l, nsResposta, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), NomeV1(o), "<" + (raizLote == "Arg" ? raizLote : raiz) + " xmlns=\"" + nsMensagem + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  for (auto& [o, x] : l.Operacoes) {
    std::string& d = x.Resposta.Documento;
    d = ComoResultado(d, d.substr(1, d.find(' ') - 1), NomeV1(o));
  }
  return l;
}

// Layout 1.00 in homologation: the envelope declares the homologation address; after validation the
// messages name the homologation host and their root is "Arg"; the action keeps the production address.
TLinhaEsperada Tinus() {
  TLinhaEsperada l = LinhaTinus("1.00", "Tinus", "http://www2.tinus.com.br", "http://www.tinus.com.br",
                                "http://www2.tinus.com.br", "id", "Arg", "Arg", "Arg");
  l.Schemas = {"Tinus", {{"nfsetempuri.xsd", "nfsetinus.xsd"}}};
  // Signed before the rewrite: checked as they were signed.
  l.Assinados = [](const std::string& mensagem) {
    std::string s = mensagem;
    fiscal::ReplaceAll(s, "www2.tinus.com.br", "www.tinus.com.br");
    const std::string raiz = s.find("<LoteRps") != std::string::npos ? "EnviarLoteRpsEnvio" : "CancelarNfseEnvio";
    fiscal::ReplaceAll(s, "<Arg", "<" + raiz);
    fiscal::ReplaceAll(s, "</Arg>", "</" + raiz + ">");
    return std::vector<std::string>{s};
  };
  return l;
}

// Layout 1.02: everything in the ABRASF version 2 namespace, Id attributes named "Id", no rewrite.
TLinhaEsperada Tinus102() {
  const std::string v2 = "http://www.abrasf.org.br/nfse.xsd";
  TLinhaEsperada l = LinhaTinus("1.02", "Tinus102", v2, v2, v2, "Id", "EnviarLoteRpsEnvio", "ConsultarNfseRpsEnvio",
                                "CancelarNfseEnvio");
  l.Schemas = {"", {}};  // ABRASF 1.00 messages in the version 2 namespace: no schema describes them
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasTinus() {
  return {Tinus(), Tinus102()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasTinus)
