// The expected rows of EL, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ EL 2.04

// "nfse:<Op>" holding "nfse:<Op>Request" with the header and the message in CDATA, "nfse" declared on
// the envelope, the action under the service namespace.
TOperacaoEsperada OperacaoEL204(const std::string& url, const std::string& op, const std::string& msg, size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kNsServico + "/" + op,
          "xmlns:nfse=\"" + kNsServico + "\"",
          "",
          "<nfse:" + op + "><nfse:" + op + "Request><nfseCabecMsg><![CDATA[" + CabecalhoAbrasf("2.04", kNsV2) +
              "]]></nfseCabecMsg><nfseDadosMsg>{MSG:cdata}</nfseDadosMsg></nfse:" + op + "Request></nfse:" + op + ">",
          msg,
          assinaturas};
}

// The reply document escaped inside outputXML of "<Op>Response".
std::string RespostaEL204(const std::string& op) {
  return adaptadortest::Soap11("<" + op + "Response xmlns=\"" + kNsServico + "\"><outputXML>{DOC:esc}</outputXML></" + op +
                               "Response>");
}

TLinhaEsperada EL204() {
  TLinhaEsperada l;
  l.Plataforma = "EL";
  l.Versao = "2.04";
  l.Classe = "EL204";
  l.Schemas = {"abrasf-v2/2.04", {}};
  // Synchronous batch: the RPS and the batch signed, the provider inside Prestador.
  l.Emissao = OperacaoEL204("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                            LoteSincronoV2("2.04") + "<Prestador><CpfCnpj>", 2);
  l.Consulta = OperacaoEL204("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoEL204("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2, false), 0);
  // The rate with two decimals; the taker in TomadorServico, with its Cep, without its country.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"},
                                     {"TomadorServico/Endereco/Cep", "01001000"},
                                     {"TomadorServico/Endereco/CodigoPais", std::nullopt, false}});
  l.Resposta.Modelo = RespostaEL204("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaEL204("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaEL204("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, none signed (the range query fills its final number).
  OperacoesV2Uniformes(l, kNsV2, OperacaoEL204, RespostaEL204);
  return l;
}

// ------------------------------------------------------------------------------ EL 1.00 (own layout)

const std::string kServicoEL = "http://des36.el.com.br:8080/el-issonline/";
const std::string kNsEL = "http://www.el.com.br/nfse/xsd/el-nfse.xsd";

// Each "el:" message is the body itself, "el" declared on the envelope, the action empty.
TOperacaoEsperada OperacaoEL(const std::string& url, const std::string& msg) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:el=\"" + kServicoEL + "\"", "", "{MSG}", msg, 0};
}

TLinhaEsperada EL() {
  const std::string cnpj = "<identificacaoPrestador>11222333000181</identificacaoPrestador>";
  TLinhaEsperada l;
  l.Plataforma = "EL";
  l.Versao = "1.00";
  l.Classe = "EL";
  // The reply that opens the session (its hash in return); every other request reads it too.
  l.RespostaPadrao = adaptadortest::Soap11("<ns2:autenticarContribuinteResponse xmlns:ns2=\"" + kServicoEL +
                                           "\"><return>H4SH-1</return></ns2:autenticarContribuinteResponse>");
  // The session opened, the batch sent with its hash (the batch document in CDATA), the session closed:
  // three requests, the batch the second to last.
  l.Emissao = OperacaoEL("/Recepcionar", "<el:EnviarLoteRpsEnvio>" + cnpj +
                                             "<hashIdentificador>H4SH-1</hashIdentificador><arquivo><![CDATA[<LoteRps xmlns=\"" +
                                             kNsEL + "\"");
  l.Emissao.Pedidos = 3;
  l.Emissao.Posicao = 1;
  l.Consulta = OperacaoEL("/ConsultarNFSeRps", "<el:ConsultarNfseRpsEnvio><identificacaoRps>1</identificacaoRps>" + cnpj +
                                                   "</el:ConsultarNfseRpsEnvio>");
  l.Cancelamento = OperacaoEL("/CancelarNFSe", "<el:CancelarNfseEnvio>" + cnpj + "<numeroNfse>901</numeroNfse></el:CancelarNfseEnvio>");
  // The reply's fields in return; the platform's messages have no code.
  l.Resposta.Modelo = adaptadortest::Soap11("<ns2:enviarLoteRpsResponse xmlns:ns2=\"" + kServicoEL +
                                            "\"><return>{DOC}</return></ns2:enviarLoteRpsResponse>");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = "<numeroLote>42</numeroLote><dataRecebimento>2024-05-13T12:31:00</dataRecebimento>"
                       "<numeroProtocolo>P42</numeroProtocolo>";
  l.Resposta.Erros = "<mensagens><mensagens>Lote inválido</mensagens></mensagens>"
                     "<mensagens><mensagens>Alíquota inválida</mensagens></mensagens>";
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  // The further operations, by the issuer's CNPJ alone (no session): the batch's situation and its
  // NFS-e by the protocol, the NFS-e by number; each reply's fields in return.
  auto resposta = [](const std::string& operacao) {
    return adaptadortest::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"" + kServicoEL + "\"><return>{DOC}</return></ns2:" +
                                 operacao + "Response>");
  };
  const std::string nota = "<dataProcessamento>2024-05-13T12:31:00</dataProcessamento><idNota>77</idNota>"
                           "<numero>901</numero><situacao>1</situacao>";
  l.Operacoes[TOperacaoLinha::Situacao] = {
      OperacaoEL("/ConsultarSituacao", "<el:ConsultarSituacaoLoteRpsEnvio>" + cnpj +
                                           "<numeroProtocolo>4242</numeroProtocolo></el:ConsultarSituacaoLoteRpsEnvio>"),
      {resposta("consultarSituacaoLoteRps"), "<numeroLote>42</numeroLote><situacaoLoteRps>4</situacaoLoteRps>"},
      {{"NumeroLote", "42"}, {"Situacao", "4"}}};
  l.Operacoes[TOperacaoLinha::Lote] = {
      OperacaoEL("/ConsultarLote",
                 "<el:ConsultarLoteRpsEnvio>" + cnpj + "<numeroProtocolo>4242</numeroProtocolo></el:ConsultarLoteRpsEnvio>"),
      {resposta("consultarLoteRps"), "<notasFiscais>" + nota + "<rpsNumero>1</rpsNumero></notasFiscais>"},
      {{"NumeroNota", "901"}, {"Situacao", "1"}}};
  l.Operacoes[TOperacaoLinha::Numero] = {
      OperacaoEL("/ConsultarNFSe", "<el:ConsultarNfseEnvio>" + cnpj + "<numeroNfse>901</numeroNfse></el:ConsultarNfseEnvio>"),
      {resposta("consultarNfse"), nota},
      {{"NumeroNota", "901"}, {"Situacao", "1"}}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasEL() { return {EL(), EL204()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasEL)
