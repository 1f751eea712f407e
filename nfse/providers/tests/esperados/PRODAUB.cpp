// The expected rows of PRODAUB, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ PRODAUB

// The reply document escaped in outputXML, the elements under prefixes the clean-up removes.
std::string RespostaPRODAUB(const std::string& acao) {
  return adaptadortest::Soap11("<ns2:" + acao + "Response xmlns:ns2=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></ns2:" + acao + "Response>");
}

TLinhaEsperada PRODAUB() {
  TLinhaEsperada l;
  l.Plataforma = "PRODAUB";
  l.Versao = "2.04";
  l.Classe = "PRODAUB204";
  l.Schemas = {"abrasf-v2/2.04", {{"nfse_v2-04.xsd", "nfse.xsd"}}};
  // Synchronous batch, version 2.04: only the batch signed; the batch carries the provider group.
  l.Emissao = OperacaoABRASF("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", "/", "2.04",
                             "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" "
                             "versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador><CpfCnpj>",
                             1);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.04", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.04", CancelamentoV2(kNsV2, false), 0);
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Resposta.Modelo = RespostaPRODAUB("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaPRODAUB("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaPRODAUB("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding, none signed.
  OperacoesABRASFPadrao(l, "2.04", RespostaPRODAUB, {});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasPRODAUB() { return {PRODAUB()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasPRODAUB)
