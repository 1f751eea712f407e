// The expected rows of EL, from the platform's description.
#include "../esperados.h"
#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ EL 2.04

// "nfse:<Op>" holding "nfse:<Op>Request" with the header and the message in CDATA, "nfse" declared on
// the envelope, the action under the service namespace.
TOperacaoEsperada OperacaoEL204(const std::string& url, const std::string& op, const std::string& msg, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kNsServico + "/" + op,
          "xmlns:nfse=\"" + kNsServico + "\"",
          "",
          "<nfse:" + op + "><nfse:" + op + "Request><nfseCabecMsg><![CDATA[" + CabecalhoAbrasf("2.04", kNsV2) +
              "]]></nfseCabecMsg><nfseDadosMsg>{MSG:cdata}</nfseDadosMsg></nfse:" + op + "Request></nfse:" + op + ">",
          msg,
          assinaturas};
}

// The reply document escaped inside outputXML of "<Op>Response".
std::string RespostaEL204(const std::string& op) {
  return adaptadortest::Soap11("<" + op + "Response xmlns=\"" + kNsServico + "\"><outputXML>{DOC:esc}</outputXML></" + op +
                               "Response>");
}

TLinhaEsperada EL204() {
  TLinhaEsperada l;
  l.Plataforma = "EL";
  l.Versao = "2.04";
  l.Classe = "EL204";
  l.Schemas = {"abrasf-v2/2.04", {}};
  // Synchronous batch: the RPS and the batch signed, the provider inside Prestador.
  l.Emissao = OperacaoEL204("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                            LoteSincronoV2("2.04") + "<Prestador><CpfCnpj>", 2);
  l.Consulta = OperacaoEL204("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoEL204("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2, false), 0);
  // The rate with two decimals; the taker in TomadorServico, with its Cep, without its country.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"},
                                     {"TomadorServico/Endereco/Cep", "01001000"},
                                     {"TomadorServico/Endereco/CodigoPais", std::nullopt, false}});
  l.Resposta.Modelo = RespostaEL204("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaEL204("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaEL204("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasEL() { return {EL204()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasEL)
