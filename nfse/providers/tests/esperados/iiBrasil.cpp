// The expected rows of iiBrasil, from the platform's description.
#include "../esperados.h"
#include "fiscal/codec.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The reply document escaped in outputXML.
std::string RespostaiiBrasil(const std::string& acao) {
  return adaptadortest::Soap11("<nfse:" + acao + "Response xmlns:nfse=\"" + kNsServico + "\"><outputXML>{DOC:esc}"
                               "</outputXML></nfse:" + acao + "Response>");
}

// The platform's short answer about the NFS-e, its link in Base64.
std::string InformacoesNfse(const std::string& raiz) {
  return RespostaV2(raiz, kNsV2,
                    "<InformacoesNfse><NumeroNfse>901</NumeroNfse><SerieNfse>A1</SerieNfse><CodigoVerificacao>CV901"
                    "</CodigoVerificacao><LinkNfse>" +
                        fiscal::EncodeBase64("https://iibrasil.example/nfse?n=901&c=CV901") +
                        "</LinkNfse></InformacoesNfse>");
}

TLinhaEsperada iiBrasil() {
  TLinhaEsperada l;
  l.Plataforma = "iiBrasil";
  l.Versao = "2.04";
  l.Classe = "iiBrasil204";
  l.Schemas = {};  // its messages fit no shipped schema
  // Unit emission; nothing signed (the integrity element closes the message instead).
  l.Emissao = OperacaoABRASF("/GerarNFSe", "GerarNfse", "/", "2.04", "<GerarNfseEnvio xmlns=\"" + kNsV2 + "\"><Rps>", 0);
  l.Consulta = OperacaoABRASF("/ConsultarNFSeRps", "ConsultarNfsePorRps", "/", "2.04", kConsultaRpsV2, 0);
  l.Cancelamento = OperacaoABRASF("/CancelarNFSe", "CancelarNfse", "/", "2.04", CancelamentoV2(kNsV2, false), 0);
  // The taker in TomadorServico; no exigibility, simple-national or incentive indicator.
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.Escrita.insert(l.Escrita.end(), {{"Valores/Aliquota", "5.00"},
                                     {"Servico/ExigibilidadeISS", std::nullopt, false},
                                     {"OptanteSimplesNacional", std::nullopt, false},
                                     {"Quartos", std::nullopt, false},
                                     {"GerarNfseEnvio/Integridade"}});
  l.Resposta.Modelo = RespostaiiBrasil("GerarNfse");
  l.Resposta.Sucesso = InformacoesNfse("GerarNfseResposta");
  l.Resposta.AnexaNota = false;  // the short answer carries no NFS-e document
  l.Resposta.Erros = ErrosV2("GerarNfseResposta", kNsV2);
  l.RespostaConsulta = {RespostaiiBrasil("ConsultarNfsePorRps"), InformacoesNfse("ConsultarNfseRpsResposta")};
  l.RespostaCancelamento = {RespostaiiBrasil("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The further operations over the standard binding, nothing signed (the substitution closes with the
  // integrity element); the range (number and period alike) answered under "ConsultarNfsePorFaixaResposta".
  OperacoesABRASFPadrao(l, "2.04", RespostaiiBrasil, {});
  RespostaFaixaComPor(l);
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasiiBrasil() { return {iiBrasil()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasiiBrasil)
