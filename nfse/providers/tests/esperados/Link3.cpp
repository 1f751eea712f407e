// The expected rows of Link3, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Link3

// The platform's service namespace of the test municipality.
const std::string kNsServicoLink3 = "http://link3.example/nfse/";

// The RPS declaration has no Id: each RPS is signed whole (reference URI ""), alone, before the batch
// goes around it; it is checked as it was signed, in the ABRASF namespace it inherits in the batch.
// The batch's and the cancellation's signatures refer to their Id and are checked in place.

// SOAP 1.1; the bare operation name is the action; the escaped message is the whole content of the
// tns: operation element; tns declared on the envelope.
TOperacaoEsperada OperacaoLink3(const std::string& url, const std::string& nome, const std::string& mensagem,
                                size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, nome, "xmlns:tns=\"" + kNsServicoLink3 + "\"", "",
          "<tns:" + nome + ">{MSG:esc}</tns:" + nome + ">", mensagem, assinaturas};
}

// The reply document under return / outputXML.
std::string RespostaLink3(const std::string& nome) {
  return adaptadortest::Soap11("<tns:" + nome + "Response xmlns:tns=\"" + kNsServicoLink3 +
                               "\"><return><outputXML>{DOC}</outputXML></return></tns:" + nome + "Response>");
}

TLinhaEsperada Link3() {
  TLinhaEsperada l;
  l.Plataforma = "Link3";
  l.Versao = "2.00";
  l.Classe = "Link3200";
  l.Extras = "HomNameSpace=" + kNsServicoLink3 + "\r\n";
  l.Assinados = AssinadosRpsSemId;
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // Synchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoLink3("/RecepcionarSincrono", "recepcionarLoteRpsSincrono", LoteSincronoV2("2.00"), 2);
  l.Consulta = OperacaoLink3("/ConsultarNFSeRps", "consultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoLink3("/CancelarNFSe", "cancelarNfse", CancelamentoV2(kNsV2), 1);
  // The ISS value and the rate always written.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/ValorIss", "62.53"}, {"Valores/Aliquota"}});
  l.Resposta.Modelo = RespostaLink3("recepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaLink3("consultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaLink3("cancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, named with a lower-case initial: the queries unsigned, the
  // substitution its cancellation request only; the range query answered under
  // ConsultarNfsePorFaixaResposta.
  OperacoesV2Uniformes(
      l, kNsV2,
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaoLink3(url, Minuscula(nome), msg, assinaturas);
      },
      [](const std::string& nome) { return RespostaLink3(Minuscula(nome)); }, 1);
  for (auto& [o, x] : l.Operacoes)
    fiscal::ReplaceAll(x.Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasLink3() {
  return {Link3()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasLink3)
