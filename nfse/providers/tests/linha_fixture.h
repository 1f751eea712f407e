#pragma once
// The fixture of the tests run over every declared (platform, version): the component on the test
// municipality served by the row's platform, signing with the test certificate, the shipped schemas
// where the adapter looks for them, every operation on its own URL of the loopback stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "esperados.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "nfse/gerenciador_provedor.h"

namespace esperados {

// The cancellation every row sends: NFS-e 901 of series A1, with its verification code, its access key,
// the date it was issued, the RPS and batch it was issued from and its value (platforms that cancel by
// RPS, batch or value).
inline nfse::TInfCancelamento Cancelamento901(const std::string& codServ = {}) {
  nfse::TInfCancelamento canc;
  canc.CodServ = codServ;
  canc.NumeroNFSe = "901";
  canc.SerieNFSe = "A1";
  canc.CodCancelamento = "1";
  canc.MotCancelamento = "Erro de digitação";
  canc.CodVerificacao = "CV901";
  canc.ChaveNFSe = "43112223330001810001000000901000000901";
  canc.DataEmissaoNFSe = fiscal::EncodeDateTime(2024, 5, 13, 10, 20, 30);
  canc.NumeroRps = 1;
  canc.SerieRps = "A1";
  canc.NumeroLote = "42";
  canc.ValorNFSe = 1250.50;
  return canc;
}

// The parameter is the row's id (its address in IdsDasLinhas()); Linha() is the row.
class LinhaFixture : public adaptadortest::AdaptadorFixture, public ::testing::WithParamInterface<const TIdLinha*> {
 protected:
  const TLinhaEsperada& Linha() const { return LinhaDe(*GetParam()); }

  void SetUp() override {
    AdaptadorFixture::SetUp();
    const auto& l = Linha();
    Certificado();
    PrepararSchemas(l);
    Municipio(l.Plataforma, l.Versao, l.Params, l.Extras);
    ASSERT_TRUE(nfse.Provider()) << l.Plataforma << " " << l.Versao << " has no provider";
    EXPECT_EQ(nfse::TFiscalNFSeProviderManager::NomeClasse(nfse.Configuracoes().Geral().Provedor,
                                                           nfse.Configuracoes().Geral().Versao),
              l.Classe);
    if (l.Schemas.Pasta.empty()) Provedor().ConfigSchemas().Validar = false;
  }

  // The shipped schemas of the platform, where the adapter looks for them (folder of the platform and
  // version), under the names the adapter uses.
  void PrepararSchemas(const TLinhaEsperada& l) {
    if (l.Schemas.Pasta.empty()) return;
    namespace fs = std::filesystem;
    const fs::path destino = fs::path(dir) / "schemas" / l.Plataforma / l.Versao;
    fs::create_directories(destino);
    for (const auto& arquivo : fs::directory_iterator(fs::path(PK_SOURCE_DIR) / "Schemas/NFSe" / l.Schemas.Pasta))
      if (arquivo.is_regular_file()) fs::copy_file(arquivo.path(), destino / arquivo.path().filename());
    for (const auto& [de, para] : l.Schemas.Nomes) fs::copy_file(destino / de, destino / para);
  }

  // The fixture invoice, numbered where the platform wants the NFS-e number before the emission.
  nfse::TNotaFiscal& NotaDaLinha() {
    adaptadortest::TNotaFixture f;
    f.NumeroNFSe = Linha().NumeroNFSe;
    return NovaNota(f);
  }
  void ConsultarPorRps() { nfse.ConsultarNFSePorRps("1", "A1", "1", Linha().CodigoVerificacaoConsulta); }
  void Cancelar() { nfse.CancelarNFSe(Cancelamento901(Linha().CodServCancelamento)); }

  // The emission of the fixture invoice in the row's mode (one RPS where the row says so).
  void EmitirNota() {
    NotaDaLinha();
    nfse.Emitir("42", Linha().EmissaoUnitaria ? nfse::meUnitario : nfse::meAutomatico, false);
  }
};

// The test's name of a row: platform and version ("ISSNet_204").
inline std::string NomeDaLinha(const ::testing::TestParamInfo<const TIdLinha*>& info) { return NomeDe(*info.param); }

}  // namespace esperados
