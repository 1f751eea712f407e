// The expected rows of ISSDigital, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's service namespace, given by the test municipality.
const std::string kNsServicoISSDigital = "http://issdigital.example/nfse";

// A query's provider group: the issuer, then the password (escaped) and the secret phrase.
const std::string kPrestadorISSDigital =
    "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678</InscricaoMunicipal>"
    "<Senha>s&lt;nh&gt;&amp;&quot;1</Senha><FraseSecreta></FraseSecreta></Prestador>";

// The escaped message in "xml" inside the "ws:" operation element, the prefix declared on the
// envelope, an empty SOAP action, no header text.
TOperacaoEsperada OperacaoISSDigital(const std::string& url, const std::string& elemento,
                                     const std::string& mensagem) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          "",
          "xmlns:ws=\"" + kNsServicoISSDigital + "\"",
          "",
          "<ws:" + elemento + "><xml>{MSG:esc}</xml></ws:" + elemento + ">",
          mensagem,
          0};
}

std::string RespostaISSDigital(const std::string& elemento) {
  return adaptadortest::Soap11("<ws:" + elemento + "Response xmlns:ws=\"" + kNsServicoISSDigital +
                               "\">\n  <return>{DOC:esc}</return>\n</ws:" + elemento + "Response>");
}

TLinhaEsperada ISSDigital() {
  TLinhaEsperada l;
  l.Plataforma = "ISSDigital";
  l.Versao = "2.00";
  l.Classe = "ISSDigital200";
  l.Extras = "HomNameSpace=" + kNsServicoISSDigital + "\r\n";
  l.Schemas = {};  // no schema takes its credentials: none ships
  // The synchronous batch, nothing signed.
  l.Emissao = OperacaoISSDigital("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono", LoteSincronoV2("2.00"));
  // The query by RPS: the credentials close the provider group.
  l.Consulta = OperacaoISSDigital(
      "/ConsultarNFSeRps", "ConsultarNfsePorRps",
      kConsultaRpsV2 + "<Numero>1</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>" + kPrestadorISSDigital);
  l.Cancelamento = OperacaoISSDigital("/CancelarNFSe", "CancelarNfse", CancelamentoV2(kNsV2, false));
  // The item without mask or leading zero; the ISS amount, rate, environment and credentials always.
  l.Escrita = EscritaV2("1401");
  l.Escrita.insert(l.Escrita.end(), {{"InfDeclaracaoPrestacaoServico/Prestador/Senha", adaptadortest::kSenha},
                                     {"InfDeclaracaoPrestacaoServico/Prestador/FraseSecreta"},
                                     {"InfDeclaracaoPrestacaoServico/Producao"},
                                     {"Valores/ValorIss"},
                                     {"Valores/Aliquota"}});
  l.Resposta.Modelo = RespostaISSDigital("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaISSDigital("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaISSDigital("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations alike, nothing signed: the batch, the range and the services provided carry
  // the credentials at the end of their provider group, the services taken and the substitution none.
  // The range query is answered under ConsultarNfsePorFaixaResposta, the services provided under the
  // operation's own name.
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoISSDigital(UrlV2(o), NomeV2(o, "ConsultarNfseFaixa"),
                                  "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + (resto == "<Prestador>" ? kPrestadorISSDigital : resto));
      },
      [](TOperacaoLinha o) { return RespostaISSDigital(NomeV2(o, "ConsultarNfseFaixa")); });
  for (auto& [o, x] : l.Operacoes) {
    fiscal::ReplaceAll(x.Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
    fiscal::ReplaceAll(x.Resposta.Documento, "ConsultarNfseServicoPrestadoResposta", "ConsultarNfseServicoPrestado");
  }
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSDigital() { return {ISSDigital()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSDigital)
