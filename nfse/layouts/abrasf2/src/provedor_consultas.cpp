// The ABRASF version 2 provider base: queries, cancellation, substitution and the services the layout
// does not offer.
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/abrasf2/provedor.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {

using fiscal::TFiscalXmlNode;
using fiscal::XmlEscape;
using mensagens::Elemento;

namespace {

std::string Data(fiscal::TDateTime d) { return fiscal::FormatDateTime("yyyy-mm-dd", d); }

}  // namespace

// ------------------------------------------------------------------------------ returned NFS-e

bool TFiscalNFSeProviderABRASFv2::RegistrarNota(const TFiscalXmlNode& nfse, const TFiscalXmlNode& comp,
                                                TNFSeWebserviceResponse& R, fiscal::TFiscalTipoCampo formatoData) {
  TFiscalXmlNode inf = nfse.FindAnyNs("InfNfse");
  if (!inf) return false;
  const std::string numero = TNFSeRClass::Texto(inf, "Numero");
  const std::string codigo = TNFSeRClass::Texto(inf, "CodigoVerificacao");
  const fiscal::TDateTime data = TNFSeRClass::ObterFilho(inf, "DataEmissao", formatoData).AsDateTime();
  TFiscalXmlNode decl = inf.FindAnyNs("DeclaracaoPrestacaoServico");
  if (!decl) decl = inf.FindAnyNs("Rps");
  TFiscalXmlNode infDecl = decl.FindAnyNs("InfDeclaracaoPrestacaoServico");
  if (!infDecl) return false;
  TFiscalXmlNode idRps = infDecl.FindAnyNs("Rps").FindAnyNs("IdentificacaoRps");
  RegistrarNfse(R, comp, numero, codigo, TNFSeRClass::Texto(idRps, "Numero"), TNFSeRClass::Texto(idRps, "Serie"), data);
  return true;
}

bool TFiscalNFSeProviderABRASFv2::RegistrarNotaRetornada(const TFiscalXmlNode& nfse, const TFiscalXmlNode& comp,
                                                         TNFSeWebserviceResponse& R) {
  const bool ok = RegistrarNota(nfse, comp, R, FpFormatoDataEmissao);
  // The batch query's response keeps the verification code in a field of its own.
  if (ok) mensagens::CodigoVerificacaoProprio(R, R.CodigoVerificacao);
  return ok;
}

bool TFiscalNFSeProviderABRASFv2::RegistrarNotaConsultada(const TFiscalXmlNode& nfse, const TFiscalXmlNode& comp,
                                                          TNFSeWebserviceResponse& R) {
  return RegistrarNota(nfse, comp, R, fiscal::tcDatHor);
}

// ------------------------------------------------------------------------------ batch query

void TFiscalNFSeProviderABRASFv2::MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
  TNFSeParamsResponse P = ParametrosMensagem(FConfigMsgDados.ConsultarLote);
  ComporMsgConsultaLoteRps(R, P);
}

void TFiscalNFSeProviderABRASFv2::ComporMsgConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R, TNFSeParamsResponse& P) {
  const std::string& p = P.Prefixo;
  R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + Elemento(p, "Prestador", IdentificacaoPrestador(P.Prefixo2)) +
                   Elemento(p, "Protocolo", XmlEscape(R.Protocolo)) +
                   (FConfigMsgDados.UsarNumLoteConsLote ? Elemento(p, "NumeroLote", XmlEscape(R.NumeroLote)) : "") +
                   "</" + p + P.TagEnvio + ">";
}

void TFiscalNFSeProviderABRASFv2::LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    R.Situacao = TNFSeRClass::Texto(raiz, "Situacao");
    if (R.Situacao.empty()) R.Situacao = TNFSeRClass::Texto(raiz, "SituacaoLoteRps");
    for (const auto& comp : NotasDaLista(raiz, R)) {
      TFiscalXmlNode nfse = comp.FindAnyNs("Nfse");
      if (!nfse || !RegistrarNotaRetornada(nfse, comp, R)) return AdicionarErro(R, Cod203, Desc203);
      R.Situacao = "4";
    }
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
}

// ------------------------------------------------------------------------------ query by RPS

void TFiscalNFSeProviderABRASFv2::LerCancelamentoDaNota(const TFiscalXmlNode& comp, TNFSeWebserviceResponse& R) {
  TFiscalXmlNode canc = comp.FindAnyNs("NfseCancelamento");
  if (!canc) return;
  TFiscalXmlNode conf = canc.FindAnyNs("Confirmacao");
  if (!conf) conf = canc.FindAnyNs("ConfirmacaoCancelamento");
  R.DataCanc = TNFSeRClass::ObterFilho(conf, "DataHora", FpFormatoDataHora).AsDateTime();
  R.DescSituacao = R.DataCanc > 0 ? "Nota Cancelada" : "";
}

void TFiscalNFSeProviderABRASFv2::LerRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
    const auto comps = mensagens::NotasDoRps((lista ? lista : raiz).FindAllAnyNs("CompNfse"));
    if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
    for (const auto& comp : comps) {
      mensagens::LimparEstadoDaNota(R);
      LerCancelamentoDaNota(comp, R);
      if (TFiscalXmlNode subst = comp.FindAnyNs("NfseSubstituicao").FindAnyNs("SubstituicaoNfse")) {
        R.NumNotaSubstituidora = TNFSeRClass::Texto(subst, "NfseSubstituidora");
        if (!R.NumNotaSubstituidora.empty()) R.DescSituacao = "Nota Substituida";
      }
      TFiscalXmlNode nfse = comp.FindAnyNs("Nfse");
      if (!nfse) return AdicionarErro(R, Cod203, Desc203);
      TFiscalXmlNode inf = nfse.FindAnyNs("InfNfse");
      if (!inf) continue;
      R.NumeroNota = TNFSeRClass::Texto(inf, "Numero");
      R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
      R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", FpFormatoDataEmissao).AsDateTime();
      auto& notas = FAOwner->NotasFiscais();
      TNotaFiscal* nota = notas.FindByNFSe(R.NumeroNota);
      if (!nota) {
        // The RPS in the declaration, or (as some platforms write it) directly in InfNfse.
        TFiscalXmlNode decl = inf.FindAnyNs("DeclaracaoPrestacaoServico");
        if (!decl) decl = inf.FindAnyNs("Rps");
        TFiscalXmlNode infDecl = decl.FindAnyNs("InfDeclaracaoPrestacaoServico");
        TFiscalXmlNode id = infDecl ? infDecl.FindAnyNs("Rps").FindAnyNs("IdentificacaoRps") : inf.FindAnyNs("IdentificacaoRps");
        if (id) nota = notas.FindByRps(TNFSeRClass::Texto(id, "Numero"));
      }
      nota = AnexarXmlNfse(nota, comp.OuterXml());
      if (nota) GravarXmlNfse(*nota);
    }
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
}

// ------------------------------------------------------------------------------ NFS-e query

void TFiscalNFSeProviderABRASFv2::MontarConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe->tpConsulta) {
    case tcPorNumero:
    case tcPorFaixa:
    case tcPorPeriodo: return MontarConsultaNFSePorFaixa(R);
    case tcServicoPrestado: return MontarConsultaNFSeServicoPrestado(R);
    case tcServicoTomado: return MontarConsultaNFSeServicoTomado(R);
    case tcPorChave:
      R.Metodo = tmConsultarNFSePorChave;
      return AdicionarErro(R, Cod001, Desc001);
    case tcPorCodigoVerificacao:
      R.Metodo = tmConsultarNFSe;
      return AdicionarErro(R, Cod001, Desc001);
  }
}

void TFiscalNFSeProviderABRASFv2::ComporMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) {
  switch (R.InfConsultaNFSe->tpConsulta) {
    case tcPorFaixa:
    case tcPorPeriodo: return ComporMsgConsultaNFSePorFaixa(R, P);
    case tcServicoPrestado: return ComporMsgConsultaNFSeServicoPrestado(R, P);
    case tcServicoTomado: return ComporMsgConsultaNFSeServicoTomado(R, P);
    default: return AdicionarErro(R, Cod001, Desc001);
  }
}

void TFiscalNFSeProviderABRASFv2::AssinarMsgConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe->tpConsulta) {
    case tcPorNumero:
    case tcPorFaixa:
    case tcPorPeriodo: return AssinarMsgConsultaNFSePorFaixa(R);
    case tcServicoPrestado: return AssinarMsgConsultaNFSeServicoPrestado(R);
    case tcServicoTomado: return AssinarMsgConsultaNFSeServicoTomado(R);
    default: return;
  }
}

void TFiscalNFSeProviderABRASFv2::LerRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& R) {
  switch (R.InfConsultaNFSe->tpConsulta) {
    case tcPorNumero:
    case tcPorFaixa:
    case tcPorPeriodo: return LerRetornoConsultaNFSePorFaixa(R);
    case tcServicoPrestado: return LerRetornoConsultaNFSeServicoPrestado(R);
    case tcServicoTomado: return LerRetornoConsultaNFSeServicoTomado(R);
    default: return;
  }
}

TNFSeParamsResponse TFiscalNFSeProviderABRASFv2::ParametrosVariante(TNFSeConsultaNFSeResponse& R,
                                                                    const TDocElement& elemento, TMetodo metodo) {
  TNFSeParamsResponse P;
  MontarNameSpaces(elemento, elemento.xmlns, P.NameSpace, P.Prefixo, P.Prefixo2);
  R.Metodo = metodo;
  return P;
}

std::string TFiscalNFSeProviderABRASFv2::MensagemVariante(const TNFSeConsultaNFSeResponse& R,
                                                          const TNFSeParamsResponse& P, const std::string& raiz,
                                                          const std::string& emissor) const {
  const std::string& p = P.Prefixo;
  return "<" + p + raiz + P.NameSpace + ">" + Elemento(p, emissor, IdentificacaoPrestador(P.Prefixo2)) + P.Xml +
         Elemento(p, "Pagina", std::to_string(R.InfConsultaNFSe->Pagina)) + "</" + p + raiz + ">";
}

void TFiscalNFSeProviderABRASFv2::AssinarVariante(TNFSeConsultaNFSeResponse& R, bool assinar,
                                                  const TDocElement& elemento) {
  AssinarMensagem(R, assinar, elemento);
}

void TFiscalNFSeProviderABRASFv2::LerRetornoListaNFSe(TNFSeConsultaNFSeResponse& R, bool listaObrigatoria) {
  FAOwner->NotasFiscais().Clear();
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfse");
    if (!lista) {
      if (listaObrigatoria) return SemListaNfse(R);
      lista = raiz;
    } else {
      LerListaMensagens(lista, R, "ListaMensagemRetorno", "MensagemRetorno");
    }
    auto comps = lista.FindAllAnyNs("CompNfse");
    if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
    for (const auto& comp : comps) {
      TFiscalXmlNode nfse = comp.FindAnyNs("Nfse");
      if (!nfse) return;
      if (!RegistrarNotaConsultada(nfse, comp, R)) return AdicionarErro(R, Cod203, Desc203);
    }
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.NumeroNota.empty();
}

// Range (also by number and by period: only the numbers are sent).
void TFiscalNFSeProviderABRASFv2::MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) {
  TNFSeParamsResponse P = ParametrosVariante(R, FConfigMsgDados.ConsultarNFSePorFaixa, tmConsultarNFSePorFaixa);
  const auto& inf = *R.InfConsultaNFSe;
  const std::string ini = fiscal::OnlyNumber(inf.NumeroIniNFSe), fim = fiscal::OnlyNumber(inf.NumeroFinNFSe);
  std::string faixa = Elemento(P.Prefixo2, "NumeroNfseInicial", ini);
  if (ini != fim || FConfigGeral.ConsultaPorFaixaPreencherNumNfseFinal)
    faixa += Elemento(P.Prefixo2, "NumeroNfseFinal", fim);
  P.Xml = Elemento(P.Prefixo, "Faixa", faixa);
  ComporMsgConsultaNFSePorFaixa(R, P);
}

void TFiscalNFSeProviderABRASFv2::ComporMsgConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio = MensagemVariante(R, P, "ConsultarNfseFaixaEnvio", "Prestador");
}

void TFiscalNFSeProviderABRASFv2::AssinarMsgConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) {
  AssinarVariante(R, FConfigAssinar.ConsultarNFSePorFaixa, FConfigMsgDados.ConsultarNFSePorFaixa);
}

void TFiscalNFSeProviderABRASFv2::LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) {
  LerRetornoListaNFSe(R, true);
}

std::string TFiscalNFSeProviderABRASFv2::FiltrosServico(const TInfConsultaNFSe& inf, const std::string& p,
                                                        const std::string& p2, bool tomado) {
  auto pessoa = [&](const std::string& cnpj, const std::string& im) {
    return Elemento(p2, "CpfCnpj", MontarTagCpfCnpj(cnpj, p2)) + MontarTagInscMunicipal(im, p2);
  };
  std::string xml;
  const std::string numero = fiscal::OnlyNumber(inf.NumeroIniNFSe);
  if (!numero.empty()) xml += Elemento(p, "NumeroNfse", numero);
  if (inf.DataInicial > 0 && inf.DataFinal > 0)
    xml += Elemento(p, "PeriodoEmissao",
                    Elemento(p2, "DataInicial", Data(inf.DataInicial)) + Elemento(p2, "DataFinal", Data(inf.DataFinal)));
  if (tomado && !inf.CNPJPrestador.empty()) xml += Elemento(p, "Prestador", pessoa(inf.CNPJPrestador, inf.IMPrestador));
  if (!inf.CNPJTomador.empty()) xml += Elemento(p, "Tomador", pessoa(inf.CNPJTomador, inf.IMTomador));
  if (!inf.CNPJInter.empty()) xml += Elemento(p, "Intermediario", pessoa(inf.CNPJInter, inf.IMInter));
  return xml;
}

void TFiscalNFSeProviderABRASFv2::MontarConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  TNFSeParamsResponse P =
      ParametrosVariante(R, FConfigMsgDados.ConsultarNFSeServicoPrestado, tmConsultarNFSeServicoPrestado);
  P.Xml = FiltrosServico(*R.InfConsultaNFSe, P.Prefixo, P.Prefixo2, false);
  ComporMsgConsultaNFSeServicoPrestado(R, P);
}

void TFiscalNFSeProviderABRASFv2::ComporMsgConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R,
                                                                      TNFSeParamsResponse& P) {
  R.ArquivoEnvio = MensagemVariante(R, P, "ConsultarNfseServicoPrestadoEnvio", "Prestador");
}

void TFiscalNFSeProviderABRASFv2::AssinarMsgConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  AssinarVariante(R, FConfigAssinar.ConsultarNFSeServicoPrestado, FConfigMsgDados.ConsultarNFSeServicoPrestado);
}

void TFiscalNFSeProviderABRASFv2::LerRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R) {
  LerRetornoListaNFSe(R, true);
}

void TFiscalNFSeProviderABRASFv2::MontarConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  TNFSeParamsResponse P =
      ParametrosVariante(R, FConfigMsgDados.ConsultarNFSeServicoTomado, tmConsultarNFSeServicoTomado);
  P.Xml = FiltrosServico(*R.InfConsultaNFSe, P.Prefixo, P.Prefixo2, true);
  ComporMsgConsultaNFSeServicoTomado(R, P);
}

void TFiscalNFSeProviderABRASFv2::ComporMsgConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R,
                                                                    TNFSeParamsResponse& P) {
  R.ArquivoEnvio = MensagemVariante(R, P, "ConsultarNfseServicoTomadoEnvio", "Consulente");
}

void TFiscalNFSeProviderABRASFv2::AssinarMsgConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  AssinarVariante(R, FConfigAssinar.ConsultarNFSeServicoTomado, FConfigMsgDados.ConsultarNFSeServicoTomado);
}

void TFiscalNFSeProviderABRASFv2::LerRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) {
  // Some platforms answer the taken services without a ListaNfse: the root holds the invoices.
  LerRetornoListaNFSe(R, false);
}

// ------------------------------------------------------------------------------ cancellation

void TFiscalNFSeProviderABRASFv2::MontarCancelamento(TNFSeCancelaNFSeResponse& R) {
  const auto& inf = *R.InfCancelamento;
  if (inf.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
  if (inf.CodCancelamento.empty()) return AdicionarErro(R, Cod109, Desc109);
  TNFSeParamsResponse P;
  const auto& E = FConfigMsgDados.CancelarNFSe;
  MontarNameSpaces(E, E.xmlns, P.NameSpace, P.Prefixo, P.Prefixo2);
  // The cancellation element's own declaration alone, repeated on InfPedidoCancelamento.
  if (!E.xmlns.empty())
    P.NameSpace2 = " xmlns" + (FConfigMsgDados.Prefixo.empty() ? std::string() : ":" + FConfigMsgDados.Prefixo) +
                   "=\"" + XmlEscape(E.xmlns) + "\"";
  const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
  P.IdAttr = AtributoIdCancelamento(fiscal::OnlyNumber(emit.CNPJ), fiscal::OnlyNumber(emit.InscMun), inf.NumeroNFSe);
  if (FConfigGeral.CancPreencherSerieNfse) {
    if (inf.SerieNFSe.empty()) return AdicionarErro(R, Cod112, Desc112);
    P.Serie = Elemento(P.Prefixo2, "Serie", XmlEscape(pk::trimBlanks(inf.SerieNFSe)));
  }
  if (FConfigGeral.CancPreencherMotivo) {
    if (inf.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    P.Motivo = Elemento(P.Prefixo, "MotivoCancelamento", XmlEscape(pk::trimBlanks(inf.MotCancelamento)));
  }
  if (FConfigGeral.CancPreencherCodVerificacao) {
    if (inf.CodVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    P.CodigoVerificacao = Elemento(P.Prefixo, "CodigoVerificacao", XmlEscape(pk::trimBlanks(inf.CodVerificacao)));
  }
  ComporMsgCancelamento(R, P);
}

void TFiscalNFSeProviderABRASFv2::ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) {
  const std::string& p = P.Prefixo;
  const std::string& p2 = P.Prefixo2;
  const auto& inf = *R.InfCancelamento;
  const std::string municipio = std::to_string(FAOwner->Configuracoes().Geral().CodigoMunicipio());
  const std::string identificacao =
      Elemento(p2, "IdentificacaoNfse",
               Elemento(p2, "Numero", XmlEscape(inf.NumeroNFSe)) + P.Serie + IdentificacaoPrestador(p2) +
                   Elemento(p2, "CodigoMunicipio", municipio) + P.CodigoVerificacao);
  R.ArquivoEnvio = "<" + p + "CancelarNfseEnvio" + P.NameSpace + "><" + p2 + "Pedido><" + p2 + "InfPedidoCancelamento" +
                   P.IdAttr + P.NameSpace2 + ">" + identificacao +
                   Elemento(p2, "CodigoCancelamento", XmlEscape(inf.CodCancelamento)) + P.Motivo + "</" + p2 +
                   "InfPedidoCancelamento></" + p2 + "Pedido></" + p + "CancelarNfseEnvio>";
}

void TFiscalNFSeProviderABRASFv2::LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) {
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    TFiscalXmlNode ret = raiz.FindAnyNs("RetCancelamento");
    if (!ret) ret = raiz.FindAnyNs("RetornoCancelamento");
    if (!ret) return AdicionarErro(R, Cod209, Desc209);
    TFiscalXmlNode canc = ret.FindAnyNs("NfseCancelamento");
    if (!canc) return AdicionarErro(R, Cod210, Desc210);
    TFiscalXmlNode conf = canc.FindAnyNs("Confirmacao");
    if (!conf) conf = canc.FindAnyNs("ConfirmacaoCancelamento");
    if (!conf) conf = canc;
    auto& rc = *R.RetCancelamento;
    rc.DataHora = TNFSeRClass::ObterFilho(conf, "DataHora", FpFormatoDataHora).AsDateTime();
    TFiscalXmlNode pedido = conf.FindAnyNs("Pedido");
    if (!pedido) pedido = conf.FindAnyNs("PedidoCancelamento");
    if (!pedido) pedido = conf;
    TFiscalXmlNode infPedido = pedido.FindAnyNs("InfPedidoCancelamento");
    if (!infPedido) return;
    rc.Pedido.InfID.ID = infPedido.GetAttribute(FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID");
    rc.Pedido.CodigoCancelamento = TNFSeRClass::Texto(infPedido, "CodigoCancelamento");
    TFiscalXmlNode id = infPedido.FindAnyNs("IdentificacaoNfse");
    if (!id) return;
    LerIdentificacaoNfse(id, rc.Pedido.IdentificacaoNfse, true);
  });
  // The confirmation's absence is an error above (X209, X210).
  R.Sucesso = R.Erros.Count() == 0;
}

// ------------------------------------------------------------------------------ substitution

void TFiscalNFSeProviderABRASFv2::MontarSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  if (R.PedCanc.empty()) return AdicionarErro(R, Cod107, Desc107);
  auto& notas = FAOwner->NotasFiscais();
  const int n = notas.Count();
  if (n <= 0) AdicionarErro(R, Cod002, Desc002);
  if (n > 1) AdicionarErro(R, Cod003, Desc003(1, n));
  if (R.Erros.Count() > 0) return;
  TNFSeParamsResponse P;
  const auto& E = FConfigMsgDados.SubstituirNFSe;
  MontarNameSpaces(E, E.xmlns, P.NameSpace, P.Prefixo, P.Prefixo2);
  auto& nota = notas.First();
  std::string texto;
  if (!PrepararRps(nota, FConfigAssinar.RpsSubstituirNFSe, P.Prefixo2, R, texto)) return;
  if (!FConfigGeral.Identificador.empty())
    P.IdAttr = " " + FConfigGeral.Identificador + "=\"Sub_" + fiscal::OnlyNumber(nota.NFSe().IdentificacaoRps.Numero) + "\"";
  P.TagEnvio = E.DocElemento;
  P.Xml = texto;
  ComporMsgSubstituicao(R, P);
}

void TFiscalNFSeProviderABRASFv2::ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) {
  const std::string& p = P.Prefixo;
  R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + "><" + p + "SubstituicaoNfse" + P.IdAttr + ">" + R.PedCanc +
                   P.Xml + "</" + p + "SubstituicaoNfse></" + p + P.TagEnvio + ">";
}

void TFiscalNFSeProviderABRASFv2::LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  // Attaches the NFS-e of a substitution node and gives its number (empty when it has none).
  auto registrar = [&](const TFiscalXmlNode& no) -> std::string {
    TFiscalXmlNode comp = no.FindAnyNs("CompNfse");
    if (!comp) {
      AdicionarErro(R, Cod203, Desc203);
      return {};
    }
    TFiscalXmlNode numero = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse").FindAnyNs("Numero");
    if (!numero) return {};
    const std::string num = pk::trimBlanks(numero.Content());
    TNotaFiscal* nota = AnexarXmlNfse(FAOwner->NotasFiscais().FindByNFSe(num), comp.OuterXml());
    if (nota) GravarXmlNfse(*nota);
    return num;
  };
  mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
    LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
    TFiscalXmlNode s = raiz.FindAnyNs("RetSubstituicao");
    if (!s) return AdicionarErro(R, Cod205, Desc205);
    LerListaMensagens(s, R, "ListaMensagemRetorno", "MensagemRetorno");
    TFiscalXmlNode substituida = s.FindAnyNs("NfseSubstituida");
    if (!substituida) return AdicionarErro(R, Cod206, Desc206);
    R.NumNotaSubstituida = registrar(substituida);
    TFiscalXmlNode comp = substituida.FindAnyNs("CompNfse");
    if (!comp) return AdicionarErro(R, Cod203, Desc203);
    if (TFiscalXmlNode inf = comp.FindAnyNs("Nfse").FindAnyNs("InfNfse")) {
      R.CodigoVerificacao = TNFSeRClass::Texto(inf, "CodigoVerificacao");
      R.Data = TNFSeRClass::ObterFilho(inf, "DataEmissao", FpFormatoDataEmissao).AsDateTime();
      TFiscalXmlNode substituidora = s.FindAnyNs("NfseSubstituidora");
      if (substituidora)
        R.NumNotaSubstituidora = registrar(substituidora);
      else
        AdicionarErro(R, Cod207, Desc207);
    }
  });
  R.Sucesso = R.Erros.Count() == 0 && !R.NumNotaSubstituidora.empty();
}

}  // namespace nfse
