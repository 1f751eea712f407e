// The expected rows of Siam, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Siam

const std::string kNsSiam = "http://www.siam.com.br/siam/nfse.xsd";
const std::string kNsTempuri = "http://tempuri.org/";

// SOAP 1.1 in the placeholder namespace (prefix tem on the envelope); the escaped message in tem:param
// inside tem:<element>; the action that namespace followed by INfse/<element>.
TOperacaoEsperada OperacaoSiam(const std::string& url, const std::string& elemento, const std::string& mensagem) {
  return {url, "text/xml; charset=utf-8", true, kNsTempuri + "INfse/" + elemento,
          "xmlns:tem=\"" + kNsTempuri + "\"", "",
          "<tem:" + elemento + "><tem:param>{MSG:esc}</tem:param></tem:" + elemento + ">", mensagem, 0};
}

// The reply document as markup under return / outputXML (the base clean-up decodes nothing).
std::string RespostaSiam(const std::string& elemento) {
  return adaptadortest::Soap11("<" + elemento + "Response xmlns=\"" + kNsTempuri + "\"><return><outputXML>{DOC}"
                               "</outputXML></return></" + elemento + "Response>");
}

TLinhaEsperada Siam() {
  TLinhaEsperada l;
  l.Plataforma = "Siam";
  l.Versao = "2.00";
  l.Classe = "Siam200";
  l.Schemas = {"", {}};  // the platform's own schema does not ship
  // Synchronous batch in the platform's document namespace; nothing signed.
  l.Emissao = OperacaoSiam("/RecepcionarSincrono", "EnviarLoteRpsSincronoEnvio",
                           "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsSiam + "\"><LoteRps Id=\"Lote_42\" "
                           "versao=\"2.00\"><NumeroLote>42</NumeroLote>");
  // No query by RPS on this platform.
  l.Cancelamento = OperacaoSiam("/CancelarNFSe", "CancelarNfseEnvio", CancelamentoV2(kNsSiam, false));
  l.Escrita = EscritaV2();
  l.Resposta.Modelo = RespostaSiam("EnviarLoteRpsSincronoEnvio");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsSiam);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsSiam);
  l.RespostaCancelamento = {RespostaSiam("CancelarNfseEnvio"), CancelamentoRespostaV2(kNsSiam)};
  // Of the further operations only the batch, in the same form.
  OperacoesV2(
      l, kNsSiam, {TOperacaoLinha::Lote},
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoSiam(UrlV2(o), raiz, "<" + raiz + " xmlns=\"" + kNsSiam + "\">" + resto);
      },
      [&](TOperacaoLinha o) { return RespostaSiam(RaizV2(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSiam() { return {Siam()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSiam)
