// The expected rows of Tributus, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Tributus

// The platform's service namespace (ending with "/"), given by the test municipality.
const std::string kNsTributus = "http://tributus.example/nfse/api/";
// The issuer's authorisation key of the fixture, percent-encoded in the query.
const std::string kChaveNaUrl = "?tokenAuth=aut%22%27%262";

// SOAP 1.1; both texts in CDATA inside api:<Op>Request; the action the namespace and the name; the
// queries and the cancellation also declare the XML Signature prefix.
TOperacaoEsperada OperacaoTributus(const std::string& url, const std::string& acao, const std::string& mensagem,
                                   size_t assinaturas, bool xd) {
  return {url + kChaveNaUrl,
          "text/xml; charset=utf-8",
          true,
          kNsTributus + acao,
          "xmlns:api=\"" + kNsTributus + "\"" + (xd ? " xmlns:xd=\"http://www.w3.org/2000/09/xmldsig#\"" : ""),
          "",
          "<api:" + acao + "Request><nfseCabecMsg><![CDATA[" + CabecalhoAbrasf("2.04", kNsV2) +
              "]]></nfseCabecMsg><nfseDadosMsg>{MSG:cdata}</nfseDadosMsg></api:" + acao + "Request>",
          mensagem,
          assinaturas};
}

// The reply document as markup under outputXML (the base clean-up decodes nothing).
std::string RespostaTributus(const std::string& acao) {
  return adaptadortest::Soap11("<api:" + acao + "Response xmlns:api=\"" + kNsTributus + "\"><outputXML>{DOC}"
                               "</outputXML></api:" + acao + "Response>");
}

TLinhaEsperada Tributus() {
  TLinhaEsperada l;
  l.Plataforma = "Tributus";
  l.Versao = "2.04";
  l.Classe = "Tributus204";
  l.Extras = "HomNameSpace=" + kNsTributus + "\r\n";
  l.IdAssinatura = "id";
  l.Schemas = {"", {}};  // its own schema (Id attributes named "id") does not ship
  // Synchronous batch, version 2.04, with the provider group: each RPS and the batch signed.
  l.Emissao = OperacaoTributus("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                               "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps id=\"Lote_42\" "
                               "versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador><CpfCnpj>",
                               2, false);
  l.Consulta = OperacaoTributus("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0, true);
  l.Cancelamento = OperacaoTributus("/CancelarNFSe", "CancelarNfse", "<CancelarNfseEnvio xmlns=\"" + kNsV2 + "\"><Pedido>"
                                  "<InfPedidoCancelamento xmlns=\"" + kNsV2 + "\" id=\"Canc_", 1, true);
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}, {"TomadorServico/Endereco/CodigoPais", std::nullopt, false}});
  l.Resposta.Modelo = RespostaTributus("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaTributus("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaTributus("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form, all with the XML Signature prefix; the substitution
  // carries the signed cancellation request and the signed RPS.
  OperacoesV2PorNome(
      l, kNsV2, kOperacoesV2,
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaoTributus(url, nome, msg, assinaturas, true);
      },
      RespostaTributus, 2);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasTributus() { return {Tributus()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasTributus)
