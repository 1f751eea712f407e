// The own layouts' shared skeleton: the walk over a reply's message list and the reply's summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal/xml.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/ler_xml.h"

using namespace nfse;

namespace {

// Each event as "E|A code/text/correction".
std::vector<std::string> Eventos(const TNFSeWebserviceResponse& R) {
  std::vector<std::string> r;
  for (const auto& e : R.Erros) r.push_back("E " + e.Codigo + "/" + e.Descricao + "/" + e.Correcao);
  for (const auto& a : R.Alertas) r.push_back("A " + a.Codigo + "/" + a.Descricao + "/" + a.Correcao);
  return r;
}

std::vector<std::string> Ler(const std::string& xml, const TListaMensagens& lista) {
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(xml);
  TNFSeWebserviceResponse R;
  LerMensagensDaLista(doc.Root(), R, lista);
  return Eventos(R);
}

using T = TListaMensagens::TTextoAusente;

}  // namespace

TEST(ListaMensagensDeclarada, GroupItemsAndMissingText) {
  const std::string dupla =
      "<r><m><c>1</c><t>um</t></m>"
      "<L><m><c>2</c><t>dois</t><k>faça</k></m><m><c>3</c></m><m> livre </m></L></r>";
  struct Caso {
    const char* nome;
    std::string xml;
    TListaMensagens lista;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      // The first group present is the list; the items outside it are not read.
      {"group", dupla, {.Grupos = {"X", "L"}, .Item = "m", .Codigo = "c", .Mensagem = "t", .Correcao = "k"},
       {"E 2/dois/faça", "E 3//", "E //"}},
      // Without a group the node itself holds the list, unless the group is required.
      {"no group", dupla, {.Grupos = {"X"}, .Item = "m", .Codigo = "c", .Mensagem = "t"}, {"E 1/um/"}},
      {"required group", dupla, {.Grupos = {"X"}, .ExigeGrupo = true, .Item = "m", .Mensagem = "t"}, {}},
      // An item without its text: its trimmed content, its markup, or passed over (unless it has a code).
      {"content", dupla,
       {.Grupos = {"L"}, .Item = "m", .Mensagem = "t", .SemTexto = T::Conteudo},
       {"E /dois/", "E /3/", "E /livre/"}},
      {"markup", "<r><m><c>3</c></m></r>",
       {.Item = "m", .Codigo = "c", .Mensagem = "t", .SemTexto = T::Xml}, {"E 3/<m><c>3</c></m>/"}},
      // (An item of a code without text is a message all the same: only one of neither is passed over.)
      {"skipped", dupla,
       {.Grupos = {"L"}, .Item = "m", .Codigo = "c", .Mensagem = "t", .IgnorarSemTexto = true}, {"E 2/dois/", "E 3//"}},
      // A code without text as an alert, where the platform writes such items beside its success.
      {"code alone an alert", dupla,
       {.Grupos = {"L"}, .Item = "m", .Codigo = "c", .Mensagem = "t", .IgnorarSemTexto = true, .SemTextoAlerta = true},
       {"E 2/dois/", "A 3//"}},
      // Alerts instead of errors.
      {"alerts", dupla, {.Grupos = {"L"}, .Item = "m", .Codigo = "c", .Mensagem = "t", .IgnorarSemTexto = true,
                         .Erro = false}, {"A 2/dois/", "A 3//"}},
  };
  for (const auto& c : casos) EXPECT_EQ(Ler(c.xml, c.lista), c.esperado) << c.nome;
}

TEST(ListaMensagensDeclarada, NullNodeAndFrame) {
  TNFSeWebserviceResponse R;
  LerMensagensDaLista(fiscal::TFiscalXmlNode(), R, {.Item = "m", .Mensagem = "t"});
  EXPECT_EQ(R.Erros.Count(), 0);

  // The frame: the list read, no success with an error listed, the steps still run.
  const TListaMensagens lista{.Item = "m", .Mensagem = "t"};
  bool passou = false;
  TNFSeWebserviceResponse comErro;
  comErro.ArquivoRetorno = "<r><m><t>falhou</t></m><p>9</p></r>";
  LerRespostaComLista(comErro, lista, [&](const fiscal::TFiscalXmlNode& raiz) {
    passou = true;
    comErro.Protocolo = TNFSeRClass::Texto(raiz, "p");
  });
  EXPECT_TRUE(passou);
  EXPECT_FALSE(comErro.Sucesso);
  EXPECT_EQ(comErro.Protocolo, "9");
  EXPECT_EQ(Eventos(comErro), std::vector<std::string>{"E /falhou/"});

  TNFSeWebserviceResponse limpo;
  limpo.ArquivoRetorno = "<r><p>9</p></r>";
  LerRespostaComLista(limpo, lista, [](const fiscal::TFiscalXmlNode&) {});
  EXPECT_TRUE(limpo.Sucesso);
}

namespace {

// An element is found as XML: a name quoted in a CDATA section or a comment, another prefix, another
// letter case or a deeper element of the same name before it do not mislead the lookup.
TEST(ElementoDoDocumento, FoundAsXmlNotInTheText) {
  const std::string doc =
      "<l:Lote xmlns:l=\"urn:l\"><!-- <Rps>comentário</Rps> --><Obs><![CDATA[<Rps><A>falso</A></Rps>]]></Obs>"
      "<l:RPS Id=\"1\"><l:A>1 &amp; 2</l:A><B/></l:RPS></l:Lote>";
  EXPECT_EQ(ConteudoDoElemento(doc, "Rps"), std::optional<std::string>("<l:A>1 &amp; 2</l:A><B></B>"));
  EXPECT_EQ(ReembrulharElemento(doc, "Rps"), "<Rps><l:A>1 &amp; 2</l:A><B></B></Rps>");
  EXPECT_EQ(ConteudoDoElemento(doc, "Lote").value_or("").rfind("<!--", 0), 0u);  // the root itself
  EXPECT_FALSE(ConteudoDoElemento(doc, "Nada"));
  EXPECT_FALSE(ConteudoDoElemento("não é xml <Rps>", "Rps"));
  EXPECT_EQ(ReembrulharElemento("não é xml <Rps>", "Rps"), "não é xml <Rps>");
  EXPECT_TRUE(TemElemento(doc, "B"));
  EXPECT_FALSE(TemElemento(doc, "Rps"));  // exact name: RPS is not Rps
  EXPECT_FALSE(TemElemento("<a>Nfse</a>", "Nfse"));  // a value is no element
}

}  // namespace
