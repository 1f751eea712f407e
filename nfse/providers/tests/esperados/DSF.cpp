// The expected rows of DSF, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The document namespace as the platform's 1.00 service reads it (one slash after the scheme).
const std::string kNsDSF = "http:/www.abrasf.org.br/nfse.xsd";

// 1.00 signs its messages in the usual form of the namespace: the signatures are checked so.
std::vector<std::string> AssinadosDSF(const std::string& mensagem) {
  std::string m = mensagem;
  fiscal::ReplaceAll(m, kNsDSF, kNsV2);
  return {m};
}

// 2.00 signs each RPS without namespace (as it is sent once the root loses its declaration) and the
// batch while the root still declared it: the batch's signature covers a form that is not sent, so
// the RPS signatures are the ones checked, each as it was signed.
std::vector<std::string> AssinadosDSF200(const std::string& mensagem) {
  std::vector<std::string> r;
  const std::string ini = "<Rps>", fim = "</Signature></Rps>";
  for (size_t a = 0; (a = mensagem.find(ini, a)) != std::string::npos;) {
    const size_t b = mensagem.find(fim, a);
    if (b == std::string::npos) break;
    r.push_back(mensagem.substr(a, b + fim.size() - a));
    a = b;
  }
  if (r.empty()) r.push_back(mensagem);
  return r;
}

// 1.00: the fixed header and the message each in CDATA, in arg0 and arg1 of the "...V3" operation;
// nfse declared on the envelope for the document namespace; empty action.
TOperacaoEsperada OperacaoDSF(const std::string& url, const std::string& nome, const std::string& mensagem,
                              size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:nfse=\"" + kNsV2 + "\"", "",
          "<nfse:" + nome + "><arg0><![CDATA[<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + kNsDSF +
              "\"><versaoDados>3</versaoDados></ns2:cabecalho>]]></arg0><arg1>{MSG:cdata}</arg1></nfse:" + nome + ">",
          mensagem, assinaturas};
}

TLinhaEsperada DSF() {
  TLinhaEsperada l;
  l.Plataforma = "DSF";
  l.Versao = "1.00";
  l.Classe = "DSF";
  l.Assinados = AssinadosDSF;
  l.Schemas = {};  // no published schema fits these messages
  // Asynchronous batch: the batch signed.
  l.Emissao = OperacaoDSF("/Recepcionar", "RecepcionarLoteRpsV3",
                          "<EnviarLoteRpsEnvio xmlns=\"" + kNsDSF + "\"><LoteRps Id=\"Lote_42\"", 1);
  l.Consulta = OperacaoDSF("/ConsultarNFSeRps", "ConsultarNfsePorRpsV3",
                           "<ConsultarNfseRpsEnvio xmlns=\"" + kNsDSF + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaoDSF("/CancelarNFSe", "CancelarNfseV3",
                               "<CancelarNfseEnvio xmlns=\"" + kNsDSF + "\"><Pedido><InfPedidoCancelamento", 1);
  // The rate and every tax value always written.
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Valores/Aliquota"},
               {"Valores/ValorPis", "0.00"},
               {"Valores/ValorCofins", "0.00"},
               {"Valores/ValorInss", "0.00"},
               {"Valores/ValorIr", "0.00"},
               {"Valores/ValorCsll", "0.00"},
               {"Valores/ValorIss", "62.53"}};
  RespostasLoteV1(
      l, kNsV2,
      [](const std::string& doc) {
        const std::string nome = doc.find("CancelarNfseResposta") != std::string::npos ? "CancelarNfseV3"
                                 : doc.find("ConsultarNfseRpsResposta") != std::string::npos
                                     ? "ConsultarNfsePorRpsV3"
                                     : "RecepcionarLoteRpsV3";
        return adaptadortest::Soap11("<ns2:" + nome + "Response xmlns:ns2=\"" + kNsV2 + "\"><return>{DOC:esc}</return></ns2:" +
                                     nome + "Response>");
      },
      "EnviarLoteRpsResposta", "ConsultarNfseRpsResposta", "CancelarNfseResposta");
  // The batch situation, the batch and the NFS-e query (by number or period): unsigned, "...V3" as the others.
  OperacoesV1(
      l, kNsV2, kOperacoesV1,
      [](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoDSF(UrlV1(o), NomeV1(o) + "V3", "<" + raiz + " xmlns=\"" + kNsDSF + "\">" + resto, 0);
      },
      [](TOperacaoLinha o) {
        return adaptadortest::Soap11("<ns2:" + NomeV1(o) + "V3Response xmlns:ns2=\"" + kNsV2 +
                                     "\"><return>{DOC:esc}</return></ns2:" + NomeV1(o) + "V3Response>");
      });
  return l;
}

// 2.00 and 2.03: the message as it stands in the "nfse:" operation element; nfse declared on the
// envelope for the ABRASF service namespace; empty action; the reply document in the response element.
TOperacaoEsperada OperacaoDSF200(const std::string& url, const std::string& nome, const std::string& mensagem,
                                 size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:nfse=\"" + kNsServico + "\"", "",
          "<nfse:" + nome + ">{MSG}</nfse:" + nome + ">", mensagem, assinaturas};
}

std::string RespostaDSF200(const std::string& nome) {
  return adaptadortest::Soap11("<ns2:" + nome + "Response xmlns:ns2=\"" + kNsServico + "\">{DOC}</ns2:" + nome +
                               "Response>");
}

void RespostasDSF200(TLinhaEsperada& l) {
  l.Resposta.Modelo = RespostaDSF200("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaDSF200("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaDSF200("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
}

// The further operations of 2.00 and 2.03: the root without its declaration, the range query's
// element "ConsultarNfseFaixa"; `consultas` and `substituicao` the signatures of each query and of the
// substitution.
void OperacoesDSF200(TLinhaEsperada& l, size_t consultas, size_t substituicao) {
  OperacoesV2Uniformes(l, "", OperacaoDSF200, RespostaDSF200, substituicao, consultas, "ConsultarNfseFaixa");
}

TLinhaEsperada DSF200() {
  TLinhaEsperada l;
  l.Plataforma = "DSF";
  l.Versao = "2.00";
  l.Classe = "DSF200";
  l.Assinados = AssinadosDSF200;
  l.Schemas = {"abrasf-v2/2.01", {}};
  // Synchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoDSF200("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                             "<EnviarLoteRpsSincronoEnvio><LoteRps Id=\"Lote_42\" versao=\"2.00\"><NumeroLote>42</NumeroLote>", 2);
  l.Consulta = OperacaoDSF200("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio><IdentificacaoRps>", 0);
  // Only the first declaration goes: the request's own stays.
  l.Cancelamento = OperacaoDSF200("/CancelarNFSe", "CancelarNfse",
                                  "<CancelarNfseEnvio><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\" "
                                  "xmlns=\"" + kNsV2 + "\"><IdentificacaoNfse>",
                                  0);
  // The rate with two decimals; the Rps declares no namespace.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  RespostasDSF200(l);
  // Nothing of them signed.
  OperacoesDSF200(l, 0, 0);
  return l;
}

TLinhaEsperada DSF203() {
  TLinhaEsperada l;
  l.Plataforma = "DSF";
  l.Versao = "2.03";
  l.Classe = "DSF203";
  l.Schemas = {};  // messages without namespace fit no published schema
  l.Emissao = OperacaoDSF200("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                             "<EnviarLoteRpsSincronoEnvio><LoteRps Id=\"Lote_42\" versao=\"2.03\"><NumeroLote>42</NumeroLote>", 2);
  // The query and the cancellation signed too.
  l.Consulta = OperacaoDSF200("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<ConsultarNfseRpsEnvio><IdentificacaoRps>", 1);
  l.Cancelamento = OperacaoDSF200("/CancelarNFSe", "CancelarNfse",
                                  "<CancelarNfseEnvio><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">"
                                  "<IdentificacaoNfse>",
                                  1);
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  RespostasDSF200(l);
  // Every query signed; the substitution signs its cancellation request and its RPS.
  OperacoesDSF200(l, 1, 2);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasDSF() { return {DSF(), DSF200(), DSF203()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasDSF)
