// The expected rows of ISSNet, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSNet 1.00

const std::string kVsd = "http://www.issnetonline.com.br/webserviceabrasf/vsd/";
const std::string kWsISSNet = "http://www.issnetonline.com.br/webservice/nfd";
const std::string kNsCanc = " xmlns:ts=\"" + kVsd + "tipos_simples.xsd\" xmlns:tc=\"" + kVsd +
                            "tipos_complexos.xsd\" xmlns:p1=\"" + kVsd + "servico_cancelar_nfse_envio.xsd\"";

// The documents as they were signed: the batch before its provider identification was enclosed in
// tc:CpfCnpj, the cancellation's Pedido with the declarations its root took over.
std::vector<std::string> AssinadosISSNet(const std::string& msg) {
  std::string doc = msg;
  if (doc.rfind("<p1:CancelarNfseEnvio", 0) == 0) {
    const size_t ini = doc.find("<Pedido>"), fim = doc.rfind("</Pedido>");
    return {"<Pedido" + kNsCanc + ">" + doc.substr(ini + 8, fim - ini - 8) + "</Pedido>"};
  }
  for (const char* t : {"<tc:CpfCnpj>", "</tc:CpfCnpj>"}) doc.erase(doc.find(t), std::string(t).size());
  return {doc};
}

TLinhaEsperada ISSNet() {
  const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The operation element declaring the web-service namespace, the message escaped with a declaration
  // in front inside "xml"; nothing on the envelope; the action under the namespace.
  auto op = [&](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, kWsISSNet + "/" + nome, "", "",
                             "<" + nome + " xmlns=\"" + kWsISSNet + "\"><xml>" + Escapado(declaracao) + "{MSG:esc}</xml></" +
                                 nome + ">",
                             msg, assinaturas};
  };
  auto resposta = [](const std::string& nome) {
    return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kWsISSNet + "\"><" + nome + "Result>{DOC:esc}</" + nome +
                                 "Result></" + nome + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSNet";
  l.Versao = "1.00";
  l.Classe = "ISSNet";
  l.Schemas = {"ISSNet", {}};
  l.Assinados = AssinadosISSNet;
  // The batch signed, no Id attributes; the provider identified by tc:CpfCnpj.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps",
                 "<EnviarLoteRpsEnvio xmlns=\"" + kVsd + "servico_enviar_lote_rps_envio.xsd\"", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNFSePorRPS",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + kVsd + "servico_consultar_nfse_rps_envio.xsd\"", 0);
  // The signed Pedido inside the root that declares the three namespaces.
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      "<p1:CancelarNfseEnvio" + kNsCanc +
                          "><Pedido><tc:InfPedidoCancelamento><tc:IdentificacaoNfse><tc:Numero>901</tc:Numero>"
                          "<tc:Cnpj>11222333000181</tc:Cnpj><tc:InscricaoMunicipal>12345678</tc:InscricaoMunicipal>",
                      1);
  // Every RPS element prefixed; the service's municipality and the taker's city and state under the
  // platform's names; the item as digits, the rate as a fraction, the retentions always.
  l.Escrita = {{"Servico/MunicipioPrestacaoServico", "3550308"},
               {"Tomador/Endereco/Cidade", "3550308"},
               {"Tomador/Endereco/Estado", "SP"},
               {"Tomador/Endereco/CodigoMunicipio", std::nullopt, false},
               {"Servico/ItemListaServico", "1401"},
               {"Valores/Aliquota", "0.0500"},
               {"Valores/ValorPis", "0.00"},
               {"InfRps/Prestador/CpfCnpj/Cnpj", "11222333000181"}};
  RespostasLoteV1(l, kVsd + "servico_enviar_lote_rps_resposta.xsd", resposta, "RecepcionarLoteRps",
                  "ConsultarNFSePorRPS", "CancelarNfse");
  // The batch situation, the batch and the NFS-e query (by number or period), unsigned, each in its
  // own schema namespace.
  struct Outra {
    std::string url, nome, esquema;
  };
  auto outra = [](TOperacaoLinha o) -> Outra {
    switch (o) {
      case TOperacaoLinha::Situacao:
        return {"/ConsultarSituacao", "ConsultaSituacaoLoteRPS", "servico_consultar_situacao_lote_rps_envio.xsd"};
      case TOperacaoLinha::Lote: return {"/ConsultarLote", "ConsultarLoteRps", "servico_consultar_lote_rps_envio.xsd"};
      default: return {"/ConsultarNFSe", "ConsultarNfse", "servico_consultar_nfse_envio.xsd"};
    }
  };
  OperacoesV1(
      l, kVsd + "servico_enviar_lote_rps_resposta.xsd", kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string&) {
        const Outra x = outra(o);
        return op(x.url, x.nome, "<" + raiz + " xmlns=\"" + kVsd + x.esquema + "\" xmlns:tc=\"" + kVsd +
                                            "tipos_complexos.xsd\"><Prestador><tc:CpfCnpj>",
                  0);
      },
      [&](TOperacaoLinha o) { return resposta(outra(o).nome); });
  return l;
}

// ------------------------------------------------------------------------------ ISSNet 2.04

// Each RPS was signed on its own (its reference naming the whole document, as the platform wants),
// then put into the batch: it is checked on its own. The batch's signature, which also names the whole
// document, comes after the RPS's: it is not checked here. The other messages are checked as they
// stand, but the substitution: its cancellation request was signed whole, alone, as the cancellation
// sends it (the substitution's own signature, after it, is not checked here).
std::vector<std::string> AssinadosISSNet204(const std::string& msg) {
  if (msg.rfind("<SubstituirNfseEnvio", 0) == 0) return {AssinadosSubstituicaoSemId(msg).front()};
  const size_t ini = msg.find("<ListaRps>"), fim = msg.find("</ListaRps>");
  if (ini == std::string::npos || fim == std::string::npos) return {msg};
  std::vector<std::string> docs;
  std::string rps = msg.substr(ini + 10, fim - ini - 10);  // the fixture's batch holds one RPS
  if (rps.compare(0, 5, "<Rps>") == 0) rps.insert(4, " xmlns=\"" + kNsV2 + "\"");
  docs.push_back(rps);
  return docs;
}

TLinhaEsperada ISSNet204() {
  const std::string cabecalho = "<cabecalho versao=\"1.00\" xmlns=\"" + kNsV2 + "\"><versaoDados>2.04</versaoDados></cabecalho>";
  // "nfse:<Op>" holding header and message as XML; "nfse" declared on the envelope.
  auto op = [&](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, kNsServico + "/" + nome,
                             "xmlns:nfse=\"" + kNsServico + "\"", "",
                             "<nfse:" + nome + "><nfseCabecMsg>" + cabecalho + "</nfseCabecMsg><nfseDadosMsg>{MSG}"
                             "</nfseDadosMsg></nfse:" + nome + ">",
                             msg, assinaturas};
  };
  // The reply document (escaped) right inside the operation's response element.
  auto resposta = [](const std::string& nome) {
    return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kNsServico + "\">{DOC:esc}</" + nome + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "ISSNet";
  l.Versao = "2.04";
  l.Assinados = AssinadosISSNet204;
  l.Classe = "ISSNet204";
  l.Schemas = {"abrasf-v2/2.04", {}};
  // Synchronous batch: RPS and batch signed, the provider inside Prestador.
  l.Emissao = op("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.04") + "<Prestador>", 2);
  // The query's content inside Pedido, signed.
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><Pedido><IdentificacaoRps>", 1);
  // In homologation the cancellation names the platform's test municipality.
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse",
                      CancelamentoV2(kNsV2) +
                          "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678"
                          "</InscricaoMunicipal><CodigoMunicipio>5002704</CodigoMunicipio>",
                      1);
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}, {"Servico/CodigoPais", std::nullopt, false}});
  l.Resposta.Modelo = resposta("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {resposta("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {resposta("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations: the queries' content inside Pedido and signed (the batch query neither),
  // the number and the period as a range; the substitution signs the cancellation request and itself.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV2(o), NomeV2(o)); };
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const auto [url, nome] = outra(o);
        const bool pedido = o != TOperacaoLinha::Lote && o != TOperacaoLinha::Substituicao;
        return op(url, nome, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + (pedido ? "<Pedido>" : "") + resto,
                  o == TOperacaoLinha::Lote ? 0 : o == TOperacaoLinha::Substituicao ? 2 : 1);
      },
      [&](TOperacaoLinha o) {
        // The substitution's reply is read under its result element.
        if (o == TOperacaoLinha::Substituicao)
          return adaptadortest::Soap11("<SubstituirNfseResponse xmlns=\"" + kNsServico +
                                       "\"><SubstituirNfseResult>{DOC:esc}</SubstituirNfseResult></SubstituirNfseResponse>");
        return resposta(outra(o).second);
      });
  // The link query: the link of NFS-e 901, signed; the municipality gives it no address of its own.
  TOutraOperacao& link = l.Operacoes[TOperacaoLinha::Link];
  link.Pedido = op("/Recepcionar", "ConsultarUrlNfse",
                   "<ConsultarUrlNfseEnvio xmlns=\"" + kNsV2 + "\"><Pedido><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj>"
                   "</CpfCnpj><InscricaoMunicipal>12345678</InscricaoMunicipal></Prestador><NumeroNfse>901</NumeroNfse>",
                   1);
  link.Resposta = {resposta("ConsultarUrlNfse"),
                   RespostaV2("ConsultarUrlNfseResposta", kNsV2,
                              "<ListaLinks><Links><IdentificacaoNfse><Numero>901</Numero></IdentificacaoNfse>"
                              "<IdentificacaoRps><Numero>1</Numero><Serie>A1</Serie></IdentificacaoRps>"
                              "<UrlVisualizacaoNfse>https://nfse.exemplo/901</UrlVisualizacaoNfse></Links></ListaLinks>")};
  link.Leitura = {{"NumeroNota", "901"}, {"Link", "https://nfse.exemplo/901"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSNet() { return {ISSNet(), ISSNet204()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSNet)
