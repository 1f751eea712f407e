// The expected rows of Mitra, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Mitra

// The test municipality's schema namespace (the platform's host is the municipality's to give).
const std::string kNsMitra = "http://mitra.example/cruzeiro/nfse/xsd/rps_importacao_manual.xsd";

// The escaped pair inside ns2:<action>Request, ns2 declared on the envelope for the schema namespace,
// no SOAP action; the header carries version 2.00 and the schema namespace.
TOperacaoEsperada OperacaoMitra(const std::string& url, const std::string& acao, const std::string& mensagem) {
  return {url, "text/xml; charset=utf-8", true, "", "xmlns:ns2=\"" + kNsMitra + "\"", "",
          "<ns2:" + acao + "Request><nfseCabecMsg>" + Escapado(CabecalhoAbrasf("2.00", kNsMitra)) +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></ns2:" + acao + "Request>",
          mensagem, 0};
}

// The reply document as XML inside return / outputXML.
std::string RespostaMitra(const std::string& acao) {
  return adaptadortest::Soap11("<ns2:" + acao + "Response xmlns:ns2=\"" + kNsMitra +
                               "\"><return><outputXML>{DOC}</outputXML></return></ns2:" + acao + "Response>");
}

TLinhaEsperada Mitra() {
  TLinhaEsperada l;
  l.Plataforma = "Mitra";
  l.Versao = "2.00";
  l.Classe = "Mitra200";
  l.Extras = "HomNameSpace=" + kNsMitra + "\r\nHomXMLNameSpace=" + kNsMitra + "\r\n";
  // The platform's schema ships nowhere: not validated.
  l.Schemas = {};
  // Synchronous batch in the schema namespace, nothing signed.
  l.Emissao = OperacaoMitra("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                            "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsMitra + "\"><LoteRps Id=\"Lote_42\" "
                            "versao=\"2.00\"><NumeroLote>42</NumeroLote>");
  l.Consulta = OperacaoMitra("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                             "<ConsultarNfseRpsEnvio xmlns=\"" + kNsMitra + "\"><IdentificacaoRps>");
  l.Cancelamento = OperacaoMitra("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsMitra, false));
  l.Escrita = EscritaV2();
  l.Resposta.Modelo = RespostaMitra("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsMitra);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsMitra);
  l.RespostaConsulta = {RespostaMitra("ConsultarNfsePorRps"), ConsultaRpsV2(kNsMitra)};
  l.RespostaCancelamento = {RespostaMitra("CancelarNfse"),
                            CancelamentoRespostaV2(kNsMitra)};
  // The further operations in the same form, nothing signed; the range (number and period alike)
  // answered under "ConsultarNfsePorFaixaResposta".
  OperacoesV2PorNome(
      l, kNsMitra, kOperacoesV2,
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t) {
        return OperacaoMitra(url, nome, msg);
      },
      RespostaMitra);
  RespostaFaixaComPor(l);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasMitra() {
  return {Mitra()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasMitra)
