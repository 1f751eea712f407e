// A new installation issues through every platform the program serves, with nothing written into
// NFSE_PROVEDORES by hand: the company's parameters name the platform of its municipality, the
// program starts on a service order and emits its note, and the RPS reaches that municipality's
// address (the built-in municipality text, its addresses moved onto the loopback stand-in). One
// municipality of each platform: the first of the text the adapter sweep does not list as stopping
// before it sends (a missing address or namespace only the city hall can give).
#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "fixture.h"
#include "nfse/kit/testkit.h"
#include "nfse/conversao.h"
#include "nfse/gerenciador_provedor.h"
#include "nfse/ini_params.h"
#include "nfse/tipos.h"

namespace taxslip::test {
namespace {

struct TMunicipio {
  std::string ibge, uf, versao;
};

// Per platform, the municipality its test issues to. A platform with no municipality in the text is
// served in the demo company's own city by a section of the test's ("" in ibge).
const std::map<std::string, TMunicipio>& Municipios() {
  static const std::map<std::string, TMunicipio> m = [] {
    std::set<std::string> parados;
    std::map<std::string, TMunicipio> r;
    std::ifstream lista(PK_SOURCE_DIR "/nfse/providers/tests/data/municipios-sem-envio.txt");
    for (std::string linha; std::getline(lista, linha);) {
      if (linha.empty() || linha[0] == '#') continue;
      std::istringstream campos(linha);
      std::string ibge, plataforma, versao;
      campos >> ibge >> plataforma >> versao;
      parados.insert(ibge);
      // The version its cities use, for a platform the test serves in a city of its own.
      if (!r.count(plataforma)) r[plataforma] = {"", "", versao};
    }
    nfse::TIniParams ini;
    ini.Carregar(nfse::RecursoNFSe("FiscalNFSeServicos"));
    for (const std::string& secao : ini.Sections()) {
      if (secao.size() != 7 || secao.find_first_not_of("0123456789") != std::string::npos || parados.count(secao))
        continue;
      const std::string plataforma = ini.ReadString(secao, "Provedor");
      const std::string versao = ini.ReadString(secao, "Versao");
      if (!plataforma.empty() && r[plataforma].ibge.empty())
        r[plataforma] = {secao, ini.ReadString(secao, "UF"), versao.empty() ? "1.00" : versao};
    }
    return r;
  }();
  return m;
}

// What a city hall gives beyond the platform's section, for a platform the test serves in a city of
// its own: the service namespace, the homologation's test CNPJ and, where the platform's documents
// take their namespace from the municipality, that namespace (its schema's).
std::string SecaoDoMunicipio(const std::string& plataforma) {
  std::string s = "ProNameSpace=http://nfse.teste/\nHomNameSpace=http://nfse.teste/\n"
                  "Params=CNPJTesteOptante:11222333000181|CNPJTesteNaoOptante:11222333000181\n";
  if (plataforma == "Actcon")
    for (const char* amb : {"Pro", "Hom"})
      s += std::string(amb) + "XMLNameSpace=http://nfejf.portalfacil.com.br/nfseserv/schema/nfse_v202.xsd\n";
  return s;
}

class PlataformaInstalada : public JanelaTaxslip, public ::testing::WithParamInterface<int> {
 protected:
  PlataformaInstalada() { plataformaDeTeste = false; }
};

TEST_P(PlataformaInstalada, StartsAndSendsTheNoteOfAServiceOrder) {
  const std::string plataforma = nfse::ProvedorToNome(static_cast<nfse::TnfseProvedor>(GetParam()));
  // The issuing program's other tests put their test platform in Agili's place and take it away after;
  // CTest starts each test on its own, a run of the whole program may meet the place empty.
  if (plataforma == "Agili" && !nfse::TFiscalNFSeProviderManager::ClasseRegistrada("Agili"))
    GTEST_SKIP() << "the Agili adapter was replaced by an earlier test of this run";
  const auto achado = Municipios().find(plataforma);
  const std::string base = servidor.BaseUrl();
  std::string ibge = "4106902", uf = "PR", texto;
  if (achado != Municipios().end() && !achado->second.ibge.empty()) {
    ibge = achado->second.ibge;
    uf = achado->second.uf;
    texto = adaptadortest::TextoNaBancada(base);
  } else {
    // The version the platform's cities use, else its first of the provider manager's table; every
    // operation on the stand-in.
    std::string versao = achado != Municipios().end() ? achado->second.versao : "";
    for (const auto& l : nfse::TFiscalNFSeProviderManager::Tabela())
      if (versao.empty() && nfse::ProvedorToNome(l.Provedor) == plataforma)
        versao = l.QualquerVersao ? "1.00" : nfse::VersaoNFSeToTexto(l.Versao);
    texto = adaptadortest::TextoNaBancada(base, ibge) + "[" + ibge + "]\nNome=Curitiba\nUF=PR\nProvedor=" + plataforma +
            "\nVersao=" + versao + "\n" + SecaoDoMunicipio(plataforma);
    for (const char* op : {"Recepcionar", "RecepcionarSincrono", "GerarNFSe", "ConsultarSituacao", "ConsultarLote",
                           "ConsultarNFSeRps", "ConsultarNFSe", "CancelarNFSe", "SubstituirNFSe"})
      for (const char* amb : {"Pro", "Hom"}) texto += std::string(amb) + op + "=" + base + "/" + op + "\n";
  }
  servicosIni(QString::fromStdString(texto));
  fiscal::testkit::CannedReply vazia;
  vazia.body = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body/></soap:Envelope>";
  servidor.SetDefaultReply(vazia);
  // The company in that municipality, with what a user fills in for its platform: the certificate,
  // the web-service credentials and the platform's service codes (the national ones are the demo's).
  QFile::link(QStringLiteral(PK_DIST_DIR "/Schemas"), folder() + QStringLiteral("/Schemas"));
  importarCertificado();
  exec("UPDATE EMITENTE SET CD_CID = ?, NM_EST = ? WHERE CD_EMP = 1",
       {std::stoi(ibge), QString::fromStdString(uf)});
  exec("UPDATE NFSE_PARAMETROS SET TP_PRO = ?, NM_NFS_WEB_USU = 'oficina', NM_NFS_WEB_SNH = 'segredo', "
       "TX_NFS_CHV_ACE = 'chave-de-acesso', TX_NFS_CHV_AUT = 'chave-de-autorizacao', TX_NFS_FRS_SEC = 'frase' "
       "WHERE CD_EMP = 1",
       {QString::fromStdString(plataforma)});
  if (plataforma != "PadraoNacional") parametros("CD_ITM_LST_SRV = '14.01', CD_TRB_MUN = '140101'");

  std::unique_ptr<TFrmPrincipal> w;
  ASSERT_NO_THROW(w = abrir("O", 2)) << plataforma;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  const auto enviados = servidor.Requests();
  EXPECT_FALSE(enviados.empty()) << plataforma << " " << ibge << ": nothing sent\n"
                                 << mensagens.join('\n').toStdString();
}

std::string NomeDoTeste(const ::testing::TestParamInfo<int>& p) {
  return nfse::ProvedorToNome(static_cast<nfse::TnfseProvedor>(p.param));
}

// Every platform of the model's list but "Nenhum".
INSTANTIATE_TEST_SUITE_P(Plataformas, PlataformaInstalada, ::testing::Range(1, nfse::kProvedorCount), NomeDoTeste);

}  // namespace
}  // namespace taxslip::test
