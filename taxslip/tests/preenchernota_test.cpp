// The invoice filled from the note: the provider's switches, the code tables and the fixed rules
// (person type, telephone, house number), and every item of an itemised note with its totals.
#include <gtest/gtest.h>

#include "PreencherNota.h"
#include "nfse/fiscal_nfse.h"

namespace taxslip::test {

using namespace nfse;

namespace {

TRegistro R(std::initializer_list<std::pair<const char*, QVariant>> v) {
  TRegistro r;
  for (const auto& [k, x] : v) r.valores.insert(QLatin1String(k), x);
  return r;
}

TDadosNota Dados() {
  TDadosNota d;
  d.CodEmpresa = 1;
  d.Nota = R({{"NR_RPS", 15}, {"TP_SER", " 1 "}, {"NR_LOT", 3}, {"DH_EMI", QDateTime(QDate(2024, 3, 5), QTime(10, 30))},
              {"DT_CPT", QDate(2024, 3, 1)}, {"TP_PRO", "proAgili"}, {"CD_TOM", 2}, {"NM_CLI", "CLIENTE "},
              {"NR_CPF_CLI", "11444777000161"}, {"CD_CID_CLI", 4106902}, {"NM_EST_CLI", "PR"}, {"CD_PAI_CLI", 1058},
              {"NR_CSA_CLI", 0}, {"NR_TEL_CLI", "4132325555"}, {"TF_ATU_TOM", "S"}, {"TP_SIT_TBA", "N"},
              {"NR_VLR_SRV", 170.0}, {"NR_VLR_ISS", 3.4}, {"NR_ALQ_ISS", 0.0}, {"NR_VLR_ISS_LIQ", 170.0},
              {"NR_VLR_BSE_CLC", 170.0}, {"TP_RSP_RET", "-"}, {"TP_CND_PAG", "P"}, {"DS_SRV", "Serviços"}});
  d.Param = R({{"TP_AMB", "H"}, {"TP_REG_ESP_TRB", "C"}});
  d.Provedor = R({{"TF_VAR_SRV", "N"}});
  d.Emitente = R({{"NR_CPF", "11222333000181"}, {"CD_CID", 4106902}, {"NM_EST", "PR"}, {"NR_IMO", 0},
                  {"NR_TEL", "41999998888"}, {"NM_RAZ", "EMPRESA"}});
  return d;
}

void Item(TDadosNota& d, int idx, double total, double iss) {
  d.Itens.push_back(R({{"CD_IDX", idx}, {"DS_SRV", QStringLiteral("Serviço %1").arg(idx)}, {"NR_QTD", 1.0},
                       {"NR_VLR_UNI", total}, {"NR_VLR_TOT", total}, {"NR_VLR_ISS", iss}, {"TP_UNI_SRV", "H"},
                       {"TP_UNI", "SV"}}));
}

}  // namespace

TEST(PreencherNota, IdentificationTakerAndProvider) {
  TFiscalNFSe comp;
  TDadosNota d = Dados();
  TNFSe& n = PreencherNota(comp, d);
  EXPECT_EQ(comp.NotasFiscais().Count(), 1);
  EXPECT_EQ(comp.NotasFiscais().NumeroLote, "3");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "15");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "1");
  EXPECT_EQ(n.Producao, snNao);
  EXPECT_EQ(n.verAplic, "taxslip1.0");
  EXPECT_EQ(n.RegimeEspecialTributacao, retEmpresaPP);
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, tpPJdoMunicipio);
  EXPECT_EQ(n.Tomador.TomadorExterior, snNao);
  EXPECT_EQ(n.Tomador.Endereco.Numero, "S/N");
  EXPECT_EQ(n.Prestador.Endereco.Numero, "S/N");
  EXPECT_EQ(n.Tomador.RazaoSocial, "CLIENTE");
  EXPECT_EQ(n.Servico.ResponsavelRetencao, rtNenhum);
  EXPECT_EQ(n.Prestador.Contato.Telefone, "41999998888");  // whole without the area-code switch
  EXPECT_EQ(n.Servico.Discriminacao, "");                   // description off without TF_DES_SRV

  struct Caso {
    const char* cpf;
    int cidade;
    const char* uf;
    TTipoPessoa tipo;
  } casos[] = {{"52998224725", 1, "SP", tpPF},
               {"11444777000161", 3550308, "SP", tpPJforaMunicipio},
               {"11444777000161", 9999999, "EX", tpPJforaPais},
               {"1144477700016", 4106902, "PR", tpPFNaoIdentificada}};
  for (const auto& c : casos) {
    d.Nota.valores["NR_CPF_CLI"] = c.cpf;
    d.Nota.valores["CD_CID_CLI"] = c.cidade;
    d.Nota.valores["NM_EST_CLI"] = c.uf;
    EXPECT_EQ(PreencherNota(comp, d).Tomador.IdentificacaoTomador.Tipo, c.tipo) << c.cpf << " " << c.uf;
  }
  d.Nota.valores["CD_PAI_CLI"] = 1600;
  d.Param.valores["TP_REG_ESP_TRB"] = "Z";
  d.Provedor = R({{"TF_VAR_SRV", "N"}, {"TF_PRE_CNT_DDD", "S"}, {"TF_DES_SRV", "S"}, {"TF_DED", "S"}, {"TF_CND_PAG", "S"}});
  d.Emitente.valores["NR_TEL"] = "419999988887";
  TNFSe& m = PreencherNota(comp, d);
  EXPECT_EQ(m.Tomador.TomadorExterior, snSim);
  EXPECT_EQ(m.RegimeEspecialTributacao, retNenhum);
  EXPECT_EQ(m.Prestador.Contato.DDD, "41");
  EXPECT_EQ(m.Prestador.Contato.Telefone, "999998888");
  EXPECT_EQ(m.Servico.Discriminacao, "Serviços");
  EXPECT_EQ(m.DeducaoMateriais, snNao);  // switch on, no deduction
  EXPECT_EQ(m.CondicaoPagamento.QtdParcela, 0);
  EXPECT_EQ(m.CondicaoPagamento.Condicao, cpAPrazo);
}

TEST(PreencherNota, ItemisedNoteSendsEveryItemAndItsTotals) {
  TFiscalNFSe comp;
  TDadosNota d = Dados();
  Item(d, 1, 120, 2.4);
  Item(d, 2, 50, 1.0);
  EXPECT_EQ(PreencherNota(comp, d).Servico.ItemServico.Count(), 0);  // one service: the note's values
  d.Provedor = R({{"TF_VAR_SRV", "S "}});
  TNFSe& n = PreencherNota(comp, d);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(n.Servico.ItemServico[0].Descricao, "Serviço 1");
  EXPECT_EQ(n.Servico.ItemServico[1].ValorTotal, 50);
  EXPECT_EQ(n.Servico.ItemServico[0].TipoUnidade, tuHora);
  EXPECT_EQ(n.Servico.Valores.ValorServicos, 170);
  EXPECT_EQ(n.Servico.Valores.ValorIss, 3.4);
  EXPECT_EQ(n.Servico.Valores.ValorLiquidoNfse, 170);
}

// Each amount and rate of the note lands in its own value of the invoice: every column holds a
// different number, so a value read from a neighbouring column shows.
TEST(PreencherNota, EveryAmountFromItsOwnColumn) {
  const std::pair<double TValores::*, const char*> casos[] = {
      {&TValores::ValorServicos, "NR_VLR_SRV"},      {&TValores::ValorDeducoes, "NR_VLR_DED"},
      {&TValores::AliquotaPis, "NR_ALQ_PIS"},        {&TValores::ValorPis, "NR_VLR_PIS"},
      {&TValores::AliquotaCofins, "NR_ALQ_COF"},     {&TValores::ValorCofins, "NR_VLR_COF"},
      {&TValores::ValorInss, "NR_VLR_INS"},          {&TValores::ValorIr, "NR_VLR_IRF"},
      {&TValores::ValorCsll, "NR_VLR_CSL"},          {&TValores::ValorIssRetido, "NR_VLR_ISS_RET"},
      {&TValores::OutrasRetencoes, "NR_VLR_OUT_RET"}, {&TValores::DescontoIncondicionado, "NR_VLR_DSC_INC"},
      {&TValores::DescontoCondicionado, "NR_VLR_DSC_CND"}, {&TValores::BaseCalculo, "NR_VLR_BSE_CLC"},
      {&TValores::Aliquota, "NR_ALQ_ISS"},           {&TValores::ValorIss, "NR_VLR_ISS"},
      {&TValores::AliquotaSN, "NR_ALQ_ISS"},         {&TValores::ValorLiquidoNfse, "NR_VLR_ISS_LIQ"},
      {&TValores::AliquotaCsll, "NR_ALQ_CSL"},       {&TValores::AliquotaIr, "NR_ALQ_IRF"},
      {&TValores::AliquotaInss, "NR_ALQ_INS"}};
  TDadosNota d = Dados();
  d.Provedor.valores.insert(QStringLiteral("TF_RET_CSL"), "S");
  d.Provedor.valores.insert(QStringLiteral("TF_RET_IRF"), "S");
  d.Provedor.valores.insert(QStringLiteral("TF_RET_INS"), "S");
  QHash<QString, double> numeros;
  for (const auto& [campo, coluna] : casos) numeros.insert(QLatin1String(coluna), 0);
  double proximo = 1;
  for (auto it = numeros.begin(); it != numeros.end(); ++it) d.Nota.valores.insert(it.key(), it.value() = proximo++);
  TFiscalNFSe comp;
  const TValores& val = PreencherNota(comp, d).Servico.Valores;
  for (const auto& [campo, coluna] : casos) EXPECT_EQ(val.*campo, numeros.value(QLatin1String(coluna))) << coluna;
}

}  // namespace taxslip::test
