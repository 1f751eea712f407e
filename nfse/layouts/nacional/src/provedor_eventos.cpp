// Events (cancellation, substitution and the other registrations of an NFS-e), the event queries,
// the distribution of documents by NSU or key, and the municipality's parameters.
#include <cstdio>

#include "fiscal/codec.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/conversao.h"
#include "nfse/fiscal_nfse.h"
#include "nfse/nacional/provedor.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"
#include "leitura.h"

namespace nfse {

using fiscal::TFiscalJSONArray;
using fiscal::TFiscalJSONObject;
using fiscal::TFiscalXmlNode;
using fiscal::XmlEscape;

namespace {

std::string Elemento(const std::string& nome, const std::string& valor) {
  return "<" + nome + ">" + XmlEscape(valor) + "</" + nome + ">";
}

// At least `digitos` digits, zero-padded on the left.
std::string Preencher(long long n, int digitos) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*lld", digitos, n);
  return b;
}

// The six digits of an event code ("e101101" gives "101101").
std::string DigitosEvento(TtpEvento t) { return fiscal::OnlyNumber(tpEventoToStr(t)); }

constexpr const char* kDescEventoSemTipo =
    "Informe o tipo do evento: o serviço nacional consulta um evento pelo seu tipo e número de sequência.";

using nacional::Conteudo;
using nacional::LerComFalhas;

TFiscalXmlNode Filho(const TFiscalXmlNode& pai, const char* nome) {
  return pai ? pai.FindAnyNs(nome) : TFiscalXmlNode();
}

// A date of a parameter reply as the user reads it: "dd/mm/yyyy", with the time when there is one.
std::string TextoData(fiscal::TDateTime dt) {
  if (dt <= 0) return {};
  if (dt == fiscal::DateOf(dt)) return fiscal::FormatDateTime("dd/mm/yyyy", dt);
  return fiscal::FormatDateTime("dd/mm/yyyy hh:nn:ss", dt);
}

// Characters from `pos` (counting from 0), at most `n`; empty past the end.
std::string Parte(const std::string& s, size_t pos, size_t n) { return pos < s.size() ? s.substr(pos, n) : ""; }

}  // namespace

// ------------------------------------------------------------------------------ event request

void TFiscalNFSeProviderPadraoNacional::MontarEnvioEvento(TNFSeEnviarEventoResponse& R) {
  auto& ev = R.InfEvento->pedRegEvento;
  if (ev.chNFSe.empty()) AdicionarErro(R, Cod004, Desc004);
  if (R.Erros.Count() > 0) return;

  // The author's registration as the schema takes it: digits only, even when configured formatted.
  const std::string autor = fiscal::OnlyNumber(Configuracoes().Geral().Emitente.CNPJ);
  const std::string codigo = tpEventoToStr(ev.tpEvento);
  ev.ID = ev.chNFSe + DigitosEvento(ev.tpEvento) + Preencher(ev.nPedRegEvento, 3);

  std::string motivo;
  switch (ev.tpEvento) {
    case teCancelamento:
    case teAnaliseParaCancelamento:
      motivo = Elemento("cMotivo", std::to_string(ev.cMotivo)) + Elemento("xMotivo", ev.xMotivo);
      break;
    case teCancelamentoSubstituicao:
      // The substitution reasons are two-digit codes ("01" to "05", "99").
      motivo = Elemento("cMotivo", Preencher(ev.cMotivo, 2)) + Elemento("xMotivo", ev.xMotivo) +
               Elemento("chSubstituta", ev.chSubstituta);
      break;
    case teRejeicaoPrestador:
    case teRejeicaoTomador:
    case teRejeicaoIntermediario:
      motivo = "<infRej>" + Elemento("cMotivo", std::to_string(ev.cMotivo)) + Elemento("xMotivo", ev.xMotivo) +
               "</infRej>";
      break;
    default:
      break;
  }

  // Every value is escaped: a reason with "&" or "<" must not change the document.
  const std::string texto =
      "<pedRegEvento xmlns=\"" + XmlEscape(FConfigMsgDados.EnviarEvento.xmlns) + "\" versao=\"" +
      XmlEscape(FConfigWebServices.VersaoAtrib) + "\"><infPedReg Id=\"PRE" + XmlEscape(ev.ID) + "\">" +
      Elemento("tpAmb", std::to_string(ev.tpAmb)) + Elemento("verAplic", ev.verAplic) +
      Elemento("dhEvento", DataHoraComFuso(ev.dhEvento, Configuracoes().WebServices().UF)) +
      Elemento(autor.size() > 13 ? "CNPJAutor" : "CPFAutor", autor) + Elemento("chNFSe", ev.chNFSe) +
      Elemento("nPedRegEvento", Preencher(ev.nPedRegEvento, 3)) + "<" + codigo + ">" +
      Elemento("xDesc", tpEventoToDesc(ev.tpEvento)) + motivo + "</" + codigo + "></infPedReg></pedRegEvento>";

  R.ArquivoEnvio = TrocarQuebraLinha(ConverterParaUTF8(texto), "");
  FpChave = ev.chNFSe;
  GravarXmlEvento(ev.ID + "-pedRegEvento", R.ArquivoEnvio);
}

void TFiscalNFSeProviderPadraoNacional::AssinarMsgEnvioEvento(TNFSeEnviarEventoResponse& R) {
  if (!FConfigAssinar.EnviarEvento) return;
  const auto& m = FConfigMsgDados;
  const std::string idAttr = FConfigAssinar.IncluirURI ? FConfigGeral.Identificador : "ID";
  try {
    R.ArquivoEnvio = AssinarSha256(R.ArquivoEnvio, (m.Prefixo.empty() ? "" : m.Prefixo + ":") + m.EnviarEvento.DocElemento,
                                   m.EnviarEvento.InfElemento, idAttr);
  } catch (const std::exception& E) {
    AdicionarErro(R, Cod801, std::string(Desc801) + E.what());
  }
}

void TFiscalNFSeProviderPadraoNacional::LerDocumentoEvento(TNFSeWebserviceResponse& R, const std::string& xml) {
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(xml);
  const TFiscalXmlNode inf = Filho(doc.Root(), "infEvento");
  if (!inf) throw fiscal::EFiscalDFeException("Elemento infEvento não encontrado no evento retornado.");
  const std::string id = fiscal::OnlyNumber(inf.GetAttribute("Id"));
  R.idEvento = id;
  R.nSeqEvento = static_cast<int>(fiscal::TFiscalXmlReader::ObterConteudo(inf.FindAnyNs("nSeqEvento"), fiscal::tcInt).AsInteger());
  R.Data = fiscal::TFiscalXmlReader::ObterConteudo(inf.FindAnyNs("dhProc"), fiscal::tcDatHor).AsDateTime();
  bool ok = false;
  R.tpEvento = StrTotpEvento(ok, "e" + Parte(id, 50, 6));
  R.idNota = Conteudo(Filho(Filho(inf, "pedRegEvento"), "infPedReg"), "chNFSe");
  GravarXmlEvento(id + "-procEveNFSe", xml);
}

void TFiscalNFSeProviderPadraoNacional::LerRetornoEnvioEvento(TNFSeEnviarEventoResponse& R) {
  LerComFalhas(R, [&] {
    TFiscalJSONObject json;
    if (!IniciarLeituraJson(R, json)) return;
    const std::string base64 = json.AsString("eventoXmlGZipB64");
    if (base64.empty()) return;
    const std::string xml = DescompactarBase64(base64);
    if (xml.empty()) {
      R.Sucesso = false;
      return AdicionarErro(R, Cod211, Desc211);
    }
    LerDocumentoEvento(R, xml);
  });
}

// ------------------------------------------------------------------------------ event queries

void TFiscalNFSeProviderPadraoNacional::MontarConsultaEvento(TNFSeConsultarEventoResponse& R) {
  if (R.ChaveNFSe.empty()) return AdicionarErro(R, Cod118, Desc118);
  // The service answers one event, named by its type and sequence number, only: a query without a
  // type cannot be served (nothing is sent); a type without a sequence asks for the first event of
  // that type (most types occur once on an NFS-e).
  if (R.tpEvento == teNenhum) return AdicionarErro(R, Cod001, kDescEventoSemTipo);
  FpTipoConsultaEvento = 3;
  Rotear(R, "GET", "/nfse/{chave}/eventos/{tipo}/{sequencia}",
         {{"chave", R.ChaveNFSe},
          {"tipo", DigitosEvento(R.tpEvento)},
          {"sequencia", Preencher(R.nSeqEvento == 0 ? 1 : R.nSeqEvento, 3)}});
}

void TFiscalNFSeProviderPadraoNacional::LerRetornoConsultaEvento(TNFSeConsultarEventoResponse& R) {
  LerComFalhas(R, [&] {
    TFiscalJSONObject json;
    if (!IniciarLeituraJson(R, json)) return;
    const TFiscalJSONArray eventos = json.AsJSONArray("eventos");
    for (int i = 0; i < eventos.Count(); ++i) {
      const TFiscalJSONObject ev = eventos.ItemAsJSONObject(i);
      auto& resumo = R.Resumos.New();
      resumo.ChaveDFe = ev.AsString("chaveAcesso");
      bool ok = false;
      resumo.TipoDoc = "Evento de " + tpEventoToDesc(StrTotpEvento(ok, "e" + ev.AsString("tipoEvento")));
      std::string xml;
      try {
        // The reply of one event carries its document encoded twice.
        std::string bytes = fiscal::DecodeBase64(ev.AsString("arquivoXml"));
        if (FpTipoConsultaEvento == 3) bytes = fiscal::DecodeBase64(bytes);
        xml = bytes.empty() ? std::string() : fiscal::UnZip(bytes);
      } catch (const std::exception& E) {
        AdicionarErro(R, Cod999, std::string(Desc999Retorno) + E.what());
        continue;
      }
      if (xml.empty()) {
        R.Sucesso = false;
        AdicionarErro(R, Cod203, Desc203);
        break;
      }
      try {
        LerDocumentoEvento(R, xml);
      } catch (const std::exception& E) {
        AdicionarErro(R, Cod999, std::string(Desc999Retorno) + E.what());
      }
    }
    if (R.Erros.Count() > 0) R.Sucesso = false;
  });
}

// ------------------------------------------------------------------------------ distribution

void TFiscalNFSeProviderPadraoNacional::MontarConsultaDFe(TNFSeConsultarDFeResponse& R) {
  if (!R.ChaveNFSe.empty())
    Rotear(R, "GET", "/NFSe/{chave}/Eventos", {{"chave", R.ChaveNFSe}});
  else
    Rotear(R, "GET", "/DFe/{nsu}", {{"nsu", std::to_string(R.NSU)}});
}

void TFiscalNFSeProviderPadraoNacional::LerRetornoConsultaDFe(TNFSeConsultarDFeResponse& R) {
  LerComFalhas(R, [&] {
    TFiscalJSONObject json;
    if (!IniciarLeituraJson(R, json, true)) return;
    R.Situacao = json.AsString("StatusProcessamento");
    if (R.Situacao != "DOCUMENTOS_LOCALIZADOS") return;
    const TFiscalJSONArray lote = json.AsJSONArray("LoteDFe");
    for (int i = 0; i < lote.Count(); ++i) {
      const TFiscalJSONObject item = lote.ItemAsJSONObject(i);
      auto& resumo = R.Resumos.New();
      resumo.NSU = item.AsInteger("NSU");
      resumo.ChaveDFe = item.AsString("ChaveAcesso");
      resumo.TipoDoc = item.AsString("TipoDocumento");
      try {
        const std::string xml = DescompactarBase64(item.AsString("ArquivoXml"));
        if (xml.empty()) {
          R.Sucesso = false;
          AdicionarErro(R, Cod203, Desc203);
          break;
        }
        if (resumo.TipoDoc == "NFSE") {
          fiscal::TFiscalXmlDocument doc;
          doc.LoadFromXml(xml);
          const TFiscalXmlNode raiz = doc.Root();
          const TFiscalXmlNode infDPS = Filho(Filho(Filho(raiz, "infNFSe"), "DPS"), "infDPS");
          if (!infDPS) throw fiscal::EFiscalDFeException("Elemento infDPS não encontrado na NFS-e distribuída.");
          const TFiscalXmlNode prest = Filho(infDPS, "prest");
          std::string doc_ = Conteudo(prest, "CNPJ");
          if (doc_.empty()) doc_ = Conteudo(prest, "CPF");
          TNotaFiscal* nota = FiscalNFSe().NotasFiscais().FindByCnpjCpfSerieRps(doc_, Conteudo(infDPS, "serie"),
                                                                               Conteudo(infDPS, "nDPS"));
          nota = AnexarXmlNfse(nota, xml);  // kept byte for byte as distributed
          if (nota) GravarXmlNfse(*nota);
        } else {
          LerDocumentoEvento(R, xml);
        }
      } catch (const std::exception& E) {
        AdicionarErro(R, Cod999, std::string(Desc999Retorno) + E.what());
      }
    }
    if (R.Erros.Count() > 0) R.Sucesso = false;
  });
}

// ------------------------------------------------------------------------------ municipal parameters

namespace {

// "010101000" as "01.01.01.000" (short codes give short or empty groups).
std::string CodigoServicoParam(const std::string& codigo) {
  const std::string d = fiscal::OnlyNumber(codigo);
  return Parte(d, 0, 2) + "." + Parte(d, 2, 2) + "." + Parte(d, 4, 2) + "." + Parte(d, 6, 3);
}

void Historico(const TFiscalJSONObject& o, std::vector<std::string>& linhas) {
  const TFiscalJSONArray hist = o.AsJSONArray("hist");
  for (int i = 0; i < hist.Count(); ++i) {
    const TFiscalJSONObject h = hist.ItemAsJSONObject(i);
    linhas.push_back("Data Inicial: " + TextoData(h.AsISODateTime("dtIni")));
    linhas.push_back("Data Final: " + TextoData(h.AsISODateTime("dtFim")));
  }
}

}  // namespace

void TFiscalNFSeProviderPadraoNacional::MontarConsultaParam(TNFSeConsultarParamResponse& R) {
  const std::string servico = CodigoServicoParam(R.CodigoServico);
  const std::string data = fiscal::FormatDateTime("mm-dd-yyyy", R.Competencia);
  // The data environment serves them under "/parametrizacao"; the emission host of a replacement
  // file under "/parametros_municipais".
  const bool dados = NoAmbienteDeDados();
  const std::string base = dados ? "/parametrizacao/{cMun}" : "/parametros_municipais/{cMun}";
  std::string caminho;
  switch (R.tpParamMunic) {
    case pmAliquota: caminho = base + "/{servico}/{data}/aliquota"; break;
    case pmHistoricoAliquota: caminho = base + "/{servico}/historicoaliquotas"; break;
    case pmConvenio: caminho = base + "/convenio"; break;
    case pmRegimesEspeciais: caminho = base + "/{servico}/{data}/regimes_especiais"; break;
    case pmRetencoes: caminho = base + "/{data}/retencoes"; break;
    case pmBeneficios: caminho = base + "/{beneficio}/{data}/beneficio"; break;
    default: break;
  }
  Rotear(R, "GET", caminho,
         {{"cMun", std::to_string(R.CodigoMunicipio)},
          {"servico", servico},
          {"data", data},
          {"beneficio", R.NumeroBeneficio}});
}

void TFiscalNFSeProviderPadraoNacional::LerRetornoConsultaParam(TNFSeConsultarParamResponse& R) {
  LerComFalhas(R, [&] {
    if (SemRetorno(R)) return;
    if (R.CodigoHttp >= 400 && fiscal::json::parse(R.ArquivoRetorno, nullptr, false).is_discarded()) {
      ErroHttp(R);
      return;
    }
    const TFiscalJSONObject json = TFiscalJSONObject::Parse(R.ArquivoRetorno);
    LerMensagensJson(json, R, "Erros");
    ErroHttp(R);  // e.g. 404 "convênio não ativo": the message is the error
    R.Sucesso = R.Erros.Count() == 0;
    R.Data = json.AsDateTimeBr("dataHoraProcessamento");

    auto& linhas = R.Parametros;
    linhas.clear();
    linhas.push_back("Mensagem: " + json.AsString("mensagem"));

    if (json.raw().contains("aliquotas") && json.raw()["aliquotas"].is_object()) {
      const TFiscalJSONArray aliquotas =
          json.AsJSONObject("aliquotas").AsJSONArray(CodigoServicoParam(R.CodigoServico));
      for (int i = 0; i < aliquotas.Count(); ++i) {
        const TFiscalJSONObject a = aliquotas.ItemAsJSONObject(i);
        linhas.push_back("Alíquota: " + a.AsString("aliq"));
        linhas.push_back("Data Inicial: " + TextoData(a.AsISODateTime("dtIni")));
      }
    }

    if (json.raw().contains("parametrosConvenio") && json.raw()["parametrosConvenio"].is_object()) {
      const TFiscalJSONObject c = json.AsJSONObject("parametrosConvenio");
      linhas.push_back("Aderente ao Ambiente Nacional: " + c.AsString("aderenteAmbienteNacional"));
      linhas.push_back("Aderente ao Emissor Nacional: " + c.AsString("aderenteEmissorNacional"));
      linhas.push_back("Aderente ao MAN: " + c.AsString("aderenteMAN"));
      linhas.push_back("orig Cad: " + c.AsString("origCad"));
      linhas.push_back("Permite Aproveitameto de Créditos: " + c.AsString("permiteAproveitametoDeCreditos"));
    }

    if (json.raw().contains("retencoes") && json.raw()["retencoes"].is_object()) {
      const TFiscalJSONObject ret = json.AsJSONObject("retencoes");
      if (ret.raw().contains("art6") && ret.raw()["art6"].is_object()) {
        const TFiscalJSONObject art6 = ret.AsJSONObject("art6");
        linhas.push_back("Habilitado: " + art6.AsString("habilitado"));
        Historico(art6, linhas);
      }
      const TFiscalJSONArray retMun = ret.AsJSONArray("retMun");
      for (int i = 0; i < retMun.Count(); ++i) {
        const TFiscalJSONObject r = retMun.ItemAsJSONObject(i);
        linhas.push_back("Descrição: " + r.AsString("desc"));
        linhas.push_back("Data Inicial: " + TextoData(r.AsISODateTime("dtIni")));
        linhas.push_back("Data Final: " + TextoData(r.AsISODateTime("dtFim")));
        const TFiscalJSONArray serv = r.AsJSONArray("serv");
        for (int j = 0; j < serv.Count(); ++j) {
          const TFiscalJSONObject s = serv.ItemAsJSONObject(j);
          linhas.push_back("Código: " + s.AsString("codigo"));
          Historico(s, linhas);
        }
      }
      const TFiscalJSONArray respTrib = ret.AsJSONArray("respTrib");
      for (int i = 0; i < respTrib.Count(); ++i) {
        const TFiscalJSONObject t = respTrib.ItemAsJSONObject(i);
        linhas.push_back("Tipo Inscrição: " + t.AsString("tpInsc"));
        linhas.push_back("Inscrição: " + t.AsString("insc"));
        Historico(t, linhas);
      }
    }
  });
}

}  // namespace nfse
