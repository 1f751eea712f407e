// The expected rows of SimplISS, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ SimplISS 1.00

const std::string kSis = "http://www.sistema.com.br/Sistema.Ws.Nfse";
const std::string kSis1 = "http://www.sistema.com.br/Sistema.Ws.Nfse.Cn";
const std::string kNsSimplISS = "http://www.sistema.com.br/Nfse/arquivos/nfse_3.xsd";

// What a reply document's root holds: the platform's result element takes the root's place.
std::string SemRaiz(const std::string& doc) {
  size_t ini = doc.find('<');
  if (doc.compare(ini, 2, "<?") == 0) ini = doc.find('<', doc.find("?>"));
  const size_t a = doc.find('>', ini), b = doc.rfind("</");
  return doc.substr(a + 1, b - a - 1);
}

TLinhaEsperada SimplISS() {
  // "sis:<Op>" holding the re-rooted message and the login, both credentials escaped; the three
  // namespaces on the envelope.
  auto op = [](const std::string& url, const std::string& nome, const std::string& msg) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, kSis + "/INfseService/" + nome,
                             "xmlns:sis=\"" + kSis + "\" xmlns:sis1=\"" + kSis1 + "\" xmlns:nfse=\"" + kNsSimplISS + "\"", "",
                             "<sis:" + nome + ">{MSG}<sis:pParam><sis1:P1>{USER}</sis1:P1><sis1:P2>{PASS}</sis1:P2>"
                             "</sis:pParam></sis:" + nome + ">",
                             msg, 0};
  };
  // The reply document in the operation's result.
  auto resposta = [](const std::string& nome) {
    return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kSis + "\"><" + nome + "Result>{DOC}</" + nome +
                                 "Result></" + nome + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "SimplISS";
  l.Versao = "1.00";
  l.Classe = "SimplISS";
  // The platform's schema wants the service items, which the fixture invoice has none of: the schema
  // is checked by the platform's own test (simpliss_test.cpp) with an invoice that has them.
  // Validated in the layout namespace, sent re-rooted into the operation's "sis:" element; nothing
  // signed; Id attributes named "id".
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps", "<sis:EnviarLoteRpsEnvio><nfse:LoteRps id=\"Lote_42\">");
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfsePorRps", "<sis:ConsultarNfseRpsEnvio><nfse:IdentificacaoRps>");
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse", "<sis:CancelarNfseEnvio><nfse:Pedido>");
  // The item with its dot and without a leading zero.
  l.Escrita = {{"Servico/ItemListaServico", "14.01"}, {"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"}};
  RespostasLoteV1(l, kNsSimplISS, resposta, "RecepcionarLoteRps", "ConsultarNfsePorRps", "CancelarNfse");
  for (std::string* doc : {&l.Resposta.Sucesso, &l.Resposta.Erros, &l.RespostaConsulta.Documento,
                           &l.RespostaCancelamento.Documento})
    *doc = SemRaiz(*doc);
  // The batch situation, the batch and the NFS-e query (by number or period), re-rooted alike; each
  // reply is what the root of its document holds.
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV1(o), NomeV1(o)); };
  OperacoesV1(
      l, kNsSimplISS, kOperacoesV1,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string&) {
        return op(outra(o).first, outra(o).second, "<sis:" + raiz + "><nfse:Prestador>");
      },
      [&](TOperacaoLinha o) { return resposta(outra(o).second); });
  for (auto& [o, x] : l.Operacoes) x.Resposta.Documento = SemRaiz(x.Resposta.Documento);
  return l;
}

// ------------------------------------------------------------------------------ SimplISS 2.03

TLinhaEsperada SimplISS203() {
  auto op = [](const std::string& url, const std::string& acao, const std::string& msg, size_t assinaturas) {
    return OperacaoABRASF(url, acao, "/INfseService/", "2.03", msg, assinaturas);
  };
  auto resposta = [](const std::string& nome) {
    return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kNsServico + "\"><outputXML>{DOC:esc}</outputXML></" +
                                 nome + "Response>");
  };
  TLinhaEsperada l;
  l.Plataforma = "SimplISS";
  l.Versao = "2.03";
  l.Classe = "SimplISS203";
  l.Schemas = {"abrasf-v2/2.03", {}};
  // Asynchronous batch: the RPS and the batch signed.
  l.Emissao = op("/Recepcionar", "RecepcionarLoteRps", "<EnviarLoteRpsEnvio xmlns=\"" + kNsV2 + "\"><LoteRps", 2);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfseRps", kConsultaRpsV2, 0);
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2, false), 0);
  // The rate with two decimals, the federal values and the service's country always written.
  l.Escrita = EscritaV2();
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"}, {"Valores/ValorPis", "0.00"}, {"Servico/CodigoPais"}});
  l.Resposta.Modelo = resposta("RecepcionarLoteRps");
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = RespostaV2("EnviarLoteRpsResposta", kNsV2,
                                  "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>P42</Protocolo>");
  l.Resposta.Erros = ErrosLoteV1(kNsV2);
  l.RespostaConsulta = {resposta("ConsultarNfseRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {resposta("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations, none signed (the number and the period go as a range).
  auto outra = [](TOperacaoLinha o) { return std::make_pair(UrlV2(o), NomeV2(o, "ConsultarNfseFaixa")); };
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(outra(o).first, outra(o).second, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) { return resposta(outra(o).second); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSimplISS() { return {SimplISS(), SimplISS203()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSimplISS)
