// The expected rows of Agili, from the platform's description.
#include "../esperados.h"
#include "nfse/adaptador/testkit.h"

namespace esperados {

namespace {

const std::string kNsAgili = "http://www.agili.com.br/nfse_v_1.00.xsd";

// Plain XML bodies over HTTP POST ("application/xml", no envelope, nothing signed), each message in the
// platform's namespace naming the city hall's unit; the taxpayer by its access key, CNPJ and registration.
// A batch wants two RPS at least: the one fixture invoice goes as the emission of one RPS.
TLinhaEsperada Agili() {
  auto op = [](const std::string& url, const std::string& mensagem) {
    return TOperacaoEsperada{url, "application/xml", true, "", "<no envelope>", "", "{MSG}", mensagem, 0};
  };
  const std::string prestador =
      "<IdentificacaoPrestador><ChaveDigital>{CHAVEACESSO}</ChaveDigital><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
      "<InscricaoMunicipal>12345678</InscricaoMunicipal></IdentificacaoPrestador>";
  const std::string ns = " xmlns=\"" + kNsAgili + "\"";
  TLinhaEsperada l;
  l.Plataforma = "Agili";
  l.Versao = "1.00";
  l.Classe = "Agili";
  l.EmissaoUnitaria = true;
  l.Emissao = op("/GerarNFSe", "<GerarNfseEnvio" + ns + "><UnidadeGestora>46.395.000/0001-39</UnidadeGestora><DeclaracaoPrestacaoServico>"
                                   "<IdentificacaoPrestador><ChaveDigital>{CHAVEACESSO}</ChaveDigital>");
  // The RPS type goes as the caller gives it.
  l.Consulta = op("/ConsultarNFSeRps", "<ConsultarNfseRpsEnvio" + ns +
                                           "><UnidadeGestora>46.395.000/0001-39</UnidadeGestora><IdentificacaoRps><Numero>1</Numero>"
                                           "<Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>" +
                                           prestador + "<Versao>1.00</Versao></ConsultarNfseRpsEnvio>");
  l.Cancelamento = op("/CancelarNFSe", "<CancelarNfseEnvio" + ns +
                                           "><UnidadeGestora>46.395.000/0001-39</UnidadeGestora><PedidoCancelamento><IdentificacaoNfse>"
                                           "<Numero>901</Numero>" +
                                           prestador +
                                           "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento>"
                                           "<JustificativaCancelamento>Erro de digitacao</JustificativaCancelamento>"
                                           "<Versao>1.00</Versao></PedidoCancelamento></CancelarNfseEnvio>");
  const std::string nfse = "<Nfse><Numero>901</Numero><CodigoAutenticidade>CV901</CodigoAutenticidade><DataEmissao>"
                           "2024-05-13T12:31:00</DataEmissao><DadosPrestador><RazaoSocial>Oficina Exemplo &amp; Cia"
                           "</RazaoSocial></DadosPrestador><DeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1"
                           "</Numero><Serie>A1</Serie><Tipo>-2</Tipo></IdentificacaoRps></Rps></DeclaracaoPrestacaoServico>"
                           "</Nfse>";
  // The reply is the body itself.
  l.Resposta.Modelo = "{DOC}";
  l.Resposta.ContentType = "application/xml; charset=utf-8";
  l.Resposta.Sucesso = "<GerarNfseResposta" + ns + "><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>" + nfse +
                       "</GerarNfseResposta>";
  l.Resposta.Erros = "<GerarNfseResposta" + ns + "><ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo>"
                     "<Mensagem>Lote inválido</Mensagem><Correcao></Correcao></MensagemRetorno><MensagemRetorno>"
                     "<Codigo>E172</Codigo><Mensagem>Alíquota inválida</Mensagem><Correcao>Corrija E172</Correcao>"
                     "</MensagemRetorno></ListaMensagemRetorno></GerarNfseResposta>";
  l.RespostaConsulta = {"{DOC}", "<ConsultarNfseRpsResposta" + ns + ">" + nfse + "</ConsultarNfseRpsResposta>",
                        "application/xml; charset=utf-8"};
  l.RespostaCancelamento = {"{DOC}",
                            "<CancelarNfseResposta" + ns +
                                "><DataHora>2024-05-13T12:40:00</DataHora><ProtocoloRequerimentoCancelamento>77"
                                "</ProtocoloRequerimentoCancelamento></CancelarNfseResposta>",
                            "application/xml; charset=utf-8"};
  // The declaration: the RPS type and the codes of the platform, the activity as the masked CNAE
  // code where no municipal code is given, ISS not withheld, the taker by CPF.
  l.Escrita = {{"Rps/IdentificacaoRps/Tipo", "-2"},
               {"Rps/DataEmissao", "2024-05-13"},
               {"DadosTomador/IdentificacaoTomador/CpfCnpj/Cpf", "12345678909"},
               {"DadosTomador/LocalEndereco", "1"},
               {"OptanteSimplesNacional", "0"},
               {"ISSQNRetido", "0"},
               {"ResponsavelISSQN", std::nullopt, false},
               {"ExigibilidadeISSQN/Codigo", "-1"},
               {"CodigoCnaeAtividadeEconomica", "140101"},
               {"MunicipioIncidencia/CodigoMunicipioIBGE", "3550308"},
               {"ValorServicos", "1250.50"},
               {"ValorDeducaoConstCivil", "0.00"},
               {"Versao", "1.00"}};
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasAgili() { return {Agili()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasAgili)
