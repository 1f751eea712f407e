// The ABRASF version 2 request roots that platforms edit their messages by.
#include <gtest/gtest.h>

#include <string>

#include "nfse/kit/predefinicoes.h"

namespace nfse {
namespace {

TEST(RaizEnvioABRASFv2, CadaMetodoTemARaizDoSeuPedido) {
  const struct {
    TMetodo metodo;
    const char* raiz;
  } casos[] = {
      {tmRecepcionar, "EnviarLoteRpsEnvio"},
      {tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio"},
      {tmGerar, "GerarNfseEnvio"},
      {tmConsultarLote, "ConsultarLoteRpsEnvio"},
      {tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio"},
      {tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio"},
      {tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio"},
      {tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio"},
      {tmCancelarNFSe, "CancelarNfseEnvio"},
      {tmSubstituirNFSe, "SubstituirNfseEnvio"},
  };
  for (const auto& c : casos) {
    const char* raiz = RaizEnvioABRASFv2(c.metodo);
    ASSERT_NE(raiz, nullptr) << c.raiz;
    EXPECT_EQ(std::string(raiz), c.raiz);
  }
}

// Methods ABRASF version 2 has no request of its own for (the situation of a batch is a version 1
// query, the sessions are other platforms'): nothing to edit by.
TEST(RaizEnvioABRASFv2, MetodoSemPedidoABRASFv2NaoTemRaiz) {
  for (TMetodo m : {tmConsultarSituacao, tmConsultarNFSe, tmGerarLote, tmAbrirSessao})
    EXPECT_EQ(RaizEnvioABRASFv2(m), nullptr) << m;
}

}  // namespace
}  // namespace nfse
