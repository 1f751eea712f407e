// ISSGoiania: the signature moved inside the Rps, the code L000 always an alert, its own readers of
// the emission and of the query by RPS, and the municipality names of its file.
#include <gtest/gtest.h>

#include "abrasf2/ISSGoiania.h"
#include "fiscal/datetime.h"
#include "fiscal/testkit/golden.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://nfse.goiania.go.gov.br/xsd/nfse_gyn_v02.xsd";

TEST(ISSGoianiaAssinatura, MovedInsideTheRps) {
  const std::string decl = "<GerarNfseEnvio><Rps><InfDeclaracaoPrestacaoServico><Rps Id=\"rps451\"/>"
                           "</InfDeclaracaoPrestacaoServico>";
  const std::string sig = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature>";
  const struct {
    std::string mensagem, esperada;
  } casos[] = {
      {decl + "</Rps>" + sig + "</GerarNfseEnvio>", decl + sig + "</Rps></GerarNfseEnvio>"},
      {decl + "</Rps></GerarNfseEnvio>", decl + "</Rps></GerarNfseEnvio>"},
      // What followed the declaration is replaced by the ending.
      {decl + "<Extra/></Rps></GerarNfseEnvio>", decl + "</Rps></GerarNfseEnvio>"},
      {"<GerarNfseEnvio><Outro/></GerarNfseEnvio>", "<GerarNfseEnvio><Outro/></GerarNfseEnvio>"},
  };
  for (const auto& c : casos) EXPECT_EQ(issgoiania::MoverAssinatura(c.mensagem), c.esperada);
}

class ISSGoianiaTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    Municipio("ISSGoiania", "2.00");
  }
  static std::string Resposta(const std::string& nome, const std::string& documento) {
    return Soap11("<" + nome + "Response xmlns=\"http://nfse.goiania.go.gov.br/ws/\"><" + nome + "Result>" +
                  fiscal::EscapeXmlMessage(documento) + "</" + nome + "Result></" + nome + "Response>");
  }
  const TNFSeEmiteResponse& Emitir(const std::string& documento) {
    server.SetDefaultReply(adaptadortest::Resposta(Resposta("GerarNfse", documento)));
    nfse.Emitir("1", meAutomatico, false);
    return nfse.WebService().Emite;
  }
};

TEST_F(ISSGoianiaTest, CodeL000IsAlwaysAnAlert) {
  NovaNota();
  const auto& E = Emitir("<GerarNfseResposta xmlns=\"" + kNs + "\"><ListaMensagemRetorno>"
                         "<MensagemRetorno><Codigo>L000</Codigo><Mensagem></Mensagem></MensagemRetorno>"
                         "<MensagemRetorno><Codigo>XL000Y</Codigo><Mensagem>Aviso</Mensagem></MensagemRetorno>"
                         "<MensagemRetorno><Codigo>E10</Codigo><Mensagem>Erro</Mensagem></MensagemRetorno>"
                         "</ListaMensagemRetorno></GerarNfseResposta>");
  ASSERT_EQ(E.Alertas.Count(), 2);
  EXPECT_EQ(E.Alertas[0].Codigo, "L000");
  EXPECT_EQ(E.Alertas[1].Codigo, "XL000Y");
  ASSERT_GE(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "E10");
}

TEST_F(ISSGoianiaTest, EmissionEntryWithoutItsNfseIsSkippedTheOthersRead) {
  NovaNota();
  const auto& E = Emitir("<GerarNfseResposta xmlns=\"" + kNs + "\"><ListaNfse>" + CompNfseV2("901", "1") +
                         "<CompNfse><NfseCancelamento/></CompNfse>" + CompNfseV2("902", "2") +
                         "</ListaNfse></GerarNfseResposta>");
  EXPECT_EQ(E.Erros.Count(), 0);
  EXPECT_EQ(E.Alertas.Count(), 2);  // the entry skipped; RPS 2's NFS-e, which confirms no invoice sent
  EXPECT_TRUE(E.Sucesso);
  // RPS 2 was not in the list: a new invoice.
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "902");
}

TEST_F(ISSGoianiaTest, QueryOfACancelledNote) {
  NovaNota();
  std::string comp = CompNfseV2("901", "1");
  comp.insert(comp.rfind("</CompNfse>"),
              "<NfseCancelamento><Confirmacao><DataHora>2024-05-14T09:00:00</DataHora></Confirmacao></NfseCancelamento>");
  server.SetDefaultReply(adaptadortest::Resposta(
      Resposta("ConsultarNfseRps", "<ConsultarNfseRpsResposta xmlns=\"" + kNs + "\">" + comp + "</ConsultarNfseRpsResposta>")));
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  const auto& C = nfse.WebService().ConsultaNFSeporRps;
  // Read whole; a cancelled NFS-e numbers no note (X219).
  EXPECT_EQ(adaptadortest::Codigos(C.Erros), std::vector<std::string>{"X219"});
  EXPECT_FALSE(C.Sucesso);
  EXPECT_EQ(C.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(C.DataCanc, fiscal::EncodeDateTime(2024, 5, 14, 9, 0, 0));
  EXPECT_EQ(C.Data, fiscal::EncodeDateTime(2024, 5, 13, 12, 31, 0));
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
}

TEST_F(ISSGoianiaTest, MunicipalityNameAndStateFromTheFile) {
  const std::string arquivo = dir + "/CidadesISSGoiania.txt";
  fiscal::testkit::WriteFile(arquivo, "108707;Outra;XX\r\n208707; Goiânia ; GO\r\n");
  const struct {
    std::string codigo, uf, nome, ufFinal;
  } casos[] = {
      {"5208707", "", "Goiânia", "GO"},
      {"5208707", "MG", "Goiânia", "GO"},  // the state found replaces the one read
      {"208707", "", "", ""},               // shortened to 08707: no line
      {"9999999", "SP", "", "SP"},
  };
  for (const auto& c : casos) {
    std::string nome = "antigo", uf = c.uf;
    issgoiania::MunicipioDoArquivo(arquivo, c.codigo, nome, uf);
    EXPECT_EQ(nome, c.nome) << c.codigo;
    EXPECT_EQ(uf, c.ufFinal) << c.codigo;
  }
  std::string nome = "antigo", uf = "SP";
  issgoiania::MunicipioDoArquivo(dir + "/nenhum.txt", "5208707", nome, uf);
  EXPECT_EQ(nome, "");
  EXPECT_EQ(uf, "SP");
}

}  // namespace
