// The component: an emission with its follow-up and a cancellation against the loopback stand-in,
// the request fields of the other operations, file ids, integrity text and motives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "fiscal/codec.h"
#include "fixture.h"

using namespace nfse;
using namespace nfsetest;

namespace {

struct DanfseTeste : TFiscalNFSeDANFSeClass {
  std::vector<std::string> impressas;
  void ImprimirDANFSe(TNFSe* n) override { impressas.push_back(n ? n->Numero : "*"); }
  void ImprimirDANFSePDF(TNFSe*) override {}
};

class ComponenteTest : public ComponenteFixture {
 protected:
  void SetUp() override {
    ComponenteFixture::SetUp();
    Municipio(kMunicipio);
    auto& cfg = nfse.Configuracoes();
    cfg.Geral().ConsultaLoteAposEnvio = true;
    cfg.WebServices().Tentativas = 3;
    cfg.WebServices().IntervaloTentativas = 0;
    cfg.WebServices().AguardarConsultaRet = 250;
  }
};

}  // namespace

TEST_F(ComponenteTest, EmissionWithFollowUpThenCancellation) {
  DanfseTeste danfse;
  nfse.SetDANFSE(&danfse);
  NovaNota("7", "Oficina Ação");
  NovaNota("8");
  server.SetReplies("/ws", {
                               Resposta(Soap("Recepcionar", "<Protocolo>P-77</Protocolo>")),
                               Resposta(Soap("ConsultarSituacao", "<Situacao>2</Situacao>")),
                               Resposta(Soap("ConsultarSituacao", "<Situacao>4</Situacao>")),
                               Resposta(Soap("ConsultarLote",
                                             "<Nfse><NumeroNfse>123</NumeroNfse><CodigoVerificacao>AB9"
                                             "</CodigoVerificacao><NumeroRps>7</NumeroRps></Nfse>")),
                               Resposta(Soap("Cancelar", "<Situacao>Cancelada</Situacao><NumeroNfse>123</NumeroNfse>")),
                               Resposta(Soap("ConsultarNFSe", "<Situacao>C</Situacao>")),
                           });
  status.clear();
  nfse.Emitir("15", meAutomatico, true);

  const auto& E = nfse.WebService().Emite;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(E.Erros.Count(), 0);
  EXPECT_EQ(E.ModoEnvio, meLoteAssincrono);  // the adapter's mode replaced "automatic"
  EXPECT_EQ(E.Protocolo, "P-77");
  EXPECT_EQ(nfse.WebService().ConsultaSituacao.Situacao, "4");
  EXPECT_EQ(nfse.WebService().ConsultaLoteRps.NumeroNota, "123");
  // The first wait, then one interval (at least a second) after each situation query.
  EXPECT_EQ(sonos, (std::vector{250, 1000, 1000}));

  auto& nota = nfse.NotasFiscais()[0];
  EXPECT_TRUE(nota.Confirmada);
  EXPECT_EQ(nota.NFSe().Numero, "123");
  EXPECT_EQ(nota.NFSe().CodigoVerificacao, "AB9");
  EXPECT_EQ(nota.NomeArq.substr(nota.NomeArq.size() - 13), "/123-nfse.xml");
  EXPECT_FALSE(nfse.NotasFiscais()[1].Confirmada);
  EXPECT_EQ(danfse.impressas, std::vector<std::string>{"123"});  // confirmed entries only

  const std::vector<TStatusFiscalNFSe> ciclo = {stNFSeEnvioWebService, stNFSeAguardaProcesso, stNFSeIdle};
  std::vector<TStatusFiscalNFSe> esperado;
  for (auto inicio : {stNFSeRecepcao, stNFSeConsultaSituacao, stNFSeConsultaSituacao, stNFSeConsulta}) {
    esperado.push_back(inicio);
    esperado.insert(esperado.end(), ciclo.begin(), ciclo.end());
  }
  esperado.push_back(stNFSeImprimir);
  esperado.push_back(stNFSeIdle);
  EXPECT_EQ(status, esperado);

  auto req = server.Requests();
  ASSERT_EQ(req.size(), 4u);
  EXPECT_NE(req[0].body.find("<NumeroLote>15</NumeroLote><ListaRps><Rps><InfRps Id=\"R7\">"), std::string::npos);
  EXPECT_NE(req[0].body.find("<Tomador>Oficina Ação</Tomador>"), std::string::npos);
  EXPECT_EQ(req[0].Header("SOAPAction"), "\"urn:teste/Recepcionar\"");
  EXPECT_NE(req[1].body.find("<Protocolo>P-77</Protocolo>"), std::string::npos);

  // The cancellation, then the query of the cancelled invoice.
  status.clear();
  TInfCancelamento inf;
  inf.NumeroNFSe = "123";
  inf.CodCancelamento = "2";
  inf.MotCancelamento = "Valor\r\nerrado";
  nfse.CancelarNFSe(inf);
  const auto& C = nfse.WebService().CancelaNFSe;
  EXPECT_TRUE(C.Sucesso);
  EXPECT_EQ(C.Situacao, "Cancelada");
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.Situacao, "C");
  EXPECT_EQ(nfse.WebService().ConsultaNFSe.InfConsultaNFSe->NumeroIniNFSe, "123");
  req = server.Requests();
  ASSERT_EQ(req.size(), 6u);
  EXPECT_NE(req[4].body.find("<Numero>123</Numero><Motivo>Valor;errado</Motivo>"), std::string::npos);
  EXPECT_EQ(status, (std::vector{stNFSeCancelamento, stNFSeEnvioWebService, stNFSeAguardaProcesso, stNFSeIdle,
                                 stNFSeConsulta, stNFSeEnvioWebService, stNFSeAguardaProcesso, stNFSeIdle}));
  nfse.SetDANFSE(nullptr);
  EXPECT_EQ(danfse.FiscalNFSe, nullptr);
}

TEST_F(ComponenteTest, FollowUpRules) {
  NovaNota("1");
  // Every situation answer "2": three queries, four sleeps.
  server.SetReplies("/ws", {Resposta(Soap("Recepcionar", "<Protocolo>P</Protocolo>")),
                            Resposta(Soap("ConsultarSituacao", "<Situacao>2</Situacao>"))});
  nfse.Emitir("1", meLoteAssincrono, false);
  EXPECT_EQ(sonos, (std::vector{250, 1000, 1000, 1000}));
  EXPECT_EQ(server.Requests().size(), 5u);  // emission, 3 situations, batch query

  // Without the situation step the batch query waits once itself.
  sonos.clear();
  server.ClearRequests();
  Adaptador().ConfigGeral().ConsultaSitLote = false;
  server.SetReplies("/ws", {Resposta(Soap("Recepcionar", "<Protocolo>P</Protocolo>"))});
  nfse.Emitir("1", meLoteAssincrono, false);
  EXPECT_EQ(sonos, std::vector{250});
  EXPECT_EQ(server.Requests().size(), 2u);

  // A synchronous batch has no follow-up.
  sonos.clear();
  server.ClearRequests();
  nfse.Emitir("1", meLoteSincrono, false);
  EXPECT_TRUE(sonos.empty());
}

// A refusal by name is the platform's word on an RPS the batch carried: its errors naming another RPS,
// with that RPS's NFS-e beside them (which the reply adds to the list) or without, refuse none of the
// batch's, in the batch query as in the receipt of the batch.
TEST_F(ComponenteTest, OnlyAnErrorNamingAnRpsOfTheBatchRefusesIt) {
  const auto erro = [](const std::string& rps) {
    return "<Erros><Erro><Codigo>E10</Codigo><Mensagem>RPS já informado</Mensagem><NumeroRps>" + rps +
           "</NumeroRps></Erro></Erros>";
  };
  const std::string outraNota = "<Nfse><NumeroNfse>907</NumeroNfse><CodigoVerificacao>CV7</CodigoVerificacao>"
                                "<NumeroRps>7</NumeroRps></Nfse>";
  const struct {
    const char* caso;
    std::string resposta;
    bool recusado;
  } casos[] = {{"an error naming our RPS", erro("1"), true},
               {"an error naming another RPS", erro("7"), false},
               {"an error naming another RPS beside its NFS-e", erro("7") + outraNota, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // The batch query, asked alone and as the result of a received batch.
    nfse.NotasFiscais().Clear();
    NovaNota("1");
    server.SetReplies("/ws", {Resposta(Soap("ConsultarLote", c.resposta))});
    nfse.ConsultarLoteRps("P");
    EXPECT_EQ(nfse.WebService().ConsultaLoteRps.Recusado, c.recusado);
    nfse.NotasFiscais().Clear();
    NovaNota("1");
    server.SetReplies("/ws", {Resposta(Soap("ConsultarSituacao", "<Situacao>4</Situacao>")),
                              Resposta(Soap("ConsultarLote", c.resposta))});
    nfse.ConsultarResultadoLote("P", "1");
    EXPECT_EQ(nfse.WebService().ConsultaLoteRps.Recusado, c.recusado);
    EXPECT_FALSE(nfse.NotasFiscais()[0].Confirmada);
    // The receipt of a batch with those messages beside its protocol: received (the batch is asked), unless
    // they name our RPS.
    nfse.NotasFiscais().Clear();
    NovaNota("1");
    server.ClearRequests();
    server.SetReplies("/ws", {Resposta(Soap("Recepcionar", "<Protocolo>P</Protocolo>" + c.resposta)),
                              Resposta(Soap("ConsultarSituacao", "<Situacao>2</Situacao>"))});
    nfse.Emitir("1", meLoteAssincrono, false);
    EXPECT_EQ(nfse.WebService().Emite.Sucesso, !c.recusado);
    EXPECT_EQ(server.Requests().size() > 1, !c.recusado);
  }
}

TEST_F(ComponenteTest, RequestFieldsOfTheOtherOperations) {
  auto tentar = [](auto f) {
    try {
      f();
    } catch (const fiscal::EFiscalDFeException&) {
      // the test adapter offers none of these: the request fields are set before it is called
    }
  };
  auto& ws = nfse.WebService();
  tentar([&] { nfse.ConsultarEvento("K", teCancelamento, 0); });
  EXPECT_EQ(ws.ConsultarEvento.nSeqEvento, 1);
  tentar([&] { nfse.ConsultarEvento("K", teCancelamento, 5); });
  EXPECT_EQ(ws.ConsultarEvento.nSeqEvento, 5);
  tentar([&] { nfse.ConsultarEvento("K"); });
  EXPECT_EQ(ws.ConsultarEvento.tpEvento, teNenhum);
  EXPECT_EQ(ws.ConsultarEvento.nSeqEvento, 0);
  tentar([&] { nfse.ConsultarDFe(42); });
  EXPECT_EQ(ws.ConsultarDFe.NSU, 42);
  EXPECT_EQ(ws.ConsultarDFe.ChaveNFSe, "");
  tentar([&] { nfse.ConsultarDFe(std::string("CH")); });
  EXPECT_EQ(ws.ConsultarDFe.NSU, -1);
  EXPECT_EQ(ws.ConsultarDFe.ChaveNFSe, "CH");
  tentar([&] { nfse.ObterDANFSE("CH2"); });
  EXPECT_EQ(ws.ConsultaNFSe.InfConsultaNFSe->tpRetorno, trPDF);
  EXPECT_EQ(ws.ConsultaNFSe.InfConsultaNFSe->tpConsulta, tcPorChave);

  // The query's files are named by its numbers and page, or by its dates.
  nfse.Configuracoes().Geral().Salvar = true;
  server.SetDefaultReply(Resposta(Soap("ConsultarNFSe", "<Situacao>1</Situacao>")));
  nfse.ConsultarNFSePorNumero("12");
  EXPECT_TRUE(std::filesystem::exists(dir + "/docs/000000000000012000000000000012000001-con-nfse.xml"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/docs/000000000000012000000000000012000001-lista-nfse-con.xml"));

  // Without a number, the cancellation takes it from the access key (characters 22 to 30).
  server.SetDefaultReply(Resposta(Soap("Cancelar", "<Situacao>ok</Situacao>")));
  const std::string chave = "35503082211222333000181000000123456789012345678901";
  ASSERT_EQ(chave.size(), 50u);
  TInfCancelamento inf;
  inf.ChaveNFSe = chave;
  inf.CodCancelamento = "1";
  inf.MotCancelamento = "   ";
  nfse.CancelarNFSe(inf);
  EXPECT_EQ(ws.CancelaNFSe.InfCancelamento->NumeroNFSe, chave.substr(21, 9));
  EXPECT_EQ(ws.CancelaNFSe.InfCancelamento->MotCancelamento, "   ");  // blanks only: unchanged
}

TEST_F(ComponenteTest, FileIdIntegrityAndMotives) {
  TNFSe n;
  n.IdentificacaoRps.Numero = "55";
  n.IdentificacaoRps.Serie = "B";
  EXPECT_EQ(nfse.GetNumID(&n), "55B");
  n.Numero = "900";
  n.SeriePrestacao = "1";
  EXPECT_EQ(nfse.GetNumID(&n), "9001");
  nfse.Configuracoes().Arquivos().NomeLongoNFSe = true;
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11.222.333/0001-81";
  n.DataEmissao = fiscal::EncodeDate(2024, 5, 1);
  EXPECT_EQ(nfse.GetNumID(&n), "35240511222333000181" "56" "000000000000900");
  nfse.Configuracoes().Arquivos().NomeLongoNFSe = false;
  nfse.Configuracoes().Geral().Provedor = proPadraoNacional;
  n.infNFSe.ID = "NFS3550308";
  EXPECT_EQ(nfse.GetNumID(&n), "3550308");
  n.infNFSe.ID.clear();
  EXPECT_EQ(nfse.GetNumID(&n), "9001");
  EXPECT_THROW(nfse.GetNumID(nullptr), EFiscalNFSeException);

  nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "chave";
  EXPECT_EQ(nfse.GerarIntegridade(" \r\n\t"), fiscal::CalcHash("chave", fiscal::TSSLDgst::dgstSHA512));
  EXPECT_EQ(nfse.GerarIntegridade("<a> b</a>"), fiscal::CalcHash("<a>b</a>chave", fiscal::TSSLDgst::dgstSHA512));
  EXPECT_EQ(nfse.GerarIntegridade("").size(), 128u);

  EXPECT_EQ(LimparMotivo("Valor\r\nerrado\rde novo\nfim"), "Valor;errado;de novo;fim");
  EXPECT_EQ(LimparMotivo("Ação não"), "Acao nao");
  EXPECT_EQ(LimparMotivo(" \r\n"), " \r\n");

  EXPECT_EQ(nfse.LinkNFSe("321", "", "", ""), "https://hom.example/321");  // homologation by default
}

TEST_F(ComponenteTest, SavedInvoiceFilesFollowTheFormat) {
  auto& nota = NovaNota("3");
  nota.NFSe().Numero = "77/B";
  nota.SetXmlNfseTexto("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Nfse><NumeroNfse>77</NumeroNfse></Nfse>");
  auto& p = Adaptador();
  // Saving off: the name and the confirmation are still set, nothing is written.
  p.GravarXmlNfse(nota);
  EXPECT_TRUE(nota.Confirmada);
  EXPECT_EQ(std::filesystem::path(nota.NomeArq).filename(), "77B-nfse.xml");
  EXPECT_FALSE(std::filesystem::exists(nota.NomeArq));

  nfse.Configuracoes().Arquivos().Salvar = true;
  p.ConfigGeral().FormatoArqNota = tfaJson;
  p.GravarXmlNfse(nota);
  EXPECT_EQ(std::filesystem::path(nota.NomeArq).filename(), "77B-nfse.json");
  EXPECT_EQ(fiscal::testkit::ReadFile(nota.NomeArq), "<Nfse><NumeroNfse>77</NumeroNfse></Nfse>");

  // A name from a reply cannot leave the invoice folder.
  const auto pasta = std::filesystem::path(nota.NomeArq).parent_path();
  p.GravarPdfNfse("../77", "%PDF-1.4 bytes");
  EXPECT_EQ(fiscal::testkit::ReadFile((pasta / "..77-nfse.pdf").string()), "%PDF-1.4 bytes");
  EXPECT_FALSE(std::filesystem::exists(pasta.parent_path() / "77-nfse.pdf"));
}

TEST_F(ComponenteTest, SavedRpsAndBatchFilesNeverHoldTheSecrets) {
  Municipio(kMunicipio);
  auto& emit = nfse.Configuracoes().Geral().Emitente;
  emit.WSSenha = "s3cr&t";
  emit.WSChaveAcesso = "chave-9";
  nfse.Configuracoes().Arquivos().Salvar = true;
  nfse.Configuracoes().Geral().Salvar = true;
  nfse.Configuracoes().WebServices().Salvar = true;
  // A platform value that merely contains the secret as part of a longer one is left alone.
  NovaNota("4", "s3cr&tario chave-90");
  server.SetDefaultReply(Resposta(Soap("Recepcionar", "<Protocolo>P1</Protocolo>")));
  nfse.Emitir("12", meLoteAssincrono, false);
  ASSERT_EQ(nfse.WebService().Emite.Erros.Count(), 0);
  nfse.GerarLote("13");
  auto& nota = nfse.NotasFiscais()[0];
  nota.GravarXML("", dir + "/copia");
  std::ostringstream stream;
  nota.GravarStream(stream);

  // The platform received the password; the document in memory still holds it.
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_NE(server.Requests()[0].body.find("<Senha>s3cr&amp;t</Senha>"), std::string::npos);
  EXPECT_NE(nota.XmlRps.find("<Senha>s3cr&amp;t</Senha>"), std::string::npos);

  std::vector<std::string> salvos;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".xml" && e.path().filename() != "params.ini")
      salvos.push_back(e.path().string());
  auto algum = [&](const char* fim) {
    return std::any_of(salvos.begin(), salvos.end(), [&](const std::string& f) {
      return f.size() > std::strlen(fim) && f.compare(f.size() - std::strlen(fim), std::string::npos, fim) == 0;
    });
  };
  EXPECT_TRUE(algum("-rps.xml"));
  EXPECT_TRUE(algum("13-env-lot.xml"));
  EXPECT_TRUE(algum("-env-lot-soap.xml"));
  salvos.push_back("stream");
  for (const auto& f : salvos) {
    const std::string texto = f == "stream" ? stream.str() : fiscal::testkit::ReadFile(f);
    if (texto.find("<Senha>") == std::string::npos) continue;
    EXPECT_NE(texto.find("<Senha>****</Senha>"), std::string::npos) << f;
    EXPECT_EQ(texto.find("s3cr&amp;t<"), std::string::npos) << f;
    EXPECT_NE(texto.find("s3cr&amp;tario chave-90"), std::string::npos) << f;
  }
}

TEST_F(ComponenteTest, ClientsMadeWithoutTheOptionsStillMaskTheSecrets) {
  // An adapter that hands its client no options: the provider still gives it the secrets to mask.
  struct SemOpcoes : TFiscalNFSeProviderTeste {
    using TFiscalNFSeProviderTeste::TFiscalNFSeProviderTeste;
    std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
      return std::make_unique<TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11>>(
          FiscalNFSe(), metodo, ChecarUrlServico(metodo), "POST", "text/xml", TWebserviceOpcoes{}, Perfil().Ligacao,
          Contexto());
    }
  };
  TFiscalNFSeProviderManager::RegistrarClasse("Agili", &CriarProvedor<SemOpcoes>);
  Municipio(kMunicipio);
  nfse.Configuracoes().Geral().Emitente.WSSenha = "segredo-1";
  nfse.Configuracoes().Geral().Salvar = true;
  NovaNota("4");
  server.SetDefaultReply(Resposta(Soap("Recepcionar", "<Protocolo>P1</Protocolo>")));
  nfse.Emitir("12", meLoteAssincrono, false);
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_NE(server.Requests()[0].body.find("segredo-1"), std::string::npos);
  const std::string salvo = fiscal::testkit::ReadFile(dir + "/docs/12-env-lot.xml");
  EXPECT_NE(salvo.find("<Senha>****</Senha>"), std::string::npos) << salvo;
  EXPECT_EQ(salvo.find("segredo-1"), std::string::npos);
}
