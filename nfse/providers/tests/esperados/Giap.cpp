// The expected rows of Giap and Intertec (the same service under another name), from the platforms'
// description.
#include "../esperados.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// Plain XML bodies over HTTP POST ("application/xml", no envelope, an empty SOAPAction header), nothing
// signed; the batch of "notaFiscal" documents in "<nfe>", the query by the issuer's registration (its
// digits) and the verification code, the cancellation by its code and the NFS-e number. The replies
// are the bodies themselves.
TLinhaEsperada LinhaGiap(const std::string& plataforma) {
  auto op = [](const std::string& url, const std::string& mensagem) {
    return TOperacaoEsperada{url, "application/xml", true, "", "<no envelope>", "", "{MSG}", mensagem, 0};
  };
  TLinhaEsperada l;
  l.Plataforma = plataforma;
  l.Versao = "1.00";
  l.Classe = plataforma;
  l.CodigoVerificacaoConsulta = "CV901";
  l.Emissao = op("/Recepcionar", "<nfe><notaFiscal><dadosPrestador><dataEmissao>13/05/2024</dataEmissao>"
                                 "<im>12345678</im><numeroRps>1</numeroRps></dadosPrestador><dadosServico>");
  l.Consulta = op("/ConsultarNFSeRps", "<consulta><inscricaoMunicipal>12345678</inscricaoMunicipal>"
                                       "<codigoVerificacao>CV901</codigoVerificacao></consulta>");
  l.Cancelamento = op("/CancelarNFSe", "<nfe><cancelaNota><codigoMotivo>1</codigoMotivo><numeroNota>901</numeroNota>"
                                       "</cancelaNota></nfe>");
  const std::string xml = "application/xml; charset=utf-8";
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.ContentType = xml;
  l.Resposta.Sucesso = "<nfeResposta><notaFiscal><numeroNota>901</numeroNota><codigoVerificacao>CV901</codigoVerificacao>"
                       "<statusEmissao>200</statusEmissao><link>https://nfse.example.com.br/nota?n=901&amp;c=CV901</link>"
                       "<numeroRps>1</numeroRps></notaFiscal></nfeResposta>";
  // The messages of a refused invoice are attributes; they carry no correction.
  l.Resposta.Erros = "<nfeResposta><notaFiscal><statusEmissao>400</statusEmissao><numeroRps>1</numeroRps>"
                     "<messages code=\"E160\" message=\"Lote inválido\"/><messages code=\"E172\" "
                     "message=\"Alíquota inválida\"/></notaFiscal></nfeResposta>";
  l.Resposta.CorrecaoE172 = "";
  l.RespostaConsulta = {"{DOC}",
                        "<consultaResposta><codigoVerificacao>CV901</codigoVerificacao><notaExiste>Sim</notaExiste>"
                        "<numeroNota>901</numeroNota><wsLink>https://nfse.example.com.br/nota?n=901</wsLink>"
                        "</consultaResposta>",
                        xml};
  l.RespostaCancelamento = {"{DOC}",
                            "<nfeResposta><NumeroLote>77</NumeroLote><notaFiscal><numeroRps>1</numeroRps></notaFiscal>"
                            "</nfeResposta>",
                            xml};
  // The document: the taker by the digits of the CPF, money with a point, the item's digits, the
  // line break of the description as two backslashes, the name escaped.
  l.Escrita = {{"dadosTomador/documento", "12345678909"},
               {"dadosTomador/tipoDoc", "F"},
               {"dadosTomador/nomeTomador", "José da Silva & Filhos <Consertos>"},
               {"dadosTomador/complemento", std::nullopt, false},
               {"dadosPrestador/numeroNota", std::nullopt, false},
               {"detalheServico/issRetido", "0"},
               {"detalheServico/cofins", "0.00"},
               {"item/codigo", "1401"},
               {"item/cnae", "9511800"},
               {"item/aliquota", "5.00"},
               {"item/valor", "1250.50"},
               {"item/descricao", "Conserto de notebook & troca de tela\\\\Garantia <90 dias>"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasGiap() { return {LinhaGiap("Giap"), LinhaGiap("Intertec")}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasGiap)
