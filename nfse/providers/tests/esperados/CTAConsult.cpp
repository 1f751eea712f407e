// The expected rows of CTAConsult, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsDocumento = "http://www.ctaconsult.com/nfse";
const std::string kNsServicoCTAConsult = "http://nfse.ws.ctaconsult.com/";

// One invoice per call and the cancellation, each with the version header as the two escaped arguments
// of "wsn:executar", an empty action, nothing signed. Municipalities go as TOM codes (São Paulo: 7107).
// No query by RPS.
TLinhaEsperada CTAConsult100() {
  const std::string cabecalho = "<cabecalhoNfseLote xmlns=\"" + kNsDocumento +
                                "\"><versao>1.00</versao><ambiente>2</ambiente></cabecalhoNfseLote>";
  std::string cabecalhoCanc = cabecalho;
  cabecalhoCanc.replace(cabecalhoCanc.find("cabecalhoNfseLote"), 17, "cabecalhoCancelamentoNfseLote");
  cabecalhoCanc.replace(cabecalhoCanc.rfind("cabecalhoNfseLote"), 17, "cabecalhoCancelamentoNfseLote");
  auto op = [&](const std::string& url, const std::string& cab, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, "", "xmlns:wsn=\"" + kNsServicoCTAConsult + "\"", "",
                             "<wsn:executar><arg0>" + Escapado(cab) + "</arg0><arg1>{MSG:esc}</arg1></wsn:executar>",
                             mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = "CTAConsult";
  l.Versao = "1.00";
  l.Classe = "CTAConsult";
  l.Emissao = op("/GerarNFSe", cabecalho,
                 "<nfseLote xmlns=\"" + kNsDocumento + "\"><codigoMunicipio>7107</codigoMunicipio><dtEmissao>");
  l.Cancelamento = op("/CancelarNFSe", cabecalhoCanc,
                      "<cancelamentoNfseLote xmlns=\"" + kNsDocumento +
                          "\"><codigoMunicipio>7107</codigoMunicipio><dtEmissao>2024-05-13T10:20:30</dtEmissao>"
                          "<autenticacao><token>{CHAVEAUTORIZ}</token></autenticacao><numeroNota>901</numeroNota>"
                          "<chaveSeguranca>43112223330001810001000000901000000901</chaveSeguranca>"
                          "</cancelamentoNfseLote>");
  auto embrulho = adaptadortest::Soap11("<ns1:executarResponse xmlns:ns1=\"" + kNsServicoCTAConsult +
                                        "\"><return>{DOC:esc}</return></ns1:executarResponse>");
  l.Resposta.Modelo = embrulho;
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso = "<retornoNfseLote xmlns=\"" + kNsDocumento +
                       "\"><protocolo>P42</protocolo><codigoStatus>1</codigoStatus><numeroNota>901</numeroNota>"
                       "<linkPdfNota>https://nfse.example/pdf?n=901&amp;c=CV901</linkPdfNota>"
                       "<chaveSeguranca>CV901</chaveSeguranca></retornoNfseLote>";
  l.Resposta.Erros = "<retornoNfseLote xmlns=\"" + kNsDocumento +
                     "\"><codigoStatus>2</codigoStatus><erros><erro><codigo>E160</codigo><descricao>Lote inválido"
                     "</descricao></erro><erro><codigo>E172</codigo><descricao>Alíquota inválida</descricao></erro>"
                     "</erros></retornoNfseLote>";
  l.Resposta.CorrecaoE172 = "";
  l.RespostaCancelamento = {embrulho, "<retornoCancelamentoNfseLote xmlns=\"" + kNsDocumento +
                                          "\"><protocolo>P43</protocolo><codigoStatus>1</codigoStatus>"
                                          "</retornoCancelamentoNfseLote>"};
  // The provider a company, the taker a person (by the digits), TOM codes, rates with four places,
  // the reduction of the base equal to the deductions, no intermediary and no federal taxes.
  l.Escrita = {{"notaIntermediada", "2"},
               {"autenticacao/token", adaptadortest::kChaveAutoriz},
               {"prestador/tipoPessoa", "2"},
               {"prestador/cnpj", adaptadortest::kCnpj},
               {"prestador/inscricaoMunicipal", adaptadortest::kInscMun},
               {"tomador/tomadorIdentificado", "1"},
               {"tomador/tipoPessoa", "1"},
               {"tomador/cpf", "12345678909"},
               {"tomador/razaoSocial", "José da Silva & Filhos <Consertos>"},
               {"tomador/endereco/logradouro", "Rua das Flores, 100"},
               {"tomador/endereco/codigoMunipio", "7107"},
               {"localPrestacao/codigoMunipio", "7107"},
               {"atividadeExecutada/codigoServico", "1401"},
               {"atividadeExecutada/aliquota", "5.0000"},
               {"totais/valorTotalServico", "1250.50"},
               {"totais/valorReducaoBC", "0.00"},
               {"intermediador", std::nullopt, false},
               {"impostosFederais", std::nullopt, false},
               {"nfse", std::nullopt, false}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasCTAConsult() { return {CTAConsult100()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasCTAConsult)
