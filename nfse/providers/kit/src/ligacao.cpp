// The binding's request bodies, the standard ABRASF binding and the table of reply cleaning steps.
#include "nfse/kit/ligacao.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <unordered_map>
#include <vector>

#include "fiscal/codec.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/marcacao.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {

const TOperacaoWs* TLigacao::Operacao(TMetodo metodo) const {
  for (const auto& op : Operacoes)
    if (op.Metodo == metodo) return &op;
  return nullptr;
}

TOperacaoWs* TLigacao::Operacao(TMetodo metodo) {
  for (auto& op : Operacoes)
    if (op.Metodo == metodo) return &op;
  return nullptr;
}

std::vector<TOperacaoABRASF> OperacoesABRASF(const char* nomeFaixa) {
  return {
      {tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsResposta"},
      {tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta"},
      {tmGerar, "GerarNfse", "GerarNfseResposta"},
      {tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsResposta"},
      {tmConsultarNFSePorFaixa, nomeFaixa, "ConsultarNfseFaixaResposta"},
      {tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfseRpsResposta"},
      {tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta"},
      {tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta"},
      {tmCancelarNFSe, "CancelarNfse", "CancelarNfseResposta"},
      {tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseResposta"},
  };
}

TLigacao LigacaoABRASF() {
  TLigacao L;
  L.NameSpace = kNameSpaceServicoABRASF;
  for (const auto& o : OperacoesABRASF())
    L.Operacoes.push_back({o.Metodo, std::string("nfse:") + o.Nome + "Request", o.Nome, {"outputXML", o.Raiz}});
  return L;
}

namespace {

std::string DeclaracaoNameSpace(const std::string& prefixo, const std::string& uri) {
  return " xmlns" + (prefixo.empty() ? std::string() : ":" + prefixo) + "=\"" + fiscal::XmlEscape(uri) + "\"";
}

// "<a><b>" + conteudo + "</b></a>" for "a/b"; the declaration (and the attributes) go on the outermost tag.
std::string Envolver(const std::string& caminho, const std::string& declaracao, const std::string& conteudo) {
  if (caminho.empty()) return conteudo;
  std::vector<std::string> nomes;
  size_t ini = 0;
  for (size_t p; (p = caminho.find('/', ini)) != std::string::npos; ini = p + 1) nomes.push_back(caminho.substr(ini, p - ini));
  nomes.push_back(caminho.substr(ini));
  std::string abre, fecha;
  for (size_t i = 0; i < nomes.size(); ++i) {
    abre += "<" + nomes[i] + (i == 0 ? declaracao : "") + ">";
    fecha = "</" + nomes[i] + ">" + fecha;
  }
  return abre + conteudo + fecha;
}

std::string Elemento(const std::string& nome, const std::string& conteudo) {
  return nome.empty() ? conteudo : "<" + nome + ">" + conteudo + "</" + nome + ">";
}

// What the message's root holds: between the end of its start tag and its end tag (an XML
// declaration before it skipped); empty for an empty root; the whole text when it is no element.
std::string ConteudoRaiz(const std::string& msg) {
  size_t ini = msg.find_first_not_of(" \t\r\n");
  if (ini != std::string::npos && msg.compare(ini, 2, "<?") == 0) {
    const size_t fim = msg.find("?>", ini);
    ini = fim == std::string::npos ? fim : msg.find_first_not_of(" \t\r\n", fim + 2);
  }
  if (ini == std::string::npos || msg[ini] != '<') return msg;
  const size_t fimTag = msg.find('>', ini);
  if (fimTag == std::string::npos) return msg;
  if (msg[fimTag - 1] == '/') return {};
  const size_t fechamento = msg.rfind("</");
  if (fechamento == std::string::npos || fechamento < fimTag) return msg;
  return msg.substr(fimTag + 1, fechamento - fimTag - 1);
}

// The model with each placeholder replaced by its value, in one pass over the model, so that a value
// holding a placeholder's text is never replaced again.
std::string Substituir(const std::string& modelo, const std::vector<std::pair<std::string, std::string>>& valores) {
  std::string r;
  for (size_t i = 0; i < modelo.size();) {
    bool trocado = false;
    if (modelo[i] == '{')
      for (const auto& [marca, valor] : valores)
        if (modelo.compare(i, marca.size(), marca) == 0) {
          r += valor;
          i += marca.size();
          trocado = true;
          break;
        }
    if (!trocado) r += modelo[i++];
  }
  return r;
}

}  // namespace

std::string PreencherModeloCorpo(const std::string& modelo, const std::string& cabecalho, const std::string& dados,
                                 const TValoresCorpo& v, bool formulario) {
  auto valor = [formulario](const std::string& t) {
    return formulario ? fiscal::EncodeUrlSegment(t) : fiscal::XmlEscape(t);
  };
  ExigirSemControle("Usuário", v.Usuario);
  ExigirSemControle("Senha", v.Senha);
  ExigirSemControle("Inscrição Municipal", v.InscricaoMunicipal);
  ExigirSemControle("CNPJ", v.Cnpj);
  ExigirSemControle("Chave de Acesso", v.ChaveAcesso);
  ExigirSemControle("Frase Secreta", v.FraseSecreta);
  for (const auto& [marca, texto] : v.Outros) ExigirSemControle(marca.substr(1, marca.size() - 2), texto);
  std::vector<std::pair<std::string, std::string>> valores = {
      {"{MENSAGEM}", dados},
      {"{MENSAGEM_ESCAPADA}", fiscal::EscapeXmlMessage(dados)},
      {"{MENSAGEM_CDATA}", fiscal::WrapInCdata(dados)},
      {"{MENSAGEM_VALOR}", valor(dados)},
      {"{CABECALHO}", cabecalho},
      {"{CABECALHO_ESCAPADO}", fiscal::EscapeXmlMessage(cabecalho)},
      {"{USUARIO}", valor(v.Usuario)},
      {"{SENHA}", valor(v.Senha)},
      {"{SENHA_DIGESTO}", valor(v.SenhaDigesto)},
      {"{INSCRICAO}", valor(v.InscricaoMunicipal)},
      {"{CNPJ}", valor(v.Cnpj)},
      {"{CHAVE_ACESSO}", valor(v.ChaveAcesso)},
      {"{FRASE_SECRETA}", valor(v.FraseSecreta)}};
  for (const auto& [marca, texto] : v.Outros) valores.emplace_back(marca, valor(texto));
  return Substituir(modelo, valores);
}

std::string ComNameSpace(const std::string& texto, const std::string& nameSpace) {
  if (texto.find("{NAMESPACE}") == std::string::npos) return texto;
  return Substituir(texto, {{"{NAMESPACE}", fiscal::XmlEscape(nameSpace)}});
}

std::string RenomearRaiz(const std::string& xml, const std::string& nome) {
  const std::string antigo = NomeLocalRaiz(xml);
  if (antigo.empty()) return xml;
  // The root's start tag is the first one that is no declaration, comment or processing instruction.
  size_t ini = 0;
  while ((ini = xml.find('<', ini)) != std::string::npos && (xml[ini + 1] == '?' || xml[ini + 1] == '!')) ++ini;
  const size_t nomeIni = xml.find(antigo, ini);
  std::string r = xml;
  // The end tag first: the start tag's position stays valid.
  const size_t fecha = r.rfind("</");
  if (fecha != std::string::npos && fecha > nomeIni) {
    const size_t p = r.find(antigo, fecha);
    if (p != std::string::npos && p < r.find('>', fecha)) r.replace(p, antigo.size(), nome);
  }
  return r.replace(nomeIni, antigo.size(), nome);
}

std::string DigestoSenha(TDigestoSenha tipo, const std::string& senha) {
  std::string s = pk::codepage::utf8ToCp1252(senha);
  switch (tipo) {
    case TDigestoSenha::Nenhum: return {};
    case TDigestoSenha::MD5Hexa: return fiscal::CalcHash(s, fiscal::TSSLDgst::dgstMD5, fiscal::TSSLHashOutput::outHexa);
    case TDigestoSenha::SHA1MaiusculasBase64:
      // Upper case in the single-byte code page: the accented letters too (à..þ, and š, œ, ž, ÿ).
      for (char& c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z')
          c = static_cast<char>(b - 32);
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
          c = static_cast<char>(b - 32);
        else if (b == 0x9A || b == 0x9C || b == 0x9E)
          c = static_cast<char>(b - 16);
        else if (b == 0xFF)
          c = static_cast<char>(0x9F);
      }
      return fiscal::CalcHash(s, fiscal::TSSLDgst::dgstSHA1, fiscal::TSSLHashOutput::outBase64);
  }
  return {};
}

std::string MontarCorpo(const TLigacao& L, const TOperacaoWs& op, const std::string& nameSpace,
                        const std::string& cabecalhoProvedor, const std::string& dados, const std::string& usuario,
                        const std::string& senha, const TValoresCorpo& valores) {
  std::string conteudo;
  const TFormaCorpo forma = op.FormaCorpo(L.Corpo);
  const std::string& tagDados = op.TagDados ? *op.TagDados : L.TagDados;
  const std::string cabecalho = op.RaizCabecalho ? RenomearRaiz(cabecalhoProvedor, *op.RaizCabecalho) : cabecalhoProvedor;
  ExigirSemControle("Usuário", usuario);
  ExigirSemControle("Senha", senha);
  TValoresCorpo v = valores;
  v.Usuario = usuario;
  v.Senha = senha;
  if (L.DigestoSenha != TDigestoSenha::Nenhum) v.SenhaDigesto = DigestoSenha(L.DigestoSenha, senha);
  switch (forma) {
    case TFormaCorpo::ParEscapado:
      conteudo = Elemento(L.TagCabecalho, fiscal::EscapeXmlMessage(cabecalho)) +
                 Elemento(tagDados, fiscal::EscapeXmlMessage(dados));
      break;
    case TFormaCorpo::ParCData:
      conteudo = Elemento(L.TagCabecalho, fiscal::WrapInCdata(cabecalho)) + Elemento(tagDados, fiscal::WrapInCdata(dados));
      break;
    case TFormaCorpo::ParSimples: conteudo = Elemento(L.TagCabecalho, cabecalho) + Elemento(tagDados, dados); break;
    case TFormaCorpo::DadosEscapados: conteudo = Elemento(tagDados, fiscal::EscapeXmlMessage(dados)); break;
    case TFormaCorpo::DadosCData: conteudo = Elemento(tagDados, fiscal::WrapInCdata(dados)); break;
    case TFormaCorpo::SimplesNoElemento:
    case TFormaCorpo::DadosPuros: conteudo = dados; break;
    case TFormaCorpo::ConteudoDaRaiz: conteudo = ConteudoRaiz(dados); break;
    case TFormaCorpo::Modelo:
      conteudo = PreencherModeloCorpo(op.ModeloCorpo.value_or(L.ModeloCorpo), cabecalho, dados, v);
      break;
    case TFormaCorpo::Formulario:
      return PreencherModeloCorpo(op.ModeloCorpo.value_or(L.ModeloCorpo), cabecalho, dados, v, true);
  }
  if (!L.TagUsuario.empty()) conteudo += Elemento(L.TagUsuario, fiscal::XmlEscape(usuario));
  if (!L.TagSenha.empty()) conteudo += Elemento(L.TagSenha, fiscal::XmlEscape(senha));
  if (forma == TFormaCorpo::DadosPuros) return conteudo;
  const std::string declaracao =
      op.LocalDoNameSpace(L.LocalNameSpace) == TLocalNameSpace::NoElemento && !nameSpace.empty()
          ? DeclaracaoNameSpace(L.PrefixoNameSpace, nameSpace)
          : std::string();
  return Envolver(op.Elemento, declaracao + ComNameSpace(op.Atributos, nameSpace), conteudo);
}

std::string CredenciaisBasicas(const std::string& usuario, const std::string& senha) {
  return fiscal::EncodeBase64(pk::codepage::utf8ToCp1252(usuario + ":" + senha));
}

std::string CabecalhoWSSecurity(const std::string& usuario, const std::string& senha) {
  ExigirSemControle("Usuário", usuario);
  ExigirSemControle("Senha", senha);
  return "<wsse:Security soapenv:mustUnderstand=\"1\" "
         "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
         "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
         "<wsse:UsernameToken wsu:Id=\"UsernameToken-18\"><wsse:Username>" +
         fiscal::XmlEscape(usuario) +
         "</wsse:Username><wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
         "oasis-200401-wss-username-token-profile-1.0#PasswordText\">" +
         fiscal::XmlEscape(senha) + "</wsse:Password></wsse:UsernameToken></wsse:Security>";
}

namespace {

std::string Utc(double segundos) {
  const auto inteiro = static_cast<std::time_t>(segundos);
  const int ms = static_cast<int>((segundos - static_cast<double>(inteiro)) * 1000.0);
  std::tm t{};
  gmtime_r(&inteiro, &t);
  char buf[80];  // room for any int in every field
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, ms < 0 ? 0 : ms);
  return buf;
}

}  // namespace

std::string CabecalhoWSSecurityDigest(const std::string& usuario, const std::string& senha,
                                      const TFontesWSSecurity& fontes) {
  ExigirSemControle("Usuário", usuario);
  ExigirSemControle("Senha", senha);
  std::string nonce;
  if (fontes.Aleatorio) {
    nonce = fontes.Aleatorio(16);
  } else {
    for (int i = 0; i < 16; ++i) nonce += static_cast<char>(fiscal::RandomInt(256));  // cryptographic source
  }
  double agora = 0;
  if (fontes.Relogio) {
    agora = fontes.Relogio();
  } else {
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    agora = std::chrono::duration<double>(t).count();
  }
  const std::string criado = Utc(agora);
  const std::string digest =
      fiscal::CalcHash(nonce + criado + senha, fiscal::TSSLDgst::dgstSHA1, fiscal::TSSLHashOutput::outBase64);
  const std::string perfil = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-";
  return "<wsse:Security soapenv:mustUnderstand=\"1\" "
         "xmlns:wsse=\"" + perfil + "wssecurity-secext-1.0.xsd\" "
         "xmlns:wsu=\"" + perfil + "wssecurity-utility-1.0.xsd\">"
         "<wsse:UsernameToken wsu:Id=\"UsernameToken-18\"><wsse:Username>" + fiscal::XmlEscape(usuario) +
         "</wsse:Username><wsse:Password Type=\"" + perfil + "username-token-profile-1.0#PasswordDigest\">" + digest +
         "</wsse:Password><wsse:Nonce EncodingType=\"" + perfil + "soap-message-security-1.0#Base64Binary\">" +
         fiscal::EncodeBase64(nonce) + "</wsse:Nonce><wsu:Created>" + criado +
         "</wsu:Created></wsse:UsernameToken></wsse:Security>";
}

std::string PreencherCabecalhoSoap(const std::string& modelo, const std::string& token, const std::string& usuario,
                                   const std::string& senha, const std::string& chaveAcesso, bool producao) {
  ExigirSemControle("Token", token);
  ExigirSemControle("Usuário", usuario);
  ExigirSemControle("Senha", senha);
  ExigirSemControle("Chave de Acesso", chaveAcesso);
  const std::pair<const char*, std::string> valores[] = {
      {"{TOKEN}", token},   {"{USUARIO}", usuario}, {"{SENHA}", senha}, {"{CHAVEACESSO}", chaveAcesso},
      {"{PRODUCAO}", producao ? "true" : "false"}};
  std::vector<std::pair<std::string, std::string>> escapados;
  for (const auto& [marca, valor] : valores) escapados.emplace_back(marca, fiscal::XmlEscape(valor));
  return Substituir(modelo, escapados);
}

// ------------------------------------------------------------------------------ cleaning steps

std::string NomeLocalRaiz(const std::string& texto) {
  size_t ini = texto.find_first_not_of(" \t\r\n");
  if (ini != std::string::npos && texto.compare(ini, 2, "<?") == 0) {
    const size_t fim = texto.find("?>", ini);
    ini = fim == std::string::npos ? fim : texto.find_first_not_of(" \t\r\n", fim + 2);
  }
  if (ini == std::string::npos || texto[ini] != '<') return {};
  const size_t fim = texto.find_first_of(" \t\r\n/>", ini + 1);
  if (fim == std::string::npos) return {};
  std::string nome = texto.substr(ini + 1, fim - ini - 1);
  const size_t dois = nome.find(':');
  return dois == std::string::npos ? nome : nome.substr(dois + 1);
}

namespace {

std::string PrimeiraDeclaracao(const std::string& s) {
  const size_t ini = s.find("<?");
  if (ini == std::string::npos) return {};
  const size_t fim = s.find("?>", ini);
  return fim == std::string::npos ? std::string() : s.substr(ini, fim + 2 - ini);
}

// The blanks and line breaks an element's text starts or ends with (also written as a reference, as
// the base step writes a carriage return): their length at `i`, 0 where none starts there.
size_t BrancoEm(std::string_view t, size_t i) {
  const char c = t[i];
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return 1;
  for (const char* ref : {"&#13;", "&#xd;", "&#xD;", "&#10;", "&#xa;", "&#xA;", "&#9;"})
    if (t.compare(i, std::char_traits<char>::length(ref), ref) == 0) return std::char_traits<char>::length(ref);
  return 0;
}

// Step V: every text between two pieces of markup (tags, CDATA sections) without the blanks and line
// breaks around it (those inside stay), so that a step that makes line breaks a platform's code finds
// none around a number; a CDATA section is a text of its own, kept as it stands.
std::string ValoresAparados(std::string_view t) {
  size_t i = t.find('<');
  if (i == std::string_view::npos) return std::string(t);
  std::string r;
  r.reserve(t.size());
  r.append(t, 0, i);
  while (i < t.size()) {
    const size_t fim = FimDaMarcacao(t, i);
    r.append(t, i, fim - i);
    const size_t abre = t.find('<', fim);
    if (abre == std::string_view::npos) {
      r.append(t, fim, std::string_view::npos);
      break;
    }
    size_t ini = fim, ate = abre;
    for (size_t n; ini < ate && (n = BrancoEm(t, ini)) > 0 && ini + n <= ate;) ini += n;
    for (bool mudou = true; mudou && ate > ini;) {
      mudou = false;
      for (size_t n = 1; n <= 6 && n <= ate - ini; ++n)
        if (BrancoEm(t, ate - n) == n) {
          ate -= n;
          mudou = true;
          break;
        }
    }
    r.append(t, ini, ate - ini);
    i = abre;
  }
  return r;
}

// The deepest a reply nests documents in CDATA sections, each holding the next: a platform puts its
// result in one, at times holding a note in another. Each level read costs a reading of all it holds,
// so a reply nested deeper, which no platform sends, is refused unread.
constexpr int kNiveisCdata = 16;

// Step C: every CDATA section taken off (sections split at a "]]>" joined again). One that holds a
// document, as a platform sends its result (escaped in it too, after a byte-order mark or with its
// declaration: DocumentoDoTexto), becomes that document's markup (its own sections taken off alike,
// each level once); one that holds a text inside an element becomes the text escaped, so that
// its "&", "<" and quotes are read once, as its characters (a note's signature still holds: a canonical
// form has no CDATA); outside every element, the text as it stands. A stray "]]>" goes.
std::string SemCdata(std::string_view t, int nivel = 0) {
  if (nivel > kNiveisCdata)
    throw ERetornoIlegivel("a resposta traz documentos em CDATA aninhados em mais de " + std::to_string(kNiveisCdata) +
                           " níveis, o que nenhuma plataforma envia.");
  constexpr std::string_view kAbre = "<![CDATA[", kFecha = "]]>";
  std::string r;
  r.reserve(t.size());
  const auto texto = [&](std::string_view s, int) {
    std::string x(s);
    fiscal::ReplaceAll(x, std::string(kFecha), "");
    r += x;
  };
  // The "]]>" that closes each "<![CDATA[" of the text, counting the opens and closes after it, made
  // in one walk over the whole text the first time a section needs it; none for a section that opens
  // inside more sections than documents are read deep, which no document read is. So the text is
  // walked once, and what a section of it would hold is looked at a bounded number of times, never
  // once for each section (a reply of many sections holding a bare "<![CDATA[" costs its length once).
  std::unordered_map<size_t, size_t> fechos;
  bool medidos = false;
  const auto FechoDe = [&](size_t abertura) {
    if (!medidos) {
      medidos = true;
      std::vector<size_t> abertas;
      for (size_t a = t.find(kAbre), f = t.find(kFecha); f != std::string_view::npos;) {
        if (a < f) {
          abertas.push_back(a);
          a = t.find(kAbre, a + kAbre.size());
        } else {
          if (!abertas.empty() && abertas.size() <= kNiveisCdata + 1) fechos.emplace(abertas.back(), f);
          if (!abertas.empty()) abertas.pop_back();
          f = t.find(kFecha, f + kFecha.size());
        }
      }
    }
    const auto i = fechos.find(abertura);
    return i == fechos.end() ? std::string_view::npos : i->second;
  };
  PercorrerMarcacao(t, texto, [&](size_t abre, int profundidade) {
    if (t.compare(abre, kAbre.size(), kAbre) != 0) {
      const size_t fim = FimDaMarcacao(t, abre);
      r.append(t.substr(abre, fim - abre));
      return fim;
    }
    std::string conteudo;
    size_t f = abre;
    while (f < t.size() && t.compare(f, kAbre.size(), kAbre) == 0) {
      const size_t fecha = std::min(t.find(kFecha, f + kAbre.size()), t.size());
      conteudo.append(t.substr(f + kAbre.size(), fecha - f - kAbre.size()));
      f = std::min(t.size(), fecha + kFecha.size());
    }
    // A platform that put a document holding a section into a section without splitting it: the
    // outer one ends at the "]]>" that closes it, counting the opens and closes after it.
    if (conteudo.find(kAbre) != std::string::npos && !EhDocumento(conteudo)) {
      const size_t fim = FechoDe(abre);
      if (fim != std::string_view::npos && EhDocumento(t.substr(abre + kAbre.size(), fim - abre - kAbre.size()))) {
        conteudo = t.substr(abre + kAbre.size(), fim - abre - kAbre.size());
        f = fim + kFecha.size();
      }
    }
    if (const auto documento = DocumentoDoTexto(conteudo, true))
      r += SemCdata(*documento, nivel + 1);
    else
      r += profundidade == 0 ? conteudo : fiscal::XmlEscape(conteudo);
    return f;
  });
  return r;
}

}  // namespace

bool RespostaNaoXml(const std::string& texto) {
  return texto.find('<') == std::string::npos || texto.find('>') == std::string::npos;
}

std::string MensagemLegivel(const std::string& texto) {
  if (texto.size() <= kMaximoMensagemNaoXml) return texto;
  size_t fim = kMaximoMensagemNaoXml;
  // Cut before a character, never inside one (continuation bytes are 10xxxxxx).
  while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
  return texto.substr(0, fim) + " [...]";
}

std::string ListaMensagemNaoXml(const std::string& texto, const std::string& modelo) {
  const std::string mensagem = fiscal::XmlEscape(MensagemLegivel(pk::trimBlanks(fiscal::DecodeEntitiesUtf8(texto))));
  if (!modelo.empty()) return Substituir(modelo, {{"{MENSAGEM}", mensagem}});
  return "<a><ListaMensagemRetorno><MensagemRetorno><Codigo></Codigo><Mensagem>" + mensagem +
         "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno></a>";
}


std::string PassoLimpeza(char passo, std::string t, const std::pair<std::string, std::string>* troca) {
  switch (passo) {
    // D and G through the single-byte code page and back (what it lacks becomes "?"), E in UTF-8 (a
    // text that is not UTF-8 read as single-byte text), N with the single-byte form read as UTF-8 where
    // it is UTF-8 (a reply showing each accented letter as the two characters of its UTF-8 bytes gets
    // its letters back); U without the named letters. Each then decodes one level (DecodificarUmNivel).
    case 'D':
    case 'G': return DecodificarUmNivel(pk::codepage::cp1252ToUtf8(pk::codepage::utf8ToCp1252(t)), true);
    case 'E': return DecodificarUmNivel(pk::codepage::isValidUtf8(t) ? t : pk::codepage::cp1252ToUtf8(t), true);
    case 'N': {
      const std::string umByte = pk::codepage::utf8ToCp1252(t);
      return DecodificarUmNivel(pk::codepage::isValidUtf8(umByte) ? umByte : pk::codepage::cp1252ToUtf8(umByte), true);
    }
    case 'U': return DecodificarUmNivel(t, false);
    case 'X': return fiscal::RemoveXmlDeclaration(t);
    case 'x': {
      const std::string declaracao = PrimeiraDeclaracao(t);
      if (!declaracao.empty()) fiscal::ReplaceAll(t, declaracao, "");
      return t;
    }
    case 'C': return SemCdata(t);
    case 'c': {
      // A CDATA section holds text: escaped, it is the escaped form a decoding step after it reads
      // once (a document in it becomes markup, a bare "&" or "<" of a message stays text).
      std::string r;
      size_t ini = 0;
      for (size_t a; (a = t.find("<![CDATA[", ini)) != std::string::npos;) {
        const size_t f = t.find("]]>", a + 9);
        if (f == std::string::npos) break;
        r += t.substr(ini, a - ini) + fiscal::XmlEscape(t.substr(a + 9, f - a - 9));
        ini = f + 3;
      }
      return r + t.substr(ini);
    }
    case 'L': return fiscal::CleanLineBreaks(t);
    case 'W': return fiscal::RemoveBlanksBesideTags(t);
    case '8': return t;  // already UTF-8
    case 'A': return PrimeiraDeclaracao(t).empty() ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + t : t;
    case 'R':
      if (!troca) throw fiscal::EFiscalDFeException("Limpeza da resposta: substituição R sem par de textos.");
      if (!troca->first.empty()) fiscal::ReplaceAll(t, troca->first, troca->second);
      return t;
    case 'T': return pk::trimBlanks(t);
    // (A text in CDATA is its characters: its blanks and its "<" and ">" stay.)
    case 'V': return ValoresAparados(t);
    default:
      throw fiscal::EFiscalDFeException(std::string("Limpeza da resposta: passo desconhecido '") + passo + "'.");
  }
}

}  // namespace nfse
