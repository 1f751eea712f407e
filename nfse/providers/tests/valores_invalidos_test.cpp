// A value no XML text may hold (a control character typed into a name, bytes that are no UTF-8) is
// refused before anything leaves, and the error names the field: every declared (platform, version)
// emits the fixture invoice with such a taker's name. No request carries the bad bytes; a platform
// whose message carries the name as XML sends nothing and names the field (unless its writer drops
// what no document holds), one that carries it in JSON (escaped by the JSON library) or not at all
// sends its request.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "esperados.h"
#include "linha_fixture.h"
#include "nfse/kit/ligacao.h"

using namespace nfse;
using namespace adaptadortest;
using namespace esperados;

namespace {

struct TValorInvalido {
  const char* Caso;
  std::string Nome;      // the taker's name as typed
  std::string Problema;  // what the error says of it
};

const std::vector<TValorInvalido>& ValoresInvalidos() {
  static const std::vector<TValorInvalido> valores = {
      {"controle", "Oficina\x0BSul", "contém um caractere de controle (código 11)"},
      {"utf8", "Oficina\xFCSul", "não é texto UTF-8 válido (byte 0xFC)"},
  };
  return valores;
}

// The field an error names: the text between the quotes of "O valor de \"...\"".
std::string CampoNomeado(const std::string& erro) {
  const std::string inicio = "O valor de \"";
  if (erro.rfind(inicio, 0) != 0) return {};
  const size_t fim = erro.find('"', inicio.size());
  return fim == std::string::npos ? std::string() : erro.substr(inicio.size(), fim - inicio.size());
}

bool EhJson(const std::string& corpo) {
  const size_t i = corpo.find_first_not_of(" \t\r\n");
  return i != std::string::npos && (corpo[i] == '{' || corpo[i] == '[');
}

// Bodies that travel in the single-byte code page (forms, JSON, a declared Latin charset): there the
// byte 0xFC is the "ü" of a name that was read as that code page, not a broken character.
bool UmByte(const std::string& corpo) {
  std::string inicio = corpo.substr(0, 600);
  for (char& c : inicio) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return corpo.rfind("--", 0) == 0 || EhJson(corpo) || inicio.find("1252") != std::string::npos ||
         inicio.find("8859-1") != std::string::npos;
}

class ValoresNaNota : public LinhaFixture {
 protected:
  // Emits the fixture invoice with `tomador` as the taker's name; the bodies of the requests it made.
  std::vector<std::string> Emitir(const std::string& tomador) {
    nfse.NotasFiscais().Clear();
    const size_t antes = server.Requests().size();
    TNotaFixture f;
    f.NumeroNFSe = Linha().NumeroNFSe;
    f.RazaoTomador = tomador;
    NovaNota(f);
    try {
      nfse.Emitir("42", Linha().EmissaoUnitaria ? meUnitario : meAutomatico, false);
    } catch (const std::exception&) {
      // A JSON writer that takes no invalid UTF-8 stops here: nothing was sent either.
    }
    std::vector<std::string> corpos;
    const auto pedidos = server.Requests();
    for (size_t i = antes; i < pedidos.size(); ++i) corpos.push_back(pedidos[i].body);
    return corpos;
  }
};

TEST_P(ValoresNaNota, AValueThatWouldBreakTheXmlIsRefusedNamingItsField) {
  // Where the clean name travels, and in which form: as XML or JSON, in UTF-8 or in the single-byte
  // code page (where the byte 0xFC is the "ü" of a name that was read as that code page).
  const std::vector<std::string> limpos = Emitir("Oficina S\xC3\xBCd");
  std::string comNome;
  for (const auto& c : limpos)
    if (c.find("Oficina S") != std::string::npos) comNome = c;
  const bool exigeRecusa = !comNome.empty() && !EhJson(comNome);

  for (const auto& v : ValoresInvalidos()) {
    SCOPED_TRACE(v.Caso);
    const std::vector<std::string> corpos = Emitir(v.Nome);
    for (const auto& c : corpos)
      for (const std::string& cru : {v.Nome, std::string("Oficina&#11;"), std::string("Oficina&#xB;"),
                                     std::string("Oficina&#x0B;")})
        if (!(UmByte(c) && cru == "Oficina\xFCSul")) {
          EXPECT_EQ(c.find(cru), std::string::npos) << "sent: " << c.substr(0, 2000);
        }
    // A writer may drop what no document holds; otherwise the message carrying the name stays home.
    bool enviado = false;
    for (const auto& c : corpos) enviado = enviado || c.find("Oficina") != std::string::npos;
    if (!exigeRecusa || enviado) continue;
    const auto& erros = nfse.WebService().Emite.Erros;
    std::string campo, descricao;
    for (const auto& e : erros)
      if (e.Descricao.find(v.Problema) != std::string::npos) {
        descricao = e.Descricao;
        campo = CampoNomeado(e.Descricao);
      }
    std::string todos;
    for (const auto& e : erros) todos += e.Codigo + " " + e.Descricao + "\n";
    ASSERT_FALSE(descricao.empty()) << "no error says " << v.Problema << "\n" << todos;
    ASSERT_FALSE(campo.empty()) << descricao;
    // The field named is an element of the message the clean name travelled in.
    EXPECT_TRUE(comNome.find("<" + campo) != std::string::npos || comNome.find(":" + campo) != std::string::npos ||
                comNome.find("&lt;" + campo) != std::string::npos)
        << campo << " in " << comNome.substr(0, 3000);
  }
}

INSTANTIATE_TEST_SUITE_P(Plataformas, ValoresNaNota, ::testing::ValuesIn(LinhasOnde([](const TIdLinha&) { return true; })),
                         NomeDaLinha);

// The check itself: which element it names, wherever the value sits, and what it lets through.
TEST(MensagemValida, NamesTheElementThatHoldsTheBadValue) {
  struct Caso {
    std::string mensagem, campo;  // empty campo: accepted
  };
  const std::vector<Caso> casos = {
      {"<a><b>ok</b><c>x\x01y</c></a>", "c"},
      {"<p:a xmlns:p=\"u\"><p:Nome>x\x1Fy</p:Nome></p:a>", "Nome"},
      {"<a><b>ok</b>x\x02</a>", "a"},                                 // beside a closed child
      {"<a><b v=\"x\x03\"/></a>", "b"},                                // an attribute
      {"<a><d>&lt;Rps&gt;&lt;Tomador&gt;x\x0B&lt;/Tomador&gt;</d></a>", "Tomador"},  // embedded, escaped
      {"<a><d><![CDATA[<Rps><Tomador>x\x0B</Tomador></Rps>]]></d></a>", "Tomador"},  // embedded, CDATA
      {"<a><b>x&#11;</b></a>", "b"},                                   // a reference XML forbids
      {"<a><b>x&#x00000000000000B;</b></a>", "b"},                    // however many its zeros
      {"<a><b>&#1114112;</b></a>", "b"},                               // past the last code point
      {"<a><d>&lt;t&gt;x&amp;#x1F;&lt;/t&gt;</d></a>", "t"},          // the same, escaped once more
      {"\xEF\xBB\xBF<a><b>\xC3</b></a>", "b"},                         // a cut sequence after a BOM
      {"<a><b>\xED\xA0\x80</b></a>", "b"},                             // a surrogate
      {"<a><b>linha\r\n\tdois &#10; &#x20AC; &amp;#38; ç €</b></a>", ""},
      {"{\"nome\":\"x\x0By\"}", ""},  // JSON is its writer's
      {"texto\x01", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    if (c.campo.empty()) {
      EXPECT_NO_THROW(ExigirMensagemValida(c.mensagem));
      continue;
    }
    try {
      ExigirMensagemValida(c.mensagem);
      ADD_FAILURE() << "accepted";
    } catch (const ERequisicaoInvalida& e) {
      EXPECT_EQ(CampoNomeado(e.what()), c.campo) << e.what();
    }
  }
}

// A body-model value or credential that is no UTF-8 is refused like a control character.
TEST(MensagemValida, ACredentialThatIsNoUtf8IsRefused) {
  TLigacao L;
  L.Corpo = TFormaCorpo::Modelo;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.ModeloCorpo = "<u>{USUARIO}</u><s>{SENHA}</s>";
  try {
    MontarCorpo(L, {tmRecepcionar}, "", "", "", "a\xFC" "b", "s");
    ADD_FAILURE() << "accepted";
  } catch (const ERequisicaoInvalida& e) {
    EXPECT_EQ(std::string(e.what()).rfind("O valor de \"Usuário\" não é texto UTF-8 válido (byte 0xFC)", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(MontarCorpo(L, {tmRecepcionar}, "", "", "", "jo\xC3\xA3o", "s"), "<u>jo\xC3\xA3o</u><s>s</s>");
}

}  // namespace
