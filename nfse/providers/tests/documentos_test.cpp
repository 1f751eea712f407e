// Documents loaded into the invoice list by each layout's reader: what is not an invoice or an RPS
// (a reply, a batch, an event) is refused without an entry, a reply that wraps invoices gives one
// entry per invoice, and a UTF-8 byte-order mark in front of a document or a reply changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "fiscal/testkit/golden.h"
#include "nfse/kit/testkit.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kNsV2 = "http://www.abrasf.org.br/nfse.xsd";

std::string CompNfseV1(const std::string& numero, const std::string& rps) {
  return "<CompNfse><Nfse><InfNfse Id=\"N" + numero + "\"><Numero>" + numero + "</Numero><CodigoVerificacao>CV" +
         numero + "</CodigoVerificacao><DataEmissao>2024-05-13T12:31:00</DataEmissao><IdentificacaoRps><Numero>" + rps +
         "</Numero><Serie>A1</Serie><Tipo>1</Tipo></IdentificacaoRps></InfNfse></Nfse></CompNfse>";
}

std::string NfseIPM(const std::string& numero, const std::string& rps) {
  return "<nfse><nf><numero_nfse>" + numero + "</numero_nfse><serie_nfse>1</serie_nfse></nf><rps>"
         "<nro_recibo_provisorio>" + rps + "</nro_recibo_provisorio></rps></nfse>";
}

std::string NFeSaoPaulo(const std::string& numero, const std::string& rps) {
  return "<NFe><ChaveNFe><InscricaoPrestador>12345678</InscricaoPrestador><NumeroNFe>" + numero +
         "</NumeroNFe><CodigoVerificacao>CV" + numero + "</CodigoVerificacao></ChaveNFe><ChaveRPS>"
         "<InscricaoPrestador>12345678</InscricaoPrestador><SerieRPS>A1</SerieRPS><NumeroRPS>" + rps +
         "</NumeroRPS></ChaveRPS><ValorServicos>10.00</ValorServicos></NFe>";
}

std::string NFSeNacional(const std::string& numero) {
  return "<NFSe xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\"><infNFSe Id=\"NFS1\"><nNFSe>" + numero +
         "</nNFSe><DPS versao=\"1.00\"><infDPS Id=\"DPS1\"><serie>900</serie><nDPS>7</nDPS></infDPS></DPS></infNFSe>"
         "</NFSe>";
}

struct TPlataforma {
  std::string nome, versao;
};

class Documentos : public AdaptadorFixture {
 protected:
  void Servir(const TPlataforma& p) {
    nfse.NotasFiscais().Clear();
    Municipio(p.nome, p.versao);
    ASSERT_TRUE(nfse.Provider()) << p.nome << " " << p.versao;
  }
  // The NFS-e numbers of the list's entries.
  std::vector<std::string> Numeros() {
    std::vector<std::string> r;
    for (const auto& n : nfse.NotasFiscais()) r.push_back(n.NFSe().Numero);
    return r;
  }
};

const TPlataforma kV1{"Pronim", "1.00"}, kV2{"Fiorilli", "2.00"}, kIPM{"IPM", "1.00"}, kSP{"ISSSaoPaulo", "1.00"},
    kNacional{"PadraoNacional", "1.00"};

TEST_F(Documentos, WhatIsNoInvoiceOrRpsIsRefusedWithoutAnEntry) {
  struct Caso {
    const char* nome;
    TPlataforma plataforma;
    std::string documento;
  } casos[] = {
      {"ABRASF 2 emission reply with messages only", kV2,
       "<GerarNfseResposta xmlns=\"" + kNsV2 + "\">" + ListaMensagens({{"E4", "RPS não encontrado"}}) +
           "</GerarNfseResposta>"},
      {"ABRASF 2 query reply without invoices", kV2,
       "<ConsultarNfseResposta xmlns=\"" + kNsV2 + "\"><ListaNfse/></ConsultarNfseResposta>"},
      {"ABRASF 2 batch", kV2,
       "<EnviarLoteRpsEnvio xmlns=\"" + kNsV2 + "\"><LoteRps><NumeroLote>1</NumeroLote><ListaRps><Rps>"
       "<InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>1</Numero></IdentificacaoRps></Rps>"
       "<Servico><Discriminacao>x</Discriminacao></Servico></InfDeclaracaoPrestacaoServico></Rps></ListaRps>"
       "</LoteRps></EnviarLoteRpsEnvio>"},
      {"ABRASF 1 batch", kV1,
       "<EnviarLoteRpsEnvio><LoteRps><NumeroLote>1</NumeroLote><ListaRps><Rps><InfRps><IdentificacaoRps><Numero>1"
       "</Numero></IdentificacaoRps></InfRps></Rps></ListaRps></LoteRps></EnviarLoteRpsEnvio>"},
      {"ABRASF 1 query reply with messages only", kV1,
       "<ConsultarNfseResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E10</Codigo><Mensagem>x</Mensagem>"
       "</MensagemRetorno></ListaMensagemRetorno></ConsultarNfseResposta>"},
      {"IPM reply without an invoice", kIPM,
       "<retorno><mensagem><codigo>00001 - Sucesso</codigo></mensagem><numero_nfse>901</numero_nfse></retorno>"},
      {"Sao Paulo batch reply", kSP,
       "<RetornoEnvioLoteRPS><Cabecalho><Sucesso>true</Sucesso></Cabecalho><ChaveNFeRPS><ChaveNFe>"
       "<NumeroNFe>901</NumeroNFe></ChaveNFe><ChaveRPS><NumeroRPS>1</NumeroRPS></ChaveRPS></ChaveNFeRPS>"
       "</RetornoEnvioLoteRPS>"},
      {"national event", kNacional,
       "<evento xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\"><infEvento Id=\"EVT1\"><nSeqEvento>1"
       "</nSeqEvento></infEvento></evento>"},
      {"national event request", kNacional,
       "<pedRegEvento xmlns=\"http://www.sped.fazenda.gov.br/nfse\" versao=\"1.00\"><infPedReg Id=\"PRE1\">"
       "<chNFSe>1</chNFSe></infPedReg></pedRegEvento>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Servir(c.plataforma);
    EXPECT_FALSE(nfse.NotasFiscais().LoadFromString(c.documento));
    EXPECT_EQ(nfse.NotasFiscais().Count(), 0);
    auto& nota = nfse.NotasFiscais().New();
    EXPECT_FALSE(nota.LerXML(c.documento));
  }
}

TEST_F(Documentos, AReplyThatWrapsInvoicesGivesOneEntryEach) {
  struct Caso {
    const char* nome;
    TPlataforma plataforma;
    std::string documento;
    std::vector<std::string> numeros;
  } casos[] = {
      {"ABRASF 2 query reply", kV2,
       "<ConsultarNfseResposta xmlns=\"" + kNsV2 + "\"><ListaNfse>" + CompNfseV2("901", "1") + CompNfseV2("902", "2") +
           "</ListaNfse></ConsultarNfseResposta>",
       {"901", "902"}},
      {"ABRASF 2 emission reply", kV2,
       "<GerarNfseResposta xmlns=\"" + kNsV2 + "\"><ListaNfse>" + CompNfseV2("903", "3") +
           "</ListaNfse></GerarNfseResposta>",
       {"903"}},
      {"ABRASF 1 batch query reply", kV1,
       "<ConsultarLoteRpsResposta><ListaNfse>" + CompNfseV1("904", "4") + "</ListaNfse></ConsultarLoteRpsResposta>",
       {"904"}},
      {"Sao Paulo query reply", kSP,
       "<RetornoConsulta><Cabecalho><Sucesso>true</Sucesso></Cabecalho>" + NFeSaoPaulo("905", "5") +
           NFeSaoPaulo("906", "6") + "</RetornoConsulta>",
       {"905", "906"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Servir(c.plataforma);
    EXPECT_TRUE(nfse.NotasFiscais().LoadFromString(c.documento));
    EXPECT_EQ(Numeros(), c.numeros);
  }
}

// Other programs save DPS and NFS-e files with a UTF-8 byte-order mark.
TEST_F(Documentos, AByteOrderMarkInFrontIsNoPartOfTheDocument) {
  struct Caso {
    const char* nome;
    TPlataforma plataforma;
    std::string documento, numero;
  } casos[] = {
      {"ABRASF 2", kV2, CompNfseV2("901", "1", kNsV2), "901"},
      {"ABRASF 1", kV1, CompNfseV1("902", "2"), "902"},
      {"IPM", kIPM, NfseIPM("903", "3"), "903"},
      {"Sao Paulo", kSP, NFeSaoPaulo("904", "4"), "904"},
      {"national", kNacional, NFSeNacional("905"), "905"},
  };
  for (const auto& c : casos) {
    for (const std::string& declaracao : {std::string(), kDecl}) {
      SCOPED_TRACE(std::string(c.nome) + (declaracao.empty() ? "" : ", with a declaration"));
      Servir(c.plataforma);
      const std::string arquivo = dir + "/bom-nfse.xml";
      fiscal::testkit::WriteFile(arquivo, kBom + declaracao + c.documento);
      ASSERT_TRUE(nfse.NotasFiscais().LoadFromFile(arquivo));
      EXPECT_EQ(Numeros(), std::vector<std::string>{c.numero});
      EXPECT_EQ(nfse.NotasFiscais()[0].XmlNfse().find(kBom), std::string::npos);
    }
  }
}

TEST_F(Documentos, AReplyWithAByteOrderMarkIsRead) {
  Certificado();
  Servir(kV2);
  Provedor().ConfigSchemas().Validar = false;
  const std::string resposta = "<EnviarLoteRpsSincronoResposta xmlns=\"" + kNsV2 + "\"><NumeroLote>42</NumeroLote>"
                               "<Protocolo>P42</Protocolo><ListaNfse>" + CompNfseV2("901", "1") +
                               "</ListaNfse></EnviarLoteRpsSincronoResposta>";
  server.SetDefaultReply(Resposta(kBom + kDecl + Soap11("<ns2:recepcionarLoteRpsSincronoResponse xmlns:ns2=\""
                                                       "http://ws.issweb.fiorilli.com.br/\">" + resposta +
                                                       "</ns2:recepcionarLoteRpsSincronoResponse>")));
  NovaNota();
  nfse.Emitir("42", meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Codigo << " " << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
}

}  // namespace
