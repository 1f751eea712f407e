// Every municipality of the built-in parameter text, out of the box: configured as a user would choose
// it, one RPS emitted in homologation in the platform's default mode, with the platform's shipped
// schemas, the test certificate and credentials. The text's addresses are moved onto one loopback
// stand-in that answers every path (each keeps its path), so nothing leaves the machine. A municipality
// sends when its request reaches the stand-in; the ones that stop before sending are listed, with the
// reason, in data/municipios-sem-envio.txt, which the sweep must match exactly: a change that makes a
// municipality stop (or start) sending shows here, with the lines to put in the list.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "fiscal/testkit/golden.h"
#include "fiscal/text.h"
#include "nfse/kit/testkit.h"
#include "nfse/ini_params.h"

using namespace nfse;
using namespace adaptadortest;

namespace {

const char* const kLista = PK_SOURCE_DIR "/nfse/providers/tests/data/municipios-sem-envio.txt";

std::string Versao(const TIniParams& ini, const std::string& secao) {
  const std::string v = ini.ReadString(secao, "Versao");
  return v.empty() ? "1.00" : v;
}

// The reason, on one line, without this machine's folders, cut to a readable length.
std::string Motivo(std::string texto, const std::string& pastaTeste) {
  fiscal::ReplaceAll(texto, "\r", " ");
  fiscal::ReplaceAll(texto, "\n", " ");
  fiscal::ReplaceAll(texto, std::string(PK_DIST_DIR), "<programa>");
  fiscal::ReplaceAll(texto, pastaTeste, "<teste>");
  texto = std::regex_replace(texto, std::regex(R"(\{[^{}]*\})"), "");  // namespaces of element names
  if (texto.size() > 200) {
    size_t corte = 197;
    while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;  // whole UTF-8 characters
    texto = texto.substr(0, corte) + "...";
  }
  return texto;
}

// The list: "<ibge> <platform> <version> <code>" -> the reason after " # ", for people (not compared:
// texts of outside libraries may word it otherwise).
std::map<std::string, std::string> LerLista() {
  std::map<std::string, std::string> r;
  std::ifstream in(kLista);
  std::string linha;
  while (std::getline(in, linha)) {
    if (linha.empty() || linha[0] == '#') continue;
    const size_t comentario = linha.find(" # ");
    r[linha.substr(0, comentario)] = comentario == std::string::npos ? "" : linha.substr(comentario + 3);
  }
  return r;
}

// The fixture invoice completed as the issuing program fills it for an issuer of the municipality: the
// application's version, the environment, the issuer's address there and the taker's country.
void Completar(TNFSe& n, const std::string& ibge, const std::string& uf, const std::string& nome) {
  n.verAplic = "1.0";
  n.Producao = snNao;
  n.Servico.CodigoMunicipio = ibge;
  n.Servico.MunicipioIncidencia = std::stoi(ibge);
  auto& e = n.Prestador.Endereco;
  e.CodigoMunicipio = ibge;
  e.Endereco = "Avenida Brasil";
  e.Numero = "200";
  e.Bairro = "Centro";
  e.xMunicipio = nome;
  e.UF = uf;
  e.CodigoPais = 1058;
  e.xPais = "BRASIL";
  e.CEP = "01001000";
  auto& t = n.Tomador;
  t.IdentificacaoTomador.Tipo = tpPF;
  t.Endereco.TipoLogradouro = "RUA";
  t.Endereco.TipoBairro = "BAIRRO";
  t.Endereco.xMunicipio = "Sao Paulo";
  t.Endereco.xPais = "BRASIL";
}

// One state at a time (the first two digits of the IBGE code), so each run stays short.
class Municipios : public AdaptadorFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(Municipios, EachSendsInHomologationOrIsListed) {
  const std::string estado = GetParam();
  Certificado();
  server.SetDefaultReply(Resposta(Soap11("<ok/>")));
  fiscal::testkit::WriteFile(dir + "/params.ini", TextoNaBancada(server.BaseUrl()));
  auto& cfg = nfse.Configuracoes();
  cfg.Arquivos().IniServicos = dir + "/params.ini";
  cfg.WebServices().Params.clear();
  cfg.WebServices().Ambiente = fiscal::taHomologacao;
  cfg.WebServices().TimeOut = 2000;  // only the stand-in is reachable
  cfg.Geral().MontarPathSchema = false;
  nfse.LerCidades();

  TIniParams ini;
  ini.Carregar(cfg.WebServices().Params);
  std::map<std::string, int> enviados, parados;
  std::map<std::string, std::string> achados;  // list key -> reason
  int total = 0;
  const auto inicio = std::chrono::steady_clock::now();
  for (const auto& secao : ini.Sections()) {
    if (secao.size() != 7 || secao.find_first_not_of("0123456789") != std::string::npos) continue;
    if (secao.compare(0, 2, estado) != 0) continue;
    const std::string plataforma = ini.ReadString(secao, "Provedor");
    if (plataforma.empty()) continue;
    ++total;
    const std::string chave = secao + " " + plataforma + " " + Versao(ini, secao);
    // Each municipality's requests alone: the stand-in hands out copies of what it recorded.
    server.ClearRequests();
    std::string codigo, motivo;
    try {
      // As the issuing program does: the platform's folder of the shipped schemas.
      cfg.Arquivos().PathSchemas = std::string(PK_DIST_DIR) + "/Schemas/NFSe/" + plataforma + "/";
      cfg.Geral().SetCodigoMunicipio(std::stoi(secao));
      nfse.NotasFiscais().Clear();
      // Series "1": the numeric series most municipalities' issuers use (several layouts take no other).
      TNFSe& n = NovaNota({.SerieRps = "1"}).NFSe();
      Completar(n, secao, ini.ReadString(secao, "UF"), ini.ReadString(secao, "Nome"));
      // The national layout codes the service in its own tables: six digits nationally, three for the
      // municipality's own subdivision.
      if (plataforma == "PadraoNacional") n.Servico.ItemListaServico = "140101", n.Servico.CodigoTributacaoMunicipio = "001";
      nfse.Emitir("1", meAutomatico, false);
      const auto& erros = nfse.WebService().Emite.Erros;
      if (erros.Count() > 0) codigo = erros[0].Codigo, motivo = erros[0].Descricao;
    } catch (const std::exception& e) {
      codigo = "exception";
      motivo = e.what();
    }
    if (!server.Requests().empty()) {
      ++enviados[plataforma];
    } else {
      ++parados[plataforma];
      achados[chave + " " + (codigo.empty() ? "none" : codigo)] = Motivo(motivo, dir);
    }
  }
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();

  int nEnviados = 0;
  for (const auto& [p, n] : enviados) nEnviados += n;
  std::cout << "[ sweep ] state " << estado << ": " << total << " municipalities, " << nEnviados << " sent, " << achados.size()
            << " stopped, in " << segundos << " s\n";
  std::map<std::string, std::map<std::string, int>> porMotivo;  // code -> platform -> count
  for (const auto& [c, m] : achados) {
    std::istringstream campos(c);
    std::string ibge, plataforma, versao, codigo;
    campos >> ibge >> plataforma >> versao >> codigo;
    ++porMotivo[codigo][plataforma];
  }
  for (const auto& [codigo, plataformas] : porMotivo) {
    std::cout << "[ sweep ] stopped with " << codigo << ":";
    for (const auto& [p, n] : plataformas) std::cout << " " << p << " " << n;
    std::cout << "\n";
  }

  EXPECT_GT(total, 0);
  std::map<std::string, std::string> lista = LerLista();
  std::erase_if(lista, [&](const auto& l) { return l.first.compare(0, 2, estado) != 0; });
  std::string faltam, sobram;
  for (const auto& [c, m] : achados)
    if (!lista.count(c)) faltam += c + " # " + m + "\n";
  for (const auto& [c, m] : lista)
    if (!achados.count(c)) sobram += c + (m.empty() ? "" : " # " + m) + "\n";
  if (!faltam.empty() || !sobram.empty()) {
    std::string todas;
    for (const auto& [c, m] : achados) todas += c + " # " + m + "\n";
    ADD_FAILURE() << "The municipalities of state " << estado << " that stop before sending differ from " << kLista
                  << ".\nStopping now, not listed:\n" << faltam << "Listed, but sending now:\n" << sobram
                  << "The state's lines of the list as they should be (they replace its lines " << estado
                  << "xxxxx):\n" << todas;
  }
}

INSTANTIATE_TEST_SUITE_P(Estados, Municipios,
                         ::testing::Values("11", "12", "13", "14", "15", "16", "17", "21", "22", "23", "24", "25", "26",
                                           "27", "28", "29", "31", "32", "33", "35", "41", "42", "43", "50", "51",
                                           "52", "53"));

}  // namespace
