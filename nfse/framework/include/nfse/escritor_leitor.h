#pragma once
// What the provider base needs of a document layout: the writer of one invoice (RPS document or text)
// and the reader of one document into an invoice. The layouts derive their bases from these.
#include <string>

#include "fiscal/config.h"
#include "fiscal/xml.h"
#include "nfse/ini_params.h"
#include "nfse/nfse.h"
#include "nfse/tipos.h"

namespace nfse {

class TFiscalNFSeProvider;

class TNFSeWClass : public fiscal::TFiscalXmlWriter {
 public:
  TNFSeWClass(TFiscalNFSeProvider& provider, TNFSe& nfse) : FpAOwner(&provider), NFSe(&nfse) {}
  // Writes the document of NFSe into Document() (or a text, see ConteudoTxt); true when written.
  virtual bool GerarXml() = 0;
  // The text of layouts that produce plain text; empty for XML layouts.
  virtual std::string ConteudoTxt() { return {}; }

  TFiscalNFSeProvider* FpAOwner;  // the adapter, for its code converters
  TNFSe* NFSe;
  fiscal::TFiscalTipoAmbiente Ambiente = fiscal::taHomologacao;
  int CodMunEmit = 0;
  std::string CNPJPrefeitura, Usuario, Senha, ChaveAcesso, ChaveAutoriz, FraseSecreta;
  TnfseProvedor Provedor = proNenhum;
  TVersaoNFSe VersaoNFSe = ve100;
  const TIniParams* IniParams = nullptr;
};

class TNFSeRClass : public fiscal::TFiscalXmlReader {
 public:
  TNFSeRClass(TFiscalNFSeProvider& provider, TNFSe& nfse) : FpAOwner(&provider), NFSe(&nfse) {}
  // Reads Arquivo into NFSe, sets tpXML and leaves in Arquivo the text as treated; true when read.
  virtual bool LerXml() = 0;

  TFiscalNFSeProvider* FpAOwner;
  TNFSe* NFSe;
  fiscal::TFiscalTipoAmbiente Ambiente = fiscal::taHomologacao;
  TnfseProvedor Provedor = proNenhum;
  const TIniParams* IniParams = nullptr;
  TtpXML tpXML = txmlRPS;
};

}  // namespace nfse
