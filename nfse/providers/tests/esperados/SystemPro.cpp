// The expected rows of SystemPro, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's service namespace, given by the test municipality.
const std::string kNsServicoSystemPro = "http://systempro.example/nfse/";

// The "ns2:" element holding header and data (in CDATA, or escaped), the empty action.
TOperacaoEsperada OperacaoSystemPro(const std::string& url, const std::string& elemento, bool cdata,
                                    const std::string& mensagem, size_t assinaturas) {
  const std::string cabecalho = CabecalhoAbrasf("2.01", kNsV2);
  return {url,
          "text/xml; charset=utf-8",
          true,
          "",
          "xmlns:ns2=\"" + kNsServicoSystemPro + "\"",
          "",
          "<ns2:" + elemento + "><nfseCabecMsg>" +
              (cdata ? "<![CDATA[" + cabecalho + "]]>" : Escapado(cabecalho)) + "</nfseCabecMsg><nfseDadosMsg>" +
              (cdata ? "{MSG:cdata}" : "{MSG:esc}") + "</nfseDadosMsg></ns2:" + elemento + ">",
          mensagem,
          assinaturas};
}

std::string RespostaSystemPro(const std::string& elemento) {
  return adaptadortest::Soap11("<ns2:" + elemento + "Response xmlns:ns2=\"" + kNsServicoSystemPro +
                               "\">\n<return>{DOC:esc}</return>\n</ns2:" + elemento + "Response>");
}

TLinhaEsperada SystemPro() {
  TLinhaEsperada l;
  l.Plataforma = "SystemPro";
  l.Versao = "2.01";
  l.Classe = "SystemPro201";
  l.Extras = "HomNameSpace=" + kNsServicoSystemPro + "\r\n";
  l.Schemas = {"abrasf-v2/2.01", {{"nfse_v2_01.xsd", "nfse.xsd"}}};
  // The synchronous batch in CDATA, only the batch signed.
  l.Emissao = OperacaoSystemPro("/RecepcionarSincrono", "EnviarLoteRpsSincrono", true, LoteSincronoV2("2.01"), 1);
  // No query by RPS: nothing is sent for it.
  l.Consulta = {};
  l.Cancelamento = OperacaoSystemPro("/CancelarNFSe", "CancelarNfse", false, CancelamentoV2(kNsV2), 1);
  // Every amount and the rate always; no Rps group without the municipality's "GerarGrupoRps".
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/ValorPis", "0.00"},
                                     {"Valores/ValorIss", "62.53"},
                                     {"Valores/Aliquota"},
                                     {"InfDeclaracaoPrestacaoServico/Rps", std::nullopt, false}});
  l.Resposta.Modelo = RespostaSystemPro("EnviarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaCancelamento = {RespostaSystemPro("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations: the range (number and period alike) escaped, the substitution in CDATA
  // with the signed cancellation request and the signed RPS.
  OperacoesV2PorNome(
      l, kNsV2, {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo, TOperacaoLinha::Substituicao},
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaoSystemPro(url, nome, nome == "SubstituirNfse", msg, assinaturas);
      },
      RespostaSystemPro, 2, "ConsultarNfseFaixa");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSystemPro() { return {SystemPro()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSystemPro)
