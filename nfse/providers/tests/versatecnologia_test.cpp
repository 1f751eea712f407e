// VersaTecnologia: the address of the municipality's Params makes the namespace and the actions, the
// message's root moves to the service namespace (2.01 without its first "/webservice"), and a root
// not written in the XML namespace is sent as it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class VersaTecnologiaTest : public AdaptadorFixture {
 protected:
  const TPedidoGravado& Emitir() {
    Certificado();
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
    Provedor().ConfigSchemas().Validar = false;
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    const auto pedidos = Pedidos();
    EXPECT_EQ(pedidos.size(), 1u);
    if (!pedidos.empty()) FPedido = pedidos.back();
    return FPedido;
  }
  TPedidoGravado FPedido;
};

TEST_F(VersaTecnologiaTest, ProductionTakesItsAddressAndItsServiceNamespace) {
  Municipio("VersaTecnologia", "2.01", "URLProducao:prod.versa.example|URLHomologacao:hom.versa.example",
            "ProNameSpace=http://prod.versa.example/webservice/ws\r\nProXMLNameSpace=http://versa.example/doc.xsd\r\n",
            true);
  const auto& p = Emitir();
  EXPECT_EQ(p.DeclaracoesEnvelope, "xmlns:ns1=\"http://prod.versa.example/webservice/nfse.wsdl\"");
  EXPECT_EQ(p.SoapAction, "http://prod.versa.example/webservice/servicos#RecepcionarLoteRpsSincrono");
  EXPECT_EQ(nfse.WebService().Emite.ArquivoEnvio.rfind("<EnviarLoteRpsSincronoEnvio xmlns=\"http://prod.versa.example/ws\">", 0),
            0u)
      << nfse.WebService().Emite.ArquivoEnvio.substr(0, 200);
}

TEST_F(VersaTecnologiaTest, ARootNotInTheXmlNamespaceIsSentWhole) {
  // No production XML namespace: the ABRASF root is not the one looked for, and stays with its content.
  Municipio("VersaTecnologia", "2.00", "URLHomologacao:hom.versa.example", "HomNameSpace=http://hom.versa.example/ws\r\n");
  const auto& p = Emitir();
  EXPECT_EQ(p.SoapAction, "http://hom.versa.example/webservices/2.02/servicos#RecepcionarLoteRpsSincrono");
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  EXPECT_EQ(msg.rfind("<EnviarLoteRpsSincronoEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><LoteRps", 0), 0u)
      << msg.substr(0, 200);
}

// 2.02 in homologation writes its messages in the homologation XML namespace; the root still moves
// to the service namespace of the environment.
TEST_F(VersaTecnologiaTest, HomologationTakesItsOwnXmlNamespace) {
  Municipio("VersaTecnologia", "2.02", "URLProducao:prod.versa.example|URLHomologacao:hom.versa.example",
            "HomNameSpace=http://hom.versa.example/ws\r\nProXMLNameSpace=http://prod.versa.example/doc.xsd\r\n"
            "HomXMLNameSpace=http://hom.versa.example/doc.xsd\r\n");
  ASSERT_TRUE(nfse.Provider());
  EXPECT_EQ(Provedor().ConfigMsgDados().LoteRps.xmlns, "http://hom.versa.example/doc.xsd");
  EXPECT_EQ(Provedor().ConfigMsgDados().XmlRps.xmlns, "http://hom.versa.example/doc.xsd");
  Emitir();
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  EXPECT_EQ(msg.rfind("<EnviarLoteRpsSincronoEnvio xmlns=\"http://hom.versa.example/ws\">", 0), 0u) << msg.substr(0, 200);
  EXPECT_EQ(msg.find("prod.versa.example/doc.xsd"), std::string::npos);
  // Where homologation gives none, the production one.
  Municipio("VersaTecnologia", "2.02", "URLHomologacao:hom.versa.example",
            "HomNameSpace=http://hom.versa.example/ws\r\nProXMLNameSpace=http://prod.versa.example/doc.xsd\r\n");
  ASSERT_TRUE(nfse.Provider());
  EXPECT_EQ(Provedor().ConfigMsgDados().LoteRps.xmlns, "http://prod.versa.example/doc.xsd");
}

// 2.02's messages pass the schema it ships (the published ABRASF one) whether the municipality names
// an XML namespace of its own (the root then moves to the service namespace) or none (the published
// one, the root sent as it stands), and are sent.
TEST_F(VersaTecnologiaTest, The202MessagesPassTheShippedSchemaAndAreSent) {
  namespace fs = std::filesystem;
  for (const std::string xml : {"", "http://prod.versa.example/doc.xsd"}) {
    SCOPED_TRACE(xml);
    Municipio("VersaTecnologia", "2.02", "URLHomologacao:hom.versa.example",
              "HomNameSpace=http://hom.versa.example/ws\r\n" +
                  (xml.empty() ? std::string() : "ProXMLNameSpace=" + xml + "\r\n"));
    const fs::path pasta = fs::path(dir) / "schemas" / "VersaTecnologia" / "2.02";
    fs::create_directories(pasta);
    for (const auto& a : fs::directory_iterator(fs::path(PK_SOURCE_DIR) / "Schemas/NFSe/abrasf-v2/2.02"))
      fs::copy_file(a.path(), pasta / a.path().filename(), fs::copy_options::overwrite_existing);
    Certificado();
    server.ClearRequests();
    server.SetDefaultReply(Resposta(Soap11("<ok/>")));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", meAutomatico, false);
    const auto& E = nfse.WebService().Emite;
    for (const auto& e : E.Erros) EXPECT_NE(e.Codigo, "X800") << e.Descricao;
    EXPECT_EQ(Pedidos().size(), 1u);
    const std::string raiz = xml.empty() ? "http://www.abrasf.org.br/nfse.xsd" : "http://hom.versa.example/ws";
    EXPECT_EQ(E.ArquivoEnvio.rfind("<EnviarLoteRpsSincronoEnvio xmlns=\"" + raiz + "\">", 0), 0u)
        << E.ArquivoEnvio.substr(0, 200);
  }
}

}  // namespace
