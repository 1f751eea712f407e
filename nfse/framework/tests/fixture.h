#pragma once
// A component on a municipality served by the test adapter (registered in place of an own-layout
// class of the table), a loopback stand-in for its platform and a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adaptador_teste.h"
#include "fiscal/datetime.h"
#include "fiscal/testkit/golden.h"
#include "fiscal/testkit/standin.h"
#include "nfse/gerenciador_provedor.h"

namespace nfsetest {

inline constexpr int kMunicipio = 3550308;        // served, with endpoints
inline constexpr int kMunicipioSemUrl = 3509502;  // served, without endpoints anywhere

inline fiscal::testkit::CannedReply Resposta(std::string corpo, int status = 200) {
  fiscal::testkit::CannedReply r;
  r.status = status;
  r.body = std::move(corpo);
  return r;
}

inline std::string Soap(const std::string& op, const std::string& conteudo) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" + op +
         "Response xmlns=\"urn:teste\"><return>" + conteudo + "</return></" + op +
         "Response></soap:Body></soap:Envelope>";
}

class ComponenteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TFiscalNFSeProviderManager::RegistrarClasse("Agili", &CriarProvedor<TFiscalNFSeProviderTeste>);
    dir = fiscal::testkit::MakeTempDir("nfse-fw");
    const std::string url = server.BaseUrl() + "/ws";
    fiscal::testkit::WriteFile(dir + "/params.ini",
                               "[Agili]\r\nProLinkURL=https://nota.example/%NumeroNFSe%\r\nHomLinkURL=https://hom.example/%NumeroNFSe%\r\n"
                               "[" + std::to_string(kMunicipio) + "]\r\nNome=Sao Paulo\r\nUF=SP\r\nProvedor=Agili\r\n"
                               "ProRecepcionar=" + url + "\r\nHomRecepcionar=" + url + "\r\n"
                               "[" + std::to_string(kMunicipioSemUrl) + "]\r\nNome=Carapicuiba\r\nUF=SP\r\n"
                               "Provedor=Agili\r\n");
    auto& cfg = nfse.Configuracoes();
    cfg.Arquivos().IniServicos = dir + "/params.ini";
    cfg.Arquivos().PathSalvar = dir + "/docs";
    cfg.Arquivos().PathSchemas = dir + "/schemas";
    cfg.Geral().Salvar = false;
    cfg.WebServices().Salvar = false;
    cfg.Geral().ConsultaLoteAposEnvio = false;  // the follow-up has tests of its own
    cfg.Geral().Emitente.CNPJ = "11222333000181";
    cfg.Geral().Emitente.InscMun = "12345";
    nfse.OnStatusChange = [this](fiscal::TFiscalDFe&) { status.push_back(nfse.Status()); };
    fiscal::SetSleeper([this](int ms) { sonos.push_back(ms); });
  }
  void TearDown() override {
    fiscal::SetSleeper(nullptr);
    TFiscalNFSeProviderManager::RemoverClasse("Agili");
    std::filesystem::remove_all(dir);
  }

  void Municipio(int codigo) { nfse.Configuracoes().Geral().SetCodigoMunicipio(codigo); }

  TNotaFiscal& NovaNota(const std::string& rps, const std::string& tomador = "Cliente") {
    auto& n = nfse.NotasFiscais().New();
    n.NFSe().IdentificacaoRps.Numero = rps;
    n.NFSe().IdentificacaoRps.Serie = "A";
    n.NFSe().Tomador.RazaoSocial = tomador;
    return n;
  }

  TFiscalNFSeProviderTeste& Adaptador() { return dynamic_cast<TFiscalNFSeProviderTeste&>(*nfse.Provider()); }

  std::string dir;
  fiscal::testkit::StandIn server{fiscal::testkit::StandIn::Options{}};
  TFiscalNFSe nfse;
  std::vector<TStatusFiscalNFSe> status;
  std::vector<int> sonos;
};

}  // namespace nfsetest
