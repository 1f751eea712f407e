// The expected rows of fintelISS, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's service namespace of the test municipality (its address and "/WebService"), and the
// production XML namespace 2.02 takes (also in homologation).
const std::string kNsServicofintel = "http://fintel.example/WebService";
const std::string kNsfintel202 = "http://fintel.example/nfse.xsd";

// The escaped pair in web:cabecalho and web:xml inside the "web:" operation element; web declared on
// the envelope; the action is the namespace, "/" and the operation's name.
TOperacaoEsperada OperacaofintelISS(const std::string& url, const std::string& nome, const std::string& cabecalho,
                                    const std::string& mensagem, size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kNsServicofintel + "/" + nome,
          "xmlns:web=\"" + kNsServicofintel + "\"", "",
          "<web:" + nome + "><web:cabecalho>" + cabecalho + "</web:cabecalho><web:xml>{MSG:esc}</web:xml></web:" +
              nome + ">",
          mensagem, assinaturas};
}

std::string RespostafintelISS(const std::string& nome) {
  return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kNsServicofintel + "\"><" + nome +
                               "Result>{DOC:esc}</" + nome + "Result></" + nome + "Response>");
}

TLinhaEsperada fintelISS(const std::string& versao) {
  const bool v202 = versao == "2.02";
  const std::string ns = v202 ? kNsfintel202 : kNsV2;
  TLinhaEsperada l;
  l.Plataforma = "fintelISS";
  l.Versao = versao;
  l.Classe = v202 ? "fintelISS202" : "fintelISS200";
  l.Extras = "HomNameSpace=" + kNsServicofintel + "\r\nProXMLNameSpace=" + kNsfintel202 + "\r\n";
  // 2.02's list of services fits no shipped schema.
  if (!v202) l.Schemas = {"abrasf-v2/2.02", {}};
  const std::string cabecalho =
      Escapado("<cabecalho versao=\"2.02\" xmlns=\"" + ns + "\"><versaoDados>2.02</versaoDados></cabecalho>");
  // Synchronous batch: 2.00 signs each RPS and the batch, 2.02 the batch alone (which has no version).
  l.Emissao = OperacaofintelISS("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", cabecalho,
                                "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\"><LoteRps Id=\"Lote_42\"" +
                                    (v202 ? "" : " versao=\"2.02\"") + "><NumeroLote>42</NumeroLote>",
                                v202 ? 1 : 2);
  l.Consulta = OperacaofintelISS("/ConsultarNFSeRps", "ConsultarNfsePorRps", cabecalho,
                                 "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaofintelISS("/CancelarNFSe", "CancelarNfse", cabecalho, CancelamentoV2(ns), 1);
  if (v202) {
    // The Id on Rps, none on the declaration; the services in ListaServicos (none for an invoice without
    // items), the totals last.
    l.Escrita = {{"TomadorServico/RazaoSocial", "José da Silva & Filhos <Consertos>"},
                 {"InfDeclaracaoPrestacaoServico/ListaServicos"},
                 {"InfDeclaracaoPrestacaoServico/Servico", std::nullopt, false},
                 {"ValoresServico/ValorLiquidoNfse", "1250.50"},
                 {"ValoresServico/ValorPis", "0.00"}};
  } else {
    l.Escrita = EscritaV2();
    l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota"}, {"Servico/CodigoPais"}});
  }
  l.Resposta.Modelo = RespostafintelISS("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", ns);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", ns);
  l.RespostaConsulta = {RespostafintelISS("ConsultarNfsePorRps"), ConsultaRpsV2(ns)};
  l.RespostaCancelamento = {RespostafintelISS("CancelarNfse"), CancelamentoRespostaV2(ns)};
  // The further operations in the same form, the range as "ConsultarNfseFaixa" (number and period
  // alike); the substitution carries the signed cancellation request.
  OperacoesV2PorNome(
      l, ns, kOperacoesV2,
      [&](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaofintelISS(url, nome, cabecalho, msg, assinaturas);
      },
      RespostafintelISS, 1, "ConsultarNfseFaixa");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasfintelISS() { return {fintelISS("2.00"), fintelISS("2.02")}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasfintelISS)
