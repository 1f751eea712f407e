// One rule for every operation that attaches an NFS-e (emission, batch query, query by RPS, query by
// number, cancellation): a reply confirms only what it names in full. Each row's own reply of the
// operation, as the platform sends it, is spoiled one way at a time (the NFS-e number empty, blank,
// 0 or no number; the NFS-e of another RPS or of another provider (a cancellation naming another provider
// too); another note than the one asked for;
// the platform's error list beside the success part; the note's confirmation taken out beside a "not
// found" message) and
// then nothing may be confirmed: the operation fails, no invoice of the list is confirmed and none is
// cancelled.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "esperados.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "linha_fixture.h"
#include "pk/ascii.h"

using namespace nfse;
using namespace adaptadortest;
using namespace esperados;

namespace {

struct Estrago {
  std::string nome;
  std::string documento;
};

bool EhJson(const std::string& d) {
  const size_t i = d.find_first_not_of(" \t\r\n");
  return i != std::string::npos && (d[i] == '{' || d[i] == '[');
}

// The NFS-e number 901 of the reply made another text (where the reply names it).
std::vector<Estrago> Numeros(const std::string& doc, const std::vector<std::string>& outros) {
  std::vector<Estrago> r;
  if (doc.find("901") == std::string::npos) return r;
  const std::pair<const char*, const char*> trocas[] = {{"number empty", ""}, {"number blank", "   "}, {"number 0", "0"},
                                                          {"number abc", "abc"}};
  for (const auto& [nome, valor] : trocas) {
    std::string d = doc;
    fiscal::ReplaceAll(d, "901", valor);
    r.push_back({nome, d});
  }
  for (const auto& o : outros) {
    std::string d = doc;
    fiscal::ReplaceAll(d, "901", o);
    r.push_back({"number " + o + " (another note)", d});
  }
  return r;
}

// The RPS 1 the reply names made RPS 7: an element of the RPS's number (its name says RPS, or the
// Numero of an IdentificacaoRps), a JSON member likewise.
std::string OutroRps(const std::string& doc) {
  static const std::regex xmlRps(R"((<(?:\w+:)?\w*[Rr][Pp][Ss]\w*(?:\s[^>]*)?>\s*)1(\s*<))");
  static const std::regex xmlId(R"((<(?:\w+:)?IdentificacaoRps(?:\s[^>]*)?>\s*<(?:\w+:)?Numero>\s*)1(\s*<))");
  static const std::regex json(R"re(("\w*[Rr][Pp][Ss]\w*"\s*:\s*"?)1("?\s*[,}]))re");
  std::string d = std::regex_replace(doc, xmlRps, "$017$2");
  d = std::regex_replace(d, xmlId, "$017$2");
  return std::regex_replace(d, json, "$017$2");
}

// The reply with its root emptied (a JSON reply: an empty object).
std::string Vazia(const std::string& doc) {
  if (EhJson(doc)) return "{}";
  size_t r = 0;
  while ((r = doc.find('<', r)) != std::string::npos && (doc.compare(r, 2, "<?") == 0 || doc.compare(r, 2, "<!") == 0)) ++r;
  const size_t f = r == std::string::npos ? r : doc.find('>', r), c = doc.rfind("</");
  if (f == std::string::npos || c == std::string::npos || c <= f) return {};
  return doc.substr(0, f + 1) + doc.substr(c);
}

class Confirmacao : public LinhaFixture {
 protected:
  struct Operacao {
    std::string nome;
    std::string modelo, contentType, documento;
    bool rps = false;           // the reply names the RPS asked for
    bool cancelamento = false;  // confirms a cancellation, not an NFS-e
    std::function<const TNFSeWebserviceResponse&()> executar;
  };

  std::vector<Operacao> Operacoes() {
    const auto& l = Linha();
    auto& ws = nfse.WebService();
    std::vector<Operacao> ops;
    auto modelo = [&](const TRespostaOperacao& r) { return r.Modelo.empty() ? l.Resposta.Modelo : r.Modelo; };
    auto tipo = [&](const TRespostaOperacao& r) { return r.Modelo.empty() ? l.Resposta.ContentType : r.ContentType; };
    const TConfirmacoes confirma = ConfirmacoesDe(l);
    if (confirma.Emissao)
      ops.push_back({"emission", l.Resposta.Modelo, l.Resposta.ContentType, l.Resposta.Sucesso, true, false,
                     [&]() -> const TNFSeWebserviceResponse& {
                       EmitirNota();
                       return ws.Emite;
                     }});
    if (confirma.PorRps)
      ops.push_back({"query by RPS", modelo(l.RespostaConsulta), tipo(l.RespostaConsulta), l.RespostaConsulta.Documento,
                     true, false, [&]() -> const TNFSeWebserviceResponse& {
                       NotaDaLinha();
                       ConsultarPorRps();
                       return ws.ConsultaNFSeporRps;
                     }});
    if (confirma.Cancelamento)
      ops.push_back({"cancellation", modelo(l.RespostaCancelamento), tipo(l.RespostaCancelamento),
                     l.RespostaCancelamento.Documento, false, true, [&]() -> const TNFSeWebserviceResponse& {
                       Cancelar();
                       return ws.CancelaNFSe;
                     }});
    if (const auto o = l.Operacoes.find(TOperacaoLinha::Lote); confirma.Lote)
      ops.push_back({"batch query", o->second.Resposta.Modelo, o->second.Resposta.ContentType,
                     o->second.Resposta.Documento, false, false, [&]() -> const TNFSeWebserviceResponse& {
                       nfse.ConsultarLoteRps("4242", "42");
                       return ws.ConsultaLoteRps;
                     }});
    if (const auto o = l.Operacoes.find(TOperacaoLinha::Numero); confirma.Numero)
      ops.push_back({"query by number", o->second.Resposta.Modelo, o->second.Resposta.ContentType,
                     o->second.Resposta.Documento, false, false, [&]() -> const TNFSeWebserviceResponse& {
                       if (!l.CompletarConsulta) {
                         nfse.ConsultarNFSePorNumero("901");
                         return ws.ConsultaNFSe;
                       }
                       // What the platform's query wants beside the number, as the user sends it.
                       TInfConsultaNFSe inf;
                       inf.tpConsulta = tcPorNumero;
                       inf.NumeroIniNFSe = inf.NumeroFinNFSe = "901";
                       l.CompletarConsulta(TOperacaoLinha::Numero, inf);
                       nfse.ConsultarNFSeGenerico(inf);
                       return ws.ConsultaNFSe;
                     }});
    return ops;
  }

  // The row's record of the operation's reply (none for the emission, which has its own).
  const TRespostaOperacao* RespostaDe(const Operacao& op) {
    const auto& l = Linha();
    if (op.nome == "query by RPS") return &l.RespostaConsulta;
    if (op.nome == "cancellation") return &l.RespostaCancelamento;
    const auto o = l.Operacoes.find(op.nome == "batch query" ? TOperacaoLinha::Lote : TOperacaoLinha::Numero);
    return op.nome != "emission" && o != l.Operacoes.end() ? &o->second.Resposta : nullptr;
  }

  // Why the row's reply of the operation names no note ("" where it names one).
  const std::string& SemNota(const Operacao& op) {
    static const std::string nomeia;
    const TRespostaOperacao* resposta = RespostaDe(op);
    return resposta ? resposta->SemNota : nomeia;
  }

  std::vector<Estrago> Estragos(const Operacao& op) {
    const auto& l = Linha();
    const TRespostaOperacao* resposta = RespostaDe(op);
    std::vector<Estrago> r;
    if (!SemNota(op).empty()) {
      // A reply that names no note is spoilt whole: emptied, or the platform's error reply.
      if (std::string d = Vazia(op.documento); !d.empty()) r.push_back({"reply empty", d});
      if (!l.Resposta.Erros.empty()) r.push_back({"error reply", l.Resposta.Erros});
    } else if (resposta && !resposta->SemNumero.empty()) {
      RecordProperty(op.nome + ": no number spoiled", resposta->SemNumero);
    } else {
      // A cancellation of 901, or the query of note 901, answered with another note confirms nothing of
      // 901.
      const bool umaNota = op.cancelamento || op.nome == "query by number";
      r = Numeros(op.documento, umaNota ? std::vector<std::string>{"902"} : std::vector<std::string>{});
    }
    if (op.rps) {
      if (std::string d = OutroRps(op.documento); d != op.documento) r.push_back({"another RPS", d});
      // Our RPS's NFS-e of another provider, in a query by RPS, is no note of the company's.
      if (std::string d = OutroPrestador(op.documento); op.nome == "query by RPS" && d != op.documento)
        r.push_back({"another provider", d});
    }
    // A cancellation's reply naming another provider for the note it cancelled (each way a platform
    // names one) cancels no note of the company's.
    if (op.cancelamento)
      for (auto& [nome, d] : OutrosPrestadores(op.documento)) r.push_back({"another provider: " + nome, d});
    // The operation's own error form where the platform has one (its group goes before a reply of
    // another root), else the emission's.
    if (std::string d = ErrosDaOperacaoAoLado(op.documento, resposta ? resposta->Erros : std::string(), l.Resposta.Erros);
        !d.empty())
      r.push_back({"errors beside", d});
    return r;
  }
};

TEST_P(Confirmacao, AFlawedReplyConfirmsNothing) {
  const auto ops = Operacoes();
  ASSERT_FALSE(ops.empty()) << "the row gives no reply that attaches an NFS-e";
  for (const auto& op : ops) {
    if (const auto& porque = SemNota(op); !porque.empty()) {
      RecordProperty(op.nome + ": no number or other note to spoil", porque);
      std::cout << "[   NOTE   ] " << op.nome << ": no number or other note to spoil: " << porque << "\n";
    }
    // The reply as given confirms (else the spoiled ones prove nothing).
    {
      SCOPED_TRACE(op.nome + ": as given");
      nfse.NotasFiscais().Clear();
      server.SetDefaultReply(Resposta(Embrulhar(op.modelo, op.documento), 200, op.contentType));
      const auto& R = op.executar();
      ASSERT_TRUE(R.Sucesso) << (R.Erros.Count() ? R.Erros[0].Codigo + " " + R.Erros[0].Descricao : "");
    }
    for (const auto& e : Estragos(op)) {
      SCOPED_TRACE(op.nome + ": " + e.nome);
      nfse.NotasFiscais().Clear();
      server.SetDefaultReply(Resposta(Embrulhar(op.modelo, e.documento), 200, op.contentType));
      const TNFSeWebserviceResponse* R = nullptr;
      try {
        R = &op.executar();
      } catch (const std::exception& x) {
        ADD_FAILURE() << "exception: " << x.what();
        continue;
      }
      // A batch the reply says received (its protocol) waits for its query: no invoice is confirmed.
      const auto* E = dynamic_cast<const TNFSeEmiteResponse*>(R);
      const bool recebido = E && (E->ModoEnvio == meLoteAssincrono || E->ModoEnvio == meLoteSincrono) &&
                            !pk::trimBlanks(E->Protocolo).empty();
      // A batch query may answer a batch not numbered yet with success: it numbers nothing then.
      const bool loteSemNumero = op.nome == "batch query" && !NumeroNFSeUtil(R->NumeroNota);
      if (!recebido && !loteSemNumero) {
        EXPECT_FALSE(R->Sucesso) << "number " << R->NumeroNota;
        EXPECT_GT(R->Erros.Count(), 0) << "a failure without an error";
      }
      for (const auto& n : nfse.NotasFiscais()) {
        EXPECT_FALSE(n.Confirmada) << "invoice of RPS " << n.NFSe().IdentificacaoRps.Numero << " confirmed with NFS-e "
                                   << n.NFSe().Numero;
        if (op.cancelamento) { EXPECT_NE(n.NFSe().SituacaoNfse, snCancelado) << "invoice taken as cancelled"; }
      }
    }
  }
}

// (Only the rows with a reply that attaches an NFS-e: a row without one has nothing to check here.)
INSTANTIATE_TEST_SUITE_P(Plataformas, Confirmacao, ::testing::ValuesIn(LinhasOnde([](const TIdLinha& l) { return l.Confirma; })),
                         NomeDaLinha);

}  // namespace
