// Every declared (platform, version) emits, queries by RPS and cancels against the loopback stand-in;
// each recorded request is compared with the row the platform's description gives: URL, SOAP action,
// content type, envelope declarations, SOAP header, body form and element names, the message's root,
// its signatures (each checked on its own by the signature library) and its schema (the adapter's own
// validation, with the schema the repository ships). Then every canned reply form is read by every one
// of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <tuple>
#include <stdexcept>

#include "esperados.h"
#include "linha_fixture.h"
#include "fiscal/datetime.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/testkit.h"
#include "nfse/gerenciador_provedor.h"
#include "pk/codepage.h"

using namespace nfse;
using namespace adaptadortest;
using namespace esperados;

namespace {

// The expected text with the placeholders filled: the message sent ({MSG}, escaped {MSG:esc}, in CDATA
// {MSG:cdata}, as a JSON string {MSG:json}) and the credentials ({USER}, {PASS} XML-escaped,
// {USER:json}, {PASS:json}; the keys {CHAVEACESSO}, {CHAVEAUTORIZ} XML-escaped).
std::string Preencher(std::string modelo, const std::string& mensagem) {
  auto json = [](const std::string& s) { return fiscal::json(s).dump(); };
  std::string uma = mensagem;
  fiscal::ReplaceAll(uma, "\r", "");
  fiscal::ReplaceAll(uma, "\n", "");
  fiscal::ReplaceAll(modelo, "{MSG:esc}", fiscal::EscapeXmlMessage(mensagem));
  if (modelo.find("{MSG:conteudo}") != std::string::npos) {
    const size_t ini = mensagem.find('>'), fim = mensagem.rfind("</");
    fiscal::ReplaceAll(modelo, "{MSG:conteudo}", mensagem.substr(ini + 1, fim - ini - 1));
  }
  fiscal::ReplaceAll(modelo, "{MSG:cdata}", fiscal::WrapInCdata(mensagem));
  fiscal::ReplaceAll(modelo, "{MSG:json}", json(uma));
  fiscal::ReplaceAll(modelo, "{USER:json}", json(kUsuario));
  fiscal::ReplaceAll(modelo, "{PASS:json}", json(kSenha));
  fiscal::ReplaceAll(modelo, "{USER:texto}", kUsuario);
  fiscal::ReplaceAll(modelo, "{PASS:texto}", kSenha);
  fiscal::ReplaceAll(modelo, "{USER}", fiscal::XmlEscape(kUsuario));
  fiscal::ReplaceAll(modelo, "{PASS}", fiscal::XmlEscape(kSenha));
  fiscal::ReplaceAll(modelo, "{CHAVEACESSO}", fiscal::XmlEscape(kChaveAcesso));
  fiscal::ReplaceAll(modelo, "{CHAVEAUTORIZ}", fiscal::XmlEscape(kChaveAutoriz));
  fiscal::ReplaceAll(modelo, "{MSG}", mensagem);
  return modelo;
}

// Whether `texto` is `modelo`, where each "{*}" of the model stands for any text (a nonce, a time).
bool CasaModelo(const std::string& texto, const std::string& modelo) {
  std::vector<std::string> partes;
  for (size_t ini = 0;;) {
    const size_t p = modelo.find("{*}", ini);
    partes.push_back(modelo.substr(ini, p == std::string::npos ? std::string::npos : p - ini));
    if (p == std::string::npos) break;
    ini = p + 3;
  }
  if (partes.size() == 1) return texto == modelo;
  if (texto.rfind(partes.front(), 0) != 0) return false;
  size_t pos = partes.front().size();
  for (size_t i = 1; i + 1 < partes.size(); ++i) {
    pos = texto.find(partes[i], pos);
    if (pos == std::string::npos) return false;
    pos += partes[i].size();
  }
  const std::string& fim = partes.back();
  return texto.size() >= pos + fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// Whether an XML text declares ISO-8859-1 (or windows-1252).
bool DeclaraUmByte(const std::string& xml) {
  if (xml.rfind("<?xml", 0) != 0) return false;
  std::string declaracao = xml.substr(0, xml.find("?>"));
  for (char& c : declaracao) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return declaracao.find("iso-8859-1") != std::string::npos || declaracao.find("windows-1252") != std::string::npos;
}

size_t Assinaturas(const fiscal::TFiscalXmlNode& no) {
  size_t n = no.LocalName() == "Signature" ? 1 : 0;
  for (const auto& filho : no.Childs()) n += Assinaturas(filho);
  return n;
}

size_t Assinaturas(const std::string& xml) {
  // A platform that sends a bare value (a number) or JSON sends no XML document.
  const size_t inicio = xml.find_first_not_of(" \t\r\n");
  if (inicio == std::string::npos || xml[inicio] != '<') return 0;
  fiscal::TFiscalXmlDocument d;
  // A platform may take only what a message's root holds (several elements side by side).
  try {
    d.LoadFromXml(xml);
  } catch (const std::exception&) {
    d.LoadFromXml("<conteudo>" + xml + "</conteudo>");
  }
  return Assinaturas(d.Root());
}

// The further operations a class offers whose row does not give them yet, per (platform, version):
// written from the platform's description as time allows, each one then leaves this table. It may
// only shrink: an entry the row now gives, or an operation the class does not offer, fails.
// An entry with a note is an operation the row gives as the service takes it where the adapter does
// not do so yet (the note says what differs): its checks are skipped until the adapter is fixed.
struct TPorEscrever {
  std::string Linha;
  std::vector<TOperacaoLinha> Operacoes;
  std::string Nota;
};

const std::vector<TPorEscrever>& OperacoesPorEscrever() {
  using enum TOperacaoLinha;
  static const std::vector<TPorEscrever> tabela = {
      // Differences found while writing the rows.
  };
  return tabela;
}

// The entry naming an operation of a row, if any.
const TPorEscrever* PorEscrever(const TLinhaEsperada& l, TOperacaoLinha op) {
  for (const auto& e : OperacoesPorEscrever())
    if (e.Linha == l.Plataforma + " " + l.Versao && std::find(e.Operacoes.begin(), e.Operacoes.end(), op) != e.Operacoes.end())
      return &e;
  return nullptr;
}

// ---- the query by RPS answered with its reply's prefixes placed as other writers place them ----

// The document with every element of a default namespace written with the prefix `p`, declared where the
// default was, or nowhere (`declarar` false: the reply around it declares it); the first default
// namespace met goes into `ns`.
std::string ComPrefixo(const std::string& d, const std::string& p, bool declarar, std::string* ns = nullptr) {
  static const std::regex tag(R"(<(/?)([A-Za-z_][\w.-]*)(\s[^>]*?)?(/?)>)");
  static const std::regex padrao(R"re(\sxmlns\s*=\s*"([^"]*)")re");
  std::string r;
  std::vector<bool> dentro;  // per open element: a default namespace in scope
  size_t pos = 0;
  for (auto it = std::sregex_iterator(d.begin(), d.end(), tag); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    r += d.substr(pos, m.position() - pos);
    pos = m.position() + m.length();
    if (!m[1].str().empty()) {
      r += "</" + (!dentro.empty() && dentro.back() ? p + ":" : std::string()) + m[2].str() + ">";
      if (!dentro.empty()) dentro.pop_back();
      continue;
    }
    bool em = !dentro.empty() && dentro.back();
    std::string atributos = m[3].str();
    if (std::smatch x; std::regex_search(atributos, x, padrao)) {
      em = !x[1].str().empty();
      if (ns && ns->empty()) *ns = x[1].str();
      atributos = x.prefix().str() + (declarar && em ? " xmlns:" + p + "=\"" + x[1].str() + "\"" : "") + x.suffix().str();
    }
    r += "<" + (em ? p + ":" : std::string()) + m[2].str() + atributos + m[4].str() + ">";
    if (m[4].str().empty()) dentro.push_back(em);
  }
  return r + d.substr(pos);
}

// The reply's wrapper with `declaracao` on its first element (the envelope) or on the element that holds
// the document (the operation's); empty when it has none.
std::string DeclararNoEmbrulho(const std::string& modelo, const std::string& declaracao, bool noEnvelope) {
  const auto marcacao = [&](size_t t) {
    return modelo.compare(t, 2, "</") != 0 && modelo.compare(t, 2, "<?") != 0 && modelo.compare(t, 2, "<!") != 0;
  };
  size_t t = std::string::npos;
  if (noEnvelope) {
    for (t = modelo.find('<'); t != std::string::npos && !marcacao(t);) t = modelo.find('<', t + 1);
  } else if (const size_t doc = modelo.find("{DOC"); doc != std::string::npos) {
    for (t = modelo.rfind('<', doc); t != std::string::npos && !marcacao(t);) t = t ? modelo.rfind('<', t - 1) : std::string::npos;
  }
  if (t == std::string::npos) return {};
  const size_t f = modelo.find_first_of(" />", t + 1);
  return modelo.substr(0, f) + " " + declaracao + modelo.substr(f);
}

// The first element written with a prefix no declaration binds ("" when there is none).
std::string PrefixoSolto(const fiscal::TFiscalXmlNode& n) {
  if (!n.Prefix().empty() && n.NamespaceURI().empty()) return n.Name();
  for (const auto& c : n.Childs())
    if (std::string solto = PrefixoSolto(c); !solto.empty()) return solto;
  return {};
}

class Requisicoes : public LinhaFixture {
 protected:
  // Calls a further operation with the fixture's values; its response.
  // The services provided and taken are asked for the period, or by number (`porNumero`) from a class
  // that takes them only so.
  TNFSeWebserviceResponse& Chamar(TOperacaoLinha op, bool porNumero = false) {
    using enum TOperacaoLinha;
    auto& ws = nfse.WebService();
    const fiscal::TDateTime inicio = fiscal::EncodeDateTime(2024, 5, 1, 0, 0, 0),
                            fim = fiscal::EncodeDateTime(2024, 5, 31, 23, 59, 59);
    const std::string chave = "43112223330001810001000000901000000901";
    nfse.NotasFiscais().Clear();
    if (const auto completar = Linha().CompletarConsulta;
        completar && (op == Numero || op == Faixa || op == Prestado || op == Tomado || op == Chave)) {
      // The plain call's values, then the row's further ones, through the generic query.
      TInfConsultaNFSe inf;
      inf.tpConsulta = op == Numero   ? tcPorNumero
                       : op == Faixa  ? tcPorFaixa
                       : op == Chave  ? tcPorChave
                       : op == Prestado ? tcServicoPrestado
                                        : tcServicoTomado;
      if (op == Numero || op == Faixa || porNumero) inf.NumeroIniNFSe = "901";
      inf.NumeroFinNFSe = op == Faixa ? "905" : inf.NumeroIniNFSe;
      if ((op == Prestado || op == Tomado) && !porNumero) {
        inf.DataInicial = inicio;
        inf.DataFinal = fim;
      }
      if (op == Chave) inf.ChaveNFSe = chave;
      completar(op, inf);
      nfse.ConsultarNFSeGenerico(inf);
      return ws.ConsultaNFSe;
    }
    switch (op) {
      case Situacao: nfse.ConsultarSituacao("4242", "42"); return ws.ConsultaSituacao;
      case Lote: nfse.ConsultarLoteRps("4242", "42"); return ws.ConsultaLoteRps;
      case Numero: nfse.ConsultarNFSePorNumero("901"); return ws.ConsultaNFSe;
      case Faixa: nfse.ConsultarNFSePorFaixa("901", "905"); return ws.ConsultaNFSe;
      case Periodo: {
        // With the range too: the ABRASF version 2 layouts send a period as its range of numbers.
        TInfConsultaNFSe inf;
        inf.tpConsulta = tcPorPeriodo;
        inf.DataInicial = inicio;
        inf.DataFinal = fim;
        inf.NumeroIniNFSe = "901";
        inf.NumeroFinNFSe = "905";
        nfse.ConsultarNFSeGenerico(inf);
        return ws.ConsultaNFSe;
      }
      case Prestado:
        if (porNumero)
          nfse.ConsultarNFSeServicoPrestadoPorNumero("901");
        else
          nfse.ConsultarNFSeServicoPrestadoPorPeriodo(inicio, fim);
        return ws.ConsultaNFSe;
      case Tomado:
        if (porNumero)
          nfse.ConsultarNFSeServicoTomadoPorNumero("901");
        else
          nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim);
        return ws.ConsultaNFSe;
      case Chave: nfse.ConsultarNFSePorChave(chave); return ws.ConsultaNFSe;
      case Link: {
        TInfConsultaLinkNFSe inf;
        inf.NumeroNFSe = "901";
        inf.SerieNFSe = "A1";
        inf.NumeroRps = 1;
        inf.SerieRps = "A1";
        inf.TipoRps = "1";
        inf.Pagina = 1;
        inf.Competencia = inf.DtEmissao = fiscal::EncodeDateTime(2024, 5, 13, 10, 20, 30);
        nfse.ConsultarLinkNFSe(inf);
        return ws.ConsultaLinkNFSe;
      }
      case Substituicao:
        NotaDaLinha();
        nfse.SubstituirNFSe("901", "A1", "1", "Erro de digitação", "42", "CV901");
        return ws.SubstituiNFSe;
      case Token: nfse.GerarToken(); return ws.GerarToken;
      case Evento: {
        TInfEvento inf;
        inf.pedRegEvento.chNFSe = chave;
        inf.pedRegEvento.tpEvento = teCancelamento;
        inf.pedRegEvento.nPedRegEvento = 1;
        inf.pedRegEvento.cMotivo = 1;
        inf.pedRegEvento.xMotivo = "Erro de digitação";
        inf.pedRegEvento.dhEvento = fiscal::EncodeDateTime(2024, 5, 13, 12, 40, 0);
        nfse.EnviarEvento(inf);
        return ws.EnviarEvento;
      }
      case ConsultaEvento: nfse.ConsultarEvento(chave); return ws.ConsultarEvento;
      case DFe: nfse.ConsultarDFe(1); return ws.ConsultarDFe;
      case Parametros: nfse.ConsultarParametros(pmAliquota, "14.01"); return ws.ConsultarParam;
      case SeqRps: nfse.ConsultarSeqRps(); return ws.ConsultarSeqRps;
    }
    throw std::logic_error("operação desconhecida");
  }

  // Calls the operation; whether the class refused it as one it does not offer (the client's X999,
  // the adapter's X001 or the provider's exception, with nothing sent).
  bool Recusada(TOperacaoLinha op, TNFSeWebserviceResponse*& R, bool porNumero = false) {
    const size_t antes = Pedidos().size();
    R = nullptr;
    try {
      R = &Chamar(op, porNumero);
    } catch (const std::exception& e) {
      if (std::string(e.what()) == "Serviço não implementado para este provedor.") {
        EXPECT_EQ(Pedidos().size(), antes);
        return true;
      }
      ADD_FAILURE() << NomeOperacao(op) << ": " << e.what();
      return false;
    }
    const bool recusada =
        R->Erros.Count() == 1 && ((R->Erros[0].Codigo == "X999" &&
                                    R->Erros[0].Descricao == "Erro de Conexão: Serviço não implementado para este provedor.") ||
                                   R->Erros[0].Codigo == "X001");
    if (recusada) { EXPECT_EQ(Pedidos().size(), antes) << NomeOperacao(op) << " refused after sending"; }
    return recusada;
  }

  // What a reply read into, by the row's name of the field.
  std::string Lido(TOperacaoLinha op, const TNFSeWebserviceResponse& R, const std::string& campo) {
    auto& ws = nfse.WebService();
    if (campo == "Situacao") return R.Situacao;
    if (campo == "NumeroLote") return R.NumeroLote;
    if (campo == "Protocolo") return R.Protocolo;
    if (campo == "NumeroNota") return R.NumeroNota;
    if (campo == "Link") return R.Link;
    if (campo == "Token") return ws.GerarToken.Token;
    if (campo == "Substituidora") return ws.SubstituiNFSe.NumNotaSubstituidora;
    if (campo == "NroUltimoRps") return std::to_string(ws.ConsultarSeqRps.NroUltimoRps);
    if (campo == "CodigoVerificacao") {
      // Some responses keep a verification code of their own beside the base's.
      if (op == TOperacaoLinha::Lote) return ws.ConsultaLoteRps.CodigoVerificacao;
      if (op == TOperacaoLinha::Substituicao) return ws.SubstituiNFSe.CodigoVerificacao;
      return R.CodigoVerificacao;
    }
    if (campo == "Nota" || campo == "NotaCodigo") {
      if (nfse.NotasFiscais().Count() == 0) return "(no invoice in the list)";
      const auto& n = nfse.NotasFiscais()[0].NFSe();
      return campo == "Nota" ? n.Numero : n.CodigoVerificacao;
    }
    ADD_FAILURE() << "unknown field " << campo;
    return {};
  }

  // The last request on `url` compared with the expected operation; `R` holds the message sent.
  void Conferir(const TOperacaoEsperada& e, const TNFSeWebserviceResponse& R, const std::string& nome) {
    SCOPED_TRACE(nome);
    // Checks, signing and validation come before sending (X0.., X1.., X8..); the canned reply of this
    // test is no platform reply, so reading it may add the reply errors (X2.., X999).
    for (const auto& erro : R.Erros)
      ASSERT_TRUE(erro.Codigo.rfind("X2", 0) == 0 || erro.Codigo == "X999")
          << "refused before sending: " << erro.Codigo << " " << erro.Descricao;
    std::vector<TPedidoGravado> naUrl;
    for (const auto& pedido : Pedidos())
      if (pedido.Path + (pedido.Consulta.empty() ? "" : "?" + pedido.Consulta) == e.Url) naUrl.push_back(pedido);
    ASSERT_GT(naUrl.size(), e.Posicao) << "nothing sent to " << e.Url;
    const TPedidoGravado p = naUrl[naUrl.size() - 1 - e.Posicao];
    const std::string& msg = R.ArquivoEnvio;
    EXPECT_EQ(p.Metodo, e.Metodo);
    std::string contentType = e.ContentType;
    if (!e.Fronteira.empty()) {
      EXPECT_TRUE(std::regex_match(p.Fronteira, std::regex(e.Fronteira))) << p.Fronteira;
      fiscal::ReplaceAll(contentType, "{FRONTEIRA}", p.Fronteira);
    }
    EXPECT_EQ(p.ContentType, contentType);
    // The stand-in's server drops a header with an empty value: an empty action shows as no header
    // (the HTTP client's own test sees it go out).
    if (!(e.CabecalhoSoapAction && e.Acao.empty())) { EXPECT_EQ(p.TemSoapAction, e.CabecalhoSoapAction); }
    EXPECT_EQ(p.SoapAction, e.Acao);
    // A SOAP 1.1 request names its action quoted, also an empty one.
    if (p.Envelope && p.TemSoapAction) { EXPECT_TRUE(p.AcaoEntreAspas); }
    if (p.Envelope) {
      // {HOST}: the stand-in's address (a platform whose namespace names the operation's host).
      std::string declaracoes = e.Declaracoes;
      fiscal::ReplaceAll(declaracoes, "{HOST}", server.BaseUrl());
      EXPECT_EQ(p.DeclaracoesEnvelope, declaracoes);
      const std::string cabecalho = Preencher(e.Cabecalho, msg);
      if (cabecalho.find("{*}") == std::string::npos)
        EXPECT_EQ(p.CabecalhoSoap, cabecalho);
      else
        EXPECT_TRUE(CasaModelo(p.CabecalhoSoap, cabecalho)) << p.CabecalhoSoap << "\n  vs " << cabecalho;
      EXPECT_EQ(p.CorpoSoap, Preencher(e.Corpo, msg));
    } else {
      EXPECT_EQ(e.Declaracoes, "<no envelope>");
      // A JSON body is compared as JSON (member order is no part of it); the REST transports send
      // it in the 8-bit code page.
      const std::string corpo = Preencher(e.Corpo, msg);
      if (!e.Fronteira.empty()) {
        // A multipart form, taken apart part by part.
        ASSERT_TRUE(p.FormaValida) << p.Corpo;
        ASSERT_EQ(p.Partes.size(), e.Partes.size()) << p.Corpo;
        for (size_t i = 0; i < p.Partes.size(); ++i) {
          EXPECT_EQ(p.Partes[i].Cabecalhos, Preencher(e.Partes[i].first, msg)) << "part " << i;
          EXPECT_EQ(p.Partes[i].Conteudo, Preencher(e.Partes[i].second, msg)) << "part " << i;
        }
      } else if (!corpo.empty() && corpo.front() == '{')
        EXPECT_EQ(nlohmann::json::parse(pk::codepage::cp1252ToUtf8(p.Corpo)), nlohmann::json::parse(corpo)) << p.Corpo;
      else if (DeclaraUmByte(corpo))
        // A document declared in a single-byte encoding travels in it.
        EXPECT_EQ(pk::codepage::cp1252ToUtf8(p.Corpo), corpo);
      else
        EXPECT_EQ(p.Corpo, corpo);
    }
    EXPECT_EQ(msg.rfind(Preencher(e.Mensagem, msg), 0), 0u) << msg.substr(0, 400);
    EXPECT_EQ(Assinaturas(msg), e.Assinaturas);
    if (e.Assinaturas > 0) {
      const auto& l = Linha();
      std::vector<std::string> documentos{msg};
      if (l.Assinados) documentos = l.Assinados(msg);
      if (!l.NameSpaceAssinado.empty()) {
        ASSERT_EQ(msg.find(" xmlns=\"" + l.NameSpaceAssinado + "\""), std::string::npos);
        documentos[0].insert(msg.find_first_of(" >"), " xmlns=\"" + l.NameSpaceAssinado + "\"");
      }
      ASSERT_FALSE(documentos.empty());
      for (const auto& d : documentos) EXPECT_EQ(ConferirAssinaturas(d, l.IdAssinatura), "") << d.substr(0, 300);
    }
  }
  // Emission in the default mode (or as one RPS where the row says so), query by RPS and cancellation,
  // each request compared with the row.
  // With `mover`, the row's URLs are moved onto another path (a route's further path and the query kept).
  void EmitirConsultarCancelar(const std::string& mover = {}) {
    const auto& l = Linha();
    auto& ws = nfse.WebService();
    server.SetDefaultReply(Resposta(l.RespostaPadrao.empty() ? Soap11("<ok/>") : l.RespostaPadrao));
    auto op = [&](TOperacaoEsperada e) {
      if (!mover.empty() && !e.Url.empty()) {
        // The operation's own address (the first step of the path) is moved; a path the platform
        // appends to it (REST routes) and the query stay.
        const size_t resto = e.Url.find_first_of("/?", 1);
        e.Url = mover + (resto == std::string::npos ? "" : e.Url.substr(resto));
      }
      return e;
    };

    NotaDaLinha();
    nfse.Emitir("42", Linha().EmissaoUnitaria ? meUnitario : meAutomatico, false);
    Conferir(op(l.Emissao), ws.Emite, "emission");

    // An operation the platform does not offer: refused before anything is sent, by the client (X999)
    // or by the provider's preparation (an exception with the same text).
    auto recusada = [](const TNFSeWebserviceResponse& R, const std::function<void()>& chamar) {
      try {
        chamar();
      } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
        return;
      }
      ASSERT_EQ(R.Erros.Count(), 1);
      // X999 from the client; X001 from an adapter that refuses the operation itself.
      const auto& e = R.Erros[0];
      if (e.Codigo == "X999")
        EXPECT_EQ(e.Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
      else
        EXPECT_EQ(e.Codigo, "X001") << e.Descricao;
      EXPECT_FALSE(R.Sucesso);
    };
    if (l.Consulta.Url.empty()) {
      recusada(ws.ConsultaNFSeporRps, [&] { ConsultarPorRps(); });
      // (What the class says it offers is what the issuing program promises the user.)
      EXPECT_FALSE(nfse.ConfigGeralProvider()->ServicosDisponibilizados.ConsultarRps)
          << "the class offers a query by RPS it refuses";
    } else {
      ConsultarPorRps();
      Conferir(op(l.Consulta), ws.ConsultaNFSeporRps, "query by RPS");
    }

    if (l.Cancelamento.Url.empty()) {
      recusada(ws.CancelaNFSe, [&] { Cancelar(); });
    } else {
      Cancelar();
      Conferir(op(l.Cancelamento), ws.CancelaNFSe, "cancellation");
    }
    EXPECT_EQ(Pedidos().size(), l.Emissao.Pedidos + !l.Consulta.Url.empty() + !l.Cancelamento.Url.empty());
  }
};


TEST_P(Requisicoes, EmissionQueryAndCancellationAsThePlatformTakesThem) { EmitirConsultarCancelar(); }

// The tests below run on the rows that give them something to check (each its own suite: GoogleTest
// registers every test of a suite for every row of its instantiation).
class RequisicoesComEscrita : public Requisicoes {};
class RequisicoesComRespostas : public Requisicoes {};
class RequisicoesComOperacoes : public Requisicoes {};

// The row's writer expectations over the emission's message for the fixture invoice.
TEST_P(RequisicoesComEscrita, WhatTheWriterPutsIntoTheMessage) {
  const auto& l = Linha();
  server.SetDefaultReply(Resposta(l.RespostaPadrao.empty() ? Soap11("<ok/>") : l.RespostaPadrao));
  NotaDaLinha();
  nfse.Emitir("42", Linha().EmissaoUnitaria ? meUnitario : meAutomatico, false);
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml(nfse.WebService().Emite.ArquivoEnvio);
  for (const auto& e : l.Escrita) {
    std::vector<std::string> nomes;
    for (size_t ini = 0, fim; ini <= e.Caminho.size(); ini = fim + 1) {
      fim = e.Caminho.find('/', ini);
      if (fim == std::string::npos) fim = e.Caminho.size();
      nomes.push_back(e.Caminho.substr(ini, fim - ini));
    }
    fiscal::TFiscalXmlNode no = d.Root().LocalName() == nomes[0] ? d.Root() : d.Root().FindDescendantAnyNs(nomes[0]);
    for (size_t i = 1; no && i < nomes.size(); ++i) no = no.FindAnyNs(nomes[i]);
    if (!e.Presente) {
      EXPECT_FALSE(no) << e.Caminho << " written";
      continue;
    }
    ASSERT_TRUE(no) << e.Caminho << " missing";
    if (e.Texto) { EXPECT_EQ(no.Content(), *e.Texto) << e.Caminho; }
  }
}

// Many municipalities give only the emission address: every operation then goes to it.
TEST_P(Requisicoes, OnlyTheRecepcionarAddressGiven) {
  const auto& l = Linha();
  Municipio(l.Plataforma, l.Versao, l.Params, l.Extras, false, true);
  if (l.Schemas.Pasta.empty()) Provedor().ConfigSchemas().Validar = false;
  EmitirConsultarCancelar("/Recepcionar");
}

// Every reply form, read by every adapter: the platform's success reply (embedded as the platform
// embeds it), its error list, SOAP 1.1 and 1.2 faults, an HTML error page, an empty body and a
// document that does not parse.
TEST_P(Requisicoes, RepliesInEveryForm) {
  const auto& l = Linha();
  const auto& E = nfse.WebService().Emite;
  auto emitir = [&](fiscal::testkit::CannedReply r) {
    server.SetDefaultReply(std::move(r));
    nfse.NotasFiscais().Clear();
    NotaDaLinha();
    nfse.Emitir("42", Linha().EmissaoUnitaria ? meUnitario : meAutomatico, false);
  };

  // Success: the NFS-e (or, for an asynchronous batch, the protocol).
  emitir(Resposta(Embrulhar(l.Resposta.Modelo, l.Resposta.Sucesso), 200, l.Resposta.ContentType));
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Codigo << " " << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  if (l.Resposta.Assincrona) {
    EXPECT_EQ(l.Resposta.ReciboNoLote ? E.NumeroLote : E.Protocolo, "P42");
  } else if (!l.Resposta.SoSituacao) {
    EXPECT_EQ(E.NumeroNota, "901");
    EXPECT_EQ(E.CodigoVerificacao, "CV901");
  }
  if (!l.Resposta.Assincrona && l.Resposta.AnexaNota) {
    ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
    EXPECT_TRUE(nfse.NotasFiscais()[0].Confirmada);
  }

  // The platform's error list: every message, none a success.
  // (A synchronous batch also misses its list of NFS-e: X202, or X203 for no NFS-e, may follow them.)
  emitir(Resposta(Embrulhar(l.Resposta.Modelo, l.Resposta.Erros), 200, l.Resposta.ContentType));
  auto erros = Codigos(E.Erros);
  const size_t mensagens = l.Resposta.CodigosErro.size();
  ASSERT_GE(erros.size(), mensagens);
  for (size_t i = 0; i < mensagens; ++i) EXPECT_EQ(erros[i], l.Resposta.CodigosErro[i]);
  EXPECT_EQ(E.Erros[mensagens - 1].Descricao, l.Resposta.DescricaoE172);
  EXPECT_EQ(E.Erros[mensagens - 1].Correcao, l.Resposta.CorrecaoE172);
  for (size_t i = mensagens; i < erros.size(); ++i) EXPECT_TRUE(erros[i] == "X202" || erros[i] == "X203") << erros[i];
  EXPECT_FALSE(E.Sucesso);

  struct Falha {
    fiscal::testkit::CannedReply resposta;
    std::string trecho;
  };
  const Falha falhas[] = {
      {FalhaSoap11("soap:Server", "Falha & interna"), "soap:Server - Falha & interna"},
      {FalhaSoap12("env:Receiver", "Serviço indisponível"), "Serviço indisponível"},
      {PaginaHtml(502), "página de erro (HTTP 502): 502 Bad Gateway"},
      {CorpoVazio(), "WebService retornou um XML vazio."},
  };
  for (const auto& f : falhas) {
    emitir(f.resposta);
    ASSERT_EQ(E.Erros.Count(), 1) << f.trecho;
    EXPECT_EQ(E.Erros[0].Codigo, "X999");
    EXPECT_NE(E.Erros[0].Descricao.find(f.trecho), std::string::npos) << E.Erros[0].Descricao;
    EXPECT_FALSE(E.Sucesso);
  }
  // A reply that arrived but does not parse is a reading error, not a connection error.
  emitir(Resposta(Embrulhar(l.Resposta.Modelo, "<Resposta><Aberta></Resposta>"), 200, l.Resposta.ContentType));
  ASSERT_GE(E.Erros.Count(), 1);
  EXPECT_EQ(E.Erros[0].Codigo, "X999");
  EXPECT_EQ(E.Erros[0].Descricao.rfind("Erro ao ler o retorno do WebService: ", 0), 0u) << E.Erros[0].Descricao;
  EXPECT_FALSE(E.Sucesso);
}

// The query by RPS and the cancellation read their replies through the operations' reply tags.
TEST_P(RequisicoesComRespostas, RepliesOfTheQueryAndTheCancellation) {
  const auto& l = Linha();
  auto& ws = nfse.WebService();
  if (!l.Consulta.Url.empty() && !l.RespostaConsulta.Modelo.empty()) {
    const auto& r = l.RespostaConsulta;
    server.SetDefaultReply(Resposta(Embrulhar(r.Modelo, r.Documento), 200, r.ContentType));
    NotaDaLinha();
    ConsultarPorRps();
    const auto& C = ws.ConsultaNFSeporRps;
    ASSERT_EQ(C.Erros.Count(), 0) << C.Erros[0].Codigo << " " << C.Erros[0].Descricao;
    EXPECT_TRUE(C.Sucesso);
    if (r.SoNaLista) {
      ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
      EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Numero, "901");
      EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().CodigoVerificacao, "CV901");
    } else {
      EXPECT_EQ(C.NumeroNota, "901");
      EXPECT_EQ(C.CodigoVerificacao, "CV901");
    }
  }
  if (l.Cancelamento.Url.empty()) return;  // the platform does not cancel
  const auto& r = l.RespostaCancelamento;
  server.SetDefaultReply(Resposta(Embrulhar(r.Modelo, r.Documento), 200, r.ContentType));
  Cancelar();
  const auto& X = ws.CancelaNFSe;
  ASSERT_EQ(X.Erros.Count(), 0) << X.Erros[0].Codigo << " " << X.Erros[0].Descricao;
  EXPECT_TRUE(X.Sucesso);
}

// A prefix is the writer's choice, and so is where it is declared. The query by RPS's reply with its
// default namespace written "a:" declared in the document, only on the envelope or on the operation's
// element around it (the document escaped there too), bound to another namespace on the envelope, with
// the note declaring the namespace again itself, and signed where the platform signs it, in "a:" and in
// "ns2:": the note is numbered, the document kept of it binds every prefix it uses, and its signature
// holds.
TEST_P(RequisicoesComRespostas, TheQueryByRpsWhateverPrefixesItsReplyWrites) {
  const auto& l = Linha();
  const auto& r = l.RespostaConsulta;
  const std::string modelo = r.Modelo.empty() ? l.Resposta.Modelo : r.Modelo;
  std::string ns;
  ComPrefixo(r.Documento, "a", true, &ns);
  if (l.Consulta.Url.empty() || ns.empty() || !r.SemNota.empty() || !l.CodigoVerificacaoConsulta.empty()) {
    RecordProperty("prefixes not sent", "the query's reply holds no note in a default namespace");
    return;
  }
  const std::string declarado = "xmlns:a=\"" + ns + "\"";
  std::vector<std::tuple<std::string, std::string, std::string>> casos = {
      {"a: in the document", modelo, ComPrefixo(r.Documento, "a", true)},
      {"a: declared on the envelope only", DeclararNoEmbrulho(modelo, declarado, true), ComPrefixo(r.Documento, "a", false)},
      {"a: declared on the operation's element only", DeclararNoEmbrulho(modelo, declarado, false),
       ComPrefixo(r.Documento, "a", false)},
      {"a: bound to another namespace on the envelope", DeclararNoEmbrulho(modelo, "xmlns:a=\"urn:outro\"", true),
       ComPrefixo(r.Documento, "a", true)}};
  if (const size_t a = r.Documento.find("<Nfse"), f = r.Documento.find("</Nfse>"); a != std::string::npos && f != std::string::npos) {
    std::string d = ComPrefixo(r.Documento, "a", true);
    const size_t a2 = d.find("<a:Nfse"), f2 = d.find("</a:Nfse>");
    const size_t nome = r.Documento.find_first_of(" >", a + 1);
    d = d.substr(0, a2) + r.Documento.substr(a, nome - a) + " xmlns=\"" + ns + "\"" + r.Documento.substr(nome, f + 7 - nome) +
        d.substr(f2 + 9);
    casos.emplace_back("the note declaring its namespace again", modelo, d);
  }
  std::set<std::string> assinados;
  for (const std::string p : {"a", "ns2"}) {
    // (A text without "&": how a platform's clean-up decodes one is no matter of prefixes.)
    std::string d = ComPrefixo(r.Documento, p, true);
    fiscal::ReplaceAll(d, "Oficina Exemplo &amp; Cia", "Oficina Exemplo e Cia");
    if (d.find("<" + p + ":InfNfse Id=") == std::string::npos) continue;
    casos.emplace_back("signed, " + p + ":", modelo, nfse.SSL().Assinar(d, "Nfse", "InfNfse", "ds:Signature"));
    assinados.insert(std::get<0>(casos.back()));
  }
  for (const auto& [nome, embrulho, documento] : casos) {
    if (embrulho.empty()) continue;
    SCOPED_TRACE(nome);
    nfse.NotasFiscais().Clear();
    server.SetDefaultReply(Resposta(Embrulhar(embrulho, documento), 200, r.ContentType));
    NotaDaLinha();
    ConsultarPorRps();
    const auto& C = nfse.WebService().ConsultaNFSeporRps;
    EXPECT_TRUE(C.Sucesso) << (C.Erros.Count() ? C.Erros[0].Codigo + " " + C.Erros[0].Descricao : "");
    const TNotaFiscal* nota = nfse.NotasFiscais().NFSeDoRps({"1", "A1", trRPS});
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->NFSe().Numero, "901");
    const std::string xml = nota->XmlNfse();
    if (xml.empty()) continue;  // (a platform whose reply keeps no document of the note)
    fiscal::TFiscalXmlDocument kept;
    ASSERT_NO_THROW(kept.LoadFromXml(xml)) << xml;
    EXPECT_EQ(PrefixoSolto(kept.Root()), "") << xml;
    if (assinados.count(nome)) {
      EXPECT_EQ(ConferirAssinaturas(xml), "") << xml;
    }
  }
}

// The success reply as platforms also send it: indented over lines (CR LF and blanks between the
// elements) and with a character entity in a text; each platform's clean-up steps run over it and the
// reply still reads into the NFS-e (or protocol) and the accented text.
TEST_P(Requisicoes, AReplyOverLinesWithEntities) {
  const auto& l = Linha();
  std::string documento = l.Resposta.Sucesso;
  fiscal::ReplaceAll(documento, "><", ">\r\n  <");
  fiscal::ReplaceAll(documento, "Oficina Exemplo &amp; Cia", "Oficina Exemplo &amp; Cia &#227;");
  server.SetDefaultReply(Resposta(Embrulhar(l.Resposta.Modelo, documento), 200, l.Resposta.ContentType));
  NotaDaLinha();
  nfse.Emitir("42", Linha().EmissaoUnitaria ? meUnitario : meAutomatico, false);
  const auto& E = nfse.WebService().Emite;
  ASSERT_EQ(E.Erros.Count(), 0) << E.Erros[0].Codigo << " " << E.Erros[0].Descricao;
  EXPECT_TRUE(E.Sucesso);
  if (l.Resposta.Assincrona) {
    EXPECT_EQ(l.Resposta.ReciboNoLote ? E.NumeroLote : E.Protocolo, "P42");
  } else if (!l.Resposta.SoSituacao) {
    EXPECT_EQ(E.NumeroNota, "901");
    EXPECT_EQ(E.CodigoVerificacao, "CV901");
  }
  if (!l.Resposta.Assincrona && l.Resposta.AnexaNota && documento.find("&#227;") != std::string::npos) {
    ASSERT_EQ(nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Prestador.RazaoSocial, "Oficina Exemplo & Cia ã");
  }
}

// A note whose texts hold "&", "<", ">" and quotes, its document sent as each of the platform's reply
// forms sends it (escaped once, in CDATA, as XML) and signed where it carries an Id to sign: every reply
// that gives the note (the emission's, the query by RPS's, a further operation's) reads the texts with one
// "&", and keeps the platform's document exactly, its signature holding.
TEST_P(Requisicoes, ANoteWithAmpersandAndMarkupInItsTexts) {
  const auto& l = Linha();
  const std::string razao = "Oficina Exemplo & Cia <Matriz> \"SP\" 'RJ'";
  const std::string escrita = "Oficina Exemplo &amp; Cia &lt;Matriz&gt; \"SP\" 'RJ'";
  struct TForma {
    std::string nome;
    const TRespostaOperacao* resposta;  // null: the emission's
    std::function<void()> chamar;
  };
  std::vector<TForma> formas;
  if (!l.Resposta.Assincrona && l.Resposta.AnexaNota && !l.Resposta.SoSituacao)
    formas.push_back({"emission", nullptr, [&] {
                        NotaDaLinha();
                        nfse.Emitir("42", l.EmissaoUnitaria ? meUnitario : meAutomatico, false);
                      }});
  if (!l.Consulta.Url.empty() && !l.RespostaConsulta.Modelo.empty())
    formas.push_back({"query by RPS", &l.RespostaConsulta, [&] {
                        NotaDaLinha();
                        ConsultarPorRps();
                      }});
  for (const auto& [op, o] : l.Operacoes) {
    const bool daNota = std::any_of(o.Leitura.begin(), o.Leitura.end(), [](const auto& c) { return c.first == "Nota"; });
    if (!daNota || o.Seguinte.Pedido.Url.size() || (PorEscrever(l, op) && !PorEscrever(l, op)->Nota.empty())) continue;
    const TOperacaoLinha operacao = op;
    formas.push_back({NomeOperacao(op), &o.Resposta, [this, operacao] {
                        TNFSeWebserviceResponse* recusa = nullptr;
                        const bool porNumero = (operacao == TOperacaoLinha::Prestado || operacao == TOperacaoLinha::Tomado) &&
                                               Recusada(operacao, recusa);
                        Chamar(operacao, porNumero);
                      }});
  }
  // The note the reply gave: the last numbered 901 (the invoice of the list that took it, or one the
  // reply added), else the first (a substitution's new note).
  auto lida = [&]() -> const TNotaFiscal* {
    const TNotaFiscal* r = nfse.NotasFiscais().Count() > 0 ? &nfse.NotasFiscais()[0] : nullptr;
    for (const auto& n : nfse.NotasFiscais())
      if (n.NFSe().Numero == "901") r = &n;
    return r;
  };
  // The issuer's text in a document, whatever element the layout puts it in.
  std::function<std::string(const fiscal::TFiscalXmlNode&)> doEmitente = [&](const fiscal::TFiscalXmlNode& no) {
    if (no.Childs().empty()) return no.Content().rfind("Oficina Exemplo", 0) == 0 ? no.Content() : std::string();
    for (const auto& filho : no.Childs())
      if (std::string t = doEmitente(filho); !t.empty()) return t;
    return std::string();
  };
  size_t vistas = 0;
  for (const auto& f : formas) {
    SCOPED_TRACE(f.nome);
    std::string documento = f.resposta ? f.resposta->Documento : l.Resposta.Sucesso;
    // (ABRASF version 1's notes of the rows hold no text: the issuer's goes in.)
    if (const size_t p = documento.find("</IdentificacaoRps></InfNfse>");
        p != std::string::npos && documento.find("Oficina Exemplo &amp; Cia") == std::string::npos)
      documento.insert(p + std::strlen("</IdentificacaoRps>"),
                       "<PrestadorServico><RazaoSocial>Oficina Exemplo &amp; Cia</RazaoSocial></PrestadorServico>");
    if (documento.find("Oficina Exemplo &amp; Cia") == std::string::npos) continue;  // (no text of the note's issuer)
    fiscal::ReplaceAll(documento, "Oficina Exemplo &amp; Cia", escrita);
    // (A document put into its reply without its root takes the reply's namespace there: it was not
    // signed so.)
    const size_t inf = documento.find("<InfNfse Id=");
    const bool assinado = inf != std::string::npos && documento.find(" xmlns=\"") < inf;
    if (assinado) documento = nfse.SSL().Assinar(documento, "Nfse", "InfNfse", "ds:Signature");
    const std::string& modelo = f.resposta ? f.resposta->Modelo : l.Resposta.Modelo;
    const std::string& tipo = f.resposta ? f.resposta->ContentType : l.Resposta.ContentType;
    nfse.NotasFiscais().Clear();
    server.SetDefaultReply(Resposta(Embrulhar(modelo, documento), 200, tipo));
    f.chamar();
    ++vistas;
    const TNotaFiscal* nota = lida();
    ASSERT_NE(nota, nullptr);
    // (A reply whose reading leaves the invoice's issuer as it was sent says nothing of it.)
    if (nota->NFSe().Prestador.RazaoSocial != "Oficina Exemplo Ltda") {
      EXPECT_EQ(nota->NFSe().Prestador.RazaoSocial, razao);
    }
    const std::string xml = nota->XmlNfse();
    if (xml.empty()) continue;  // (a platform whose reply keeps no document of the note)
    // The kept document is the platform's: its issuer's text escaped once, its signature holding, and
    // opened again it reads as the reply did.
    fiscal::TFiscalXmlDocument kept;
    ASSERT_NO_THROW(kept.LoadFromXml(xml)) << xml;
    EXPECT_EQ(doEmitente(kept.Root()), razao) << xml;
    if (assinado) { EXPECT_EQ(ConferirAssinaturas(xml), "") << xml; }
    nfse.NotasFiscais().Clear();
    if (nfse.NotasFiscais().LoadFromString(xml) && nfse.NotasFiscais().Count() == 1) {
      EXPECT_EQ(nfse.NotasFiscais()[0].NFSe().Prestador.RazaoSocial, razao) << "the kept document opened again";
    }
  }
  if (vistas == 0) RecordProperty("no note's text", "no reply of the row names the note's issuer");
}

// Every further operation: the class refuses those its row does not give (nothing sent); each one the
// row gives goes out as the row says, and its reply reads into what the row says. An operation the class
// offers that the row lacks fails, unless the table of operations still to be written names it.
TEST_P(Requisicoes, EveryFurtherOperationAsThePlatformTakesIt) {
  const auto& l = Linha();
  server.SetDefaultReply(Resposta(l.RespostaPadrao.empty() ? Soap11("<ok/>") : l.RespostaPadrao));
  for (const TOperacaoLinha op : kOperacoes) {
    SCOPED_TRACE(NomeOperacao(op));
    const auto linha = l.Operacoes.find(op);
    const TPorEscrever* pendente = PorEscrever(l, op);
    const bool nota = pendente && !pendente->Nota.empty();
    if (linha != l.Operacoes.end() && pendente && !nota) ADD_FAILURE() << "given by the row: take it out of the table";
    if (linha == l.Operacoes.end() && nota) ADD_FAILURE() << "a difference noted for an operation the row does not give";
    const size_t antes = Pedidos().size();
    TNFSeWebserviceResponse* R = nullptr;
    bool recusada = Recusada(op, R);
    const bool porNumero = recusada && (op == TOperacaoLinha::Prestado || op == TOperacaoLinha::Tomado);
    if (porNumero) recusada = Recusada(op, R, true);
    if (recusada) {
      EXPECT_TRUE(linha == l.Operacoes.end()) << "the row gives an operation the class refuses";
      EXPECT_FALSE(pendente) << "the class does not offer it: take it out of the table";
      continue;
    }
    if (linha == l.Operacoes.end()) {
      EXPECT_TRUE(pendente) << "the class offers " << NomeOperacao(op) << " but the row does not give it";
      continue;
    }
    if (nota) continue;
    ASSERT_TRUE(R);
    const auto& e = linha->second.Pedido;
    EXPECT_EQ(Pedidos().size() - antes, e.Pedidos) << "requests sent";
    Conferir(e, *R, NomeOperacao(op));
  }
}

TEST_P(RequisicoesComOperacoes, RepliesOfEveryFurtherOperation) {
  const auto& l = Linha();
  for (const auto& [op, o] : l.Operacoes) {
    SCOPED_TRACE(NomeOperacao(op));
    ASSERT_FALSE(o.Resposta.Modelo.empty()) << "the row gives no reply of the operation";
    ASSERT_FALSE(o.Leitura.empty()) << "the row gives nothing the reply reads into";
    if (const TPorEscrever* e = PorEscrever(l, op); e && !e->Nota.empty()) continue;  // a noted difference
    server.SetDefaultReply(Resposta(Embrulhar(o.Resposta.Modelo, o.Resposta.Documento), 200, o.Resposta.ContentType));
    // (The second request of an operation that takes two gets its own reply.)
    if (const auto& s = o.Seguinte; !s.Pedido.Url.empty())
      server.SetReply(s.Pedido.Url.substr(0, s.Pedido.Url.find('?')),
                      Resposta(Embrulhar(s.Resposta.Modelo, s.Resposta.Documento), 200, s.Resposta.ContentType));
    TNFSeWebserviceResponse* recusa = nullptr;
    const bool porNumero = (op == TOperacaoLinha::Prestado || op == TOperacaoLinha::Tomado) && Recusada(op, recusa);
    const auto& R = Chamar(op, porNumero);
    ASSERT_EQ(R.Erros.Count(), 0) << R.Erros[0].Codigo << " " << R.Erros[0].Descricao;
    EXPECT_TRUE(R.Sucesso);
    for (const auto& [campo, valor] : o.Leitura) EXPECT_EQ(Lido(op, R, campo), valor) << campo;
  }
}

INSTANTIATE_TEST_SUITE_P(Plataformas, Requisicoes, ::testing::ValuesIn(LinhasOnde([](const TIdLinha&) { return true; })),
                         NomeDaLinha);
INSTANTIATE_TEST_SUITE_P(Plataformas, RequisicoesComEscrita,
                         ::testing::ValuesIn(LinhasOnde([](const TIdLinha& l) { return l.Escrita; })), NomeDaLinha);
INSTANTIATE_TEST_SUITE_P(Plataformas, RequisicoesComRespostas,
                         ::testing::ValuesIn(LinhasOnde([](const TIdLinha& l) { return l.Respostas; })), NomeDaLinha);
INSTANTIATE_TEST_SUITE_P(Plataformas, RequisicoesComOperacoes,
                         ::testing::ValuesIn(LinhasOnde([](const TIdLinha& l) { return l.Operacoes; })), NomeDaLinha);

// Every class the adapters register has its expected row (a file under esperados/), and no (platform,
// version) has two: an adapter added without its row, or a row written twice side by side, fails here.
TEST(LinhasEsperadas, EveryRegisteredClassHasOneRow) {
  std::map<std::string, int> porClasse, porVersao;
  for (const TLinhaEsperada* l : LinhasEsperadas()) {
    ++porClasse[l->Classe];
    ++porVersao[l->Plataforma + " " + l->Versao];
  }
  for (const auto& nome : TFiscalNFSeProviderManager::ClassesRegistradas()) {
    // The national standard speaks REST and JSON through its own provider; its requests are checked by
    // the national layout's own tests, not by a row here.
    if (nome == TFiscalNFSeProviderManager::NomeClasse(proPadraoNacional, ve100)) continue;
    EXPECT_EQ(porClasse.count(nome), 1u) << nome << " is registered but has no expected row in tests/esperados/";
  }
  for (const auto& [nome, n] : porVersao) EXPECT_EQ(n, 1) << nome << " has " << n << " expected rows";
}

// The ids the tests are registered over (kept beside the program between its starts) name the rows of
// this program and say what each gives to check.
TEST(LinhasEsperadas, TheIdsAreThoseOfTheRows) {
  const auto& ids = IdsDasLinhas();
  ASSERT_EQ(ids.size(), LinhasEsperadas().size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const TIdLinha& id = ids[i];
    SCOPED_TRACE(id.Plataforma + " " + id.Versao);
    const TLinhaEsperada* l = nullptr;
    ASSERT_NO_THROW(l = &LinhaDe(id));
    EXPECT_EQ(l, LinhasEsperadas()[i]);
    EXPECT_EQ(id.ContentType, l->Resposta.ContentType);
    EXPECT_EQ(id.Escrita, !l->Escrita.empty());
    EXPECT_EQ(id.Operacoes, !l->Operacoes.empty());
    EXPECT_EQ(id.Respostas, !l->RespostaCancelamento.Modelo.empty() ||
                                (l->Cancelamento.Url.empty() && !l->RespostaConsulta.Modelo.empty()));
  }
}

}  // namespace
