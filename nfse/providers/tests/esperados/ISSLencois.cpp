// The expected rows of ISSLencois, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The platform's service namespace of the test municipality (the parameter text gives it).
const std::string kNsISSLencois = "http://isslencois.example/nfse/";

// SOAP 1.2: the action (the namespace followed by the operation) in the content type; apl2 declared on
// the envelope; the operation element holds the registration, the password and the document escaped.
TOperacaoEsperada OperacaoISSLencois(const std::string& url, const std::string& operacao, const std::string& inscricao,
                                     const std::string& mensagem) {
  const std::string acao = kNsISSLencois + operacao;
  return {url,
          "application/soap+xml;action=\"" + acao + "\"",
          false,
          acao,
          "xmlns:apl2=\"" + kNsISSLencois + "\"",
          "",
          "<apl2:" + operacao + "><apl2:" + inscricao + ">12345678</apl2:" + inscricao +
              "><apl2:validacao>{PASS}</apl2:validacao><apl2:xml>{MSG:esc}</apl2:xml></apl2:" + operacao + ">",
          mensagem,
          0};
}

// The replies: the result element of the operation's response holds the reply document escaped.
std::string EmbrulhoISSLencois(const std::string& operacao) {
  return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + operacao +
         "Response xmlns=\"" + kNsISSLencois + "\"><" + operacao + "Result>{DOC:esc}</" + operacao + "Result></" +
         operacao + "Response></soap:Body></soap:Envelope>";
}

TLinhaEsperada ISSLencois() {
  const std::string soap12 = "application/soap+xml; charset=utf-8";
  TLinhaEsperada l;
  l.Plataforma = "ISSLencois";
  l.Versao = "1.00";
  l.Classe = "ISSLencois";
  l.Extras = "HomNameSpace=" + kNsISSLencois + "\r\n";
  // One invoice per call; no query of any kind; nothing signed.
  l.Emissao = OperacaoISSLencois("/GerarNFSe", "GerarNotaFiscal", "inscricaoMunicipal",
                                 "<Nota xmlns=\"NotaFiscal-Geracao.xsd\"><Versao>1.1</Versao><InscricaoMunicipal>12345678"
                                 "</InscricaoMunicipal><PASNF><Numero>1</Numero><Data>2024-05-13</Data></PASNF><Tomador>"
                                 "<CPF_CNPJ>12345678909</CPF_CNPJ>");
  // The cancellation names the registration "inscricao"; its document gives the RPS, the date the
  // NFS-e was issued, its number, verification code, reason and code.
  l.Cancelamento = OperacaoISSLencois("/CancelarNFSe", "CancelarNotaFiscal", "inscricao",
                                      "<Nota xmlns=\"NotaFiscal-Cancelamento.xsd\"><Versao>1.1</Versao>"
                                      "<InscricaoMunicipal>12345678</InscricaoMunicipal><PASNF><Numero>1</Numero>"
                                      "<Data>2024-05-13</Data></PASNF><NotaNumero>901</NotaNumero><CodigoValidacao>CV901"
                                      "</CodigoValidacao><DescricaoCancelamento>");
  l.Resposta.ContentType = soap12;
  l.Resposta.Modelo = EmbrulhoISSLencois("GerarNotaFiscal");
  l.Resposta.Sucesso =
      "<Erros></Erros><Retorno><url>https://isslencois.example/nota?n=901&amp;c=CV901</url>"
      "<Nota xmlns=\"NotaFiscal-Geracao.xsd\"><Situacao>1</Situacao><Numero>901</Numero>"
      "<EmissaoData>2024-05-13</EmissaoData><CodigoValidacao>CV901</CodigoValidacao><Prestador><Inscricao>11222333000181"
      "</Inscricao><InscricaoMunicipal>12345678</InscricaoMunicipal><RazaoSocial>Oficina Exemplo &amp; Cia</RazaoSocial>"
      "<SuperSimples>0</SuperSimples><Endereco><CidadeIBGE>3550308</CidadeIBGE><Cidade>Sao Paulo</Cidade><Estado>SP"
      "</Estado></Endereco></Prestador><PAS><Numero>1</Numero><DataGeracao>2024-05-13</DataGeracao>"
      "<DataProcessamento>2024-05-13T12:31:00</DataProcessamento></PAS><Descricao>Conserto de notebook</Descricao>"
      "<Tomador><Inscricao>12345678909</Inscricao><Nome>José da Silva</Nome><TipoPessoa>2</TipoPessoa></Tomador>"
      "<BaseDeCalculo>1250.50</BaseDeCalculo><ValorISS>62.53</ValorISS><ValorTotal>1250.50</ValorTotal>"
      "<Aliquota>5.000000</Aliquota></Nota></Retorno>";
  l.Resposta.Erros =
      "<Erros><Erro><Codigo>E160</Codigo><Descricao>Lote inválido</Descricao><AvisoTecnico></AvisoTecnico></Erro>"
      "<Erro><Codigo>E172</Codigo><Descricao>Alíquota inválida</Descricao><AvisoTecnico>Corrija E172</AvisoTecnico>"
      "</Erro></Erros>";
  l.RespostaCancelamento = {EmbrulhoISSLencois("CancelarNotaFiscal"),
                            "<Erros></Erros><Retorno><url>https://isslencois.example/nota?n=901</url><Nota>"
                            "<CodigoValidacao>CV901</CodigoValidacao><Numero>901</Numero><Cancelamento><PAS>"
                            "<DataGeracao>2024-05-13</DataGeracao><DataProcessamento>2024-05-13T12:40:00"
                            "</DataProcessamento></PAS></Cancelamento></Nota></Retorno>",
                            soap12};
  // The RPS: the PAS number (the RPS's, the invoice having no number yet), the taker by CPF with the
  // issuer's CNPJ deciding Particular, the rate with six places, the tax due elsewhere group (the
  // fixture names the municipality of incidence) without the taker's obligation.
  l.Escrita = {{"PASNF/Numero", "1"},
               {"PASNF/Data", "2024-05-13"},
               {"Tomador/CPF_CNPJ", "12345678909"},
               {"Tomador/Nome", "José da Silva & Filhos <Consertos>"},
               {"Tomador/Endereco/Logradouro", "Rua das Flores"},
               {"Tomador/Endereco/Municipio", "3550308"},
               {"Tomador/Particular", "0"},
               {"CidadeExecucao", "3550308"},
               {"Descricao"},
               {"ValorTotal", "1250.50"},
               {"ValorDeducao", "0.00"},
               {"Aliquota", "5.000000"},
               {"RetencaoCSLL", "0.00"},
               {"EnviarEmail", "1"},
               {"TributacaoISS", "0"},
               {"RecolhimentoFora/Aliquota", "5.000000"},
               {"RecolhimentoFora/Obrigacao", "0"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSLencois() { return {ISSLencois()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSLencois)
