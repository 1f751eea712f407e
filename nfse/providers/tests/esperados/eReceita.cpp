// The expected rows of eReceita, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The homologation service namespace and site address, given by the test municipality.
const std::string kNsHomeReceita = "https://homologacao.ereceita.example/soap/NfseWebService";
const std::string kSiteHomeReceita = "https://homologacao.ereceita.example/";

// The escaped pair with every element in "nfs", the prefix declared on the envelope, the action the
// site address followed by the operation's name; the header names version 2.02.
TOperacaoEsperada OperacaoeReceita(const std::string& url, const std::string& acao, const std::string& mensagem,
                                   size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kSiteHomeReceita + acao,
          "xmlns:nfs=\"" + kNsHomeReceita + "\"",
          "",
          "<nfs:" + acao + "Request><nfs:nfseCabecMsg>" + CabecalhoEscapado("2.02") +
              "</nfs:nfseCabecMsg><nfs:nfseDadosMsg>{MSG:esc}</nfs:nfseDadosMsg></nfs:" + acao + "Request>",
          mensagem,
          assinaturas};
}

std::string RespostaeReceita(const std::string& acao) {
  return adaptadortest::Soap11("<nfs:" + acao + "Response xmlns:nfs=\"" + kNsHomeReceita + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfs:" + acao + "Response>");
}

TLinhaEsperada eReceita() {
  TLinhaEsperada l;
  l.Plataforma = "eReceita";
  l.Versao = "2.02";
  l.Classe = "eReceita202";
  l.Extras = "HomNameSpace=" + kNsHomeReceita + "\r\nHomSoapAction=" + kSiteHomeReceita +
             "\r\nProNameSpace=https://producao.ereceita.example/soap/NfseWebService\r\n"
             "ProSoapAction=https://producao.ereceita.example/\r\n";
  l.Schemas = {"abrasf-v2/2.02", {}};
  // The synchronous batch: each RPS and the batch signed.
  l.Emissao = OperacaoeReceita("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.02"), 2);
  l.Consulta = OperacaoeReceita("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoeReceita("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The rate always, with two decimals.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}});
  l.Resposta.Modelo = RespostaeReceita("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaeReceita("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaeReceita("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form: the batch, the range as "ConsultarNfseFaixa" (number and
  // period alike) and the substitution with the signed cancellation request; no services provided or taken.
  OperacoesV2PorNome(l, kNsV2,
                     {TOperacaoLinha::Lote, TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo,
                      TOperacaoLinha::Substituicao},
                     OperacaoeReceita, RespostaeReceita, 1, "ConsultarNfseFaixa");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhaseReceita() { return {eReceita()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhaseReceita)
