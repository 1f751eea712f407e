// The expected rows of IPM, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "nfse/respostas.h"

namespace esperados {

namespace {

// ------------------------------------------------------------------------------ IPM 2.04

// ABRASF version 2 messages whose root goes renamed into the platform's "net:" element (the body holds
// the root's content), the action the namespace, "#" and the request element; the batch with its version
// attribute (which the published ABRASF 2.04 schema requires) and no identifier, the provider's group in it.
TLinhaEsperada IPM204() {
  const std::string ns = "net.atende";
  auto op = [&](const std::string& url, const std::string& elemento, const std::string& mensagem) {
    return TOperacaoEsperada{url, "text/xml; charset=utf-8", true, ns + "#" + elemento, "xmlns:net=\"" + ns + "\"", "",
                             "<net:" + elemento + ">{MSG:conteudo}</net:" + elemento + ">", mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = "IPM";
  l.Versao = "2.04";
  l.Classe = "IPM204";
  l.Schemas = {"abrasf-v2/2.04", {}};
  l.Emissao = op("/RecepcionarSincrono", "EnviarLoteRpsSincronoEnvio",
                 "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps versao=\"2.04\"><NumeroLote>42</NumeroLote><Prestador>");
  l.Consulta = op("/ConsultarNFSeRps", "ConsultarNfseRpsEnvio",
                  "<ConsultarNfseRpsEnvio xmlns=\"" + kNsV2 + "\"><IdentificacaoRps>");
  l.Cancelamento = op("/CancelarNFSe", "CancelarNfseEnvio",
                      "<CancelarNfseEnvio xmlns=\"" + kNsV2 + "\"><Pedido><InfPedidoCancelamento xmlns=\"" + kNsV2 + "\">"
                      "<IdentificacaoNfse><Numero>901</Numero>");
  l.Resposta.Modelo = adaptadortest::Soap11("<ns2:EnviarLoteRpsSincronoEnvioResponse xmlns:ns2=\"" + ns +
                                            "\"><return>{DOC:esc}</return></ns2:EnviarLoteRpsSincronoEnvioResponse>");
  l.Resposta.Sucesso = SucessoV2("EnviarLoteRpsSincronoResposta", kNsV2);
  l.Escrita = EscritaV2("14.01", "TomadorServico");
  l.RespostaConsulta = {adaptadortest::Soap11("<ns2:ConsultarNfseRpsEnvioResponse xmlns:ns2=\"" + ns +
                                            "\"><return>{DOC:esc}</return></ns2:ConsultarNfseRpsEnvioResponse>"), 
                        RespostaV2("ConsultarNFSePorRpsResposta", kNsV2,
                                   "<ListaNfse>" + adaptadortest::CompNfseV2("901", "1") + "</ListaNfse>")};
  l.RespostaCancelamento = {adaptadortest::Soap11("<ns2:CancelarNfseEnvioResponse xmlns:ns2=\"" + ns +
                                            "\"><return>{DOC:esc}</return></ns2:CancelarNfseEnvioResponse>"), CancelamentoRespostaV2(kNsV2)};
  l.Resposta.Erros = ErrosV2("EnviarLoteRpsSincronoResposta", kNsV2);
  // The further operations in the same form, nothing signed: the batch, the range (number and period
  // alike), the services provided (none taken) and the substitution, each answered in "return".
  OperacoesV2(
      l, kNsV2,
      {TOperacaoLinha::Lote, TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo,
       TOperacaoLinha::Prestado, TOperacaoLinha::Substituicao},
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return op(UrlV2(o), raiz, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto);
      },
      [&](TOperacaoLinha o) {
        return adaptadortest::Soap11("<ns2:" + RaizV2(o) + "Response xmlns:ns2=\"" + ns + "\"><return>{DOC:esc}</return></ns2:" +
                                     RaizV2(o) + "Response>");
      });
  // The range and the services provided read each NFS-e into the invoice of the list only.
  for (const auto o : {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo, TOperacaoLinha::Prestado})
    l.Operacoes[o].Leitura = {{"Nota", "901"}, {"NotaCodigo", "CV901"}};
  return l;
}

// ------------------------------------------------------------------------------ IPM 1.00 and 1.01

// The platform's own document, one invoice per emission, uploaded as a multipart form to the
// municipality's address with a query suffix ("?eletron=1" for the emission and the cancellation,
// "?formato_saida=2" for the queries); municipalities as TOM codes (São Paulo is 7107). 1.00 sends the
// credentials as the form fields login and senha and the municipality as cidade before the file f1;
// 1.01 sends the file alone, as the part xml (its credentials travel in an HTTP Basic header), and
// offers no query by RPS.
TLinhaEsperada IPMProprio(const std::string& versao) {
  const bool v101 = versao == "1.01";
  auto op = [&](const std::string& url, const std::string& arquivo, const std::string& mensagem) {
    TOperacaoEsperada o{url, "multipart/form-data; boundary=\"{FRONTEIRA}\"", false, "", "<no envelope>", "", "",
                        mensagem, 0};
    if (v101) {
      o.Fronteira = "----=_Part_3_[0-9A-F]{8}";
      o.Partes = {{"Content-Type: text/xml; charset=Cp1252; name=" + arquivo + "\r\nContent-Transfer-Encoding: binary"
                   "\r\nContent-Disposition: form-data; name=\"xml\"; filename=\"" + arquivo + "\"",
                   "{MSG}"}};
    } else {
      o.Fronteira = "[0-9A-F]{8}_Synapse_boundary";
      o.Partes = {{"Content-Disposition: form-data; name=\"login\"", "{USER:texto}"},
                  {"Content-Disposition: form-data; name=\"senha\"", "{PASS:texto}"},
                  {"Content-Disposition: form-data; name=\"cidade\"", "7107"},
                  {"Content-Disposition: form-data; name=\"f1\"; filename=\"" + arquivo + "\"\r\nContent-Type: text/xml",
                   "{MSG}"}};
    }
    return o;
  };
  TLinhaEsperada l;
  l.Plataforma = "IPM";
  l.Versao = versao;
  l.Classe = v101 ? "IPM101" : "IPM";
  // Homologation: the identifier "nfseh_" + RPS number + "." + series, then the test marker.
  l.Emissao = op("/GerarNFSe?eletron=1", "42-ger-nfse.xml",
                 std::string(v101 ? "<nfse Id=\"1\">" : "<nfse>") +
                     "<identificador>nfseh_1.A1</identificador><nfse_teste>1</nfse_teste><rps>"
                     "<nro_recibo_provisorio>1</nro_recibo_provisorio><serie_recibo_provisorio>A1"
                     "</serie_recibo_provisorio><data_emissao_recibo_provisorio>13/05/2024"
                     "</data_emissao_recibo_provisorio><hora_emissao_recibo_provisorio>12:30:15"
                     "</hora_emissao_recibo_provisorio></rps><nf><data_fato_gerador>13/05/2024</data_fato_gerador>"
                     "<valor_total>1250,50</valor_total><valor_ir>0,00</valor_ir></nf>");
  if (!v101)
    l.Consulta = op("/ConsultarNFSeRps?formato_saida=2", "1A1-con-nfse-rps.xml",
                    "<consulta_rps><cidade>7107</cidade><serie_rps>1</serie_rps><numero_rps>1</numero_rps></consulta_rps>");
  l.Cancelamento = op("/CancelarNFSe?eletron=1", "901-ped-can.xml",
                      "<nfse><nf><numero>901</numero>" + std::string(v101 ? "<serie_nfse>A1</serie_nfse>" : "") +
                          "<situacao>C</situacao><observacao>Erro de digitacao</observacao></nf><prestador>"
                          "<cpfcnpj>11222333000181</cpfcnpj><cidade>7107</cidade></prestador></nfse>");
  // The reply is the document itself, the invoice's page after "<codigo_html>" (no XML).
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.CorrecaoE172 = "";
  l.Resposta.Sucesso =
      "<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem><nfse><nf><numero_nfse>901</numero_nfse>"
      "<serie_nfse>1</serie_nfse><data_nfse>13/05/2024</data_nfse><hora_nfse>12:31:00</hora_nfse>"
      "<link_nfse>https://nfse.example/consulta?n=901&amp;c=CV901</link_nfse>"
      "<cod_verificador_autenticidade>CV901</cod_verificador_autenticidade><situacao_codigo_nfse>1"
      "</situacao_codigo_nfse><situacao_descricao_nfse>Emitida</situacao_descricao_nfse><valor_total>1250,50"
      "</valor_total></nf><prestador><cpfcnpj>11222333000181</cpfcnpj><cidade>7107</cidade></prestador><rps>"
      "<nro_recibo_provisorio>1</nro_recibo_provisorio><serie_recibo_provisorio>A1</serie_recibo_provisorio>"
      "</rps></nfse><codigo_html><html><body><p>NFS-e 901<br></p></body></html></codigo_html></retorno>";
  l.Resposta.Erros =
      "<retorno><mensagem><codigo>E160</codigo><Mensagem>Lote inválido</Mensagem><Correcao></Correcao></mensagem>"
      "<mensagem><codigo>E172</codigo><Mensagem>Alíquota inválida</Mensagem><Correcao></Correcao></mensagem>"
      "</retorno>";
  // The document: the provider's CNPJ, the taker's name, the total with a decimal comma; one lista
  // group per service item, and for the fixture invoice, which has no items, one of its description.
  l.Escrita = {{"prestador/cpfcnpj", "11222333000181"},
               {"tomador/nome_razao_social", "José da Silva & Filhos <Consertos>"},
               {"nf/valor_total", "1250,50"},
               {"itens/lista/descritivo", "Conserto de notebook & troca de tela;Garantia <90 dias>"}};
  // The query by RPS (1.00) answers without an NFS-e document: the fields stand in the root's rps
  // element, here under the other names the platform also uses (numero_nfe, codigo_autenticidade).
  const std::string sucesso = "<mensagem><codigo>00001 - Sucesso</codigo></mensagem>";
  if (!v101)
    l.RespostaConsulta = {"{DOC}", "<retorno>" + sucesso + "<rps><numero_nfe>901</numero_nfe><serie_nfe>1</serie_nfe>"
                                   "<data_nfse>13/05/2024</data_nfse><hora_nfse>12:31:00</hora_nfse>"
                                   "<codigo_autenticidade>CV901</codigo_autenticidade><situacao>Emitida</situacao>"
                                   "</rps></retorno>"};
  // The cancellation answers with the cancelled NFS-e inside documentos.
  l.RespostaCancelamento = {
      "{DOC}", "<retorno><documentos>" + sucesso + "<nfse><nf><numero_nfse>901</numero_nfse><serie_nfse>1</serie_nfse>"
               "<data_nfse>13/05/2024</data_nfse><hora_nfse>12:40:00</hora_nfse>"
               "<cod_verificador_autenticidade>CV901</cod_verificador_autenticidade><situacao_codigo_nfse>2"
               "</situacao_codigo_nfse><situacao_descricao_nfse>Cancelada</situacao_descricao_nfse></nf><prestador>"
               "<cpfcnpj>11222333000181</cpfcnpj><cidade>7107</cidade></prestador><rps><nro_recibo_provisorio>1"
               "</nro_recibo_provisorio><serie_recibo_provisorio>A1</serie_recibo_provisorio></rps></nfse>"
               "</documentos></retorno>"};
  // The further queries, each answered with the NFS-e's fields under the root. The batch goes by the
  // verification code given as its protocol; the NFS-e query by number wants the series and the
  // economic registration too; any other kind (range, period, services, key) goes, as the service takes
  // it, as a form whose file part is empty. No substitution.
  const std::string campos = "<retorno>" + sucesso + "<numero_nfse>901</numero_nfse><serie_nfse>1</serie_nfse>"
                             "<data_nfse>13/05/2024</data_nfse><hora_nfse>12:31:00</hora_nfse>"
                             "<cod_verificador_autenticidade>CV901</cod_verificador_autenticidade>"
                             "<situacao_codigo_nfse>1</situacao_codigo_nfse></retorno>";
  auto outra = [&](const std::string& url, const std::string& arquivo, const std::string& mensagem) {
    TOutraOperacao o{op(url, arquivo, mensagem), {"{DOC}", campos},
                     {{"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}, {"Situacao", "1"}}};
    return o;
  };
  l.Operacoes[TOperacaoLinha::Lote] =
      outra("/ConsultarLote?formato_saida=2", "4242-con-lot.xml",
            "<nfse><pesquisa><codigo_autenticidade>4242</codigo_autenticidade></pesquisa></nfse>");
  l.Operacoes[TOperacaoLinha::Numero] =
      outra("/ConsultarNFSe?formato_saida=2", "000000000000901000000000000901000001-con-nfse.xml",
            "<nfse><pesquisa><numero>901</numero>" + std::string(v101 ? "<serie_nfse>1</serie_nfse>" : "<serie>1</serie>") +
                "<cadastro>123456</cadastro></pesquisa></nfse>");
  l.CompletarConsulta = [](TOperacaoLinha op, nfse::TInfConsultaNFSe& inf) {
    if (op != TOperacaoLinha::Numero) return;
    inf.SerieNFSe = "1";
    inf.CadEconomico = "123.456";  // sent as its digits
  };
  // (The file's name: the query's numbers, or its dates, and the page.)
  const std::pair<TOperacaoLinha, std::string> vazias[] = {
      {TOperacaoLinha::Faixa, "000000000000901000000000000905000001"},
      {TOperacaoLinha::Periodo, "2024050120240531"},
      {TOperacaoLinha::Prestado, "2024050120240531"},
      {TOperacaoLinha::Tomado, "2024050120240531"},
      {TOperacaoLinha::Chave, "000000000000000000000000000000000001"}};
  for (const auto& [o, prefixo] : vazias) l.Operacoes[o] = outra("/ConsultarNFSe?formato_saida=2", prefixo + "-con-nfse.xml", "");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasIPM() {
  return {IPM204(),
          IPMProprio("1.00"),
          IPMProprio("1.01")};
}

}  // namespace esperados

ESPERADOS_LINHAS(LinhasIPM)
