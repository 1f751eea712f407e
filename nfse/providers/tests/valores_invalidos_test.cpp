// A value no platform could read (a control character typed into a field, a reference to one, bytes
// that are no UTF-8) is refused before anything is signed, saved or sent, and the error names the
// field: every declared (platform, version) emits the fixture invoice with such a taker's name,
// address or service description. Where the note's document carries the field (as XML or JSON),
// nothing leaves and nothing is written to disk; no request ever carries the bad value.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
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
  std::function<std::string&(TNFSe&)> Campo;
  std::string Marca;     // the value's first part, which the document carries where it carries the field
  std::string Ruim;      // what follows it: what no request may carry
  std::string Problema;  // what the error says of it
  bool Utf8 = false;     // bytes that are no UTF-8 (a single-byte body may carry them as its letters)
};

const std::vector<TValorInvalido>& ValoresInvalidos() {
  static const std::vector<TValorInvalido> valores = {
      {"nome controle", [](TNFSe& n) -> std::string& { return n.Tomador.RazaoSocial; }, "OficinaMarcada",
       "\x0BSul", "contém um caractere de controle (código 11)"},
      {"nome referencia", [](TNFSe& n) -> std::string& { return n.Tomador.RazaoSocial; }, "OficinaMarcada",
       "&#11;Sul", "contém um caractere de controle (código 11)"},
      {"endereco referencia", [](TNFSe& n) -> std::string& { return n.Tomador.Endereco.Endereco; }, "RuaMarcada",
       "&#x0;Sul", "contém um caractere de controle (código 0)"},
      {"descricao controle", [](TNFSe& n) -> std::string& { return n.Servico.Discriminacao; }, "ServicoMarcado",
       "\x01Sul", "contém um caractere de controle (código 1)"},
      {"nome utf8", [](TNFSe& n) -> std::string& { return n.Tomador.RazaoSocial; }, "OficinaMarcada", "\xFCSul",
       "não é texto UTF-8 válido (byte 0xFC)", true},
      // (A note of totals alone, as the issuing program sends it: a layout of items takes the description
      // as its one item.)
      {"descricao utf8", [](TNFSe& n) -> std::string& { return n.Servico.Discriminacao; }, "ServicoMarcado",
       "\xE9Sul", "não é texto UTF-8 válido (byte 0xE9)", true},
      {"nome surrogate", [](TNFSe& n) -> std::string& { return n.Tomador.RazaoSocial; }, "OficinaMarcada",
       "\xED\xA0\x80Sul", "não é texto UTF-8 válido (byte 0xED)", true},
      {"endereco surrogate", [](TNFSe& n) -> std::string& { return n.Tomador.Endereco.Endereco; }, "RuaMarcada",
       "\xED\xA0\x80Sul", "não é texto UTF-8 válido (byte 0xED)", true},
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

bool EhJson(const std::string& texto) {
  const size_t i = texto.find_first_not_of(" \t\r\n");
  return i != std::string::npos && (texto[i] == '{' || texto[i] == '[');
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
  void SetUp() override {
    LinhaFixture::SetUp();
    // Everything the component saves goes to disk, under the test's folder.
    auto& cfg = nfse.Configuracoes();
    cfg.Arquivos().Salvar = true;
    cfg.Geral().Salvar = true;
    cfg.WebServices().Salvar = true;
  }

  // Emits the fixture invoice with the field set to `valor`: the bodies of the requests it made.
  std::vector<std::string> Emitir(const TValorInvalido& v, const std::string& valor) {
    nfse.NotasFiscais().Clear();
    const size_t antes = server.Requests().size();
    TNotaFixture f;
    f.NumeroNFSe = Linha().NumeroNFSe;
    v.Campo(NovaNota(f).NFSe()) = valor;
    try {
      nfse.Emitir("42", Linha().EmissaoUnitaria ? meUnitario : meAutomatico, false);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the emission threw: " << e.what();  // the user would see no field named
    }
    std::vector<std::string> corpos;
    const auto pedidos = server.Requests();
    for (size_t i = antes; i < pedidos.size(); ++i) corpos.push_back(pedidos[i].body);
    return corpos;
  }

  // The files under the test's folder but the schemas.
  std::set<std::string> Arquivos() const {
    namespace fs = std::filesystem;
    std::set<std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && e.path().string().find("/schemas/") == std::string::npos) r.insert(e.path().string());
    return r;
  }
};

TEST_P(ValoresNaNota, AValueNoPlatformCouldReadIsRefusedNamingItsFieldBeforeAnythingIsSignedOrSaved) {
  for (const auto& v : ValoresInvalidos()) {
    SCOPED_TRACE(v.Caso);
    // The clean value: where the note's document carries the field, and in which form.
    Emitir(v, v.Marca + " Sul");
    const std::string documento = nfse.NotasFiscais().Count() > 0 ? nfse.NotasFiscais()[0].XmlRps : "";
    const bool carrega = documento.find(v.Marca) != std::string::npos;
    // Every platform's document carries the description it has a place for, of an invoice of totals
    // alone too (where the layout lists items: as its one item).
    // (A platform that opens a session first builds no document where the stand-in opens none.)
    if (std::string(v.Caso).rfind("descricao", 0) == 0 && Linha().SemDescricao.empty() && !documento.empty()) {
      EXPECT_TRUE(carrega) << "the description is not sent: " << documento.substr(0, 3000);
    }

    const std::set<std::string> arquivos = Arquivos();
    const std::vector<std::string> corpos = Emitir(v, v.Marca + v.Ruim);
    for (const auto& c : corpos)
      for (const std::string& cru : {v.Ruim, std::string("&#11;"), std::string("&#xB;"), std::string("&#x0;")})
        if (!(v.Utf8 && UmByte(c))) {
          EXPECT_EQ(c.find(cru), std::string::npos) << "sent: " << c.substr(0, 2000);
        }
    if (!carrega) continue;

    // Refused before anything left or was written, the field named.
    EXPECT_TRUE(corpos.empty()) << corpos.size() << " requests sent";
    EXPECT_EQ(Arquivos(), arquivos) << "files written";
    const auto& erros = nfse.WebService().Emite.Erros;
    std::string campo, descricao, todos;
    for (const auto& e : erros) {
      todos += e.Codigo + " " + e.Descricao + "\n";
      if (e.Descricao.find(v.Problema) != std::string::npos) {
        descricao = e.Descricao;
        campo = CampoNomeado(e.Descricao);
      }
      EXPECT_NE(e.Codigo, "X801") << "signed: " << e.Descricao;
    }
    ASSERT_FALSE(descricao.empty()) << "no error says " << v.Problema << "\n" << todos;
    ASSERT_FALSE(campo.empty()) << descricao;
    // The field named is an element or member of the document the clean value travelled in (a
    // fixed-width record has neither: its writer names the field).
    const size_t inicio = documento.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos || (documento[inicio] != '<' && !EhJson(documento))) continue;
    EXPECT_TRUE(documento.find("<" + campo) != std::string::npos || documento.find(":" + campo) != std::string::npos ||
                documento.find("\"" + campo + "\"") != std::string::npos)
        << campo << " in " << documento.substr(0, 3000);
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
      {"<a><d>&lt;t&gt;x&amp;amp;#11;&lt;/t&gt;</d></a>", "t"},       // typed as a reference, sent escaped
      {"\xEF\xBB\xBF<a><b>\xC3</b></a>", "b"},                         // a cut sequence after a BOM
      {"<a><b>\xED\xA0\x80</b></a>", "b"},                             // a surrogate
      {"<a><b>linha\r\n\tdois &#10; &#x20AC; &amp;#38; ç €</b></a>", ""},
      {"{\"nome\":\"x\x0By\"}", "nome"},                     // JSON: raw, by its member
      {"{\"a\":1,\"b\":{\"nome\":\"x\\u000by\"}}", "nome"},  // as the platform reads it
      {"[{\"d\":\"x&amp;#x0;\"}]", "d"},
      {"{\"nome\": \"x\xFC\"}", "nome"},
      {"{\"nome\":\"linha\\r\\n\\tdois &#10; &amp; \xC3\xA7\"}", ""},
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
