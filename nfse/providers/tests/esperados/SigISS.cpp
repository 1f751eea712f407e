// The expected rows of SigISS, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

const std::string kNsSigISS = "urn:sigiss_ws";
// The action base of version 1.03 names the town's host (the test's own value).
const std::string kAcao103 = "http://sigiss.exemplo.gov.br/ws/v1_03";

// SOAP 1.1 in the remote-procedure style: the message alone is the body; the envelope declares xsi,
// xsd and the action base under "urn"; the action is that base, "#" and the operation. Nothing signed.
TOperacaoEsperada OperacaoSigISS(const std::string& url, const std::string& base, const std::string& operacao,
                                 const std::string& mensagem) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          base + "#" + operacao,
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
          "xmlns:urn=\"" + base + "\"",
          "",
          "{MSG}",
          mensagem,
          0};
}

// The replies: the platform's elements inside the operation's response element, with the encoding
// attributes of its remote-procedure style; an item "Sem erros" is no error.
std::string EmbrulhoSigISS(const std::string& operacao) {
  return adaptadortest::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"" + kNsSigISS + "\">{DOC}</ns1:" + operacao +
                               "Response>");
}
const std::string kSemErros =
    "<DescricaoErros xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"tns:tcEstruturaDescricaoErros[1]\">"
    "<item xsi:type=\"tns:tcEstruturaDescricaoErros\"><id xsi:type=\"xsd:string\">0</id>"
    "<DescricaoProcesso xsi:type=\"xsd:string\">Processado</DescricaoProcesso>"
    "<DescricaoErro xsi:type=\"xsd:string\">Sem erros</DescricaoErro></item></DescricaoErros>";

void Respostas(TLinhaEsperada& l) {
  l.Resposta.Modelo = EmbrulhoSigISS("GerarNota");
  // The reply numbers the NFS-e but carries no document of it.
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso =
      "<RetornoNota xsi:type=\"tns:tcRetornoNota\"><Resultado xsi:type=\"xsd:int\">1</Resultado>"
      "<Nota xsi:type=\"xsd:int\">901</Nota><autenticidade xsi:type=\"xsd:string\">CV901</autenticidade>"
      "<LinkImpressao xsi:type=\"xsd:string\">https://sigiss.exemplo.gov.br/imprimir?nota=901&amp;cod=CV901"
      "</LinkImpressao></RetornoNota>" + kSemErros;
  l.Resposta.Erros =
      "<RetornoNota><Resultado>0</Resultado></RetornoNota><DescricaoErros>"
      "<item><id>E160</id><DescricaoProcesso>Lote inválido</DescricaoProcesso><DescricaoErro>Corrija E160</DescricaoErro></item>"
      "<item><id>E172</id><DescricaoProcesso>Alíquota inválida</DescricaoProcesso><DescricaoErro>Corrija E172</DescricaoErro></item>"
      "</DescricaoErros>";
  l.RespostaCancelamento = {EmbrulhoSigISS("CancelarNota"),
                            "<RetornoNota xsi:type=\"tns:tcRetornoNota\"><Resultado>1</Resultado><Nota>901</Nota>"
                            "<LinkImpressao>https://sigiss.exemplo.gov.br/imprimir?nota=901</LinkImpressao></RetornoNota>" +
                                kSemErros};
}

// ------------------------------------------------------------------------------ SigISS 1.00

TLinhaEsperada SigISS100() {
  TLinhaEsperada l;
  l.Plataforma = "SigISS";
  l.Versao = "1.00";
  l.Classe = "SigISS";
  l.Extras = "HomSoapAction=" + kNsSigISS + "\r\n";
  // One RPS per call; no query by RPS (the NFS-e is queried by its number).
  l.Emissao = OperacaoSigISS("/GerarNFSe", kNsSigISS, "GerarNota",
                             "<GerarNota xmlns=\"urn:sigiss_ws\"><DescricaoRps><ccm>12345678</ccm>"
                             "<cnpj>11222333000181</cnpj><senha>");
  l.Cancelamento = OperacaoSigISS("/CancelarNFSe", kNsSigISS, "CancelarNota",
                                  "<CancelarNota xmlns=\"urn:sigiss_ws\"><DadosCancelaNota><ccm>12345678</ccm>"
                                  "<cnpj>11222333000181</cnpj><senha>{PASS}</senha><nota>901</nota>"
                                  "<motivo>Erro de digitacao</motivo><email></email></DadosCancelaNota></CancelarNota>");
  Respostas(l);
  // Amounts with four places and a comma, zero retentions written, the RPS's own elements (not a
  // conjugated invoice), no rate of the simple regime.
  l.Escrita = {{"tomador_razao", "José da Silva & Filhos <Consertos>"},
               {"descricaoNF"},
               {"valor", "1250,5000"},
               {"pis", "0,0000"},
               {"situacao", "tp"},
               {"servico", "140101"},
               {"rps_num", "1"},
               {"rps_serie", "A1"},
               {"rps_tipo", "1"},
               {"rps_dia", "13"},
               {"rps_mes", "05"},
               {"rps_ano", "2024"},
               {"cod_outro_municipio", "3550308"},
               {"dia_prest_servico", std::nullopt, false},
               {"aliquota_simples", std::nullopt, false},
               {"cpf", std::nullopt, false}};
  // The NFS-e by its number: the provider's data and the number; the reply's note data.
  l.Operacoes[TOperacaoLinha::Numero] = {
      OperacaoSigISS("/ConsultarNFSe", kNsSigISS, "ConsultarNotaPrestador",
                     "<ConsultarNotaPrestador xmlns=\"urn:sigiss_ws\"><DadosPrestador><ccm>12345678</ccm>"
                     "<cnpj>11222333000181</cnpj><senha>{PASS}</senha></DadosPrestador><Nota>901</Nota>"
                     "</ConsultarNotaPrestador>"),
      {EmbrulhoSigISS("ConsultarNotaPrestador"),
       "<DadosNota xsi:type=\"tns:tcDadosNota\"><nota xsi:type=\"xsd:int\">901</nota>"
       "<StatusNFe xsi:type=\"xsd:string\">Ativa</StatusNFe><autenticidade xsi:type=\"xsd:string\">CV901</autenticidade>"
       "<LinkImpressao xsi:type=\"xsd:string\">https://sigiss.exemplo.gov.br/imprimir?nota=901&amp;cod=CV901"
       "</LinkImpressao><num_rps xsi:type=\"xsd:string\">1</num_rps></DadosNota>" + kSemErros},
      {{"NumeroNota", "901"},
       {"CodigoVerificacao", "CV901"},
       {"Situacao", "Ativa"},
       {"Link", "https://sigiss.exemplo.gov.br/imprimir?nota=901&cod=CV901"}}};
  return l;
}

// ------------------------------------------------------------------------------ SigISS 1.03

TLinhaEsperada SigISS103() {
  TLinhaEsperada l;
  l.Plataforma = "SigISS";
  l.Versao = "1.03";
  l.Classe = "SigISS103";
  l.Extras = "HomSoapAction=" + kAcao103 + "\r\n";
  l.Emissao = OperacaoSigISS("/GerarNFSe", kAcao103, "GerarNota",
                             "<GerarNota xmlns=\"urn:sigiss_ws\"><DescricaoRps><ccm>12345678</ccm>"
                             "<cnpj>11222333000181</cnpj><cpf");
  // The cancellation in the version's namespace, with the user and the cancellation code.
  l.Cancelamento = OperacaoSigISS("/CancelarNFSe", kAcao103, "CancelarNota",
                                  "<CancelarNota xmlns=\"" + kAcao103 + "\"><DescricaoCancelaNota><ccm>12345678</ccm>"
                                  "<cnpj>11222333000181</cnpj><cpf>{USER}</cpf><senha>{PASS}</senha><nota>901</nota>"
                                  "<cod_cancelamento>1</cod_cancelamento><email></email></DescricaoCancelaNota></CancelarNota>");
  Respostas(l);
  // The rate with two places; zero retentions left out; no provider's accounting data nor the
  // taker's trade name.
  l.Escrita = {{"aliquota", "5,00"},
               {"valor", "1250,5000"},
               {"cod_municipio_prestacao_servico", "3550308"},
               {"cod_municipio_incidencia", "3550308"},
               {"rps_num", "1"},
               {"rps_tipo", "1"},
               {"pis", std::nullopt, false},
               {"ir", std::nullopt, false},
               {"crc", std::nullopt, false},
               {"tomador_fantasia", std::nullopt, false},
               {"outro_municipio", std::nullopt, false}};
  // The NFS-e by its number, as the services provided are queried in the version's namespace; the
  // reply is the NFS-e's mirror.
  l.Operacoes[TOperacaoLinha::Numero] = {
      OperacaoSigISS("/ConsultarNFSe", kAcao103, "ConsultarNotaPrestador",
                     "<ConsultarNfseServicoPrestado xmlns=\"" + kAcao103 + "\"><ConsultarNfseServicoPrestadoEnvio>"
                     "<ccm>12345678</ccm><cnpj>11222333000181</cnpj><cpf>{USER}</cpf><senha>{PASS}</senha>"
                     "<numero_nfse>901</numero_nfse></ConsultarNfseServicoPrestadoEnvio></ConsultarNfseServicoPrestado>"),
      {EmbrulhoSigISS("ConsultarNotaPrestador"),
       "<RetornoNota><EspelhoNfse><Nfse><IdentificacaoNfse><Numero>901</Numero><CodigoVerificacao>CV901"
       "</CodigoVerificacao><LinkImpressao>https://sigiss.exemplo.gov.br/imprimir?nota=901&amp;cod=CV901"
       "</LinkImpressao><StatusNfse>1</StatusNfse></IdentificacaoNfse><DadosNfse><RpsNumero>1</RpsNumero>"
       "</DadosNfse></Nfse></EspelhoNfse></RetornoNota>" + kSemErros},
      {{"NumeroNota", "901"},
       {"CodigoVerificacao", "CV901"},
       {"Situacao", "1"},
       {"Link", "https://sigiss.exemplo.gov.br/imprimir?nota=901&cod=CV901"}}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasSigISS() { return {SigISS100(), SigISS103()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasSigISS)
