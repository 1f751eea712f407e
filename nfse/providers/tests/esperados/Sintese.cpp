// The expected rows of Sintese, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's own action base, given by the test municipality.
const std::string kAcaoSintese = "http://sintese.example/nfse";

// The escaped pair inside the "nfse:" element named after the message; the action is the platform's
// base, "/" and the operation's path.
TOperacaoEsperada OperacaoSintese(const std::string& url, const std::string& elemento, const std::string& acao,
                                  const std::string& mensagem, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kAcaoSintese + "/" + acao,
          "xmlns:nfse=\"" + kNsServico + "\"",
          "",
          "<nfse:" + elemento + "><nfseCabecMsg>" + CabecalhoEscapado("2.04") +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></nfse:" + elemento + ">",
          mensagem,
          assinaturas};
}

std::string RespostaSintese(const std::string& elemento) {
  return adaptadortest::Soap11("<nfse:" + elemento + "Response xmlns:nfse=\"" + kNsServico +
                               "\"><outputXML>{DOC:esc}</outputXML></nfse:" + elemento + "Response>");
}

TLinhaEsperada Sintese() {
  TLinhaEsperada l;
  l.Plataforma = "Sintese";
  l.Versao = "2.04";
  l.Classe = "Sintese204";
  l.Extras = "HomSoapAction=" + kAcaoSintese + "\r\n";
  l.Schemas = {"abrasf-v2/2.04", {{"nfse_v2-04.xsd", "nfse.xsd"}}};
  // The synchronous batch, the issuer inside Prestador; each RPS and the batch signed.
  l.Emissao = OperacaoSintese("/RecepcionarSincrono", "EnviarLoteRpsSincronoEnvio", "RecepcionarLoteRpsSincrono",
                              "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" "
                              "versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador><CpfCnpj>",
                              2);
  l.Consulta = OperacaoSintese("/ConsultarNFSeRps", "ConsultarNfseRpsEnvio", "ConsultarNfseRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoSintese("/CancelarNFSe", "CancelarNfseEnvio", "CancelarNfse", CancelamentoV2(kNsV2), 1);
  // The taker in TomadorServico, without a country code.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Tomador", std::nullopt, false},
                                     {"TomadorServico/Endereco/CodigoPais", std::nullopt, false}});
  l.Resposta.Modelo = RespostaSintese("EnviarLoteRpsSincronoEnvio");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaSintese("ConsultarNfseRpsEnvio"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaSintese("CancelarNfseEnvio"), CancelamentoRespostaV2(kNsV2)};
  // The further operations in the same form, each element its message's root and each action that
  // root without "Envio"; the substitution carries the signed cancellation request.
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoSintese(UrlV2(o), raiz, raiz.substr(0, raiz.size() - 5),
                               "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto, o == TOperacaoLinha::Substituicao ? 1 : 0);
      },
      [&](TOperacaoLinha o) { return RespostaSintese(RaizV2(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSintese() { return {Sintese()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSintese)
