// Adm: the three credentials checked for every operation before anything is sent, inserted only into
// the batches, queries and cancellations; the document namespace from the municipality; the messages
// checked against the ABRASF 2.01 schema they name.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class AdmTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Certificado();
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  }
  void Adm(const std::string& extras = "HomXMLNameSpace=http://adm.example/manual/nfse_v201.xsd\r\n") {
    Municipio("Adm", "2.01", {}, "HomNameSpace=http://adm.example/ws\r\n" + extras);
    Provedor().ConfigSchemas().Validar = false;
  }
};

// The first missing credential, in the order user, access key, authorisation key, stops every
// operation, the unit emission included; nothing reaches the platform.
TEST_F(AdmTest, AMissingCredentialStopsEveryOperation) {
  struct Caso {
    std::string TEmitenteConfNFSe::*campo;
    std::string codigo;
  };
  const Caso casos[] = {{&TEmitenteConfNFSe::WSUser, "X119"},
                        {&TEmitenteConfNFSe::WSChaveAcesso, "X124"},
                        {&TEmitenteConfNFSe::WSChaveAutoriz, "X125"}};
  for (const auto& c : casos) {
    auto& emitente = nfse.Configuracoes().Geral().Emitente;
    emitente.WSUser = kUsuario;
    emitente.WSChaveAcesso = kChaveAcesso;
    emitente.WSChaveAutoriz = kChaveAutoriz;
    emitente.*c.campo = "";
    Adm();
    for (TmodoEnvio modo : {meAutomatico, meUnitario}) {
      nfse.NotasFiscais().Clear();
      NovaNota();
      nfse.Emitir("42", modo, false);
      const auto& E = nfse.WebService().Emite;
      ASSERT_EQ(E.Erros.Count(), 1) << c.codigo;
      EXPECT_EQ(E.Erros[0].Codigo, c.codigo);
    }
    nfse.ConsultarNFSePorRps("1", "A1", "1");
    ASSERT_EQ(nfse.WebService().ConsultaNFSeporRps.Erros.Count(), 1);
    EXPECT_EQ(nfse.WebService().ConsultaNFSeporRps.Erros[0].Codigo, c.codigo);
    EXPECT_TRUE(server.Requests().empty()) << c.codigo;
  }
  // The password is not asked for.
  nfse.Configuracoes().Geral().Emitente = {};
  auto& emitente = nfse.Configuracoes().Geral().Emitente;
  emitente.CNPJ = kCnpj;
  emitente.InscMun = kInscMun;
  emitente.WSUser = kUsuario;
  emitente.WSChaveAcesso = kChaveAcesso;
  emitente.WSChaveAutoriz = kChaveAutoriz;
  Adm();
  nfse.ConsultarNFSePorRps("1", "A1", "1");
  for (const auto& e : nfse.WebService().ConsultaNFSeporRps.Erros) EXPECT_NE(e.Codigo, "X120");
  EXPECT_EQ(server.Requests().size(), 1u);
}

// A unit emission goes without the credential elements; a batch gets them with the reply mode.
TEST_F(AdmTest, CredentialsOnlyWhereThePlatformReadsThem) {
  Adm();
  NovaNota();
  nfse.Emitir("42", meUnitario, false);
  const std::string unitaria = nfse.WebService().Emite.ArquivoEnvio;
  ASSERT_EQ(unitaria.rfind("<GerarNfseEnvio", 0), 0u) << unitaria.substr(0, 200);
  for (const char* tag : {"<Key>", "<Auth>", "<RequestId>", "<Resposta>"})
    EXPECT_EQ(unitaria.find(tag), std::string::npos) << tag;
  nfse.NotasFiscais().Clear();
  NovaNota();
  nfse.Emitir("43", meAutomatico, false);
  const std::string lote = nfse.WebService().Emite.ArquivoEnvio;
  EXPECT_NE(lote.find("<Key>ch&amp;ve&lt;1&gt;</Key><Auth>aut&quot;&#39;&amp;2</Auth><RequestId>usu&amp;rio</RequestId>"
                      "<QuantidadeRps>"),
            std::string::npos)
      << lote.substr(0, 600);
}

// The messages validate against the ABRASF 2.01 schema they name, in the municipality's document
// namespace and without it; the taker goes in Tomador, as that schema has it.
TEST_F(AdmTest, TheMessagesValidateAgainstTheSchemaTheyName) {
  for (const std::string extras : {"HomXMLNameSpace=http://adm.example/manual/nfse_v201.xsd\r\n", ""}) {
    SCOPED_TRACE(extras);
    Adm(extras);
    // The published ABRASF 2.01 schema, as the installation ships it under the platform's folder.
    Provedor().ConfigSchemas().Validar = true;
    nfse.Configuracoes().Geral().MontarPathSchema = false;
    nfse.Configuracoes().Arquivos().PathSchemas = std::string(PK_SOURCE_DIR) + "/Schemas/NFSe/abrasf-v2/2.01";
    for (TmodoEnvio modo : {meAutomatico, meUnitario}) {
      nfse.NotasFiscais().Clear();
      NovaNota();
      nfse.Emitir("42", modo, false);
      const auto& E = nfse.WebService().Emite;
      for (const auto& e : E.Erros) EXPECT_NE(e.Codigo, "X800") << e.Descricao;  // checked, then sent
      EXPECT_NE(E.ArquivoEnvio.find("<Tomador>"), std::string::npos);
      EXPECT_EQ(E.ArquivoEnvio.find("TomadorServico"), std::string::npos);
    }
    nfse.ConsultarNFSePorRps("1", "A1", "1");
    for (const auto& e : nfse.WebService().ConsultaNFSeporRps.Erros) EXPECT_NE(e.Codigo, "X800") << e.Descricao;
    EXPECT_EQ(server.Requests().size(), 3u);
    server.ClearRequests();
  }
}

// Without the municipality's document namespace the ABRASF one stays.
TEST_F(AdmTest, DocumentNamespaceFromTheMunicipality) {
  Adm("");
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  EXPECT_EQ(nfse.WebService().Emite.ArquivoEnvio.rfind("<EnviarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\">", 0),
            0u);
}

}  // namespace
