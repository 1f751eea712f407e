// The expected rows of AEG, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ AEG

const std::string kUrnAEG = "urn:uWSPortalInteg-IWSPortalInteg";

// urn:<name> declaring the URN inline, the escaped message alone in nfseDadosMsg; the action is the
// URN, "#" and the name.
TOperacaoEsperada OperacaoAEG(const std::string& url, const std::string& nome, const std::string& mensagem) {
  return {url, "text/xml; charset=utf-8", true, kUrnAEG + "#" + nome, "", "",
          "<urn:" + nome + " xmlns:urn=\"" + kUrnAEG + "\"><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></urn:" + nome + ">",
          mensagem, 0};
}

// The reply document as XML inside return.
std::string RespostaAEG(const std::string& nome) {
  return adaptadortest::Soap11("<urn:" + nome + "Response xmlns:urn=\"" + kUrnAEG + "\"><return>{DOC}</return></urn:" +
                               nome + "Response>");
}

// A reply's DocumentElement holding the ABRASF document's content.
std::string DocumentElement(const std::string& conteudo) {
  return "<DocumentElement xmlns=\"" + kNsV2 + "\">" + conteudo + "</DocumentElement>";
}

TLinhaEsperada AEG() {
  TLinhaEsperada l;
  l.Plataforma = "AEG";
  l.Versao = "2.02";
  l.Classe = "AEG202";
  l.Schemas = {"abrasf-v2/2.02", {{"nfse_v2_02.xsd", "nfse.xsd"}}};
  // Synchronous batch, the batch element in the namespace too; nothing signed.
  l.Emissao = OperacaoAEG("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                          "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps xmlns=\"" + kNsV2 +
                          "\" Id=\"Lote_42\" versao=\"2.02\"><NumeroLote>42</NumeroLote>");
  l.Consulta = OperacaoAEG("/ConsultarNFSeRps", "ConsultarNfsePorRps", kConsultaRpsV2);
  l.Cancelamento = OperacaoAEG("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2, false));
  l.Escrita = EscritaV2();
  l.Resposta.Modelo = RespostaAEG("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("DocumentElement", kNsV2);
  // Each Resultado an error, without correction.
  l.Resposta.Erros = DocumentElement(
      "<Resultado><ResultadoCodigo>E160</ResultadoCodigo><ResultadoErro>Lote inválido</ResultadoErro></Resultado>"
      "<Resultado><ResultadoCodigo>E172</ResultadoCodigo><ResultadoErro>Alíquota inválida</ResultadoErro></Resultado>");
  l.Resposta.CorrecaoE172 = "";
  l.RespostaConsulta = {RespostaAEG("ConsultarNfsePorRps"), DocumentElement(adaptadortest::CompNfseV2("901", "1"))};
  l.RespostaCancelamento = {RespostaAEG("CancelarNfse"), DocumentElement(ConteudoDaRaiz(CancelamentoRespostaV2(kNsV2)))};
  // The further operations alike: each message re-rooted (the range query's content carried over),
  // nothing signed; each reply's content in a DocumentElement.
  OperacoesV2Uniformes(
      l, kNsV2,
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t) {
        return OperacaoAEG(url, nome, msg);
      },
      RespostaAEG);
  for (auto& [o, x] : l.Operacoes) x.Resposta.Documento = DocumentElement(ConteudoDaRaiz(x.Resposta.Documento));
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasAEG() {
  return {AEG()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasAEG)
