// The expected rows of Adm, from the platform's description.
#include "../esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

namespace esperados {

namespace {

// The service and document namespaces of the test municipality (the document namespace names the
// platform's host, so the municipality gives it).
const std::string kNsServicoAdm = "http://adm.example/nfse";
const std::string kNsAdm = "http://adm.example/manual/nfse_v201.xsd";

// The issuer's access key, authorisation key and user, inserted after signing.
const std::string kCredenciaisAdm =
    "<Key>{CHAVEACESSO}</Key><Auth>{CHAVEAUTORIZ}</Auth><RequestId>{USER}</RequestId>";

// The signatures cover the messages as built: the inserted elements come out before checking.
std::vector<std::string> AssinadosAdm(const std::string& mensagem) {
  std::string m = mensagem;
  for (const auto& [ini, fim] : {std::pair<std::string, std::string>{"<Key>", "</RequestId>"},
                                 {"<Resposta>1", "</Resposta>"}}) {
    const size_t a = m.find(ini), b = m.find(fim);
    if (a != std::string::npos && b != std::string::npos) m.erase(a, b + fim.size() - a);
  }
  return {m};
}

// SOAP 1.1 with an empty SOAP action; the escaped pair inside the "nfse:" operation element, which
// declares the service namespace itself; the header names versao 1.00 and data 2.01.
TOperacaoEsperada OperacaoAdm(const std::string& url, const std::string& elemento, const std::string& mensagem,
                              size_t assinaturas) {
  const std::string cabecalho = Escapado("<cabecalho versao=\"1.00\" xmlns=\"" + kNsAdm +
                                         "\"><versaoDados>2.01</versaoDados></cabecalho>");
  return {url,
          "text/xml; charset=utf-8",
          true,
          "",
          "",
          "",
          "<nfse:" + elemento + " xmlns:nfse=\"" + kNsServicoAdm + "\"><nfseCabecMsg>" + cabecalho +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></nfse:" + elemento + ">",
          mensagem,
          assinaturas};
}

TLinhaEsperada Adm() {
  const std::string prestador = "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>"
                                "12345678</InscricaoMunicipal>";
  TLinhaEsperada l;
  l.Plataforma = "Adm";
  l.Versao = "2.01";
  l.Classe = "Adm201";
  l.Extras = "HomNameSpace=" + kNsServicoAdm + "\r\nHomXMLNameSpace=" + kNsAdm + "\r\n";
  l.Assinados = AssinadosAdm;
  // The platform's own schema (nfse_v201.xsd) does not ship.
  l.Schemas = {};
  // Asynchronous batch, each RPS and the batch signed; the credentials before QuantidadeRps and the
  // reply mode before ListaRps.
  l.Emissao = OperacaoAdm("/Recepcionar", "RecepcionarLoteRpsRequest",
                          "<EnviarLoteRpsEnvio xmlns=\"" + kNsAdm + "\"><LoteRps Id=\"Lote_42\" versao=\"2.01\">"
                          "<NumeroLote>42</NumeroLote><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>"
                          "12345678</InscricaoMunicipal>" + kCredenciaisAdm +
                          "<QuantidadeRps>1</QuantidadeRps><Resposta>1</Resposta><ListaRps>",
                          2);
  // The query's element differs from its action's name; the credentials close the provider.
  l.Consulta = OperacaoAdm("/ConsultarNFSeRps", "ConsultarNfseRpsRequest",
                           "<ConsultarNfseRpsEnvio xmlns=\"" + kNsAdm + "\"><IdentificacaoRps><Numero>1</Numero>"
                           "<Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps>" + prestador + kCredenciaisAdm +
                           "</Prestador></ConsultarNfseRpsEnvio>",
                           0);
  // The cancellation signed; the credentials before the municipality of the NFS-e.
  l.Cancelamento = OperacaoAdm("/CancelarNFSe", "CancelarNfseRequest",
                               CancelamentoV2(kNsAdm) + "<CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
                               "<InscricaoMunicipal>12345678</InscricaoMunicipal>" + kCredenciaisAdm +
                               "<CodigoMunicipio>3550308</CodigoMunicipio></IdentificacaoNfse>",
                               1);
  // The reply document inside the result element (the base clean-up only: it stands as XML).
  l.Resposta.Modelo = adaptadortest::Soap11("<RecepcionarLoteRpsResponse xmlns=\"" + kNsServicoAdm +
                                            "\"><RecepcionarLoteRpsResult>{DOC}</RecepcionarLoteRpsResult>"
                                            "</RecepcionarLoteRpsResponse>");
  // The taker goes in Tomador, as the ABRASF 2.01 schema has it.
  l.Escrita = {{"Tomador/RazaoSocial", "José da Silva & Filhos <Consertos>"},
               {"Tomador/IdentificacaoTomador/CpfCnpj/Cpf", "12345678909"},
               {"TomadorServico", std::nullopt, false}};
  l.RespostaConsulta = {adaptadortest::Soap11("<ConsultarNfsePorRpsResponse xmlns=\"" + kNsServicoAdm +
                                              "\"><ConsultarNfsePorRpsResult>{DOC}</ConsultarNfsePorRpsResult>"
                                              "</ConsultarNfsePorRpsResponse>"),
                        // The reply root the platform names for this query.
                        RespostaV2("ConsultarNfsePorRpsResposta", kNsAdm, adaptadortest::CompNfseV2("901", "1"))};
  l.RespostaCancelamento = {adaptadortest::Soap11("<CancelarNfseResponse xmlns=\"" + kNsServicoAdm +
                                                  "\"><CancelarNfseResult>{DOC}</CancelarNfseResult>"
                                                  "</CancelarNfseResponse>"),
                            CancelamentoRespostaV2(kNsAdm)};
  l.Resposta.Assincrona = true;
  l.Resposta.Sucesso = RespostaV2("EnviarLoteRpsResposta", kNsAdm,
                                  "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                                  "<Protocolo>P42</Protocolo>");
  l.Resposta.Erros = ErrosLoteV1(kNsAdm);
  // The further operations alike: the queries unsigned, the credentials closing their provider; the
  // substitution signs the cancellation request, the replacing RPS and itself, and carries none. The
  // range query's reply root is the one its tags name.
  OperacoesV2Uniformes(
      l, kNsAdm,
      [](const std::string& url, const std::string& nome, const std::string& msg, size_t assinaturas) {
        return OperacaoAdm(url, nome + "Request", msg, assinaturas);
      },
      [](const std::string& nome) {
        return adaptadortest::Soap11("<" + nome + "Response xmlns=\"" + kNsServicoAdm + "\"><" + nome + "Result>{DOC}</" +
                                     nome + "Result></" + nome + "Response>");
      },
      3);
  for (auto& [o, x] : l.Operacoes)
    fiscal::ReplaceAll(x.Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
  return l;
}

}  // namespace

std::vector<TLinhaEsperada> LinhasAdm() { return {Adm()}; }

}  // namespace esperados

ESPERADOS_LINHAS(LinhasAdm)
