// What the expected rows of several platforms share, and the list every platform's file adds its rows
// to (the rows themselves are in esperados/, one file per platform).
#include "esperados.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "fiscal/datetime.h"
#include "fiscal/json.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "nfse/respostas.h"

namespace esperados {

// ABRASF version 2 replies (success with one NFS-e of RPS 1, and an error list).
std::string RespostaV2(const std::string& raiz, const std::string& ns, const std::string& conteudo) {
  return "<" + raiz + " xmlns=\"" + ns + "\">" + conteudo + "</" + raiz + ">";
}
std::string SucessoV2(const std::string& raiz, const std::string& ns) {
  return RespostaV2(raiz, ns,
                    "<NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
                    "<Protocolo>P42</Protocolo><ListaNfse>" + adaptadortest::CompNfseV2("901", "1") + "</ListaNfse>");
}
std::string ErrosV2(const std::string& raiz, const std::string& ns) {
  return RespostaV2(raiz, ns, adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}}));
}

// The ABRASF version 2 cancellation request as it begins (the signed element's Id names the issuer's
// CNPJ, municipal registration and the NFS-e number).
// Unsigned, the composer's attribute order stands.
std::string CancelamentoV2(const std::string& ns, bool assinado) {
  if (!assinado)
    return "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345678901\" "
           "xmlns=\"" + ns + "\"><IdentificacaoNfse><Numero>901</Numero>";
  return "<CancelarNfseEnvio xmlns=\"" + ns + "\"><Pedido><InfPedidoCancelamento xmlns=\"" + ns +
         "\" Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero>";
}

// The ABRASF version 1 emission replies of an asynchronous batch (the protocol, or an error list).
std::string SucessoLoteV1(const std::string& ns) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><EnviarLoteRpsResposta xmlns=\"" + ns +
         "\"><NumeroLote>42</NumeroLote><DataRecebimento>2024-05-13T12:31:00</DataRecebimento>"
         "<Protocolo>P42</Protocolo></EnviarLoteRpsResposta>";
}
std::string ErrosLoteV1(const std::string& ns) {
  return RespostaV2("EnviarLoteRpsResposta", ns,
                    adaptadortest::ListaMensagens({{"E160", "Lote inválido"}, {"E172", "Alíquota inválida"}}));
}

// The version header "cabecalho" in the platform's namespace, as the ABRASF layouts write it.
std::string CabecalhoAbrasf(const std::string& versao, const std::string& ns) {
  return "<cabecalho versao=\"" + versao + "\" xmlns=\"" + ns + "\"><versaoDados>" + versao +
         "</versaoDados></cabecalho>";
}

// A message embedded as text is escaped whole ("&" first, then < > and quotes).
std::string Escapado(const std::string& s) { return fiscal::EscapeXmlMessage(s); }

// The header text of a version, escaped as the escaped pair carries it.
std::string CabecalhoEscapado(const std::string& versao) {
  return "&lt;cabecalho versao=&quot;" + versao + "&quot; xmlns=&quot;" + kNsV2 + "&quot;&gt;&lt;versaoDados&gt;" +
         versao + "&lt;/versaoDados&gt;&lt;/cabecalho&gt;";
}

// One operation of the standard binding: the escaped pair inside nfse:<acao>Request, the prefix nfse
// declared on the envelope, the action under `caminho` of the service namespace.
TOperacaoEsperada OperacaoABRASF(const std::string& url, const std::string& acao, const std::string& caminho,
                                 const std::string& versao, const std::string& mensagem, size_t assinaturas,
                                 const std::string& cabecalhoSoap) {
  return {url,
          "text/xml; charset=utf-8",
          true,
          kNsServico + caminho + acao,
          "xmlns:nfse=\"" + kNsServico + "\"",
          cabecalhoSoap,
          "<nfse:" + acao + "Request><nfseCabecMsg>" + CabecalhoEscapado(versao) +
              "</nfseCabecMsg><nfseDadosMsg>{MSG:esc}</nfseDadosMsg></nfse:" + acao + "Request>",
          mensagem,
          assinaturas};
}

std::string LoteSincronoV2(const std::string& versao) {
  return "<EnviarLoteRpsSincronoEnvio xmlns=\"" + kNsV2 + "\"><LoteRps Id=\"Lote_42\" versao=\"" + versao +
         "\"><NumeroLote>42</NumeroLote>";
}

std::string ConsultaRpsV2(const std::string& ns) {
  return RespostaV2("ConsultarNfseRpsResposta", ns, adaptadortest::CompNfseV2("901", "1"));
}

std::string CancelamentoRespostaV2(const std::string& ns) {
  return RespostaV2("CancelarNfseResposta", ns,
                    "<RetCancelamento><NfseCancelamento><Confirmacao><Pedido><InfPedidoCancelamento "
                    "Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero><CpfCnpj><Cnpj>"
                    "11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345678</InscricaoMunicipal><CodigoMunicipio>"
                    "3550308</CodigoMunicipio></IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento>"
                    "</InfPedidoCancelamento></Pedido><DataHora>2024-05-13T12:40:00</DataHora></Confirmacao>"
                    "</NfseCancelamento></RetCancelamento>");
}

std::string ConsultaRpsV1(const std::string& ns) {
  return RespostaV2("ConsultarNfseRpsResposta", ns,
                    "<CompNfse><Nfse><InfNfse Id=\"N901\"><Numero>901</Numero><CodigoVerificacao>CV901</CodigoVerificacao>"
                    "<DataEmissao>2024-05-13T12:31:00</DataEmissao><IdentificacaoRps><Numero>1</Numero><Serie>A1</Serie>"
                    "<Tipo>1</Tipo></IdentificacaoRps></InfNfse></Nfse></CompNfse>");
}

std::string CancelamentoRespostaV1(const std::string& ns) {
  return RespostaV2("CancelarNfseResposta", ns,
                    "<Cancelamento><Confirmacao Id=\"C901\"><Pedido><InfPedidoCancelamento "
                    "Id=\"Canc_1122233300018112345678901\"><IdentificacaoNfse><Numero>901</Numero><Cnpj>11222333000181"
                    "</Cnpj><InscricaoMunicipal>12345678</InscricaoMunicipal><CodigoMunicipio>3550308</CodigoMunicipio>"
                    "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                    "<DataHoraCancelamento>2024-05-13T12:40:00</DataHoraCancelamento></Confirmacao></Cancelamento>");
}

namespace {
std::string CompNfseV1() {
  return "<CompNfse><Nfse><InfNfse Id=\"N901\"><Numero>901</Numero><CodigoVerificacao>CV901</CodigoVerificacao>"
         "<DataEmissao>2024-05-13T12:31:00</DataEmissao><IdentificacaoRps><Numero>1</Numero><Serie>A1</Serie>"
         "<Tipo>1</Tipo></IdentificacaoRps></InfNfse></Nfse></CompNfse>";
}
}  // namespace

std::string UrlV1(TOperacaoLinha op) {
  switch (op) {
    case TOperacaoLinha::Situacao: return "/ConsultarSituacao";
    case TOperacaoLinha::Lote: return "/ConsultarLote";
    case TOperacaoLinha::Faixa: return "/ConsultarNFSePorFaixa";
    default: return "/ConsultarNFSe";
  }
}

std::string UrlV2(TOperacaoLinha op) {
  switch (op) {
    case TOperacaoLinha::Lote: return "/ConsultarLote";
    case TOperacaoLinha::Prestado: return "/ConsultarNFSeServicoPrestado";
    case TOperacaoLinha::Tomado: return "/ConsultarNFSeServicoTomado";
    case TOperacaoLinha::Substituicao: return "/SubstituirNFSe";
    default: return "/ConsultarNFSePorFaixa";
  }
}

std::string NomeV1(TOperacaoLinha op) {
  switch (op) {
    case TOperacaoLinha::Situacao: return "ConsultarSituacaoLoteRps";
    case TOperacaoLinha::Lote: return "ConsultarLoteRps";
    case TOperacaoLinha::Faixa: return "ConsultarNfsePorFaixa";
    default: return "ConsultarNfse";
  }
}

std::string NomeV2(TOperacaoLinha op, const std::string& faixa) {
  switch (op) {
    case TOperacaoLinha::Lote: return "ConsultarLoteRps";
    case TOperacaoLinha::Prestado: return "ConsultarNfseServicoPrestado";
    case TOperacaoLinha::Tomado: return "ConsultarNfseServicoTomado";
    case TOperacaoLinha::Substituicao: return "SubstituirNfse";
    default: return faixa;
  }
}

std::string Minuscula(std::string nome) {
  if (!nome.empty()) nome[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(nome[0])));
  return nome;
}

std::string RaizV1(TOperacaoLinha op) {
  switch (op) {
    case TOperacaoLinha::Situacao: return "ConsultarSituacaoLoteRpsEnvio";
    case TOperacaoLinha::Lote: return "ConsultarLoteRpsEnvio";
    case TOperacaoLinha::Faixa: return "ConsultarNfseFaixaEnvio";
    default: return "ConsultarNfseEnvio";
  }
}

std::string RaizV2(TOperacaoLinha op) {
  switch (op) {
    case TOperacaoLinha::Lote: return "ConsultarLoteRpsEnvio";
    case TOperacaoLinha::Prestado: return "ConsultarNfseServicoPrestadoEnvio";
    case TOperacaoLinha::Tomado: return "ConsultarNfseServicoTomadoEnvio";
    case TOperacaoLinha::Substituicao: return "SubstituirNfseEnvio";
    default: return "ConsultarNfseFaixaEnvio";
  }
}

std::string EsquemaV1(TOperacaoLinha op, const std::string& antes, const std::string& depois) {
  const char* nome = op == TOperacaoLinha::Situacao ? "consultar_situacao_lote_rps_envio"
                     : op == TOperacaoLinha::Lote   ? "consultar_lote_rps_envio"
                                                    : "consultar_nfse_envio";
  return antes + nome + depois;
}

std::string RespostaOperacaoV1(TOperacaoLinha op, const std::string& ns) {
  switch (op) {
    case TOperacaoLinha::Situacao:
      return RespostaV2("ConsultarSituacaoLoteRpsResposta", ns, "<NumeroLote>42</NumeroLote><Situacao>4</Situacao>");
    case TOperacaoLinha::Lote:
      return RespostaV2("ConsultarLoteRpsResposta", ns, "<ListaNfse>" + CompNfseV1() + "</ListaNfse>");
    case TOperacaoLinha::Faixa:
      return RespostaV2("ConsultarNfseFaixaResposta", ns, "<ListaNfse>" + CompNfseV1() + "</ListaNfse>");
    default: return RespostaV2("ConsultarNfseResposta", ns, "<ListaNfse>" + CompNfseV1() + "</ListaNfse>");
  }
}

std::string RespostaOperacaoV2(TOperacaoLinha op, const std::string& ns) {
  const std::string lista = "<ListaNfse>" + adaptadortest::CompNfseV2("901", "1") + "</ListaNfse>";
  switch (op) {
    case TOperacaoLinha::Lote: return RespostaV2("ConsultarLoteRpsResposta", ns, "<Situacao>4</Situacao>" + lista);
    case TOperacaoLinha::Prestado: return RespostaV2("ConsultarNfseServicoPrestadoResposta", ns, lista);
    case TOperacaoLinha::Tomado: return RespostaV2("ConsultarNfseServicoTomadoResposta", ns, lista);
    case TOperacaoLinha::Substituicao:
      return RespostaV2("SubstituirNfseResposta", ns,
                        "<RetSubstituicao><NfseSubstituida>" + adaptadortest::CompNfseV2("901", "1") +
                            "</NfseSubstituida><NfseSubstituidora>" + adaptadortest::CompNfseV2("902", "2") +
                            "</NfseSubstituidora></RetSubstituicao>");
    default: return RespostaV2("ConsultarNfseFaixaResposta", ns, lista);
  }
}

void OperacoesV1(TLinhaEsperada& l, const std::string& ns, const std::vector<TOperacaoLinha>& ops, const TPedidoDe& pedido,
                 const TModeloDe& modelo) {
  for (const TOperacaoLinha op : ops) {
    TOutraOperacao& o = l.Operacoes[op];
    o.Pedido = pedido(op, RaizV1(op), "<Prestador>");
    o.Resposta = {modelo(op), RespostaOperacaoV1(op, ns)};
    if (op == TOperacaoLinha::Situacao)
      o.Leitura = {{"Situacao", "4"}, {"NumeroLote", "42"}};
    else
      o.Leitura = {{"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}, {"Situacao", "4"}, {"Nota", "901"}};
  }
}

void OperacoesV2(TLinhaEsperada& l, const std::string& ns, const std::vector<TOperacaoLinha>& ops, const TPedidoDe& pedido,
                 const TModeloDe& modelo) {
  for (const TOperacaoLinha op : ops) {
    TOutraOperacao& o = l.Operacoes[op];
    const std::string resto = op == TOperacaoLinha::Tomado         ? "<Consulente>"
                              : op == TOperacaoLinha::Substituicao ? "<SubstituicaoNfse"
                                                                   : "<Prestador>";
    o.Pedido = pedido(op, RaizV2(op), resto);
    o.Resposta = {modelo(op), RespostaOperacaoV2(op, ns)};
    if (op == TOperacaoLinha::Substituicao)
      o.Leitura = {{"Substituidora", "902"}, {"CodigoVerificacao", "CV901"}};
    else if (op == TOperacaoLinha::Lote)
      o.Leitura = {{"Situacao", "4"}, {"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}, {"Nota", "901"}};
    else
      o.Leitura = {{"NumeroNota", "901"}, {"CodigoVerificacao", "CV901"}, {"Nota", "901"}};
  }
}

void OperacoesABRASFPadrao(TLinhaEsperada& l, const std::string& versao,
                           const std::function<std::string(const std::string& acao)>& modelo,
                           const std::map<TOperacaoLinha, size_t>& assinaturas, const std::string& caminho,
                           const std::string& faixa, const std::string& cabecalhoSoap) {
  OperacoesV2(
      l, kNsV2,
      kOperacoesV2,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        const auto a = assinaturas.find(o);
        return OperacaoABRASF(UrlV2(o), NomeV2(o, faixa), caminho, versao, "<" + raiz + " xmlns=\"" + kNsV2 + "\">" + resto,
                              a == assinaturas.end() ? 0 : a->second, cabecalhoSoap);
      },
      [&](TOperacaoLinha o) { return modelo(NomeV2(o, faixa)); });
}

void OperacoesV2Uniformes(TLinhaEsperada& l, const std::string& ns, const TOperacaoDaPlataforma& operacao,
                          const std::function<std::string(const std::string& nome)>& resposta, size_t substituicao,
                          size_t consultas, const std::string& faixa, const std::vector<TOperacaoLinha>& ops) {
  const std::string declaracao = ns.empty() ? "" : " xmlns=\"" + ns + "\"";
  OperacoesV2(
      l, ns.empty() ? kNsV2 : ns, ops,
      [&](TOperacaoLinha o, const std::string& raiz, const std::string& resto) {
        return operacao(UrlV2(o), NomeV2(o, faixa), "<" + raiz + declaracao + ">" + resto,
                        o == TOperacaoLinha::Substituicao ? substituicao : consultas);
      },
      [&](TOperacaoLinha o) { return resposta(NomeV2(o, faixa)); });
}

std::string ConteudoDaRaiz(const std::string& documento) {
  const size_t a = documento.find('>'), b = documento.rfind("</");
  return documento.substr(a + 1, b - a - 1);
}

namespace {
bool DocumentoJson(const std::string& d) {
  const size_t i = d.find_first_not_of(" \t\r\n");
  return i != std::string::npos && (d[i] == '{' || d[i] == '[');
}
}  // namespace

std::string OutroPrestador(const std::string& doc) {
  const std::string d = std::regex_replace(doc, std::regex(R"((>|")\s*(?:11222333000181|11\.222\.333/0001-81)\s*(<|"))"),
                                           "$0199888777000166$2");
  return std::regex_replace(d, std::regex(R"((>|")\s*12345678\s*(<|"))"), "$0187654321$2");
}

namespace {
// The fixture's CNPJ as an element's or a JSON member's whole value, plain and formatted.
const std::regex kCnpjSimples(R"((>|")\s*11222333000181\s*(<|"))");
const std::regex kCnpjFormatado(R"((>|")\s*11\.222\.333/0001-81\s*(<|"))");
}  // namespace

std::vector<std::pair<std::string, std::string>> OutrosPrestadores(const std::string& doc) {
  std::vector<std::pair<std::string, std::string>> r;
  const auto juntar = [&](const char* nome, const std::string& d) {
    if (d != doc) r.emplace_back(nome, d);
  };
  juntar("another CNPJ", std::regex_replace(std::regex_replace(doc, kCnpjSimples, "$0199888777000166$2"), kCnpjFormatado,
                                            "$0199.888.777/0001-66$2"));
  const std::string formatado = std::regex_replace(doc, kCnpjSimples, "$0199.888.777/0001-66$2");
  juntar("another CNPJ, formatted", std::regex_replace(formatado, kCnpjFormatado, "$0199.888.777/0001-66$2"));
  // (An ABRASF identification holds a CPF in its own element.)
  std::string cpf = std::regex_replace(
      doc, std::regex(R"((<(\w+:)?CpfCnpj(?:\s[^>]*)?>\s*<(\w+:)?)Cnpj>\s*(?:11222333000181|11\.222\.333/0001-81)\s*</(\w+:)?Cnpj>)"),
      "$1Cpf>12345678909</$4Cpf>");
  cpf = std::regex_replace(std::regex_replace(cpf, kCnpjSimples, "$0112345678909$2"), kCnpjFormatado, "$01123.456.789-09$2");
  juntar("a CPF", cpf);
  juntar("another municipal registration", std::regex_replace(doc, std::regex(R"((>|")\s*12345678\s*(<|"))"), "$0187654321$2"));
  return r;
}

std::string PrestadorFormatado(const std::string& doc) {
  return std::regex_replace(doc, kCnpjSimples, "$0111.222.333/0001-81$2");
}

std::string ErrosAoLado(const std::string& doc, const std::string& erros) {
  if (erros.empty()) return {};
  if (DocumentoJson(doc) || DocumentoJson(erros)) {
    if (!DocumentoJson(doc) || !DocumentoJson(erros)) return {};
    try {
      auto d = nlohmann::json::parse(doc);
      const auto e = nlohmann::json::parse(erros);
      if (!d.is_object() || !e.is_object()) return {};
      bool novo = false;
      for (auto it = e.begin(); it != e.end(); ++it)
        if (!d.contains(it.key())) {
          d[it.key()] = it.value();
          novo = true;
        }
      return novo ? d.dump() : std::string();
    } catch (const std::exception&) {
      return {};
    }
  }
  // Documents of one root each: the errors' root content goes first into the reply's root.
  auto inicioRaiz = [](const std::string& x) {
    size_t p = 0;
    while ((p = x.find('<', p)) != std::string::npos && (x.compare(p, 2, "<?") == 0 || x.compare(p, 2, "<!") == 0)) ++p;
    return p;
  };
  const size_t re = inicioRaiz(erros), rd = inicioRaiz(doc);
  if (re == std::string::npos || rd == std::string::npos) return {};
  const size_t fe = erros.find('>', re), fd = doc.find('>', rd);
  const size_t ce = erros.rfind("</");
  if (fe == std::string::npos || fd == std::string::npos || ce == std::string::npos || ce <= fe) return {};
  if (erros[fe - 1] == '/' || doc[fd - 1] == '/') return {};
  auto nome = [](const std::string& x, size_t ini) {
    const std::string n = x.substr(ini + 1, x.find_first_of(" />", ini) - ini - 1);
    return n.substr(n.find(':') == std::string::npos ? 0 : n.find(':') + 1);
  };
  // An error document that is the list itself (the reply of a platform that answers with what its
  // root holds) goes before the reply's own elements.
  const std::string raizErros = nome(erros, re);
  const bool lista = raizErros.find("Lista") != std::string::npos || raizErros.find("Erro") != std::string::npos ||
                     raizErros.find("Mensage") != std::string::npos;
  if (lista && raizErros != nome(doc, rd)) return doc.substr(0, rd) + erros.substr(re) + doc.substr(rd);
  const std::string conteudo = erros.substr(fe + 1, ce - fe - 1);
  if (conteudo.find('<') == std::string::npos) return {};
  std::string d = doc;
  d.insert(fd + 1, conteudo);
  return d;
}

std::string ErrosDaOperacaoAoLado(const std::string& doc, const std::string& errosDaOperacao,
                                  const std::string& errosDaEmissao) {
  if (errosDaOperacao.empty()) return ErrosAoLado(doc, errosDaEmissao);
  const auto raiz = [](const std::string& x) {
    const size_t p = x.find_first_not_of(" \t\r\n");
    return p == std::string::npos ? std::string() : x.substr(p, x.find_first_of(" />", p) - p);
  };
  return raiz(errosDaOperacao) == raiz(doc) ? ErrosAoLado(doc, errosDaOperacao) : errosDaOperacao + doc;
}

void OperacoesV2PorNome(TLinhaEsperada& l, const std::string& ns, const std::vector<TOperacaoLinha>& ops,
                        const TPedidoPorNome& pedido, const std::function<std::string(const std::string& nome)>& modelo,
                        size_t assinaturasSubstituicao, const std::string& faixa) {
  OperacoesV2Uniformes(l, ns, pedido, modelo, assinaturasSubstituicao, 0, faixa, ops);
}

void RespostaFaixaComPor(TLinhaEsperada& l) {
  for (const auto o : {TOperacaoLinha::Numero, TOperacaoLinha::Faixa, TOperacaoLinha::Periodo})
    if (const auto p = l.Operacoes.find(o); p != l.Operacoes.end())
      fiscal::ReplaceAll(p->second.Resposta.Documento, "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
}

std::vector<TEscritaEsperada> EscritaV2(const std::string& item, const std::string& tomador) {
  return {{tomador + "/RazaoSocial", "José da Silva & Filhos <Consertos>"}, {"Servico/ItemListaServico", item}};
}

const char* NomeOperacao(TOperacaoLinha op) {
  switch (op) {
    case TOperacaoLinha::Situacao: return "Situacao";
    case TOperacaoLinha::Lote: return "Lote";
    case TOperacaoLinha::Numero: return "Numero";
    case TOperacaoLinha::Faixa: return "Faixa";
    case TOperacaoLinha::Periodo: return "Periodo";
    case TOperacaoLinha::Prestado: return "Prestado";
    case TOperacaoLinha::Tomado: return "Tomado";
    case TOperacaoLinha::Chave: return "Chave";
    case TOperacaoLinha::Link: return "Link";
    case TOperacaoLinha::Substituicao: return "Substituicao";
    case TOperacaoLinha::Token: return "Token";
    case TOperacaoLinha::Evento: return "Evento";
    case TOperacaoLinha::ConsultaEvento: return "ConsultaEvento";
    case TOperacaoLinha::DFe: return "DFe";
    case TOperacaoLinha::Parametros: return "Parametros";
    case TOperacaoLinha::SeqRps: return "SeqRps";
  }
  return "?";
}

namespace {

std::vector<TFuncaoLinhas>& Registradas() {
  static std::vector<TFuncaoLinhas> funcoes;
  return funcoes;
}

// The rows of the file registered at `funcao`, built on its first use and kept for the process.
const std::vector<TLinhaEsperada>& LinhasDaFuncao(size_t funcao) {
  static std::mutex guarda;
  static std::map<size_t, std::vector<TLinhaEsperada>> feitas;
  const std::lock_guard<std::mutex> trava(guarda);
  auto f = feitas.find(funcao);
  if (f == feitas.end()) f = feitas.emplace(funcao, Registradas().at(funcao)()).first;
  return f->second;
}

TIdLinha IdDe(const TLinhaEsperada& l, size_t funcao, size_t posicao) {
  TIdLinha id;
  id.Plataforma = l.Plataforma;
  id.Versao = l.Versao;
  id.Funcao = funcao;
  id.Posicao = posicao;
  id.ContentType = l.Resposta.ContentType;
  id.Escrita = !l.Escrita.empty();
  // A platform without cancellation gives the query's reply alone.
  id.Respostas = !l.RespostaCancelamento.Modelo.empty() || (l.Cancelamento.Url.empty() && !l.RespostaConsulta.Modelo.empty());
  id.Operacoes = !l.Operacoes.empty();
  id.Confirma = ConfirmacoesDe(l).Alguma();
  return id;
}

// The ids are kept in a file beside the program, under the program's size and time of change and the
// number of rows files: a program linked again (rows changed, added or removed) builds them anew.
const char* const kCabecalhoIds = "ids das linhas esperadas 2";

std::string Programa() {
  std::error_code erro;
  const std::string programa = std::filesystem::read_symlink("/proc/self/exe", erro).string();
  if (erro || programa.find(" (deleted)") != std::string::npos) return {};
  return programa;
}

std::string ChaveDoPrograma(const std::string& programa) {
  struct stat st {};
  if (stat(programa.c_str(), &st) != 0) return {};
  return std::string(kCabecalhoIds) + "\t" + std::to_string(st.st_size) + "\t" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + "\t" + std::to_string(Registradas().size());
}

std::optional<std::vector<TIdLinha>> LerIds(const std::string& arquivo, const std::string& chave) {
  std::ifstream in(arquivo);
  std::string linha;
  if (!std::getline(in, linha) || linha != chave) return std::nullopt;
  std::vector<TIdLinha> ids;
  // The fields of a line, as views into it (the program reads the file at every start).
  std::string_view c[9];
  auto numero = [](std::string_view t, size_t& n) {
    const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
  };
  while (std::getline(in, linha)) {
    const std::string_view l(linha);
    size_t campos = 0;
    for (size_t ini = 0;; ++campos) {
      const size_t tab = l.find('\t', ini);
      if (campos < 9) c[campos] = l.substr(ini, tab == std::string_view::npos ? std::string_view::npos : tab - ini);
      if (tab == std::string_view::npos) break;
      ini = tab + 1;
    }
    TIdLinha id;
    if (campos + 1 != 9 || !numero(c[2], id.Funcao) || !numero(c[3], id.Posicao)) return std::nullopt;
    id.Plataforma = c[0];
    id.Versao = c[1];
    id.Escrita = c[4] == "1";
    id.Respostas = c[5] == "1";
    id.Operacoes = c[6] == "1";
    id.Confirma = c[7] == "1";
    id.ContentType = c[8];
    if (id.Funcao >= Registradas().size()) return std::nullopt;
    ids.push_back(std::move(id));
  }
  return ids;
}

// Written whole under a name of its own, then renamed: test programs started side by side read either
// no file or a whole one.
void GravarIds(const std::string& arquivo, const std::string& chave, const std::vector<TIdLinha>& ids) {
  const std::string temporario = arquivo + "." + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream out(temporario, std::ios::trunc);
    out << chave << "\n";
    for (const auto& id : ids)
      out << id.Plataforma << "\t" << id.Versao << "\t" << id.Funcao << "\t" << id.Posicao << "\t" << id.Escrita << "\t"
          << id.Respostas << "\t" << id.Operacoes << "\t" << id.Confirma << "\t" << id.ContentType << "\n";
    if (!out.flush()) {
      out.close();
      std::remove(temporario.c_str());
      return;
    }
  }
  if (std::rename(temporario.c_str(), arquivo.c_str()) != 0) std::remove(temporario.c_str());
}

}  // namespace

TConfirmacoes ConfirmacoesDe(const TLinhaEsperada& l) {
  TConfirmacoes c;
  c.Emissao = !l.Resposta.Assincrona && !l.Resposta.SoSituacao && l.NumeroNFSe.empty();
  c.PorRps = !l.Consulta.Url.empty() && !l.RespostaConsulta.Modelo.empty() && l.NumeroNFSe.empty();
  c.Cancelamento = !l.Cancelamento.Url.empty() && !l.RespostaCancelamento.Modelo.empty();
  c.Lote = l.Operacoes.count(TOperacaoLinha::Lote) > 0;
  c.Numero = l.Operacoes.count(TOperacaoLinha::Numero) > 0;
  return c;
}

bool RegistrarLinhas(TFuncaoLinhas funcao) {
  Registradas().push_back(funcao);
  return true;
}

const std::vector<TIdLinha>& IdsDasLinhas() {
  static const std::vector<TIdLinha> ids = [] {
    const std::string programa = Programa();
    const std::string arquivo = programa.empty() ? "" : programa + ".linhas", chave = ChaveDoPrograma(programa);
    if (!arquivo.empty() && !chave.empty())
      if (auto lidos = LerIds(arquivo, chave)) return *lidos;
    std::vector<TIdLinha> r;
    for (size_t f = 0; f < Registradas().size(); ++f) {
      const auto& linhas = LinhasDaFuncao(f);
      for (size_t p = 0; p < linhas.size(); ++p) r.push_back(IdDe(linhas[p], f, p));
    }
    // The files register in the linker's order: the rows run in the order of their names.
    std::stable_sort(r.begin(), r.end(), [](const TIdLinha& a, const TIdLinha& b) {
      return std::tie(a.Plataforma, a.Versao) < std::tie(b.Plataforma, b.Versao);
    });
    if (!arquivo.empty() && !chave.empty()) GravarIds(arquivo, chave, r);
    return r;
  }();
  return ids;
}

const TLinhaEsperada& LinhaDe(const TIdLinha& id) {
  const auto& linhas = LinhasDaFuncao(id.Funcao);
  if (id.Posicao >= linhas.size() || linhas[id.Posicao].Plataforma != id.Plataforma ||
      linhas[id.Posicao].Versao != id.Versao)
    throw std::logic_error("the ids of the expected rows kept beside the program do not match its rows (" + id.Plataforma +
                           " " + id.Versao + "): remove " + Programa() + ".linhas");
  return linhas[id.Posicao];
}

const std::vector<const TLinhaEsperada*>& LinhasEsperadas() {
  static const std::vector<const TLinhaEsperada*> linhas = [] {
    std::vector<const TLinhaEsperada*> r;
    for (const auto& id : IdsDasLinhas()) r.push_back(&LinhaDe(id));
    return r;
  }();
  return linhas;
}

namespace {

std::string NomeFeito(const TIdLinha& id) {
  std::string n = id.Plataforma + "_" + id.Versao;
  std::erase(n, '.');
  return n;
}

// Each row's name, made once, in the order of the ids (every suite of the program asks for them at
// its start).
const std::vector<std::string>& NomesDasLinhas() {
  static const std::vector<std::string> nomes = [] {
    std::vector<std::string> r;
    r.reserve(IdsDasLinhas().size());
    for (const auto& id : IdsDasLinhas()) r.push_back(NomeFeito(id));
    return r;
  }();
  return nomes;
}

}  // namespace

std::string NomeDe(const TIdLinha& id) {
  const auto& ids = IdsDasLinhas();
  if (!ids.empty() && &id >= ids.data() && &id < ids.data() + ids.size()) return NomesDasLinhas()[&id - ids.data()];
  return NomeFeito(id);
}

namespace {

// GoogleTest's wildcards: '*' any text, '?' one character.
bool Casa(const char* padrao, const char* nome) {
  for (; *padrao; ++padrao, ++nome) {
    if (*padrao == '*') {
      for (const char* resto = nome;; ++resto) {
        if (Casa(padrao + 1, resto)) return true;
        if (!*resto) return false;
      }
    }
    if (!*nome || (*padrao != '?' && *padrao != *nome)) return false;
  }
  return !*nome;
}

// The filter the program was started with, as far as it picks rows. A test of a row is named
// "<prefix>/<Suite>.<Test>/<row>": a positive pattern can select it only where some end of the pattern
// matches "/<row>" (what comes before stands for the rest of the name); a negative pattern of wildcards
// alone selects nothing at all. Whatever the filter lets through is filtered again, by name, by GoogleTest.
struct TFiltroDeLinhas {
  std::vector<std::string> Positivos;
  bool Nenhuma = false;

  TFiltroDeLinhas() {
    const std::string filtro = GTEST_FLAG_GET(filter);
    const size_t menos = filtro.find('-');
    auto padroes = [](const std::string& texto) {
      std::vector<std::string> r;
      for (size_t a = 0; a <= texto.size();) {
        const size_t b = std::min(texto.find(':', a), texto.size());
        if (b > a) r.push_back(texto.substr(a, b - a));
        a = b + 1;
      }
      return r;
    };
    Positivos = padroes(filtro.substr(0, menos));
    if (menos != std::string::npos)
      for (const auto& p : padroes(filtro.substr(menos + 1)))
        if (p.find_first_not_of('*') == std::string::npos) Nenhuma = true;
  }

  bool Deixa(const std::string& linha) const {
    if (Nenhuma) return false;
    if (Positivos.empty()) return true;
    const std::string nome = "/" + linha;
    for (const auto& p : Positivos)
      for (size_t k = 0; k <= p.size(); ++k)
        if (Casa(p.c_str() + k, nome.c_str())) return true;
    return false;
  }
};

}  // namespace

std::vector<const TIdLinha*> LinhasOnde(const std::function<bool(const TIdLinha&)>& tem) {
  // Registering a test costs the start of the program, which CTest pays for every entry: only the rows
  // the filter can select are registered (none for an empty run, one row's tests for an entry). The
  // filter is the program's: each row is looked at once, whichever suites ask.
  static const std::vector<char> deixadas = [] {
    const TFiltroDeLinhas filtro;
    std::vector<char> r;
    if (filtro.Nenhuma) return r;
    const auto& nomes = NomesDasLinhas();
    r.reserve(nomes.size());
    for (const auto& nome : nomes) r.push_back(filtro.Deixa(nome));
    return r;
  }();
  std::vector<const TIdLinha*> r;
  if (deixadas.empty()) return r;
  const auto& ids = IdsDasLinhas();
  for (size_t i = 0; i < ids.size(); ++i)
    if (tem(ids[i]) && deixadas[i]) r.push_back(&ids[i]);
  return r;
}

std::vector<std::string> AssinadosSubstituicaoSemId(const std::string& mensagem) {
  if (mensagem.rfind("<SubstituirNfseEnvio", 0) != 0) return {mensagem};
  auto trecho = [&](const std::string& tag) {
    // The RPS holds an RPS identification group of the same name: its end is the last.
    const size_t a = mensagem.find("<" + tag + ">"), b = mensagem.rfind("</" + tag + ">");
    return a == std::string::npos || b == std::string::npos ? std::string()
                                                            : mensagem.substr(a + tag.size() + 2, b - a - tag.size() - 2);
  };
  return {"<CancelarNfseEnvio xmlns=\"" + kNsV2 + "\"><Pedido>" + trecho("Pedido") + "</Pedido></CancelarNfseEnvio>",
          "<Rps xmlns=\"" + kNsV2 + "\">" + trecho("Rps") + "</Rps>"};
}

std::vector<std::string> AssinadosRpsSemId(const std::string& mensagem) {
  std::vector<std::string> r;
  const std::string ini = "<Rps><InfDeclaracaoPrestacaoServico", fim = "</Signature></Rps>";
  for (size_t a = 0; (a = mensagem.find(ini, a)) != std::string::npos;) {
    const size_t b = mensagem.find(fim, a);
    if (b == std::string::npos) break;
    r.push_back("<Rps xmlns=\"" + kNsV2 + "\">" + mensagem.substr(a + 5, b + fim.size() - a - 5));
    a = b;
  }
  if (r.empty()) r.push_back(mensagem);
  return r;
}

void PeriodoDaConsulta(nfse::TInfConsultaNFSe& inf) {
  inf.DataInicial = fiscal::EncodeDateTime(2024, 5, 1, 0, 0, 0);
  inf.DataFinal = fiscal::EncodeDateTime(2024, 5, 31, 23, 59, 59);
}

}  // namespace esperados
