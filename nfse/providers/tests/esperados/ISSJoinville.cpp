// The expected rows of ISSJoinville, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSJoinville

// The test municipality's homologation values: service namespace, action base (another address) and
// document namespace; and production values of its own.
const std::string kNsServicoJoinville = "http://homologacao.joinville.example/ws/";
const std::string kAcaoJoinville = "http://acoes.joinville.example/homologacao/";
const std::string kNsJoinville = "http://homologacao.joinville.example/nfse";
const std::string kExtrasJoinville = "HomNameSpace=" + kNsServicoJoinville + "\r\nHomSoapAction=" + kAcaoJoinville +
                                     "\r\nHomXMLNameSpace=" + kNsJoinville +
                                     "\r\nProNameSpace=http://joinville.example/ws/\r\nProSoapAction="
                                     "http://joinville.example/ws/\r\nProXMLNameSpace=http://joinville.example/nfse\r\n";

// The message alone is the Body; the envelope declares the service namespace as its default; the
// action is the base followed by the message's name.
TOperacaoEsperada OperacaoJoinville(const std::string& url, const std::string& nome, const std::string& mensagem,
                                    size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kAcaoJoinville + nome, "xmlns=\"" + kNsServicoJoinville + "\"", "",
          "{MSG}", mensagem, assinaturas};
}

TLinhaEsperada ISSJoinville() {
  TLinhaEsperada l;
  l.Plataforma = "ISSJoinville";
  l.Versao = "2.04";
  l.Classe = "ISSJoinville204";
  l.Extras = kExtrasJoinville;
  // The platform's schemas do not ship: not validated.
  l.Schemas = {};
  // Asynchronous batch carrying the provider group: each RPS and the batch signed.
  l.Emissao = OperacaoJoinville("/Recepcionar", "EnviarLoteRpsEnvio",
                                "<EnviarLoteRpsEnvio xmlns=\"" + kNsJoinville + "\"><LoteRps Id=\"Lote_42\" "
                                "versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador><CpfCnpj>",
                                2);
  l.Consulta = OperacaoJoinville("/ConsultarNFSeRps", "ConsultarNfseRpsEnvio",
                                 "<ConsultarNfseRpsEnvio xmlns=\"" + kNsJoinville + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaoJoinville("/CancelarNFSe", "CancelarNfseEnvio", CancelamentoV2(kNsJoinville), 1);
  // The taker in TomadorServico without a country code, the rate with two decimals, the item without
  // its leading zero, the RPS with its Id, line breaks as "\n".
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"TomadorServico/Endereco/CodigoPais", std::nullopt, false},
                                     {"Servico/CodigoPais", std::nullopt, false},
                                     {"Valores/Aliquota", "5.00"},
                                     {"Servico/Discriminacao", "Conserto de notebook & troca de tela\\nGarantia <90 dias>"}});
  // The reply document itself is the Body's content.
  l.Resposta.Modelo = adaptadortest::Soap11("{DOC}");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(kNsJoinville);
  l.Resposta.Erros = ErrosLoteV1(kNsJoinville);
  l.RespostaConsulta = {adaptadortest::Soap11("{DOC}"), ConsultaRpsV2(kNsJoinville)};
  l.RespostaCancelamento = {adaptadortest::Soap11("{DOC}"), CancelamentoRespostaV2(kNsJoinville)};
  // The batch query, unsigned. Its reply is read by the platform's own reader: the situation, and each
  // NFS-e of the list found by the RPS number directly under InfNfse (nothing into the response's own
  // number fields).
  OperacoesV2(
      l, kNsJoinville, {TOperacaoLinha::Lote},
      [](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoJoinville(UrlV2(o), raiz, "<" + raiz + " xmlns=\"" + kNsJoinville + "\">" + resto, 0);
      },
      [](TOperacaoLinha) { return adaptadortest::Soap11("{DOC}"); });
  TOutraOperacao& lote = l.Operacoes[TOperacaoLinha::Lote];
  lote.Resposta.Documento = RespostaV2(
      "ConsultarLoteRpsResposta", kNsJoinville,
      "<Situacao>4</Situacao><ListaNfse><CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"N901\"><Numero>901</Numero>"
      "<CodigoVerificacao>CV901</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao><NumeroRps>1"
      "</NumeroRps></InfNfse></Nfse></CompNfse></ListaNfse>");
  lote.Leitura = {{"Situacao", "4"}, {"Nota", "901"}, {"NotaCodigo", "CV901"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSJoinville() {
  return {ISSJoinville()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSJoinville)
