#include "nfse/abrasf1/provedor.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {

using fiscal::TFiscalXmlNode;
using fiscal::XmlEscape;
using mensagens::Elemento;

void TFiscalNFSeProviderABRASFv1::AjustarPadroes() {
  TFiscalNFSeProviderABRASF::AjustarPadroes();
  auto& g = FConfigGeral;
  g.ModoEnvio = meLoteAssincrono;
  g.ConsultaSitLote = true;
  g.ConsultaPorFaixa = false;
  auto& s = g.ServicosDisponibilizados;
  s.EnviarLoteAssincrono = s.ConsultarSituacao = s.ConsultarLote = s.ConsultarRps = s.ConsultarNfse =
      s.CancelarNfse = true;
  DefinirVersaoLayout(kNameSpaceABRASFv1, "1.00");
  OcorrenciasEscrita = {};
  AjusteEscrita = {};
}

std::unique_ptr<TNFSeWClass> TFiscalNFSeProviderABRASFv1::InstanciarEscritor(TNFSe& nfse) {
  return std::make_unique<TNFSeW_ABRASFv1>(*this, nfse);
}

std::unique_ptr<TNFSeRClass> TFiscalNFSeProviderABRASFv1::InstanciarLeitor(TNFSe& nfse) {
  return std::make_unique<TNFSeR_ABRASFv1>(*this, nfse);
}

std::string TFiscalNFSeProviderABRASFv1::IdentificacaoPrestador(const std::string& P2) const {
  const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
  return Elemento(P2, "Cnpj", fiscal::OnlyNumber(emit.CNPJ)) + MontarTagInscMunicipal(emit.InscMun, P2);
}

// ------------------------------------------------------------------------------ reply lists

void TFiscalNFSeProviderABRASFv1::LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R,
                                                    const std::string& tagItem, const std::string& tagLista) {
  TFiscalXmlNode lista = raiz.FindAnyNs(tagLista);
  if (!lista) lista = raiz.FindAnyNs("ListaMensagemRetornoLote");
  if (!lista) lista = raiz.FindAnyNs("Listamensagemretorno");
  if (!lista) lista = raiz;
  auto itens = lista.FindAllAnyNs(tagItem);
  if (itens.empty()) itens = lista.FindAllAnyNs("tcMensagemRetorno");
  for (const auto& item : itens) {
    // A code without text is a message all the same.
    const std::string mensagem = TNFSeRClass::Texto(item, "Mensagem"), codigo = TNFSeRClass::Texto(item, "Codigo");
    if (mensagem.empty() && codigo.empty()) continue;
    AdicionarEvento(R, true, codigo, mensagem, TNFSeRClass::Texto(item, "Correcao"));
    // A batch's message names the RPS it is about.
    R.Erros.Last().NumeroRps = TNFSeRClass::Texto(item.FindAnyNs("IdentificacaoRps"), "Numero");
  }
}

bool TFiscalNFSeProviderABRASFv1::RegistrarNotaRetornada(const TFiscalXmlNode& nfse, const TFiscalXmlNode& comp,
                                                         TNFSeWebserviceResponse& R) {
  TFiscalXmlNode inf = nfse ? nfse.FindAnyNs("InfNfse") : TFiscalXmlNode();
  if (!inf) return false;
  TFiscalXmlNode idRps = inf.FindAnyNs("IdentificacaoRps");
  RegistrarNfse(R, comp, TNFSeRClass::Texto(inf, "Numero"), TNFSeRClass::Texto(inf, "CodigoVerificacao"),
                TNFSeRClass::Texto(idRps, "Numero"), TNFSeRClass::Texto(idRps, "Serie"), 0);
  mensagens::CodigoVerificacaoProprio(R, R.CodigoVerificacao);
  return true;
}

void TFiscalNFSeProviderABRASFv1::LerConfirmacaoCancelamento(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R) {
  TFiscalXmlNode canc = no.FindAnyNs("NfseCancelamento");
  if (!canc) return;
  TFiscalXmlNode conf = canc.FindAnyNs("Confirmacao");
  if (!conf) conf = no.FindAnyNs("ConfirmacaoCancelamento");
  if (!conf) return;
  auto data = [&](const TFiscalXmlNode& n, const char* tag) {
    return TNFSeRClass::ObterFilho(n, tag, FpFormatoDataHora).AsDateTime();
  };
  R.DataCanc = data(conf.FindAnyNs("InfConfirmacaoCancelamento"), "DataHora");
  for (const auto& onde : {conf, no}) {
    if (R.DataCanc == 0) R.DataCanc = data(onde, "DataHoraCancelamento");
    if (R.DataCanc == 0) R.DataCanc = data(onde, "DataHora");
  }
  R.DescSituacao = R.DataCanc > 0 ? "Nota Cancelada" : "";
}

// ------------------------------------------------------------------------------ emission

void TFiscalNFSeProviderABRASFv1::MontarEmissao(TNFSeEmiteResponse& R) {
  if (R.ModoEnvio == meLoteSincrono || R.ModoEnvio == meUnitario || R.ModoEnvio == meTeste)
    AdicionarErro(R, Cod001, Desc001);
  ChecarQuantidadeRps(R, true);
  if (R.Erros.Count() > 0) return;
  TNFSeParamsResponse P;
  if (!MontarLote(R, P)) return;
  ComporMsgEmissao(R, P);
}

void TFiscalNFSeProviderABRASFv1::ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  if (R.ModoEnvio != meLoteAssincrono) {
    R.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + P.Xml + "</" + P.Prefixo + P.TagEnvio + ">";
    return;
  }
  R.ArquivoEnvio = MensagemLote(R, P, IdentificacaoPrestador(P.Prefixo2));
}

void TFiscalNFSeProviderABRASFv1::LerRetornoEmissao(TNFSeEmiteResponse& R) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
    R.Data = TNFSeRClass::ObterFilho(raiz, "DataRecebimento", FpFormatoDataRecebimento).AsDateTime();
    R.Protocolo = TNFSeRClass::Texto(raiz, "Protocolo");
  });
  // An asynchronous batch is received when the platform gives its protocol (and no error).
  R.Sucesso = R.Erros.Count() == 0 && !R.Protocolo.empty();
}

// ------------------------------------------------------------------------------ unit emission

void TFiscalNFSeProviderABRASFv1::MontarEmissaoUnitaria(TNFSeEmiteResponse& R, bool comLoteRps) {
  ChecarQuantidadeRps(R);
  if (R.Erros.Count() > 0) return;
  TNFSeParamsResponse P;
  if (!MontarLote(R, P)) return;
  const std::string& ns = FConfigMsgDados.GerarNFSe.xmlns;
  const std::string atributo = ns.empty() ? std::string() : " xmlns=\"" + XmlEscape(ns) + "\"";
  if (!comLoteRps) {
    R.ArquivoEnvio = "<GerarNfseEnvio" + atributo + ">" + P.Xml + "</GerarNfseEnvio>";
    return;
  }
  P.TagEnvio = "GerarNfseEnvio";
  P.Prefixo = P.Prefixo2 = "";
  P.NameSpace = atributo;
  P.NameSpace2 = FConfigMsgDados.GerarNSLoteRps ? atributo : "";
  P.IdAttr = FConfigAssinar.IncluirURI ? AtributoIdLote(R.NumeroLote) : "";
  R.ArquivoEnvio = MensagemLote(R, P, IdentificacaoPrestador(""));
}

void TFiscalNFSeProviderABRASFv1::LerRetornoEmissaoUnitaria(TNFSeEmiteResponse& R, bool codigoVerificacao) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
    // A batch's list beside the reply's own (alone, the reading above has taken it already).
    if (raiz.FindAnyNs("ListaMensagemRetorno") && raiz.FindAnyNs("ListaMensagemRetornoLote"))
      LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetornoLote");
    R.Data = TNFSeRClass::ObterFilho(raiz, "DataRecebimento", FpFormatoDataRecebimento).AsDateTime();
    R.Protocolo = TNFSeRClass::Texto(raiz, "Protocolo");
    // The NFS-e in ListaNfse, or straight under the root (the schema of some platforms puts it there).
    TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
    auto comps = (lista ? lista : raiz).FindAllAnyNs("CompNfse");
    if (!lista && comps.empty()) return AdicionarErro(R, Cod202, Desc202);
    if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
    for (const auto& comp : comps) {
      TFiscalXmlNode nfse = comp.FindAnyNs("Nfse");
      TFiscalXmlNode numero = nfse.FindAnyNs("InfNfse").FindAnyNs("IdentificacaoRps").FindAnyNs("Numero");
      if (!numero)
        return AdicionarErro(R, Cod999, std::string(Desc999) + "NFS-e retornada sem o número do RPS (IdentificacaoRps).");
      RegistrarNotaRetornada(nfse, comp, R);
    }
    if (codigoVerificacao && !TNFSeRClass::Texto(raiz, "CodigoVerificacao").empty())
      R.CodigoVerificacao = TNFSeRClass::Texto(raiz, "CodigoVerificacao");
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
}

// ------------------------------------------------------------------------------ batch situation and batch

void TFiscalNFSeProviderABRASFv1::MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
  TNFSeParamsResponse P;
  MontarNameSpaces(FConfigMsgDados.ConsultarSituacao, FConfigMsgDados.ConsultarSituacao.xmlns, P.NameSpace,
                   P.Prefixo, P.Prefixo2);
  P.TagEnvio = "ConsultarSituacaoLoteRpsEnvio";
  ComporMsgConsultaSituacao(R, P);
}

void TFiscalNFSeProviderABRASFv1::ComporMsgConsultaSituacao(TNFSeConsultaSituacaoResponse& R,
                                                           TNFSeParamsResponse& P) {
  const std::string& p = P.Prefixo;
  R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + Elemento(p, "Prestador", IdentificacaoPrestador(P.Prefixo2)) +
                   Elemento(p, "Protocolo", XmlEscape(R.Protocolo)) + "</" + p + P.TagEnvio + ">";
}

void TFiscalNFSeProviderABRASFv1::LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
    R.NumeroLote = TNFSeRClass::Texto(raiz, "NumeroLote");
    // The situation the document states (an error of the query states none: it is no verdict on the
    // batch).
    R.Situacao = TNFSeRClass::Texto(raiz, "Situacao");
    if (!R.Situacao.empty()) R.DescSituacao = DescricaoSituacaoLote(R.Situacao);
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.Situacao.empty();
}

void TFiscalNFSeProviderABRASFv1::MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
  TNFSeParamsResponse P;
  MontarNameSpaces(FConfigMsgDados.ConsultarLote, FConfigMsgDados.ConsultarLote.xmlns, P.NameSpace, P.Prefixo,
                   P.Prefixo2);
  P.TagEnvio = "ConsultarLoteRpsEnvio";
  ComporMsgConsultaLoteRps(R, P);
}

void TFiscalNFSeProviderABRASFv1::ComporMsgConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R, TNFSeParamsResponse& P) {
  const std::string& p = P.Prefixo;
  R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + Elemento(p, "Prestador", IdentificacaoPrestador(P.Prefixo2)) +
                   Elemento(p, "Protocolo", XmlEscape(R.Protocolo)) + "</" + p + P.TagEnvio + ">";
}

std::vector<TFiscalXmlNode> TFiscalNFSeProviderABRASFv1::NotasDaLista(const TFiscalXmlNode& lista) {
  auto comps = lista.FindAllAnyNs("CompNfse");
  if (comps.empty()) comps = lista.FindAllAnyNs("ComplNfse");
  std::vector<TFiscalXmlNode> notas;
  for (const auto& c : comps) {
    auto internas = c.FindAllAnyNs("tcCompNfse");
    if (internas.empty())
      notas.push_back(c);
    else
      notas.insert(notas.end(), internas.begin(), internas.end());
  }
  return notas;
}

void TFiscalNFSeProviderABRASFv1::LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    // The batch's situation where the reply states it (its errors alone state none).
    R.Situacao = TNFSeRClass::Texto(raiz, "SituacaoLoteRps");
    LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
    // The NFS-e listed beside the platform's errors are read all the same: the confirmation rule leaves
    // such a note in doubt rather than refusing its RPS (errors alone list nothing, and lack nothing).
    const bool erros = R.Erros.Count() > 0;
    TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
    if (!lista) {
      if (!erros) AdicionarErro(R, Cod202, Desc202);
      return;
    }
    auto notas = NotasDaLista(lista);
    if (notas.empty()) {
      if (!erros) AdicionarErro(R, Cod203, Desc203);
      return;
    }
    for (const auto& comp : notas) {
      if (!RegistrarNotaRetornada(comp.FindAnyNs("Nfse"), comp, R)) return AdicionarErro(R, Cod203, Desc203);
      if (!erros) R.Situacao = "4";
    }
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
}

// ------------------------------------------------------------------------------ NFS-e by RPS

void TFiscalNFSeProviderABRASFv1::LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
    if (R.Erros.Count() > 0) return;
    // The invoices as children of the root, or (as several platforms answer) inside ListaNfse.
    std::vector<TFiscalXmlNode> comps;
    for (const TFiscalXmlNode& onde : {raiz, raiz.FindAnyNs("ListaNfse")}) {
      comps = onde.FindAllAnyNs("CompNfse");
      if (comps.empty()) comps = onde.FindAllAnyNs("ComplNfse");
      if (!comps.empty()) break;
    }
    if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
    for (const auto& comp : mensagens::NotasDoRps(comps)) {
      mensagens::LimparEstadoDaNota(R);
      LerNotaPorRps(comp, R);
    }
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
}

bool TFiscalNFSeProviderABRASFv1::LerNotaPorRps(const TFiscalXmlNode& comp, TNFSeConsultaNFSeporRpsResponse& R) {
  TFiscalXmlNode interna = comp.FindAnyNs("tcCompNfse");
  TFiscalXmlNode base = interna ? interna : comp;
  LerConfirmacaoCancelamento(base, R);
  TFiscalXmlNode inf = base.FindAnyNs("Nfse").FindAnyNs("InfNfse");
  if (!inf) return false;
  R.idNota = inf.GetAttribute("Id");
  R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
  R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
  mensagens::CodigoVerificacaoProprio(R, R.CodigoVerificacao);
  R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", FpFormatoDataEmissao).AsDateTime();
  TNotaFiscal* nota = AnexarXmlNfse(FAOwner->NotasFiscais().FindByNFSe(R.NumeroNota), comp.OuterXml());
  if (nota) GravarXmlNfse(*nota);
  return true;
}

// ------------------------------------------------------------------------------ NFS-e query

void TFiscalNFSeProviderABRASFv1::AssinarMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  if (R.Metodo == tmConsultarNFSe) return AssinarMensagem(R, FConfigAssinar.ConsultarNFSe, FConfigMsgDados.ConsultarNFSe);
  TFiscalNFSeProviderABRASF::AssinarMsgConsultaNFSe(R);
}

void TFiscalNFSeProviderABRASFv1::MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  const auto& inf = *R.InfConsultaNFSe;
  switch (inf.tpConsulta) {
    case tcPorFaixa: R.Metodo = tmConsultarNFSePorFaixa; break;
    case tcServicoPrestado: R.Metodo = tmConsultarNFSeServicoPrestado; break;
    case tcServicoTomado: R.Metodo = tmConsultarNFSeServicoTomado; break;
    case tcPorChave: R.Metodo = tmConsultarNFSePorChave; break;
    default: R.Metodo = tmConsultarNFSe; break;
  }
  if (inf.tpConsulta != tcPorNumero && inf.tpConsulta != tcPorPeriodo) return AdicionarErro(R, Cod001, Desc001);
  TNFSeParamsResponse P = ParametrosMensagem(FConfigMsgDados.ConsultarNFSe);
  const std::string& p = P.Prefixo;
  const std::string& p2 = P.Prefixo2;
  const std::string numero = fiscal::OnlyNumber(inf.NumeroIniNFSe);
  if (!numero.empty()) P.Xml += Elemento(p, "NumeroNfse", numero);
  if (inf.DataInicial > 0 && inf.DataFinal > 0)
    P.Xml += Elemento(p, "PeriodoEmissao",
                      Elemento(p, "DataInicial", fiscal::FormatDateTime("yyyy-mm-dd", inf.DataInicial)) +
                          Elemento(p, "DataFinal", fiscal::FormatDateTime("yyyy-mm-dd", inf.DataFinal)));
  if (!inf.CNPJTomador.empty())
    P.Xml += Elemento(p, "Tomador",
                      Elemento(p2, "CpfCnpj", MontarTagCpfCnpj(inf.CNPJTomador, p2)) +
                          (inf.IMTomador.empty() ? std::string() : Elemento(p2, "InscricaoMunicipal", XmlEscape(inf.IMTomador))));
  if (!inf.CNPJInter.empty())
    P.Xml += Elemento(p, "IntermediarioServico",
                      (inf.RazaoInter.empty() ? std::string() : Elemento(p2, "RazaoSocial", XmlEscape(inf.RazaoInter))) +
                          Elemento(p2, "CpfCnpj", MontarTagCpfCnpj(inf.CNPJInter, p2)) +
                          (inf.IMInter.empty() ? std::string() : Elemento(p2, "InscricaoMunicipal", XmlEscape(inf.IMInter))));
  ComporMsgConsultaNFSe(R, P);
}

void TFiscalNFSeProviderABRASFv1::ComporMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) {
  const std::string& p = P.Prefixo;
  R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + Elemento(p, "Prestador", IdentificacaoPrestador(P.Prefixo2)) +
                   P.Xml + "</" + p + P.TagEnvio + ">";
}

void TFiscalNFSeProviderABRASFv1::LerRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  FAOwner->NotasFiscais().Clear();
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
    TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
    if (!lista) return AdicionarErro(R, Cod202, Desc202);
    auto notas = NotasDaLista(lista);
    if (notas.empty()) return AdicionarErro(R, Cod203, Desc203);
    for (const auto& comp : notas) {
      if (!RegistrarNotaConsultada(comp.FindAnyNs("Nfse"), comp, R)) return AdicionarErro(R, Cod203, Desc203);
      R.Situacao = "4";
    }
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
}

// ------------------------------------------------------------------------------ cancellation

void TFiscalNFSeProviderABRASFv1::MontarCancelamento(TNFSeCancelaNFSeResponse& R) {
  const auto& inf = *R.InfCancelamento;
  if (inf.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
  if (inf.CodCancelamento.empty()) return AdicionarErro(R, Cod109, Desc109);
  const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
  TNFSeParamsResponse P;
  P.IdAttr = AtributoIdCancelamento(fiscal::OnlyNumber(emit.CNPJ), fiscal::OnlyNumber(emit.InscMun), inf.NumeroNFSe);
  const auto& E = FConfigMsgDados.CancelarNFSe;
  MontarNameSpaces(E, E.xmlns, P.NameSpace, P.Prefixo, P.Prefixo2);
  if (FConfigGeral.CancPreencherMotivo) {
    if (inf.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    P.Motivo = Elemento(P.Prefixo2, "MotivoCancelamento", XmlEscape(pk::trimBlanks(inf.MotCancelamento)));
  }
  P.TagEnvio = "CancelarNfseEnvio";
  ComporMsgCancelamento(R, P);
}

void TFiscalNFSeProviderABRASFv1::ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const std::string& p = P.Prefixo;
  const std::string& p2 = P.Prefixo2;
  const auto& inf = *R.InfCancelamento;
  const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
  const std::string identificacao =
      Elemento(p2, "IdentificacaoNfse",
               Elemento(p2, "Numero", XmlEscape(inf.NumeroNFSe)) + Elemento(p2, "Cnpj", fiscal::OnlyNumber(emit.CNPJ)) +
                   MontarTagInscMunicipal(emit.InscMun, p2) + Elemento(p2, "CodigoMunicipio", XmlEscape(FConfigGeral.CodIBGE)));
  R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + "><" + p + "Pedido><" + p2 + "InfPedidoCancelamento" + P.IdAttr +
                   ">" + identificacao + Elemento(p2, "CodigoCancelamento", XmlEscape(inf.CodCancelamento)) + P.Motivo +
                   "</" + p2 + "InfPedidoCancelamento></" + p + "Pedido></" + p + P.TagEnvio + ">";
}

void TFiscalNFSeProviderABRASFv1::LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "MensagemRetorno", "ListaMensagemRetorno");
    TFiscalXmlNode canc = raiz.FindAnyNs("Cancelamento");
    if (!canc) canc = raiz.FindAnyNs("RetCancelamento");
    if (!canc) return AdicionarErro(R, Cod209, Desc209);
    if (TFiscalXmlNode interno = canc.FindAnyNs("NfseCancelamento")) canc = interno;
    TFiscalXmlNode conf = canc.FindAnyNs("Confirmacao");
    if (!conf) return AdicionarErro(R, Cod204, Desc204);
    auto& ret = *R.RetCancelamento;
    ret.DataHora = TNFSeRClass::ObterFilho(conf, "DataHoraCancelamento", FpFormatoDataHora).AsDateTime();
    if (ret.DataHora == 0) ret.DataHora = TNFSeRClass::ObterFilho(conf, "DataHora", FpFormatoDataHora).AsDateTime();
    const std::string atributo = FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID";
    TFiscalXmlNode pedido = conf.FindAnyNs("Pedido").FindAnyNs("InfPedidoCancelamento");
    if (!pedido) return;
    ret.Pedido.InfID.ID = pedido.GetAttribute(atributo);
    ret.Pedido.CodigoCancelamento = TNFSeRClass::Texto(pedido, "CodigoCancelamento");
    TFiscalXmlNode id = pedido.FindAnyNs("IdentificacaoNfse");
    if (!id) return;
    LerIdentificacaoNfse(id, ret.Pedido.IdentificacaoNfse, false);
    if (TFiscalXmlNode infConf = conf.FindAnyNs("InfConfirmacaoCancelamento")) {
      ret.Sucesso = TNFSeRClass::Texto(infConf, "Sucesso");
      ret.DataHora = TNFSeRClass::ObterFilho(infConf, "DataHora", FpFormatoDataHora).AsDateTime();
    }
  });
  // The reply steps above add an error when the confirmation is missing.
  R.Sucesso = R.Erros.Count() == 0;
}

}  // namespace nfse
