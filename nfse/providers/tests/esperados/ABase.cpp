// The expected rows of ABase, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kSiteABase = "http://nfse.abase.com.br";
const std::string kNsABase = kSiteABase + "/nfse.xsd";

// The escaped pair with every element in "nfs", declared in the operation element; the action the
// service namespace, "/" and the element's name; header version 2.01 in the platform's namespace.
TOperacaoEsperada OperacaoABase(const std::string& url, const std::string& acao, const std::string& mensagem,
                                size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kSiteABase + "/" + acao,
          "",
          "",
          "<nfs:" + acao + " xmlns:nfs=\"" + kSiteABase + "\"><nfs:nfseCabecMsg>" +
              Escapado("<cabecalho versao=\"2.01\" xmlns=\"" + kNsABase + "\"><versaoDados>2.01</versaoDados></cabecalho>") +
              "</nfs:nfseCabecMsg><nfs:nfseDadosMsg>{MSG:esc}</nfs:nfseDadosMsg></nfs:" + acao + ">",
          mensagem,
          assinaturas};
}

std::string RespostaABase(const std::string& acao) {
  return adaptadortest::Soap11("<" + acao + "Response xmlns=\"" + kSiteABase + "\"><" + acao + "Result>{DOC:esc}</" +
                               acao + "Result></" + acao + "Response>");
}

TLinhaEsperada ABase() {
  TLinhaEsperada l;
  l.Plataforma = "ABase";
  l.Versao = "2.01";
  l.Classe = "ABase201";
  l.Schemas = {"ABase", {}};
  // The asynchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoABase("/Recepcionar", "RecepcionarLoteRps",
                            "<EnviarLoteRpsEnvio xmlns=\"" + kNsABase + "\"><LoteRps Id=\"Lote_42\" versao=\"2.01\">", 2);
  l.Consulta = OperacaoABase("/ConsultarNFSeRps", "ConsultaNfseRps",
                             "<ConsultarNfseRpsEnvio xmlns=\"" + kNsABase + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaoABase("/CancelarNFSe", "CancelaNfse", CancelamentoV2(kNsABase), 1);
  l.Escrita = EscritaV2();
  l.Resposta.Modelo = RespostaABase("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = RespostaV2("EnviarLoteRpsResposta", kNsABase,
                                  "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>P42</Protocolo>");
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsABase);
  // The query's NFS-e with its RPS identification directly inside InfNfse, CompNfse under the root.
  l.RespostaConsulta = {
      RespostaABase("ConsultaNfseRps"),
      RespostaV2("ConsultarNfseRpsResposta", kNsABase,
                 "<CompNfse><Nfse versao=\"2.01\"><InfNfse><Numero>901</Numero><CodigoVerificacao>CV901"
                 "</CodigoVerificacao><DataEmissao>2024-05-13T12:35:00</DataEmissao><IdentificacaoRps><Numero>1"
                 "</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps></InfNfse></Nfse></CompNfse>")};
  l.RespostaCancelamento = {RespostaABase("CancelaNfse"), CancelamentoRespostaV2(kNsABase)};
  // The batch query, unsigned, read by the ABRASF version 2 reader.
  OperacoesV2(
      l, kNsABase, {TOperacaoLinha::Lote},
      [](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoABase(UrlV2(o), "ConsultaLoteRps", "<" + raiz + " xmlns=\"" + kNsABase + "\">" + resto, 0);
      },
      [](TOperacaoLinha) { return RespostaABase("ConsultaLoteRps"); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasABase() { return {ABase()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasABase)
