// The expected rows of ISSGoiania, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSGoiania

const std::string kNsGoiania = "http://nfse.goiania.go.gov.br/xsd/nfse_gyn_v02.xsd";
const std::string kNsServicoGoiania = "http://nfse.goiania.go.gov.br/ws/";

// ws:<name> holding ws:ArquivoXML with the escaped message; ws declared on the envelope for the
// service namespace; the action is that namespace followed by the name.
TOperacaoEsperada OperacaoGoiania(const std::string& url, const std::string& nome, const std::string& mensagem,
                                  size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kNsServicoGoiania + nome, "xmlns:ws=\"" + kNsServicoGoiania + "\"", "",
          "<ws:" + nome + "><ws:ArquivoXML>{MSG:esc}</ws:ArquivoXML></ws:" + nome + ">", mensagem, assinaturas};
}

// The reply document escaped inside <name>Result.
std::string RespostaGoiania(const std::string& nome) {
  return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kNsServicoGoiania + "\"><" + nome + "Result>{DOC:esc}</" +
                               nome + "Result></" + nome + "Response>");
}

TLinhaEsperada ISSGoiania() {
  TLinhaEsperada l;
  l.Plataforma = "ISSGoiania";
  l.Versao = "2.00";
  l.Classe = "ISSGoiania200";
  // Validation is off on this platform.
  l.Schemas = {};
  // The unit emission, signed whole; the RPS with its Id "rps", number and series, the declaration
  // without one.
  l.Emissao = OperacaoGoiania("/GerarNFSe", "GerarNfse",
                              "<GerarNfseEnvio xmlns=\"" + kNsGoiania + "\"><Rps><InfDeclaracaoPrestacaoServico><Rps "
                              "Id=\"rps1A1\"><IdentificacaoRps>",
                              1);
  l.Consulta = OperacaoGoiania("/ConsultarNFSeRps", "ConsultarNfseRps",
                               "<ConsultarNfseRpsEnvio xmlns=\"" + kNsGoiania + "\"><IdentificacaoRps>", 0);
  // No cancellation on this platform.
  l.Cancelamento = {};
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Servico/ItemListaServico", std::nullopt, false},
               {"Servico/CodigoTributacaoMunicipio", "140101"},
               {"Servico/CodigoCnae", std::nullopt, false},
               {"Servico/ExigibilidadeISS", std::nullopt, false},
               {"Valores/ValorIss", std::nullopt, false},
               {"Competencia", std::nullopt, false},
               {"OptanteSimplesNacional", std::nullopt, false},
               {"InfDeclaracaoPrestacaoServico/Rps/DataEmissao", "2024-05-13T12:30:15"}};
  l.Resposta.Modelo = RespostaGoiania("GerarNfse");
  l.Resposta.Sucesso = SucessoV2("GerarNfseResposta", kNsGoiania);
  l.Resposta.Erros = ErrosV2("GerarNfseResposta", kNsGoiania);
  l.RespostaConsulta = {RespostaGoiania("ConsultarNfseRps"), ConsultaRpsV2(kNsGoiania)};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSGoiania() {
  return {ISSGoiania()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSGoiania)
