// The expected rows of DataSmart, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ DataSmart

// The service namespace the test municipality configures for homologation (it ends in "/").
const std::string kNsDataSmart = "http://datasmart.example/ws/";

// SOAP 1.1 in the RPC-encoded style: "dat:<Op>" refers to the element with id 1, "nfse:<Envio>", which
// holds the escaped pair and then the user data; in homologation the municipality's name is the
// platform's demonstration base (whatever AliasCidade says). The envelope declares dat (the service)
// and nfse (the ABRASF documents); the action is the service namespace followed by the operation's name.
TOperacaoEsperada OperacaoDataSmart(const std::string& url, const std::string& operacao, const std::string& envio,
                                    const std::string& mensagem) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kNsDataSmart + operacao,
          "xmlns:dat=\"" + kNsDataSmart + "\" xmlns:nfse=\"" + kNsV2 + "\"",
          "",
          "<dat:" + operacao + "><parameters href=\"#1\"/></dat:" + operacao + "><nfse:" + envio +
              " id=\"1\"><nfseCabecMsg>" + CabecalhoEscapado("2.02") +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg><Username>{USER}</Username><Password>{PASS}"
              "</Password><Prefeitura>BANCO_DEMONSTRACAO</Prefeitura></nfse:" + envio + ">",
          mensagem,
          0};
}

// The reply document escaped in "return" inside the operation's response; the document's root holds
// the NFS-e (or the platform's own groups) directly.
std::string RespostaDataSmart(const std::string& operacao) {
  return adaptadortest::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"" + kNsDataSmart + "\"><return>{DOC:esc}"
                               "</return></ns1:" + operacao + "Response>");
}
std::string Documento(const std::string& conteudo) { return "<outputXML>" + conteudo + "</outputXML>"; }

TLinhaEsperada DataSmart() {
  TLinhaEsperada l;
  l.Plataforma = "DataSmart";
  l.Versao = "2.02";
  l.Classe = "DataSmart202";
  l.Params = "AliasCidade:CidadeTeste";
  l.Extras = "HomNameSpace=" + kNsDataSmart + "\r\n";
  l.Schemas = {"abrasf-v2/2.02", {{"nfse_v2_02.xsd", "nfse.xsd"}}};
  // One RPS at a time; nothing signed.
  l.Emissao = OperacaoDataSmart("/GerarNFSe", "GerarNfse", "GerarNfseEnvio", "<GerarNfseEnvio xmlns=\"" + kNsV2 + "\"><Rps>");
  l.Consulta = OperacaoDataSmart("/ConsultarNFSeRps", "ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio", kConsultaRpsV2);
  l.Cancelamento = OperacaoDataSmart("/CancelarNFSe", "CancelarNfse", "CancelarNfseEnvio", CancelamentoV2(kNsV2, false));
  // No municipal taxation code; no Id on the declaration.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"CodigoTributacaoMunicipio", std::nullopt, false});
  l.Resposta.Modelo = RespostaDataSmart("GerarNfse");
  l.Resposta.Sucesso = Documento(adaptadortest::CompNfseV2("901", "1", kNsV2));
  // The platform's messages come in a gerarNfseResponse group, whatever the operation.
  l.Resposta.Erros = Documento("<gerarNfseResponse>" + ErrosV2("GerarNfseResposta", kNsV2) + "</gerarNfseResponse>");
  l.RespostaConsulta = {RespostaDataSmart("ConsultarNfsePorRps"), Documento(adaptadortest::CompNfseV2("901", "1", kNsV2))};
  l.RespostaCancelamento = {RespostaDataSmart("CancelarNfse"),
                            Documento("<cancelarNfseResponse>" + CancelamentoRespostaV2(kNsV2) + "</cancelarNfseResponse>")};
  // The range query (by number and period alike), unsigned. Its reply path goes on to the platform's
  // message group: a reply without it is read from the result element, whose NFS-e go to the invoices
  // of the list only.
  OperacoesV2(
      l, kNsV2, {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo},
      [](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoDataSmart(UrlV2(o), "ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio",
                                 "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto);
      },
      [](TOperacaoLinha) { return RespostaDataSmart("ConsultarNfseFaixa"); });
  for (auto& [o, x] : l.Operacoes) {
    x.Resposta.Documento = adaptadortest::CompNfseV2("901", "1", kNsV2);
    x.Leitura = {{"Nota", "901"}, {"NotaCodigo", "CV901"}};
  }
  // The message group comes beside the NFS-e in the range query's result.
  l.Operacoes[TOperacaoLinha::Numero].Resposta.Erros = "<gerarNfseResponse>" + ErrosV2("GerarNfseResposta", kNsV2) +
                                                       "</gerarNfseResponse>";
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasDataSmart() { return {DataSmart()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasDataSmart)
