// 100 DANFSe PDFs of a filled invoice (two items, two instalments, logo-free) through the shipped
// template: one call that writes one file per invoice of the list.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "adaptador_teste.h"
#include "fiscal/datetime.h"
#include "nfse/danfse.h"
#include "nfse/gerenciador_provedor.h"

using namespace nfse;

namespace {

void Preencher(TNFSe& n, int i) {
  n.Numero = std::to_string(202400000000000LL + i);
  n.CodigoVerificacao = "AB12-CD34";
  n.Link = "https://nfse.example.gov.br/consulta?n=" + n.Numero;
  n.IdentificacaoRps.Numero = std::to_string(i);
  n.IdentificacaoRps.Serie = "A1";
  n.DataEmissao = fiscal::EncodeDateTime(2024, 3, 5, 14, 30, 15);
  n.Competencia = fiscal::EncodeDate(2024, 3, 1);
  n.Prestador.RazaoSocial = "Oficina Exemplo Reparos Ltda";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345678";
  n.Prestador.Endereco.Endereco = "Rua das Flores";
  n.Prestador.Endereco.Numero = "100";
  n.Prestador.Endereco.xMunicipio = "São Paulo";
  n.Prestador.Endereco.UF = "SP";
  n.Prestador.Endereco.CEP = "01001000";
  n.Tomador.RazaoSocial = "José Carlos Pereira";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "12345678909";
  n.Tomador.Endereco.Endereco = "Avenida Brasil";
  n.Tomador.Endereco.xMunicipio = "São Paulo";
  n.Servico.ItemListaServico = "14.01";
  n.Servico.xItemListaServico = "Conserto de máquinas e aparelhos";
  n.Servico.Discriminacao = "Conserto de notebook: troca de tela e teclado, limpeza interna.";
  n.Servico.Valores.ValorServicos = 1500;
  n.Servico.Valores.BaseCalculo = 1500;
  n.Servico.Valores.Aliquota = 5;
  n.Servico.Valores.ValorIss = 75;
  n.Servico.Valores.ValorLiquidoNfse = 1500;
  for (int k = 1; k <= 2; ++k) {
    auto& it = n.Servico.ItemServico.New();
    it.Descricao = "Peça " + std::to_string(k);
    it.Quantidade = k;
    it.ValorUnitario = 500;
    it.ValorTotal = 500.0 * k;
    auto& p = n.CondicaoPagamento.Parcelas.New();
    p.Parcela = std::to_string(k);
    p.DataVencimento = fiscal::EncodeDate(2024, 3 + k, 5);
    p.Valor = 750;
  }
  n.OutrasInformacoes = "Garantia de 90 dias.";
}

void BM_CemDanfsePdf(benchmark::State& state) {
  TFiscalNFSeProviderManager::RegistrarClasse("Agili", &CriarProvedor<nfsetest::TFiscalNFSeProviderTeste>);
  QTemporaryDir dir;
  QFile ini(dir.filePath("params.ini"));
  ini.open(QIODevice::WriteOnly);
  ini.write("[3550308]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=Agili\r\n");
  ini.close();
  TFiscalNFSe nfse;
  nfse.Configuracoes().Arquivos().IniServicos = dir.filePath("params.ini").toStdString();
  nfse.Configuracoes().Geral().SetCodigoMunicipio(3550308);
  for (int i = 1; i <= 100; ++i) Preencher(nfse.NotasFiscais().New().NFSe(), i);
  TFiscalNFSeDANFSeFR danfse;
  danfse.SetFiscalNFSe(&nfse);
  danfse.FastFile = PK_DIST_DIR "/Reports/DANFSEPadrao.fr3";
  danfse.PathPDF = dir.filePath("pdf").toStdString();
  for (auto _ : state) danfse.ImprimirDANFSePDF(nullptr);
  state.counters["pdfs"] = benchmark::Counter(100.0 * double(state.iterations()));
  danfse.SetFiscalNFSe(nullptr);
  TFiscalNFSeProviderManager::RemoverClasse("Agili");
}
BENCHMARK(BM_CemDanfsePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
