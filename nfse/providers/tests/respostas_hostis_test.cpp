// Every declared (platform, version) answered by a hostile peer: each operation the platform offers
// gets replies that no platform should send (an empty body, an empty SOAP body, a bare declaration, an
// HTML page with status 500, a cut document, a document of another root, invalid UTF-8, a DTD with an
// entity bomb or an external entity, JSON garbage for the JSON platforms), and the emission also a very
// deep and a very long document.
// Whatever comes, the operation ends and reports failure (never a success, never an empty
// one), resolves no external entity and keeps its memory bounded.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "esperados.h"
#include "linha_fixture.h"

using namespace nfse;
using namespace adaptadortest;
using namespace esperados;

namespace {

// A line of the local password file: an external entity resolved would bring it into the result.
std::string LinhaDoPasswd() {
  std::ifstream f("/etc/passwd");
  std::string linha;
  std::getline(f, linha);
  return linha.empty() ? "root:x:0:0" : linha.substr(0, linha.find(':', linha.find(':') + 1));
}

long PicoDeMemoriaKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct Hostil {
  std::string nome;
  fiscal::testkit::CannedReply resposta;
};

std::string EntidadeBomba() {
  std::string d = "<?xml version=\"1.0\"?><!DOCTYPE bomba [<!ENTITY b0 \"bomba\">";
  for (int i = 1; i <= 9; ++i) {
    d += "<!ENTITY b" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) d += "&b" + std::to_string(i - 1) + ";";
    d += "\">";
  }
  return d + "]><Resposta><Mensagem>&b9;</Mensagem></Resposta>";
}

const std::string kEntidadeExterna = "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>";

class RespostasHostis : public LinhaFixture {
 protected:
  // The operations the row's platform offers, each with the wrapper its replies come in.
  struct Operacao {
    std::string nome;
    std::string modelo, contentType;
    std::function<const TNFSeWebserviceResponse&()> executar;
  };

  std::vector<Operacao> Operacoes() {
    const auto& l = Linha();
    auto& ws = nfse.WebService();
    std::vector<Operacao> ops;
    ops.push_back({"emission", l.Resposta.Modelo, l.Resposta.ContentType, [&]() -> const TNFSeWebserviceResponse& {
                     nfse.NotasFiscais().Clear();
                     EmitirNota();
                     return ws.Emite;
                   }});
    auto modelo = [&](const TRespostaOperacao& r) { return r.Modelo.empty() ? l.Resposta.Modelo : r.Modelo; };
    auto tipo = [&](const TRespostaOperacao& r) { return r.Modelo.empty() ? l.Resposta.ContentType : r.ContentType; };
    if (!l.Consulta.Url.empty())
      ops.push_back({"query by RPS", modelo(l.RespostaConsulta), tipo(l.RespostaConsulta),
                     [&]() -> const TNFSeWebserviceResponse& {
                       nfse.NotasFiscais().Clear();
                       NotaDaLinha();
                       ConsultarPorRps();
                       return ws.ConsultaNFSeporRps;
                     }});
    if (!l.Cancelamento.Url.empty())
      ops.push_back({"cancellation", modelo(l.RespostaCancelamento), tipo(l.RespostaCancelamento),
                     [&]() -> const TNFSeWebserviceResponse& {
                       nfse.NotasFiscais().Clear();
                       Cancelar();
                       return ws.CancelaNFSe;
                     }});
    return ops;
  }

  // The hostile replies for one operation: as the whole HTTP body and inside the platform's wrapper.
  std::vector<Hostil> Replies(const Operacao& op, bool caros, bool grandes = false) {
    const auto& l = Linha();
    const bool json = op.contentType.find("json") != std::string::npos;
    auto embrulhado = [&](const std::string& doc) { return Resposta(Embrulhar(op.modelo, doc), 200, op.contentType); };
    std::vector<Hostil> r = {
        {"empty body", CorpoVazio()},
        {"HTML page with status 500",
         Resposta("<html><head><title>500 Internal Server Error</title></head><body><h1>Erro</h1></body></html>", 500,
                  "text/html")},
        {"external entity as the body",
         Resposta("<?xml version=\"1.0\"?>" + kEntidadeExterna + "<Resposta><Numero>&xxe;</Numero></Resposta>")},
        {"entity bomb as the body", Resposta(EntidadeBomba())},
        // Replies that arrive whole and say nothing: they confirm nothing either.
        {"bare XML declaration", Resposta("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")},
    };
    if (op.modelo.find("Envelope") != std::string::npos)
      r.push_back({"empty SOAP body", Resposta(Soap11(""), 200, op.contentType)});
    if (json) {
      r.push_back({"cut JSON", Resposta("{\"Numero\": \"901\", \"Erros\": [", 200, op.contentType)});
      r.push_back({"JSON of another shape", Resposta("[1, 2, {\"x\": null}]", 200, op.contentType)});
      r.push_back({"a JSON string", Resposta("\"901\"", 200, op.contentType)});
      r.push_back({"JSON with invalid UTF-8", Resposta("{\"Mensagem\": \"\xC3\x28\xFF\"}", 200, op.contentType)});
      if (caros) r.push_back({"deep JSON", Resposta(std::string(10000, '[') + std::string(10000, ']'), 200, op.contentType)});
    }
    // The platform's own success document, cut in the middle (where it has markup or JSON to cut: half
    // of a bare text, such as AssessorPublico's protocol, is a text as good as the whole).
    const std::string& sucesso = l.Resposta.Sucesso;
    if (sucesso.find_first_of("<{[") != std::string::npos)
      r.push_back({"cut document", embrulhado(sucesso.substr(0, sucesso.size() / 2))});
    else
      RecordProperty("cut document not sent", "the platform's reply is a bare text");
    r.push_back({"document of another root", embrulhado("<Desconhecido xmlns=\"urn:outro\"><Valor>1</Valor></Desconhecido>")});
    // The success document with an external entity in place of the invoice's number.
    std::string xxe = sucesso;
    if (const size_t p = xxe.find(">901<"); p != std::string::npos) xxe.replace(p + 1, 3, "&xxe;");
    xxe.insert(xxe.rfind("<?xml", 0) == 0 ? xxe.find("?>") + 2 : 0, kEntidadeExterna);
    r.push_back({"external entity in the document", embrulhado(xxe)});
    r.push_back({"entity bomb in the document", embrulhado(EntidadeBomba())});
    r.push_back({"invalid UTF-8", embrulhado("<Resposta><Mensagem>Al\xC3\x28quota \xFF\xFE inv\xE1lida</Mensagem></Resposta>")});
    if (caros) {
      std::string fundo;
      for (int i = 0; i < 10000; ++i) fundo += "<a>";
      for (int i = 0; i < 10000; ++i) fundo += "</a>";
      r.push_back({"10,000 levels deep", embrulhado(fundo)});
      // Long runs of blanks and a long text: a clean-up or reader that takes the square of the length
      // shows here already (the several-MB replies run on a few rows below, they cost seconds each).
      r.push_back({"a text of 1 MB", embrulhado("<Resposta><Mensagem>" + std::string(1 << 19, ' ') + std::string(1 << 19, 'x') +
                                                std::string(1 << 16, ' ') + "</Mensagem></Resposta>")});
    }
    if (grandes) {
      r.push_back({"a text of 8 MB", embrulhado("<Resposta><Mensagem>" + std::string(8 << 20, 'x') + "</Mensagem></Resposta>")});
      r.push_back({"8 MB body without markup", Resposta(std::string(8 << 20, 'y'), 200, op.contentType)});
      r.push_back({"a body over the client's maximum", Resposta(std::string(65 << 20, 'z'), 200, op.contentType)});
    }
    return r;
  }

  // The result of the operation as text: every error and alert, the reply's fields, the invoices.
  std::string Resultado(const TNFSeWebserviceResponse& R) {
    std::string t;
    for (const auto& e : R.Erros) t += e.Codigo + " " + e.Descricao + " " + e.Correcao + "\n";
    for (const auto& e : R.Alertas) t += e.Codigo + " " + e.Descricao + " " + e.Correcao + "\n";
    t += R.Situacao + R.DescSituacao + R.NumeroNota + R.Protocolo + R.Link + R.CodigoVerificacao + R.NumeroLote;
    for (const auto& n : nfse.NotasFiscais()) t += n.NFSe().Numero + n.NFSe().CodigoVerificacao + n.XmlNfse();
    return t;
  }

  void Conferir(bool todas, bool grandes) {
    const std::string passwd = LinhaDoPasswd();
    const long memoriaAntes = PicoDeMemoriaKb();
    bool primeira = true;
    for (const auto& op : Operacoes()) {
      for (const auto& h : Replies(op, primeira && todas, grandes)) {
        if (!todas && grandes && h.nome.find("MB") == std::string::npos && h.nome.find("maximum") == std::string::npos)
          continue;
        SCOPED_TRACE(op.nome + ": " + h.nome);
        server.SetDefaultReply(h.resposta);
        const TNFSeWebserviceResponse* R = nullptr;
        try {
          R = &op.executar();
        } catch (const std::exception& e) {
          ADD_FAILURE() << "exception: " << e.what();
          continue;
        }
        EXPECT_FALSE(R->Sucesso);
        // A failure always says why.
        EXPECT_GT(R->Erros.Count(), 0) << "a failure without an error";
        const std::string resultado = Resultado(*R);
        EXPECT_EQ(resultado.find(passwd), std::string::npos) << "the external entity was resolved";
      }
      primeira = false;
      if (grandes) break;  // the emission stands for the operations
    }
    // An entity bomb expanded, or a long text copied without end, shows in the peak (generous: the
    // sanitizer builds keep freed memory for a while).
    EXPECT_LT(PicoDeMemoriaKb() - memoriaAntes, 1024 * 1024) << "KB more at the peak";
  }
};

TEST_P(RespostasHostis, EveryOperationFailsCleanly) { Conferir(true, false); }

INSTANTIATE_TEST_SUITE_P(Plataformas, RespostasHostis, ::testing::ValuesIn(LinhasOnde([](const TIdLinha&) { return true; })),
                         NomeDaLinha);

// Replies of several MB and one over the HTTP client's maximum, on the first row of each reply content
// type (the XML and the JSON readers): they cost seconds each in a debug build; every row meets the
// 1 MB text above, where a clean-up that takes the square of the length already shows.
class RespostasGrandes : public RespostasHostis {};

TEST_P(RespostasGrandes, RepliesOfSeveralMegabytes) { Conferir(false, true); }

std::vector<const TIdLinha*> PrimeirasDeCadaTipo() {
  std::set<std::string> tipos;
  return LinhasOnde([&](const TIdLinha& l) { return tipos.insert(l.ContentType).second; });
}

INSTANTIATE_TEST_SUITE_P(Plataformas, RespostasGrandes, ::testing::ValuesIn(PrimeirasDeCadaTipo()), NomeDaLinha);

}  // namespace
