// The expected rows of ISSSaoPaulo, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "nfse/respostas.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ ISSSaoPaulo

// Requests in the platform's own layout, signed whole (the reference is the whole document), escaped in
// nfe:MensagemXML beside the schema version; replies escaped inside RetornoXML.
TLinhaEsperada ISSSaoPaulo() {
  const std::string ns = "http://www.prefeitura.sp.gov.br/nfe";
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& acao,
                const std::string& mensagem, size_t assinaturas) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, ns + "/ws/" + acao, "xmlns:nfe=\"" + ns + "\"", "",
                             "<nfe:" + elemento + "><nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>{MSG:esc}"
                             "</nfe:MensagemXML></nfe:" + elemento + ">",
                             mensagem, assinaturas};
  };
  const std::string remetente = "<Cabecalho xmlns=\"\" Versao=\"1\"><CPFCNPJRemetente><CNPJ>11222333000181</CNPJ>"
                                "</CPFCNPJRemetente>";
  TLinhaEsperada l;
  l.Plataforma = "ISSSaoPaulo";
  l.Versao = "1.00";
  l.Classe = "ISSSaoPaulo";
  l.IdAssinatura = "ID";
  l.Schemas = {"ISSSaoPaulo", {}};
  // Asynchronous batch: one RPS (its own text signature inside), the batch signed.
  l.Emissao = op("/Recepcionar", "EnvioLoteRPSRequest", "envioLoteRPS",
                 "<PedidoEnvioLoteRPS xmlns=\"" + ns + "\">" + remetente + "<transacao>false</transacao>", 1);
  l.Consulta = op("/ConsultarNFSeRps", "ConsultaNFeRequest", "consultaNFe",
                  "<PedidoConsultaNFe xmlns=\"" + ns + "\">" + remetente + "</Cabecalho><Detalhe xmlns=\"\"><ChaveRPS>"
                  "<InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>1</NumeroRPS>",
                  1);
  l.Cancelamento = op("/CancelarNFSe", "CancelamentoNFeRequest", "cancelamentoNFe",
                      "<PedidoCancelamentoNFe xmlns=\"" + ns + "\">" + remetente +
                      "<transacao>false</transacao></Cabecalho><Detalhe xmlns=\"\"><ChaveNFe>"
                      "<InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>901</NumeroNFe></ChaveNFe>"
                      "<AssinaturaCancelamento>",
                      1);
  l.Resposta.Modelo = adaptadortest::Soap11("<EnvioLoteRPSResponse xmlns=\"" + ns +
                                            "\"><RetornoXML>{DOC:esc}</RetornoXML></EnvioLoteRPSResponse>");
  // The emission answers with the keys of the NFS-e made; the invoice itself comes with a query.
  l.Resposta.AnexaNota = false;
  l.Resposta.Sucesso =
      "<RetornoEnvioLoteRPS xmlns=\"" + ns + "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso>"
      "<InformacoesLote><NumeroLote>42</NumeroLote></InformacoesLote></Cabecalho><ChaveNFeRPS xmlns=\"\">"
      "<ChaveNFe><InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>901</NumeroNFe>"
      "<CodigoVerificacao>CV901</CodigoVerificacao></ChaveNFe><ChaveRPS><InscricaoPrestador>12345678"
      "</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS></ChaveNFeRPS>"
      "</RetornoEnvioLoteRPS>";
  l.Resposta.Erros =
      "<RetornoEnvioLoteRPS xmlns=\"" + ns + "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>false</Sucesso>"
      "</Cabecalho><Erro xmlns=\"\"><Codigo>E160</Codigo><Descricao>Lote inválido</Descricao></Erro>"
      "<Erro xmlns=\"\"><Codigo>E172</Codigo><Descricao>Alíquota inválida</Descricao><ChaveRPS>"
      "<InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS>"
      "</Erro></RetornoEnvioLoteRPS>";
  l.Resposta.CorrecaoE172 = "Numero/Série Rps: 1/A1";
  // The RPS: its type, the service code as digits, the rate as a fraction, the taker's name.
  l.Escrita = {{"RPS/TipoRPS", "RPS"},
               {"RPS/CodigoServico", "1401"},
               {"RPS/AliquotaServicos", "0.05"},
               {"RPS/RazaoSocialTomador", "José da Silva & Filhos <Consertos>"},
               {"RPS/Assinatura", std::nullopt}};
  // The query answers with RetornoConsulta and the NFe of the RPS (read into the invoice of the list,
  // not into the reply's fields), the cancellation with
  // RetornoCancelamentoNFe; both escaped inside RetornoXML.
  const std::string cabecalho = "<Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso></Cabecalho>";
  l.RespostaConsulta = {
      adaptadortest::Soap11("<ConsultaNFeResponse xmlns=\"" + ns +
                            "\"><RetornoXML>{DOC:esc}</RetornoXML></ConsultaNFeResponse>"),
      "<RetornoConsulta xmlns=\"" + ns + "\">" + cabecalho + "<NFe xmlns=\"\"><ChaveNFe><InscricaoPrestador>12345678"
      "</InscricaoPrestador><NumeroNFe>901</NumeroNFe><CodigoVerificacao>CV901</CodigoVerificacao></ChaveNFe>"
      "<DataEmissaoNFe>2024-05-13T12:31:00</DataEmissaoNFe><ChaveRPS><InscricaoPrestador>12345678"
      "</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>1</NumeroRPS></ChaveRPS><TipoRPS>RPS</TipoRPS>"
      "<StatusNFe>N</StatusNFe><CodigoServico>1401</CodigoServico><AliquotaServicos>0.05</AliquotaServicos>"
      "<ValorServicos>1250.50</ValorServicos></NFe></RetornoConsulta>"};
  l.RespostaConsulta.SoNaLista = true;  // the NFe is attached to the invoice of its RPS
  l.RespostaCancelamento = {
      adaptadortest::Soap11("<CancelamentoNFeResponse xmlns=\"" + ns +
                            "\"><RetornoXML>{DOC:esc}</RetornoXML></CancelamentoNFeResponse>"),
      "<RetornoCancelamentoNFe xmlns=\"" + ns + "\">" + cabecalho + "</RetornoCancelamentoNFe>"};
  // The further operations, each signed whole: the batch's information and the batch by the batch
  // number; the NFS-e by its number, as the range and the period are asked (the first number).
  auto resposta = [&](const std::string& elemento) {
    return adaptadortest::Soap11("<" + elemento + "Response xmlns=\"" + ns + "\"><RetornoXML>{DOC:esc}</RetornoXML></" +
                                 elemento + "Response>");
  };
  l.Operacoes[TOperacaoLinha::Situacao] = {
      op("/ConsultarSituacao", "ConsultaInformacoesLoteRequest", "consultaInformacoesLote",
         "<PedidoInformacoesLote xmlns=\"" + ns + "\">" + remetente +
             "<NumeroLote>42</NumeroLote><InscricaoPrestador>12345678</InscricaoPrestador></Cabecalho><Signature",
         1),
      {resposta("ConsultaInformacoesLote"),
       "<RetornoInformacoesLote xmlns=\"" + ns + "\"><Cabecalho xmlns=\"\" Versao=\"1\"><Sucesso>true</Sucesso>"
       "<InformacoesLote><NumeroLote>42</NumeroLote><InscricaoPrestador>12345678</InscricaoPrestador>"
       "<DataEnvioLote>2024-05-13T12:31:00</DataEnvioLote><QtdNotasProcessadas>1</QtdNotasProcessadas>"
       "</InformacoesLote></Cabecalho></RetornoInformacoesLote>"},
      {{"Situacao", "true"}, {"NumeroLote", "42"}}};
  const std::string nfe = l.RespostaConsulta.Documento;
  l.Operacoes[TOperacaoLinha::Lote] = {
      op("/ConsultarLote", "ConsultaLoteRequest", "consultaLote",
         "<PedidoConsultaLote xmlns=\"" + ns + "\">" + remetente + "<NumeroLote>42</NumeroLote></Cabecalho><Signature",
         1),
      {resposta("ConsultaLote"), nfe},
      {{"Situacao", "true"}, {"Nota", "901"}, {"NotaCodigo", "CV901"}}};
  const TOutraOperacao porNumero = {
      op("/ConsultarNFSe", "ConsultaNFeRequest", "consultaNFe",
         "<PedidoConsultaNFe xmlns=\"" + ns + "\">" + remetente + "</Cabecalho><Detalhe xmlns=\"\"><ChaveNFe>"
         "<InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>901</NumeroNFe></ChaveNFe></Detalhe><Signature",
         1),
      {resposta("ConsultaNFe"), nfe},
      {{"Situacao", "true"}, {"Nota", "901"}, {"NotaCodigo", "CV901"}}};
  // The services provided and the key go as the query by number too, with the number the caller gives.
  for (const auto o : {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo, TOperacaoLinha::Prestado,
                       TOperacaoLinha::Chave})
    l.Operacoes[o] = porNumero;
  // The services taken: the taker (a CPF here), the period and the page, signed whole.
  l.Operacoes[TOperacaoLinha::Tomado] = {
      op("/ConsultarNFSeServicoTomado", "ConsultaNFeRecebidasRequest", "consultaNFeRecebidas",
         "<PedidoConsultaNFePeriodo xmlns=\"" + ns + "\">" + remetente +
             "<CPFCNPJ><CPF>12345678909</CPF></CPFCNPJ><dtInicio>2024-05-01</dtInicio><dtFim>2024-05-31</dtFim>"
             "<NumeroPagina>1</NumeroPagina></Cabecalho><Signature",
         1),
      {resposta("ConsultaNFeRecebidas"), nfe},
      {{"Situacao", "true"}, {"Nota", "901"}, {"NotaCodigo", "CV901"}}};
  l.CompletarConsulta = [](TOperacaoLinha op, nfse::TInfConsultaNFSe& inf) {
    if (op == TOperacaoLinha::Prestado || op == TOperacaoLinha::Chave) inf.NumeroIniNFSe = inf.NumeroFinNFSe = "901";
    if (op == TOperacaoLinha::Tomado) inf.CNPJTomador = "123.456.789-09";
  };
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasISSSaoPaulo() {
  return {ISSSaoPaulo()};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasISSSaoPaulo)
