// The expected rows of Giss, from the platform's description and the requests and replies of its
// independent clients.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Giss

const std::string kGiss = "http://www.giss.com.br/";

// The namespace of each message: the platform's schema of that message.
std::string NameSpaceGiss(const std::string& raiz) {
  static const std::map<std::string, std::string> esquemas = {
      {"EnviarLoteRpsSincronoEnvio", "enviar-lote-rps-sincrono-envio"},
      {"ConsultarLoteRpsEnvio", "consultar-lote-rps-envio"},
      {"ConsultarNfseRpsEnvio", "consultar-nfse-rps-envio"},
      {"ConsultarNfseFaixaEnvio", "consultar-nfse-faixa-envio"},
      {"ConsultarNfseServicoPrestadoEnvio", "consultar-nfse-servico-prestado-envio"},
      {"ConsultarNfseServicoTomadoEnvio", "consultar-nfse-servico-tomado-envio"},
      {"CancelarNfseEnvio", "cancelar-nfse-envio"},
      {"SubstituirNfseEnvio", "substituir-nfse-envio"},
  };
  return kGiss + esquemas.at(raiz) + "-v2_04.xsd";
}

// SOAP 1.1 (text/xml, SOAPAction "http://nfse.abrasf.org.br/<operation>"): the escaped pair inside
// nfse:<operation>Request, the prefix nfse declared on the envelope, the header in the platform's
// header namespace.
TOperacaoEsperada OperacaoGiss(const std::string& url, const std::string& acao, const std::string& mensagem,
                               size_t assinaturas) {
  TOperacaoEsperada o = OperacaoABRASF(url, acao, "/", "2.04", mensagem, assinaturas);
  o.Corpo = "<nfse:" + acao + "Request><nfseCabecMsg>" +
            Escapado("<cabecalho versao=\"2.04\" xmlns=\"" + kGiss + "cabecalho-v2_04.xsd\"><versaoDados>2.04"
                     "</versaoDados></cabecalho>") +
            "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></nfse:" + acao + "Request>";
  return o;
}

// The reply document escaped as text in outputXML, inside return, under the operation's response.
std::string RespostaGiss(const std::string& acao) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><ns2:" + acao +
         "Response xmlns:ns2=\"" + kNsServico + "\"><return><outputXML>{DOC:esc}</outputXML></return></ns2:" + acao +
         "Response></soap:Body></soap:Envelope>";
}

TLinhaEsperada Giss() {
  TLinhaEsperada l;
  l.Plataforma = "Giss";
  l.Versao = "2.04";
  l.Classe = "Giss204";
  l.Schemas = {"abrasf-v2/2.04", {{"nfse_v2-04.xsd", "nfse.xsd"}}};
  // Synchronous batch carrying the provider group; only the batch signed.
  l.Emissao = OperacaoGiss("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                           "<EnviarLoteRpsSincronoEnvio xmlns=\"" + NameSpaceGiss("EnviarLoteRpsSincronoEnvio") +
                               "\"><LoteRps Id=\"Lote_42\" versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador><CpfCnpj>",
                           1);
  l.Consulta = OperacaoGiss("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                            "<ConsultarNfseRpsEnvio xmlns=\"" + NameSpaceGiss("ConsultarNfseRpsEnvio") +
                                "\"><IdentificacaoRps>",
                            0);
  l.Cancelamento = OperacaoGiss("/CancelarNFSe", "CancelarNfse", CancelamentoV2(NameSpaceGiss("CancelarNfseEnvio")), 1);
  // The taker in TomadorServico without a country code; the rate with two decimals.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Tomador", std::nullopt, false},
                                     {"TomadorServico/Endereco/CodigoPais", std::nullopt, false},
                                     {"Servico/CodigoPais", std::nullopt, false},
                                     {"Valores/Aliquota", "5.00"}});
  l.Resposta.Modelo = RespostaGiss("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaGiss("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaGiss("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, each message in its namespace: the queries unsigned, the
  // substitution's cancellation request signed; the range query answered under
  // ConsultarNfsePorFaixaResposta.
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoGiss(UrlV2(o), NomeV2(o), "<" + raiz + " xmlns=\"" + NameSpaceGiss(raiz) + "\">" + resto,
                            o == TOperacaoLinha::Substituicao ? 1 : 0);
      },
      [](TOperacaoLinha o) { return RespostaGiss(NomeV2(o)); });
  RespostaFaixaComPor(l);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGiss() {
  return {Giss()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGiss)
