#include <gtest/gtest.h>

#include "nfse/nfse.h"

using namespace nfse;

TEST(NFSe, NewInvoiceDefaults) {
  TNFSe n;
  EXPECT_EQ(no1, n.NaturezaOperacao);
  EXPECT_EQ(snNao, n.OptanteSimplesNacional);
  EXPECT_EQ(snNao, n.OptanteMEISimei);
  EXPECT_EQ(snNao, n.IncentivadorCultural);
  EXPECT_EQ(EgOutros, n.EmpreitadaGlobal);
  EXPECT_EQ(stNormal, n.Servico.Valores.IssRetido);
  EXPECT_EQ(0, n.Servico.ItemServico.Count());
  EXPECT_EQ(snSim, n.Tomador.AtualizaTomador);
  EXPECT_EQ(snSim, n.Tomador.TomadorExterior);
  EXPECT_EQ("UN", n.Servico.ItemServico.New().Unidade);
}

TEST(NFSe, ClearKeepsPartiesAndValues) {
  TNFSe n;
  n.Prestador.RazaoSocial = "Oficina";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  n.Servico.Discriminacao = "Conserto";
  n.Servico.Valores.ValorServicos = 150.5;
  n.Numero = "12";
  n.CodigoVerificacao = "AB";
  n.NaturezaOperacao = no50;
  n.RpsSubstituido.Numero = "9";
  n.NfseCancelamento.DataHora = 45000;
  n.NfseCancelamento.Pedido.CodigoCancelamento = "1";
  n.Servico.ItemServico.New();
  n.Servico.Deducao.Add();
  n.CondicaoPagamento.Parcelas.New();
  n.Quartos.New();
  n.email.New();
  n.Despesa.New();
  n.Genericos.New();
  n.Servico.Imposto.New();
  n.Clear();
  EXPECT_EQ("Oficina", n.Prestador.RazaoSocial);
  EXPECT_EQ("12345678909", n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ("Conserto", n.Servico.Discriminacao);
  EXPECT_EQ(150.5, n.Servico.Valores.ValorServicos);
  EXPECT_EQ("", n.Numero);
  EXPECT_EQ("", n.CodigoVerificacao);
  EXPECT_EQ(no1, n.NaturezaOperacao);
  EXPECT_EQ("", n.RpsSubstituido.Numero);
  EXPECT_EQ(0, n.NfseCancelamento.DataHora);
  EXPECT_EQ("1", n.NfseCancelamento.Pedido.CodigoCancelamento);
  for (int c : {n.Servico.ItemServico.Count(), n.Servico.Deducao.Count(), n.CondicaoPagamento.Parcelas.Count(),
                n.Quartos.Count(), n.email.Count(), n.Despesa.Count(), n.Genericos.Count()})
    EXPECT_EQ(0, c);
  EXPECT_EQ(1, n.Servico.Imposto.Count());  // not one of the document's lists
}

TEST(NFSe, CnpjIsCpfCnpj) {
  TIdentificacao id;
  id.SetCnpj("123");
  EXPECT_EQ("123", id.CpfCnpj);
  id.CpfCnpj = "456";
  EXPECT_EQ("456", id.Cnpj());
}

TEST(NFSe, LinkNFSe) {
  TNFSe n;
  n.CodigoVerificacao = "A1-b2.C3";
  n.Numero = "77";
  n.DataEmissao = fiscal::EncodeDateTime(2024, 3, 5, 14, 30);
  n.Servico.Valores.ValorLiquidoNfse = 100.5;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "12345678000299";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "998";
  EXPECT_EQ("", n.LinkNFSe(nullptr));

  TLinkNFSeParam p;
  p.ProLinkURL = "https://p/?c=%CodVerif%&a=%CodVerifSoAlfanum%&n=%NumeroNFSe%&d=%DataEmissao:YYYYMMDD%"
                 "&e=%DataEmissao:YYYYMMDD%&v=%ValorServico%&m=%CnpjComMascara%&i=%InscMunic%&x=%xMunicipio%";
  p.HomLinkURL = "https://h/%Cnpj%/%DataEmissao:%";
  p.xMunicipio = "São Paulo";
  EXPECT_EQ("https://p/?c=A1-b2.C3&a=A1b2C3&n=77&d=20240305&e=20240305&v=100,5&m=12.345.678/0002-99&i=998&x=sopaulo",
            n.LinkNFSe(&p));
  EXPECT_EQ("A1-b2.C3", p.CodVerificacao);  // the filled inputs stay in the param
  p.Ambiente = 1;
  EXPECT_EQ("https://h/12345678000299/05/03/2024", n.LinkNFSe(&p));

  TLinkNFSeParam cpf;
  cpf.ProLinkURL = "%CnpjComMascara%|%DataEmissao:YYYY";
  cpf.CNPJ = "123.456.789-09";
  EXPECT_EQ("123.456.789-09|%DataEmissao:YYYY", n.LinkNFSe(&cpf));  // no closing "%": left alone
  cpf.CNPJ = "abc";
  cpf.ProLinkURL = "[%CnpjComMascara%]";
  EXPECT_EQ("[]", n.LinkNFSe(&cpf));
}
