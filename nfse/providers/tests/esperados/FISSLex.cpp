// The expected rows of FISSLex, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ FISSLex

TLinhaEsperada FISSLex() {
  const std::string ns = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
  // "fiss:WS_<Op>.Execute" holding the inner element with the message (escaped, or as it stands);
  // fiss = "FISS-LEX" on the envelope; the platform's literal action.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& interno, const std::string& acao,
                const std::string& dados, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "FISS-LEXaction/" + acao + ".Execute",
                             "xmlns:fiss=\"FISS-LEX\"", "",
                             "<fiss:" + elemento + ".Execute><fiss:" + interno + ">" + dados + "</fiss:" + interno +
                                 "></fiss:" + elemento + ".Execute>",
                             msg, assinaturas};
  };
  // The replies inside the platform's lower-case wrapper: the batch and the cancellation escaped, the
  // queries' data as they stand in it.
  auto resposta = [](const std::string& elemento, const std::string& conteudo) {
    return adaptadortest::Soap11("<" + elemento + ".ExecuteResponse xmlns=\"FISS-LEX\">" + conteudo + "</" + elemento +
                                 ".ExecuteResponse>");
  };
  TLinhaEsperada l;
  l.Plataforma = "FISSLex";
  l.Versao = "1.00";
  l.Classe = "FISSLex";
  l.IdAssinatura = "id";
  l.Schemas = {"abrasf-v1", {}};
  // The batch signed and escaped; the query's data without its ABRASF root, as they stand.
  l.Emissao = op("/Recepcionar", "WS_RecepcionarLoteRps", "Enviarloterpsenvio", "AWS_RECEPCIONARLOTERPS", "{MSG:esc}",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps id=\"Lote_42\"><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "WS_ConsultaNfsePorRps", "Consultarnfserpsenvio", "AWS_CONSULTANFSEPORRPS", "{MSG}",
                  "<IdentificacaoRps><Numero>1</Numero>", 0);
  l.Cancelamento = op("/CancelarNFSe", "WS_CancelarNfse", "Cancelarnfseenvio", "AWS_CANCELARNFSE", "{MSG:esc}",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento id=\"Canc_1122233300018112345678901\">",
                      0);
  l.Resposta.Modelo = resposta("WS_RecepcionarLoteRps", "<Enviarloterpsresposta>{DOC:esc}</Enviarloterpsresposta>");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(ns);
  l.Resposta.Erros = ErrosLoteV1(ns);
  l.RespostaConsulta = {
      resposta("WS_ConsultaNfsePorRps", "{DOC}"),
      "<Consultarnfserpsresposta><CompNfse><Nfse><InfNfse Id=\"N901\"><Numero>901</Numero><CodigoVerificacao>CV901"
      "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao><IdentificacaoRps><Numero>1</Numero><Serie>A1"
      "</Serie><Tipo>1</Tipo></IdentificacaoRps></InfNfse></Nfse></CompNfse></Consultarnfserpsresposta>"};
  l.RespostaCancelamento = {resposta("WS_CancelarNfse", "<Cancelarnfseresposta>{DOC:esc}</Cancelarnfseresposta>"),
                            CancelamentoRespostaV1(ns)};
  // The batch situation, the batch and the NFS-e query (by number or period): unsigned, their data
  // without the ABRASF root, as they stand; the replies' data in the platform's lower-case elements.
  struct Outra {
    const char *elemento, *interno, *acao, *resposta;
  };
  auto outra = [](TOperacaoLinha o) -> Outra {
    switch (o) {
      case TOperacaoLinha::Situacao:
        return {"WS_ConsultarSituacaoLoteRps", "Consultarsituacaoloterpsenvio", "AWS_CONSULTARSITUACAOLOTERPS",
                "Consultarsituacaoloterpsresposta"};
      case TOperacaoLinha::Lote:
        return {"WS_ConsultaLoteRps", "Consultarloterpsenvio", "AWS_CONSULTALOTERPS", "Consultarloterpsresposta"};
      default: return {"WS_ConsultaNfse", "Consultarnfseenvio", "AWS_CONSULTANFSE", "Consultarnfseresposta"};
    }
  };
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string&, const std::string& resto) {
        const Outra x = outra(o);
        return op(UrlV1(o), x.elemento, x.interno, x.acao, "{MSG}", resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(outra(o).elemento, "{DOC}"); });
  const std::string lista = "<ListaNfse><CompNfse><Nfse><InfNfse Id=\"N901\"><Numero>901</Numero><CodigoVerificacao>CV901"
                            "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao><IdentificacaoRps><Numero>1"
                            "</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps></InfNfse></Nfse></CompNfse></ListaNfse>";
  for (auto& [o, x] : l.Operacoes) {
    const std::string r = outra(o).resposta;
    x.Resposta.Documento = "<" + r + ">" +
                           (o == TOperacaoLinha::Situacao ? "<NumeroLote>42</NumeroLote><Situacao>4</Situacao>" : lista) +
                           "</" + r + ">";
  }
  // The NFS-e query only attaches the NFS-e to the list (no response field is read).
  for (const auto o : {TOperacaoLinha::Numero, TOperacaoLinha::Periodo})
    l.Operacoes[o].Leitura = {{"Nota", "901"}, {"NotaCodigo", "CV901"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasFISSLex() {
  return {FISSLex()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasFISSLex)
