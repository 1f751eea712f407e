// SoftPlan: the RPS (normal and substitute) written and read back, the returned invoice, the OAuth
// grant against the stand-in (a form in the body, the token kept only after a grant that returned one
// and masked in the saved files), the substitution and the cancellation after it (both signed), a
// signing failure, the cancellation's checks and escaping, and the query by number with the document
// query it runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/testkit/golden.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const char* kFrase = "fr&se 1";

class SoftPlanTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("SoftPlan", "1.00");
    ASSERT_TRUE(nfse.Provider());
    nfse.Configuracoes().Geral().Emitente.WSFraseSecr = kFrase;
  }
  const TNFSe& Ler(const std::string& xml) {
    EXPECT_TRUE(nfse.NotasFiscais().LoadFromString(xml));
    return nfse.NotasFiscais()[nfse.NotasFiscais().Count() - 1].NFSe();
  }
  static TItemServicoCollectionItem& Item(TNFSe& n, const std::string& descricao) {
    auto& i = n.Servico.ItemServico.New();
    i.Descricao = descricao;
    i.Aliquota = 2.5;
    i.BaseCalculo = 100;
    i.CodServ = "101";
    i.CodigoCnae = "9511";
    i.Quantidade = 0;  // no quantity: nothing is worked out from it
    i.ValorTotal = 100;
    i.ValorUnitario = 0;
    return i;
  }
  static TInfCancelamento Cancelamento(const std::string& motivo) {
    TInfCancelamento c;
    c.NumeroNFSe = "901";
    c.MotCancelamento = motivo;
    c.CodVerificacao = "CV901";
    return c;
  }
};

TEST_F(SoftPlanTest, TheRpsReadsBackIntoAnEqualInvoice) {
  TNotaFixture f{.CpfCnpjTomador = "11.222.333/0001-81"};
  TNotaFiscal& nota = NovaNota(f);
  TNFSe& n = nota.NFSe();
  n.Servico.CFPS = "9201";
  n.OutrasInformacoes = "Obs 1\r\nObs 2";
  Item(n, "Tela;nova");
  nota.GerarXML();
  const std::string rps = nota.XmlRps;
  EXPECT_NE(rps.find("<aliquota>0.0250</aliquota>"), std::string::npos) << rps;
  EXPECT_NE(rps.find("<idCNAE>9511</idCNAE>"), std::string::npos) << rps;
  EXPECT_NE(rps.find("<identificacaoTomador>11222333000181</identificacaoTomador>"), std::string::npos) << rps;
  for (const char* ausente : {"complementoEnderecoTomador", "inscricaoMunicipalTomador", "nomeMunicipioTomador",
                              "baseCalculoSubstituicao", "valorISSQNSubstituicao"})
    EXPECT_EQ(rps.find(ausente), std::string::npos) << ausente;

  const TNFSe& l = Ler(rps);
  EXPECT_TRUE(nfse.NotasFiscais()[nfse.NotasFiscais().Count() - 1].XmlNfse().empty()) << "read as an RPS";
  EXPECT_EQ(l.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(l.DataEmissao, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(l.Servico.CFPS, "9201");
  EXPECT_EQ(l.OutrasInformacoes, "Obs 1\r\nObs 2");
  EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorServicos, 1250.50);
  EXPECT_DOUBLE_EQ(l.Servico.Valores.BaseCalculo, 1250.50);
  EXPECT_DOUBLE_EQ(l.Servico.Valores.ValorIss, 62.53);
  EXPECT_EQ(l.Tomador.RazaoSocial, f.RazaoTomador);
  EXPECT_EQ(l.Tomador.IdentificacaoTomador.CpfCnpj, "11222333000181");
  EXPECT_EQ(l.Tomador.Endereco.CodigoMunicipio, "3550308");
  EXPECT_EQ(l.Tomador.Endereco.CodigoPais, 1058);
  EXPECT_EQ(l.Tomador.Contato.Telefone, "1133334444");
  ASSERT_EQ(l.Servico.ItemServico.Count(), 1);
  const auto& i = l.Servico.ItemServico[0];
  EXPECT_DOUBLE_EQ(i.Aliquota, 2.5);
  EXPECT_EQ(i.CodigoCnae, "9511");
  EXPECT_EQ(i.CodServ, "101");
  EXPECT_EQ(i.Descricao, "Tela\r\nnova");
  EXPECT_DOUBLE_EQ(i.ValorTotal, 100);
}

// With the number of the NFS-e it replaces, the invoice is the substitute document: the taker, the
// items' descriptions, the additional data and that number.
TEST_F(SoftPlanTest, TheSubstituteRps) {
  TNotaFiscal& nota = NovaNota();
  nota.NFSe().NfseSubstituida = "123";
  Item(nota.NFSe(), "Tela");
  nota.GerarXML();
  const std::string& x = nota.XmlRps;
  EXPECT_NE(x.find("<xmlProcessamentoNfpseSubstituta>"), std::string::npos) << x;
  EXPECT_NE(x.find("<nuNotaFiscal>123</nuNotaFiscal>"), std::string::npos) << x;
  EXPECT_NE(x.find("<itemServico><descricaoServico>Tela</descricaoServico></itemServico>"), std::string::npos) << x;
  for (const char* ausente : {"cfps", "dataEmissao", "valorTotalServicos", "ufTomador", "identificacaoTomador"})
    EXPECT_EQ(x.find(ausente), std::string::npos) << ausente;
}

// The returned invoice: its kind by its root, "homologacao", a description's line-break text, and a
// document without items keeping the invoice's own.
TEST_F(SoftPlanTest, AReturnedInvoice) {
  const std::string doc =
      "<xmlNfpse><numeroSerie>42</numeroSerie><codigoVerificacao>AB</codigoVerificacao><dataEmissao>2024-05-13"
      "</dataEmissao><dataCancelamento>2024-05-20</dataCancelamento><statusNFPSe>2</statusNFPSe>"
      "<identificacao>7</identificacao><homologacao>true</homologacao><itensServico><itemServico>"
      "<aliquota>0.05</aliquota><codigoCNAE>6201</codigoCNAE><descricaoServico>um;dois</descricaoServico>"
      "</itemServico></itensServico><dadosAdicionais>a;b</dadosAdicionais></xmlNfpse>";
  const TNFSe& n = Ler(doc);
  EXPECT_FALSE(nfse.NotasFiscais()[0].XmlNfse().empty()) << "read as an NFS-e";
  EXPECT_EQ(n.Numero, "42");
  EXPECT_EQ(n.CodigoVerificacao, "AB");
  EXPECT_EQ(n.NfseCancelamento.DataHora, fiscal::EncodeDate(2024, 5, 20));
  EXPECT_EQ(n.Situacao, 2);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "7");
  EXPECT_EQ(n.Producao, snNao);
  EXPECT_EQ(n.OutrasInformacoes, "a\r\nb");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_DOUBLE_EQ(n.Servico.ItemServico[0].Aliquota, 5);
  EXPECT_EQ(n.Servico.ItemServico[0].CodigoCnae, "6201");
  EXPECT_EQ(n.Servico.ItemServico[0].Descricao, "um\r\ndois");

  TNotaFiscal& nota = NovaNota();
  Item(nota.NFSe(), "Própria");
  ASSERT_TRUE(nota.LerXML("<xmlNfpse><numeroSerie>43</numeroSerie></xmlNfpse>"));
  EXPECT_EQ(nota.NFSe().Producao, snSim);
  ASSERT_EQ(nota.NFSe().Servico.ItemServico.Count(), 1);
  EXPECT_EQ(nota.NFSe().Servico.ItemServico[0].Descricao, "Própria");
}

// The grant: a form in the body (never in the address), the client's id and secret in Basic form;
// the token kept only after a grant that returned one, sent as "Bearer"; nothing of it in the saved
// files. No header before any grant.
TEST_F(SoftPlanTest, TheGrantAndItsToken) {
  nfse.Configuracoes().Geral().Salvar = true;
  nfse.Configuracoes().WebServices().Salvar = true;
  Certificado();
  auto emitir = [&] {
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    const auto p = Pedidos("/processamento/notas/processa");
    EXPECT_FALSE(p.empty());
    if (!p.empty()) { EXPECT_EQ(p.back().Header("Accept"), "*/*"); }
    return p.empty() ? std::string("<nothing sent>") : p.back().Header("Authorization");
  };
  server.SetDefaultReply(Resposta("<xmlNfpse><message>Recusada</message></xmlNfpse>"));
  EXPECT_EQ(emitir(), "");

  const std::string caminho = "/Recepcionar/autenticacao/oauth/token";
  server.SetReply(caminho, Resposta("{\"access_token\":\"tk#1\",\"token_type\":\"bearer\"}", 200, "application/json"));
  server.ClearRequests();
  nfse.GerarToken();
  const auto& T = nfse.WebService().GerarToken;
  ASSERT_EQ(T.Erros.Count(), 0) << T.Erros[0].Codigo << " " << T.Erros[0].Descricao;
  EXPECT_TRUE(T.Sucesso);
  EXPECT_EQ(T.Token, "tk#1");
  const auto grant = Pedidos("/oauth/token");
  ASSERT_EQ(grant.size(), 1u);
  EXPECT_EQ(grant[0].method, "POST");
  EXPECT_EQ(grant[0].path, caminho);
  EXPECT_EQ(grant[0].query, "");
  EXPECT_EQ(grant[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(grant[0].body,
            "grant_type=password&username=usu%26rio&password=s%3Cnh%3E%26%221&client_id=ch%26ve%3C1%3E"
            "&client_secret=fr%26se%201");
  EXPECT_EQ(grant[0].Header("Authorization"), "Basic " + fiscal::EncodeBase64("ch&ve<1>:fr&se 1"));
  EXPECT_EQ(emitir(), "Bearer tk#1");

  // Refusals leave the kept token as it was.
  server.SetReply(caminho, Resposta("{\"error\":\"invalid_grant\",\"error_description\":\"Bad credentials\"}", 400,
                                    "application/json"));
  nfse.GerarToken();
  ASSERT_EQ(T.Erros.Count(), 1);
  EXPECT_EQ(T.Erros[0].Codigo, "X999");
  EXPECT_EQ(T.Erros[0].Descricao, "invalid_grant");
  EXPECT_EQ(T.Erros[0].Correcao, "Bad credentials");
  EXPECT_FALSE(T.Sucesso);
  server.SetReply(caminho, Resposta("Servico fora do ar", 503, "text/plain"));
  nfse.GerarToken();
  ASSERT_EQ(T.Erros.Count(), 1);
  EXPECT_EQ(T.Erros[0].Codigo, "X212");
  EXPECT_EQ(T.Erros[0].Correcao, "Servico fora do ar");
  EXPECT_EQ(emitir(), "Bearer tk#1");

  size_t arquivos = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
    if (f.is_regular_file() && f.path().string().find("docs") != std::string::npos) {
      ++arquivos;
      const std::string texto = fiscal::testkit::ReadFile(f.path().string());
      // (each needle holds a character Base64 never writes, so a certificate in the file cannot match by chance)
      for (const std::string segredo : {"s%3Cnh%3E%26%221", "fr%26se%201", "tk#1", "usu%26rio", "ch%26ve%3C1%3E"})
        EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo << " in " << f.path();
    }
  EXPECT_GT(arquivos, 0u);
}

// The substitution sends the signed substitute RPS (no cancellation request of its own), and a
// cancellation after it is still signed.
TEST_F(SoftPlanTest, TheSubstitutionAndACancellationAfterIt) {
  Certificado();
  server.SetDefaultReply(Resposta("<xmlNfpse><numeroSerie>902</numeroSerie><codigoVerificacao>CV902"
                                  "</codigoVerificacao><identificacao>1</identificacao></xmlNfpse>"));
  TNotaFiscal& nota = NovaNota();
  nota.NFSe().NfseSubstituida = "901";
  nfse.SubstituirNFSe("901", "A1", "1", "Erro", "", "CV901");
  const auto& S = nfse.WebService().SubstituiNFSe;
  ASSERT_EQ(S.Erros.Count(), 0) << S.Erros[0].Codigo << " " << S.Erros[0].Descricao;
  EXPECT_TRUE(S.Sucesso);
  EXPECT_EQ(S.NumeroNota, "902");
  EXPECT_EQ(S.CodigoVerificacao, "CV902");
  const auto p = Pedidos("/processamento/notas/processa-substituta");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].path, "/SubstituirNFSe/processamento/notas/processa-substituta");
  EXPECT_EQ(S.ArquivoEnvio.rfind("<xmlProcessamentoNfpseSubstituta>", 0), 0u) << S.ArquivoEnvio;
  EXPECT_NE(S.ArquivoEnvio.find("<nuNotaFiscal>901</nuNotaFiscal>"), std::string::npos);
  EXPECT_EQ(ConferirAssinaturas(S.ArquivoEnvio), "");
  EXPECT_EQ(server.Requests().size(), 1u) << "no cancellation request of its own";

  nfse.CancelarNFSe(Cancelamento("Erro"));
  const auto& C = nfse.WebService().CancelaNFSe;
  // (The stand-in still answers with NFS-e 902, which confirms no cancellation of 901.)
  for (const auto& e : C.Erros) EXPECT_NE(e.Codigo, "X801") << e.Descricao;
  EXPECT_NE(C.ArquivoEnvio.find("<Signature"), std::string::npos) << C.ArquivoEnvio;
  EXPECT_EQ(ConferirAssinaturas(C.ArquivoEnvio), "");
}

// Without a certificate to sign with, every signed operation stops with X801 and sends nothing.
TEST_F(SoftPlanTest, ASigningFailureIsX801) {
  server.SetDefaultReply(Resposta("<xmlNfpse/>"));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  nfse.NotasFiscais()[0].NFSe().NfseSubstituida = "901";
  nfse.SubstituirNFSe("901", "A1", "1", "Erro", "", "CV901");
  nfse.CancelarNFSe(Cancelamento("Erro"));
  const auto& ws = nfse.WebService();
  for (const TNFSeWebserviceResponse* R :
       std::initializer_list<const TNFSeWebserviceResponse*>{&ws.Emite, &ws.SubstituiNFSe, &ws.CancelaNFSe}) {
    ASSERT_EQ(R->Erros.Count(), 1);
    EXPECT_EQ(R->Erros[0].Codigo, "X801");
    EXPECT_EQ(R->Erros[0].Descricao.rfind("Erro ao Assinar: ", 0), 0u) << R->Erros[0].Descricao;
    EXPECT_FALSE(R->Sucesso);
  }
  EXPECT_TRUE(server.Requests().empty());
}

// The cancellation's checks (the first missing value only) and its values escaped.
TEST_F(SoftPlanTest, TheCancellationDocument) {
  Certificado();
  server.SetDefaultReply(Resposta("<xmlNfpse><numeroSerie>901</numeroSerie><identificacao>1</identificacao>"
                                  "<dataCancelamento>2024-05-20</dataCancelamento></xmlNfpse>"));
  nfse.CancelarNFSe(Cancelamento("Valor <errado> & corrigido"));
  const auto& C = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Codigo << " " << C.Erros[0].Descricao;
  EXPECT_EQ(C.ArquivoEnvio.rfind("<xmlCancelamentoNfpse><motivoCancelamento>Valor &lt;errado&gt; &amp; corrigido"
                                 "</motivoCancelamento><nuAedf>aut&quot;&#39;&amp;2</nuAedf>",
                                 0),
            0u)
      << C.ArquivoEnvio;
  EXPECT_EQ(C.NumeroNota, "901");
  EXPECT_EQ(C.DataCanc, fiscal::EncodeDate(2024, 5, 20));

  server.ClearRequests();
  nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz.clear();
  nfse.CancelarNFSe(Cancelamento("Erro"));
  ASSERT_EQ(C.Erros.Count(), 1);
  EXPECT_EQ(C.Erros[0].Codigo, "X125");
  EXPECT_TRUE(server.Requests().empty());
}

// The query by number finds the note (the first of "notas") and fetches its XML by its id through the
// document query; a reply naming no note, or another note, fetches nothing. A document query by key is
// refused.
TEST_F(SoftPlanTest, TheQueryByNumber) {
  server.SetReply("/ConsultarNFSe/consultas/notas/numero/901",
                  Resposta("{\"notas\":[{\"id\":77,\"cdVerificacao\":\"CV901\",\"dataEmissao\":\"2024-05-13T10:20:30\","
                           "\"numero\":\"901\"},{\"id\":78,\"numero\":\"902\"}]}",
                           200, "application/json"));
  const std::string xml = "<xmlNfpse><numeroSerie>901</numeroSerie><codigoVerificacao>CV901</codigoVerificacao>"
                          "<identificacao>1</identificacao></xmlNfpse>";
  server.SetReply("/Recepcionar/consultas/notas/xml/77/12345678", Resposta(xml, 200, "application/xml"));
  NovaNota();
  nfse.ConsultarNFSePorNumero("901");
  const auto& Q = nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(Q.Erros.Count(), 0) << Q.Erros[0].Codigo << " " << Q.Erros[0].Descricao;
  EXPECT_TRUE(Q.Sucesso);
  EXPECT_EQ(Q.NumeroNota, "901");
  EXPECT_EQ(Q.CodigoVerificacao, "CV901");
  EXPECT_EQ(Q.Data, fiscal::EncodeDateTime(2024, 5, 13, 10, 20, 30));
  EXPECT_NE(Q.ArquivoRetorno.find("<numeroSerie>901</numeroSerie>"), std::string::npos) << Q.ArquivoRetorno;
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[0].method, "GET");
  EXPECT_EQ(server.Requests()[1].method, "GET");
  // The fetched invoice went to the invoice of its RPS.
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");

  server.ClearRequests();
  server.SetReply("/ConsultarNFSe/consultas/notas/numero/901", Resposta("{\"notas\":[]}", 200, "application/json"));
  nfse.ConsultarNFSePorNumero("901");
  ASSERT_EQ(Q.Erros.Count(), 1);
  EXPECT_EQ(Q.Erros[0].Codigo, "X203");
  EXPECT_EQ(server.Requests().size(), 1u);

  // A reply naming another note: its document is not fetched, and the query confirms nothing.
  server.ClearRequests();
  nfse.NotasFiscais().Clear();
  NovaNota();
  server.SetReply("/ConsultarNFSe/consultas/notas/numero/901",
                  Resposta("{\"notas\":[{\"id\":78,\"numero\":\"902\"}]}", 200, "application/json"));
  std::string outra = xml;
  fiscal::ReplaceAll(outra, "901", "902");
  server.SetReply("/Recepcionar/consultas/notas/xml/78/12345678", Resposta(outra, 200, "application/xml"));
  nfse.ConsultarNFSePorNumero("901");
  EXPECT_FALSE(Q.Sucesso);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(nfse.NotasFiscais().NFSeDeNumero("902"), nullptr);

  server.ClearRequests();
  nfse.ConsultarDFe(std::string("4311222333000181"));
  ASSERT_EQ(nfse.WebService().ConsultarDFe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultarDFe.Erros[0].Codigo, "X128");
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
