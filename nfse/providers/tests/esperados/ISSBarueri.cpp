// The expected rows of ISSBarueri, from the platform's description.
#include "../esperados.h"
#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

const std::string kNsBarueri = "http://www.barueri.sp.gov.br/nfe";

// SOAP 1.2 with the action in the content type; the nfe: operation element holds the schema version
// "1" and the message in CDATA; the prefix nfe declared on the envelope.
TOperacaoEsperada OperacaoBarueri(const std::string& url, const std::string& elemento, const std::string& mensagem) {
  const std::string acao = kNsBarueri + "/" + elemento;
  TOperacaoEsperada o;
  o.Url = url;
  o.ContentType = "application/soap+xml;action=\"" + acao + "\"";
  o.CabecalhoSoapAction = false;
  o.Acao = acao;
  o.Declaracoes = "xmlns:nfe=\"" + kNsBarueri + "\"";
  o.Corpo = "<nfe:" + elemento + "><nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>{MSG:cdata}"
            "</nfe:MensagemXML></nfe:" + elemento + ">";
  o.Mensagem = mensagem;
  return o;
}

// The flat sending of a remessa file: the issuer, the file's name, "false" (not only validated).
std::string EnvioArquivo(const std::string& nome) {
  return "<NFeLoteEnviarArquivo xmlns=\"" + kNsBarueri + "\"><InscricaoMunicipal>12345678</InscricaoMunicipal>"
         "<CPFCNPJContrib>11222333000181</CPFCNPJContrib><NomeArquivoRPS>" + nome +
         "</NomeArquivoRPS><ApenasValidaArq>false</ApenasValidaArq><ArquivoRPSBase64>";
}

// ISSBarueri: an asynchronous batch (the remessa file in Base64), answered with the remessa's protocol;
// no query by RPS; the cancellation sends the RPS again as cancelled, the same way.
TLinhaEsperada ISSBarueri() {
  TLinhaEsperada l;
  l.Plataforma = "ISSBarueri";
  l.Versao = "1.00";
  l.Classe = "ISSBarueri";
  l.Emissao = OperacaoBarueri("/Recepcionar", "NFeLoteEnviarArquivo", EnvioArquivo("Rps-01.txt"));
  l.Consulta = {};
  l.Cancelamento = OperacaoBarueri("/CancelarNFSe", "NFeLoteEnviarArquivo", EnvioArquivo("Rps-Canc-1.txt"));
  l.Escrita = {{"InscricaoMunicipal", "12345678"},
               {"CPFCNPJContrib", "11222333000181"},
               {"NomeArquivoRPS", "Rps-01.txt"},
               {"ApenasValidaArq", "false"},
               {"ArquivoRPSBase64", std::nullopt}};
  l.Resposta.Modelo = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                      "<NFeLoteEnviarArquivoResponse xmlns=\"" + kNsBarueri + "\"><NFeLoteEnviarArquivoResult>{DOC}"
                      "</NFeLoteEnviarArquivoResult></NFeLoteEnviarArquivoResponse></soap:Body></soap:Envelope>";
  l.Resposta.ContentType = "application/soap+xml; charset=utf-8";
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = "<ListaMensagemRetorno><Codigo>OK200</Codigo><Mensagem>Arquivo recebido com sucesso</Mensagem>"
                       "</ListaMensagemRetorno><ProtocoloRemessa>P42</ProtocoloRemessa>";
  l.Resposta.Erros = adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSBarueri() { return {ISSBarueri()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSBarueri)
