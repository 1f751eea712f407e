// The expected rows of Libre, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Libre

// The long form of the ABRASF document namespace, and the test municipality's service namespace.
const std::string kNsLibre = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";
const std::string kNsServicoLibre = "http://libre.example/webservice";

// nfse:<element> holding the escaped message in "xml"; nfse declared on the envelope for the
// municipality's namespace; no SOAP action.
TOperacaoEsperada OperacaoLibre(const std::string& url, const std::string& elemento, const std::string& mensagem) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:nfse=\"" + kNsServicoLibre + "\"", "",
          "<nfse:" + elemento + "><xml>{MSG:esc}</xml></nfse:" + elemento + ">", mensagem, 0};
}

// The reply document escaped inside return.
std::string RespostaLibre(const std::string& elemento) {
  return adaptadortest::Soap11("<nfse:" + elemento + "Response xmlns:nfse=\"" + kNsServicoLibre +
                               "\"><return>{DOC:esc}</return></nfse:" + elemento + "Response>");
}

TLinhaEsperada Libre() {
  TLinhaEsperada l;
  l.Plataforma = "Libre";
  l.Versao = "2.04";
  l.Classe = "Libre204";
  l.Extras = "HomNameSpace=" + kNsServicoLibre + "\r\nProNameSpace=http://libre.example/producao\r\n";
  // No schema for the long namespace: not validated.
  l.Schemas = {};
  // Asynchronous batch without Id or version attribute, carrying the provider group; nothing signed.
  l.Emissao = OperacaoLibre("/Recepcionar", "RecepcionarLoteRps",
                            "<EnviarLoteRpsEnvio xmlns=\"" + kNsLibre + "\"><LoteRps><NumeroLote>42</NumeroLote>"
                            "<Prestador><CpfCnpj>");
  l.Consulta = OperacaoLibre("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                             "<ConsultarNfseRpsEnvio xmlns=\"" + kNsLibre + "\"><IdentificacaoRps>");
  l.Cancelamento = OperacaoLibre("/CancelarNFSe", "CancelarNfse",
                                 "<CancelarNfseEnvio xmlns=\"" + kNsLibre + "\"><Pedido><InfPedidoCancelamento xmlns=\"" + kNsLibre + "\">"
                                 "<IdentificacaoNfse><Numero>901</Numero>");
  // The taker in TomadorServico without a country code; the rate with two decimals.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"TomadorServico/Endereco/CodigoPais", std::nullopt, false},
                                     {"Valores/Aliquota", "5.00"}});
  l.Resposta.Modelo = RespostaLibre("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = SucessoLoteV1(kNsLibre);
  l.Resposta.Erros = ErrosLoteV1(kNsLibre);
  l.RespostaConsulta = {RespostaLibre("ConsultarNfsePorRps"), ConsultaRpsV2(kNsLibre)};
  l.RespostaCancelamento = {RespostaLibre("CancelarNfse"), CancelamentoRespostaV2(kNsLibre)};
  // The further operations alike, in the long namespace, nothing signed.
  OperacoesV2Uniformes(
      l, kNsLibre,
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t) {
        return OperacaoLibre(url, nome, msg);
      },
      RespostaLibre);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasLibre() {
  return {Libre()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasLibre)
