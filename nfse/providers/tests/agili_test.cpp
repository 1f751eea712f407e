// Agili: the declaration document (taker forms, withholding groups, activity code and its element
// name, items) read back, the batch's minimum and its message, and the reply readers (messages without
// a list, a batch list whose broken entry ends the attaching).
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/datetime.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kNs = "http://www.agili.com.br/nfse_v_1.00.xsd";

class AgiliTest : public AdaptadorFixture {
 protected:
  void Iniciar(const std::string& params = {}) {
    Municipio("Agili", "1.00", params);
    ASSERT_TRUE(nfse.Provider());
  }
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Iniciar();
  }
  static fiscal::TFiscalXmlNode Inf(const fiscal::TFiscalXmlDocument& d) {
    return d.Root().FindAnyNs("InfDeclaracaoPrestacaoServico");
  }
  static std::string Nfse(const std::string& numero, const std::string& rps) {
    return "<Nfse><Numero>" + numero + "</Numero><CodigoAutenticidade>CV" + numero +
           "</CodigoAutenticidade><DeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + rps +
           "</Numero><Serie>A1</Serie><Tipo>-2</Tipo></IdentificacaoRps></Rps></DeclaracaoPrestacaoServico></Nfse>";
  }
};

TEST_F(AgiliTest, TakerFormsWithholdingAndActivity) {
  struct Caso {
    TnfseSituacaoTributaria retido;
    std::string issqn;
    bool grupo;
  };
  const Caso casos[] = {{stNormal, "0", false}, {stSubstituicao, "0", true}, {stRetencao, "1", true}};
  for (const auto& c : casos) {
    nfse.NotasFiscais().Clear();
    auto& nota = NovaNota({.IssRetido = c.retido});
    nota.NFSe().Servico.CodigoTributacaoMunicipio.clear();
    auto d = Documento(nota);
    EXPECT_EQ(Inf(*d).FindAnyNs("ISSQNRetido").Content(), c.issqn);
    EXPECT_EQ(static_cast<bool>(Inf(*d).FindAnyNs("ResponsavelISSQN")), c.grupo);
    // No municipal code: the CNAE code masked.
    EXPECT_EQ(Inf(*d).FindAnyNs("CodigoCnaeAtividadeEconomica").Content(), "95.1.1-8.00");
  }

  // A taker abroad; a taker without any data.
  nfse.NotasFiscais().Clear();
  auto& fora = NovaNota({.MunicipioTomador = "9999999"});
  auto d = Documento(fora);
  auto tom = Inf(*d).FindAnyNs("DadosTomador");
  EXPECT_FALSE(tom.FindAnyNs("IdentificacaoTomador"));
  EXPECT_EQ(tom.FindAnyNs("LocalEndereco").Content(), "2");
  EXPECT_EQ(tom.FindAnyNs("EnderecoExterior").FindAnyNs("Descricao").Content(), "Rua das Flores");
  nfse.NotasFiscais().Clear();
  auto& vazio = NovaNota();
  vazio.NFSe().Tomador = decltype(vazio.NFSe().Tomador){};
  d = Documento(vazio);
  EXPECT_TRUE(Inf(*d).FindAnyNs("DadosTomador").Childs().empty());
}

TEST_F(AgiliTest, TheActivityElementAndItemsByParams) {
  Iniciar("NomeTagAtividadeEconomica:ItemLei116AtividadeEconomica|NaoGerarTag:ItemLei116,CodigoCnae");
  auto& nota = NovaNota();
  auto& item = nota.NFSe().Servico.ItemServico.New();
  item.CodServ = "14.01";
  item.Descricao = "Linha;outra";
  auto d = Documento(nota);
  EXPECT_TRUE(Inf(*d).FindAnyNs("ItemLei116AtividadeEconomica"));
  auto servico = Inf(*d).FindAnyNs("ListaServico").FindAnyNs("DadosServico");
  EXPECT_FALSE(servico.FindAnyNs("CodigoCnae"));
  EXPECT_FALSE(servico.FindAnyNs("ItemLei116"));
}

TEST_F(AgiliTest, TheRpsReadsBack) {
  auto& nota = NovaNota({.IssRetido = stRetencao});
  auto& a = nota.NFSe().Servico.ItemServico.New();
  a.CodServ = "14.01";
  a.Quantidade = 2;
  a.ValorUnitario = 10;
  auto& b = nota.NFSe().Servico.ItemServico.New();
  b.CodServ = "7";
  b.Quantidade = 1;
  b.ValorUnitario = 5;
  auto d = Documento(nota);
  EXPECT_EQ(Inf(*d).FindAnyNs("ListaServico").FindAllAnyNs("DadosServico")[0].FindAnyNs("ItemLei116").Content(), "14.01");
  const std::string xml = nota.XmlRps;
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(xml, false));
  const TNFSe& r = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(r.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(r.IdentificacaoRps.Tipo, trRPS);
  EXPECT_EQ(r.DataEmissaoRps, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(r.Tomador.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(r.Tomador.RazaoSocial, "José da Silva & Filhos <Consertos>");
  EXPECT_EQ(r.Servico.Valores.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorIssRetido, 62.53);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorServicos, 1250.50);
  ASSERT_EQ(r.Servico.ItemServico.Count(), 2);
  EXPECT_EQ(r.Servico.ItemListaServico, "07.01");  // the last item's
  EXPECT_DOUBLE_EQ(r.Servico.ItemServico[0].ValorTotal, 20);
}

// The document's kind comes from its elements, not from its text: an RPS whose description names
// an "Nfse" is still an RPS and reads back.
TEST_F(AgiliTest, AnRpsNamingAnNfseInItsTextIsStillAnRps) {
  auto& nota = NovaNota({.Discriminacao = "Substitui a Nfse 12 & seu RPS"});
  Documento(nota);
  TNFSe lida;
  TtpXML tipo = txmlNFSe;
  std::string tratado;
  Provedor().LerXML(nota.XmlRps, lida, tipo, tratado);
  EXPECT_EQ(tipo, txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "1");
}

TEST_F(AgiliTest, TheBatchMinimumAndMessage) {
  server.SetDefaultReply(Resposta("<EnviarLoteRpsResposta><Protocolo>P1</Protocolo></EnviarLoteRpsResposta>", 200,
                                  "application/xml"));
  NovaNota();
  nfse.Emitir("42", meLoteAssincrono, false);
  ASSERT_EQ(nfse.WebService().Emite.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().Emite.Erros[0].Codigo, "X005");
  EXPECT_TRUE(Pedidos().empty());
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("42", meLoteAssincrono, false);
  const std::string& m = nfse.WebService().Emite.ArquivoEnvio;
  EXPECT_EQ(m.rfind("<EnviarLoteRpsEnvio xmlns=\"" + kNs + "\"><UnidadeGestora>", 0), 0u) << m.substr(0, 200);
  EXPECT_NE(m.find("</IdentificacaoPrestador><QuantidadeRps>2</QuantidadeRps><ListaRps><DeclaracaoPrestacaoServico>"),
            std::string::npos);
  EXPECT_NE(m.find("</ListaRps></LoteRps><Versao>1.00</Versao></EnviarLoteRpsEnvio>"), std::string::npos);
  EXPECT_EQ(nfse.WebService().Emite.Protocolo, "P1");
}

// The platform's batches take two RPS at least, its unit emission one: a note sent alone in the
// automatic mode goes by the unit emission and is issued; two go as a batch.
TEST_F(AgiliTest, OneRpsInTheAutomaticModeGoesByTheUnitEmission) {
  server.SetDefaultReply(Resposta("<GerarNfseResposta xmlns=\"" + kNs + "\"><DataRecebimento>2024-05-13T12:31:00"
                                  "</DataRecebimento>" + Nfse("901", "1") + "</GerarNfseResposta>",
                                  200, "application/xml"));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Codigo << " " << E.Erros[0].Descricao;
  EXPECT_EQ(E.ArquivoEnvio.rfind("<GerarNfseEnvio xmlns=\"" + kNs + "\"><UnidadeGestora>", 0), 0u)
      << E.ArquivoEnvio.substr(0, 200);
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  TNotaFixture segunda;
  segunda.NumeroRps = "2";
  NovaNota(segunda);
  nfse.Emitir("42", meAutomatico, false);
  EXPECT_EQ(E.ArquivoEnvio.rfind("<EnviarLoteRpsEnvio", 0), 0u) << E.ArquivoEnvio.substr(0, 200);
}

TEST_F(AgiliTest, RepliesMessagesAndBatchLists) {
  // A message directly under the root is an error.
  server.SetDefaultReply(Resposta("<ConsultarLoteRpsResposta><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Falha"
                                  "</Mensagem></MensagemRetorno></ConsultarLoteRpsResposta>",
                                  200, "application/xml"));
  nfse.ConsultarLoteRps("P1");
  const auto& L = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(L.Erros.Count(), 1);
  EXPECT_EQ(L.Erros[0].Codigo, "E1");
  EXPECT_FALSE(L.Sucesso);

  // The second NFS-e has no declaration: the attaching ends there; the first, of no invoice, is added.
  server.SetDefaultReply(Resposta("<ConsultarLoteRpsResposta><ListaNfse>" + Nfse("901", "5") +
                                      "<Nfse><Numero>902</Numero></Nfse>" + Nfse("903", "6") +
                                      "</ListaNfse></ConsultarLoteRpsResposta>",
                                  200, "application/xml"));
  nfse.ConsultarLoteRps("P1");
  EXPECT_EQ(L.Erros.Count(), 0);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV901");

  // A cancellation without its reason is refused before sending.
  const size_t enviados = Pedidos().size();
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.CodCancelamento = "1";
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, "X110");
  EXPECT_EQ(Pedidos().size(), enviados);
}

}  // namespace
