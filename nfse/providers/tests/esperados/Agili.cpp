// The expected rows of Agili, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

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
  // The further operations: the batch by its protocol, the range (the period goes as its range of
  // numbers) and the substitution, whose cancellation request stands before the new declaration.
  // Each reply is the body itself, read for its NFS-e (the substitution's under NfseSubstituidora).
  auto outra = [&](const std::string& url, const std::string& mensagem, const std::string& resposta,
                   std::vector<std::pair<std::string, std::string>> leitura) {
    return TOutraOperacao{op(url, mensagem), {"{DOC}", resposta, "application/xml; charset=utf-8"}, std::move(leitura)};
  };
  const std::string nfse902 = [&] {
    std::string n = nfse;
    fiscal::ReplaceAll(n, "<Numero>901</Numero>", "<Numero>902</Numero>");
    fiscal::ReplaceAll(n, "CV901", "CV902");
    return n;
  }();
  l.Operacoes[TOperacaoLinha::Lote] =
      outra("/ConsultarLote",
            "<ConsultarLoteRpsEnvio" + ns + "><UnidadeGestora>46.395.000/0001-39</UnidadeGestora>" + prestador +
                "<Protocolo>4242</Protocolo><Versao>1.00</Versao></ConsultarLoteRpsEnvio>",
            "<ConsultarLoteRpsResposta" + ns + "><Situacao>4</Situacao><ListaNfse>" + nfse +
                "</ListaNfse></ConsultarLoteRpsResposta>",
            {{"Situacao", "4"}, {"Nota", "901"}, {"NotaCodigo", "CV901"}});
  for (const auto o : {TOperacaoLinha::Faixa, TOperacaoLinha::Periodo})
    l.Operacoes[o] = outra("/ConsultarNFSePorFaixa",
                           "<ConsultarNfseFaixaEnvio" + ns + "><UnidadeGestora>46.395.000/0001-39</UnidadeGestora>" +
                               prestador + "<NumeroNfseInicial>901</NumeroNfseInicial><NumeroNfseFinal>905"
                               "</NumeroNfseFinal><Versao>1.00</Versao></ConsultarNfseFaixaEnvio>",
                           "<ConsultarNfseFaixaResposta" + ns + "><ListaNfse>" + nfse +
                               "</ListaNfse></ConsultarNfseFaixaResposta>",
                           {{"Nota", "901"}, {"NotaCodigo", "CV901"}});
  l.Operacoes[TOperacaoLinha::Substituicao] =
      outra("/SubstituirNFSe",
            "<SubstituirNfseEnvio" + ns + "><UnidadeGestora>46.395.000/0001-39</UnidadeGestora><PedidoCancelamento>"
                "<IdentificacaoNfse><Numero>901</Numero>" + prestador +
                "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento><JustificativaCancelamento>"
                "Erro de digitacao</JustificativaCancelamento><Versao>1.00</Versao></PedidoCancelamento>"
                "<DeclaracaoPrestacaoServico>",
            "<SubstituirNfseResposta" + ns + "><RetSubstituicao><NfseSubstituida><DataHora>2024-05-13T12:40:00"
                "</DataHora></NfseSubstituida><NfseSubstituidora>" + nfse902 +
                "</NfseSubstituidora></RetSubstituicao></SubstituirNfseResposta>",
            {{"Nota", "902"}, {"NotaCodigo", "CV902"}});
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasAgili() { return {Agili()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasAgili)
