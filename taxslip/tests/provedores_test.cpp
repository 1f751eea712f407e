// A new installation issues through every platform the program serves, with nothing written into
// NFSE_PROVEDORES by hand: the company's parameters name the platform of its municipality, the
// program starts on a service order and emits its note, and the RPS reaches that municipality's
// address (the built-in municipality text, its addresses moved onto the loopback stand-in). One
// municipality of each platform: the first of the text the adapter sweep does not list as stopping
// before it sends (a missing address or namespace only the city hall can give).
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include "esperados.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "fixture.h"
#include "linha_fixture.h"
#include "nfse/kit/testkit.h"
#include "nfse/abrasf2/provedor.h"
#include "nfse/conversao.h"
#include "nfse/gerenciador_provedor.h"
#include "nfse/ini_params.h"
#include "nfse/tipos.h"
#include "pk/ascii.h"

namespace taxslip::test {
namespace {

struct TMunicipio {
  std::string ibge, uf, versao;
};

// Per platform, the municipality its test issues to. A platform with no municipality in the text is
// served in the demo company's own city by a section of the test's ("" in ibge).
const std::map<std::string, TMunicipio>& Municipios() {
  static const std::map<std::string, TMunicipio> m = [] {
    std::set<std::string> parados;
    std::map<std::string, TMunicipio> r;
    std::ifstream lista(PK_SOURCE_DIR "/nfse/providers/tests/data/municipios-sem-envio.txt");
    for (std::string linha; std::getline(lista, linha);) {
      if (linha.empty() || linha[0] == '#') continue;
      std::istringstream campos(linha);
      std::string ibge, plataforma, versao;
      campos >> ibge >> plataforma >> versao;
      parados.insert(ibge);
      // The version its cities use, for a platform the test serves in a city of its own.
      if (!r.count(plataforma)) r[plataforma] = {"", "", versao};
    }
    nfse::TIniParams ini;
    ini.Carregar(nfse::RecursoNFSe("FiscalNFSeServicos"));
    for (const std::string& secao : ini.Sections()) {
      if (secao.size() != 7 || secao.find_first_not_of("0123456789") != std::string::npos || parados.count(secao))
        continue;
      const std::string plataforma = ini.ReadString(secao, "Provedor");
      const std::string versao = ini.ReadString(secao, "Versao");
      if (!plataforma.empty() && r[plataforma].ibge.empty())
        r[plataforma] = {secao, ini.ReadString(secao, "UF"), versao.empty() ? "1.00" : versao};
    }
    return r;
  }();
  return m;
}

// What a city hall gives beyond the platform's section, for a platform the test serves in a city of
// its own: the service namespace, the homologation's test CNPJ and, where the platform's documents
// take their namespace from the municipality, that namespace (its schema's).
std::string SecaoDoMunicipio(const std::string& plataforma) {
  std::string s = "ProNameSpace=http://nfse.teste/\nHomNameSpace=http://nfse.teste/\n"
                  "Params=CNPJTesteOptante:11222333000181|CNPJTesteNaoOptante:11222333000181\n";
  if (plataforma == "Actcon")
    for (const char* amb : {"Pro", "Hom"})
      s += std::string(amb) + "XMLNameSpace=http://nfejf.portalfacil.com.br/nfseserv/schema/nfse_v202.xsd\n";
  return s;
}

class PlataformaInstalada : public JanelaTaxslip, public ::testing::WithParamInterface<int> {
 protected:
  PlataformaInstalada() { plataformaDeTeste = false; }
  // (What the emission leaves in the note and the requests is looked at, not the screen.)
  pk::qttest::NoPainting semPintura;
};

TEST_P(PlataformaInstalada, StartsAndSendsTheNoteOfAServiceOrder) {
  const std::string plataforma = nfse::ProvedorToNome(static_cast<nfse::TnfseProvedor>(GetParam()));
  // The issuing program's other tests put their test platform in Agili's place and take it away after;
  // CTest starts each test on its own, a run of the whole program may meet the place empty.
  if (plataforma == "Agili" && !nfse::TFiscalNFSeProviderManager::ClasseRegistrada("Agili"))
    GTEST_SKIP() << "the Agili adapter was replaced by an earlier test of this run";
  const auto achado = Municipios().find(plataforma);
  const std::string base = servidor.BaseUrl();
  std::string ibge = "4106902", uf = "PR", texto;
  if (achado != Municipios().end() && !achado->second.ibge.empty()) {
    ibge = achado->second.ibge;
    uf = achado->second.uf;
    texto = adaptadortest::TextoNaBancada(base);
  } else {
    // The version the platform's cities use, else its first of the provider manager's table; every
    // operation on the stand-in.
    std::string versao = achado != Municipios().end() ? achado->second.versao : "";
    for (const auto& l : nfse::TFiscalNFSeProviderManager::Tabela())
      if (versao.empty() && nfse::ProvedorToNome(l.Provedor) == plataforma)
        versao = l.QualquerVersao ? "1.00" : nfse::VersaoNFSeToTexto(l.Versao);
    texto = adaptadortest::TextoNaBancada(base, ibge) + "[" + ibge + "]\nNome=Curitiba\nUF=PR\nProvedor=" + plataforma +
            "\nVersao=" + versao + "\n" + SecaoDoMunicipio(plataforma);
    for (const char* op : {"Recepcionar", "RecepcionarSincrono", "GerarNFSe", "ConsultarSituacao", "ConsultarLote",
                           "ConsultarNFSeRps", "ConsultarNFSe", "CancelarNFSe", "SubstituirNFSe"})
      for (const char* amb : {"Pro", "Hom"}) texto += std::string(amb) + op + "=" + base + "/" + op + "\n";
  }
  servicosIni(QString::fromStdString(texto));
  fiscal::testkit::CannedReply vazia;
  vazia.body = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body/></soap:Envelope>";
  servidor.SetDefaultReply(vazia);
  // The company in that municipality, with what a user fills in for its platform: the certificate,
  // the web-service credentials and the platform's service codes (the national ones are the demo's).
  QFile::link(QStringLiteral(PK_DIST_DIR "/Schemas"), folder() + QStringLiteral("/Schemas"));
  importarCertificado();
  // (A municipal registration of eight digits, as São Paulo's platform takes it.)
  exec("UPDATE EMITENTE SET CD_CID = ?, NM_EST = ?, NR_INS_MUN = '12345678' WHERE CD_EMP = 1",
       {std::stoi(ibge), QString::fromStdString(uf)});
  exec("UPDATE NFSE_PARAMETROS SET TP_PRO = ?, NM_NFS_WEB_USU = 'oficina', NM_NFS_WEB_SNH = 'segredo', "
       "TX_NFS_CHV_ACE = 'chave-de-acesso', TX_NFS_CHV_AUT = 'chave-de-autorizacao', TX_NFS_FRS_SEC = 'frase' "
       "WHERE CD_EMP = 1",
       {QString::fromStdString(plataforma)});
  if (plataforma != "PadraoNacional") parametros("CD_ITM_LST_SRV = '14.01', CD_TRB_MUN = '140101'");

  std::unique_ptr<TFrmPrincipal> w;
  ASSERT_NO_THROW(w = abrir("O", 2)) << plataforma;
  rodar(*w, [&] { w->BtnEmitirClick(); });
  const auto enviados = servidor.Requests();
  EXPECT_FALSE(enviados.empty()) << plataforma << " " << ibge << ": nothing sent\n"
                                 << mensagens.join('\n').toStdString();
}

std::string NomeDoTeste(const ::testing::TestParamInfo<int>& p) {
  return nfse::ProvedorToNome(static_cast<nfse::TnfseProvedor>(p.param));
}

// Every platform of the model's list but "Nenhum".
INSTANTIATE_TEST_SUITE_P(Plataformas, PlataformaInstalada, ::testing::Range(1, nfse::kProvedorCount), NomeDoTeste);

}  // namespace

// ---- every platform row followed through the program, to the note's end state ----
//
// The note of the demo order goes through taxslip's window on the row's platform (its municipality
// section as the adapter rows give it, every operation on the stand-in), and the stand-in answers with
// the row's own replies: the emission (and its batch query where the platform answers with a
// protocol; before it, the number the platform gives next where the issuer numbers its notes, which
// the note must carry), the lost reply's query by RPS, the print's query by number and the cancellation. Each
// ends with the note issued with the row's NFS-e 901 (cancelled for a confirmed cancellation); the
// same replies spoiled never leave it issued or cancelled; the same good replies as real services
// also write them (leading zeros, the series in another case with blanks, values between line breaks)
// end the same way.
namespace {

using esperados::TLinhaEsperada;
using esperados::TOperacaoLinha;

struct TRespostaDe {
  std::string caminho, modelo, contentType, documento;
  size_t pedidos = 1, posicao = 0;
  bool Vazia() const { return caminho.empty() || documento.empty(); }
};

std::string Caminho(const std::string& url) { return url.substr(0, url.find('?')); }

bool EhJsonGuarda(const std::string& d) {
  const size_t i = d.find_first_not_of(" \t\r\n");
  return i != std::string::npos && (d[i] == '{' || d[i] == '[');
}

// The NFS-e number 901 of a reply made another text.
std::string TrocarNumero(std::string d, const std::string& por) {
  fiscal::ReplaceAll(d, "901", por);
  return d;
}

// The RPS 1 a reply names made another (an element whose name says RPS, or the Numero of an
// IdentificacaoRps; a JSON member likewise, or the Numero of a member whose name says RPS).
std::string TrocarRps(const std::string& doc, const std::string& por) {
  static const std::regex xmlRps(R"((<(?:\w+:)?\w*[Rr][Pp][Ss]\w*(?:\s[^>]*)?>\s*)1(\s*<))");
  static const std::regex xmlId(R"((<(?:\w+:)?IdentificacaoRps(?:\s[^>]*)?>\s*<(?:\w+:)?Numero>\s*)1(\s*<))");
  static const std::regex json(R"re(("\w*[Rr][Pp][Ss]\w*"\s*:\s*"?)1("?\s*[,}]))re");
  static const std::regex jsonId(R"re(("\w*[Rr][Pp][Ss]\w*"\s*:\s*\{[^{}]*?"Numero"\s*:\s*"?)1("?\s*[,}]))re");
  std::string d = std::regex_replace(doc, xmlRps, "$01" + por + "$2");
  d = std::regex_replace(d, xmlId, "$01" + por + "$2");
  d = std::regex_replace(d, json, "$01" + por + "$2");
  return std::regex_replace(d, jsonId, "$01" + por + "$2");
}

// A reply's links with their scheme in capitals ("HTTPS://"), as a service may write them.
std::string EsquemaEmMaiusculas(const std::string& doc) {
  return std::regex_replace(std::regex_replace(doc, std::regex(R"(\bhttps://)"), "HTTPS://"), std::regex(R"(\bhttp://)"),
                            "HTTP://");
}

// The good reply as real services also write it: the numbers with leading zeros, the series in
// another case between blanks, the values between line breaks and the links' scheme in capitals (XML;
// a JSON reply keeps its numbers' form, its texts take the zeros).
std::string ComoServicosEscrevem(const std::string& doc) {
  if (EhJsonGuarda(doc)) {
    std::string d = std::regex_replace(EsquemaEmMaiusculas(doc), std::regex("\"901\""), "\"000901\"");
    return std::regex_replace(d, std::regex(R"re(("\w*[Rr][Pp][Ss]\w*"\s*:\s*)"1")re"), "$01\"0001\"");
  }
  std::string d = std::regex_replace(EsquemaEmMaiusculas(doc), std::regex(R"(>\s*901\s*<)"), ">\n 000901\n<");
  d = TrocarRps(d, "0001");
  d = std::regex_replace(d, std::regex(R"((<(?:\w+:)?\w*[Ss]erie\w*(?:\s[^>]*)?>)\s*A1\s*<)"), "$01 a1 <");
  return d;
}

// The elements of an XML document: local name, span (start tag to end tag) and parent (-1: a root).
struct TElementoXml {
  std::string nome;
  size_t inicio = 0, fim = std::string::npos;
  int pai = -1;
};
std::vector<TElementoXml> ElementosXml(const std::string& d) {
  std::vector<TElementoXml> r;
  std::vector<int> abertos;
  for (size_t p = d.find('<'); p != std::string::npos; p = d.find('<', p)) {
    const char* fecho = d.compare(p, 4, "<!--") == 0        ? "-->"
                        : d.compare(p, 9, "<![CDATA[") == 0 ? "]]>"
                        : d.compare(p, 2, "<?") == 0 || d.compare(p, 2, "<!") == 0 ? ">"
                                                                                   : nullptr;
    if (fecho) {
      p = d.find(fecho, p);
      if (p == std::string::npos) break;
      continue;
    }
    const size_t f = d.find('>', p);
    if (f == std::string::npos) break;
    if (d[p + 1] == '/') {
      if (!abertos.empty()) {
        r[abertos.back()].fim = f + 1;
        abertos.pop_back();
      }
    } else {
      std::string nome = d.substr(p + 1, d.find_first_of(" \t\r\n/>", p + 1) - p - 1);
      if (const size_t c = nome.find(':'); c != std::string::npos) nome = nome.substr(c + 1);
      r.push_back({nome, p, std::string::npos, abertos.empty() ? -1 : abertos.back()});
      if (d[f - 1] == '/')
        r.back().fim = f + 1;
      else
        abertos.push_back(static_cast<int>(r.size()) - 1);
    }
    p = f + 1;
  }
  return r;
}

// Whether an element of this name holds a list of `item` elements: a "Lista..." (any case), the
// item's name in the plural ("Notas" of "Nota", "ChavesNFSeRPS" of "ChaveNFSeRPS"), its items named
// after it ("Reg20Item" of "Reg20", "tcInfRetRps" of "tcRetRps").
bool ListaDe(std::string lista, std::string item) {
  lista = pk::lowerAscii(lista);
  item = pk::lowerAscii(item);
  if (lista.find("lista") != std::string::npos || lista.rfind("list", 0) == 0) return true;
  if (item.size() > lista.size() && item.rfind(lista, 0) == 0 && item.substr(lista.size()) == "item") return true;
  // A list type and its items' type ("tcRetRps" of "tcInfRetRps").
  if (lista.rfind("tc", 0) == 0 && item == "tcinf" + lista.substr(2)) return true;
  for (size_t i = 0; i < lista.size(); ++i)
    if (lista[i] == 's' && lista.substr(0, i) + lista.substr(i + 1) == item) return true;
  return false;
}

// A reply with a note made from ours (by `outra`) listed before ours, after it, or in its place, as
// services that answer with a list also send it. Our note is the element a list holds; in the reply of
// an emission or a batch (`doLote`), which answers for every RPS sent, the root's element that holds it
// too; in its place, where the reply holds one note, the reply itself. Empty, with why, where the reply
// names no number, holds one note only (before or after ours), or where `outra` changes nothing.
enum class TLugar { Antes, Depois, EmVez };
struct TAposOutra {
  std::string documento, porque;
};
TAposOutra ComOutraNota(const std::string& doc, bool doLote, const std::function<std::string(const std::string&)>& outra,
                        TLugar lugar) {
  if (doc.find("901") == std::string::npos) return {{}, "the reply names no NFS-e number"};
  const auto juntar = [&](const std::string& antes, const std::string& nossa, const std::string& depois) -> TAposOutra {
    const std::string dela = outra(nossa);
    if (dela == nossa) return {{}, "the change makes no other note of this reply's"};
    switch (lugar) {
      case TLugar::Antes: return {antes + dela + nossa + depois, {}};
      case TLugar::Depois: return {antes + nossa + dela + depois, {}};
      default: return {antes + dela + depois, {}};
    }
  };
  if (EhJsonGuarda(doc)) {
    auto raiz = nlohmann::ordered_json::parse(doc, nullptr, false);
    // The first array whose item holds our note.
    std::string porque = "the reply holds one note, in no list";
    std::function<bool(nlohmann::ordered_json&)> listar = [&](nlohmann::ordered_json& j) {
      if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i)
          if (j[i].is_object() && j[i].dump().find("901") != std::string::npos) {
            const std::string dela = outra(j[i].dump());
            if (dela == j[i].dump()) {
              porque = "the change makes no other note of this reply's";
              return false;
            }
            const auto d = nlohmann::ordered_json::parse(dela, nullptr, false);
            if (d.is_discarded()) return false;
            if (lugar == TLugar::EmVez) j[i] = d;
            else j.insert(j.begin() + static_cast<std::ptrdiff_t>(lugar == TLugar::Antes ? i : i + 1), d);
            return true;
          }
      if (j.is_structured())
        for (auto& v : j)
          if (listar(v)) return true;
      return false;
    };
    if (!raiz.is_discarded() && listar(raiz)) return {raiz.dump(), {}};
    if (lugar == TLugar::EmVez) return juntar({}, doc, {});
    return {{}, porque};
  }
  std::smatch numero;
  if (!std::regex_search(doc, numero, std::regex(R"(>\s*901\s*<)")))
    return {{}, "the reply names its NFS-e number in no element of its own"};
  const size_t pn = static_cast<size_t>(numero.position(0));
  const auto elementos = ElementosXml(doc);
  // The number's element, then up to the note.
  int e = -1;
  for (int i = 0; i < static_cast<int>(elementos.size()); ++i)
    if (elementos[i].inicio <= pn && elementos[i].fim > pn) e = i;
  const int numeroDaNota = e;
  int nota = -1;
  for (; e >= 0 && elementos[e].pai >= 0; e = elementos[e].pai) {
    const TElementoXml& pai = elementos[elementos[e].pai];
    if (ListaDe(pai.nome, elementos[e].nome) || (doLote && pai.pai < 0 && e != numeroDaNota)) {
      nota = e;
      break;
    }
  }
  // (A reply of one note in no list: its note's own element, where it has the ABRASF one, takes another
  // beside it, as a service that answers with both would.)
  for (e = numeroDaNota; nota < 0 && e >= 0 && elementos[e].pai >= 0; e = elementos[e].pai)
    if (std::regex_match(elementos[e].nome, std::regex("(tc)?Compl?Nfse"))) nota = e;
  if (nota < 0) return lugar == TLugar::EmVez ? juntar({}, doc, {}) : TAposOutra{{}, "the reply holds one note"};
  const TElementoXml& n = elementos[nota];
  return juntar(doc.substr(0, n.inicio), doc.substr(n.inicio, n.fim - n.inicio), doc.substr(n.fim));
}

// Our note listed after another RPS's: the element that holds one note repeated before ours with NFS-e
// 900 of RPS 7 (where the notes name their RPS).
TAposOutra AposOutraNota(const std::string& doc, bool doLote) {
  TAposOutra r = ComOutraNota(
      doc, doLote,
      [](const std::string& nota) {
        const std::string outra = TrocarRps(nota, "7");
        return outra == nota ? nota : TrocarNumero(outra, "900");
      },
      TLugar::Antes);
  if (r.porque == "the change makes no other note of this reply's") r.porque = "the reply's notes name no RPS";
  return r;
}

// Our note as the platform lists it once it cancelled (or substituted) it, numbered 900: the ABRASF
// group of its cancellation (or substitution) put into its element of the list (CompNfse and the like).
// Unchanged where the note is no such element.
std::string NotaMorta(const std::string& nota, bool substituida) {
  static const std::regex fim(R"(</((?:\w+:)?(?:tc)?Compl?Nfse)>\s*$)");
  std::smatch m;
  if (!std::regex_search(nota, m, fim)) return nota;
  const std::string grupo = substituida ? "<NfseSubstituicao><SubstituicaoNfse><NfseSubstituidora>902</NfseSubstituidora>"
                                          "</SubstituicaoNfse></NfseSubstituicao>"
                                        : "<NfseCancelamento><Confirmacao><DataHora>2024-05-14T10:00:00</DataHora>"
                                          "</Confirmacao></NfseCancelamento>";
  const std::string morta = TrocarNumero(nota, "900");
  const size_t p = morta.rfind("</");
  return morta.substr(0, p) + grupo + morta.substr(p);
}

// Our note in another series ("B9", NFS-e 902), or of another type (2, or as `tipo` writes it), where it
// names them.
std::string OutraSerie(const std::string& nota, const std::string& serie, const std::string& outra = "B9",
                       const std::string& numero = "902") {
  std::string d = std::regex_replace(nota, std::regex(R"((<(?:\w+:)?Serie(?:Rps|RPS)?(?:\s[^>]*)?>)\s*)" + serie + R"(\s*<)"),
                                     "$01" + outra + "<");
  d = std::regex_replace(d, std::regex(R"re(("Serie(?:Rps|RPS)?"\s*:\s*"?))re" + serie + R"re(("?\s*[,}]))re"),
                         "$01" + outra + "$2");
  return d == nota ? nota : TrocarNumero(d, numero);
}
std::string OutroTipo(const std::string& nota, const std::string& tipo = "2") {
  std::string d = std::regex_replace(
      nota, std::regex(R"((<(?:\w+:)?IdentificacaoRps(?:\s[^>]*)?>(?:(?!</(?:\w+:)?IdentificacaoRps>)[\s\S])*?<(?:\w+:)?Tipo(?:Rps|RPS)?>)\s*1\s*<)"),
      "$01" + tipo + "<");
  return d == nota ? nota : TrocarNumero(d, "902");
}

// Another RPS's note, as a query by RPS may answer it: our note made RPS 7734 of series "ZZ9" (where
// it names its series) with NFS-e 900; unchanged where the reply names no RPS.
std::string NotaDeOutroRps(const std::string& doc, const std::string& serie) {
  const std::string d = TrocarRps(doc, "7734");
  return d == doc ? doc : TrocarNumero(OutraSerie(d, serie, "ZZ9", "900"), "900");
}

// Our note as its substitute lists it beside the note it substituted: in a reply of ABRASF note elements,
// our NFS-e naming 900 as the one it substitutes (unchanged where the reply has no such element); and the
// substituted one, 900, plain.
std::string Substituta(const std::string& doc) {
  if (!std::regex_search(doc, std::regex(R"(<(?:\w+:)?(?:tc)?Compl?Nfse[\s>])"))) return doc;
  return std::regex_replace(doc, std::regex(R"((<((?:\w+:)?)Numero>\s*901\s*</(?:\w+:)?Numero>))"),
                            "$01<$2NfseSubstituida>900</$2NfseSubstituida>", std::regex_constants::format_first_only);
}
std::string Substituida(const std::string& nota) {
  return TrocarNumero(std::regex_replace(nota, std::regex(R"(<((?:\w+:)?)NfseSubstituida>900</(?:\w+:)?NfseSubstituida>)"), ""),
                      "900");
}

// The platform's message list of its error reply `erros` put beside the elements of the reply `doc`, as
// a service that answers with both writes it: the error root's elements that hold messages (a list,
// its errors or alerts), or the error document whole where its root is the list, as the first content of
// the reply's root (before the reply where it has no one root). JSON: the members the reply lacks. Empty
// where the error reply has no such element, or the reply none at all.
std::string MensagensAoLado(const std::string& doc, const std::string& erros) {
  if (EhJsonGuarda(doc) || EhJsonGuarda(erros)) return esperados::ErrosAoLado(doc, erros);
  static const std::regex mensagens(R"(lista|mensage|message|erro|alerta|inconsist)", std::regex::icase);
  const auto e = ElementosXml(erros);
  std::string lista;
  for (const TElementoXml& x : e)
    if (x.pai < 0 && x.fim != std::string::npos) {
      if (std::regex_search(x.nome, mensagens)) {
        lista += erros.substr(x.inicio, x.fim - x.inicio);
        continue;
      }
      for (const TElementoXml& f : e)
        if (f.pai >= 0 && &e[static_cast<size_t>(f.pai)] == &x && f.fim != std::string::npos &&
            std::regex_search(f.nome, mensagens))
          lista += erros.substr(f.inicio, f.fim - f.inicio);
    }
  const auto d = ElementosXml(doc);
  // (A receipt that is a bare text has nothing for a list to stand beside.)
  if (lista.empty() || d.empty()) return {};
  size_t raizes = 0;
  const TElementoXml* raiz = nullptr;
  for (const TElementoXml& x : d)
    if (x.pai < 0) {
      ++raizes;
      raiz = &x;
    }
  if (raizes != 1 || raiz->fim == std::string::npos || doc[doc.find('>', raiz->inicio) - 1] == '/') return lista + doc;
  const size_t depois = doc.find('>', raiz->inicio) + 1;
  return doc.substr(0, depois) + lista + doc.substr(depois);
}

// An XML document's content put under the root element of another (`modelo`'s start tag, namespace
// declarations included, and its end tag), as the platform answers one operation's messages in another's
// reply. Unchanged where either is no XML document of one root (a platform whose replies are a run of
// elements, as EL's return, answers every operation's messages in that same run) or both have the root
// of one name.
std::string NaRaizDe(const std::string& doc, const std::string& modelo) {
  static const std::regex raiz(R"(^\s*(?:<\?[^>]*\?>\s*)?<((?:\w+:)?(\w+))[^>]*>)");
  const auto umaRaiz = [](const std::string& x) {
    const auto e = ElementosXml(x);
    return std::count_if(e.begin(), e.end(), [](const TElementoXml& el) { return el.pai < 0; }) == 1;
  };
  std::smatch d, m;
  if (!umaRaiz(doc) || !umaRaiz(modelo) || !std::regex_search(doc, d, raiz) || !std::regex_search(modelo, m, raiz) ||
      d[2] == m[2])
    return doc;
  const size_t fimDoc = doc.rfind("</" + d[1].str()), fimModelo = modelo.rfind("</" + m[1].str());
  if (fimDoc == std::string::npos || fimModelo == std::string::npos) return doc;
  const size_t inicio = static_cast<size_t>(d.position(0) + d.length(0));
  return m.str(0) + doc.substr(inicio, fimDoc - inicio) + modelo.substr(fimModelo);
}

// The platforms whose not-found comes as an alert list of their own beside the success marker: the
// list, put into the reply's root.
const std::map<std::string, std::string> kNaoLocalizadaEmAlerta = {
    {"Agili", "<ListaMensagemAlertaRetorno><MensagemRetorno><Codigo>E160</Codigo><Mensagem>NFS-e não localizada"
              "</Mensagem></MensagemRetorno></ListaMensagemAlertaRetorno>"},
    {"ISSFortaleza", "<ListaMensagemAlerta><MensagemRetorno><Codigo>E160</Codigo><Mensagem>NFS-e não localizada"
                     "</Mensagem></MensagemRetorno></ListaMensagemAlerta>"},
    {"ISSDSF", "<Alertas><Alerta><Codigo>1304</Codigo><Descricao>NFS-e não localizada</Descricao></Alerta></Alertas>"},
    {"Equiplano", "<mensagemRetorno><listaAlertas><alerta><cdMensagem>E160</cdMensagem><dsMensagem>NFS-e não localizada"
                  "</dsMensagem></alerta></listaAlertas></mensagemRetorno>"}};

// The platforms whose refusal of a received batch names no RPS of it and states no situation of it
// (AssessorPublico's INCONSISTENCIA list, SmarAPD's coded return): it cannot be told from a batch not
// processed yet, and the user is asked.
const std::set<std::string> kRecusaSemRps = {"AssessorPublico", "SmarAPD"};

// The platforms whose messages beside a reception name no RPS (ISSBarueri's refusal of an RPS is a line
// of its return file, which its batch query reads).
const std::set<std::string> kRecepcaoSemRps = {"ISSBarueri"};

// The platforms that write, beside the NFS-e they issued, message items of a code without text (their
// message list reads them as alerts, never as a refusal).
const std::set<std::string> kCodigoSemTextoAoLadoDaNota = {"ISSCambe"};

// The NFS-e documents the program kept of the last case (their files in the XML folder's Notas).
QStringList NotasGuardadas(const QString& pasta) {
  QStringList r;
  QDirIterator it(pasta + QStringLiteral("/XML"), {QStringLiteral("*-nfse.*")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    if (const QString f = it.next(); f.contains(QStringLiteral("/Notas/"))) r << f;
  return r;
}

class NotaDaPlataforma : public JanelaTaxslip, public ::testing::WithParamInterface<const esperados::TIdLinha*> {
 protected:
  NotaDaPlataforma() {
    plataformaDeTeste = false;
    janelasNumaConexao = true;
  }
  const TLinhaEsperada& Linha() const { return esperados::LinhaDe(*GetParam()); }

  void SetUp() override {
    JanelaTaxslip::SetUp();
    if (HasFatalFailure()) return;
    const TLinhaEsperada& l = Linha();
    const std::string base = servidor.BaseUrl();
    // The platform by its name as the parameter text and the shipped provider rows write it, which a
    // user's configuration names (a row may spell it as its adapter class does: "GovBr" for "GovBR").
    const std::string plataforma = nfse::ProvedorToNome(nfse::ProvedorPorNome(l.Plataforma));
    // The municipality as the adapter rows serve it: the row's Params and further keys, every
    // operation on its own address.
    std::string secao = "[4106902]\r\nNome=Curitiba\r\nUF=PR\r\nProvedor=" + plataforma + "\r\nVersao=" + l.Versao +
                        "\r\nParams=" + l.Params + "\r\n";
    for (const char* op : {"Recepcionar", "ConsultarSituacao", "ConsultarLote", "ConsultarNFSeRps", "ConsultarNFSe",
                           "ConsultarNFSePorFaixa", "ConsultarNFSeServicoPrestado", "ConsultarNFSeServicoTomado",
                           "CancelarNFSe", "GerarNFSe", "RecepcionarSincrono", "SubstituirNFSe"})
      for (const char* amb : {"Pro", "Hom"}) secao += std::string(amb) + op + "=" + base + "/" + op + "\r\n";
    servicosIni(QString::fromStdString(secao + l.Extras));
    QFile::link(QStringLiteral(PK_DIST_DIR "/Schemas"), folder() + QStringLiteral("/Schemas"));
    importarCertificado();
    // The company's municipal registration as the rows write it (eight digits, as some platforms want).
    exec("UPDATE EMITENTE SET CD_CID = 4106902, NM_EST = 'PR', NR_INS_MUN = '12345678' WHERE CD_EMP = 1");
    // The series the row's replies name for RPS 1; the city hall's CNPJ as the rows' configuration
    // gives it (some platforms name the city hall in every query).
    exec("UPDATE NFSE_PARAMETROS SET TP_PRO = ?, TP_AMB = 'H', TP_SER = ?, NM_NFS_WEB_USU = 'oficina', "
         "NM_NFS_WEB_SNH = 'segredo', TX_NFS_CHV_ACE = 'chave-de-acesso', TX_NFS_CHV_AUT = 'chave-de-autorizacao', "
         "TX_NFS_FRS_SEC = 'frase', NR_CPF_PRF = ? WHERE CD_EMP = 1",
         {QString::fromStdString(plataforma), QString::fromStdString(Serie()),
          QString::fromUtf8(adaptadortest::kCnpjPrefeitura)});
    if (l.Plataforma != "PadraoNacional") parametros("CD_ITM_LST_SRV = '14.01', CD_TRB_MUN = '140101'");
    dm->AbrirParametros(1);
    fiscal::testkit::CannedReply padrao;
    padrao.body = l.RespostaPadrao.empty() ? "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                                             "envelope/\"><soap:Body/></soap:Envelope>"
                                           : l.RespostaPadrao;
    servidor.SetDefaultReply(padrao);
    // A batch's answer that may be its refusal keeps the note waiting unless a case says otherwise.
    resposta = [](const QString& pergunta) {
      return pergunta.contains(QStringLiteral("Marcar a nota como rejeitada?")) ? QMessageBox::No : QMessageBox::Yes;
    };
  }

  // The RPS series the row's replies name (the fixture's "A1" where they name none).
  std::string Serie() const {
    static const std::regex xml(R"(<(?:\w+:)?Serie(?:Rps|RPS)?(?:\s[^>]*)?>\s*([^<\s]{1,5})\s*<)");
    static const std::regex json(R"re("Serie(?:Rps|RPS)?"\s*:\s*"?([A-Za-z0-9]{1,5}))re");
    for (const std::string& d :
         {Linha().Resposta.Sucesso, Outra(TOperacaoLinha::Lote).documento, Linha().RespostaConsulta.Documento}) {
      std::smatch m;
      if (std::regex_search(d, m, xml) || std::regex_search(d, m, json)) return m[1].str();
    }
    // A platform whose RPS series is a number (its schema takes an integer).
    if (Linha().Plataforma == "Equiplano") return "1";
    return "A1";
  }

  TRespostaDe Emissao() const {
    const TLinhaEsperada& l = Linha();
    return {Caminho(l.Emissao.Url), l.Resposta.Modelo, l.Resposta.ContentType, Recebido(l.Resposta.Sucesso),
            l.Emissao.Pedidos, l.Emissao.Posicao};
  }
  // The emission's reply of a batch received under the protocol the row's further operations are
  // asked with ("4242": the rows' replies write "P42", which a platform of numeric protocols refuses
  // in its query).
  static std::string Recebido(std::string documento) {
    fiscal::ReplaceAll(documento, ">P42<", ">4242<");
    fiscal::ReplaceAll(documento, "\"P42\"", "\"4242\"");
    return documento;
  }
  TRespostaDe DaOperacao(const esperados::TOperacaoEsperada& pedido, const esperados::TRespostaOperacao& r) const {
    const TLinhaEsperada& l = Linha();
    return {Caminho(pedido.Url), r.Modelo.empty() ? l.Resposta.Modelo : r.Modelo,
            r.Modelo.empty() ? l.Resposta.ContentType : r.ContentType, r.Documento, pedido.Pedidos, pedido.Posicao};
  }
  TRespostaDe Outra(TOperacaoLinha op) const {
    const auto o = Linha().Operacoes.find(op);
    return o == Linha().Operacoes.end() ? TRespostaDe{} : DaOperacao(o->second.Pedido, o->second.Resposta);
  }
  // The second request of an operation that takes two, and its reply (none: empty).
  TRespostaDe Seguinte(TOperacaoLinha op) const {
    const auto o = Linha().Operacoes.find(op);
    return o == Linha().Operacoes.end() || o->second.Seguinte.Pedido.Url.empty()
               ? TRespostaDe{}
               : DaOperacao(o->second.Seguinte.Pedido, o->second.Seguinte.Resposta);
  }

  // The stand-in answers each of the replies on its address (those of one address in turn, the
  // operation's own request among a session's at its place), every other request with the default.
  void Responder(const std::vector<std::pair<TRespostaDe, std::string>>& respostas) {
    servidor.ClearRequests();
    std::map<std::string, std::vector<fiscal::testkit::CannedReply>> porCaminho;
    for (const auto& [r, documento] : respostas) {
      if (r.caminho.empty()) continue;
      auto& lista = porCaminho[r.caminho];
      fiscal::testkit::CannedReply c = adaptadortest::Resposta(Corpo(r, documento), 200, r.contentType);
      fiscal::testkit::CannedReply sessao;
      sessao.body = Linha().RespostaPadrao;
      for (size_t i = 0; i < r.pedidos; ++i) lista.push_back(i + 1 + r.posicao == r.pedidos ? c : sessao);
    }
    for (const char* caminho : {"/Recepcionar", "/ConsultarSituacao", "/ConsultarLote", "/ConsultarNFSeRps",
                                "/ConsultarNFSe", "/ConsultarNFSePorFaixa", "/CancelarNFSe", "/GerarNFSe",
                                "/RecepcionarSincrono"})
      if (!porCaminho.count(caminho)) servidor.SetReplies(caminho, {});
    for (auto& [caminho, lista] : porCaminho) servidor.SetReplies(caminho, lista);
  }

  // The body the stand-in answers with: the row's wrapper around `documento`, both as `reescrita` writes
  // them where a case sets it.
  std::string Corpo(const TRespostaDe& r, const std::string& documento) const {
    if (embrulho) return embrulho(r.modelo, documento);
    if (!reescrita) return adaptadortest::Embrulhar(r.modelo, documento);
    return reescrita(adaptadortest::Embrulhar(r.modelo, reescrita(documento)));
  }
  std::function<std::string(const std::string&)> reescrita;
  // The row's wrapper around a document as a case writes it (in place of Embrulhar), where one sets it.
  std::function<std::string(const std::string& modelo, const std::string& documento)> embrulho;
  void SegueComOutroPrefixo(const std::string& fimDaEmissao);
  void SegueComODocumentoNoTexto(const std::string& fimDaEmissao);
  void SegueSemLerAResposta();
  void ConfereFormasDaGuarda();

  // The note of the demo order as a case starts from: new ('A', never sent), issued as 901, or sent
  // with its reply lost; in the row's window, which reads it again as it opens on a note.
  enum class TEstado { Nova, Emitida, Perdida };
  TFrmPrincipal* Nota(TEstado estado) {
    if (cod == 0) {
      // The row's window, on the note it makes of the order.
      janela = abrir("O", 2);
      cod = janela->CodNotaServico;
      janela->DM()->SalvarNota();
    }
    const QString xml = folder() + QStringLiteral("/XML");
    QDir(xml).removeRecursively();
    switch (estado) {
      case TEstado::Nova:
        exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = 'A', NR_NOT = 0, NR_PRT_NOT = NULL, DH_ENV_NOT = NULL, "
             "TX_LST_ERR_AVS = NULL, DH_CAN = NULL, CD_VER_NOT = NULL WHERE CD_NOT = ?",
             {cod});
        break;
      case TEstado::Perdida:
        exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = 'A', NR_NOT = 0, NR_PRT_NOT = NULL, "
             "DH_ENV_NOT = CURRENT_TIMESTAMP, TX_LST_ERR_AVS = NULL, DH_CAN = NULL, CD_VER_NOT = NULL "
             "WHERE CD_NOT = ?",
             {cod});
        break;
      case TEstado::Emitida:
        exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_SIT_NOT = 'E', NR_NOT = 901, NR_PRT_NOT = 'P42', DH_ENV_NOT = NULL, "
             "TX_LST_ERR_AVS = NULL, DH_EMI = CURRENT_TIMESTAMP, DH_CAN = NULL, CD_VER_NOT = 'CV901', "
             "CD_VER_CAN = 'CV901', CD_CHV_CAN = '43112223330001810001000000901000000901', CD_CAN = '1', "
             "TX_MOT_CAN = 'Erro de digitação', TX_EML_TOM_CAN = 'tomador@example.com', CD_SRV_CAN = ? "
             "WHERE CD_NOT = ?",
             {QString::fromStdString(Linha().CodServCancelamento.empty() ? "1401" : Linha().CodServCancelamento), cod});
        break;
    }
    return Janela();
  }
  // The row's window on the note as it now stands in the database: opened once, read again after,
  // waiting for the platform's replies as long as the case says. (The row's parameters, provider
  // and issuer are set before its window opens and never change after, as in a user's window that
  // stays open from one command to the next: the note alone is read again.)
  TFrmPrincipal* Janela() {
    if (janela) {
      janela->ReabrirNota(false);
      janela->SetEsperaResposta(esperaResposta);
    } else {
      janela = abrir("O", 2);
    }
    EXPECT_EQ(janela->CodNotaServico, cod);
    return janela.get();
  }

  // What the note shows after a case: its status and number, and its list of messages.
  std::string Estado() {
    return nota("COALESCE(TP_SIT_NOT, '') || ' ' || COALESCE(NR_NOT, '')", cod).toStdString();
  }
  std::string Porque() {
    std::string pedidos;
    for (const auto& p : servidor.Requests()) pedidos += " " + p.path;
    return (nota("TX_LST_ERR_AVS", cod) + QStringLiteral("\n") + mensagens.join('\n')).toStdString() +
           "\nrequests:" + pedidos;
  }

  // The emission of the new note with the emission's reply `documento` (and the batch query's
  // `lote`, where the platform answers with a protocol); the state it ends in.
  // (A platform whose batch query names its NFS-e by access key only answers the query by key with
  // `porChave`.)
  std::string Emitir(const std::string& documento, const std::string& lote, const std::string& porRps,
                     const std::string& porChave = {}) {
    return EmitirNa(Nota(TEstado::Nova), documento, lote, porRps, porChave);
  }
  // The same in the window as it stands, on the note as it stands.
  std::string EmitirNa(TFrmPrincipal* w, const std::string& documento, const std::string& lote, const std::string& porRps,
                       const std::string& porChave) {
    Responder(RespostasDaEmissao(documento, lote, porRps, porChave));
    rodar(*w, [&] { w->BtnEmitirClick(); });
    // A platform that takes the RPS and numbers it later: the next "Emitir", in the same window as
    // the user clicks it, asks it for the number.
    if (nota("TP_SIT_NOT", cod) == "A" && PodeSerPerguntada()) rodar(*w, [&] { w->BtnEmitirClick(); });
    return Estado();
  }
  // The row's replies to an emission: the emission's own `documento`, the batch's situation, the batch
  // query's `lote`, the query by RPS's `porRps`, the query by key's and the number the platform gives
  // next.
  std::vector<std::pair<TRespostaDe, std::string>> RespostasDaEmissao(const std::string& documento, const std::string& lote,
                                                                      const std::string& porRps,
                                                                      const std::string& porChave) const {
    return {{Emissao(), Recebido(documento)}, {Outra(TOperacaoLinha::Situacao), Outra(TOperacaoLinha::Situacao).documento},
            {Outra(TOperacaoLinha::Lote), lote}, {Consulta(), porRps},
            {PelaChave() ? Outra(TOperacaoLinha::Chave) : TRespostaDe{}, porChave},
            {Numerada() ? Outra(TOperacaoLinha::Faixa) : TRespostaDe{}, proximo}};
  }
  std::string PorRps(const std::string& documento) {
    auto w = Nota(TEstado::Perdida);
    Responder({{Consulta(), documento}});
    rodar(*w, [&] { w->BtnEmitirClick(); });
    return Estado();
  }
  std::string Cancelar(const std::string& documento) {
    auto w = Nota(TEstado::Emitida);
    Responder({{DaOperacao(Linha().Cancelamento, Linha().RespostaCancelamento), documento}});
    rodar(*w, [&] { w->BtnCancelarClick(); });
    return Estado();
  }
  // The print of the issued note without its file: what the program opened (the PDF of the note
  // its query confirmed, else the link or nothing). A platform whose query takes a second request
  // (the note's document) gets the row's reply to it.
  bool ImprimiuANota(const std::string& documento, bool esperado) {
    auto w = Nota(TEstado::Emitida);
    exec("UPDATE NOTAS_FISCAIS_SERVICO SET TX_LNK_NOT = NULL WHERE CD_NOT = ?", {cod});
    w = Janela();
    const TRespostaDe seguinte = Seguinte(TOperacaoLinha::Numero);
    Responder({{Outra(TOperacaoLinha::Numero), documento}, {seguinte, seguinte.documento}});
    const TImpressao r = imprimir(*w, esperado ? 1 : 0);
    mensagens = r.mensagens + r.abertos;
    // The print-out is written before it is handed to the desktop.
    return !QDir(folder() + QStringLiteral("/DANFSe")).entryList({QStringLiteral("*-nfse.pdf")}, QDir::Files).isEmpty() ||
           (r.abertos.size() == 1 && r.abertos[0].endsWith(QStringLiteral("-nfse.pdf")));
  }
  TRespostaDe Consulta() const { return DaOperacao(Linha().Consulta, Linha().RespostaConsulta); }
  // Whether the issuer numbers the notes it sends, with the number the platform's range query gives
  // next (the row's NFS-e number).
  bool Numerada() const { return !Linha().NumeroNFSe.empty(); }
  // The emission's requests that carry `numero` as a value of their own (every one, for no number).
  size_t EmissoesCom(const std::string& numero) {
    const std::regex valor("(^|[^0-9])" + numero + "([^0-9]|$)");
    size_t n = 0;
    for (const auto& p : servidor.Requests())
      if (p.path == Emissao().caminho && std::regex_search(p.body, valor)) ++n;
    return n;
  }
  // Whether the platform can be asked for the number of an RPS it took (by the RPS, or its batch).
  bool PodeSerPerguntada() const { return !Consulta().Vazia() || !Outra(TOperacaoLinha::Lote).Vazia(); }
  // Whether the batch query of a platform that answers with a protocol names its NFS-e by access key
  // only (it reads no number), the number then coming from the query by key.
  bool PelaChave() const {
    const auto lote = Linha().Operacoes.find(TOperacaoLinha::Lote);
    if (!Linha().Resposta.Assincrona || lote == Linha().Operacoes.end() || Outra(TOperacaoLinha::Chave).Vazia())
      return false;
    for (const auto& [campo, valor] : lote->second.Leitura)
      if (campo == "NumeroNota" || campo == "Nota") return false;
    return true;
  }

  // The cancellation's reply with the platform's not-found beside its success marker: its alert list
  // where the platform has one, else the operation's error form (the emission's where the row gives
  // none) with its messages saying the note was not found. Empty where neither can be put there.
  // (`texto`: how the platform words it; `codigo`, where given, the code of its alert.)
  std::string NaoLocalizadaAoLado(const std::string& doc, const std::string& texto = "NFS-e não localizada",
                                  const std::string& codigo = {}) const {
    const TLinhaEsperada& l = Linha();
    if (const auto a = kNaoLocalizadaEmAlerta.find(l.Plataforma); a != kNaoLocalizadaEmAlerta.end()) {
      std::string alerta = a->second;
      fiscal::ReplaceAll(alerta, "NFS-e não localizada", texto);
      if (!codigo.empty()) alerta = std::regex_replace(alerta, std::regex(R"(>(?:E160|1304)<)"), ">" + codigo + "<");
      const size_t fim = doc.rfind("</");
      return fim == std::string::npos ? std::string() : doc.substr(0, fim) + alerta + doc.substr(fim);
    }
    auto naoLocalizada = [&](std::string erros) {
      for (const std::string& m : {std::string("Lote inválido"), std::string("Alíquota inválida"), l.Resposta.DescricaoE172})
        if (!m.empty()) fiscal::ReplaceAll(erros, m, texto);
      return erros;
    };
    return esperados::ErrosDaOperacaoAoLado(doc, naoLocalizada(l.RespostaCancelamento.Erros), naoLocalizada(l.Resposta.Erros));
  }

  // The batch query's reply in the platform's error form: the operation's own, else the emission's under
  // the root of the batch query's reply.
  std::string ErrosDoLote() const {
    const TLinhaEsperada& l = Linha();
    const auto o = l.Operacoes.find(TOperacaoLinha::Lote);
    return o != l.Operacoes.end() && !o->second.Resposta.Erros.empty()
               ? o->second.Resposta.Erros
               : NaRaizDe(l.Resposta.Erros, Outra(TOperacaoLinha::Lote).documento);
  }
  // The batch query's reply with the platform's error for a batch not processed yet: its error form
  // saying so.
  std::string NaoProcessado() const {
    const TLinhaEsperada& l = Linha();
    std::string erros = ErrosDoLote();
    for (const std::string& m : {std::string("Lote inválido"), std::string("Alíquota inválida"), l.Resposta.DescricaoE172})
      if (!m.empty()) fiscal::ReplaceAll(erros, m, "Esse RPS não foi enviado para a nossa base de dados");
    for (const std::string& c : l.Resposta.CodigosErro)
      if (!c.empty()) fiscal::ReplaceAll(erros, ">" + c + "<", ">E4<");
    // (An error form that states the batch processed with errors states it not processed yet; one that
    // states the batch refused in a code of its own, Infisc's situation 200, states none.)
    erros = std::regex_replace(erros, std::regex(R"(<(?:\w+:)?sit>\s*200\s*</(?:\w+:)?sit>)"), "");
    return std::regex_replace(erros, std::regex(R"((<(?:\w+:)?(?:[Ss]tatus|Situacao\w*)>)\s*3\s*<)"), "$012<");
  }

  // The batch query's reply refusing the received batch's RPS, as the platform states it: its error form
  // (as the not-processed error's) with the platform's own messages, each naming RPS 1 where the form
  // has a place for an RPS (the ABRASF IdentificacaoRps); Siat's names it already (its ChaveRPS).
  std::string RecusaDoLote() const { return NomeandoORps(ErrosDoLote()); }
  // The batch situation's reply with the row's situation (a batch processed) made the batch's refusal
  // (processed with errors) or a batch not processed yet, in the platform's codes, where its batches are
  // asked for their situation; the row's own reply where the platform's codes are not known here.
  enum class TSituacaoLote { Recusado, NaoProcessado };
  std::string SituacaoDoLote(TSituacaoLote como) const {
    // Per platform: its situation's element, the row's code, and its codes of a refused batch and of one
    // not processed yet.
    struct TCodigos {
      std::string elemento, processado, recusado, naoProcessado;
    };
    static const std::map<std::string, TCodigos> codigos = {{"EL", {"situacaoLoteRps", "4", "2", "1"}},
                                                            {"ISSBarueri", {"SituacaoArq", "1", "2", "-2"}},
                                                            {"Conam", {"PrtXSts", "5", "3", "1"}},
                                                            {"Equiplano", {"stLote", "3", "2", "1"}}};
    const auto c = codigos.find(Linha().Plataforma);
    const TCodigos k = c != codigos.end() ? c->second : TCodigos{"Situacao", "4", "3", "2"};
    std::string d = Outra(TOperacaoLinha::Situacao).documento;
    fiscal::ReplaceAll(d, "<" + k.elemento + ">" + k.processado + "<",
                       "<" + k.elemento + ">" + (como == TSituacaoLote::Recusado ? k.recusado : k.naoProcessado) + "<");
    return d;
  }
  // Whether the question that marks the note refused was put to the user.
  bool PerguntouRecusa() const {
    for (const auto& c : caixas)
      if (c.text.contains(QStringLiteral("Marcar a nota como rejeitada?"))) return true;
    return false;
  }
  // The emission of the new note (its reply `emissao`: the batch received), the batch's situation and its
  // query answering with the platform's refusal; the question whether the note is refused, where the
  // program asks it, answered `sim`. The state it ends in.
  std::string EmitirRecusado(const std::string& emissao, bool sim) {
    auto w = Nota(TEstado::Nova);
    Responder({{Emissao(), Recebido(emissao)}, {Outra(TOperacaoLinha::Situacao), SituacaoDoLote(TSituacaoLote::Recusado)},
               {Outra(TOperacaoLinha::Lote), RecusaDoLote()}});
    const auto antes = resposta;
    resposta = [sim](const QString& pergunta) {
      return !pergunta.contains(QStringLiteral("Marcar a nota como rejeitada?")) || sim ? QMessageBox::Yes : QMessageBox::No;
    };
    rodar(*w, [&] { w->BtnEmitirClick(); });
    resposta = antes;
    return Estado();
  }
  // The next "Emitir" of the note as it stands (refused, corrected), the platform's replies as given: the
  // state it ends in.
  std::string EmitirOutraVez(const std::string& lote, const std::string& porRps, const std::string& porChave) {
    return EmitirNa(Janela(), Linha().Resposta.Sucesso, lote, porRps, porChave);
  }
  // The emission's requests carrying `texto` anywhere.
  size_t EmissoesComTexto(const std::string& texto) {
    size_t n = 0;
    for (const auto& p : servidor.Requests())
      if (p.path == Emissao().caminho && p.body.find(texto) != std::string::npos) ++n;
    return n;
  }
  // The emission's requests carrying `valor` as a value of an element or member (escaped or not; a
  // number with leading zeros too), not inside a digest, a signature or another Base64 text.
  size_t EmissoesComValor(const std::string& valor) {
    const std::regex r(R"((>|&gt;|"|:)\s*0*)" + valor + R"(\s*(<|&lt;|"|,|\}))");
    size_t n = 0;
    for (const auto& p : servidor.Requests())
      if (p.path == Emissao().caminho && std::regex_search(p.body, r)) ++n;
    return n;
  }

  // The emission of the new note once, the batch query answering `lote` (what the stand-in sends as it
  // stands); the state it ends in, which must be waiting on the batch's protocol.
  // (`emissao`: the emission's reply, the row's where empty.)
  // (`situacao`: the batch situation's reply, the row's where empty.)
  std::string EmitirComLote(const fiscal::testkit::CannedReply& lote, const std::string& emissao = {},
                            const std::string& situacao = {}) {
    auto w = Nota(TEstado::Nova);
    Responder({{Emissao(), Recebido(emissao.empty() ? Linha().Resposta.Sucesso : emissao)},
               {Outra(TOperacaoLinha::Situacao), situacao.empty() ? Outra(TOperacaoLinha::Situacao).documento : situacao}});
    servidor.SetReplies(Outra(TOperacaoLinha::Lote).caminho, {lote});
    rodar(*w, [&] { w->BtnEmitirClick(); });
    return Estado();
  }
  // The next "Emitir" of a note waiting on its batch, the platform's replies as given: the state it ends in.
  std::string EmitirDeNovo() {
    Responder({{Outra(TOperacaoLinha::Situacao), Outra(TOperacaoLinha::Situacao).documento},
               {Outra(TOperacaoLinha::Lote), Outra(TOperacaoLinha::Lote).documento},
               {Consulta(), Consulta().documento},
               {PelaChave() ? Outra(TOperacaoLinha::Chave) : TRespostaDe{}, Outra(TOperacaoLinha::Chave).documento}});
    auto w = Janela();
    rodar(*w, [&] { w->BtnEmitirClick(); });
    return Estado();
  }
  // The next "Emitir" of a note the platform's answer left in doubt, the platform's replies as given and the
  // questions before sending again or marking the note refused answered "Não": the state it ends in.
  std::string EmitirEmDuvida() {
    const auto antes = resposta;
    resposta = [](const QString& p) {
      return p.contains(QStringLiteral("novamente?")) || p.contains(QStringLiteral("Marcar a nota como rejeitada?"))
                 ? QMessageBox::No
                 : QMessageBox::Yes;
    };
    Responder(RespostasDaEmissao(Linha().Resposta.Sucesso, Outra(TOperacaoLinha::Lote).documento, Consulta().documento,
                                 PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string()));
    auto w = Janela();
    rodar(*w, [&] { w->BtnEmitirClick(); });
    resposta = antes;
    return Estado();
  }
  // The reply of the batch query as the stand-in sends it (the row's wrapper around `documento`).
  fiscal::testkit::CannedReply RespostaDoLote(const std::string& documento, int atraso = 0) const {
    const TRespostaDe r = Outra(TOperacaoLinha::Lote);
    fiscal::testkit::CannedReply c = adaptadortest::Resposta(adaptadortest::Embrulhar(r.modelo, documento), 200, r.contentType);
    c.delayMs = atraso;
    return c;
  }

  // ---- the platform's word beside the NFS-e it gave or the batch it received ----

  // The platform's messages each naming RPS 1 where its error form has a place for an RPS: the ABRASF
  // IdentificacaoRps in each message, the ChaveRPS of an `Erro` (ISSDSF, Siat, ISSSaoPaulo). Unchanged
  // where the form has no such place.
  std::string NomeandoORps(const std::string& erros) const {
    const std::string d = std::regex_replace(
        erros, std::regex(R"((<((?:\w+:)?)MensagemRetorno(?:Lote)?(?:\s[^>]*)?>))"),
        "$01<$2IdentificacaoRps><$2Numero>1</$2Numero><$2Serie>" + Serie() + "</$2Serie><$2Tipo>1</$2Tipo></$2IdentificacaoRps>");
    return std::regex_replace(d, std::regex(R"((<((?:\w+:)?)Erro(?:\s[^>]*)?>))"),
                              "$01<$2ChaveRPS><$2SerieRPS>" + Serie() + "</$2SerieRPS><$2NumeroRPS>1</$2NumeroRPS></$2ChaveRPS>");
  }
  // The platform's error reply beside its reply `doc` that names the NFS-e: where the platform answers
  // with a list of items of the reply's own kind (RLZ's `nota`, each with its code), its error items
  // after the reply's; else its messages put into the reply (MensagensAoLado), or, where the reply's
  // root is not one element as written (IPM's page after its data), what the error root holds put first
  // into the reply's root (as the confirmation rule's test puts it, esperados::ErrosAoLado).
  static std::string AoLadoDaNota(const std::string& doc, const std::string& erros) {
    const auto raizes = [](const std::string& d) {
      std::vector<std::string> r;
      for (const TElementoXml& x : ElementosXml(d))
        if (x.pai < 0) r.push_back(x.nome);
      return r;
    };
    if (!EhJsonGuarda(doc) && !EhJsonGuarda(erros)) {
      const auto daNota = raizes(doc), dosErros = raizes(erros);
      if (daNota.size() == 1 && dosErros.size() > 1 &&
          std::all_of(dosErros.begin(), dosErros.end(), [&](const std::string& r) { return r == daNota[0]; }))
        return doc + erros;
      const auto elementos = ElementosXml(doc);
      if (daNota.size() == 1 && elementos.front().fim == std::string::npos)
        if (const std::string d = esperados::ErrosAoLado(doc, erros); !d.empty()) return d;
    }
    return MensagensAoLado(doc, erros);
  }
  // The platform's messages naming no RPS (what names one taken out).
  static std::string SemRps(const std::string& erros) {
    return std::regex_replace(erros, std::regex(R"(<((?:\w+:)?)(ChaveRPS|IdentificacaoRps)(?:\s[^>]*)?>[\s\S]*?</\1\2>)"), "");
  }
  // A reply's own success marker made "false" (unchanged where it has none).
  static std::string SucessoFalso(const std::string& doc) {
    const std::string d = std::regex_replace(doc, std::regex(R"((<(?:\w+:)?[Ss]ucesso(?:\s[^>]*)?>)\s*(?:true|TRUE|True|1)\s*<)"),
                                             "$01false<");
    return std::regex_replace(d, std::regex(R"re(("[Ss]ucesso"\s*:\s*)true)re"), "$01false");
  }
  // The emission of the new note, clicked once, the platform's replies as given: the state it ends in.
  std::string EmitirUmaVez(const std::string& documento, const std::string& lote, const std::string& porRps,
                           const std::string& porChave) {
    auto w = Nota(TEstado::Nova);
    Responder(RespostasDaEmissao(documento, lote, porRps, porChave));
    rodar(*w, [&] { w->BtnEmitirClick(); });
    return Estado();
  }
  // Whether the message window or the note's list shows the platform's messages of its error form.
  bool Mostrou(const QString& onde) const {
    const TLinhaEsperada& l = Linha();
    std::vector<std::string> textos = l.Resposta.CodigosErro;
    textos.push_back(l.Resposta.DescricaoE172);
    for (const std::string& m : textos)
      if (!m.empty() && onde.contains(QString::fromStdString(m))) return true;
    return false;
  }
  // Whether the user was asked before the RPS went again.
  bool PerguntouReenvio() const {
    for (const auto& c : caixas)
      if (c.text.contains(QStringLiteral("novamente?"))) return true;
    return false;
  }
  // The emission's requests, less the query by RPS's where it shares their address.
  size_t ReenviosDoRps() {
    const size_t n = EmissoesCom("");
    const size_t consulta = Consulta().caminho == Emissao().caminho ? Consulta().pedidos : 0u;
    return n > consulta ? n - consulta : 0u;
  }

  void TearDown() override {
    janela.reset();
    JanelaTaxslip::TearDown();
  }

  int cod = 0;
  std::unique_ptr<TFrmPrincipal> janela;
  // The NFS-e documents kept by the lost reply's query by RPS with the row's replies as written.
  std::optional<QStringList> notasDoRps;
  // The row's cases look at the note, its requests and messages, not at the screen, which the window
  // tests look at.
  pk::qttest::NoPainting semPintura;
  // What the platform's range query answers where the issuer numbers its notes: the row's number next.
  std::string proximo = Numerada() ? TrocarProximo(Outra(TOperacaoLinha::Faixa).documento, Linha().NumeroNFSe) : "";
  static std::string TrocarProximo(std::string d, const std::string& por) {
    fiscal::ReplaceAll(d, "902", por);
    return d;
  }
};

// The spoiled forms of a reply that names NFS-e 901 (those its form allows): the number 0 or empty,
// and another RPS (a reply for the RPS sent or asked for) or another note (a reply for note 901).
std::vector<std::pair<std::string, std::string>> Estragadas(const std::string& doc, bool rps) {
  std::vector<std::pair<std::string, std::string>> r;
  if (doc.find("901") != std::string::npos) {
    r.push_back({"number 0", TrocarNumero(doc, "0")});
    r.push_back({"number empty", TrocarNumero(doc, "")});
    if (!rps) r.push_back({"another note", TrocarNumero(doc, "902")});
  }
  if (rps)
    if (std::string d = TrocarRps(doc, "7"); d != doc) r.push_back({"another RPS", d});
  return r;
}

TEST_P(NotaDaPlataforma, FollowsTheNoteToItsEndWithTheRowsReplies) {
  const TLinhaEsperada& l = Linha();
  ConfereFormasDaGuarda();
  const bool assincrona = l.Resposta.Assincrona;
  const std::string lote = Outra(TOperacaoLinha::Lote).documento;
  const std::string porRps = Consulta().documento;
  const std::string emitida = "E 901";
  // A platform that takes the RPS without numbering it, and can be asked for the number neither by the
  // RPS nor by its batch, leaves the note waiting, saying so (the user looks the number up at the city).
  const bool aguarda = l.Resposta.SoSituacao && !PodeSerPerguntada();
  const std::string fimDaEmissao = aguarda ? "A 0" : emitida;

  // The emission with the row's replies, as sent and as real services also write them.
  const std::string porChave = PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string();
  EXPECT_EQ(Emitir(l.Resposta.Sucesso, lote, porRps, porChave), fimDaEmissao) << Porque();
  if (Numerada()) {
    // The note goes with the number the platform gave it; with none given (0), nothing is sent.
    EXPECT_EQ(EmissoesCom(l.NumeroNFSe), 1u) << Porque();
    const std::string dado = proximo;
    proximo = TrocarProximo(Outra(TOperacaoLinha::Faixa).documento, "0");
    EXPECT_NE(Emitir(l.Resposta.Sucesso, lote, porRps).substr(0, 1), "E") << Porque();
    EXPECT_EQ(EmissoesCom(""), 0u) << Porque();
    proximo = dado;
  }
  if (aguarda) {
    EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QString::fromUtf8(kRecebidoSemNumero))) << Porque();
  }
  EXPECT_EQ(Emitir(ComoServicosEscrevem(l.Resposta.Sucesso), ComoServicosEscrevem(lote), ComoServicosEscrevem(porRps),
                   ComoServicosEscrevem(porChave)),
            fimDaEmissao)
      << Porque();
  // Spoiled where the number comes from (the batch query of a platform that answers with a
  // protocol, else the emission's reply itself; both where the emission's reply of a received batch
  // already names the NFS-e, which numbers the note on its own).
  const bool emissaoNumera = l.Resposta.Sucesso.find("901") != std::string::npos;
  std::map<std::string, std::string> emissaoEstragada;
  for (const auto& [nome, doc] : Estragadas(l.Resposta.Sucesso, true)) emissaoEstragada[nome] = doc;
  for (const auto& [nome, doc] : Estragadas(!porChave.empty()               ? porChave
                                            : assincrona && !lote.empty() ? lote
                                            : l.Resposta.SoSituacao       ? porRps
                                                                          : l.Resposta.Sucesso,
                                            true)) {
    SCOPED_TRACE("emission, " + nome);
    if (assincrona && !lote.empty() && emissaoNumera && !emissaoEstragada.count(nome)) continue;
    const std::string fim =
        !porChave.empty()             ? Emitir(l.Resposta.Sucesso, lote, porRps, doc)
        : assincrona && !lote.empty() ? Emitir(emissaoNumera ? emissaoEstragada[nome] : l.Resposta.Sucesso, doc, doc)
        : l.Resposta.SoSituacao     ? Emitir(l.Resposta.Sucesso, lote, doc)
                                    : Emitir(doc, doc, doc);
    EXPECT_NE(fim.substr(0, 1), "E") << Porque();
  }

  // Our note listed after another RPS's, in each reply of the emission that lists notes: the same end.
  {
    const TAposOutra e = AposOutraNota(l.Resposta.Sucesso, true), lo = AposOutraNota(lote, true),
                     r = AposOutraNota(porRps, false), c = AposOutraNota(porChave, false);
    const auto ou = [](const TAposOutra& a, const std::string& d) { return a.documento.empty() ? d : a.documento; };
    if (!e.documento.empty() || !lo.documento.empty() || !r.documento.empty() || !c.documento.empty()) {
      SCOPED_TRACE("emission, our note after another RPS's");
      EXPECT_EQ(Emitir(ou(e, l.Resposta.Sucesso), ou(lo, lote), ou(r, porRps), ou(c, porChave)), fimDaEmissao) << Porque();
    } else {
      const TAposOutra& fonte = !porChave.empty()             ? c
                                : assincrona && !lote.empty() ? lo
                                : l.Resposta.SoSituacao       ? r
                                                              : e;
      RecordProperty("our note after another's not sent", fonte.porque);
    }
  }

  // A received batch waits on its protocol, still marked as sent, whatever its query answers: the
  // platform's error for a batch not processed yet, no answer in time, an empty body. The next
  // "Emitir" asks for the batch and takes its number; the RPS is not sent again.
  // (Where the emission's reply of a received batch names the NFS-e, that reply without it: the batch
  // received, its note to come.)
  const TAposOutra recebidoSemNota =
      emissaoNumera ? ComOutraNota(l.Resposta.Sucesso, true, [](const std::string&) { return std::string(); }, TLugar::EmVez)
                    : TAposOutra{l.Resposta.Sucesso, {}};
  if (assincrona && !lote.empty() && !recebidoSemNota.documento.empty() &&
      Outra(TOperacaoLinha::Lote).pedidos == 1) {
    fiscal::testkit::CannedReply vazio = RespostaDoLote("");
    vazio.body.clear();
    const std::pair<const char*, fiscal::testkit::CannedReply> respostas[] = {
        {"the platform's not-processed error", RespostaDoLote(NaoProcessado())},
        {"no answer in time", RespostaDoLote(lote, 1500)},
        {"an empty body", vazio}};
    for (const auto& [nome, resposta] : respostas) {
      SCOPED_TRACE(std::string("received batch, its query answering ") + nome);
      // (The late reply is waited for 300 ms, as in the window tests: the command's other requests,
      // answered at once by the stand-in, have room on a loaded machine; the row idles for it.)
      esperaResposta = resposta.delayMs > 0 ? 300 : 5000;
      const std::string fim = EmitirComLote(resposta, recebidoSemNota.documento);
      esperaResposta = 5000;
      // (A platform whose error names the RPS it is about, Siat's, refuses our RPS with it, whatever
      // its words.)
      if (std::string(nome) == "the platform's not-processed error" &&
          std::regex_search(NaoProcessado(), std::regex(R"(<(?:\w+:)?(?:ChaveRPS|IdentificacaoRps)[\s>])"))) {
        EXPECT_EQ(fim, "R 0") << Porque();
        EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
        continue;
      }
      EXPECT_EQ(fim, "A 0") << Porque();
      EXPECT_FALSE(nota("NR_PRT_NOT", cod).isEmpty()) << Porque();
      EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
      // (Where the error form states the batch not processed yet in the platform's own situation, no
      // one is asked whether the platform refused it.)
      if (std::string(nome) == "the platform's not-processed error" &&
          std::regex_search(NaoProcessado(), std::regex(R"(<(?:\w+:)?(?:[Ss]tatus|Situacao\w*)>\s*2\s*<)"))) {
        EXPECT_FALSE(PerguntouRecusa()) << Porque();
      }
    }
    // The platform's own situation saying the batch is not processed yet, its batch query answering with
    // its error: the note waits on its protocol, and the user is not asked whether it was refused.
    if (const std::string situacao = SituacaoDoLote(TSituacaoLote::NaoProcessado);
        situacao != Outra(TOperacaoLinha::Situacao).documento) {
      SCOPED_TRACE("received batch, its situation not processed yet and its query the platform's error");
      EXPECT_EQ(EmitirComLote(RespostaDoLote(ErrosDoLote()), recebidoSemNota.documento, situacao), "A 0") << Porque();
      EXPECT_FALSE(PerguntouRecusa()) << Porque();
      EXPECT_FALSE(nota("NR_PRT_NOT", cod).isEmpty()) << Porque();
    }
    // (Each answer leaves the note in that same state: the next "Emitir" is followed once.)
    {
      SCOPED_TRACE("received batch, the next \"Emitir\"");
      EXPECT_EQ(EmitirDeNovo(), emitida) << Porque();
      if (Emissao().caminho != Outra(TOperacaoLinha::Lote).caminho) {
        // (A query by key on the emission's address is the only request there.)
        const TRespostaDe chave = Outra(TOperacaoLinha::Chave);
        EXPECT_EQ(EmissoesCom(""), PelaChave() && chave.caminho == Emissao().caminho ? chave.pedidos : 0u) << Porque();
      }
    }
    // The question answered "Sim" where the platform's answer may mean no more than a batch not processed
    // yet: the note refused and open to correction, still marked as sent; where the platform issued the
    // NFS-e meanwhile, the next "Emitir" finds it by the RPS and records it: no second NFS-e.
    {
      SCOPED_TRACE("received batch, not processed yet, the user's \"Sim\", then the NFS-e issued meanwhile");
      const auto antes = resposta;
      resposta = [](const QString&) { return QMessageBox::Yes; };
      const std::string fim = EmitirComLote(RespostaDoLote(NaoProcessado()), recebidoSemNota.documento);
      resposta = antes;
      if (PerguntouRecusa()) {
        EXPECT_EQ(fim, "R 0") << Porque();
        EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
        if (!Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty()) {
          Responder({{Consulta(), porRps}});
          auto w = Janela();
          rodar(*w, [&] { w->BtnEmitirClick(); });
          EXPECT_EQ(Estado(), emitida) << Porque();
          EXPECT_EQ(EmissoesCom(""), Consulta().caminho == Emissao().caminho ? Consulta().pedidos : 0u) << Porque();
        }
      }
    }
    // The platform's own refusal of the batch's RPS reaches the note: refused (the user asked only
    // where the platform's refusal names no RPS of the batch and no situation), no longer marked as sent,
    // and the next "Emitir", after correction, sends it.
    {
      SCOPED_TRACE("received batch, the platform's refusal");
      const bool doUsuario = kRecusaSemRps.count(l.Plataforma) > 0;
      EXPECT_EQ(EmitirRecusado(recebidoSemNota.documento, doUsuario), "R 0") << Porque();
      // (The user's word keeps the send mark: the platform is asked for the RPS, or the user, before it
      // goes again.)
      EXPECT_EQ(nota("DH_ENV_NOT", cod).isEmpty(), !doUsuario) << Porque();
      EXPECT_EQ(EmitirOutraVez(lote, porRps, porChave), emitida) << Porque();
      EXPECT_GE(EmissoesCom(""), 1u) << Porque();
    }
  } else if (assincrona) {
    RecordProperty("received batch's query not spoiled",
                   lote.empty()                               ? "the row has no batch query"
                   : recebidoSemNota.documento.empty()        ? "the emission's reply numbers the note: " + recebidoSemNota.porque
                                                              : "the batch query takes more than one request");
  }
  // A receipt with the platform's messages beside its protocol (naming no RPS: one that names ours is its
  // refusal, below): the platform holds the batch, which is asked and numbers the note; the window shows
  // the messages.
  if (assincrona && !lote.empty()) {
    if (const std::string d = MensagensAoLado(recebidoSemNota.documento, SemRps(l.Resposta.Erros)); !d.empty()) {
      SCOPED_TRACE("emission, a receipt with messages beside its protocol");
      EXPECT_EQ(Emitir(d, lote, porRps, porChave), fimDaEmissao) << Porque();
      EXPECT_TRUE(Mostrou(mensagens.join('\n'))) << Porque();
    } else {
      RecordProperty("receipt with messages not sent", recebidoSemNota.documento.empty()
                                                           ? "the emission's reply numbers the note: " + recebidoSemNota.porque
                                                           : "the platform's error form cannot be put beside its receipt");
    }
  }

  // The platform's message items of a code without text beside the NFS-e it issued, where its replies
  // carry such items: the note issued, the codes said.
  if (kCodigoSemTextoAoLadoDaNota.count(l.Plataforma)) {
    SCOPED_TRACE("emission, codes without text beside the NFS-e issued");
    std::string semTexto = l.Resposta.Erros;
    for (const std::string& m : {std::string("Lote inválido"), std::string("Alíquota inválida"), l.Resposta.DescricaoE172})
      if (!m.empty()) fiscal::ReplaceAll(semTexto, m, "");
    const std::string d = MensagensAoLado(l.Resposta.Sucesso, semTexto);
    ASSERT_FALSE(d.empty()) << "the platform's message list cannot be put beside its success";
    EXPECT_EQ(Emitir(d, lote, porRps, porChave), fimDaEmissao) << Porque();
    EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("E172"))) << Porque();
    EXPECT_FALSE(nota("DH_EMI", cod).isEmpty()) << Porque();
  }

  // A platform that takes the RPS and can be asked for neither it nor its batch: its emission reply
  // itself spoiled (another RPS) is no receipt of ours.
  if (l.Resposta.SoSituacao && !PodeSerPerguntada())
    for (const auto& [nome, doc] : Estragadas(l.Resposta.Sucesso, true)) {
      SCOPED_TRACE("emission without a query, " + nome);
      EXPECT_EQ(Emitir(doc, lote, porRps).substr(0, 1), "R") << Porque();
    }

  // Two NFS-e for our RPS, one the platform cancelled or substituted, in either order: the live one
  // numbers the note; the dead one alone never does. Our RPS number in another series or of another
  // type, beside ours (either order) or alone, is another RPS's.
  {
    const std::string& fonte = !porChave.empty()             ? porChave
                               : assincrona && !lote.empty() ? lote
                               : l.Resposta.SoSituacao       ? porRps
                                                             : l.Resposta.Sucesso;
    const auto emitirCom = [&](const std::function<TAposOutra(const std::string&, bool)>& variar) -> std::string {
      const TAposOutra v = variar(fonte, true);
      if (v.documento.empty()) return "(" + v.porque + ")";
      if (!porChave.empty()) return Emitir(l.Resposta.Sucesso, lote, porRps, v.documento);
      if (assincrona && !lote.empty()) {
        // (Where the received batch's reply names the NFS-e itself, that reply varied the same way.)
        const TAposOutra e = emissaoNumera ? variar(l.Resposta.Sucesso, true) : TAposOutra{l.Resposta.Sucesso, {}};
        if (e.documento.empty()) return "(" + e.porque + ")";
        return Emitir(e.documento, v.documento, v.documento);
      }
      if (l.Resposta.SoSituacao) return Emitir(l.Resposta.Sucesso, lote, v.documento);
      return Emitir(v.documento, v.documento, v.documento);
    };
    const std::string serie = Serie();
    // (Each variation where it tells: the dead NFS-e in both orders and alone, the others in one order
    // each and alone; in the lost reply's query, one order or alone.)
    struct TVariacao {
      const char* nome;
      std::function<std::string(const std::string&)> outra;
      std::vector<TLugar> naEmissao, naConsulta;
    };
    const TVariacao variacoes[] = {
        {"cancelled", [](const std::string& n) { return NotaMorta(n, false); },
         {TLugar::Antes, TLugar::Depois, TLugar::EmVez}, {TLugar::Antes, TLugar::EmVez}},
        {"substituted", [](const std::string& n) { return NotaMorta(n, true); }, {TLugar::Depois, TLugar::EmVez},
         {TLugar::Depois}},
        {"another series", [&](const std::string& n) { return OutraSerie(n, serie); }, {TLugar::Antes, TLugar::EmVez},
         {TLugar::Antes}},
        // (Alone, as "02": a code of digits is its number, type 2 as "2" is.)
        {"another type", [](const std::string& n) { return OutroTipo(n); }, {TLugar::Depois}, {}},
        {"another type written 02", [](const std::string& n) { return OutroTipo(n, "02"); }, {TLugar::EmVez},
         {TLugar::EmVez}},
    };
    for (const auto& v : variacoes) {
      std::string naoEnviadas;  // the places the variation could not be sent, and why
      for (const TLugar lugar : v.naEmissao) {
        const std::string onde = lugar == TLugar::Antes ? "before ours" : lugar == TLugar::Depois ? "after ours" : "alone";
        SCOPED_TRACE(std::string("emission, our RPS's NFS-e ") + v.nome + ", " + onde);
        const std::string fim = emitirCom([&](const std::string& d, bool lote) { return ComOutraNota(d, lote, v.outra, lugar); });
        if (fim.rfind("(", 0) == 0) {
          naoEnviadas += (naoEnviadas.empty() ? "" : "; ") + onde + " " + fim;
          continue;
        }
        if (lugar == TLugar::EmVez) {
          EXPECT_NE(fim.substr(0, 1), "E") << Porque();
          // (What differs is said: the other RPS's type.)
          if (std::string(v.nome).find("type") != std::string::npos) {
            EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("tipo 2"))) << Porque();
          }
        } else {
          EXPECT_EQ(fim, fimDaEmissao) << Porque();
        }
      }
      if (!naoEnviadas.empty()) RecordProperty(std::string("emission, NFS-e ") + v.nome + " not sent", naoEnviadas);
      // The same in the lost reply's query by RPS.
      if (Consulta().Vazia() || !l.CodigoVerificacaoConsulta.empty()) continue;
      for (const TLugar lugar : v.naConsulta) {
        SCOPED_TRACE(std::string("query by RPS, our RPS's NFS-e ") + v.nome +
                     (lugar == TLugar::EmVez ? ", alone" : lugar == TLugar::Antes ? ", before ours" : ", after ours"));
        const TAposOutra d = ComOutraNota(porRps, false, v.outra, lugar);
        if (d.documento.empty()) continue;
        if (lugar == TLugar::EmVez) {
          EXPECT_NE(PorRps(d.documento).substr(0, 1), "E") << Porque();
        } else {
          EXPECT_EQ(PorRps(d.documento), emitida) << Porque();
        }
      }
    }
    // Our NFS-e listed as the substitute of the other listed for our RPS (that one before ours; in the
    // query by RPS, before ours and after it, which readers took wrongly each): the substituted one is
    // dead, ours numbers the note.
    const auto substituta = [](TLugar lugar) {
      return [lugar](const std::string& d, bool lote) {
        const std::string sub = Substituta(d);
        return sub == d ? TAposOutra{{}, "the reply has no ABRASF note element"} : ComOutraNota(sub, lote, Substituida, lugar);
      };
    };
    {
      SCOPED_TRACE("emission, our NFS-e listed after the one it substitutes");
      const std::string fim = emitirCom(substituta(TLugar::Antes));
      if (fim.rfind("(", 0) == 0) {
        RecordProperty("emission, substitute not sent", fim);
      } else {
        EXPECT_EQ(fim, fimDaEmissao) << Porque();
      }
    }
    if (!Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty())
      for (const TLugar lugar : {TLugar::Antes, TLugar::Depois})
        if (const TAposOutra d = substituta(lugar)(porRps, false); !d.documento.empty()) {
          SCOPED_TRACE(std::string("query by RPS, our NFS-e listed ") + (lugar == TLugar::Antes ? "after" : "before") +
                       " the one it substitutes");
          EXPECT_EQ(PorRps(d.documento), emitida) << Porque();
        }
  }

  // The lost reply: the query by RPS finds the note issued (where the platform keys that query by the
  // note's verification code, a lost reply never gave it: the program asks the user instead).
  if (!l.CodigoVerificacaoConsulta.empty())
    RecordProperty("lost reply not asked", "the platform's query by RPS wants the note's verification code");
  else if (!Consulta().Vazia()) {
    EXPECT_EQ(PorRps(porRps), emitida) << Porque();
    // (The documents it kept, which the same query with its replies prefixed otherwise keeps too.)
    if (Estado() == emitida) notasDoRps = NotasGuardadas(folder());
    // (Found at the platform, no RPS is made.)
    EXPECT_FALSE(mensagens.contains(QStringLiteral("Gerando RPS..."))) << Porque();
    EXPECT_EQ(PorRps(ComoServicosEscrevem(porRps)), emitida) << Porque();
    for (const auto& [nome, doc] : Estragadas(porRps, true)) {
      SCOPED_TRACE("query by RPS, " + nome);
      // (Another RPS's note, our RPS sent again on the user's word: the RPS leaves alone, ours, with
      // nothing of that note.)
      const bool alheia = nome == "another RPS";
      EXPECT_NE(PorRps(alheia ? NotaDeOutroRps(porRps, Serie()) : doc).substr(0, 1), "E") << Porque();
      if (!alheia) continue;
      // (The question says what the platform answered in one sentence: a text ending in a period ends it once.)
      for (const auto& c : caixas) EXPECT_FALSE(c.text.contains(QStringLiteral(".. Verifique"))) << c.text.toStdString();
      EXPECT_GE(EmissoesCom(""), 1u) << Porque();
      EXPECT_EQ(EmissoesComValor("7734"), 0u) << Porque();
      EXPECT_EQ(EmissoesComValor("ZZ9"), 0u) << Porque();
    }
  }

  // The print's query by number confirms the note asked for, and only it.
  // (A platform whose query wants the period beside the number is not asked by the print, which
  // knows the number alone.)
  if (const TRespostaDe numero = Outra(TOperacaoLinha::Numero); !numero.Vazia() && !l.CompletarConsulta) {
    EXPECT_TRUE(ImprimiuANota(numero.documento, true)) << Porque();
    // (Where the query takes a second request, its reply stays the note's document: the note named in
    // the first is another, and that is enough to print nothing.)
    EXPECT_FALSE(ImprimiuANota(TrocarNumero(numero.documento, "902"), false)) << "the print of another note";
  }

  // The cancellation: cancelled only where the reply names the note cancelled.
  const esperados::TRespostaOperacao& canc = l.RespostaCancelamento;
  if (!l.Cancelamento.Url.empty() && !canc.Documento.empty()) {
    EXPECT_EQ(Cancelar(canc.Documento), "C 901") << Porque();
    EXPECT_FALSE(mensagens.contains(QStringLiteral("Gerando RPS..."))) << Porque();
    // (A link in the platform's success form is no message of its to show.)
    for (const QString& m : mensagens) EXPECT_FALSE(m.contains(QStringLiteral("://"))) << Porque();
    // As services also write it (also a reply that names no note: its link's scheme in capitals).
    EXPECT_EQ(Cancelar(ComoServicosEscrevem(canc.Documento)), "C 901") << Porque();
    // A code without text beside the success marker is a message all the same: never cancelled.
    const bool comCodigo = kNaoLocalizadaEmAlerta.count(l.Plataforma) > 0 ||
                           std::any_of(l.Resposta.CodigosErro.begin(), l.Resposta.CodigosErro.end(),
                                       [](const std::string& c) { return !c.empty(); });
    if (const std::string d = comCodigo ? NaoLocalizadaAoLado(canc.Documento, "", "E79") : std::string(); !d.empty()) {
      SCOPED_TRACE("cancellation, a code without text beside success");
      EXPECT_NE(Cancelar(d).substr(0, 1), "C") << Porque();
    }
    if (canc.SemNota.empty() && canc.SemNumero.empty()) {
      for (const auto& [nome, doc] : Estragadas(canc.Documento, false)) {
        SCOPED_TRACE("cancellation, " + nome);
        EXPECT_NE(Cancelar(doc).substr(0, 1), "C") << Porque();
      }
    } else {
      RecordProperty("cancellation not spoiled", canc.SemNota + canc.SemNumero);
    }
    // The platform's not-found beside its success marker, however worded, and a bare code in its own
    // alert form: never cancelled.
    for (const char* texto : {"NFS-e não localizada", "A NFS-e informada não foi encontrada", "NFS-e não foi localizada"}) {
      if (const std::string d = NaoLocalizadaAoLado(canc.Documento, texto); !d.empty()) {
        SCOPED_TRACE(std::string("cancellation, beside success: ") + texto);
        EXPECT_NE(Cancelar(d).substr(0, 1), "C") << Porque();
      } else {
        RecordProperty("cancellation's not-found not sent", "the platform's error form cannot be put beside its reply");
        break;
      }
    }
    if (kNaoLocalizadaEmAlerta.count(l.Plataforma)) {
      SCOPED_TRACE("cancellation, a bare code in the platform's alert form beside success");
      EXPECT_NE(Cancelar(NaoLocalizadaAoLado(canc.Documento, "Numero da NFS-e invalido", "E78")).substr(0, 1), "C")
          << Porque();
    }
  }

  // The platform's word that the note was cancelled already, in place of the notes its success lists
  // (ISSDSF's alert 1301): cancelled, and what it said shown.
  if (const size_t p = canc.Documento.find("<NotasCanceladas>"); p != std::string::npos && !l.Cancelamento.Url.empty()) {
    SCOPED_TRACE("cancellation, the note cancelled already");
    const size_t f = canc.Documento.find("</NotasCanceladas>", p);
    const std::string d = canc.Documento.substr(0, p) +
                          "<NotasCanceladas></NotasCanceladas><Alertas><Alerta><Codigo>1301</Codigo><Descricao>NFSe ja "
                          "cancelada.</Descricao></Alerta></Alertas>" +
                          canc.Documento.substr(f + std::string("</NotasCanceladas>").size());
    EXPECT_EQ(Cancelar(d), "C 901") << Porque();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("NFSe ja cancelada."))) << Porque();
  }

  SegueComOutroPrefixo(fimDaEmissao);
  SegueComODocumentoNoTexto(fimDaEmissao);
  SegueSemLerAResposta();

  // A note made while the company issued on the national standard (its service item the national code)
  // goes, once the company moved here, with the item as this platform's list writes it.
  if (l.Plataforma == "CTA") {
    SCOPED_TRACE("a note made under the national standard");
    exec("UPDATE NOTAS_FISCAIS_SERVICO SET TP_PRO = 'proPadraoNacional', CD_ITM_LST_SRV = '140101' WHERE CD_NOT = ?", {cod});
    EXPECT_EQ(Emitir(l.Resposta.Sucesso, lote, porRps), fimDaEmissao) << Porque();
    EXPECT_EQ(EmissoesComTexto("<ItemListaServico>14.01</ItemListaServico>"), 1u) << Porque();
  }

  // ---- the platform's word beside the NFS-e it gave or the batch it received ----

  // A synchronous reply that gives the note's NFS-e beside the platform's errors: the platform may hold
  // the NFS-e or have refused the RPS. The note is neither issued nor refused, stays marked as sent, and
  // the window says what the platform answered; the next "Emitir" asks the platform for the RPS (its
  // query answering the NFS-e, which numbers the note) or, where it cannot be asked, the user: nothing
  // leaves unasked.
  if (!assincrona && emissaoNumera) {
    if (const std::string d = AoLadoDaNota(l.Resposta.Sucesso, l.Resposta.Erros); d.empty()) {
      RecordProperty("NFS-e beside errors not sent", "the platform's error form cannot be put beside its reply");
    } else {
      SCOPED_TRACE("emission, the NFS-e beside the platform's errors");
      RecordProperty("NFS-e beside errors", "sent");
      EXPECT_EQ(EmitirUmaVez(d, lote, porRps, porChave), "A 0") << Porque();
      EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
      EXPECT_TRUE(Mostrou(mensagens.join('\n'))) << Porque();
      EXPECT_TRUE(Mostrou(nota("TX_LST_ERR_AVS", cod))) << Porque();
      // (The question before sending again answered "Não".)
      const bool pelaConsulta = !Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty();
      EXPECT_EQ(EmitirEmDuvida(), pelaConsulta ? emitida : "A 0") << Porque();
      EXPECT_EQ(ReenviosDoRps(), 0u) << Porque();
      if (!pelaConsulta) {
        EXPECT_TRUE(PerguntouReenvio()) << Porque();
      }
    }
  }

  // The platform's own refusal of a batch it answers with a number (its protocol, or the batch's number
  // echoed): its success marker false beside its messages, or its messages naming our RPS. Refused, no
  // longer marked as sent, the messages in the note, and the batch not asked.
  if (assincrona && !recebidoSemNota.documento.empty()) {
    const std::string errosSemRps = SemRps(l.Resposta.Erros);
    const std::pair<const char*, std::string> recusas[] = {
        {"its success marker false", SucessoFalso(MensagensAoLado(recebidoSemNota.documento, errosSemRps))},
        {"its messages naming our RPS", kRecepcaoSemRps.count(l.Plataforma)
                                            ? std::string()
                                            : MensagensAoLado(recebidoSemNota.documento, NomeandoORps(errosSemRps))}};
    for (const auto& [nome, d] : recusas) {
      if (d.empty() || d == MensagensAoLado(recebidoSemNota.documento, errosSemRps)) {
        RecordProperty(std::string("refused reception not sent, ") + nome,
                       kRecepcaoSemRps.count(l.Plataforma) && d.empty()
                           ? "the platform's messages beside a reception name no RPS"
                       : d.empty() ? "the platform's error form cannot be put beside its receipt"
                                   : "the platform's receipt or error form has no place for it");
        continue;
      }
      SCOPED_TRACE(std::string("emission, a receipt refused by ") + nome);
      RecordProperty(std::string("refused reception, ") + nome, "sent");
      EXPECT_EQ(EmitirUmaVez(d, lote, porRps, porChave), "R 0") << Porque();
      EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
      EXPECT_TRUE(Mostrou(nota("TX_LST_ERR_AVS", cod))) << Porque();
      if (Outra(TOperacaoLinha::Lote).caminho != Emissao().caminho) {
        for (const auto& p : servidor.Requests()) EXPECT_NE(p.path, Outra(TOperacaoLinha::Lote).caminho) << Porque();
      }
    }
  }

  // The lost reply's query by RPS answered with our RPS's NFS-e of another provider (its CNPJ or
  // municipal registration): no note of the company's.
  if (!Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty()) {
    if (const std::string d = esperados::OutroPrestador(porRps); d == porRps) {
      RecordProperty("another provider's NFS-e not sent", "the query's reply names no provider");
    } else {
      SCOPED_TRACE("query by RPS, our RPS's NFS-e of another provider");
      RecordProperty("another provider's NFS-e", "sent");
      EXPECT_NE(PorRps(d).substr(0, 1), "E") << Porque();
    }
  }
}

// A reply `doc` with the platform's error reply `erros` beside its elements, as a service that answers
// with both writes it: where both have one root of one name, the errors' content first in that root;
// where the errors are a run of message elements of no reply root (the platform answers runs of
// elements in its wrapper), that run before the reply; else as `aoLado` puts them.
std::string NotaEErros(const std::string& doc, const std::string& erros,
                       const std::function<std::string(const std::string&, const std::string&)>& aoLado) {
  if (!EhJsonGuarda(doc) && !EhJsonGuarda(erros)) {
    const auto raizes = [](const std::string& x) {
      std::vector<TElementoXml> r;
      for (const TElementoXml& e : ElementosXml(x))
        if (e.pai < 0) r.push_back(e);
      return r;
    };
    const auto rd = raizes(doc), re = raizes(erros);
    const auto conteudo = [](const std::string& x, const TElementoXml& r) {
      const size_t a = x.find('>', r.inicio) + 1, b = x.rfind("</", r.fim);
      return std::make_pair(a, b);
    };
    if (rd.size() == 1 && re.size() == 1 && rd[0].nome == re[0].nome && rd[0].fim != std::string::npos &&
        re[0].fim != std::string::npos && doc[doc.find('>', rd[0].inicio) - 1] != '/' &&
        erros[erros.find('>', re[0].inicio) - 1] != '/') {
      const auto [da, db] = conteudo(doc, rd[0]);
      const auto [ea, eb] = conteudo(erros, re[0]);
      return doc.substr(0, da) + erros.substr(ea, eb - ea) + doc.substr(da);
    }
    static const std::regex mensagens(R"(lista|mensage|message|erro|alerta|inconsist)", std::regex::icase);
    if (!re.empty() && std::all_of(re.begin(), re.end(), [](const TElementoXml& x) {
          return x.fim != std::string::npos && std::regex_search(x.nome, mensagens);
        }))
      return erros + doc;
  }
  return aoLado(doc, erros);
}

// The "Mensagens do webservice" a text gives (empty: none).
QString MensagensDoWebservice(const QString& texto) {
  const qsizetype p = texto.indexOf(QStringLiteral("Mensagens do webservice:"));
  return p < 0 ? QString() : texto.mid(p);
}

// The other provider a text names for an NFS-e of another provider (X220), each such text.
std::vector<std::string> OutrosPrestadores(const QString& texto) {
  static const std::regex x220(R"(de outro prestador \(([^)]*)\))");
  std::vector<std::string> r;
  const std::string t = texto.toStdString();
  for (auto it = std::sregex_iterator(t.begin(), t.end(), x220); it != std::sregex_iterator(); ++it) r.push_back((*it)[1]);
  return r;
}

// The other provider each X220 text names is named by what differs from the company alone, never by the
// company's own CNPJ or registration.
void NomeiaSoOQueDifere(const QString& texto) {
  for (const std::string& quem : OutrosPrestadores(texto)) {
    EXPECT_EQ(quem.find("11222333000181"), std::string::npos) << quem;
    EXPECT_EQ(quem.find("11.222.333/0001-81"), std::string::npos) << quem;
    EXPECT_FALSE(std::regex_search(quem, std::regex(R"(inscrição municipal 0*12345678\b)"))) << quem;
  }
}

// ---- every reader: our NFS-e beside the platform's errors, another provider's NFS-e ----
//
// Wherever a reply names our RPS's NFS-e beside the platform's errors (the batch query of a received
// batch, each error naming our RPS where the platform's error form has a place for one), the note is
// neither issued nor refused, stays marked as sent, and the window shows the platform's messages and the
// NFS-e; the next "Emitir" asks the platform for the RPS, or the user, before anything leaves again.
// Wherever the note's number comes from, the reply naming another provider numbers nothing. And a
// receipt's messages beside its protocol stay with the note while its batch query goes unanswered.
TEST_P(NotaDaPlataforma, KeepsThePlatformsWordInEveryReader) {
  const TLinhaEsperada& l = Linha();
  // The batch query's own error form where the row gives one, else the emission's as the platform writes
  // it (its messages then put beside the batch's reply as they stand, not under the reply's root).
  const auto ErrosDaConsultaDoLote = [&] {
    const auto o = l.Operacoes.find(TOperacaoLinha::Lote);
    return o != l.Operacoes.end() && !o->second.Resposta.Erros.empty() ? o->second.Resposta.Erros : l.Resposta.Erros;
  };
  const bool assincrona = l.Resposta.Assincrona;
  const std::string lote = Outra(TOperacaoLinha::Lote).documento;
  const std::string porRps = Consulta().documento;
  const std::string porChave = PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string();
  const std::string emitida = "E 901";
  const bool emissaoNumera = l.Resposta.Sucesso.find("901") != std::string::npos;
  // (Where the emission's reply of a received batch names the NFS-e, that reply without it.)
  const TAposOutra recebidoSemNota =
      emissaoNumera ? ComOutraNota(l.Resposta.Sucesso, true, [](const std::string&) { return std::string(); }, TLugar::EmVez)
                    : TAposOutra{l.Resposta.Sucesso, {}};
  const bool pelaConsulta = !Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty();

  // The batch query answering our NFS-e beside the platform's errors naming our RPS.
  if (!assincrona || lote.empty()) {
    RecordProperty("batch query's NFS-e beside errors not sent", "the row has no batch query");
  } else if (recebidoSemNota.documento.empty()) {
    RecordProperty("batch query's NFS-e beside errors not sent",
                   "the emission's reply numbers the note: " + recebidoSemNota.porque);
  } else if (const std::string d = [&] {
               // (Else the batch query's error form under its reply's root, as the other cases put it.)
               const std::string a = NotaEErros(lote, NomeandoORps(ErrosDaConsultaDoLote()), AoLadoDaNota);
               return a.empty() ? NotaEErros(lote, RecusaDoLote(), AoLadoDaNota) : a;
             }();
             d.empty()) {
    RecordProperty("batch query's NFS-e beside errors not sent", "the platform's error form cannot be put beside its reply");
  } else {
    SCOPED_TRACE("batch query, our NFS-e beside the platform's errors naming our RPS");
    RecordProperty("batch query's NFS-e beside errors", "sent");
    EXPECT_EQ(EmitirUmaVez(recebidoSemNota.documento, d, porRps, porChave), "A 0") << Porque();
    EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
    EXPECT_TRUE(Mostrou(mensagens.join('\n'))) << Porque();
    EXPECT_TRUE(Mostrou(nota("TX_LST_ERR_AVS", cod))) << Porque();
    EXPECT_TRUE(std::regex_search(mensagens.join('\n').toStdString(), std::regex("NFS-e 0*901 "))) << Porque();
    // The next "Emitir", the question before sending again answered "Não".
    EXPECT_EQ(EmitirEmDuvida(), pelaConsulta ? emitida : "A 0") << Porque();
    EXPECT_EQ(ReenviosDoRps(), 0u) << Porque();
    if (!pelaConsulta) {
      EXPECT_TRUE(PerguntouReenvio()) << Porque();
    }
  }

  // Every reply the note's number comes from naming another provider (its CNPJ or municipal
  // registration): the note is not issued.
  {
    const std::string& fonte = !porChave.empty()             ? porChave
                               : assincrona && !lote.empty() ? lote
                               : l.Resposta.SoSituacao       ? porRps
                                                             : l.Resposta.Sucesso;
    const std::string outro = esperados::OutroPrestador(fonte);
    const std::string emissaoOutro = esperados::OutroPrestador(l.Resposta.Sucesso);
    if (outro == fonte && (!emissaoNumera || emissaoOutro == l.Resposta.Sucesso)) {
      RecordProperty("emission, another provider's NFS-e not sent", "the reply names no provider");
    } else {
      SCOPED_TRACE("emission, our RPS's NFS-e of another provider");
      RecordProperty("emission, another provider's NFS-e", "sent");
      const std::string fim = !porChave.empty()             ? Emitir(l.Resposta.Sucesso, lote, porRps, outro)
                              : assincrona && !lote.empty() ? Emitir(emissaoNumera ? emissaoOutro : l.Resposta.Sucesso, outro, outro)
                              : l.Resposta.SoSituacao       ? Emitir(l.Resposta.Sucesso, lote, outro)
                                                            : Emitir(outro, outro, outro);
      EXPECT_NE(fim.substr(0, 1), "E") << Porque();
      // The other provider is named by what differs from the company, never by the company's own CNPJ or
      // registration; a note brought by the query by key is said so, not as a batch not processed yet.
      const QString dito = mensagens.join('\n') + QStringLiteral("\n") + nota("TX_LST_ERR_AVS", cod);
      NomeiaSoOQueDifere(dito);
      if (!porChave.empty()) {
        EXPECT_FALSE(OutrosPrestadores(dito).empty()) << Porque();
        EXPECT_FALSE(mensagens.join('\n').contains(QStringLiteral("ainda não processado"))) << Porque();
      }
    }
    // A batch query that names its NFS-e by access key alone, the key naming another provider's CNPJ:
    // that key's note is not ours, whatever its query then brings.
    if (!porChave.empty()) {
      std::string chaveDeOutro = lote;
      fiscal::ReplaceAll(chaveDeOutro, "11222333000181", "99888777000166");
      if (chaveDeOutro == lote) {
        RecordProperty("batch query, another provider's key not sent", "the key names no CNPJ");
      } else {
        SCOPED_TRACE("batch query, the access key of another provider");
        RecordProperty("batch query, another provider's key", "sent");
        EXPECT_NE(Emitir(l.Resposta.Sucesso, chaveDeOutro, porRps, porChave).substr(0, 1), "E") << Porque();
      }
    }
    // The print's query by number: another provider's note 901 is not ours to print.
    if (const TRespostaDe numero = Outra(TOperacaoLinha::Numero); !numero.Vazia() && !l.CompletarConsulta) {
      if (const std::string d = esperados::OutroPrestador(numero.documento); d == numero.documento) {
        RecordProperty("print, another provider's NFS-e not sent", "the reply names no provider");
      } else {
        SCOPED_TRACE("print, the query by number naming another provider");
        RecordProperty("print, another provider's NFS-e", "sent");
        EXPECT_FALSE(ImprimiuANota(d, false)) << Porque();
      }
    }
  }

  // A receipt with the platform's messages beside its protocol (naming no RPS), its batch query
  // unanswered: the note waits on its protocol with the messages in its list and in the window; the next
  // "Emitir", unanswered again, keeps them; once the batch is answered, the note is issued.
  if (assincrona && !lote.empty() && !recebidoSemNota.documento.empty() && Outra(TOperacaoLinha::Lote).pedidos == 1) {
    if (const std::string d = MensagensAoLado(recebidoSemNota.documento, SemRps(l.Resposta.Erros)); d.empty()) {
      RecordProperty("receipt's messages unanswered not sent", "the platform's error form cannot be put beside its receipt");
    } else {
      SCOPED_TRACE("emission, a receipt with messages beside its protocol, its batch query unanswered");
      RecordProperty("receipt's messages unanswered", "sent");
      fiscal::testkit::CannedReply vazio = RespostaDoLote("");
      vazio.body.clear();
      EXPECT_EQ(EmitirComLote(vazio, d), "A 0") << Porque();
      EXPECT_FALSE(nota("NR_PRT_NOT", cod).isEmpty()) << Porque();
      EXPECT_TRUE(Mostrou(mensagens.join('\n'))) << Porque();
      EXPECT_TRUE(Mostrou(nota("TX_LST_ERR_AVS", cod))) << Porque();
      Responder({{Outra(TOperacaoLinha::Situacao), Outra(TOperacaoLinha::Situacao).documento}});
      servidor.SetReplies(Outra(TOperacaoLinha::Lote).caminho, {vazio});
      auto w = Janela();
      rodar(*w, [&] { w->BtnEmitirClick(); });
      EXPECT_EQ(Estado(), "A 0") << Porque();
      EXPECT_TRUE(Mostrou(nota("TX_LST_ERR_AVS", cod))) << Porque();
      EXPECT_TRUE(Mostrou(mensagens.join('\n'))) << Porque();
      // (What it says as the web service's is the platform's alone, not the program's of the earlier query.)
      EXPECT_FALSE(MensagensDoWebservice(mensagens.join('\n')).contains(QRegularExpression(QStringLiteral("\"Cód\\.\": X\\d{3};"))))
          << Porque();
      EXPECT_EQ(EmitirDeNovo(), emitida) << Porque();
    }
  }
}

// ---- a text of the reply given in CDATA ----
//
// A service may write any text of its reply in CDATA, which holds "&", "<" and quotes as they are: the
// note's verification code so given is stored as its characters, once (what reads as an entity or as
// escaped markup in it too), and the reply around it read, also with the section between line breaks and
// blanks as a service indents it; an error text so given is said as written, its blanks beside "<" and
// ">" kept.

// The codes given in CDATA, each with what surrounds its section in the element.
struct TCodigoEmCdata {
  std::string codigo, volta;
};
const TCodigoEmCdata kCodigosEmCdata[] = {
    {"CV&<>\"'901", ""}, {"CV&amp;901", ""}, {"CV&lt;b&gt;901", ""}, {"CV&amp;901", "\r\n    "}};
const std::string kErroEmCdata = "Valor < 10 & \"5\" > 2";
// The platforms whose clean-up reads "&amp;amp;" in their escaped replies as the letter "e", as they write
// it: a code holding "&amp;" reaches them no other way.
const std::set<std::string> kLetraEEscapada = {"NFSeBrasil"};

// The reply with every element whose text is the verification code CV901 giving `texto` in CDATA, the
// section between `volta` (JSON, or a reply that names no such code: unchanged).
std::string TextoEmCdata(const std::string& doc, const std::string& antes, const std::string& texto,
                         const std::string& volta = {}) {
  if (EhJsonGuarda(doc)) return doc;
  static const std::regex especial(R"([.^$|()\[\]{}*+?\\])");
  const std::string literal = std::regex_replace(antes, especial, R"(\$&)");
  const std::string cdata = volta + fiscal::WrapInCdata(texto) + volta;
  return std::regex_replace(doc, std::regex(R"((<(?:\w+:)?[\w.-]+(?:\s[^<>]*[^/<>])?>)\s*)" + literal + R"(\s*(</))"),
                            "$01" + std::regex_replace(cdata, std::regex(R"(\$)"), "$$$$") + "$2");
}

TEST_P(NotaDaPlataforma, ReadsATextInCdataOnce) {
  const TLinhaEsperada& l = Linha();
  const std::string lote = Outra(TOperacaoLinha::Lote).documento;
  const std::string porRps = Consulta().documento;
  const std::string porChave = PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string();
  const auto codigo = [&] { return nota("CD_VER_NOT", cod).toStdString(); };
  const bool aguarda = l.Resposta.SoSituacao && !PodeSerPerguntada();
  if (kLetraEEscapada.count(l.Plataforma))
    RecordProperty("code holding &amp; in CDATA not sent", "the platform writes the letter e as &amp;amp; in its replies");

  // The emission, every reply of it with the code in CDATA: issued, the code stored as given.
  if (aguarda) {
    RecordProperty("code in CDATA, emission not sent", "the platform numbers no note when it takes the RPS");
  } else if (const std::string& fonte = !porChave.empty()                            ? porChave
                                       : l.Resposta.Assincrona && !lote.empty()       ? lote
                                       : l.Resposta.SoSituacao                        ? porRps
                                                                                      : l.Resposta.Sucesso;
             TextoEmCdata(fonte, "CV901", "x") == fonte) {
    RecordProperty("code in CDATA, emission not sent", "the reply that numbers the note gives no verification code CV901");
  } else {
    SCOPED_TRACE("emission, the verification code in CDATA");
    ASSERT_EQ(Emitir(l.Resposta.Sucesso, lote, porRps, porChave), "E 901") << Porque();
    if (codigo() != "CV901") {
      RecordProperty("code in CDATA, emission not sent", "the note keeps no code CV901 of the row's replies: " + codigo());
    } else {
      for (const auto& [dado, volta] : kCodigosEmCdata) {
        if (kLetraEEscapada.count(l.Plataforma) && dado.find("&amp;") != std::string::npos) continue;
        SCOPED_TRACE("the code " + dado + (volta.empty() ? "" : ", its section between line breaks"));
        const auto emCdata = [&](const std::string& d) { return TextoEmCdata(d, "CV901", dado, volta); };
        EXPECT_EQ(Emitir(emCdata(l.Resposta.Sucesso), emCdata(lote), emCdata(porRps), emCdata(porChave)), "E 901") << Porque();
        EXPECT_EQ(codigo(), dado) << Porque();
      }
    }
  }

  // The lost reply's query by RPS with the code in CDATA: issued, the code stored as given.
  if (Consulta().Vazia() || !l.CodigoVerificacaoConsulta.empty()) {
    RecordProperty("code in CDATA, query by RPS not sent", "the platform is not asked by RPS for a lost reply");
  } else if (TextoEmCdata(porRps, "CV901", "x") == porRps) {
    RecordProperty("code in CDATA, query by RPS not sent", "the query's reply gives no verification code CV901");
  } else {
    SCOPED_TRACE("query by RPS, the verification code in CDATA");
    ASSERT_EQ(PorRps(porRps), "E 901") << Porque();
    if (codigo() != "CV901") {
      RecordProperty("code in CDATA, query by RPS not sent", "the note keeps no code CV901 of the query: " + codigo());
    } else {
      for (const auto& [dado, volta] : kCodigosEmCdata) {
        if (kLetraEEscapada.count(l.Plataforma) && dado.find("&amp;") != std::string::npos) continue;
        SCOPED_TRACE("the code " + dado + (volta.empty() ? "" : ", its section between line breaks"));
        EXPECT_EQ(PorRps(TextoEmCdata(porRps, "CV901", dado, volta)), "E 901") << Porque();
        EXPECT_EQ(codigo(), dado) << Porque();
      }
    }
  }

  // The platform's error text in CDATA: refused, the text said as written.
  std::string erros = l.Resposta.Erros;
  for (const std::string& m : {std::string("Lote inválido"), std::string("Alíquota inválida"), l.Resposta.DescricaoE172})
    if (!m.empty()) erros = TextoEmCdata(erros, m, kErroEmCdata);
  if (erros == l.Resposta.Erros) {
    RecordProperty("error text in CDATA not sent", "the platform's error form has no text of its own to give so");
  } else {
    SCOPED_TRACE("emission, the platform's error text in CDATA");
    EXPECT_EQ(EmitirUmaVez(erros, lote, porRps, porChave), "R 0") << Porque();
    EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QString::fromStdString(kErroEmCdata))) << Porque();
  }
}

// ---- the cancellation's reply naming another provider ----
//
// A cancellation's reply that names another provider than the company (its CNPJ another, plain or
// formatted, a CPF in its place, another municipal registration) cancels no note of the company's: the
// note stays issued and the window says whose note the reply named. The reply naming the company with
// its CNPJ formatted, as some platforms write it, cancels the note.

TEST_P(NotaDaPlataforma, CancelsOnlyTheCompanysNote) {
  const TLinhaEsperada& l = Linha();
  const esperados::TRespostaOperacao& canc = l.RespostaCancelamento;
  if (l.Cancelamento.Url.empty() || canc.Documento.empty()) {
    RecordProperty("cancellation of another provider not sent", "the row has no cancellation");
    return;
  }
  const auto outros = esperados::OutrosPrestadores(canc.Documento);
  if (outros.empty()) RecordProperty("cancellation of another provider not sent", "the reply names no provider");
  RecordProperty("cancellation of another provider", static_cast<int>(outros.size()));
  for (const auto& [nome, d] : outros) {
    SCOPED_TRACE("cancellation naming " + nome);
    EXPECT_EQ(Cancelar(d), "E 901") << Porque();
    EXPECT_TRUE(nota("DH_CAN", cod).isEmpty()) << Porque();
    EXPECT_TRUE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("outro prestador"))) << Porque();
    NomeiaSoOQueDifere(nota("TX_LST_ERR_AVS", cod));
  }
  if (const std::string d = esperados::PrestadorFormatado(canc.Documento); d != canc.Documento) {
    SCOPED_TRACE("cancellation naming the company by its CNPJ formatted");
    EXPECT_EQ(Cancelar(d), "C 901") << Porque();
  }
}

// ---- the row's replies written with prefixes no list knows ----
//
// A prefix is the writer's choice: SOAP stacks write ns2: to ns9:, tns:, a:, s: and change them on
// upgrade. The stand-in answers with the row's own replies, each element of a default namespace written
// with the prefix "zq9" (declared where the default was, for the same namespace) and the prefixes a
// reader might know by name ("ns2", "tc", "nfse" and the like) renamed: the note ends as with the replies
// unprefixed, and another RPS's note is never ours.

// The prefixes a reply's text was once cleaned of by name.
bool PrefixoConhecido(const std::string& p) {
  static const std::set<std::string> conhecidos = {"ns1", "ns2", "ns3", "ns4", "ns5", "tc", "ii", "p1", "nfse", "m"};
  return conhecidos.count(p) > 0;
}

// An XML text with its default namespaces made the prefix "zq9" and the known prefixes renamed ("ns2"
// becomes "zqns2"), nothing else changed (text, CDATA, comments, escaped documents as they stand). A
// JSON text is left as it stands.
std::string ComOutroPrefixo(const std::string& d) {
  if (EhJsonGuarda(d) || d.find('<') == std::string::npos) return d;
  static const std::regex atributo(R"re((\s+)([^\s=/>]+)(\s*=\s*)("[^"]*"|'[^']*'))re");
  const auto renomear = [](const std::string& nome, bool padrao) {
    const size_t c = nome.find(':');
    if (c == std::string::npos) return padrao ? "zq9:" + nome : nome;
    const std::string p = nome.substr(0, c);
    return PrefixoConhecido(p) ? "zq" + nome : nome;
  };
  std::string r;
  r.reserve(d.size() + d.size() / 4);
  // Per open element: its name as written now, and whether a default namespace is in scope in it.
  std::vector<std::pair<std::string, bool>> abertos;
  size_t p = 0;
  for (size_t a; (a = d.find('<', p)) != std::string::npos;) {
    r.append(d, p, a - p);
    const char* fecho = d.compare(a, 4, "<!--") == 0        ? "-->"
                        : d.compare(a, 9, "<![CDATA[") == 0 ? "]]>"
                        : d.compare(a, 2, "<?") == 0 || d.compare(a, 2, "<!") == 0 ? ">"
                                                                                   : nullptr;
    const size_t f = d.find(fecho ? fecho : ">", a);
    if (f == std::string::npos) return d;
    const size_t fim = f + (fecho ? std::strlen(fecho) : 1);
    const std::string tag = d.substr(a, fim - a);
    p = fim;
    if (fecho) {
      r += tag;
      continue;
    }
    if (tag[1] == '/') {
      if (abertos.empty()) return d;
      r += "</" + abertos.back().first + ">";
      abertos.pop_back();
      continue;
    }
    const size_t fimNome = tag.find_first_of(" \t\r\n/>", 1);
    const std::string nome = tag.substr(1, fimNome - 1);
    const bool vazio = tag[tag.size() - 2] == '/';
    std::string resto = tag.substr(fimNome, tag.size() - fimNome - (vazio ? 2 : 1));
    bool padrao = !abertos.empty() && abertos.back().second;
    std::string atributos;
    std::smatch m;
    for (std::string s = resto; std::regex_search(s, m, atributo); s = m.suffix()) {
      std::string nomeAtributo = m[2].str();
      const std::string valor = m[4].str();
      if (nomeAtributo == "xmlns") {
        padrao = valor.size() > 2;
        if (padrao) nomeAtributo = "xmlns:zq9";
      } else if (nomeAtributo.rfind("xmlns:", 0) == 0) {
        if (PrefixoConhecido(nomeAtributo.substr(6))) nomeAtributo = "xmlns:zq" + nomeAtributo.substr(6);
      } else {
        nomeAtributo = renomear(nomeAtributo, false);
      }
      atributos += m[1].str() + nomeAtributo + m[3].str() + valor;
    }
    const std::string novo = renomear(nome, padrao);
    r += "<" + novo + atributos + (vazio ? "/>" : ">");
    if (!vazio) abertos.emplace_back(novo, padrao);
  }
  r.append(d, p, std::string::npos);
  return abertos.empty() ? r : d;
}

// Whether a reply's text reads as a document: JSON, or XML elements (a run of them, as some platforms
// answer inside their wrapper; declarations and prefixes the wrapper gives aside).
bool LegivelGuarda(const std::string& d) {
  if (EhJsonGuarda(d)) return !nlohmann::ordered_json::parse(d, nullptr, false).is_discarded();
  std::string x = std::regex_replace(d, std::regex(R"(<\?xml[^>]*\?>)"), "");
  x = std::regex_replace(x, std::regex(R"((</?)[\w.-]+:)"), "$1");
  x = std::regex_replace(x, std::regex(R"(\sxmlns(:[\w.-]+)?\s*=\s*("[^"]*"|'[^']*'))"), "");
  x = std::regex_replace(x, std::regex(R"(\s[\w.-]+:([\w.-]+\s*=))"), " $1");
  fiscal::TFiscalXmlDocument doc;
  try {
    doc.LoadFromXml("<r>" + x + "</r>");
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void NotaDaPlataforma::ConfereFormasDaGuarda() {
  const TLinhaEsperada& l = Linha();
  const std::string lote = Outra(TOperacaoLinha::Lote).documento;
  // The batch query's error forms (the platform's not-processed error, its refusal of our RPS) read as
  // the row's own replies do: else the cases that name them try a reply no reader reads.
  if (!lote.empty() && l.Resposta.Assincrona && LegivelGuarda(lote) && LegivelGuarda(l.Resposta.Erros)) {
    EXPECT_TRUE(LegivelGuarda(ErrosDoLote())) << ErrosDoLote();
    EXPECT_TRUE(LegivelGuarda(NaoProcessado())) << NaoProcessado();
    EXPECT_TRUE(LegivelGuarda(RecusaDoLote())) << RecusaDoLote();
  }
  // Another RPS's note, where the row's query by RPS names the RPS: the case says where it has nothing to
  // spoil (a reply that names no RPS), rather than trying the row's good reply under that name.
  if (const std::string d = Consulta().documento; !d.empty() && TrocarRps(d, "7") == d)
    RecordProperty("query by RPS, another RPS's note not sent", "the reply names no RPS 1 the guard can change");
}

void NotaDaPlataforma::SegueComOutroPrefixo(const std::string& fimDaEmissao) {
  const TLinhaEsperada& l = Linha();
  const std::string emitida = "E 901";
  const std::string lote = Outra(TOperacaoLinha::Lote).documento;
  const std::string porRps = Consulta().documento;
  const std::string porChave = PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string();
  const bool assincrona = l.Resposta.Assincrona;
  // Whether the row's reply `documento` of `r` reaches the program otherwise with the prefixes changed.
  const auto muda = [&](const TRespostaDe& r, const std::string& documento) {
    if (r.Vazia() && documento.empty()) return false;
    const std::string simples = adaptadortest::Embrulhar(r.modelo, documento);
    return ComOutroPrefixo(adaptadortest::Embrulhar(r.modelo, ComOutroPrefixo(documento))) != simples;
  };
  struct TReescrita {
    NotaDaPlataforma& f;
    explicit TReescrita(NotaDaPlataforma& g) : f(g) { f.reescrita = ComOutroPrefixo; }
    ~TReescrita() { f.reescrita = nullptr; }
  };

  // The emission (the batch, the number the platform gives next, its query by key where it answers so).
  const bool emissaoMuda = muda(Emissao(), l.Resposta.Sucesso) || muda(Outra(TOperacaoLinha::Lote), lote) ||
                           muda(Outra(TOperacaoLinha::Chave), porChave);
  if (emissaoMuda) {
    SCOPED_TRACE("another prefix, emission");
    {
      TReescrita r(*this);
      EXPECT_EQ(Emitir(l.Resposta.Sucesso, lote, porRps, porChave), fimDaEmissao) << Porque();
    }
    // Spoiled where the number comes from, another RPS named: never ours.
    const std::string& fonte = !porChave.empty()             ? porChave
                               : assincrona && !lote.empty() ? lote
                               : l.Resposta.SoSituacao       ? porRps
                                                             : l.Resposta.Sucesso;
    if (const std::string outra = TrocarRps(fonte, "7"); outra != fonte) {
      SCOPED_TRACE("another prefix, emission answered for another RPS");
      const bool emissaoNumera = l.Resposta.Sucesso.find("901") != std::string::npos;
      const std::string emissaoOutra = TrocarRps(l.Resposta.Sucesso, "7");
      TReescrita r(*this);
      const std::string fim =
          !porChave.empty()             ? Emitir(l.Resposta.Sucesso, lote, porRps, outra)
          : assincrona && !lote.empty() ? Emitir(emissaoNumera ? emissaoOutra : l.Resposta.Sucesso, outra, outra)
          : l.Resposta.SoSituacao       ? Emitir(l.Resposta.Sucesso, lote, outra)
                                        : Emitir(outra, outra, outra);
      EXPECT_NE(fim.substr(0, 1), "E") << Porque();
    }
  } else {
    RecordProperty("another prefix, emission not sent", "the emission's replies have no namespace nor known prefix");
  }

  // The lost reply's query by RPS: numbered, and the note's document kept as with the reply unprefixed;
  // the query answered with another RPS's note, or with our RPS number's note of another series: never
  // ours.
  if (!Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty() && muda(Consulta(), porRps)) {
    SCOPED_TRACE("another prefix, the lost reply's query by RPS");
    // (The documents the query kept with the replies unprefixed: listed where the row ran it.)
    ASSERT_TRUE(notasDoRps.has_value()) << "the query by RPS with the row's replies did not number the note";
    const QStringList simples = *notasDoRps;
    {
      TReescrita r(*this);
      EXPECT_EQ(PorRps(porRps), emitida) << Porque();
    }
    const QStringList guardadas = NotasGuardadas(folder());
    EXPECT_EQ(guardadas.size(), simples.size()) << Porque();
    for (const QString& arquivo : guardadas) {
      if (!arquivo.endsWith(QStringLiteral(".xml"))) continue;
      QFile f(arquivo);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
      const std::string texto = f.readAll().toStdString();
      // (A document, every prefix in it declared: the note as it stood in the reply.)
      fiscal::TFiscalXmlDocument doc;
      ASSERT_NO_THROW(doc.LoadFromXml(texto)) << arquivo.toStdString() << "\n" << texto;
      std::function<bool(const fiscal::TFiscalXmlNode&)> declarado = [&](const fiscal::TFiscalXmlNode& n) {
        if (!n.Prefix().empty() && n.NamespaceURI().empty()) return false;
        for (const auto& c : n.Childs())
          if (!declarado(c)) return false;
        return true;
      };
      EXPECT_TRUE(declarado(doc.Root())) << arquivo.toStdString() << "\n" << texto;
    }
    TReescrita r(*this);
    if (const std::string outra = TrocarRps(porRps, "7"); outra != porRps) {
      SCOPED_TRACE("another RPS's note");
      EXPECT_NE(PorRps(outra).substr(0, 1), "E") << Porque();
    }
    if (const TAposOutra d = ComOutraNota(porRps, false, [&](const std::string& n) { return OutraSerie(n, Serie()); },
                                          TLugar::EmVez);
        !d.documento.empty()) {
      SCOPED_TRACE("our RPS number's note of another series");
      EXPECT_NE(PorRps(d.documento).substr(0, 1), "E") << Porque();
    }
  }

  // The print's query by number.
  if (const TRespostaDe numero = Outra(TOperacaoLinha::Numero);
      !numero.Vazia() && !l.CompletarConsulta && muda(numero, numero.documento)) {
    SCOPED_TRACE("another prefix, the print's query by number");
    TReescrita r(*this);
    EXPECT_TRUE(ImprimiuANota(numero.documento, true)) << Porque();
  }

  // The cancellation: cancelled; naming another note, not.
  const esperados::TRespostaOperacao& canc = l.RespostaCancelamento;
  const TRespostaDe cancelamento = DaOperacao(l.Cancelamento, canc);
  if (!l.Cancelamento.Url.empty() && !canc.Documento.empty() && muda(cancelamento, canc.Documento)) {
    SCOPED_TRACE("another prefix, cancellation");
    TReescrita r(*this);
    EXPECT_EQ(Cancelar(canc.Documento), "C 901") << Porque();
    if (canc.SemNota.empty() && canc.SemNumero.empty() && canc.Documento.find("901") != std::string::npos) {
      EXPECT_NE(Cancelar(TrocarNumero(canc.Documento, "902")).substr(0, 1), "C") << Porque();
    }
  }
}

// ---- the reply's document in its string, as services also write it ----
//
// Where the row's wrapper carries its document in a string (escaped, or in CDATA), a service may escape
// it once more, put a byte-order mark before it, or leave the document's own XML declaration in it (alone,
// after a line break, naming another encoding than the reply's): each reads as the row's reply does
// (issued, numbered, cancelled, or refused with the platform's own text), and a text in the document
// given in CDATA is still read once. A reply no reading takes (its document cut short) is no word of the
// platform's: the note keeps its send mark, and the next "Emitir" asks the platform for the RPS, or the
// user, before it goes again.

// A document as a service puts it into its string: the document it writes there, and whether it escapes
// the string once more.
struct TFormaNoTexto {
  const char* nome;
  std::string (*documento)(const std::string&);
  bool maisUmaVez;
};
std::string SemDeclaracaoGuarda(const std::string& d) {
  return std::regex_replace(d, std::regex(R"(^\s*<\?xml[^>]*\?>)"), "");
}
const TFormaNoTexto kFormasNoTexto[] = {
    {"escaped twice", [](const std::string& d) { return d; }, true},
    {"after a byte-order mark", [](const std::string& d) { return "\xEF\xBB\xBF" + d; }, false},
    {"with its declaration",
     [](const std::string& d) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + SemDeclaracaoGuarda(d); }, false},
    {"with its declaration after a line break",
     [](const std::string& d) { return "\r\n  <?xml version=\"1.0\"?>\r\n" + SemDeclaracaoGuarda(d); }, false},
    {"with a declaration naming ISO-8859-1",
     [](const std::string& d) { return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + SemDeclaracaoGuarda(d); }, false},
};

// The row's wrapper around an XML `documento` it carries in a string, in the form; as the row writes it
// where it carries none so (markup, JSON, the body itself).
std::string NoTexto(const TFormaNoTexto& f, const std::string& modelo, const std::string& documento) {
  if (EhJsonGuarda(documento) || documento.find('<') == std::string::npos) return adaptadortest::Embrulhar(modelo, documento);
  const std::string d = f.documento(documento);
  std::string r = modelo;
  fiscal::ReplaceAll(r, "{DOC:esc}", fiscal::EscapeXmlMessage(f.maisUmaVez ? fiscal::EscapeXmlMessage(d) : d));
  fiscal::ReplaceAll(r, "{DOC:cdata}", fiscal::WrapInCdata(f.maisUmaVez ? fiscal::EscapeXmlMessage(d) : d));
  return adaptadortest::Embrulhar(r, documento);
}

void NotaDaPlataforma::SegueComODocumentoNoTexto(const std::string& fimDaEmissao) {
  const TLinhaEsperada& l = Linha();
  const std::string lote = Outra(TOperacaoLinha::Lote).documento;
  const std::string porRps = Consulta().documento;
  const std::string porChave = PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string();
  const esperados::TRespostaOperacao& canc = l.RespostaCancelamento;
  const TRespostaDe cancelamento = DaOperacao(l.Cancelamento, canc);
  // Whether the reply `d` of `r` reaches the program otherwise in the form.
  const auto muda = [](const TFormaNoTexto& f, const TRespostaDe& r, const std::string& d) {
    return !r.Vazia() && !d.empty() && NoTexto(f, r.modelo, d) != adaptadortest::Embrulhar(r.modelo, d);
  };
  struct TNoTexto {
    NotaDaPlataforma& f;
    TNoTexto(NotaDaPlataforma& g, const TFormaNoTexto& forma) : f(g) {
      f.embrulho = [&forma](const std::string& m, const std::string& d) { return NoTexto(forma, m, d); };
    }
    ~TNoTexto() { f.embrulho = nullptr; }
  };
  // What a refusal leaves: the note's state, whether it is still marked as sent, and its list.
  const auto recusada = [&](const std::string& erros) {
    const std::string fim = EmitirUmaVez(erros, lote, porRps, porChave);
    return fim + (nota("DH_ENV_NOT", cod).isEmpty() ? " unmarked" : " marked") + "\n" +
           nota("TX_LST_ERR_AVS", cod).toStdString();
  };
  std::optional<std::string> recusaComoEscrita;
  std::set<std::string> enviadas;
  for (const TFormaNoTexto& forma : kFormasNoTexto) {
    SCOPED_TRACE(std::string("the document in its string ") + forma.nome);
    if (muda(forma, Emissao(), l.Resposta.Sucesso) || muda(forma, Outra(TOperacaoLinha::Lote), lote) ||
        muda(forma, Consulta(), porRps) || muda(forma, Outra(TOperacaoLinha::Chave), porChave)) {
      SCOPED_TRACE("emission");
      enviadas.insert("emission");
      TNoTexto t(*this, forma);
      EXPECT_EQ(Emitir(l.Resposta.Sucesso, lote, porRps, porChave), fimDaEmissao) << Porque();
      // (A code the reply gives in CDATA holding "&amp;" is stored as given, however deep the document.)
      if (forma.maisUmaVez && fimDaEmissao == "E 901" && nota("CD_VER_NOT", cod) == QStringLiteral("CV901") &&
          !kLetraEEscapada.count(l.Plataforma)) {
        SCOPED_TRACE("the verification code in CDATA holding &amp;");
        enviadas.insert("code in CDATA");
        const auto emCdata = [](const std::string& d) { return TextoEmCdata(d, "CV901", "CV&amp;901"); };
        EXPECT_EQ(Emitir(emCdata(l.Resposta.Sucesso), emCdata(lote), emCdata(porRps), emCdata(porChave)), "E 901")
            << Porque();
        EXPECT_EQ(nota("CD_VER_NOT", cod).toStdString(), "CV&amp;901") << Porque();
      }
    }
    if (muda(forma, Emissao(), l.Resposta.Erros)) {
      SCOPED_TRACE("emission, the platform's refusal");
      enviadas.insert("refusal");
      if (!recusaComoEscrita) recusaComoEscrita = recusada(l.Resposta.Erros);
      TNoTexto t(*this, forma);
      EXPECT_EQ(recusada(l.Resposta.Erros), *recusaComoEscrita) << Porque();
    }
    if (!Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty() && muda(forma, Consulta(), porRps)) {
      SCOPED_TRACE("the lost reply's query by RPS");
      enviadas.insert("query by RPS");
      TNoTexto t(*this, forma);
      EXPECT_EQ(PorRps(porRps), "E 901") << Porque();
    }
    if (!l.Cancelamento.Url.empty() && muda(forma, cancelamento, canc.Documento)) {
      SCOPED_TRACE("cancellation");
      enviadas.insert("cancellation");
      TNoTexto t(*this, forma);
      EXPECT_EQ(Cancelar(canc.Documento), "C 901") << Porque();
    }
  }
  for (const char* op : {"emission", "code in CDATA", "refusal", "query by RPS", "cancellation"})
    RecordProperty(std::string("document in its string, ") + op,
                   enviadas.count(op)                    ? "sent"
                   : std::string(op) != "code in CDATA" ? "not sent: no reply of the row's for it carries an XML document in a string"
                                                         : "not sent: the note keeps no code CV901 of the row's replies");
}

void NotaDaPlataforma::SegueSemLerAResposta() {
  const TLinhaEsperada& l = Linha();
  // The emission's reply, its document cut short: as the row writes it, and escaped once more where the
  // row's wrapper carries it in a string (no reading takes either).
  if (!EhJsonGuarda(l.Resposta.Sucesso) && l.Resposta.Sucesso.find('<') == std::string::npos)
    return RecordProperty("emission's reply cut short not sent", "the reply is a bare text, which its half still is");
  const std::string cortada = l.Resposta.Sucesso.substr(0, l.Resposta.Sucesso.size() / 2);
  const bool noTexto = NoTexto(kFormasNoTexto[0], Emissao().modelo, cortada) !=
                       adaptadortest::Embrulhar(Emissao().modelo, cortada);
  for (const bool maisUmaVez : {false, true}) {
    if (maisUmaVez && !noTexto) break;
    SCOPED_TRACE(std::string("emission, its reply's document cut short") + (maisUmaVez ? " and escaped twice" : ""));
    if (maisUmaVez)
      embrulho = [](const std::string& m, const std::string& d) { return NoTexto(kFormasNoTexto[0], m, d); };
    EmitirUmaVez(cortada, Outra(TOperacaoLinha::Lote).documento, Consulta().documento,
                 PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string());
    embrulho = nullptr;
    EXPECT_NE(Estado().substr(0, 1), "E") << Porque();
    EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
    // The next "Emitir", the question before sending again answered "Não": the platform asked first.
    const bool pelaConsulta = !Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty();
    const std::string fim = EmitirEmDuvida();
    EXPECT_EQ(ReenviosDoRps(), 0u) << Porque();
    if (pelaConsulta) {
      EXPECT_EQ(fim, "E 901") << Porque();
    } else {
      EXPECT_TRUE(PerguntouReenvio()) << Porque();
    }
  }
}

// ---- another RPS's word in the batch query ----
//
// The batch query answering another RPS's NFS-e (907 of RPS 7) beside the platform's errors naming that
// RPS speaks of no RPS the batch carried: our note waits on its batch, still marked as sent with its
// protocol (where the errors may be the platform's refusal, the user is asked, "Não" by default); the
// next "Emitir" asks for the batch again, sends nothing again, and takes the number its answer gives.

// A reply's note made another RPS's: RPS 7, NFS-e 907 (unchanged where the reply names no RPS).
std::string NotaDoRps7(const std::string& doc) {
  const std::string d = TrocarRps(doc, "7");
  return d == doc ? doc : TrocarNumero(d, "907");
}

TEST_P(NotaDaPlataforma, WaitsWhenTheBatchQueryNamesOnlyAnotherRps) {
  const TLinhaEsperada& l = Linha();
  const std::string lote = Outra(TOperacaoLinha::Lote).documento;
  const std::string porRps = Consulta().documento;
  const std::string porChave = PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string();
  const bool emissaoNumera = l.Resposta.Sucesso.find("901") != std::string::npos;
  const TAposOutra recebido =
      emissaoNumera ? ComOutraNota(l.Resposta.Sucesso, true, [](const std::string&) { return std::string(); }, TLugar::EmVez)
                    : TAposOutra{l.Resposta.Sucesso, {}};
  const char* const propriedade = "another RPS's word in the batch query";
  if (!l.Resposta.Assincrona || lote.empty()) return RecordProperty(propriedade, "not sent: the row has no batch query");
  if (recebido.documento.empty())
    return RecordProperty(propriedade, "not sent: the emission's reply numbers the note: " + recebido.porque);
  // (Where the batch query names its NFS-e by access key, the query by key brings the other RPS's note.)
  const std::string loteDeOutro = porChave.empty() ? NotaDoRps7(lote) : lote;
  const std::string chaveDeOutro = NotaDoRps7(porChave);
  if (porChave.empty() ? loteDeOutro == lote : chaveDeOutro == porChave)
    return RecordProperty(propriedade, "not sent: the batch query's notes name no RPS");
  // The platform's errors naming RPS 7: the batch query's own error form, else the emission's (as the
  // platform writes it, then under the batch query's root).
  const auto o = l.Operacoes.find(TOperacaoLinha::Lote);
  const std::string formaDaConsulta =
      o != l.Operacoes.end() && !o->second.Resposta.Erros.empty() ? o->second.Resposta.Erros : l.Resposta.Erros;
  std::string d = NotaEErros(loteDeOutro, TrocarRps(NomeandoORps(formaDaConsulta), "7"), AoLadoDaNota);
  if (d.empty()) d = NotaEErros(loteDeOutro, TrocarRps(RecusaDoLote(), "7"), AoLadoDaNota);
  if (d.empty()) return RecordProperty(propriedade, "not sent: the platform's error form cannot be put beside its reply");
  RecordProperty(propriedade, "sent");

  EXPECT_EQ(EmitirUmaVez(recebido.documento, d, porRps, chaveDeOutro), "A 0") << Porque();
  EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
  EXPECT_FALSE(nota("NR_PRT_NOT", cod).isEmpty()) << Porque();
  EXPECT_TRUE(Mostrou(nota("TX_LST_ERR_AVS", cod))) << Porque();

  SCOPED_TRACE("the next \"Emitir\"");
  Responder(RespostasDaEmissao(l.Resposta.Sucesso, lote, porRps, porChave));
  auto w = Janela();
  rodar(*w, [&] { w->BtnEmitirClick(); });
  EXPECT_EQ(Estado(), "E 901") << Porque();
  // (Where the batch is asked on the emission's own address, the batch query's requests are all it sees.)
  if (Emissao().caminho != Outra(TOperacaoLinha::Lote).caminho) {
    EXPECT_EQ(ReenviosDoRps(), 0u) << Porque();
  } else {
    EXPECT_EQ(EmissoesCom(""), Outra(TOperacaoLinha::Lote).pedidos) << Porque();
  }
}

// ---- the batch's message list of the ABRASF 2 layout ----
//
// An ABRASF 2 reply carries the platform's errors naming an RPS in ListaMensagemRetornoLote (its items
// MensagemRetorno as the schema names them, or MensagemRetornoLote as platforms also write them), in
// the reply that numbers the note (the emission's, or the batch query's). Alone, in place of the NFS-e
// list, it is the platform's refusal of our RPS: the note refused, no longer marked as sent, each reason
// shown and nothing of the program's in their place (X202). Beside the NFS-e list, our NFS-e is in
// doubt: the note waits, marked as sent, the reasons shown, and the next "Emitir" sends nothing unasked.

// Whether the row's class reads the ABRASF version 2 layout.
bool DoLayoutABRASFv2(const TLinhaEsperada& l) {
  nfse::TFiscalNFSe componente;
  bool ok = false;
  const nfse::TVersaoNFSe versao = nfse::TextoToVersaoNFSe(ok, l.Versao);
  const auto provedor = nfse::TFiscalNFSeProviderManager::GetProvider(componente, nfse::ProvedorPorNome(l.Plataforma), versao);
  return dynamic_cast<nfse::TFiscalNFSeProviderABRASFv2*>(provedor.get()) != nullptr;
}

const char* const kRpsJaInformado = "RPS já informado.";
const char* const kNumeroJaUtilizado = "Número do RPS já utilizado em outra nota.";

// The batch's message list with the prefix `p`, one item in each spelling, each naming RPS 1 of `serie`.
std::string ListaDoLote(const std::string& p, const std::string& serie) {
  const auto item = [&](const std::string& nome, const char* codigo, const char* texto) {
    return "<" + p + nome + "><" + p + "IdentificacaoRps><" + p + "Numero>1</" + p + "Numero><" + p + "Serie>" + serie +
           "</" + p + "Serie><" + p + "Tipo>1</" + p + "Tipo></" + p + "IdentificacaoRps><" + p + "Codigo>" + codigo +
           "</" + p + "Codigo><" + p + "Mensagem>" + texto + "</" + p + "Mensagem></" + p + nome + ">";
  };
  return "<" + p + "ListaMensagemRetornoLote>" + item("MensagemRetorno", "E10", kRpsJaInformado) +
         item("MensagemRetornoLote", "E12", kNumeroJaUtilizado) + "</" + p + "ListaMensagemRetornoLote>";
}

TEST_P(NotaDaPlataforma, ReadsTheBatchsMessageListOfTheAbrasf2Layout) {
  const TLinhaEsperada& l = Linha();
  const char* const propriedade = "batch's message list";
  if (!DoLayoutABRASFv2(l)) return RecordProperty(propriedade, "not sent: the row's class reads no ABRASF 2 layout");
  const std::string lote = Outra(TOperacaoLinha::Lote).documento;
  const std::string porRps = Consulta().documento;
  const std::string porChave = PelaChave() ? Outra(TOperacaoLinha::Chave).documento : std::string();
  const bool doLote = l.Resposta.Assincrona && !lote.empty();
  const bool emissaoNumera = l.Resposta.Sucesso.find("901") != std::string::npos;
  const TAposOutra recebido =
      emissaoNumera && doLote
          ? ComOutraNota(l.Resposta.Sucesso, true, [](const std::string&) { return std::string(); }, TLugar::EmVez)
          : TAposOutra{l.Resposta.Sucesso, {}};
  if (!porChave.empty() || (!doLote && l.Resposta.SoSituacao))
    return RecordProperty(propriedade, "not sent: the note's number comes from another query");
  if (recebido.documento.empty())
    return RecordProperty(propriedade, "not sent: the emission's reply numbers the note: " + recebido.porque);
  const std::string& fonte = doLote ? lote : l.Resposta.Sucesso;
  std::smatch m;
  if (!std::regex_search(fonte, m, std::regex(R"(<((?:\w+:)?)ListaNfse[\s>])")))
    return RecordProperty(propriedade, "not sent: the reply that numbers the note has no ListaNfse");
  const std::string p = m[1].str();
  const size_t inicio = static_cast<size_t>(m.position(0));
  const size_t fim = fonte.find("</" + p + "ListaNfse>", inicio);
  if (fim == std::string::npos) return RecordProperty(propriedade, "not sent: the reply's ListaNfse is not closed");
  const std::string lista = ListaDoLote(p, Serie());
  const std::string sozinha = fonte.substr(0, inicio) + lista + fonte.substr(fim + p.size() + 12);
  const std::string aoLado = fonte.substr(0, inicio) + lista + fonte.substr(inicio);
  RecordProperty(propriedade, "sent");
  const auto emitir = [&](const std::string& d) {
    return doLote ? EmitirUmaVez(recebido.documento, d, porRps, porChave) : EmitirUmaVez(d, lote, porRps, porChave);
  };
  const auto mostrouOsMotivos = [&](const QString& onde) {
    return onde.contains(QString::fromUtf8(kRpsJaInformado)) && onde.contains(QString::fromUtf8(kNumeroJaUtilizado));
  };
  {
    SCOPED_TRACE("the batch's message list alone");
    EXPECT_EQ(emitir(sozinha), "R 0") << Porque();
    EXPECT_TRUE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
    EXPECT_TRUE(mostrouOsMotivos(mensagens.join('\n'))) << Porque();
    EXPECT_TRUE(mostrouOsMotivos(nota("TX_LST_ERR_AVS", cod))) << Porque();
    EXPECT_FALSE(nota("TX_LST_ERR_AVS", cod).contains(QStringLiteral("X202"))) << Porque();
  }
  {
    SCOPED_TRACE("the batch's message list beside the NFS-e list");
    EXPECT_EQ(emitir(aoLado), "A 0") << Porque();
    EXPECT_FALSE(nota("DH_ENV_NOT", cod).isEmpty()) << Porque();
    EXPECT_TRUE(mostrouOsMotivos(mensagens.join('\n'))) << Porque();
    EXPECT_TRUE(std::regex_search(mensagens.join('\n').toStdString(), std::regex("NFS-e 0*901 "))) << Porque();
    // The next "Emitir", the question before sending again answered "Não".
    const bool pelaConsulta = !Consulta().Vazia() && l.CodigoVerificacaoConsulta.empty();
    EXPECT_EQ(EmitirEmDuvida(), pelaConsulta ? "E 901" : "A 0") << Porque();
    EXPECT_EQ(ReenviosDoRps(), 0u) << Porque();
  }
}

INSTANTIATE_TEST_SUITE_P(Plataformas, NotaDaPlataforma,
                         ::testing::ValuesIn(esperados::LinhasOnde([](const esperados::TIdLinha&) { return true; })),
                         esperados::NomeDaLinha);

}  // namespace
}  // namespace taxslip::test
