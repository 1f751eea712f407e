// The body model's further values: the password's digest, the access key, the secret phrase and a
// platform's own placeholders; the form body; the service namespace in attributes; the header's root
// renamed for one operation.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "nfse/kit/ligacao.h"
#include "nfse/kit/testkit.h"

using namespace nfse;

namespace {

TLigacao LigacaoModelo(std::string modelo) {
  TLigacao L;
  L.Corpo = TFormaCorpo::Modelo;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.ModeloCorpo = std::move(modelo);
  return L;
}

}  // namespace

// Each digest over the password in the single-byte code page; SHA-1 over the password in upper case,
// the accented letters too. Known values, not the code's own computation.
TEST(CorpoModelo, PasswordDigestOfEachKind) {
  struct Caso {
    TDigestoSenha tipo;
    std::string senha, esperado;
  };
  const std::vector<Caso> casos = {
      {TDigestoSenha::MD5Hexa, "Seg&ção", "88745b9386324ff43c514c21575c1825"},
      {TDigestoSenha::SHA1MaiusculasBase64, "seg&ção", "WeqdYEghMQ6hYn/iHcuEpqOe3n4="},
      {TDigestoSenha::SHA1MaiusculasBase64, "SEG&ÇÃO", "WeqdYEghMQ6hYn/iHcuEpqOe3n4="},
      {TDigestoSenha::Nenhum, "x", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.senha);
    EXPECT_EQ(DigestoSenha(c.tipo, c.senha), c.esperado);
    TLigacao L = LigacaoModelo("<s>{SENHA_DIGESTO}</s>");
    L.DigestoSenha = c.tipo;
    EXPECT_EQ(MontarCorpo(L, {tmRecepcionar, "Op"}, "", "", "", "u", c.senha), "<Op><s>" + c.esperado + "</s></Op>");
  }
}

// The access key, the secret phrase and a platform's own values are escaped like the others; a value
// holding a placeholder's text stays as it is.
TEST(CorpoModelo, FurtherValuesEscaped) {
  TValoresCorpo v;
  v.ChaveAcesso = "k<1>";
  v.FraseSecreta = "f\"2";
  v.Outros = {{"{PREFEITURA}", "A & B"}, {"{CODIGO}", "{CHAVE_ACESSO}"}};
  const TLigacao L = LigacaoModelo("{CHAVE_ACESSO}|{FRASE_SECRETA}|{PREFEITURA}|{CODIGO}|{NADA}|{MENSAGEM_VALOR}");
  EXPECT_EQ(MontarCorpo(L, {tmRecepcionar}, "", "", "1\r<2>", "", "", v),
            "k&lt;1&gt;|f&quot;2|A &amp; B|{CHAVE_ACESSO}|{NADA}|1&#13;&lt;2&gt;");
}

// A form: only the model, its values percent-encoded (a "&" or "=" in a password adds no field), no
// element and no credential elements around it.
TEST(CorpoModelo, FormBody) {
  TLigacao L = LigacaoModelo("grant_type=password&username={USUARIO}&password={SENHA}&client_id={CHAVE_ACESSO}");
  L.TagUsuario = "usuario";
  TOperacaoWs op{tmGerarToken, "Op"};
  op.Corpo = TFormaCorpo::Formulario;
  TValoresCorpo v;
  v.ChaveAcesso = "id 1/á";
  EXPECT_EQ(MontarCorpo(L, op, "urn:x", "", "", "a@b", "p&x=1<", v),
            "grant_type=password&username=a%40b&password=p%26x%3D1%3C&client_id=id%201%2F%C3%A1");
}

// The operation's service namespace in its start tag's attributes, escaped; other text untouched.
TEST(CorpoModelo, NamespaceInAttributes) {
  TLigacao L = LigacaoModelo("<v>1</v>");
  TOperacaoWs op{tmConsultarNFSeServicoTomado, "nfe:Consulta"};
  op.Atributos = "  xmlns=\"{NAMESPACE}\"";
  EXPECT_EQ(MontarCorpo(L, op, "urn:a\"b", "", "", "", ""), "<nfe:Consulta  xmlns=\"urn:a&quot;b\"><v>1</v></nfe:Consulta>");
  EXPECT_EQ(ComNameSpace("xmlns:x=\"{NAMESPACE}\" {OUTRO}", "u&v"), "xmlns:x=\"u&amp;v\" {OUTRO}");
}

// Only the root's start and end tags take the new name (the prefix kept): a child or a text of the
// same name stays.
TEST(CorpoModelo, HeaderRootRenamed) {
  struct Caso {
    std::string entrada, esperado;
  };
  const std::vector<Caso> casos = {
      {"<cab xmlns=\"urn:c\"><v>1</v></cab>", "<novo xmlns=\"urn:c\"><v>1</v></novo>"},
      {"<?xml version=\"1.0\"?><p:cab><cab>cab</cab></p:cab>", "<?xml version=\"1.0\"?><p:novo><cab>cab</cab></p:novo>"},
      {"<cab/>", "<novo/>"},
      {"texto", "texto"},
  };
  for (const auto& c : casos) EXPECT_EQ(RenomearRaiz(c.entrada, "novo"), c.esperado) << c.entrada;

  TLigacao L;
  L.Corpo = TFormaCorpo::ParEscapado;
  L.TagCabecalho = "arg0";
  L.TagDados = "arg1";
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  TOperacaoWs op{tmCancelarNFSe, "wsn:executar"};
  op.RaizCabecalho = "cabecalhoCancelamento";
  EXPECT_EQ(MontarCorpo(L, op, "", "<cabecalho><v>1</v></cabecalho>", "<M/>", "", ""),
            "<wsn:executar><arg0>&lt;cabecalhoCancelamento&gt;&lt;v&gt;1&lt;/v&gt;&lt;/cabecalhoCancelamento&gt;</arg0>"
            "<arg1>&lt;M/&gt;</arg1></wsn:executar>");
}

namespace {

class CorpoModeloCliente : public adaptadortest::AdaptadorFixture {};

}  // namespace

// A value the profile's call context adds travels escaped in the body, and the secret it carries (here
// the access key in lower case) is masked in every saved file.
TEST_F(CorpoModeloCliente, ContextValuesTravelAndTheirSecretsAreMasked) {
  nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "ChAvE&Lote77";
  Municipio("NFSeBrasil", "1.00");
  nfse.Configuracoes().Geral().Salvar = true;
  nfse.Configuracoes().WebServices().Salvar = true;
  server.SetDefaultReply(adaptadortest::Resposta(adaptadortest::Soap11("<ok/>")));
  nfse.ConsultarLoteRps("P1");
  const auto pedidos = server.Requests();
  ASSERT_EQ(pedidos.size(), 1u);
  ASSERT_NE(pedidos[0].body.find("<hashValidador xsi:type=\"xsd:string\">chave&amp;lote77</hashValidador>"),
            std::string::npos)
      << pedidos[0].body;
  size_t arquivos = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
    if (f.is_regular_file() && f.path().string().find("/docs/") != std::string::npos) {
      ++arquivos;
      const std::string texto = fiscal::testkit::ReadFile(f.path().string());
      EXPECT_EQ(texto.find("chave&amp;lote77"), std::string::npos) << f.path();
      EXPECT_EQ(texto.find("chave&lote77"), std::string::npos) << f.path();
    }
  EXPECT_GT(arquivos, 0u);
}

// A control character in a credential or a value would make the body ill-formed: refused, naming the
// field, in every form and header that carries it.
TEST(CorpoModelo, ControlCharacterInAValueIsRefusedNamingTheField) {
  struct Caso {
    std::function<std::string()> montar;
    std::string campo;
  };
  TValoresCorpo chave;
  chave.ChaveAcesso = "k\x01";
  TValoresCorpo outro;
  outro.Outros = {{"{PREFEITURA}", "A\x1f"}};
  const TLigacao L = LigacaoModelo("{USUARIO}|{SENHA}|{CHAVE_ACESSO}|{PREFEITURA}");
  TOperacaoWs formulario{tmGerarToken, "Op"};
  formulario.Corpo = TFormaCorpo::Formulario;
  const std::vector<Caso> casos = {
      {[&] { return MontarCorpo(L, {tmRecepcionar}, "", "", "", "u", "seg\x08redo"); }, "Senha"},
      {[&] { return MontarCorpo(L, formulario, "", "", "", "u\x7f", "s"); }, "Usuário"},
      {[&] { return MontarCorpo(L, {tmRecepcionar}, "", "", "", "u", "s", chave); }, "Chave de Acesso"},
      {[&] { return MontarCorpo(L, {tmRecepcionar}, "", "", "", "u", "s", outro); }, "PREFEITURA"},
      {[] { return CabecalhoWSSecurity("u", std::string("s\0x", 3)); }, "Senha"},
      {[] { return PreencherCabecalhoSoap("<t>{TOKEN}</t>", "t\n", "u", "s", "", true); }, "Token"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campo);
    try {
      c.montar();
      ADD_FAILURE() << "no error";
    } catch (const ERequisicaoInvalida& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + c.campo + "\" contém um caractere de controle"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(MontarCorpo(L, {tmRecepcionar}, "", "", "", "u", "s ç"), "u|s ç||{PREFEITURA}");
}

// Through a platform's client: nothing is sent, and the operation's error names the field.
TEST_F(CorpoModeloCliente, ControlCharacterInTheKeyStopsBeforeSending) {
  nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "chave\x02";
  Municipio("NFSeBrasil", "1.00");
  server.SetDefaultReply(adaptadortest::Resposta(adaptadortest::Soap11("<ok/>")));
  nfse.ConsultarLoteRps("P1");
  EXPECT_TRUE(server.Requests().empty());
  const auto& erros = nfse.WebService().ConsultaLoteRps.Erros;
  ASSERT_EQ(erros.Count(), 1);
  EXPECT_EQ(erros[0].Descricao.rfind("O valor de \"Chave de Acesso\" contém um caractere de controle (código 2)", 0), 0u)
      << erros[0].Descricao;
}
