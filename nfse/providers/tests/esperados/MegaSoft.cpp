// The expected rows of MegaSoft, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kSiteMegaSoft = "http://megasoftarrecadanet.com.br";
const std::string kNsMegaSoft = kSiteMegaSoft + "/xsd/nfse_v01.xsd";

// The escaped pair inside "ws:" operation elements, the prefix declared on the envelope for the
// platform's site, the action under it; the header names version 1.00 and the platform's namespace.
TOperacaoEsperada OperacaoMegaSoft(const std::string& url, const std::string& acao, const std::string& mensagem,
                                   size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kSiteMegaSoft + "/" + acao,
          "xmlns:ws=\"" + kSiteMegaSoft + "\"",
          "",
          "<ws:" + acao + "Request><nfseCabecMsg>" +
              Escapado("<cabecalho versao=\"1.00\" xmlns=\"" + kNsMegaSoft + "\"><versaoDados>1.00</versaoDados></cabecalho>") +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></ws:" + acao + "Request>",
          mensagem,
          assinaturas};
}

std::string RespostaMegaSoft(const std::string& acao) {
  return adaptadortest::Soap11("<ws:" + acao + "Response xmlns:ws=\"" + kSiteMegaSoft + "\">\n  <outputXML>{DOC:esc}"
                               "</outputXML>\n</ws:" + acao + "Response>");
}

TLinhaEsperada MegaSoft() {
  TLinhaEsperada l;
  l.Plataforma = "MegaSoft";
  l.Versao = "2.00";
  l.Classe = "MegaSoft200";
  l.Schemas = {"MegaSoft", {}};
  // One RPS at a time, the RPS signed.
  l.Emissao = OperacaoMegaSoft("/GerarNFSe", "GerarNfse", "<GerarNfseEnvio xmlns=\"" + kNsMegaSoft + "\"><Rps>", 1);
  // The RPS number alone, then the provider.
  l.Consulta = OperacaoMegaSoft("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                                "<ConsultarNfseRpsEnvio xmlns=\"" + kNsMegaSoft +
                                    "\"><IdentificacaoRps><Numero>1</Numero></IdentificacaoRps><Prestador>",
                                0);
  l.Cancelamento = {};  // not offered
  // The reduced RPS: dates with time, none of the elements the platform leaves out.
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"}};
  for (const char* ausente : {"IdentificacaoRps/Serie", "IdentificacaoRps/Tipo", "InfDeclaracaoPrestacaoServico/Rps/Status", "Competencia",
                              "RegimeEspecialTributacao", "OptanteSimplesNacional", "IncentivoFiscal",
                              "ItemListaServico", "CodigoCnae", "ValorIss", "ExigibilidadeISS", "MunicipioIncidencia",
                              "ResponsavelRetencao", "Endereco/Uf", "Endereco/Cep", "CodigoPais", "Contato"})
    l.Escrita.push_back({ausente, std::nullopt, false});
  l.Escrita.push_back({"InfDeclaracaoPrestacaoServico/Rps/DataEmissao", "2024-05-13T12:30:15"});
  l.Escrita.push_back({"Servico/Discriminacao"});
  l.Resposta.Modelo = RespostaMegaSoft("GerarNfse");
  l.Resposta.Sucesso = SucessoV2("GerarNfseResposta", kNsMegaSoft);
  l.Resposta.Erros = ErrosV2("GerarNfseResposta", kNsMegaSoft);
  l.RespostaConsulta = {RespostaMegaSoft("ConsultarNfsePorRps"), ConsultaRpsV2(kNsMegaSoft)};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasMegaSoft() { return {MegaSoft()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasMegaSoft)
