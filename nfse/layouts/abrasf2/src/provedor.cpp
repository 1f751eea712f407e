// The ABRASF version 2 provider base: defaults, the emission in its four modes and the reply messages.
#include "nfse/abrasf2/provedor.h"

#include <algorithm>

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {

using fiscal::TFiscalXmlNode;
using fiscal::XmlEscape;
using mensagens::Elemento;

void TFiscalNFSeProviderABRASFv2::AjustarPadroes() {
  TFiscalNFSeProviderABRASF::AjustarPadroes();
  auto& g = FConfigGeral;
  g.ModoEnvio = meLoteSincrono;
  g.ConsultaPorFaixa = true;
  g.ConsultaPorFaixaPreencherNumNfseFinal = false;
  auto& s = g.ServicosDisponibilizados;
  s.EnviarLoteAssincrono = s.EnviarLoteSincrono = s.EnviarUnitario = s.ConsultarLote = s.ConsultarRps =
      s.ConsultarFaixaNfse = s.ConsultarServicoPrestado = s.ConsultarServicoTomado = s.CancelarNfse =
          s.SubstituirNfse = true;
  DefinirVersaoLayout(kNameSpaceABRASFv2, "2.00");
  FConfigWebServices.AtribVerLote = "versao";
  FConfigMsgDados.XmlRps.InfElemento = "InfDeclaracaoPrestacaoServico";
  FConfigMsgDados.XmlRps.DocElemento = "Rps";
  FConfigMsgDados.GerarNSLoteRps = false;
  OcorrenciasEscrita = {};
  AjusteEscrita = {};
}

std::unique_ptr<TNFSeWClass> TFiscalNFSeProviderABRASFv2::InstanciarEscritor(TNFSe& nfse) {
  return std::make_unique<TNFSeW_ABRASFv2>(*this, nfse);
}

std::unique_ptr<TNFSeRClass> TFiscalNFSeProviderABRASFv2::InstanciarLeitor(TNFSe& nfse) {
  return std::make_unique<TNFSeR_ABRASFv2>(*this, nfse);
}

std::string TFiscalNFSeProviderABRASFv2::IdentificacaoPrestador(const std::string& P2) const {
  const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
  return Elemento(P2, "CpfCnpj", MontarTagCpfCnpj(emit.CNPJ, P2)) + MontarTagInscMunicipal(emit.InscMun, P2);
}

// ------------------------------------------------------------------------------ reply messages

// A message is its code or its text: a code without text is one all the same.
bool TFiscalNFSeProviderABRASFv2::CodigoEhAlerta(const std::string& codigo, const std::string& mensagem) {
  return !(mensagem.empty() && codigo.empty()) && codigo.find("L000") != std::string::npos;
}

bool TFiscalNFSeProviderABRASFv2::CodigoEhErro(const std::string& codigo, const std::string& mensagem) {
  return !(mensagem.empty() && codigo.empty()) && codigo.find("L000") == std::string::npos;
}

void TFiscalNFSeProviderABRASFv2::LerListaMensagens(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R,
                                                    const std::string& tagLista, const std::string& tagItem) {
  // (The batch's own list is read below, whatever a caller names.)
  if (tagLista != "ListaMensagemRetornoLote") {
    TFiscalXmlNode lista = no.FindAnyNs(tagLista);
    if (!lista) lista = no.FindAnyNs("MensagemRetorno");
    LerMensagensDaLista(lista, R, {tagItem});
  }
  LerMensagensDoLote(no, R);
  if (TFiscalXmlNode alertas = no.FindAnyNs("ListaMensagemAlertaRetorno")) {
    auto itens = alertas.FindAllAnyNs(tagItem);
    if (itens.empty()) itens.push_back(alertas);
    for (const auto& item : itens) {
      const std::string mensagem = TNFSeRClass::Texto(item, "Mensagem"), codigo = TNFSeRClass::Texto(item, "Codigo");
      if (!mensagem.empty() || !codigo.empty())
        AdicionarEvento(R, false, codigo, mensagem, TNFSeRClass::Texto(item, "Correcao"));
    }
  }
}

void TFiscalNFSeProviderABRASFv2::LerMensagensDoLote(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R) {
  // The schema's items are MensagemRetorno (of its type tcMensagemRetornoLote); platforms also name them
  // after that type.
  LerMensagensDaLista(no.FindAnyNs("ListaMensagemRetornoLote"), R, {"MensagemRetorno", "MensagemRetornoLote"});
}

void TFiscalNFSeProviderABRASFv2::LerMensagensDaLista(const TFiscalXmlNode& lista, TNFSeWebserviceResponse& R,
                                                      const std::vector<std::string>& tagsItem) {
  if (!lista) return;
  std::vector<TFiscalXmlNode> itens;
  for (const auto& filho : lista.Childs())
    if (std::find(tagsItem.begin(), tagsItem.end(), filho.LocalName()) != tagsItem.end()) itens.push_back(filho);
  if (itens.empty()) itens.push_back(lista);
  for (const auto& item : itens) {
    const std::string codigo = TNFSeRClass::Texto(item, "Codigo");
    const std::string mensagem = TNFSeRClass::Texto(item, "Mensagem");
    // The platform's rule decides (the ABRASF one drops an item with neither code nor text).
    const std::string correcao = TNFSeRClass::Texto(item, "Correcao");
    // A batch's message names the RPS it is about.
    const std::string rps = TNFSeRClass::Texto(item.FindAnyNs("IdentificacaoRps"), "Numero");
    if (CodigoEhAlerta(codigo, mensagem)) {
      AdicionarEvento(R, false, codigo, mensagem, correcao);
      R.Alertas.Last().NumeroRps = rps;
    } else if (CodigoEhErro(codigo, mensagem)) {
      AdicionarEvento(R, true, codigo, mensagem, correcao);
      R.Erros.Last().NumeroRps = rps;
    }
  }
}

void TFiscalNFSeProviderABRASFv2::SemListaNfse(TNFSeWebserviceResponse& R) {
  if (R.Erros.Count() == 0) AdicionarErro(R, Cod202, Desc202);
}

// ------------------------------------------------------------------------------ emission

void TFiscalNFSeProviderABRASFv2::MontarEmissao(TNFSeEmiteResponse& R) {
  if (!ChecarQuantidadeRps(R)) return;
  TNFSeParamsResponse P;
  if (!MontarLote(R, P)) return;
  ComporMsgEmissao(R, P);
}

void TFiscalNFSeProviderABRASFv2::ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  if (R.ModoEnvio == meUnitario || R.ModoEnvio == meAutomatico) {
    R.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + P.Xml + "</" + P.Prefixo + P.TagEnvio + ">";
    return;
  }
  std::string emitente = IdentificacaoPrestador(P.Prefixo2);
  if (FConfigMsgDados.GerarPrestadorLoteRps) emitente = Elemento(P.Prefixo2, "Prestador", emitente);
  R.ArquivoEnvio = MensagemLote(R, P, emitente);
}

std::vector<TFiscalXmlNode> TFiscalNFSeProviderABRASFv2::LerRecepcao(const TFiscalXmlNode& raiz, TNFSeEmiteResponse& R,
                                                                     bool comNotas) {
  LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
  R.Data = TNFSeRClass::ObterFilho(raiz, "DataRecebimento", FpFormatoDataRecebimento).AsDateTime();
  R.Protocolo = TNFSeRClass::Texto(raiz, "Protocolo");
  return comNotas ? NotasDaLista(raiz, R) : std::vector<TFiscalXmlNode>();
}

std::vector<TFiscalXmlNode> TFiscalNFSeProviderABRASFv2::NotasDaLista(const TFiscalXmlNode& raiz,
                                                                      TNFSeWebserviceResponse& R) {
  TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
  if (!lista) {
    SemListaNfse(R);
    return {};
  }
  LerListaMensagens(lista, R, "ListaMensagemRetorno", "MensagemRetorno");
  auto comps = lista.FindAllAnyNs("CompNfse");
  if (comps.empty()) AdicionarErro(R, Cod203, Desc203);
  return comps;
}

void TFiscalNFSeProviderABRASFv2::LerRetornoEmissao(TNFSeEmiteResponse& R) {
  const bool comNotas = R.ModoEnvio == meLoteSincrono || R.ModoEnvio == meUnitario;
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    auto& notas = FAOwner->NotasFiscais();
    for (const auto& comp : LerRecepcao(raiz, R, comNotas)) {
      TFiscalXmlNode inf = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse");
      if (!inf) return;
      const std::string numero = TNFSeRClass::Texto(inf, "Numero");
      const std::string codigo = TNFSeRClass::Texto(inf, "CodigoVerificacao");
      R.NumeroNota = numero;
      R.CodigoVerificacao = codigo;
      R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", fiscal::tcDatHor).AsDateTime();
      TFiscalXmlNode decl = inf.FindAnyNs("DeclaracaoPrestacaoServico");
      if (!decl) decl = inf.FindAnyNs("Rps");
      TFiscalXmlNode infDecl = decl.FindAnyNs("InfDeclaracaoPrestacaoServico");
      if (!infDecl) return;
      std::string numRps, serieRps;
      if (TFiscalXmlNode rps = infDecl.FindAnyNs("Rps")) {
        TFiscalXmlNode id = rps.FindAnyNs("IdentificacaoRps");
        if (!id) return;
        numRps = TNFSeRClass::Texto(id, "Numero");
        serieRps = TNFSeRClass::Texto(id, "Serie");
      }
      auto& resumo = R.Resumos.New();
      resumo.NumeroNota = numero;
      resumo.CodigoVerificacao = codigo;
      resumo.NumeroRps = numRps;
      resumo.SerieRps = serieRps;
      TNotaFiscal* nota = numRps.empty() ? notas.FindByNFSe(numero) : notas.FindByRps(numRps);
      nota = AnexarXmlNfse(nota, comp.OuterXml());
      if (nota) {
        GravarXmlNfse(*nota);
        resumo.NomeArq = nota->NomeArq;
      }
    }
  });
  // Success is a reply without errors that brings what the mode expects: the NFS-e of the synchronous
  // and unit modes, the protocol of the asynchronous batch.
  bool esperado = true;
  if (comNotas) esperado = !R.NumeroNota.empty();
  if (R.ModoEnvio == meLoteAssincrono) esperado = !R.Protocolo.empty();
  R.Sucesso = R.Erros.Count() == 0 && esperado;
}

}  // namespace nfse
