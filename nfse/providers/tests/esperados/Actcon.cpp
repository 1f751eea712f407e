// The expected rows of Actcon, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The test municipality's service namespace and configured SOAP action; its document namespace is
// the one of the platform's schema of each version (the schema ships in Schemas/NFSe/Actcon).
const std::string kNsServicoActcon = "http://actcon.example/webservice/servicos";
const std::string kAcaoActcon = "http://actcon.example/webservice/";
const std::string kNsActcon201 = "http://nfevaladares.portalfacil.com.br/homologacao/schema/nfse_v201.xsd";
const std::string kNsActcon202 = "http://nfejf.portalfacil.com.br/nfseserv/schema/nfse_v202.xsd";

// SOAP 1.1; the escaped pair inside the "nfse:" operation element, which declares the configured
// service namespace itself; the action is the configured one followed by the operation's name; the
// header carries versao 1.00 and the data version.
TOperacaoEsperada OperacaoActcon(const std::string& url, const std::string& acao, const std::string& versao,
                                 const std::string& ns, const std::string& mensagem, size_t assinaturas) {
  const std::string cabecalho = Escapado("<cabecalho versao=\"1.00\" xmlns=\"" + ns + "\"><versaoDados>" + versao +
                                         "</versaoDados></cabecalho>");
  return {url, "text/xml; charset=utf-8", true, kAcaoActcon + acao, "", "",
          "<nfse:" + acao + "Request xmlns:nfse=\"" + kNsServicoActcon + "\"><nfseCabecMsg>" + cabecalho +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></nfse:" + acao + "Request>",
          mensagem, assinaturas};
}

// The reply document escaped in outputXML.
std::string RespostaActcon(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServicoActcon +
                               "\"><outputXML>{DOC:esc}</outputXML></nfse:" + acao + "Response>");
}

TLinhaEsperada Actcon(const std::string& versao, const std::string& ns) {
  TLinhaEsperada l;
  l.Plataforma = "Actcon";
  l.Versao = versao;
  l.Classe = versao == "2.01" ? "Actcon201" : "Actcon202";
  l.Extras = "HomNameSpace=" + kNsServicoActcon + "\r\nHomSoapAction=" + kAcaoActcon + "\r\nHomXMLNameSpace=" + ns +
             "\r\n";
  l.Schemas = {"Actcon", {}};
  // Asynchronous batch: only the batch is signed (the RPS are not).
  l.Emissao = OperacaoActcon("/Recepcionar", "RecepcionarLoteRps", versao, ns,
                             "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\" versao=\"" + versao +
                                 "\"><NumeroLote>42</NumeroLote>",
                             1);
  l.Consulta = OperacaoActcon("/ConsultarNFSeRps", "ConsultarNfsePorRps", versao, ns,
                              "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaoActcon("/CancelarNFSe", "CancelarNfse", versao, ns, CancelamentoV2(ns), 1);
  l.Resposta.Modelo = RespostaActcon("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = RespostaV2("EnviarLoteRpsResposta", ns,
                                  "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>P42</Protocolo>");
  l.Resposta.Erros = ErrosLoteV1(ns);
  l.RespostaConsulta = {RespostaActcon("ConsultarNfsePorRps"), ConsultaRpsV2(ns)};
  l.RespostaCancelamento = {RespostaActcon("CancelarNfse"), CancelamentoRespostaV2(ns)};
  // The further operations alike, in the document namespace of the version; the queries unsigned, the
  // substitution signing the cancellation request, the replacing RPS and itself.
  OperacoesV2Uniformes(
      l, ns,
      [&](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaoActcon(url, nome, versao, ns, msg, assinaturas);
      },
      RespostaActcon, 3);
  // 2.01: the taker in TomadorServico; 2.02: Tomador. Both take the RPS's emission date without time
  // (the platform's schemas declare a date).
  if (versao == "2.01") {
    l.Escrita = EscritaV2("14.01", "TomadorServico");
    l.Escrita.push_back({"InfDeclaracaoPrestacaoServico/Rps/DataEmissao", "2024-05-13"});
  } else {
    l.Escrita = EscritaV2("14.01", "Tomador");
    l.Escrita.insert(l.Escrita.end(), {{"TomadorServico", std::nullopt, false},
                                       {"InfDeclaracaoPrestacaoServico/Rps/DataEmissao", "2024-05-13"},
                                       {"Valores/Aliquota", "0.0500"}});
  }
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasActcon() {
  return {Actcon("2.01", kNsActcon201), Actcon("2.02", kNsActcon202)};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasActcon)
