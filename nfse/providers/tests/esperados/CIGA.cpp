// The expected rows of CIGA, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ CIGA

TLinhaEsperada CIGA() {
  const std::string servico = "http://nfse.abrasf.org.br";
  const std::string ns = "http://www.abrasf.org.br/nfse.xsd";
  const std::string cab = "<![CDATA[" + CabecalhoAbrasf("1.00", ns) + "]]>";
  // "nfse:<Op>Request" with the header and the message in CDATA; nfse declared on the envelope; the
  // action is the service namespace, "/" and the operation's name.
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao, const std::string& msg,
                size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, servico + "/" + acao, "xmlns:nfse=\"" + servico + "\"",
                             "",
                             "<nfse:" + elemento + "><nfseCabecMsg>" + cab + "</nfseCabecMsg><nfseDadosMsg>{MSG:cdata}"
                             "</nfseDadosMsg></nfse:" + elemento + ">",
                             msg, assinaturas};
  };
  // The reply document escaped in outputXML.
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<ns2:" + elemento + "Response xmlns:ns2=\"" + servico +
                                 "\"><outputXML>{DOC:esc}</outputXML></ns2:" + elemento + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "CIGA";
  l.Versao = "1.00";
  l.Classe = "CIGA";
  l.Schemas = {"", {}};  // ABRASF 1.00 messages in the version 2 namespace: no schema describes them
  // The batch carries its "versao"; nothing signed.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRpsRequest", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\" versao=\"1.00\"><NumeroLote>42</NumeroLote>", 0);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfseRpsRequest", "ConsultarNfsePorRps",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseRequest", "CancelarNfse",
                      "<CancelarNfseEnvio xmlns=\"" + ns +
                          "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">",
                      0);
  // The taker's country never written.
  l.Escrita = {{"Tomador/Endereco/CodigoPais", std::nullopt, false}, {"Tomador/RazaoSocial"}};
  RespostasLoteV1(l, ns, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  // The cancellation's data without a confirmation level.
  l.RespostaCancelamento.Documento = RespostaV2(
      "CancelarNfseResposta", ns,
      "<Cancelamento><NfseCancelamento><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\">"
      "<IdentificacaoNfse><Numero>901</Numero><Cnpj>11222333000181</Cnpj><InscricaoMunicipal>12345678"
      "</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1"
      "</CodigoCancelamento></InfPedidoCancelamento></Pedido><DataHoraCancelamento>2024-05-13T12:40:00"
      "</DataHoraCancelamento></NfseCancelamento></Cancelamento>");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned.
  OperacoesV1(
      l, ns, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV1(o), NomeV1(o) + "Request", NomeV1(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV1(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasCIGA() {
  return {CIGA()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasCIGA)
