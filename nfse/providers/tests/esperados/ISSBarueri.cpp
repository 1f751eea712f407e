// The expected rows of ISSBarueri, from the platform's description.
#include "../esperados.h"
#include "fiscal/codec.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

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
  // The further operations: the remessa's situation by its protocol, its return file by the name the
  // situation gave, and the invoices a taker received in a period. No substitution.
  auto resposta = [](const std::string& elemento) {
    return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" + elemento +
           "Response xmlns=\"" + kNsBarueri + "\"><" + elemento + "Result>{DOC}</" + elemento + "Result></" + elemento +
           "Response></soap:Body></soap:Envelope>";
  };
  auto outra = [&](const std::string& url, const std::string& elemento, const std::string& mensagem,
                   const std::string& documento, std::vector<std::pair<std::string, std::string>> leitura) {
    return TOutraOperacao{OperacaoBarueri(url, elemento, mensagem),
                          {resposta(elemento), documento, l.Resposta.ContentType},
                          std::move(leitura)};
  };
  const std::string ok = "<ListaMensagemRetorno><Codigo>OK200</Codigo><Mensagem>OK</Mensagem></ListaMensagemRetorno>";
  const std::string contribuinte = " xmlns=\"" + kNsBarueri + "\"><InscricaoMunicipal>12345678</InscricaoMunicipal>"
                                   "<CPFCNPJContrib>11222333000181</CPFCNPJContrib>";
  l.Operacoes[TOperacaoLinha::Situacao] =
      outra("/ConsultarSituacao", "NFeLoteStatusArquivo",
            "<NFeLoteStatusArquivo" + contribuinte + "<ProtocoloRemessa>4242</ProtocoloRemessa></NFeLoteStatusArquivo>",
            ok + "<ListaNfeArquivosRPS><DataEnvioArq>2024-05-13T12:31:00</DataEnvioArq><CodigoRemessa>1</CodigoRemessa>"
                 "<NomeArqRetorno>RET42.txt</NomeArqRetorno><SituacaoArq>1</SituacaoArq></ListaNfeArquivosRPS>",
            {{"Situacao", "1"}, {"Protocolo", "RET42.txt"}});
  // The return file: the remessa's header, then the invoice's record (its series, number, date and time,
  // verification code and RPS series at their positions).
  std::string registro(1628, ' ');
  for (const auto& [pos, valor] : std::vector<std::pair<size_t, std::string>>{
           {1, "2"}, {2, "E"}, {7, "000901"}, {13, "20240513"}, {21, "123015"}, {27, "CV901"}, {51, "A1"},
           {55, "0000000001"}, {94, "12345678909"}})
    registro.replace(pos - 1, valor.size(), valor);
  const std::string retorno = "11234567PMB00200000000001" + std::string(10, ' ') + "\r\n" + registro + "\r\n";
  l.Operacoes[TOperacaoLinha::Lote] =
      outra("/ConsultarLote", "NFeLoteBaixarArquivo",
            "<NFeLoteBaixarArquivo" + contribuinte + "<NomeArqRetorno>4242</NomeArqRetorno></NFeLoteBaixarArquivo>",
            ok + "<ArquivoRPSBase64>" + fiscal::EncodeBase64(retorno) + "</ArquivoRPSBase64>",
            {{"Situacao", "1"}, {"NumeroNota", "000901"}, {"Protocolo", "4242"}, {"CodigoVerificacao", "CV901"}});
  TOutraOperacao tomado = outra(
      "/ConsultarNFSeServicoTomado", "ConsultaNFeRecebidaPeriodo",
      "<NFeRecebidaPeriodo xmlns=\"" + kNsBarueri + "\"><DataInicial>2024-05-01</DataInicial><DataFinal>2024-05-31"
      "</DataFinal><Pagina>1</Pagina></NFeRecebidaPeriodo>",
      ok + "<ListaNfe><CompNfe><Nfe><InfNFe><NumeroNfe>901</NumeroNfe><SerieNfe>E</SerieNfe><CodigoVerificacao>CV901"
           "</CodigoVerificacao><DataEmissao>2024-05-13T12:30:15.000</DataEmissao></InfNFe></Nfe></CompNfe></ListaNfe>",
      {{"Nota", "901"}, {"NotaCodigo", "CV901"}});
  // Its operation element declares the namespace itself, after two blanks.
  fiscal::ReplaceAll(tomado.Pedido.Corpo, "<nfe:ConsultaNFeRecebidaPeriodo>",
                     "<nfe:ConsultaNFeRecebidaPeriodo  xmlns=\"" + kNsBarueri + "\">");
  l.Operacoes[TOperacaoLinha::Tomado] = tomado;
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSBarueri() { return {ISSBarueri()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSBarueri)
