// eGoverneISS: the batch code the emission reply announces feeds the next batch query once; the
// batch holds every RPS; the taker's phone and country; a reply item without any text; the result
// sent escaped or in CDATA read like the nested one.
#include <gtest/gtest.h>

#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kTem = "http://tempuri.org/";

class eGoverneISSTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("eGoverneISS", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  static fiscal::testkit::CannedReply Retorno(const std::string& op, const std::string& conteudo) {
    return Resposta(Soap11("<" + op + "Response xmlns=\"" + kTem + "\">" + conteudo + "</" + op + "Response>"));
  }
  std::string Emitir() {
    nfse.Emitir("1", meAutomatico, false);
    return nfse.WebService().Emite.ArquivoEnvio;
  }
};

TEST_F(eGoverneISSTest, TheBatchCodeOfTheEmissionFeedsOneQuery) {
  server.SetDefaultReply(Retorno("EmitirEmLote", "<EmitirEmLoteResult><Erro>false</Erro><Mensagem>Lote gerado, código "
                                                 "00000000000000000777</Mensagem></EmitirEmLoteResult>"));
  NovaNota({.NumeroRps = "1"});
  NovaNota({.NumeroRps = "2"});
  const std::string lote = Emitir();
  const auto& E = nfse.WebService().Emite;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.NumeroLote, "00000000000000000777");
  // Both RPS in one batch, each as NotaFiscalLoteDTO.
  size_t dtos = 0;
  for (size_t p = lote.find("<eis1:NotaFiscalLoteDTO>"); p != std::string::npos; p = lote.find("<eis1:NotaFiscalLoteDTO>", p + 1))
    ++dtos;
  EXPECT_EQ(dtos, 2u) << lote;
  EXPECT_EQ(lote.find("<eis:NotaFiscal>"), std::string::npos);

  server.SetDefaultReply(Retorno("ConsultarLote",
                                 "<ConsultarLoteResult><Erro>false</Erro><NotasGeradas><NotaFiscalLoteGeradaDTO>"
                                 "<Numero>901</Numero><Autenticador>CV901</Autenticador><Link>https://x/?a=1&amp;b=2</Link>"
                                 "</NotaFiscalLoteGeradaDTO></NotasGeradas></ConsultarLoteResult>"));
  nfse.ConsultarLoteRps("", "");
  const auto& C = nfse.WebService().ConsultaLoteRps;
  EXPECT_NE(C.ArquivoEnvio.find("<eis:CodigoLote>00000000000000000777</eis:CodigoLote>"), std::string::npos);
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.NumeroNota, "901");
  EXPECT_EQ(C.Link, "https://x/?a=1&b=2");
  // The code is spent: a query without the caller's batch number is refused.
  nfse.ConsultarLoteRps("", "");
  ASSERT_EQ(nfse.WebService().ConsultaLoteRps.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().ConsultaLoteRps.Erros[0].Codigo, "X111");
}

TEST_F(eGoverneISSTest, TheTakersPhoneAndCountry) {
  server.SetDefaultReply(Retorno("EmitirEmLote", "<EmitirEmLoteResult><Erro>false</Erro></EmitirEmLoteResult>"));
  struct Caso {
    std::string fone, pais, ddd, numero, estrangeiro;
  } casos[] = {
      {"(11) 3333-4444", "", "<eis2:DDD>11</eis2:DDD>", "<eis2:Telefone>33334444</eis2:Telefone>", "false"},
      {"11999994444", "BRASIL", "<eis2:DDD>119</eis2:DDD>", "<eis2:Telefone>99994444</eis2:Telefone>", "false"},
      {"999994444", "Brasil", "", "<eis2:Telefone>99994444</eis2:Telefone>", "true"},
  };
  for (const auto& c : casos) {
    nfse.NotasFiscais().Clear();
    auto& n = NovaNota();
    n.NFSe().Tomador.Contato.Telefone = c.fone;
    n.NFSe().Tomador.Endereco.xPais = c.pais;
    const std::string lote = Emitir();
    EXPECT_EQ(lote.find("<eis2:DDD>") != std::string::npos, !c.ddd.empty()) << c.fone;
    if (!c.ddd.empty()) { EXPECT_NE(lote.find(c.ddd), std::string::npos) << c.fone; }
    EXPECT_NE(lote.find(c.numero), std::string::npos) << c.fone;
    EXPECT_NE(lote.find("<eis1:TomadorEstrangeiro>" + c.estrangeiro + "<"), std::string::npos) << c.pais;
    EXPECT_NE(lote.find("<eis1:SemIncidenciaISS>" + c.estrangeiro + "<"), std::string::npos) << c.pais;
  }
  // A taker without number: no Tomador group.
  nfse.NotasFiscais().Clear();
  NovaNota({.CpfCnpjTomador = ""});
  EXPECT_EQ(Emitir().find("Tomador>"), std::string::npos);
}

TEST_F(eGoverneISSTest, AReplyItemWithoutTextIsAnError) {
  server.SetDefaultReply(Retorno("Cancelar", "<CancelarResult></CancelarResult>"));
  TInfCancelamento canc;
  canc.NumeroNFSe = "9<01";
  nfse.CancelarNFSe(canc);
  const auto& R = nfse.WebService().CancelaNFSe;
  EXPECT_NE(R.ArquivoEnvio.find("<eis:NumeroNota>9&lt;01</eis:NumeroNota>"), std::string::npos);
  ASSERT_EQ(R.Erros.Count(), 1);
  EXPECT_EQ(R.Erros[0].Descricao, "Ocorreu um erro, sem retorno do provedor");
  EXPECT_FALSE(R.Sucesso);
  nfse.CancelarNFSe(TInfCancelamento{});
  ASSERT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, "X108");
}

// The platform also sends its result's content escaped or in CDATA: read as the nested form, the
// verdict, the platform's messages (an "&" of a message kept) and the invoices alike.
TEST_F(eGoverneISSTest, TheResultEscapedOrInCdata) {
  bool emCdata = false;
  const auto forma = [&](const std::string& op, const std::string& conteudo) {
    const std::string dentro = emCdata ? "<![CDATA[" + conteudo + "]]>" : fiscal::XmlEscape(conteudo);
    return Retorno(op, "<" + op + "Result>" + dentro + "</" + op + "Result>");
  };
  const std::string recebido = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Erro>false</Erro><Mensagem>Lote gerado, "
                               "código 00000000000000000777</Mensagem>";
  const std::string recusado = "<Erro>true</Erro><MensagemErro>Alíquota & base inválidas</MensagemErro>";
  const std::string gerada = "<Erro>false</Erro><NotasGeradas><NotaFiscalLoteGeradaDTO><Numero>901</Numero>"
                             "<Autenticador>CV901</Autenticador><Link>https://x/?a=1&amp;b=2</Link>"
                             "</NotaFiscalLoteGeradaDTO></NotasGeradas>";
  for (const bool cdata : {false, true}) {
    SCOPED_TRACE(cdata ? "CDATA" : "escaped");
    emCdata = cdata;
    nfse.NotasFiscais().Clear();
    NovaNota();
    server.SetDefaultReply(forma("EmitirEmLote", recebido));
    Emitir();
    const auto& E = nfse.WebService().Emite;
    ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Descricao;
    EXPECT_TRUE(E.Sucesso);
    EXPECT_EQ(E.NumeroLote, "00000000000000000777");

    server.SetDefaultReply(forma("ConsultarLote", gerada));
    nfse.ConsultarLoteRps("", "");
    const auto& C = nfse.WebService().ConsultaLoteRps;
    ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
    EXPECT_EQ(C.NumeroNota, "901");
    EXPECT_EQ(C.Link, "https://x/?a=1&b=2");

    server.SetDefaultReply(forma("EmitirEmLote", recusado));
    Emitir();
    ASSERT_EQ(E.Erros.Count(), 1);
    EXPECT_EQ(E.Erros[0].Descricao, "Alíquota & base inválidas");
    EXPECT_FALSE(E.Sucesso);

    server.SetDefaultReply(forma("Cancelar", "<Erro>false</Erro><Mensagem>Nota cancelada</Mensagem>"));
    TInfCancelamento canc;
    canc.NumeroNFSe = "901";
    nfse.CancelarNFSe(canc);
    const auto& X = nfse.WebService().CancelaNFSe;
    ASSERT_EQ(X.Erros.Count(), 0) << X.Erros[0].Descricao;
    EXPECT_TRUE(X.Sucesso);
  }
}

}  // namespace
