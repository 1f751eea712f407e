// The expected rows of Etherium, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kTempuriEtherium = "http://tempuri.org/";
// The configured service namespace of the test municipality (2.04).
const std::string kNsServicoEtherium = "http://etherium.example/ws/nfse";

// 2.03: the escaped pair in unprefixed operation elements; the placeholder namespace is the envelope's
// default namespace, the action's base and the header's namespace.
TOperacaoEsperada OperacaoEtherium203(const std::string& url, const std::string& nome, const std::string& mensagem,
                                      size_t assinaturas) {
  const std::string cabecalho = Escapado("<cabecalho versao=\"2.03\" xmlns=\"" + kTempuriEtherium +
                                         "\"><versaoDados>2.03</versaoDados></cabecalho>");
  return {url, "text/xml; charset=utf-8", true, kTempuriEtherium + nome, "xmlns=\"" + kTempuriEtherium + "\"", "",
          "<" + nome + "><nfseCabecMsg>" + cabecalho + "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></" +
              nome + ">",
          mensagem, assinaturas};
}

std::string RespostaEtherium203(const std::string& nome) {
  return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kTempuriEtherium + "\"><" + nome + "Result>{DOC:esc}</" +
                               nome + "Result></" + nome + "Response>");
}

TLinhaEsperada Etherium203() {
  TLinhaEsperada l;
  l.Plataforma = "Etherium";
  l.Versao = "2.03";
  l.Classe = "Etherium203";
  l.Schemas = {"abrasf-v2/2.03", {}};
  // Synchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoEtherium203("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.03"), 2);
  l.Consulta = OperacaoEtherium203("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoEtherium203("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The item with its mask, the rate with two decimals.
  l.Escrita = EscritaV2("14.01");
  l.Escrita.push_back({"Valores/Aliquota", "5.00"});
  // The synchronous batch answered under the asynchronous batch's root; reply dates month first.
  l.Resposta.Modelo = RespostaEtherium203("RecepcionarLoteRpsSincrono");
  std::string sucesso = SucessoV2("EnviarLoteRpsResposta", kNsV2);
  fiscal::ReplaceAll(sucesso, "<DataRecebimento>2024-05-13T12:31:00", "<DataRecebimento>05/13/2024");
  l.Resposta.Sucesso = sucesso;
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsV2);
  l.RespostaConsulta = {RespostaEtherium203("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  std::string cancelamento = CancelamentoRespostaV2(kNsV2);
  fiscal::ReplaceAll(cancelamento, "<DataHora>2024-05-13T12:40:00", "<DataHora>05/13/2024");
  l.RespostaCancelamento = {RespostaEtherium203("CancelarNfse"), cancelamento};
  // The batch, the range query (by number and period alike) and the substitution, which signs its
  // cancellation request and its RPS. The range query's reply tag is the operation's own name: the
  // result element holds the list of NFS-e itself.
  OperacoesV2Uniformes(l, kNsV2, OperacaoEtherium203, RespostaEtherium203, 2, 0, "ConsultarNfsePorFaixa",
                       {TOperacaoLinha::Lote, TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo,
                        TOperacaoLinha::Substituicao});
  for (auto& [o, x] : l.Operacoes)
    if (x.Resposta.Documento.rfind("<ConsultarNfseFaixaResposta", 0) == 0)
      x.Resposta.Documento = ConteudoDaRaiz(x.Resposta.Documento);
  return l;
}

// 2.04: the escaped message in "xml" inside the ws: operation element; ws declared on the envelope
// for the configured namespace, which with "#" is the action's base.
TOperacaoEsperada OperacaoEtherium204(const std::string& url, const std::string& nome, const std::string& mensagem,
                                      size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kNsServicoEtherium + "#" + nome,
          "xmlns:ws=\"" + kNsServicoEtherium + "\"", "", "<ws:" + nome + "><xml>{MSG:esc}</xml></ws:" + nome + ">",
          mensagem, assinaturas};
}

std::string RespostaEtherium204(const std::string& nome) {
  return adaptadortest::Soap11("<ws:" + nome + "Response xmlns:ws=\"" + kNsServicoEtherium + "\"><" + nome +
                               "Result>{DOC:esc}</" + nome + "Result></ws:" + nome + "Response>");
}

TLinhaEsperada Etherium204() {
  TLinhaEsperada l;
  l.Plataforma = "Etherium";
  l.Versao = "2.04";
  l.Classe = "Etherium204";
  l.Extras = "HomNameSpace=" + kNsServicoEtherium + "\r\n";
  l.Schemas = {"abrasf-v2/2.04", {}};
  // Synchronous batch with the provider group: each RPS and the batch signed.
  l.Emissao = OperacaoEtherium204("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.04"), 2);
  l.Consulta = OperacaoEtherium204("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoEtherium204("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The taker in TomadorServico with its Cep, without country; the rate always, two decimals.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"},
                                     {"TomadorServico/Endereco/Cep"},
                                     {"TomadorServico/Endereco/CodigoPais", std::nullopt, false},
                                     {"LoteRps/Prestador"}});
  l.Resposta.Modelo = RespostaEtherium204("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaEtherium204("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaEtherium204("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, the range query named "ConsultarNfseFaixa"; the substitution signs
  // its cancellation request and itself.
  OperacoesV2Uniformes(l, kNsV2, OperacaoEtherium204, RespostaEtherium204, 2, 0, "ConsultarNfseFaixa");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasEtherium() { return {Etherium203(), Etherium204()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasEtherium)
