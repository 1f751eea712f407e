#pragma once
// What ABRASF version 1 platforms of the same service model share beyond the layout: the service of
// "<Op>Request" elements holding the message escaped in inputXML, and a provider whose unit emission
// is the platform's GerarNfse.
#include <string>

#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"

namespace nfse {

// Each "<Op>Request" element declares the platform's service namespace `nameSpace` (ending in "/") as
// its default and holds the message escaped in "inputXML"; the header text is not sent; the SOAP
// action is the namespace followed directly by the operation's name. The reply is the Body's content,
// the escaped document in "outputXML" decoded once (an "&amp;" of the document stays one level
// escaped, so a taker named "A & B" does not break the reply), a declaration the decoded document
// brings dropped, as it would stand inside the reply. The batch, the unit emission, the batch's query
// and situation, the queries by RPS and of NFS-e and the cancellation.
inline TLigacao LigacaoInputXML(const std::string& nameSpace) {
  TLigacao L;
  L.Corpo = TFormaCorpo::DadosEscapados;
  L.TagDados = "inputXML";
  L.PrefixoNameSpace = "";
  L.NameSpace = nameSpace;
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.SeparadorAcao = "";
  L.Limpeza = {"BGX", {}};
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASFv1(), {{tmGerar, "GerarNfse", "GerarNfseResposta"}}),
      {"{NOME}Request", "{NOME}", {"outputXML", "{RAIZ}"}});
  return L;
}

// A declared ABRASF version 1 provider whose unit emission (mode meUnitario) is the platform's
// GerarNfse: the RPS straight in GerarNfseEnvio, the generated NFS-e in its reply. Every other mode
// is the declaration's.
template <class Declarado>
class TProvedorEmissaoUnitaria : public Declarado {
 public:
  using Declarado::Declarado;

 protected:
  void MontarEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meUnitario) return this->MontarEmissaoUnitaria(R);
    Declarado::MontarEmissao(R);
  }
  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    if (R.ModoEnvio == meUnitario) return this->LerRetornoEmissaoUnitaria(R);
    Declarado::LerRetornoEmissao(R);
  }
};

}  // namespace nfse
