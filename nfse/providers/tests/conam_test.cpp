// Conam: the "Reg20Item" document (taker classes, city names, federal taxes, copy addresses) and its
// reading back, the batch's period, regime and "#.00" amounts, the reply messages and situations, and
// the NFS-e of a batch read without taking the retained ISS off twice.
#include <gtest/gtest.h>

#include <memory>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

class ConamTest : public AdaptadorFixture {
 protected:
  void SetUp() override {
    AdaptadorFixture::SetUp();
    Municipio("Conam", "1.00");
    ASSERT_TRUE(nfse.Provider());
  }
  static fiscal::testkit::CannedReply Retorno(const std::string& operacao, const std::string& documento) {
    return Resposta(Soap11("<ws_nfe." + operacao + "Response xmlns=\"NFe\">" + documento + "</ws_nfe." + operacao +
                           "Response>"));
  }
};

TEST_F(ConamTest, TheTakerClassesAndWhatTheDocumentCarries) {
  struct Caso {
    std::string doc, cpfCnpTom, munTom, uf, cep, fone;
  };
  const Caso casos[] = {
      {"123.456.789-09", "12345678909", "SANTA BARBARA D OESTE", "SP", "01001000", "33334444"},
      {"CONSUMIDOR", "CONSUMIDOR", "SAO PAULO", "RJ", "00000000", ""},
      {"EXTERIOR", "EXTERIOR", "EXTERIOR", "EX", "00000000", "33334444"},
      {"consumidor", "", "SANTA BARBARA D OESTE", "SP", "01001000", "33334444"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.doc);
    nfse.NotasFiscais().Clear();
    auto& nota = NovaNota({.SerieRps = "", .TipoRps = trCupom, .CpfCnpjTomador = c.doc});
    TNFSe& n = nota.NFSe();
    n.Tomador.Endereco.xMunicipio = "Santa Barbara d'Oeste";
    n.Prestador.Endereco.xMunicipio = "Sao Paulo";
    n.Prestador.Endereco.UF = "RJ";
    n.Servico.Discriminacao = "Linha 1;Linha 2";
    auto d = Documento(nota);
    EXPECT_EQ(Texto(*d, "TipoNFS"), "RPC");
    EXPECT_EQ(Texto(*d, "SerRps"), "001");
    EXPECT_EQ(Texto(*d, "DiscrSrv"), "Linha 1\\\\Linha 2");
    EXPECT_EQ(Texto(*d, "CpfCnpTom"), c.cpfCnpTom);
    EXPECT_EQ(Texto(*d, "MunTom"), c.munTom);
    EXPECT_EQ(Texto(*d, "SiglaUFTom"), c.uf);
    EXPECT_EQ(Texto(*d, "CepTom"), c.cep);
    EXPECT_EQ(Texto(*d, "Telefone"), c.fone);
  }

  // Federal taxes with a rate: PIS then IR; three copy addresses: the first two.
  nfse.NotasFiscais().Clear();
  auto& nota = NovaNota();
  auto& v = nota.NFSe().Servico.Valores;
  v.AliquotaPis = 0.65;
  v.ValorPis = 8.13;
  v.AliquotaIr = 1.5;
  v.ValorIr = 18.76;
  for (const char* e : {"a@x.com", "b@x.com", "c@x.com"}) nota.NFSe().email.New().emailCC = e;
  auto d = Documento(nota);
  const auto itens = d->Root().FindAnyNs("Reg30").FindAllAnyNs("Reg30Item");
  ASSERT_EQ(itens.size(), 2u);
  EXPECT_EQ(itens[0].FindAnyNs("TributoSigla").Content(), "PIS");
  EXPECT_EQ(itens[0].FindAnyNs("TributoAliquota").Content(), "0,65");
  EXPECT_EQ(itens[1].FindAnyNs("TributoSigla").Content(), "IR");
  EXPECT_EQ(Texto(*d, "Email2"), "a@x.com");
  EXPECT_EQ(Texto(*d, "Email3"), "b@x.com");

  // The RPS reads back.
  const std::string xml = nota.XmlRps;
  nfse.NotasFiscais().Clear();
  ASSERT_TRUE(nfse.NotasFiscais().LoadFromString(xml, false));
  const TNFSe& r = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(r.IdentificacaoRps.Numero, "1");
  EXPECT_EQ(r.IdentificacaoRps.Tipo, trRPS);
  EXPECT_EQ(r.DataEmissaoRps, fiscal::EncodeDate(2024, 5, 13));
  EXPECT_EQ(r.Servico.Discriminacao, "Conserto de notebook & troca de tela\r\nGarantia <90 dias>");
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorServicos, 1250.50);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.AliquotaIr, 1.5);
  EXPECT_DOUBLE_EQ(r.Servico.Valores.RetencoesFederais, 8.13 + 18.76);
  EXPECT_EQ(r.Tomador.RazaoSocial, "José da Silva & Filhos <Consertos>");
  ASSERT_EQ(r.email.Count(), 2);
  EXPECT_EQ(r.email[1].emailCC, "b@x.com");
}

TEST_F(ConamTest, TheBatchPeriodRegimeAndAmounts) {
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  const int dias[][2] = {{5, 3}, {28, 2}, {10, 3}};
  for (const auto& d : dias) {
    auto& nota = NovaNota({.OptanteSimplesNacional = snSim});
    nota.NFSe().DataEmissao = fiscal::EncodeDate(2024, d[1], d[0]);
    nota.NFSe().DataOptanteSimplesNacional = fiscal::EncodeDate(2020, 1, 2);
    nota.NFSe().Servico.Valores.AliquotaSN = 0.5;
  }
  nfse.Emitir("", meAutomatico, false);
  const std::string& m = nfse.WebService().Emite.ArquivoEnvio;
  EXPECT_NE(m.find("<Ano>2024</Ano><Mes>02</Mes>"), std::string::npos) << m.substr(0, 400);
  EXPECT_NE(m.find("<DTIni>28/02/2024</DTIni><DTFin>10/03/2024</DTFin>"), std::string::npos);
  EXPECT_NE(m.find("<TipoTrib>4</TipoTrib><DtAdeSN>02/01/2020</DtAdeSN><AlqIssSN_IP>,50</AlqIssSN_IP>"),
            std::string::npos);
  EXPECT_NE(m.find("<Reg90><QtdRegNormal>3</QtdRegNormal><ValorNFS>3751,50</ValorNFS>"), std::string::npos);

  // A fixed ISS outside the Simples Nacional: no regime element.
  nfse.NotasFiscais().Clear();
  NovaNota().NFSe().Servico.ExigibilidadeISS = exiISSFixo;
  nfse.Emitir("", meAutomatico, false);
  EXPECT_EQ(nfse.WebService().Emite.ArquivoEnvio.find("<TipoTrib>"), std::string::npos);

  // Without the platform's login nothing is sent.
  const size_t enviados = Pedidos().size();
  nfse.Configuracoes().Geral().Emitente.WSSenha.clear();
  nfse.Emitir("", meAutomatico, false);
  ASSERT_EQ(nfse.WebService().Emite.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().Emite.Erros[0].Codigo, "X120");
  EXPECT_EQ(Pedidos().size(), enviados);
}

TEST_F(ConamTest, RepliesMessagesSituationsAndTheBatchsNfse) {
  // "EXITO" says nothing (in any case), "Arquivo Aceito" is an alert.
  server.SetDefaultReply(Retorno("PROCESSARPS",
                                 "<Sdt_processarpsout><Messages><Message><Id>Exito</Id><Description>Processado"
                                 "</Description></Message><Message><Id>Arquivo Aceito</Id><Description>Aceito"
                                 "</Description></Message></Messages><Protocolo>55</Protocolo></Sdt_processarpsout>"));
  NovaNota();
  nfse.Emitir("", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  EXPECT_EQ(E.Erros.Count(), 0);
  ASSERT_EQ(E.Alertas.Count(), 1);
  EXPECT_EQ(E.Alertas[0].Codigo, "Arquivo Aceito");
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.Protocolo, "55");

  for (const auto& [codigo, descricao] : {std::pair<std::string, std::string>{"5", "Lote Processado com Sucesso"},
                                          {"9", "Aguardando Processamento"}}) {
    server.SetDefaultReply(Retorno("CONSULTAPROTOCOLO", "<Sdt_consultaprotocoloout><PrtCSerRps>55</PrtCSerRps><PrtXSts>" +
                                                           codigo + "</PrtXSts></Sdt_consultaprotocoloout>"));
    nfse.ConsultarSituacao("55");
    EXPECT_EQ(nfse.WebService().ConsultaSituacao.Situacao, codigo);
    EXPECT_EQ(nfse.WebService().ConsultaSituacao.DescSituacao, descricao);
  }

  // The NFS-e of the batch, for RPS 1 of the list: VlNFS 1000,00 with 50,00 retained.
  const std::string nfseXml =
      "<Reg20><Reg20Item><NumNf>901</NumNf><SerNf>E</SerNf><SitNf>1</SitNf><DtEmiNf>13/05/2024</DtEmiNf>"
      "<DtEmiRps>13/05/2024</DtEmiRps><DtHrGerNf>13/05/2024 12:31:00</DtHrGerNf><NumRps>1</NumRps><SerRps>A1</SerRps>"
      "<CodVernf>CV901</CodVernf><DtAdeSN>/  /</DtAdeSN><VlNFS>1000,00</VlNFS><VlIssRet>50,00</VlIssRet>"
      "<VlIss>50,00</VlIss><RazSocTom>Cliente</RazSocTom><Reg30><Reg30Item><TributoSigla>PIS</TributoSigla>"
      "<TributoAliquota>0,65</TributoAliquota><TributoValor>6,50</TributoValor></Reg30Item></Reg30></Reg20Item></Reg20>";
  server.SetDefaultReply(Retorno("CONSULTANOTASPROTOCOLO", "<Sdt_consultanotasprotocoloout><XML_Notas>" + nfseXml +
                                                               "</XML_Notas></Sdt_consultanotasprotocoloout>"));
  nfse.ConsultarLoteRps("55");
  const auto& L = nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(L.Erros.Count(), 0) << L.Erros[0].Descricao;
  ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = nfse.NotasFiscais()[0].NFSe();
  EXPECT_EQ(n.Numero, "901");
  EXPECT_EQ(n.CodigoVerificacao, "CV901");
  EXPECT_EQ(n.dhRecebimento, fiscal::EncodeDateTime(2024, 5, 13, 12, 31, 0));
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 950);
  EXPECT_EQ(n.Servico.Valores.IssRetido, stRetencao);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIss, 0);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorPis, 6.5);
  ASSERT_EQ(L.Resumos.Count(), 1);
  EXPECT_EQ(L.Resumos[0].NumeroNota, "901");

  // An RPS no invoice has: added to the list; an empty XML_Notas: X203.
  std::string outra = nfseXml;
  fiscal::ReplaceAll(outra, "<NumRps>1</NumRps>", "<NumRps>2</NumRps>");
  server.SetDefaultReply(Retorno("CONSULTANOTASPROTOCOLO", "<Sdt_consultanotasprotocoloout><XML_Notas>" + outra +
                                                               "</XML_Notas></Sdt_consultanotasprotocoloout>"));
  nfse.ConsultarLoteRps("55");
  EXPECT_EQ(nfse.NotasFiscais().Count(), 2);
  server.SetDefaultReply(Retorno("CONSULTANOTASPROTOCOLO",
                                 "<Sdt_consultanotasprotocoloout><XML_Notas></XML_Notas></Sdt_consultanotasprotocoloout>"));
  nfse.ConsultarLoteRps("55");
  ASSERT_EQ(L.Erros.Count(), 1);
  EXPECT_EQ(L.Erros[0].Codigo, "X203");
}

TEST_F(ConamTest, TheCancellationsChecksAndValue) {
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  TInfCancelamento canc;
  canc.NumeroNFSe = "901";
  canc.SerieNFSe = "E";
  canc.NumeroRps = 1;
  canc.SerieRps = "A1";
  canc.MotCancelamento = "Erro <de> valor & nome";
  nfse.CancelarNFSe(canc);
  ASSERT_EQ(nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(nfse.WebService().CancelaNFSe.Erros[0].Codigo, "X113");
  EXPECT_TRUE(Pedidos().empty());
  canc.ValorNFSe = 1234.5;
  nfse.CancelarNFSe(canc);
  const std::string& m = nfse.WebService().CancelaNFSe.ArquivoEnvio;
  EXPECT_NE(m.find("<ValorNota>1234.50</ValorNota><MotivoCancelamento>Erro &lt;de&gt; valor &amp; nome"),
            std::string::npos)
      << m;
  EXPECT_EQ(Pedidos().size(), 1u);
}

}  // namespace
