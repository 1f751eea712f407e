// An NFS-e numbered 0 is no issued note, on every platform: each row's own success reply with its
// NFS-e number turned into 0 fails the emission (a batch the reply receives with a protocol aside),
// and the invoice of the list is not confirmed (so it is neither printed nor taken as issued).
#include <gtest/gtest.h>

#include <string>

#include "esperados.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "pk/ascii.h"

using namespace nfse;
using namespace adaptadortest;
using namespace esperados;

namespace {

using NumeroInutil = AdaptadorFixture;

TEST_F(NumeroInutil, AnNfseNumberedZeroIsNeverConfirmed) {
  Certificado();
  int linhas = 0;
  for (const auto& id : IdsDasLinhas()) {
    const TLinhaEsperada& l = LinhaDe(id);
    // Rows whose emission names no NFS-e, or where the issuer numbers the invoice before sending.
    if (l.Resposta.Assincrona || l.Resposta.SoSituacao || l.Resposta.ReciboNoLote || !l.NumeroNFSe.empty() ||
        l.Resposta.Sucesso.find("901") == std::string::npos)
      continue;
    SCOPED_TRACE(l.Plataforma + " " + l.Versao);
    std::string documento = l.Resposta.Sucesso;
    fiscal::ReplaceAll(documento, "901", "0");
    Municipio(l.Plataforma, l.Versao, l.Params, l.Extras);
    ASSERT_TRUE(nfse.Provider());
    Provedor().ConfigSchemas().Validar = false;
    server.SetDefaultReply(Resposta(Embrulhar(l.Resposta.Modelo, documento), 200, l.Resposta.ContentType));
    nfse.NotasFiscais().Clear();
    NovaNota();
    nfse.Emitir("42", l.EmissaoUnitaria ? meUnitario : meAutomatico, false);
    const auto& E = nfse.WebService().Emite;
    EXPECT_FALSE(nfse.NotasFiscais()[0].Confirmada);
    const bool recebidoComProtocolo = (E.ModoEnvio == meLoteAssincrono || E.ModoEnvio == meLoteSincrono) &&
                                      !pk::trimBlanks(E.Protocolo).empty();
    if (!recebidoComProtocolo) {
      EXPECT_FALSE(E.Sucesso);
      EXPECT_GT(E.Erros.Count(), 0);
    }
    ++linhas;
  }
  EXPECT_GT(linhas, 50);
}

}  // namespace
