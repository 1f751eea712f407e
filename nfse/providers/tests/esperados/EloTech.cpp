// The expected rows of EloTech, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsEloTech = "http://shad.elotech.com.br/schemas/iss/nfse_v2_03.xsd";

// The requester group of the fixture's issuer in homologation: the CNPJ and registration as configured,
// the password escaped.
const std::string kRequerenteEloTech =
    "<IdentificacaoRequerente><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678"
    "</InscricaoMunicipal><Senha>s&lt;nh&gt;&amp;&quot;1</Senha><Homologa>true</Homologa></IdentificacaoRequerente>";

// The message itself is the body; nfse declared on the envelope for the schema namespace; no action.
TOperacaoEsperada OperacaoEloTech(const std::string& url, const std::string& mensagem) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:nfse=\"" + kNsEloTech + "\"", "", "{MSG}", mensagem, 0};
}

TLinhaEsperada EloTech() {
  const std::string& ns = kNsEloTech;
  TLinhaEsperada l;
  l.Plataforma = "EloTech";
  l.Versao = "2.03";
  l.Classe = "EloTech203";
  // Nothing is signed; no shipped schema takes the requester group and the item list.
  l.Emissao = OperacaoEloTech("/RecepcionarSincrono",
                              "<EnviarLoteRpsSincronoEnvio xmlns=\"" + ns + "\">" + kRequerenteEloTech +
                                  "<LoteRps versao=\"2.03\"><NumeroLote>42</NumeroLote><CpfCnpj><Cnpj>11222333000181"
                                  "</Cnpj></CpfCnpj><InscricaoMunicipal>12345678</InscricaoMunicipal>"
                                  "<QuantidadeRps>1</QuantidadeRps><ListaRps><Rps><InfDeclaracaoPrestacaoServico>");
  // The requester group after the RPS identification, in the place of the provider.
  l.Consulta = OperacaoEloTech("/ConsultarNFSeRps", "<ConsultarNfseRpsEnvio xmlns=\"" + ns + "\"><IdentificacaoRps>");
  l.Cancelamento = OperacaoEloTech("/CancelarNFSe",
                                   "<CancelarNfseEnvio xmlns=\"" + ns + "\">" + kRequerenteEloTech +
                                       "<Pedido><InfPedidoCancelamento xmlns=\"" + ns +
                                       "\"><IdentificacaoNfse><Numero>901</Numero><CpfCnpj>"
                                       "<Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678"
                                       "</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio>"
                                       "</IdentificacaoNfse><ChaveAcesso>");
  // The service's item code and CNAE go with the items, in the list at the end of Servico.
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Servico/ItemListaServico", std::nullopt, false},
               {"Servico/CodigoCnae", std::nullopt, false},
               {"Servico/ResponsavelRetencao", std::nullopt, false},
               {"InfDeclaracaoPrestacaoServico/OptanteSimplesNacional", std::nullopt, false},
               {"Servico/ListaItensServico"},
               {"Valores/ValorDeducoes", "0.00"},
               {"Valores/DescontoCondicionado", "0.00"}};
  l.Resposta.Modelo = adaptadortest::Soap11("{DOC}");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", ns);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", ns);
  l.RespostaConsulta = {adaptadortest::Soap11("{DOC}"), ConsultaRpsV2(ns)};
  // The cancellation's confirmation under the platform's own root.
  l.RespostaCancelamento = {
      adaptadortest::Soap11("{DOC}"),
      RespostaV2("CancelarNfseResposta", ns,
                 "<tcRetCancelamento><NfseCancelamento><ConfirmacaoCancelamento><Pedido><InfPedidoCancelamento>"
                 "<IdentificacaoNfse><Numero>901</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
                 "<InscricaoMunicipal>12345678</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio>"
                 "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                 "<DataHora>2024-05-13T12:40:00</DataHora></ConfirmacaoCancelamento></NfseCancelamento>"
                 "</tcRetCancelamento>")};
  // The further operations, nothing signed: the requester group first in every query (the batch
  // query by its number), the number and the period as a range.
  OperacoesV2(
      l, ns,
      kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string&) {
        const std::string resto = o == TOperacaoLinha::Lote           ? kRequerenteEloTech + "<NumeroLote>42</NumeroLote>"
                                  : o == TOperacaoLinha::Substituicao ? ""
                                                                      : kRequerenteEloTech;
        return OperacaoEloTech(UrlV2(o), "<" + raiz + " xmlns=\"" + ns + "\">" + resto);
      },
      [](TOperacaoLinha) { return adaptadortest::Soap11("{DOC}"); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasEloTech() { return {EloTech()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasEloTech)
