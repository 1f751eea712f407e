#pragma once
// The test platform of the issuing program's tests: the framework's test adapter (SOAP 1.1 to the
// loopback stand-in) as the program meets it: emission in one step (the reply carries the NFS-e) or
// by batch (the reply carries a protocol and a batch query brings the NFS-e), no situation query,
// an RPS that carries the values and the items so tests can read what was sent, and every reply
// in one <Resposta> element.
#include <string>

#include "adaptador_teste.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"

namespace taxslip::test {

nfse::TPerfil<nfsetest::TProvedorTesteBase> PerfilTaxslip();

// The same with more of the NFS-e's elements (`resto`: the RPS's series or type, a cancellation).
inline std::string NfseCom(const std::string& numero, const std::string& rps, const std::string& resto) {
  return "<Nfse><NumeroNfse>" + numero + "</NumeroNfse><CodigoVerificacao>CV" + numero +
         "</CodigoVerificacao><NumeroRps>" + rps + "</NumeroRps>" + resto + "</Nfse>";
}

}  // namespace taxslip::test

NFSE_DECLARAR_ADAPTADOR(Taxslip, nfsetest::TProvedorTesteBase, ::taxslip::test::PerfilTaxslip)

namespace taxslip::test {

class TFiscalNFSeProviderTaxslip : public nfse::TFiscalNFSeProviderTaxslip {
 public:
  using nfse::TFiscalNFSeProviderTaxslip::TFiscalNFSeProviderTaxslip;
  // How the next adapters send: in one step (default) or by batch.
  static inline bool PorLote = false;
};

// The test platform with a detailed RPS and every result in <Resposta>; the way of sending is read
// when an adapter takes its defaults.
inline nfse::TPerfil<nfsetest::TProvedorTesteBase> PerfilTaxslip() {
  auto p = nfsetest::PerfilTeste(true, "Resposta");
  p.Padroes = [](nfse::TPerfil<nfsetest::TProvedorTesteBase>::TProvedor& provedor) {
    nfsetest::PerfilTeste().Padroes(provedor);
    const bool porLote = TFiscalNFSeProviderTaxslip::PorLote;
    auto& g = provedor.ConfigGeral();
    g.ModoEnvio = porLote ? nfse::meLoteAssincrono : nfse::meUnitario;
    g.ConsultaSitLote = false;
    g.ConsultaLote = porLote;
    g.ConsultaNFSe = false;
    g.NumMaxRpsGerar = 1;
  };
  return p;
}

// A SOAP reply of the stand-in with `conteudo` as the operation's result.
inline std::string Soap(const std::string& conteudo) {
  return std::string("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Resposta "
                     "xmlns=\"") +
         nfsetest::kNsTeste + "\"><return>" + conteudo + "</return></Resposta></soap:Body></soap:Envelope>";
}

// The NFS-e of RPS `rps` as the platform returns it.
inline std::string Nfse(const std::string& numero, const std::string& codigo, const std::string& rps,
                        const std::string& link = "https://nfse.example/nota?n=1") {
  return "<Nfse><NumeroNfse>" + numero + "</NumeroNfse><CodigoVerificacao>" + codigo +
         "</CodigoVerificacao><NumeroRps>" + rps + "</NumeroRps><Prestador>11222333000181</Prestador><Link>" +
         fiscal::XmlEscape(link) + "</Link></Nfse>";
}

}  // namespace taxslip::test
