// The expected rows of Sistemas4R, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The homologation procedure ("h" before the element's name), declaring its default namespace and
// holding the escaped message in "Entrada"; the literal homologation action; nothing on the envelope.
TOperacaoEsperada Operacao4R(const std::string& url, const std::string& elemento, const std::string& ns,
                             const std::string& acao, const std::string& mensagem, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          acao,
          "",
          "",
          "<h" + elemento + " xmlns=\"" + ns + "\"><Entrada>{MSG:esc}</Entrada></h" + elemento + ">",
          mensagem,
          assinaturas};
}

std::string Resposta4R(const std::string& elemento) {
  return adaptadortest::Soap11("\r\n  <h" + elemento + "Response xmlns=\"Abrasf2\">\r\n    <Resposta>{DOC:esc}"
                               "</Resposta>\r\n  </h" + elemento + "Response>\r\n");
}

// Each RPS is signed alone (on its Rps element, whose document the signature covers) before the batch
// goes around it: it is checked as it was signed, in the ABRASF namespace it inherits in the batch.

TLinhaEsperada Sistemas4R() {
  TLinhaEsperada l;
  l.Plataforma = "Sistemas4R";
  l.Versao = "2.00";
  l.Classe = "4R200";
  l.Assinados = AssinadosRpsSemId;
  l.Schemas = {};  // dates with time, which the published schemas refuse: none ships
  // The synchronous batch; each RPS (on its Rps element) and the batch signed.
  l.Emissao = Operacao4R("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono.Execute", "Abrasf2",
                         "Abrasf2action/AHRECEPCIONARLOTERPSSINCRONO.Execute", LoteSincronoV2("2.00"), 2);
  l.Consulta = Operacao4R("/ConsultarNFSeRps", "ConsultarNfsePorRps.Execute", "Abrasf2",
                          "Abrasf2action/AHCONSULTARNFSEPORRPS.Execute", kConsultaRpsV2, 0);
  l.Cancelamento = Operacao4R("/CancelarNFSe", "CancelarNfse.Execute", "Abrasf2",
                              "Abrasf2action/AHCANCELARNFSE.Execute", CancelamentoV2(kNsV2), 1);
  // The RPS carries its Id, the declaration none; dates with time.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"InfDeclaracaoPrestacaoServico/Rps/DataEmissao", "2024-05-13T12:30:15"}});
  l.Resposta.Modelo = Resposta4R("RecepcionarLoteRpsSincrono.Execute");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {Resposta4R("ConsultarNfsePorRps.Execute"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {Resposta4R("CancelarNfse.Execute"), CancelamentoRespostaV2(kNsV2)};
  // Of the further operations only the batch, unsigned: a namespace of its own and no slash after
  // the action's base.
  OperacoesV2(
      l, kNsV2, {TOperacaoLinha::Lote},
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return Operacao4R(UrlV2(o), "ConsultarLoteRps.Execute", "AbrasfNFSe",
                          "AbrasfNFSeactionAHCONSULTARLOTERPS.Execute", "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                          0);
      },
      [&](TOperacaoLinha) { return Resposta4R("ConsultarLoteRps.Execute"); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSistemas4R() { return {Sistemas4R()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSistemas4R)
