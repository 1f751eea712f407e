// SSInformatica: ABRASF 2.03 on the standard binding over SOAP 1.1, every request authenticated by a
// WS-Security UsernameToken of the platform's own making, built anew for each call. Replies: entities
// decoded and prefixes removed; the unit emission's reply sits one level deeper (nfseDadosMsg).
#include "fiscal/codec.h"
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// The platform's UsernameToken: the password is the issuer's CNPJ in Base64 (the configured password
// is not sent), the nonce the Base64 of a random number's decimal digits, the created time the local
// date-time with the offset of the configured zone, and the token's Id "UsernameToken-" followed by
// Base64(SHA-1(nonce + created + password)). The number comes from the fiscal layer's random source
// (cryptographic) and the time from its clock, so a header is never repeated and tests can fix both.
class TClienteSSInformatica203 : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

  std::string Cnpj;

 protected:
  std::string CabecalhoSoap(const std::string&) override {
    const auto& ws = this->FPDFeOwner->Configuracoes().WebServices();
    const std::string nonce = fiscal::EncodeBase64(std::to_string(fiscal::RandomInt(99999999)));
    const std::string criado = fiscal::DataHoraComFuso(fiscal::Now(), ws.UF, ws.TimeZoneConf);
    const std::string senha = fiscal::EncodeBase64(Cnpj);
    const std::string digest = fiscal::CalcHash(nonce + criado + senha, fiscal::TSSLDgst::dgstSHA1,
                                                fiscal::TSSLHashOutput::outBase64);
    const std::string oasis = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-";
    return "<wsse:Security soapenv:mustUnderstand=\"1\" xmlns:wsse=\"" + oasis + "wssecurity-secext-1.0.xsd\" "
           "xmlns:wsu=\"" + oasis + "wssecurity-utility-1.0.xsd\"><wsse:UsernameToken wsu:Id=\"UsernameToken-" +
           digest + "\"><wsse:Username>" + fiscal::XmlEscape(this->FPOpcoes.WSUser) +
           "</wsse:Username><wsse:Password Type=\"" + oasis + "username-token-profile-1.0#PasswordText\">" + senha +
           "</wsse:Password><wsse:Nonce EncodingType=\"" + oasis + "soap-message-security-1.0#Base64Binary\">" +
           nonce + "</wsse:Nonce><wsu:Created>" + criado + "</wsu:Created></wsse:UsernameToken></wsse:Security>";
  }
};

namespace {

TPerfilABRASFv2 PerfilSSInformatica203() {
  TPerfilABRASFv2 p = PerfilPublicado("2.03");
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  p.Assinar = {&TConfigAssinar::Rps};
  p.AtribVerLote = "versao";
  p.Escrita = &EscritaAliquotaDuasCasas;
  p.Ligacao = LigacaoABRASF({"BD", {}});
  p.Ligacao.Operacao(tmGerar)->Respostas = {"outputXML", "nfseDadosMsg", "GerarNfseResposta"};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(SSInformatica203, TFiscalNFSeProviderABRASFv2, PerfilSSInformatica203)

namespace nfse {

// The client above, given the issuer's CNPJ for its password.
class TProvedorSSInformatica203 : public TFiscalNFSeProviderSSInformatica203 {
 public:
  using TFiscalNFSeProviderSSInformatica203::TFiscalNFSeProviderSSInformatica203;

 protected:
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    auto cliente = NovoCliente<TClienteSSInformatica203>(metodo);
    static_cast<TClienteSSInformatica203&>(*cliente).Cnpj = Configuracoes().Geral().Emitente.CNPJ;
    return cliente;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SSInformatica203, nfse::TProvedorSSInformatica203)
