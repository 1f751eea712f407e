#include "nfse/testkit/nota_fixture.h"

#include "fiscal/datetime.h"

namespace nfse::testkit {

void PreencherNotaFixture(TNFSe& n, const std::string& numeroRps) {
  n.IdentificacaoRps.Numero = numeroRps;
  n.IdentificacaoRps.Serie = "A1";
  n.IdentificacaoRps.Tipo = trRPS;
  n.DataEmissao = fiscal::EncodeDateTime(2024, 5, 13, 12, 30, 15);
  n.DataEmissaoRps = n.DataEmissao;
  n.Competencia = fiscal::EncodeDate(2024, 5, 13);
  n.NaturezaOperacao = no1;
  n.RegimeEspecialTributacao = retMicroempresaMunicipal;
  n.OptanteSimplesNacional = snNao;
  n.IncentivadorCultural = snNao;
  n.StatusRps = srNormal;
  auto& s = n.Servico;
  s.ItemListaServico = "14.01";
  s.CodigoCnae = "9511800";
  s.CodigoTributacaoMunicipio = "140101";
  s.Discriminacao = "Conserto de notebook & troca de tela\r\nGarantia <90 dias>";
  s.CodigoMunicipio = std::to_string(kMunicipio);
  s.ExigibilidadeISS = exiExigivel;
  s.MunicipioIncidencia = kMunicipio;
  s.ResponsavelRetencao = rtNenhum;
  auto& v = s.Valores;
  v.ValorServicos = 1250.50;
  v.IssRetido = stNormal;
  v.Aliquota = 5;
  v.ValorIss = 62.53;
  v.BaseCalculo = 1250.50;
  v.ValorLiquidoNfse = 1250.50;
  v.ValorIssRetido = 0;
  v.ValorTotalNotaFiscal = 1250.50;
  auto& p = n.Prestador;
  p.IdentificacaoPrestador.CpfCnpj = kCnpjPrestador;
  p.IdentificacaoPrestador.InscricaoMunicipal = kInscMunPrestador;
  auto& t = n.Tomador;
  t.IdentificacaoTomador.CpfCnpj = "12345678909";
  t.RazaoSocial = "José da Silva & Filhos <Consertos>";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "100";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = std::to_string(kMunicipio);
  t.Endereco.UF = "SP";
  t.Endereco.CEP = "01001000";
  t.Contato.Telefone = "1133334444";
  t.Contato.Email = "jose@example.com";
}

}  // namespace nfse::testkit
