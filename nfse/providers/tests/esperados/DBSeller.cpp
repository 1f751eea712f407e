// The expected rows of DBSeller (1.00 and 2.04) and Contass, from the platforms' description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ DBSeller

const std::string kNsV1DBSeller = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// "e:<Op>" holding the message in "xml" (`dados`: CDATA or escaped); e declared on the envelope as
// `e`; no SOAP action.
TOperacaoEsperada OperacaoDBSeller(const std::string& e, const std::string& dados, const std::string& url,
                                   const std::string& elemento, const std::string& msg, size_t assinaturas) {
  return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:e=\"" + e + "\"", "",
                           "<e:" + elemento + "><xml>" + dados + "</xml></e:" + elemento + ">", msg, assinaturas};
}

// The reply document escaped in "return".
std::string RespostaDBSeller(const std::string& elemento) {
  return adaptadortest::Soap11("<ns1:" + elemento + "Response xmlns:ns1=\"http://dbseller.exemplo.test/\"><return>{DOC:esc}"
                               "</return></ns1:" + elemento + "Response>");
}

// 1.00 (and Contass): the message in CDATA; e names the operation's host, "/webservice/index/" and
// the environment (homologation in the test); only the batch signed; no Id attributes.
TLinhaEsperada LinhaV1(const std::string& plataforma, const std::string& classe) {
  const std::string e = "{HOST}/webservice/index/homologacao";
  TLinhaEsperada l;
  l.Plataforma = plataforma;
  l.Versao = "1.00";
  l.Classe = classe;
  l.Schemas = {"abrasf-v1", {}};
  l.Emissao = OperacaoDBSeller(e, "{MSG:cdata}", "/Recepcionar", "RecepcionarLoteRps",
                               "<EnviarLoteRpsEnvio xmlns=\"" + kNsV1DBSeller + "\"><LoteRps><NumeroLote>42</NumeroLote>", 1);
  l.Consulta = OperacaoDBSeller(e, "{MSG:cdata}", "/ConsultarNFSeRps", "ConsultarNfsePorRps",
                                "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV1DBSeller + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaoDBSeller(e, "{MSG:cdata}", "/CancelarNFSe", "CancelarNfse",
                                    "<CancelarNfseEnvio xmlns=\"" + kNsV1DBSeller + "\"><Pedido><InfPedidoCancelamento>", 0);
  // The special taxation regime never written.
  l.Escrita = {{"InfRps/RegimeEspecialTributacao", std::nullopt, false}, {"Tomador/RazaoSocial"}};
  RespostasLoteV1(l, kNsV1DBSeller, RespostaDBSeller, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period): unsigned, in CDATA.
  OperacoesV1(
      l, kNsV1DBSeller, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoDBSeller(e, "{MSG:cdata}", UrlV1(o), NomeV1(o), "<" + raiz + " xmlns=\"" + kNsV1DBSeller + "\">" + resto, 0);
      },
      [](TOperacaoLinha o) { return RespostaDBSeller(NomeV1(o)); });
  return l;
}

// 2.04: the ABRASF 2.04 messages in the version 1 namespace, escaped; e is the configured namespace.
TLinhaEsperada DBSeller204() {
  const std::string e = "http://hom.dbseller.exemplo.test/webservice/index/homologacao";
  TLinhaEsperada l;
  l.Plataforma = "DBSeller";
  l.Versao = "2.04";
  l.Classe = "DBSeller204";
  l.Extras = "HomNameSpace=" + e + "\r\n";
  l.Schemas = {"", {}};  // ABRASF 2.04 messages in the version 1 namespace: no schema describes them
  // Synchronous batch (the layout's default): the batch signed, no Id nor version attributes, the
  // provider's group in the batch.
  l.Emissao = OperacaoDBSeller(e, "{MSG:esc}", "/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                               "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV1DBSeller +
                                   "\"><LoteRps><NumeroLote>42</NumeroLote><Prestador>",
                               1);
  l.Consulta = OperacaoDBSeller(e, "{MSG:esc}", "/ConsultarNFSeRps", "ConsultarNfsePorRps",
                                "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV1DBSeller + "\"><IdentificacaoRps>", 0);
  l.Cancelamento = OperacaoDBSeller(e, "{MSG:esc}", "/CancelarNFSe", "CancelarNfse",
                                    "<CancelarNfseEnvio xmlns=\"" + kNsV1DBSeller + "\"><Pedido><InfPedidoCancelamento xmlns=\"" +
                                        kNsV1DBSeller + "\"><IdentificacaoNfse>",
                                    0);
  // The taker's group is TomadorServico; the deductions always written; no country code.
  l.Escrita = {{"TomadorServico/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Valores/ValorDeducoes", "0.00"},
               {"Tomador", std::nullopt, false},
               {"CodigoPais", std::nullopt, false}};
  l.Resposta.Modelo = RespostaDBSeller("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV1DBSeller);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV1DBSeller);
  l.RespostaConsulta = {RespostaDBSeller("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV1DBSeller)};
  l.RespostaCancelamento = {RespostaDBSeller("CancelarNfse"), CancelamentoRespostaV2(kNsV1DBSeller)};
  // The further operations alike, none signed; the services provided go inside an unprefixed
  // ConsultarNfseEnvio, with the issuer first.
  OperacoesV2(
      l, kNsV1DBSeller, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const std::string inicio = "<" + raiz + " xmlns=\"" + kNsV1DBSeller + "\">";
        return OperacaoDBSeller(e, "{MSG:esc}", UrlV2(o), NomeV2(o),
                                o == TOperacaoLinha::Prestado
                                    ? inicio + "<ConsultarNfseEnvio><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj>"
                                               "</CpfCnpj><InscricaoMunicipal>12345678</InscricaoMunicipal></Prestador>"
                                    : inicio + resto,
                                0);
      },
      [](TOperacaoLinha o) { return RespostaDBSeller(NomeV2(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasDBSeller() {
  return {LinhaV1("DBSeller", "DBSeller"), DBSeller204(), LinhaV1("Contass", "Contass")};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasDBSeller)
