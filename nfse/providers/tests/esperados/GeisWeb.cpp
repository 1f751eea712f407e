// The expected row of GeisWeb, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsLote = "http://www.geisweb.com.br/xsd/envio_lote_rps.xsd";
// The rows run in homologation: the model town's service path, whatever the alias.
const std::string kNsGeis = "urn:https://www.geisweb.com.br/homologacao/modelo/webservice/GeisWebServiceImpl.php";
const std::string kCnpj = "11222333000181";

// Each RPS was signed alone (the whole RPS, no Id) and keeps the batch-schema namespace in the batch:
// every "Rps" element of the batch is one signed document.
std::vector<std::string> RpsAssinados(const std::string& mensagem) {
  std::vector<std::string> r;
  const std::string inicio = "<Rps xmlns=\"" + kNsLote + "\">";
  for (size_t p = mensagem.find(inicio); p != std::string::npos; p = mensagem.find(inicio, p + 1)) {
    const size_t fim = mensagem.find("</Rps>", p);
    if (fim == std::string::npos) break;
    r.push_back(mensagem.substr(p, fim + 6 - p));
  }
  return r;
}

// RPC-style SOAP 1.1: the message escaped in the string parameter named after the operation, inside
// the "geis:" operation element; the envelope declares xsi, xsd and geis; the action is the geis
// namespace, "#" and the operation.
TOperacaoEsperada Operacao(const std::string& url, const std::string& op, const std::string& mensagem, size_t assinaturas) {
  return TOperacaoEsperada{url,
                           "text/xml; charset=utf-8",
                           true,
                           kNsGeis + "#" + op,
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:geis=\"" + kNsGeis + "\"",
                           "",
                           "<geis:" + op + " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><" + op +
                               " xsi:type=\"xsd:string\">{MSG:esc}</" + op + "></geis:" + op + ">",
                           mensagem,
                           assinaturas};
}

std::string EmbrulhoGeisWeb(const std::string& op) {
  return adaptadortest::Soap11("<ns1:" + op + "Response xmlns:ns1=\"" + kNsGeis + "\"><" + op + "Resposta>{DOC:esc}</" +
                               op + "Resposta></ns1:" + op + "Response>");
}

TLinhaEsperada GeisWeb() {
  TLinhaEsperada l;
  l.Plataforma = "GeisWeb";
  l.Versao = "1.00";
  l.Classe = "GeisWeb";
  l.IdAssinatura = "";
  l.Assinados = &RpsAssinados;
  l.Schemas = {"GeisWeb", {}};
  // A synchronous batch: the issuer, the batch number, then each signed RPS in the batch-schema namespace.
  l.Emissao = Operacao("/RecepcionarSincrono", "EnviaLoteRps",
                       "<EnviaLoteRps xmlns=\"" + kNsLote + "\"><CnpjCpf>" + kCnpj + "</CnpjCpf><NumeroLote>42</NumeroLote>"
                       "<Rps xmlns=\"" + kNsLote + "\"><IdentificacaoRps><NumeroRps>1</NumeroRps></IdentificacaoRps>"
                       "<DataEmissao>13/05/2024</DataEmissao><Servico>",
                       1);
  // No query by RPS; the cancellation names the NFS-e.
  l.Cancelamento = Operacao("/CancelarNFSe", "CancelaNfse",
                            "<CancelaNfse><CnpjCpf>" + kCnpj + "</CnpjCpf><Cancela><CnpjCpfPrestador>" + kCnpj +
                                "</CnpjCpfPrestador><NumeroNfse>901</NumeroNfse></Cancela></CancelaNfse>",
                            0);
  l.Escrita = {{"IdentificacaoRps/NumeroRps", "1"},
               {"Servico/Valores/ValorServicos", "1250.50"},
               {"Servico/Valores/Aliquota", "5.00"},
               {"Servico/CodigoServico", "1401"},
               {"Servico/TipoLancamento", "N"},
               {"PrestadorServico/IdentificacaoPrestador/Regime", ""},  // a regime without a platform code
               {"TomadorServico/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"TomadorServico/Endereco/Cidade", "3550308"},
               {"OutrosImpostos/Inss", "0.00"}};
  // Every reply stands escaped in the operation's string: the batch's NFS-e, or the platform's messages.
  l.Resposta.Modelo = EmbrulhoGeisWeb("EnviaLoteRps");
  l.Resposta.Sucesso =
      "<EnviaLoteRpsResposta><Nfse><IdentificacaoNfse><NumeroNfse>901</NumeroNfse><CodigoVerificacao>CV901"
      "</CodigoVerificacao><NumeroRps>1</NumeroRps></IdentificacaoNfse><DataLancamento>13/05/2024</DataLancamento>"
      "<PrestadorServico><RazaoSocial>Oficina Exemplo &amp; Cia</RazaoSocial></PrestadorServico>"
      "<LinkConsulta>https://nfse.example/n?a=1&amp;b=2</LinkConsulta></Nfse></EnviaLoteRpsResposta>";
  l.Resposta.Erros =
      "<EnviaLoteRpsResposta><Msg><Erro>E160</Erro><Status>Lote inválido</Status></Msg>"
      "<Msg><Erro>E172</Erro><Status>Alíquota inválida</Status></Msg></EnviaLoteRpsResposta>";
  l.Resposta.CorrecaoE172 = "";
  l.RespostaCancelamento = {EmbrulhoGeisWeb("CancelaNfse"),
                            "<CancelaNfseResposta><NumeroLote>42</NumeroLote><Nfse><IdentificacaoNfse><NumeroNfse>901"
                            "</NumeroNfse><NumeroRps>1</NumeroRps></IdentificacaoNfse><Servico><TipoLancamento>C"
                            "</TipoLancamento></Servico></Nfse></CancelaNfseResposta>"};
  // The further operations, unsigned: the batch by its number, and the NFS-e query by one number, by a
  // range or by a period (each selection with the others' elements empty; a period by its dates, also
  // where the query carries a range). No substitution.
  const std::string consulta = "<CnpjCpf>" + kCnpj + "</CnpjCpf><Consulta><CnpjCpfPrestador>" + kCnpj + "</CnpjCpfPrestador>";
  const std::string nfse = "<Nfse><IdentificacaoNfse><NumeroNfse>901</NumeroNfse><CodigoVerificacao>CV901</CodigoVerificacao>"
                           "<NumeroRps>1</NumeroRps></IdentificacaoNfse><DataLancamento>13/05/2024</DataLancamento></Nfse>";
  const std::vector<std::pair<std::string, std::string>> nota = {{"Nota", "901"}, {"NotaCodigo", "CV901"}};
  l.Operacoes[TOperacaoLinha::Lote] = {
      Operacao("/ConsultarLote", "ConsultaLoteRps",
               "<ConsultaLoteRps>" + consulta + "<NumeroLote>42</NumeroLote></Consulta></ConsultaLoteRps>", 0),
      {EmbrulhoGeisWeb("ConsultaLoteRps"),
       "<ConsultaLoteRpsResposta><Rps><IdentificacaoNfse><NumeroNfse>901</NumeroNfse><CodigoVerificacao>CV901"
       "</CodigoVerificacao><NumeroRps>1</NumeroRps></IdentificacaoNfse></Rps></ConsultaLoteRpsResposta>"},
      nota};
  const std::pair<TOperacaoLinha, std::string> selecoes[] = {
      {TOperacaoLinha::Numero, "<NumeroNfse>901</NumeroNfse><DtInicial></DtInicial><DtFinal></DtFinal><NumeroInicial>"
                               "</NumeroInicial><NumeroFinal></NumeroFinal>"},
      {TOperacaoLinha::Faixa, "<NumeroNfse></NumeroNfse><DtInicial></DtInicial><DtFinal></DtFinal><NumeroInicial>901"
                              "</NumeroInicial><NumeroFinal>905</NumeroFinal>"},
      {TOperacaoLinha::Periodo, "<NumeroNfse></NumeroNfse><DtInicial>2024-05-01</DtInicial><DtFinal>2024-05-31</DtFinal>"
                                "<NumeroInicial></NumeroInicial><NumeroFinal></NumeroFinal>"}};
  for (const auto& [o, selecao] : selecoes)
    l.Operacoes[o] = {Operacao("/ConsultarNFSe", "ConsultaNfse",
                               "<ConsultaNfse>" + consulta + selecao + "<Pagina>1</Pagina></Consulta></ConsultaNfse>", 0),
                      {EmbrulhoGeisWeb("ConsultaNfse"), "<ConsultaNfseResposta>" + nfse + "</ConsultaNfseResposta>"},
                      nota};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGeisWeb() { return {GeisWeb()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGeisWeb)
