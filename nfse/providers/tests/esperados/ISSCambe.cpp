// The expected rows of ISSCambe, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's schema namespace, given by the test municipality; the security namespace has its host.
const std::string kNsCambe = "http://cambe.example/nfse-ws/xmlschema/v1_0";
const std::string kNsSegurancaCambe = "http://cambe.example/nfse-ws/security";

// ISSCambe: one RPS per request (its declaration of service, unsigned) in GeracaoNFSeRequest, which
// declares the schema namespace; an empty action; the credentials in the SOAP header; no query by
// RPS and no cancellation.
TLinhaEsperada ISSCambe() {
  TLinhaEsperada l;
  l.Plataforma = "ISSCambe";
  l.Versao = "1.00";
  l.Classe = "ISSCambe";
  l.Extras = "HomNameSpace=" + kNsCambe + "\r\n";
  TOperacaoEsperada& e = l.Emissao;
  e.Url = "/GerarNFSe";
  e.ContentType = "text/xml; charset=utf-8";
  e.Acao = "";
  e.Declaracoes = "";
  e.Cabecalho = "<auth:authentication xmlns:auth=\"" + kNsSegurancaCambe + "\"><auth:username>{USER}</auth:username>"
                "<auth:password>{PASS}</auth:password><auth:CNPJ>11222333000181</auth:CNPJ></auth:authentication>";
  e.Corpo = "<GeracaoNFSeRequest xmlns=\"" + kNsCambe + "\">{MSG}</GeracaoNFSeRequest>";
  e.Mensagem = "<declaracaoPrestacaoServico><RPS><RPSNumero>1</RPSNumero><RPSDataEmissao>2024-05-13</RPSDataEmissao>"
               "</RPS><dadosPrestador><prestadorCMC>12345678</prestadorCMC></dadosPrestador><dadosTomador>"
               "<tipoTomador>4</tipoTomador><tomadorCPFCNPJ>12345678909</tomadorCPFCNPJ>";
  l.Consulta = {};
  l.Cancelamento = {};
  l.Escrita = {{"dadosTomador/tomadorRazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"dadosTomador/tomadorMunicipio", "3550308"},
               {"dadosTomador/tomadorPais", "1058"},
               {"dadosTomador/tomadorCMC", std::nullopt, false},
               {"demaisDados/servicoISS", "1401"},
               {"demaisDados/incentivoFiscal", "false"},
               {"demaisDados/optanteSimplesNacional", "false"},
               {"demaisDados/aliquota", "5.0000"},
               {"demaisDados/ISSDevido", "1"},
               {"demaisDados/servicoValor", "1250.50"},
               {"demaisDados/tipoDeducao", "1"},
               {"demaisDados/valorINSS", "0.00"},
               {"demaisDados/servicoDiscriminacao", "Conserto de notebook & troca de tela;Garantia <90 dias>"}};
  l.Resposta.Modelo = adaptadortest::Soap11("<ns2:GeracaoNFSeResponse xmlns:ns2=\"" + kNsCambe + "\">{DOC}"
                                            "</ns2:GeracaoNFSeResponse>");
  l.Resposta.Sucesso =
      "<ListaDadosNFSeInfo><DadosNFSe><EspelhoXML><NFSe><identificacaoNFSe><numero>901</numero><codigoVerificacao>"
      "CV901</codigoVerificacao><linkImpressao>https://cambe.example/nfse?numero=901&amp;codigo=CV901"
      "</linkImpressao><dataEmissao>2024-05-13T12:31:00</dataEmissao><anoCompetencia>2024</anoCompetencia>"
      "<mesCompetencia>5</mesCompetencia></identificacaoNFSe><dadosNFSe><dadosPrestador><prestadorCMC>12345678"
      "</prestadorCMC><prestadorRazaoSocial>Oficina Exemplo &amp; Cia</prestadorRazaoSocial></dadosPrestador>"
      "</dadosNFSe><demaisDados><servicoISS>1401</servicoISS><servicoValor>1250.50</servicoValor><aliquota>0.05"
      "</aliquota><municipioIncidencia>3550308</municipioIncidencia></demaisDados></NFSe></EspelhoXML></DadosNFSe>"
      "</ListaDadosNFSeInfo>";
  l.Resposta.Erros = adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}});
  // The range and the period query: ConsultarNFSeRequest with the credentials, the selection without a
  // root, unsigned; the reply is read as the emission's.
  for (const auto o : {TOperacaoLinha::Faixa, TOperacaoLinha::Periodo}) {
    TOutraOperacao& x = l.Operacoes[o];
    x.Pedido = e;
    x.Pedido.Url = "/ConsultarNFSePorFaixa";
    x.Pedido.Corpo = "<ConsultarNFSeRequest xmlns=\"" + kNsCambe + "\">{MSG}</ConsultarNFSeRequest>";
    x.Pedido.Mensagem =
        "<servicosTomados>2</servicosTomados>" +
        std::string(o == TOperacaoLinha::Faixa
                        ? "<faixaNumero><numeroInicial>901</numeroInicial><numeroFinal>905</numeroFinal><tipoFaixa>1"
                          "</tipoFaixa></faixaNumero>"
                        : "<faixaData><dataInicial>2024-05-01</dataInicial><dataFinal>2024-05-31</dataFinal><tipoFaixa>1"
                          "</tipoFaixa></faixaData>") +
        "<dadosPrestador><prestadorCMC>12345678</prestadorCMC></dadosPrestador>";
    x.Resposta = {adaptadortest::Soap11("<ns2:ConsultarNFSeResponse xmlns:ns2=\"" + kNsCambe + "\">{DOC}</ns2:ConsultarNFSeResponse>"),
                  l.Resposta.Sucesso};
    x.Leitura = {{"NumeroNota", "901"}, {"Link", "https://cambe.example/nfse?numero=901&codigo=CV901"}, {"Nota", "901"}};
  }
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSCambe() { return {ISSCambe()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSCambe)
