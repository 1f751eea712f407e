// The expected rows of SafeWeb, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ SafeWeb

const std::string kNsTempuriSafeWeb = "http://tempuri.org/";

// The platform's header for the test municipality in homologation, the user as CNPJ (escaped).
std::string CabecalhoSafeWeb() {
  return "<CabecalhoEnvio versao=\"2\" xmlns=\"" + kNsV2 + "\"><versaoDados>2</versaoDados><TpAmb>2</TpAmb><Cnpj>" +
         fiscal::XmlEscape(adaptadortest::kUsuario) + "</Cnpj><CodigoIbge>3550308</CodigoIbge></CabecalhoEnvio>";
}

// SOAP 1.1; the operation element declares the placeholder namespace as default and holds cabecalho
// and its own data element, both escaped; the action is that namespace followed by the element's name.
TOperacaoEsperada OperacaoSafeWeb(const std::string& url, const std::string& elemento, const std::string& dados,
                                  const std::string& mensagem, size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kNsTempuriSafeWeb + elemento, "", "",
          "<" + elemento + " xmlns=\"" + kNsTempuriSafeWeb + "\"><cabecalho>" + Escapado(CabecalhoSafeWeb()) +
              "</cabecalho><" + dados + ">{MSG:esc}</" + dados + "></" + elemento + ">",
          mensagem, assinaturas};
}

// The reply document escaped in <Op>Result.
std::string RespostaSafeWeb(const std::string& elemento) {
  return adaptadortest::Soap11("<" + elemento + "Response xmlns=\"" + kNsTempuriSafeWeb + "\"><" + elemento +
                               "Result>{DOC:esc}</" + elemento + "Result></" + elemento + "Response>");
}

TLinhaEsperada SafeWeb() {
  TLinhaEsperada l;
  l.Plataforma = "SafeWeb";
  l.Versao = "2.00";
  l.Classe = "SafeWeb200";
  l.Schemas = {"", {}};  // its own schema (dates with the time) does not ship
  // The declaration has no Id: each RPS is signed whole, alone, before the batch goes around it.
  l.Assinados = AssinadosRpsSemId;
  // The asynchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoSafeWeb("/Recepcionar", "RecepcionarLoteRps", "enviarLoteRpsEnvio",
                              "<EnviarLoteRpsEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" versao=\"2.00\">"
                              "<NumeroLote>42</NumeroLote>",
                              2);
  l.Consulta = OperacaoSafeWeb("/ConsultarNFSeRps", "ConsultarNfsePorRps", "consultarNfseRpsEnvio", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoSafeWeb("/CancelarNFSe", "CancelarNfse", "cancelarNfseEnvio", CancelamentoV2(kNsV2), 1);
  // The rate always, with two decimals; the issue date with the time.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}});
  l.Resposta.Modelo = RespostaSafeWeb("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = RespostaV2("EnviarLoteRpsResposta", kNsV2,
                                  "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>P42</Protocolo>");
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsResposta", kNsV2);
  l.RespostaConsulta = {RespostaSafeWeb("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSafeWeb("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations: the batch, the range as "ConsultarNfseFaixa" (number and period alike) and
  // the substitution (the cancellation request and the RPS signed), each data element the operation's
  // name in lower camel case followed by "Envio".
  OperacoesV2PorNome(
      l, kNsV2,
      {TOperacaoLinha::Lote, TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo,
       TOperacaoLinha::Substituicao},
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaoSafeWeb(url, nome, Minuscula(nome) + "Envio", msg, assinaturas);
      },
      RespostaSafeWeb, 2, "ConsultarNfseFaixa");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSafeWeb() { return {SafeWeb()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSafeWeb)
