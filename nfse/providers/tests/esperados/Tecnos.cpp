// The expected rows of Tecnos, from the platform's description.
#include <chrono>

#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsTecnos = "http://tempuri.org/";

// The operation element declares the platform's namespace itself and holds the message escaped in
// "remessa"; the action is that namespace and the element's name; no header is sent.
TOperacaoEsperada OperacaoTecnos(const std::string& url, const std::string& elemento, const std::string& mensagem,
                                 size_t assinaturas) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kNsTecnos + elemento,
          "",
          "",
          "<" + elemento + " xmlns=\"" + kNsTecnos + "\"><remessa>{MSG:esc}</remessa></" + elemento + ">",
          mensagem,
          assinaturas};
}

std::string RespostaTecnos(const std::string& elemento) {
  return adaptadortest::Soap11("<" + elemento + "Response xmlns=\"" + kNsTecnos + "\"><" + elemento +
                               "Result>{DOC:esc}</" + elemento + "Result></" + elemento + "Response>");
}

TLinhaEsperada Tecnos() {
  const int ano = static_cast<int>(std::chrono::year_month_day{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())}.year());
  TLinhaEsperada l;
  l.Plataforma = "Tecnos";
  l.Versao = "2.01";
  l.Classe = "Tecnos201";
  l.Schemas = {"", {}};
  // The batch Id: 1, the year, the issuer's CNPJ and the batch number in 16 digits; each RPS signed
  // inside tcDeclaracaoPrestacaoServico, the batch not.
  l.Emissao = OperacaoTecnos("/RecepcionarSincrono", "mEnvioLoteRPSSincronoComRetornoLista",
                             "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"1" + std::to_string(ano) +
                                 "112223330001810000000000000042\" versao=\"20.01\"><NumeroLote>42</NumeroLote>",
                             1);
  l.Consulta = OperacaoTecnos("/ConsultarNFSeRps", "mConsultaNFSePorRPS", kConsultaRpsV2, 0);
  // The cancellation Id: the CNPJ and the NFS-e number in 9 digits; no second namespace declaration.
  l.Cancelamento = OperacaoTecnos("/CancelarNFSe", "mCancelamentoNFSe",
                                  "<CancelarNfseEnvio xmlns=\"" + kNsV2 +
                                      "\"><Pedido><InfPedidoCancelamento Id=\"11222333000181000000901\">"
                                      "<IdentificacaoNfse><Numero>901</Numero>",
                                  1);
  // The item without leading zero, the service data in tcDadosServico, the rate with two decimals,
  // every tax amount written.
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"tcDeclaracaoPrestacaoServico/InfDeclaracaoPrestacaoServico"},
               {"Servico/tcDadosServico/Valores/ValorServicos"},
               {"tcDadosServico/ItemListaServico", "14.01"},
               {"Valores/ValorPis", "0.00"},
               {"Valores/Aliquota", "5.00"},
               {"Valores/DescontoCondicionado", "0.00"},
               {"Tomador/Endereco/Complemento", ""},
               {"Tomador/Endereco/TipoLogradouro", std::nullopt, false},
               {"Tomador/Endereco/Logradouro", std::nullopt, false}};
  l.Resposta.Modelo = RespostaTecnos("mEnvioLoteRPSSincronoComRetornoLista");
  // Each invoice of the list under CompNfse/tcCompNfse.
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoComDadosResposta", kNsV2);
  fiscal::ReplaceAll(l.Resposta.Sucesso, "<CompNfse>", "<CompNfse><tcCompNfse>");
  fiscal::ReplaceAll(l.Resposta.Sucesso, "</CompNfse>", "</tcCompNfse></CompNfse>");
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoComDadosResposta", kNsV2);
  l.RespostaConsulta = {RespostaTecnos("mConsultaNFSePorRPS"), ConsultaRpsV2(kNsV2)};
  l.RespostaCancelamento = {RespostaTecnos("mCancelamentoNFSe"), CancelamentoRespostaV2(kNsV2)};
  // The further operations, nothing signed: the batch, the range (number and period alike) and the
  // services provided, whose result and reply are named "ServicoPrestados" (no query of services taken).
  auto elemento = [](TOperacaoLinha o) -> std::string {
    switch (o) {
      case TOperacaoLinha::Lote: return "mConsultaLoteRPS";
      case TOperacaoLinha::Prestado: return "mConsultaNFSeServicosPrestados";
      default: return "mConsultaNFSePorFaixa";
    }
  };
  OperacoesV2(
      l, kNsV2,
      {TOperacaoLinha::Lote, TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo,
       TOperacaoLinha::Prestado},
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return OperacaoTecnos(UrlV2(o), elemento(o), "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto, 0);
      },
      [&](TOperacaoLinha o) {
        if (o != TOperacaoLinha::Prestado) return RespostaTecnos(elemento(o));
        return adaptadortest::Soap11("<mConsultaNFSeServicosPrestadosResponse xmlns=\"" + kNsTecnos +
                                     "\"><mConsultaNFSeServicoPrestadosResult>{DOC:esc}</mConsultaNFSeServicoPrestadosResult>"
                                     "</mConsultaNFSeServicosPrestadosResponse>");
      });
  fiscal::ReplaceAll(l.Operacoes[TOperacaoLinha::Prestado].Resposta.Documento, "ConsultarNfseServicoPrestadoResposta",
                     "ConsultarNfseServicoPrestadosResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasTecnos() { return {Tecnos()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasTecnos)
