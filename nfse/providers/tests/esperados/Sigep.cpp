// The expected rows of Sigep, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's service namespace, given by the test municipality.
const std::string kNsServicoSigep = "http://sigep.example/ws";

// The credentials group as it goes in first under each message's root (every value escaped).
const std::string kCredenciaisSigep =
    "<credenciais><usuario>{USER}</usuario><senha>{PASS}</senha><chavePrivada>{CHAVEACESSO}</chavePrivada>"
    "</credenciais>";

// The escaped message in an element named like its root inside the "ws:" operation element, the prefix
// declared on the envelope, an empty SOAP action.
TOperacaoEsperada OperacaoSigep(const std::string& url, const std::string& elemento, const std::string& raiz,
                                const std::string& mensagem, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          "",
          "xmlns:ws=\"" + kNsServicoSigep + "\"",
          "",
          "<ws:" + elemento + "><" + raiz + ">{MSG:esc}</" + raiz + "></ws:" + elemento + ">",
          "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + kCredenciaisSigep + mensagem,
          assinaturas};
}

// The messages as they were signed: each RPS alone, in the ABRASF namespace it inherits in the batch
// (signed without Id, its signature covers the RPS document it was signed in); the cancellation with
// the credentials group out again and its reason and municipality as the layout wrote them.
std::vector<std::string> AssinadosSigep(const std::string& mensagem) {
  std::vector<std::string> r;
  const std::string ini = "<Rps><InfDeclaracaoPrestacaoServico", fim = "</Signature></Rps>";
  for (size_t a = 0; (a = mensagem.find(ini, a)) != std::string::npos;) {
    const size_t b = mensagem.find(fim, a);
    if (b == std::string::npos) break;
    r.push_back("<Rps xmlns=\"" + kNsV2 + "\">" + mensagem.substr(a + 5, b + fim.size() - a - 5));
    a = b;
  }
  if (!r.empty()) return r;
  std::string m = mensagem;
  const size_t a = m.find("<credenciais>");
  const size_t b = m.find("</credenciais>");
  if (a != std::string::npos && b != std::string::npos) m.erase(a, b + 14 - a);
  fiscal::ReplaceAll(m, "DescricaoCancelamento", "MotivoCancelamento");
  const size_t p = m.find("<CodigoVerificacao>");
  if (p != std::string::npos) m.insert(p, "<CodigoMunicipio>3550308</CodigoMunicipio>");
  return {m};
}

std::string RespostaSigep(const std::string& elemento, const std::string& resultado) {
  return adaptadortest::Soap11("<ws:" + elemento + "Response xmlns:ws=\"" + kNsServicoSigep + "\"><" + resultado +
                               ">{DOC:esc}</" + resultado + "></ws:" + elemento + "Response>");
}

TLinhaEsperada Sigep() {
  TLinhaEsperada l;
  l.Plataforma = "Sigep";
  l.Versao = "2.00";
  l.Classe = "Sigep200";
  l.Extras = "HomNameSpace=" + kNsServicoSigep + "\r\n";
  l.Schemas = {};  // no schema takes the credentials group: none ships
  l.Assinados = &AssinadosSigep;
  // The synchronous batch without Id, each RPS and the batch signed.
  l.Emissao = OperacaoSigep("/RecepcionarSincrono", "enviarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio",
                            "<LoteRps versao=\"2.00\">", 2);
  // The query by RPS without the series.
  l.Consulta = OperacaoSigep("/ConsultarNFSeRps", "consultarNfseRps", "ConsultarNfseRpsEnvio",
                             "<IdentificacaoRps><Numero>1</Numero><Tipo>1</Tipo></IdentificacaoRps><Prestador>", 0);
  // The cancellation without the municipality, its reason as "DescricaoCancelamento".
  l.Cancelamento = OperacaoSigep("/CancelarNFSe", "cancelarNfse", "CancelarNfseEnvio",
                                 "<Pedido><InfPedidoCancelamento xmlns=\"" + kNsV2 + "\"><IdentificacaoNfse><Numero>901</Numero>"
                                 "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678"
                                 "</InscricaoMunicipal><CodigoVerificacao>CV901</CodigoVerificacao>"
                                 "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento>"
                                 "<DescricaoCancelamento>",
                                 1);
  // Status "CO" and type "R1" always; no series, competence, ISS amount or withholding flags; the
  // emission date with its time.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"InfDeclaracaoPrestacaoServico/Rps/Status", "CO"},
                                     {"InfDeclaracaoPrestacaoServico/Rps/IdentificacaoRps/Tipo", "R1"},
                                     {"InfDeclaracaoPrestacaoServico/Rps/IdentificacaoRps/Serie", std::nullopt, false},
                                     {"InfDeclaracaoPrestacaoServico/Rps/DataEmissao", "2024-05-13T12:30:15"},
                                     {"InfDeclaracaoPrestacaoServico/Competencia", std::nullopt, false},
                                     {"Valores/ValorIss", std::nullopt, false},
                                     {"Servico/IssRetido", std::nullopt, false},
                                     {"OptanteSimplesNacional", std::nullopt, false},
                                     {"IncentivoFiscal", std::nullopt, false},
                                     {"Servico/ExigibilidadeISS"}});
  l.Resposta.Modelo = RespostaSigep("enviarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSigep("consultarNfseRps", "ConsultarNfseRpsResposta"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSigep("cancelarNfse", "CancelarNfseResposta"), CancelamentoRespostaV2(kNsV2)};
  // Of the further operations only the batch, unsigned, with the credentials first; its reply is named
  // like the synchronous batch's.
  OperacoesV2(
      l, kNsV2, {TOperacaoLinha::Lote},
      [&](TOperacaoLinha, const std::string& raiz, const std::string& resto) {
        return OperacaoSigep("/ConsultarLote", "consultarLoteRps", raiz, resto, 0);
      },
      [&](TOperacaoLinha) { return RespostaSigep("consultarLoteRps", "ConsultarLoteRpsResposta"); });
  fiscal::ReplaceAll(l.Operacoes[TOperacaoLinha::Lote].Resposta.Documento, "ConsultarLoteRpsResposta",
                     "EnviarLoteRpsSincronoResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSigep() { return {Sigep()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSigep)
