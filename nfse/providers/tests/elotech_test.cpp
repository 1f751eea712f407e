// EloTech 2.03: the service items with their deduction groups written and read back, the alert past 10
// items, the requester group's homologation flag and configured CNPJ, and the cancellation reader.
#include <gtest/gtest.h>

#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://shad.elotech.com.br/schemas/iss/nfse_v2_03.xsd";

class EloTechTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("EloTech", "2.03");
  }
};

TEST_F(EloTechTest, ItemsWithTheirDeductionsReadBackAndAnAlertPastTen) {
  auto& nota = NovaNota();
  auto& itens = nota.NFSe().Servico.ItemServico;
  for (int i = 0; i < 11; ++i) {
    auto& it = itens.New();
    it.ItemListaServico = "1401";
    it.CodigoCnae = "9511800";
    it.Descricao = "Peça " + std::to_string(i) + " & mão de obra";
    it.Quantidade = 2;
    it.ValorUnitario = 12.5;
    it.DescontoCondicionado = 1;
    it.ValorTotal = 24;
  }
  auto& cnpj = itens[0].DadosDeducao;
  cnpj.TipoDeducao = tdSubEmpreitada;
  cnpj.CpfCnpj = "11.222.333/0001-81";
  cnpj.NumeroNotaFiscalReferencia = "77";
  cnpj.ValorTotalNotaFiscal = 300;
  cnpj.ValorADeduzir = 50;
  auto& cpf = itens[1].DadosDeducao;
  cpf.TipoDeducao = tdEquipamento;
  cpf.CpfCnpj = "123.456.789-09";
  cpf.ValorTotalNotaFiscal = 10;
  nota.GerarXML();

  fiscal::TFiscalXmlDocument d;
  ASSERT_NO_THROW(d.LoadFromXml(nota.XmlRps)) << nota.XmlRps;
  auto servico = d.Root().FindDescendantAnyNs("Servico");
  ASSERT_TRUE(servico);
  EXPECT_EQ(servico.Childs().back().LocalName(), "ListaItensServico");
  const auto lidos = servico.FindAnyNs("ListaItensServico").FindAllAnyNs("ItemServico");
  ASSERT_EQ(lidos.size(), 11u);
  EXPECT_EQ(lidos[0].FindAnyNs("ItemListaServico").Content(), "1401");  // as given
  EXPECT_EQ(lidos[0].FindAnyNs("ValorDesconto").Content(), "1.00");
  const auto deducao = lidos[0].FindAnyNs("DadosDeducao");
  EXPECT_EQ(deducao.FindAnyNs("TipoDeducao").Content(), "S");
  EXPECT_EQ(deducao.FindAnyNs("Cnpj").Content(), "11222333000181");
  EXPECT_FALSE(deducao.FindAnyNs("PercentualADeduzir"));
  EXPECT_EQ(lidos[1].FindAnyNs("DadosDeducao").FindAnyNs("Cpf").Content(), "12345678909");
  EXPECT_FALSE(lidos[2].FindAnyNs("DadosDeducao"));
  EXPECT_NE(nota.Alertas().find("Número de ocorrências maior que o máximo permitido - Máximo 10"), std::string::npos)
      << nota.Alertas();

  const std::string xml = nota.XmlRps;
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(xml, false));
  const auto& r = nfse.NotasFiscais()[0].NFSe().Servico.ItemServico;
  ASSERT_EQ(r.Count(), 11);
  EXPECT_EQ(r[0].Descricao, "Peça 0 & mão de obra");
  EXPECT_EQ(r[0].CodigoCnae, "9511800");
  EXPECT_DOUBLE_EQ(r[0].Quantidade, 2);
  EXPECT_DOUBLE_EQ(r[0].DescontoCondicionado, 1);
  EXPECT_DOUBLE_EQ(r[0].ValorTotal, 24);
  EXPECT_EQ(r[0].DadosDeducao.TipoDeducao, tdSubEmpreitada);
  EXPECT_EQ(r[0].DadosDeducao.CpfCnpj, "11222333000181");
  EXPECT_EQ(r[0].DadosDeducao.NumeroNotaFiscalReferencia, "77");
  EXPECT_DOUBLE_EQ(r[0].DadosDeducao.ValorADeduzir, 50);
  EXPECT_EQ(r[1].DadosDeducao.TipoDeducao, tdEquipamento);
  EXPECT_EQ(r[1].DadosDeducao.CpfCnpj, "12345678909");
  EXPECT_EQ(r[2].DadosDeducao.TipoDeducao, tdNenhum);
}

TEST_F(EloTechTest, DeductionCodes) {
  auto& p = Provedor();
  EXPECT_EQ(p.TipoDeducaoToStr(tdMateriais), "M");
  EXPECT_EQ(p.TipoDeducaoToStr(tdNenhum), "");
  bool ok;
  EXPECT_EQ(p.StrToTipoDeducao(ok, "e"), tdEquipamento);  // any letter case
  EXPECT_EQ(p.StrToTipoDeducao(ok, "X"), tdMateriais);    // unknown
}

// In production the flag is false; the requester's CNPJ goes as configured, the batch's as digits.
TEST_F(EloTechTest, RequesterInProductionWithTheConfiguredCnpj) {
  Municipio("EloTech", "2.03", {}, {}, true);
  nfse.Configuracoes().Geral().Emitente.CNPJ = "11.222.333/0001-81";
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const std::string& msg = nfse.WebService().Emite.ArquivoEnvio;
  EXPECT_NE(msg.find("<IdentificacaoRequerente><CpfCnpj><Cnpj>11.222.333/0001-81</Cnpj></CpfCnpj>"), std::string::npos)
      << msg;
  EXPECT_NE(msg.find("<Homologa>false</Homologa>"), std::string::npos) << msg;
  EXPECT_NE(msg.find("<NumeroLote>42</NumeroLote><CpfCnpj><Cnpj>11222333000181</Cnpj>"), std::string::npos) << msg;
}

TEST_F(EloTechTest, CancellationReplyMissingItsParts) {
  const struct {
    const char* conteudo;
    const char* codigo;
  } casos[] = {
      {"<RetCancelamento/>", "X209"},
      {"<tcRetCancelamento/>", "X210"},
      {"<tcRetCancelamento><NfseCancelamento><Confirmacao/></NfseCancelamento></tcRetCancelamento>", "X204"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    server.SetDefaultReply(Resposta(
        Soap11("<CancelarNfseResposta xmlns=\"" + kNs + "\">" + std::string(c.conteudo) + "</CancelarNfseResposta>")));
    TInfCancelamento canc;
    canc.NumeroNFSe = "901";
    canc.CodCancelamento = "1";
    canc.CodVerificacao = "CV901";
    nfse.CancelarNFSe(canc);
    const auto& C = nfse.WebService().CancelaNFSe;
    EXPECT_FALSE(C.Sucesso);
    ASSERT_EQ(C.Erros.Count(), 1);
    EXPECT_EQ(C.Erros[0].Codigo, c.codigo);
  }
}

// The substitution carries the cancellation request's Pedido alone, after the requester, then the RPS.
TEST_F(EloTechTest, SubstitutionTakesThePedidoOfTheCancellation) {
  server.SetDefaultReply(Resposta(Soap11("<SubstituirNfseResposta xmlns=\"" + kNs + "\"/>")));
  NovaNota();
  nfse.SubstituirNFSe("12", "", "1", "", "", "CV12");
  const std::string& msg = nfse.WebService().SubstituiNFSe.ArquivoEnvio;
  EXPECT_EQ(msg.rfind("<SubstituirNfseEnvio xmlns=\"" + kNs + "\"><IdentificacaoRequerente>", 0), 0u) << msg;
  EXPECT_NE(msg.find("</IdentificacaoRequerente><SubstituicaoNfse><Pedido><InfPedidoCancelamento"), std::string::npos)
      << msg;
  EXPECT_NE(msg.find("</Pedido><Rps>"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("CancelarNfseEnvio"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("<IdentificacaoRequerente>", msg.find("<IdentificacaoRequerente>") + 1), std::string::npos)
      << msg;  // once only
}

}  // namespace
