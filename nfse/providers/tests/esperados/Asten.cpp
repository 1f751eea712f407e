// The expected rows of Asten, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ Asten

// nfse:<name> declaring the ABRASF service namespace with its closing "/", holding parameters with the
// escaped pair; the action is the namespace, "/" and the name.
TOperacaoEsperada OperacaoAsten(const std::string& url, const std::string& nome, const std::string& mensagem,
                                size_t assinaturas) {
  return {url, "text/xml; charset=utf-8", true, kNsServico + "/" + nome, "", "",
          "<nfse:" + nome + " xmlns:nfse=\"" + kNsServico + "/\"><parameters><nfseCabecMsg>" +
              CabecalhoEscapado("2.02") + "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></parameters></nfse:" +
              nome + ">",
          mensagem, assinaturas};
}

// The reply document escaped inside return / outputXML.
std::string RespostaAsten(const std::string& nome) {
  return adaptadortest::Soap11("<nfse:" + nome + "Response xmlns:nfse=\"" + kNsServico + "/\"><return><outputXML>"
                               "{DOC:esc}</outputXML></return></nfse:" + nome + "Response>");
}

const std::string kIdentificacao = "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678"
                                   "</InscricaoMunicipal><Token>{CHAVEAUTORIZ}</Token>";

TLinhaEsperada Asten() {
  TLinhaEsperada l;
  l.Plataforma = "Asten";
  l.Versao = "2.02";
  l.Classe = "Asten202";
  // Token elements the ABRASF schema lacks, and no schema of the platform's: not validated.
  l.Schemas = {};
  // Synchronous batch: each RPS and the batch signed; the key after the issuer's identification.
  l.Emissao = OperacaoAsten("/RecepcionarSincrono", "RecepcionarLoteRpsSincrono",
                            LoteSincronoV2("2.02") + kIdentificacao + "<QuantidadeRps>1</QuantidadeRps><ListaRps>", 2);
  l.Consulta = OperacaoAsten("/ConsultarNFSeRps", "ConsultarNfsePorRps",
                             kConsultaRpsV2 + "<Numero>1</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>"
                             "<Prestador>" + kIdentificacao + "</Prestador></ConsultarNfseRpsEnvio>",
                             0);
  // The cancellation request without a namespace of its own; the key after the identification.
  l.Cancelamento = OperacaoAsten("/CancelarNFSe", "CancelarNfse",
                                 "<CancelarNfseEnvio xmlns=\"" + kNsV2 + "\"><Pedido><InfPedidoCancelamento "
                                 "Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero>" +
                                 kIdentificacao + "<CodigoMunicipio>",
                                 1);
  // The writer's Token in the RPS's provider group too.
  l.Escrita = EscritaV2();
  l.Escrita.push_back({"Prestador/Token", "aut\"'&2"});
  l.Resposta.Modelo = RespostaAsten("RecepcionarLoteRpsSincrono");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.RespostaConsulta = {RespostaAsten("ConsultarNfsePorRps"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaAsten("CancelarNfse"), CancelamentoRespostaV2(kNsV2)};
  // The queries unsigned, their provider closed by the key (the batch query then names the protocol);
  // the services taken open with the consultant; the substitution signs the cancellation request, the
  // replacing RPS and itself.
  OperacoesV2(
      l, kNsV2, kOperacoesV2,
      [](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        std::string msg = "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto;
        if (resto == "<Prestador>") msg += kIdentificacao + "</Prestador>";
        if (o == TOperacaoLinha::Lote) msg += "<Protocolo>4242</Protocolo></ConsultarLoteRpsEnvio>";
        return OperacaoAsten(UrlV2(o), NomeV2(o), msg, o == TOperacaoLinha::Substituicao ? 3 : 0);
      },
      [](TOperacaoLinha o) { return RespostaAsten(NomeV2(o)); });
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasAsten() {
  return {Asten()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasAsten)
