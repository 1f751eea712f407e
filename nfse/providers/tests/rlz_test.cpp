// RLZ's own layout: the note written and read back, the month's listing and its reply, and the
// emission's limit of one note. RLZ 2.03: the time its cancellation reply gives.
#include <gtest/gtest.h>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "linha_fixture.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class RLZTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("RLZ", "1.00");
  }
  void Responder(const std::string& documento) {
    server.SetDefaultReply(Resposta(Soap11("<ns1:Response xmlns:ns1=\"urn:server.issqn\"><return>" +
                                           fiscal::EscapeXmlMessage(documento) + "</return></ns1:Response>")));
  }
  TNFSeConsultaNFSeResponse& Listar(fiscal::TDateTime inicio) {
    TInfConsultaNFSe inf;
    inf.tpConsulta = tcPorNumero;
    inf.DataInicial = inicio;
    nfse.ConsultarNFSeGenerico(inf);
    return nfse.WebService().ConsultaNFSe;
  }
};

// Three items written into the note and read back: each item keeps its own values (the reader fills
// the item it adds), line breaks travel as "|", the taker comes back whole.
TEST_F(RLZTest, TheNoteWrittenReadsBackIntoAnEqualInvoice) {
  auto& nota = NovaNota();
  TNFSe& n = nota.NFSe();
  n.Tomador.Endereco.Endereco = "Rua das Flores";
  n.Tomador.Endereco.Numero = "12";
  n.Tomador.Endereco.Bairro = "Centro";
  n.Tomador.Endereco.CEP = "01001000";
  n.Tomador.Endereco.xMunicipio = "São Paulo";
  n.Tomador.Endereco.UF = "SP";
  n.Tomador.IdentificacaoTomador.InscricaoMunicipal = "998877";
  for (int i = 1; i <= 3; ++i) {
    auto& item = n.Servico.ItemServico.New();
    item.Quantidade = i;
    item.Descricao = "Serviço " + std::to_string(i) + " & peças\r\nsegunda linha";
    item.ValorUnitario = 10.5 * i;
    item.DescontoIncondicionado = i;
    item.ItemListaServico = "1401";
    item.Aliquota = 2 + i;
    item.ValorINSS = 0.25 * i;
    item.ValorTotal = 10.5 * i * i;
  }
  const std::string xml = nota.GerarXML();
  EXPECT_NE(xml.find("<atividade>Serviço 1 &amp; peças|segunda linha</atividade>"), std::string::npos) << xml;

  TNotaFiscal& lida = nfse.NotasFiscais().New();
  lida.SetXmlNfse(xml);
  const TNFSe& r = lida.NFSe();
  ASSERT_EQ(r.Servico.ItemServico.Count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& a = n.Servico.ItemServico[i];
    const auto& b = r.Servico.ItemServico[i];
    EXPECT_DOUBLE_EQ(b.Quantidade, a.Quantidade);
    EXPECT_EQ(b.Descricao, a.Descricao);
    EXPECT_DOUBLE_EQ(b.ValorUnitario, a.ValorUnitario);
    EXPECT_DOUBLE_EQ(b.DescontoIncondicionado, a.DescontoIncondicionado);
    EXPECT_EQ(b.ItemListaServico, a.ItemListaServico);
    EXPECT_DOUBLE_EQ(b.Aliquota, a.Aliquota);
    EXPECT_DOUBLE_EQ(b.ValorINSS, a.ValorINSS);
    EXPECT_DOUBLE_EQ(b.ValorTotal, a.ValorTotal);
  }
  EXPECT_EQ(r.DataEmissao, fiscal::DateOf(n.DataEmissao));
  EXPECT_EQ(r.SeriePrestacao, n.IdentificacaoRps.Serie);
  const auto& t = r.Tomador;
  EXPECT_EQ(t.RazaoSocial, n.Tomador.RazaoSocial);
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, n.Tomador.IdentificacaoTomador.CpfCnpj);
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoMunicipal, "998877");
  EXPECT_EQ(t.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(t.Endereco.Numero, "12");
  EXPECT_EQ(t.Endereco.Bairro, "Centro");
  EXPECT_EQ(t.Endereco.CEP, "01001000");
  EXPECT_EQ(t.Endereco.xMunicipio, "São Paulo");
  EXPECT_EQ(t.Endereco.UF, "SP");
}

TEST_F(RLZTest, ElevenItemsAreAllWrittenWithOneAlert) {
  auto& nota = NovaNota();
  for (int i = 0; i < 11; ++i) nota.NFSe().Servico.ItemServico.New().Descricao = "x";
  const std::string xml = nota.GerarXML();
  size_t n = 0;
  for (size_t p = 0; (p = xml.find("<servico>", p)) != std::string::npos; ++p) ++n;
  EXPECT_EQ(n, 11u);
  EXPECT_NE(nota.Alertas().find("Máximo 10"), std::string::npos) << nota.Alertas();
}

TEST_F(RLZTest, OneNoteAtATime) {
  NovaNota();
  NovaNota({.NumeroRps = "2"});
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X003");
  EXPECT_TRUE(server.Requests().empty());
}

// The listing asks for DataInicial's month; the notes of the reply go to the invoices of their RPS
// numbers or become new ones.
TEST_F(RLZTest, TheMonthsListing) {
  EXPECT_EQ(Listar(0).Erros[0].Codigo, "X108");
  EXPECT_TRUE(server.Requests().empty());

  NovaNota({.NumeroRps = "7"});
  Responder("<notas><nota><codigo>1</codigo><numero>7</numero><data>2024-03-05</data>"
            "<url>https://rlz.example/n?a=1&amp;b=2</url></nota><nota><codigo>1</codigo><numero>8</numero></nota>"
            "<nota><codigo>1</codigo></nota></notas>");
  const auto& R = Listar(fiscal::EncodeDate(2024, 3, 15));
  EXPECT_EQ(R.ArquivoEnvio, "<notas><ano>2024</ano><mes>3</mes><cpfcnpj>11222333000181</cpfcnpj><inscricao>12345678"
                            "</inscricao><chave>" + fiscal::XmlEscape(kChaveAcesso) + "</chave></notas>");
  EXPECT_EQ(R.Erros.Count(), 0);
  EXPECT_TRUE(R.Sucesso);
  ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "7");
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Link, "https://rlz.example/n?a=1&b=2");
  EXPECT_EQ(nfse.NotasFiscais()[1].NFSe().Numero, "8");

  // A refused listing: its message, and no NFS-e error on top.
  Responder("<notas><nota><codigo>9</codigo><mensagem>Chave inválida</mensagem></nota></notas>");
  const auto& X = Listar(fiscal::EncodeDate(2024, 3, 15));
  ASSERT_EQ(X.Erros.Count(), 1);
  EXPECT_EQ(X.Erros[0].Codigo, "9");
  EXPECT_EQ(X.Erros[0].Descricao, "Chave inválida");
  // An empty listing of an accepted request; a reply without the list.
  Responder("<notas/>");
  EXPECT_EQ(Listar(fiscal::EncodeDate(2024, 3, 15)).Erros[0].Codigo, "X203");
  Responder("<retorno/>");
  EXPECT_EQ(Listar(fiscal::EncodeDate(2024, 3, 15)).Erros[0].Codigo, "X999");
}

// RLZ 2.03 cancels with the ABRASF reply: its confirmation's DataHora is when the note was cancelled,
// the time the caller records; a refusal after it keeps none.
using RLZ203Test = AdaptadorFixture;

TEST_F(RLZ203Test, TheCancellationTimeIsTheConfirmations) {
  const esperados::TLinhaEsperada* linha = nullptr;
  for (const auto& id : esperados::IdsDasLinhas())
    if (id.Plataforma == "RLZ" && id.Versao == "2.03") linha = &esperados::LinhaDe(id);
  ASSERT_NE(linha, nullptr);
  const auto& l = *linha;
  Municipio(l.Plataforma, l.Versao, l.Params, l.Extras);
  ASSERT_TRUE(nfse.Provider());
  Provedor().ConfigSchemas().Validar = false;
  const auto& r = l.RespostaCancelamento;
  server.SetDefaultReply(Resposta(Embrulhar(r.Modelo, r.Documento), 200, r.ContentType));
  nfse.CancelarNFSe(esperados::Cancelamento901());
  const auto& C = nfse.WebService().CancelaNFSe;
  ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Descricao;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.DataCanc, fiscal::EncodeDateTime(2024, 5, 13, 12, 40, 0));

  server.SetDefaultReply(Resposta(Embrulhar(r.Modelo, l.Resposta.Erros), 200, r.ContentType));
  nfse.CancelarNFSe(esperados::Cancelamento901());
  EXPECT_FALSE(C.Sucesso);
  EXPECT_EQ(C.DataCanc, 0);
}

}  // namespace
