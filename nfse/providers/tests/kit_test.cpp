// The adapter kit's shared parts: the reply cleaning steps, the request body forms and the edits of the
// signed message.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include "fiscal/codec.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/edicao.h"
#include "nfse/kit/ligacao.h"
#include "nfse/kit/proprio.h"
#include "nfse/provedor.h"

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
      // One level decoded: a document escaped becomes markup, its own texts keeping their escapes; a
      // reply that stands as XML keeps its texts' escapes (a bare "&" escaped, a named letter its
      // letter); a document escaped in a text of it becomes markup there; a text without markup is
      // decoded; a document type declaration becomes markup, for its reader to refuse.
      {{"D", {}}, "&lt;a&gt;&amp;lt;b&quot;&#39;&#45;&apos;&ccedil;&Atilde;&amp;amp;&lt;/a&gt;", "<a>&lt;b\"'-'çÃ&amp;</a>"},
      {{"D", {}}, "<a>1 &amp; 2 &lt; 3 R&D &eacute;</a>", "<a>1 &amp; 2 &lt; 3 R&amp;D é</a>"},
      {{"D", {}}, "<r><x>&lt;b&gt;A &amp;amp; B&lt;/b&gt;</x><m>1 &lt; 2</m></r>", "<r><x><b>A &amp; B</b></x><m>1 &lt; 2</m></r>"},
      {{"D", {}}, "Token &amp; chave &amp;lt;", "Token & chave &lt;"},
      {{"D", {}}, "<r>&lt;!DOCTYPE r [&lt;!ENTITY e &quot;&gt;&quot;&gt;]&gt; P42</r>", "<r><!DOCTYPE r [<!ENTITY e \">\">]> P42</r>"},
      {{"X", {}}, "<?xml version=\"1.0\"?><a><?xml x?></a>", "<a><?xml x?></a>"},
      {{"x", {}}, "<?xml version=\"1.0\"?><a><?xml version=\"1.0\"?></a>", "<a></a>"},
      {{"U", {}}, "&lt;a&gt;&quot;&amp;lt;&amp;amp;&lt;/a&gt;", "<a>\"&lt;&amp;</a>"},
      {{"C", {}}, "<a><![CDATA[<b/>]]></a>", "<a><b/></a>"},
      // A text in CDATA is taken off escaped, read once as its characters (a section split at "]]>"
      // is one text); a document in it becomes markup, its own sections taken off alike.
      {{"C", {}}, "<a><m><![CDATA[CV&<>\"'901]]></m><n><![CDATA[a]]]]><![CDATA[>b]]></n></a>",
       "<a><m>CV&amp;&lt;&gt;&quot;&#39;901</m><n>a]]&gt;b</n></a>"},
      {{"C", {}}, "<a><![CDATA[<b>x &amp; <c><![CDATA[1 < 2]]]]><![CDATA[></c></b>]]></a>",
       "<a><b>x &amp; <c>1 &lt; 2</c></b></a>"},
      {{"C", {}}, "<a><![CDATA[<b><c><![CDATA[1 < 2]]></c></b>]]><m><![CDATA[x]]></m></a>",
       "<a><b><c>1 &lt; 2</c></b><m>x</m></a>"},
      // CDATA escaped and then decoded once: the document becomes markup, its own escapes and a bare
      // "&" of a text stay readable; an unclosed section is left as it stands.
      {{"c", {}}, "<a><![CDATA[<b>1 &amp; 2</b>]]><m><![CDATA[x & <y>]]></m><![CDATA[z",
       "<a>&lt;b&gt;1 &amp;amp; 2&lt;/b&gt;<m>x &amp; &lt;y&gt;</m><![CDATA[z"},
      {{"cG", {}}, "<a><![CDATA[<b>1 &amp; 2 &lt; 3</b>]]><m><![CDATA[x & y]]></m></a>",
       "<a><b>1 &amp; 2 &lt; 3</b><m>x &amp; y</m></a>"},
      // "<br>" as markup or escaped once or twice is a break; a carriage return's reference escaped
      // once more too.
      {{"L", {}}, "<a>x\r\n\ty<br>z<br >&#xD;&#xd;&#13;&amp;#13;&lt;br&gt;&amp;lt;br&amp;gt;</a>", "<a>xy;z;;;</a>"},
      {{"W", {}}, "<a>\r\n  <b> x </b>\n</a>", "<a><b>x</b></a>"},
      // (A text in CDATA keeps its blanks and breaks.)
      {{"W", {}}, "<a> <m><![CDATA[ 1 < 2\n > 0 ]]></m> </a>", "<a><m><![CDATA[ 1 < 2\n > 0 ]]></m></a>"},
      // Each element's text without the blanks and breaks around it; a text in CDATA as it stands.
      {{"V", {}}, "<a>\r\n <b> 1&#13;</b><m><![CDATA[ 1 < 2 > 0 ]]></m></a>",
       "<a><b>1</b><m><![CDATA[ 1 < 2 > 0 ]]></m></a>"},
      // (The blanks and breaks a service indents a section with are no part of its text.)
      {{"V", {}}, "<a><m>\r\n    <![CDATA[ CV&amp;901\n]]>\r\n  </m></a>", "<a><m><![CDATA[ CV&amp;901\n]]></m></a>"},
      {{"8", {}}, "ação", "ação"},
      {{"A", {}}, "<a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
      {{"A", {}}, "<?xml version=\"1.0\"?><a/>", "<?xml version=\"1.0\"?><a/>"},
      {{"RR", {{"a", "b"}, {"b", "c"}}}, "ab", "cc"},
      {{"T", {}}, "  <a/> \r\n", "<a/>"},
      // A sequence: the body, entities decoded, the declaration removed (the standard clean-up).
      {{"BDX", {}}, "&lt;?xml version=\"1.0\"?&gt;&lt;r/&gt;", "[<r/>]"},
      // A text's escaped "<" outlives a line-break step before the decoding.
      {{"LD", {}}, "&lt;a&gt;1 &amp;lt; 2&lt;/a&gt;", "<a>1 &lt; 2</a>"},
      // Entities decoded in UTF-8: a character the single-byte code page lacks is kept ("D" loses it);
      // bytes that are not UTF-8 are read as single-byte text.
      {{"E", {}}, "&lt;a&gt;€ → &amp;lt;&ccedil;&lt;/a&gt;", "<a>€ → &lt;ç</a>"},
      {{"E", {}}, "a\xE7\xE3o &amp; b", "ação & b"},
      // Letters sent as the characters of their UTF-8 bytes get back; plain UTF-8 stays as it is.
      {{"N", {}}, "a\xC3\x83\xC2\xA7\xC3\x83\xC2\xA3o &amp;lt;", "ação &lt;"},
      {{"N", {}}, "ação &amp; b", "ação & b"},
      // A reply without markup becomes a message list, its text decoded and escaped; the steps after
      // it do not run. An XML reply goes on to them.
      {{"MBD", {}}, " Token inv&aacute;lido & expirado ",
       "<a><ListaMensagemRetorno><MensagemRetorno><Codigo></Codigo><Mensagem>Token inválido &amp; expirado</Mensagem>"
       "<Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno></a>"},
      {{"MB", {}}, "<r/>", "[<r/>]"},
      {{"MB", {}}, "3 > 2", "<a><ListaMensagemRetorno><MensagemRetorno><Codigo></Codigo><Mensagem>3 &gt; 2</Mensagem>"
                            "<Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno></a>"},
      // ... or the platform's own list, the text going in once ("{MENSAGEM}" in it is no placeholder).
      {{"MB", {}, {}, "<r><m>{MENSAGEM}</m></r>"}, " a & {MENSAGEM} ", "<r><m>a &amp; {MENSAGEM}</m></r>"},
      // Platform steps: the functions in order.
      {{"FTF", {}, {[](const std::string& t) { return t + "x"; }, [](const std::string& t) { return "<" + t + ">"; }}},
       " a ", "<a x>"},
  };
  for (const auto& c : casos) EXPECT_EQ(Limpar(c.limpeza, c.entrada), c.esperado) << c.limpeza.Passos << ": " << c.entrada;
  // Documents nested in CDATA as deep as a platform nests them are read, level by level; a reply
  // nested deeper is refused unread (each level would cost a reading of all it holds).
  const auto aninhado = [](int niveis) {
    std::string d = "<m><![CDATA[CV&amp;901]]></m>";
    for (int i = 0; i < niveis; ++i) d = "<a><![CDATA[" + d + "]]></a>";
    return d;
  };
  std::string lido = aninhado(16);
  for (const char* de : {"<![CDATA[", "]]>"}) fiscal::ReplaceAll(lido, de, "");
  fiscal::ReplaceAll(lido, "CV&amp;901", "CV&amp;amp;901");
  EXPECT_EQ(Limpar({"C", {}}, aninhado(16)), lido);
  EXPECT_THROW(Limpar({"C", {}}, aninhado(17)), ERetornoIlegivel);
  EXPECT_THROW(Limpar({"Q", {}}, "x"), fiscal::EFiscalDFeException);
  EXPECT_THROW(Limpar({"R", {}}, "x"), fiscal::EFiscalDFeException);
  EXPECT_THROW(Limpar({"F", {}}, "x"), fiscal::EFiscalDFeException);
}

// A document a reply carries in a string, however it was put there (escaped once more, after a
// byte-order mark or the "?" a single-byte step makes of one, with its own declaration before it, in
// CDATA and escaped there too), becomes markup by every decoding step and by the CDATA step, its texts
// read once (a code in CDATA holding "&amp;" stays so); a text that is no document at any level, or a
// document escaped deeper than any platform escapes one, stays as the reply wrote it.
TEST(LimpezaDaResposta, ADocumentInAStringIsReadHoweverItWasPutThere) {
  const std::string doc = "<r><c><![CDATA[CV&amp;901]]></c><m>A &amp; B</m></r>";
  const std::string semCdata = "<r><m>A &amp; B &#231;</m></r>";
  const auto esc = [](std::string d, int vezes) {
    for (int i = 0; i < vezes; ++i) d = fiscal::EscapeXmlMessage(d);
    return d;
  };
  const auto em = [](const std::string& d) { return "<return>" + d + "</return>"; };
  const std::string bom = "\xEF\xBB\xBF";
  struct Caso {
    const char* passos;
    std::string entrada, esperado;
  };
  const Caso casos[] = {
      {"D", em(esc(doc, 2)), em(doc)},
      {"U", em(esc(doc, 3)), em(doc)},
      {"E", em(esc(doc, 2)), em(doc)},
      {"N", em(esc(doc, 2)), em(doc)},
      {"D", em(bom + esc(doc, 1)), em(doc)},
      {"E", em(bom + esc(doc, 2)), em(doc)},
      {"D", em("?" + esc(doc, 1)), em(doc)},
      {"D", em(esc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doc, 1)), em(doc)},
      {"D", em(esc("\r\n  <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + doc, 2)), em(doc)},
      {"D", em(esc(bom + "<?xml version=\"1.0\"?>" + doc, 1)), em(doc)},
      // A reply escaped whole, twice.
      {"D", esc(semCdata, 2), semCdata},
      // In CDATA: as it stands, after a mark and its declaration, escaped there; and escaped, then decoded.
      {"C", em("<![CDATA[" + bom + "<?xml version=\"1.0\"?>\n" + semCdata + "]]>"), em(semCdata)},
      {"C", em("<![CDATA[" + esc(semCdata, 1) + "]]>"), em(semCdata)},
      {"cG", em("<![CDATA[" + esc(semCdata, 1) + "]]>"), em(semCdata)},
      // Texts that are no document stay as written: a message escaped twice, a document cut short, a
      // declaration before no document.
      {"D", "<r><m>Valor &amp;lt; 10 &amp;amp; 2</m></r>", "<r><m>Valor &amp;lt; 10 &amp;amp; 2</m></r>"},
      {"D", em(esc(doc.substr(0, 20), 2)), em(esc(doc.substr(0, 20), 2))},
      {"D", em(esc("<?xml version=\"1.0\"?>Erro 5", 1)), em(esc("<?xml version=\"1.0\"?>Erro 5", 1))},
      // As deep as the rule reads, and one level deeper.
      {"D", em(esc(semCdata, 16)), em(semCdata)},
      {"D", em(esc(semCdata, 17)), em(esc(semCdata, 17))},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Limpar({c.passos, {}}, c.entrada), c.esperado) << c.passos << ": " << c.entrada;
}

TEST(CorpoDaRequisicao, EveryForm) {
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
      {TFormaCorpo::ParSimples, "nfseCabecMsg", "nfseDadosMsg",
       "<nfse:Op><nfseCabecMsg><cabecalho versao=\"2.02\"/></nfseCabecMsg><nfseDadosMsg><M>a &amp; b ]]> c</M>"
       "</nfseDadosMsg></nfse:Op>"},
      {TFormaCorpo::DadosEscapados, "", "xml", "<nfse:Op><xml>&lt;M&gt;a &amp;amp; b ]]&gt; c&lt;/M&gt;</xml></nfse:Op>"},
      {TFormaCorpo::DadosEscapados, "", "", "<nfse:Op>&lt;M&gt;a &amp;amp; b ]]&gt; c&lt;/M&gt;</nfse:Op>"},
      {TFormaCorpo::DadosCData, "", "xml", "<nfse:Op><xml><![CDATA[<M>a &amp; b ]]]]><![CDATA[> c</M>]]></xml></nfse:Op>"},
      {TFormaCorpo::SimplesNoElemento, "", "", "<nfse:Op><M>a &amp; b ]]> c</M></nfse:Op>"},
      {TFormaCorpo::DadosPuros, "", "", "<M>a &amp; b ]]> c</M>"},
      {TFormaCorpo::ConteudoDaRaiz, "", "", "<nfse:Op>a &amp; b ]]> c</nfse:Op>"},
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

// The body model: every value escaped where it is a value, the message in the form its placeholder
// names, an operation's own model before the binding's, and a value never read as a placeholder.
TEST(CorpoDaRequisicao, BodyModel) {
  TLigacao L;
  L.Corpo = TFormaCorpo::Modelo;
  L.PrefixoNameSpace = "tem";
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  L.ModeloCorpo = "<i>{INSCRICAO}</i><c>{CNPJ}</c><u>{USUARIO}</u><s>{SENHA}</s>{MENSAGEM}<e>{MENSAGEM_ESCAPADA}</e>"
                  "<d>{MENSAGEM_CDATA}</d><h>{CABECALHO}</h><k>{CABECALHO_ESCAPADO}</k>{OUTRO}";
  TOperacaoWs op{tmRecepcionar, "tem:Op", "Op", {}};
  const TValoresCorpo valores{"ignored", "ignored", "12&3", "{SENHA}", {}, {}, {}, {}};
  EXPECT_EQ(MontarCorpo(L, op, "urn:t", "<h/>", "<M>a &amp; b</M>", "u<1", "p\"2", valores),
            "<tem:Op xmlns:tem=\"urn:t\"><i>12&amp;3</i><c>{SENHA}</c><u>u&lt;1</u><s>p&quot;2</s><M>a &amp; b</M>"
            "<e>&lt;M&gt;a &amp;amp; b&lt;/M&gt;</e><d><![CDATA[<M>a &amp; b</M>]]></d><h><h/></h><k>&lt;h/&gt;</k>"
            "{OUTRO}</tem:Op>");
  op.ModeloCorpo = "{MENSAGEM}<i>{INSCRICAO}</i>";
  EXPECT_EQ(MontarCorpo(L, op, "urn:t", "", "<M/>", "", "", valores),
            "<tem:Op xmlns:tem=\"urn:t\"><M/><i>12&amp;3</i></tem:Op>");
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
      // Only the first declaration goes; the others stay (and nothing happens without one).
      {{{}, TTipoEdicao::SubstituirPrimeiro, " xmlns=\"urn:a\"", ""}, tmGerar,
       "<A xmlns=\"urn:a\"><B xmlns=\"urn:a\"/></A>", "<A><B xmlns=\"urn:a\"/></A>"},
      {{{}, TTipoEdicao::SubstituirPrimeiro, " xmlns=\"urn:a\"", ""}, tmGerar, "<A><B/></A>", "<A><B/></A>"},
      // Rows of other operations are skipped.
      {{{tmCancelarNFSe}, TTipoEdicao::InserirAntes, "<B", "<U/>"}, tmRecepcionar, "<A><B/></A>", "<A><B/></A>"},
      {{{tmRecepcionar, tmCancelarNFSe}, TTipoEdicao::InserirAntes, "<B", "<U/>"}, tmCancelarNFSe, "<A><B/></A>",
       "<A><U/><B/></A>"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(AplicarEdicoes({c.edicao}, c.metodo, c.entrada, emitente), c.esperado)
        << static_cast<int>(c.edicao.Tipo) << " " << c.entrada;
  // The first child of the root, found by parsing: a prefix, further attributes (a ">" in a value), a
  // declaration or comment before it and an empty root all take it; another root is refused.
  const std::pair<std::string, std::string> raizes[] = {
      {"<A xmlns=\"urn:a\"><B/></A>", "<A xmlns=\"urn:a\"><C>u&amp;{PASS}</C><B/></A>"},
      {"<?xml version=\"1.0\"?><!-- x --><p:A xmlns:p=\"urn:b\" v=\"1>2\"><B/></p:A>",
       "<?xml version=\"1.0\"?><!-- x --><p:A xmlns:p=\"urn:b\" v=\"1>2\"><C>u&amp;{PASS}</C><B/></p:A>"},
      {"<A/>", "<A><C>u&amp;{PASS}</C></A>"},
  };
  for (const auto& [entrada, esperado] : raizes)
    EXPECT_EQ(AplicarEdicoes({{{}, TTipoEdicao::InserirNaRaiz, "A", "<C>{USER}</C>"}}, tmGerar, entrada, emitente),
              esperado);
  EXPECT_THROW(AplicarEdicoes({{{}, TTipoEdicao::InserirNaRaiz, "A", "<C/>"}}, tmGerar, "<B><A/></B>", emitente),
               fiscal::EFiscalDFeException);
  EXPECT_THROW(AplicarEdicoes({{{}, TTipoEdicao::InserirNaRaiz, "A", "<C/>"}}, tmGerar, "<A>", emitente),
               fiscal::EFiscalDFeException);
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

// What an operation row may change of its binding: body form, its own namespace (declared in the
// element here), attributes of the operation element; the content of the message's root with or
// without a declaration before it, and an empty root.
TEST(CorpoDaRequisicao, WhatAnOperationChanges) {
  TLigacao L;
  L.Corpo = TFormaCorpo::ParEscapado;
  TOperacaoWs op{tmGerar, "urn:GerarNfseEnvio", "GerarNfseEnvio", {}};
  op.Corpo = TFormaCorpo::ConteudoDaRaiz;
  op.LocalNameSpace = TLocalNameSpace::NoElemento;
  op.Atributos = " soapenv:encodingStyle=\"urn:enc\"";
  L.PrefixoNameSpace = "urn";
  EXPECT_EQ(MontarCorpo(L, op, "urn:index.G", "", "<?xml version=\"1.0\"?>\n<G xmlns=\"x\"><a>1</a><b/></G>", "", ""),
            "<urn:GerarNfseEnvio xmlns:urn=\"urn:index.G\" soapenv:encodingStyle=\"urn:enc\"><a>1</a><b/>"
            "</urn:GerarNfseEnvio>");
  EXPECT_EQ(MontarCorpo(L, op, "", "", "<G/>", "", ""),
            "<urn:GerarNfseEnvio soapenv:encodingStyle=\"urn:enc\"></urn:GerarNfseEnvio>");
}

// A route: the path's values percent-encoded (no value can add a step or a query), a name without a
// value refused; the query joined to the address's own without repeating a parameter it has.
TEST(RotaDaRequisicao, PathValuesAndQuery) {
  EXPECT_EQ(PreencherCaminho("/nfse/{chave}/eventos/{tipo}", {{"chave", "a/../b?c=1"}, {"tipo", "101101"}}),
            "/nfse/a%2F..%2Fb%3Fc%3D1/eventos/101101");
  EXPECT_EQ(PreencherCaminho("/dps/{id}", {{"id", ".."}}), "/dps/%2E%2E");
  EXPECT_THROW(PreencherCaminho("/x/{falta}", {}), fiscal::EFiscalDFeException);
  // A query's values are filled the same way: a key can never add a parameter.
  EXPECT_EQ(PreencherCaminho("tokenAuth={chave}", {{"chave", "a&b=c d"}}), "tokenAuth=a%26b%3Dc%20d");
  struct Caso {
    const char *url, *consulta, *esperado;
  };
  const Caso casos[] = {
      {"https://h/ws", "eletron=1", "https://h/ws?eletron=1"},
      {"https://h/ws?a=1", "eletron=1", "https://h/ws?a=1&eletron=1"},
      {"https://h/ws?eletron=1", "eletron=1", "https://h/ws?eletron=1"},
      {"https://h/ws?", "x=2&y=3", "https://h/ws?x=2&y=3"},
      {"https://h/ws?x=2", "x=2&y=3", "https://h/ws?x=2&y=3"},
      {"https://h/ws", "", "https://h/ws"},
  };
  for (const auto& c : casos) EXPECT_EQ(JuntarConsulta(c.url, c.consulta), c.esperado) << c.url << " " << c.consulta;
}

// The SOAP header model: every value escaped, a value holding a placeholder's text left as it is.
TEST(CabecalhoSoap, ModelValuesEscaped) {
  EXPECT_EQ(PreencherCabecalhoSoap("<p>{PRODUCAO}</p><t>{TOKEN}</t><c>{SENHA}</c><u>{USUARIO}</u><k>{CHAVEACESSO}</k>",
                                   "Bearer a<b", "{SENHA}&", "s\"1", "k'1", false),
            "<p>false</p><t>Bearer a&lt;b</t><c>s&quot;1</c><u>{SENHA}&amp;</u><k>k&#39;1</k>");
  EXPECT_EQ(PreencherCabecalhoSoap("{PRODUCAO}", "", "", "", "", true), "true");
}

// WS-Security with a password digest: Base64(SHA-1(nonce + created + password)), the nonce in Base64
// and the created time in UTC, from the clock and random source given; by default a fresh nonce
// from the cryptographic source on every header.
TEST(CabecalhoSoap, WSSecurityPasswordDigest) {
  TFontesWSSecurity fontes;
  fontes.Relogio = [] { return 1715603460.25; };  // 2024-05-13 12:31:00.250 UTC
  fontes.Aleatorio = [](size_t n) { return std::string(n, '\x01'); };
  const std::string c = CabecalhoWSSecurityDigest("u<1", "s&2", fontes);
  const std::string nonce(16, '\x01'), criado = "2024-05-13T12:31:00.250Z";
  const std::string base = nonce + criado + "s&2";
  unsigned char sha[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(base.data()), base.size(), sha);
  const std::string digest = fiscal::EncodeBase64(std::string(reinterpret_cast<char*>(sha), sizeof sha));
  EXPECT_NE(c.find("<wsse:Username>u&lt;1</wsse:Username>"), std::string::npos) << c;
  EXPECT_NE(c.find("#PasswordDigest\">" + digest + "</wsse:Password>"), std::string::npos) << c;
  EXPECT_NE(c.find("#Base64Binary\">" + fiscal::EncodeBase64(nonce) + "</wsse:Nonce>"), std::string::npos) << c;
  EXPECT_NE(c.find("<wsu:Created>" + criado + "</wsu:Created>"), std::string::npos) << c;
  EXPECT_EQ(c.find("s&2"), std::string::npos);  // the password never travels

  auto nonceDe = [](const std::string& h) { return fiscal::ExtractElement(h, "Nonce"); };
  const std::string a = CabecalhoWSSecurityDigest("u", "s"), b = CabecalhoWSSecurityDigest("u", "s");
  EXPECT_EQ(fiscal::DecodeBase64(nonceDe(a)).size(), 16u);
  EXPECT_NE(nonceDe(a), nonceDe(b));
}

// A code table: codes both ways (a code of digits as its number), the description column before the
// provider's own text, and the fallback of a code or value no row names (never another row's value).
TEST(TabelaDeCodigos, DescriptionAndFallback) {
  TTabelaCodigos<TnfseSituacaoTributaria> t;
  t.Linhas = {{stSubstituicao, "3"}, {stNormal, "2"}, {stRetencao, "1"}};
  bool ok = true;
  EXPECT_EQ(t.StrTo(ok, "9"), TnfseSituacaoTributaria{});  // no fallback, no value of none: the type's zero
  EXPECT_FALSE(ok);
  EXPECT_EQ(t.StrTo(ok, "02"), stNormal);
  EXPECT_TRUE(ok);
  t.Nenhum = stNenhum;
  EXPECT_EQ(t.StrTo(ok, "9"), stNenhum);
  EXPECT_FALSE(ok);
  t.Linhas.erase(t.Linhas.begin());
  EXPECT_EQ(t.ToStr(stSubstituicao), "");
  t.ValorPadrao = stNenhum;
  t.CodigoPadrao = "0";
  EXPECT_EQ(t.StrTo(ok, "9"), stNenhum);
  EXPECT_FALSE(ok);
  EXPECT_EQ(t.StrTo(ok, "1"), stRetencao);
  EXPECT_TRUE(ok);
  EXPECT_EQ(t.ToStr(stSubstituicao), "0");
  t.Descricoes = {{stRetencao, "1 - Sim"}};
  ASSERT_NE(t.Descricao(stRetencao), nullptr);
  EXPECT_EQ(*t.Descricao(stRetencao), "1 - Sim");
  EXPECT_EQ(t.Descricao(stNormal), nullptr);
}

TEST(LayoutProprio, EscapedElementFixedWidthFieldsAndNumbers) {
  EXPECT_EQ(ElementoEscapado("a", "x<&>\"'y"), "<a>x&lt;&amp;&gt;&quot;&#39;y</a>");
  EXPECT_EQ(ElementoEscapado("a", "1", " t=\"s\""), "<a t=\"s\">1</a>");
  struct Caso {
    bool esquerda;
    std::string valor;
    size_t largura;
    char com;
    TCorte corte;
    std::string esperado;
  };
  const Caso casos[] = {
      {true, "12", 5, '0', TCorte::Inicio, "00012"},  {false, "ab", 4, ' ', TCorte::Inicio, "ab  "},
      {true, "123456", 4, '0', TCorte::Nenhum, "123456"}, {true, "123456", 4, '0', TCorte::Inicio, "1234"},
      {true, "123456", 4, '0', TCorte::Fim, "3456"},      {false, "abcdef", 3, ' ', TCorte::Inicio, "abc"},
      {false, "abcdef", 3, ' ', TCorte::Fim, "def"},      {true, "", 3, '0', TCorte::Fim, "000"},
  };
  for (const auto& c : casos) {
    const std::string r = c.esquerda ? PreencherEsquerda(c.valor, c.largura, c.com, c.corte)
                                     : PreencherDireita(c.valor, c.largura, c.com, c.corte);
    EXPECT_EQ(r, c.esperado) << c.valor << " " << c.largura;
  }
  for (const auto& [texto, valor] : std::initializer_list<std::pair<const char*, long long>>{
           {" 42 ", 42}, {"-7", -7}, {"+7", 7}, {"", 0}, {"-", 0}, {"4a", 0}, {"1.5", 0}, {"1234567890123456789", 0}})
    EXPECT_EQ(InteiroJson(texto), valor) << texto;
  EXPECT_EQ(DigitosCentavos(12.5), "1250");
  EXPECT_EQ(DigitosCentavos(0.005), "001");
  EXPECT_EQ(DigitosCentavos(-3), "300");
}
