// SSInformatica: the WS-Security UsernameToken of every request, from the fiscal layer's clock and
// random source: the nonce is the Base64 of a number's digits, the password the CNPJ in Base64, the
// created time local with the state's offset, the token's Id the Base64 SHA-1 of the three.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class SSInformaticaTest : public AdaptadorFixture {
 protected:
  void TearDown() override {
    fiscal::SetClock(nullptr);
    fiscal::SetRandomSource(nullptr);
    AdaptadorFixture::TearDown();
  }
  // The header of a query by RPS (nothing to sign) sent now.
  std::string Cabecalho() {
    nfse.ConsultarNFSePorRps("1", "A1", "1");
    const auto& C = nfse.WebService().ConsultaNFSeporRps;
    for (const auto& e : C.Erros)  // the canned reply is no platform reply: only reading errors may follow
      if (e.Codigo.rfind("X2", 0) != 0) ADD_FAILURE() << e.Codigo << " " << e.Descricao;
    const auto pedidos = Pedidos();
    return pedidos.empty() ? std::string() : pedidos.back().CabecalhoSoap;
  }
};

std::string Sha1Base64(const std::string& s) {
  unsigned char sha[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(s.data()), s.size(), sha);
  return fiscal::EncodeBase64(std::string(reinterpret_cast<char*>(sha), sizeof sha));
}

TEST_F(SSInformaticaTest, TokenFromTheClockAndTheRandomSource) {
  Certificado();
  Municipio("SSInformatica", "2.03");
  Provedor().ConfigSchemas().Validar = false;
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  nfse.Configuracoes().Geral().Emitente.WSUser = "u<1";
  fiscal::SetClock([] { return std::time_t{1715603460}; });  // 2024-05-13 12:31:00 UTC
  const std::string criado = "2024-05-13T09:31:00-03:00";      // in São Paulo's time
  const std::string oasis = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-";
  struct Caso {
    unsigned sorteado;
    std::string cnpj, nonce, senha;
  };
  const Caso casos[] = {
      {4242, "11222333000181", "NDI0Mg==", "MTEyMjIzMzMwMDAxODE="},
      {0, "11222333000181", "MA==", "MTEyMjIzMzMwMDAxODE="},  // a drawn 0 is the digit "0"
      {99999998, "", "OTk5OTk5OTg=", ""},                     // no CNPJ: no password in the digest
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sorteado);
    unsigned limite = 0;
    fiscal::SetRandomSource([&](unsigned l) {
      limite = l;
      return c.sorteado;
    });
    nfse.Configuracoes().Geral().Emitente.CNPJ = c.cnpj;
    const std::string digest = Sha1Base64(c.nonce + criado + c.senha);
    EXPECT_EQ(Cabecalho(),
              "<wsse:Security soapenv:mustUnderstand=\"1\" xmlns:wsse=\"" + oasis + "wssecurity-secext-1.0.xsd\" "
              "xmlns:wsu=\"" + oasis + "wssecurity-utility-1.0.xsd\"><wsse:UsernameToken wsu:Id=\"UsernameToken-" +
                  digest + "\"><wsse:Username>u&lt;1</wsse:Username><wsse:Password Type=\"" + oasis +
                  "username-token-profile-1.0#PasswordText\">" + c.senha + "</wsse:Password><wsse:Nonce "
                  "EncodingType=\"" + oasis + "soap-message-security-1.0#Base64Binary\">" + c.nonce +
                  "</wsse:Nonce><wsu:Created>" + criado + "</wsu:Created></wsse:UsernameToken></wsse:Security>");
    EXPECT_EQ(limite, 99999999u);  // numbers 0 to 99999998
  }

  // The layer's own (cryptographic) source: two requests never share a nonce.
  fiscal::SetRandomSource(nullptr);
  auto nonce = [](const std::string& h) { return fiscal::ExtractElement(h, "Nonce"); };
  const std::string a = Cabecalho(), b = Cabecalho();
  EXPECT_FALSE(nonce(a).empty());
  EXPECT_NE(nonce(a), nonce(b));
}

}  // namespace
