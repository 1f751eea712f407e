#pragma once
// The skeleton own layouts share around their fields: the opening of the writer's document, the walk
// over a reply's message list into its errors and alerts, and the summary of a reply. Each platform
// gives only its names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fiscal/xml.h"
#include "nfse/gravar_xml.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/ler_xml.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"

namespace nfse {

// A writer of an own layout: its document opened in one call.
class TEscritorProprio : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;

 protected:
  // The writer configured, the decimal separator set when one is given (before the document is
  // started), a new document whose root is `raiz` (in the namespace `ns`, when given). Returns the root.
  fiscal::TFiscalXmlNode AbrirDocumento(std::string_view raiz, std::string_view ns = {}, char separadorDecimal = 0);
  // The opening of a writer whose document is text lines (JSON, fixed-width): configured once, the
  // document started, no lines yet.
  void AbrirTexto();
  // The RPS namespace of the municipality's settings (XmlRps.xmlns).
  const std::string& NameSpaceRps() const;
  // NFSe.InfID.ID: the RPS number's digits followed by its series as it is.
  void IdNumeroSerie();
  // One field made by the typed rules (alerts name it "#1") and appended to `pai`; a field the rules
  // leave out adds nothing. With a `prefixo` the name goes after it ("eis1" and "Valor": eis1:Valor).
  void AnexarCampo(fiscal::TFiscalXmlNode pai, fiscal::TFiscalTipoCampo tipo, std::string_view nome, int min, int max,
                   int ocorrencia, const fiscal::TFiscalValor& valor, std::string_view descricao = {},
                   std::string_view prefixo = {});
};

// How a platform lists its messages in a reply: the list element (the first of `Grupos` present,
// else the node itself unless `ExigeGrupo`), its items `Item`, and in each the children holding the
// code, the text and the correction (an empty name: none).
struct TListaMensagens {
  // What stands for an item's text when its child is empty or absent.
  enum class TTextoAusente { Vazio, Conteudo, Xml };

  std::vector<std::string> Grupos{};
  bool ExigeGrupo = false;
  std::string Item{};
  std::string Codigo{}, Mensagem{}, Correcao{};  // declarations name only what they use
  TTextoAusente SemTexto = TTextoAusente::Vazio;
  // An item with neither text (still empty) nor code is passed over.
  bool IgnorarSemTexto = false;
  // An item of a code without text is an alert, never an error: a platform that writes such items
  // beside its success (they are said, and refuse nothing).
  bool SemTextoAlerta = false;
  // Errors, or alerts.
  bool Erro = true;
};

// Every item of the list under `no` added to R's errors (or alerts); a null node reads nothing.
void LerMensagensDaLista(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R, const TListaMensagens& lista);

// The kit's reply frame with the message list the platform declares: the list read from the root,
// Sucesso while no error is listed, then the operation's `passos`.
template <class Passos>
void LerRespostaComLista(TNFSeWebserviceResponse& R, const TListaMensagens& lista, Passos passos) {
  mensagens::LerRespostaComMensagens(
      R, [&](const fiscal::TFiscalXmlNode& raiz) { LerMensagensDaLista(raiz, R, lista); }, passos);
}

// A document is looked into as XML, never by searching its text (a prefix, an escape or another
// order of its elements would defeat that). The content of the document's first element whose local
// name is `nome` (compared without regard to case: the root itself or any element below it, in
// document order), as written inside it: the namespace declarations made on that element or above it
// are not repeated, so the content goes under another element that declares them. Unset when the
// text is no document or holds no such element.
std::optional<std::string> ConteudoDoElemento(const std::string& xml, std::string_view nome);
// That element made a plain element of that name: "<nome>" + its content + "</nome>", its attributes,
// prefix and namespace declarations dropped (the own layouts put their stand-alone RPS documents into a
// batch so). A text without that element comes back as it is.
std::string ReembrulharElemento(const std::string& texto, const std::string& nome);
// Whether the document holds an element whose local name is `nome` (exactly; the root included).
bool TemElemento(const std::string& xml, std::string_view nome);

// The end of a reader's LerXml once it has found the document's node: the kind set (an NFS-e or an
// RPS), the node read as that kind, the document let go. True whatever the reading found.
bool LerDocumentoComo(TNFSeRClass& leitor, bool nfse, const fiscal::TFiscalXmlNode& no);

// A new summary of R holding what R read of its invoice: number, series, date, link, protocol,
// verification code and situation.
TNFSeResumoCollectionItem& ResumoDaResposta(TNFSeWebserviceResponse& R);

// One pair of a batch reply's list of keys (an RPS and the NFS-e it became): a summary of R with both,
// and the invoice of the list with that RPS given the NFS-e's number and verification code; R's
// number, code and RPS are the first pair's (one invoice, one pair). A list of several pairs numbers
// each invoice of the batch. The provider the pair names (`prestador`: its CPF/CNPJ or municipal
// registration, where the pair holds them) is the invoice's, so that the confirmation rule sees an NFS-e
// of another provider.
void NumerarNotaDoRps(TNFSeWebserviceResponse& R, TNotasFiscais& notas, const std::string& numeroRps,
                      const std::string& serieRps, const std::string& numero, const std::string& codigo,
                      const TIdentificacao& prestador = {});
// The provider a key pair names: the InscricaoPrestador of its NFS-e key, else of its RPS key.
TIdentificacao PrestadorDoPar(const fiscal::TFiscalXmlNode& chaveNFe, const fiscal::TFiscalXmlNode& chaveRps);

}  // namespace nfse
