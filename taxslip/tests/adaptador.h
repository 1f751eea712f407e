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

class TFiscalNFSeProviderTaxslip : public nfsetest::TFiscalNFSeProviderTeste {
 public:
  using TFiscalNFSeProviderTeste::TFiscalNFSeProviderTeste;
  // How the next adapters send: in one step (default) or by batch.
  static inline bool PorLote = false;

  void AjustarPadroes() override {
    TFiscalNFSeProviderTeste::AjustarPadroes();
    FConfigGeral.ModoEnvio = PorLote ? nfse::meLoteAssincrono : nfse::meUnitario;
    FConfigGeral.ConsultaSitLote = false;
    FConfigGeral.ConsultaLote = PorLote;
    FConfigGeral.ConsultaNFSe = false;
    FConfigGeral.NumMaxRpsGerar = 1;
    FRpsDetalhado = true;
    FTagResposta = "Resposta";
  }
};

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
