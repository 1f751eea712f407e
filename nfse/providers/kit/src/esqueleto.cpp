// The skeleton own layouts share around their fields.
#include "nfse/kit/esqueleto.h"

#include <memory>

#include "fiscal/text.h"
#include "nfse/provedor.h"
#include "nfse/ler_xml.h"
#include "pk/ascii.h"

namespace nfse {

fiscal::TFiscalXmlNode TEscritorProprio::AbrirDocumento(std::string_view raiz, std::string_view ns,
                                                        char separadorDecimal) {
  ConfigurarEscrita();
  if (separadorDecimal) Opcoes().DecimalChar = separadorDecimal;
  IniciarDocumento();
  fiscal::TFiscalXmlNode no = CriarElemento(raiz, ns);
  Document().SetRoot(no);
  return no;
}

void TEscritorProprio::AbrirTexto() {
  Configurar();
  IniciarDocumento();
  LinhasTxt().clear();
}

const std::string& TEscritorProprio::NameSpaceRps() const { return FpAOwner->ConfigMsgDados().XmlRps.xmlns; }

void TEscritorProprio::IdNumeroSerie() {
  NFSe->InfID.ID = fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
}

void TEscritorProprio::AnexarCampo(fiscal::TFiscalXmlNode pai, fiscal::TFiscalTipoCampo tipo, std::string_view nome,
                                   int min, int max, int ocorrencia, const fiscal::TFiscalValor& valor,
                                   std::string_view descricao, std::string_view prefixo) {
  const std::string qualificado = prefixo.empty() ? std::string(nome) : std::string(prefixo) + ":" + std::string(nome);
  if (fiscal::TFiscalXmlNode no = AdicionarNo(tipo, "#1", qualificado, min, max, ocorrencia, valor, descricao))
    pai.AppendChild(no);
}

void LerMensagensDaLista(const fiscal::TFiscalXmlNode& no, TNFSeWebserviceResponse& R, const TListaMensagens& lista) {
  if (!no) return;
  fiscal::TFiscalXmlNode grupo;
  for (const auto& nome : lista.Grupos)
    if ((grupo = no.FindAnyNs(nome))) break;
  if (!grupo) {
    if (lista.ExigeGrupo) return;
    grupo = no;
  }
  auto filho = [](const fiscal::TFiscalXmlNode& item, const std::string& nome) {
    return nome.empty() ? std::string() : TNFSeRClass::Texto(item, nome);
  };
  for (const auto& item : grupo.FindAllAnyNs(lista.Item)) {
    std::string texto = filho(item, lista.Mensagem);
    if (texto.empty()) {
      switch (lista.SemTexto) {
        case TListaMensagens::TTextoAusente::Vazio: break;
        case TListaMensagens::TTextoAusente::Conteudo: texto = pk::trimBlanks(item.Content()); break;
        case TListaMensagens::TTextoAusente::Xml: texto = item.OuterXml(); break;
      }
    }
    const std::string codigo = filho(item, lista.Codigo);
    // (A code without text is a message all the same.)
    if (texto.empty() && codigo.empty() && lista.IgnorarSemTexto) continue;
    const bool erro = lista.Erro && !(texto.empty() && lista.SemTextoAlerta);
    TFiscalNFSeProvider::AdicionarEvento(R, erro, codigo, texto, filho(item, lista.Correcao));
  }
}

namespace {

// The document's first element (in document order) that `aceita`; null when none.
template <class Aceita>
fiscal::TFiscalXmlNode PrimeiroElemento(const fiscal::TFiscalXmlNode& no, Aceita aceita) {
  if (!no) return {};
  if (aceita(no)) return no;
  for (const auto& filho : no.Childs())
    if (fiscal::TFiscalXmlNode achado = PrimeiroElemento(filho, aceita)) return achado;
  return {};
}

// The document of a text, or null when the text is no document.
std::unique_ptr<fiscal::TFiscalXmlDocument> Documento(const std::string& xml) {
  auto d = std::make_unique<fiscal::TFiscalXmlDocument>();
  try {
    d->LoadFromXml(xml);
  } catch (const std::exception&) {
    return nullptr;
  }
  return d;
}

}  // namespace

std::optional<std::string> ConteudoDoElemento(const std::string& xml, std::string_view nome) {
  const auto d = Documento(xml);
  if (!d) return std::nullopt;
  const std::string procurado = pk::lowerAscii(nome);
  const fiscal::TFiscalXmlNode no =
      PrimeiroElemento(d->Root(), [&](const fiscal::TFiscalXmlNode& n) { return pk::lowerAscii(n.LocalName()) == procurado; });
  if (!no) return std::nullopt;
  return no.InnerXmlAsWritten();
}

std::string ReembrulharElemento(const std::string& texto, const std::string& nome) {
  const auto conteudo = ConteudoDoElemento(texto, nome);
  return conteudo ? "<" + nome + ">" + *conteudo + "</" + nome + ">" : texto;
}

bool TemElemento(const std::string& xml, std::string_view nome) {
  const auto d = Documento(xml);
  return d && PrimeiroElemento(d->Root(), [&](const fiscal::TFiscalXmlNode& n) { return n.LocalName() == nome; });
}

bool LerDocumentoComo(TNFSeRClass& leitor, bool nfse, const fiscal::TFiscalXmlNode& no) {
  leitor.tpXML = nfse ? txmlNFSe : txmlRPS;
  if (nfse)
    leitor.LerXmlNfse(no);
  else
    leitor.LerXmlRps(no);
  leitor.Document().Clear();
  return true;
}

TNFSeResumoCollectionItem& ResumoDaResposta(TNFSeWebserviceResponse& R) {
  auto& resumo = R.Resumos.New();
  resumo.NumeroNota = R.NumeroNota;
  resumo.SerieNota = R.SerieNota;
  resumo.Data = R.Data;
  resumo.Link = R.Link;
  resumo.Protocolo = R.Protocolo;
  resumo.CodigoVerificacao = R.CodigoVerificacao;
  resumo.Situacao = R.Situacao;
  resumo.DescSituacao = R.DescSituacao;
  return resumo;
}

void NumerarNotaDoRps(TNFSeWebserviceResponse& R, TNotasFiscais& notas, const std::string& numeroRps,
                      const std::string& serieRps, const std::string& numero, const std::string& codigo,
                      const TIdentificacao& prestador) {
  auto& resumo = R.Resumos.New();
  resumo.NumeroRps = numeroRps;
  resumo.SerieRps = serieRps;
  resumo.NumeroNota = numero;
  resumo.CodigoVerificacao = codigo;
  if (R.Resumos.Count() == 1) {
    R.NumeroRps = numeroRps;
    R.SerieRps = serieRps;
    R.NumeroNota = numero;
    R.CodigoVerificacao = codigo;
    mensagens::CodigoVerificacaoProprio(R, codigo);
  }
  TNotaFiscal* nota = mensagens::NumeroPositivo(fiscal::OnlyNumber(numeroRps)) ? notas.FindByRps(numeroRps) : nullptr;
  if (!nota || numero.empty()) return;
  nota->NFSe().Numero = numero;
  if (!codigo.empty()) nota->NFSe().CodigoVerificacao = codigo;
  auto& id = nota->NFSe().Prestador.IdentificacaoPrestador;
  if (!pk::trimBlanks(prestador.CpfCnpj).empty()) id.CpfCnpj = prestador.CpfCnpj;
  if (!pk::trimBlanks(prestador.InscricaoMunicipal).empty()) id.InscricaoMunicipal = prestador.InscricaoMunicipal;
}

TIdentificacao PrestadorDoPar(const fiscal::TFiscalXmlNode& chaveNFe, const fiscal::TFiscalXmlNode& chaveRps) {
  TIdentificacao p;
  for (const auto& chave : {chaveNFe, chaveRps})
    if (p.InscricaoMunicipal.empty() && chave) p.InscricaoMunicipal = TNFSeRClass::Texto(chave, "InscricaoPrestador");
  return p;
}

}  // namespace nfse
