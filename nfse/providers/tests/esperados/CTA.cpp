// The expected rows of CTA, from the platform's description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The batch emission (asynchronous) and the cancellation, each uploaded as one XML file of a
// multipart form (boundary "----=_Part_3_" and eight hexadecimal digits, the file part in Cp1252,
// named by the file name "<prefix>-env-lot.xml" / "<prefix>-ped-can.xml"), no envelope, no action,
// nothing signed, no schema. No query by RPS.
TLinhaEsperada CTA200() {
  auto op = [](const std::string& url, const std::string& arquivo, const std::string& mensagem) {
    TOperacaoEsperada o{url, "multipart/form-data; boundary=\"{FRONTEIRA}\"", false, "", "<no envelope>", "", "",
                        mensagem, 0};
    o.Fronteira = "----=_Part_3_[0-9A-F]{8}";
    o.Partes = {{"Content-Type: text/xml; charset=Cp1252; name=" + arquivo +
                     "\r\nContent-Transfer-Encoding: binary\r\nContent-Disposition: form-data; name=\"" + arquivo +
                     "\"; filename=\"" + arquivo + "\"",
                 "{MSG}"}};
    return o;
  };
  TLinhaEsperada l;
  l.Plataforma = "CTA";
  l.Versao = "2.00";
  l.Classe = "CTA200";
  // The security key depends on the time of the request: the messages are compared up to it.
  l.Emissao = op("/Recepcionar", "42-env-lot.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RpsNfse versao=\"2.00\" Id=\"42\"><ChaveSeguranca>");
  l.Cancelamento = op("/CancelarNFSe", "901-ped-can.xml", "<CancelaNfse versao=\"2.00\" Id=\"901\"><ChaveSeguranca>");

  // The reply is read from its "Informacoes" element: the RPS received, or the messages without code.
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.SoSituacao = true;
  l.Resposta.AnexaNota = false;
  l.Resposta.CodigosErro = {"", ""};
  l.Resposta.CorrecaoE172 = "";
  l.Resposta.Sucesso = "<RetornoLote><Informacoes><Rps><NumeroRPS>1</NumeroRPS><EstadoDoRPS>Recebido</EstadoDoRPS>"
                       "</Rps></Informacoes></RetornoLote>";
  l.Resposta.Erros = "<RetornoLote><Informacoes><Rps><ListadeErros>Lote inválido</ListadeErros>"
                     "<ListadeErros>Alíquota inválida</ListadeErros></Rps></Informacoes></RetornoLote>";
  l.RespostaCancelamento = {
      "{DOC}", "<GerarNfseResposta><nfse><nf><numero_nfse>901</numero_nfse><serie_nfse>A1</serie_nfse>"
               "<data_nfse>13/05/2024</data_nfse><hora_nfse>12:40:00</hora_nfse>"
               "<link_nfse>https://nfse.example/n?n=901&amp;c=CV901</link_nfse>"
               "<cod_verificador_autenticidade>CV901</cod_verificador_autenticidade>"
               "<situacao_codigo_nfse>2</situacao_codigo_nfse><situacao_descricao_nfse>Cancelada"
               "</situacao_descricao_nfse></nf><rps><nro_recibo_provisorio>1</nro_recibo_provisorio></rps></nfse>"
               "</GerarNfseResposta>"};
  // Its messages come under the reply's root (in its Rps), not in the emission's Informacoes.
  l.RespostaCancelamento.Erros =
      "<GerarNfseResposta><Rps><ListadeErros>NFS-e não encontrada</ListadeErros></Rps></GerarNfseResposta>";

  // The batch's taxpayer group, the RPS with its five service groups (the fixture invoice has no
  // items: zero quantities and values, the total of the items 0.00), the values, the taker and its
  // address as a sibling of the taker group.
  l.Escrita = {{"Producao", "1"},
               {"Prestador/Cnpj", adaptadortest::kCnpj},
               {"Prestador/InscricaoMunicipal", adaptadortest::kInscMun},
               {"Prestador/OptanteSimplesNacional", "2"},
               {"Prestador/IncentivoFiscal", "2"},
               {"ListaRps/Rps/IdentificacaoRps/Numero", "1"},
               {"IdentificacaoRps/Competencia", "2024-05-13T00:00:00"},
               {"IdentificacaoRps/TipodeTributacao", "0"},
               // The fixture invoice has no items: its description and value go as the first.
               {"Servico1/QuantidadeDoItem", "1"},
               {"Servico1/ValorTotalDoItem", "1250.50"},
               {"Servico5/DescritivoDoItem", ""},
               {"Servico6", std::nullopt, false},
               {"Valores/ValorTotalDosServicos", "1250.50"},
               {"Valores/BaseDeCalculoDoISS", "1250.50"},
               {"Valores/Aliquota", "5.00"},
               {"Valores/ValorIss", "62.53"},
               {"Informacoes/IssRetido", "2"},
               {"Informacoes/ItemListaServico", "14.01"},
               {"Informacoes/ClassificacaoCNAE", "9511800"},
               {"Informacoes/CodigoTributacaoMunicipio", "140101"},
               {"ValoresRetencoes/BaseCalculoINSS", "1250.50"},
               {"Tomador/CpfCnpj", "12345678909"},
               {"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Endereco/Logradouro", "Rua das Flores"},
               {"Endereco/CodigoMunicipio", "3550308"},
               {"Endereco/Uf", "SP"},
               {"Endereco/CodigoPais", "1058"},
               {"Endereco/Cep", "01001000"},
               {"Endereco/TelefoneContatoTomador", "1133334444"},
               {"Endereco/EmailTomador", "jose@example.com"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasCTA() { return {CTA200()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasCTA)
