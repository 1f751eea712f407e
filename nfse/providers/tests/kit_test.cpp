// The adapter kit's shared parts: the reply cleaning steps, the request body forms and the edits of the
// signed message.
#include <gtest/gtest.h>

#include "fiscal/exception.h"
#include "fiscal/xml.h"
#include "nfse/adaptador/edicao.h"
#include "nfse/adaptador/ligacao.h"

using namespace nfse;

namespace {

std::string Limpar(const TLimpeza& l, const std::string& texto) {
  return AplicarLimpeza(l, texto, [](const std::string& t) { return "[" + t + "]"; });
}

}  // namespace

TEST(LimpezaDaResposta, EachStepOfTheTable) {
  struct Caso {
    TLimpeza limpeza;
    std::string entrada, esperado;
  };
  const Caso casos[] = {
      {{"B", {}}, "x", "[x]"},
      // "&amp;" goes first, so a doubly escaped "&amp;lt;" ends as "<".
      {{"D", {}}, "&lt;a&gt;&amp;lt;b&quot;&#39;&#45;&apos;&ccedil;&Atilde;", "<a><b\"'-'çÃ"},
      {{"X", {}}, "<?xml version=\"1.0\"?><a><?xml x?></a>", "<a><?xml x?></a>"},
      {{"x", {}}, "<?xml version=\"1.0\"?><a><?xml version=\"1.0\"?></a>", "<a></a>"},
      {{"U", {}}, "&lt;a&gt;&quot;&amp;lt;", "<a>\"&amp;lt;"},
      {{"C", {}}, "<a><![CDATA[<b/>]]></a>", "<a><b/></a>"},
      {{"P", {}}, "<ns2:a><tc:b m:x=\"1\">nfse:c</tc:b></ns2:a>", "<a><b m:x=\"1\">nfse:c</b></a>"},
      {{"L", {}}, "<a>x\r\n\ty<br>z<br >&#xD;&#xd;&#13;&amp;lt;&amp;gt;</a>", "<a>xy;z;</a>"},
      {{"W", {}}, "<a>\r\n  <b> x </b>\n</a>", "<a><b>x</b></a>"},
      {{"8", {}}, "ação", "ação"},
      {{"A", {}}, "<a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
      {{"A", {}}, "<?xml version=\"1.0\"?><a/>", "<?xml version=\"1.0\"?><a/>"},
      {{"RR", {{"a", "b"}, {"b", "c"}}}, "ab", "cc"},
      {{"T", {}}, "  <a/> \r\n", "<a/>"},
      // A sequence: the body, entities decoded, the declaration removed (the standard clean-up).
      {{"BDX", {}}, "&lt;?xml version=\"1.0\"?&gt;&lt;r/&gt;", "[<r/>]"},
      // "&amp;lt;" is lost in the line-break step when it runs before the decoding.
      {{"LD", {}}, "&lt;a&gt;1 &amp;lt; 2&lt;/a&gt;", "<a>1  2</a>"},
  };
  for (const auto& c : casos) EXPECT_EQ(Limpar(c.limpeza, c.entrada), c.esperado) << c.limpeza.Passos << ": " << c.entrada;
  EXPECT_THROW(Limpar({"Q", {}}, "x"), fiscal::EFiscalDFeException);
  EXPECT_THROW(Limpar({"R", {}}, "x"), fiscal::EFiscalDFeException);
}

TEST(CorpoDaRequisicao, TheSixForms) {
  TLigacao L;
  const TOperacaoWs op{tmRecepcionar, "nfse:Op", "Op", {}};
  const std::string cab = "<cabecalho versao=\"2.02\"/>";
  const std::string msg = "<M>a &amp; b ]]> c</M>";
  struct Caso {
    TFormaCorpo forma;
    std::string cabecalho, dados, esperado;
  };
  const Caso casos[] = {
      {TFormaCorpo::ParEscapado, "nfseCabecMsg", "nfseDadosMsg",
       "<nfse:Op><nfseCabecMsg>&lt;cabecalho versao=&quot;2.02&quot;/&gt;</nfseCabecMsg><nfseDadosMsg>&lt;M&gt;a "
       "&amp;amp; b ]]&gt; c&lt;/M&gt;</nfseDadosMsg></nfse:Op>"},
      {TFormaCorpo::ParCData, "cabec", "msg",
       "<nfse:Op><cabec><![CDATA[<cabecalho versao=\"2.02\"/>]]></cabec><msg><![CDATA[<M>a &amp; b ]]]]><![CDATA[> "
       "c</M>]]></msg></nfse:Op>"},
      {TFormaCorpo::DadosEscapados, "", "xml", "<nfse:Op><xml>&lt;M&gt;a &amp;amp; b ]]&gt; c&lt;/M&gt;</xml></nfse:Op>"},
      {TFormaCorpo::DadosEscapados, "", "", "<nfse:Op>&lt;M&gt;a &amp;amp; b ]]&gt; c&lt;/M&gt;</nfse:Op>"},
      {TFormaCorpo::DadosCData, "", "xml", "<nfse:Op><xml><![CDATA[<M>a &amp; b ]]]]><![CDATA[> c</M>]]></xml></nfse:Op>"},
      {TFormaCorpo::SimplesNoElemento, "", "", "<nfse:Op><M>a &amp; b ]]> c</M></nfse:Op>"},
      {TFormaCorpo::DadosPuros, "", "", "<M>a &amp; b ]]> c</M>"},
  };
  for (const auto& c : casos) {
    L.Corpo = c.forma;
    L.TagCabecalho = c.cabecalho;
    L.TagDados = c.dados;
    EXPECT_EQ(MontarCorpo(L, op, "", cab, msg, "", ""), c.esperado) << static_cast<int>(c.forma);
  }
}

// An escaped message reaches the platform exactly as we built and signed it: "&" included.
TEST(CorpoDaRequisicao, AnEscapedMessageArrivesIntact) {
  TLigacao L = LigacaoABRASF();
  const std::string msg = "<Rps><RazaoSocial>A &amp; B &lt;Ltda&gt;</RazaoSocial><X a=\"&quot;\"/></Rps>";
  const std::string corpo = MontarCorpo(L, *L.Operacao(tmGerar), kNameSpaceServicoABRASF, "", msg, "", "");
  fiscal::TFiscalXmlDocument d;
  d.LoadFromXml("<e xmlns:nfse=\"urn:x\">" + corpo + "</e>");
  const std::string recebido = d.Root().FindDescendantAnyNs("nfseDadosMsg").Content();
  EXPECT_EQ(recebido, msg);
  fiscal::TFiscalXmlDocument m;
  m.LoadFromXml(recebido);
  EXPECT_EQ(m.Root().FindAnyNs("RazaoSocial").Content(), "A & B <Ltda>");
}

TEST(CorpoDaRequisicao, NamespaceInlineNestedElementsAndCredentials) {
  TLigacao L;
  L.Corpo = TFormaCorpo::SimplesNoElemento;
  L.PrefixoNameSpace = "";
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.TagUsuario = "usuario";
  L.TagSenha = "senha";
  const TOperacaoWs op{tmRecepcionar, "Op/parameters", "Op", {}};
  EXPECT_EQ(MontarCorpo(L, op, "urn:a\"b", "", "<M/>", "u&1", "<p>"),
            "<Op xmlns=\"urn:a&quot;b\"><parameters><M/><usuario>u&amp;1</usuario><senha>&lt;p&gt;</senha>"
            "</parameters></Op>");
  const std::string seguranca = CabecalhoWSSecurity("a<b", "c&d");
  EXPECT_NE(seguranca.find("<wsse:Username>a&lt;b</wsse:Username>"), std::string::npos);
  EXPECT_NE(seguranca.find("#PasswordText\">c&amp;d</wsse:Password>"), std::string::npos);
}

// The edits of the signed message: each kind, by operation, with the credentials escaped as they go in.
TEST(EdicaoDaMensagem, EachKindOfEdit) {
  TEmitenteConfNFSe emitente;
  emitente.WSUser = "u&{PASS}";  // a value holding a placeholder's name is not filled again
  emitente.WSSenha = "s<1>";
  emitente.WSChaveAcesso = "k\"'";
  emitente.WSChaveAutoriz = "a";
  emitente.WSFraseSecr = "f";
  struct Caso {
    TEdicaoMensagem edicao;
    TMetodo metodo;
    std::string entrada, esperado;
  };
  const Caso casos[] = {
      {{{}, TTipoEdicao::InserirAntes, "<B/>", "<U>{USER}</U><P>{PASS}</P>"}, tmRecepcionar, "<A><B/><B/></A>",
       "<A><U>u&amp;{PASS}</U><P>s&lt;1&gt;</P><B/><B/></A>"},
      {{{}, TTipoEdicao::InserirDepois, "<A>", "<K>{CHAVEACESSO}{CHAVEAUTORIZ}{FRASESECRETA}</K>"}, tmGerar, "<A><B/></A>",
       "<A><K>k&quot;&#39;af</K><B/></A>"},
      // The marker absent: the message goes unchanged.
      {{{}, TTipoEdicao::InserirAntes, "<Z>", "<U/>"}, tmGerar, "<A><B/></A>", "<A><B/></A>"},
      {{{}, TTipoEdicao::Substituir, "Motivo", "Descricao"}, tmCancelarNFSe, "<Motivo>x</Motivo>",
       "<Descricao>x</Descricao>"},
      {{{}, TTipoEdicao::RemoverNameSpace, "urn:a", ""}, tmGerar, "<A xmlns=\"urn:a\"><B xmlns:p=\"urn:a\"/></A>",
       "<A><B xmlns:p=\"urn:a\"/></A>"},
      {{{}, TTipoEdicao::Cortar, "<Serie>", "<Tipo>"}, tmConsultarNFSePorRps, "<I><N>1</N><Serie>A</Serie><Tipo>1</Tipo></I>",
       "<I><N>1</N><Tipo>1</Tipo></I>"},
      {{{}, TTipoEdicao::Cortar, "<Serie>", "<Tipo>"}, tmConsultarNFSePorRps, "<I><Tipo>1</Tipo><Serie>A</Serie></I>",
       "<I><Tipo>1</Tipo><Serie>A</Serie></I>"},
      // Rows of other operations are skipped.
      {{{tmCancelarNFSe}, TTipoEdicao::InserirAntes, "<B", "<U/>"}, tmRecepcionar, "<A><B/></A>", "<A><B/></A>"},
      {{{tmRecepcionar, tmCancelarNFSe}, TTipoEdicao::InserirAntes, "<B", "<U/>"}, tmCancelarNFSe, "<A><B/></A>",
       "<A><U/><B/></A>"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(AplicarEdicoes({c.edicao}, c.metodo, c.entrada, emitente), c.esperado)
        << static_cast<int>(c.edicao.Tipo) << " " << c.entrada;
  // In order: a later row sees what an earlier one did.
  EXPECT_EQ(AplicarEdicoes({{{}, TTipoEdicao::Substituir, "a", "b"}, {{}, TTipoEdicao::Substituir, "b", "c"}}, tmGerar,
                           "ab", emitente),
            "cc");
}

TEST(EdicaoDaMensagem, TheFirstMissingCredential) {
  TEmitenteConfNFSe e;
  const std::vector<TCredencialExigida> exige{kExigeUsuario, kExigeSenha, kExigeChaveAcesso, kExigeChaveAutoriz};
  ASSERT_NE(CredencialFaltante(exige, e), nullptr);
  EXPECT_EQ(CredencialFaltante(exige, e)->Codigo, "X119");
  e.WSUser = "u";
  EXPECT_EQ(CredencialFaltante(exige, e)->Codigo, "X120");
  EXPECT_EQ(CredencialFaltante(exige, e)->Descricao, "Emitente.WSSenha não informada.");
  e.WSSenha = "s";
  EXPECT_EQ(CredencialFaltante(exige, e)->Codigo, "X124");
  e.WSChaveAcesso = "k";
  EXPECT_EQ(CredencialFaltante(exige, e)->Codigo, "X125");
  e.WSChaveAutoriz = "a";
  EXPECT_EQ(CredencialFaltante(exige, e), nullptr);
}
