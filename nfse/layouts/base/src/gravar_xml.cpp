#include "nfse/gravar_xml.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "nfse/provedor.h"

namespace nfse {

using fiscal::TFiscalXmlNode;

namespace {

// "nfse::TNFSeW_ABRASFv1" -> "TNFSeW_ABRASFv1".
std::string NomeSemNamespace(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string nome = (status == 0 && d) ? d : t.name();
  std::free(d);
  size_t p = nome.rfind("::");
  return p == std::string::npos ? nome : nome.substr(p + 2);
}

}  // namespace

void TAjusteEscrita::Aplicar(TNFSeWClass& w) const {
  if (FormatoEmissao) w.FormatoEmissao = *FormatoEmissao;
  if (FormatoCompetencia) w.FormatoCompetencia = *FormatoCompetencia;
  if (FormatoItemListaServico) w.FormatoItemListaServico = *FormatoItemListaServico;
  if (FormatoAliq) w.FormatoAliq = *FormatoAliq;
  if (DivAliq100) w.DivAliq100 = *DivAliq100;
  if (NrMinExigISS) w.NrMinExigISS = *NrMinExigISS;
  if (NrMaxExigISS) w.NrMaxExigISS = *NrMaxExigISS;
  if (NrOcorrItemListaServico) w.NrOcorrItemListaServico = *NrOcorrItemListaServico;
  if (GerarIDRps) w.GerarIDRps = *GerarIDRps;
  if (GerarNSRps) w.GerarNSRps = *GerarNSRps;
  if (DecimalChar) w.Opcoes().DecimalChar = *DecimalChar;
  if (SuprimirDecimais) w.Opcoes().SuprimirDecimais = *SuprimirDecimais;
}

TNFSeWClass::TNFSeWClass(IFiscalNFSeProvider& AOwner, TNFSe& ANFSe) : NFSe(&ANFSe), FpAOwner(&AOwner) {
  InicializarOpcoes();  // a TXmlWriterOptions, with the defaults of its declaration
}

TNFSeWClass::~TNFSeWClass() = default;

std::unique_ptr<fiscal::TFiscalXmlWriterOptions> TNFSeWClass::CriarOpcoes() {
  return std::make_unique<TXmlWriterOptions>();
}

void TNFSeWClass::Configurar() {
  if (FConfigurado) return;
  FConfigurado = true;
  ConfigurarEscrita();
}

std::string TNFSeWClass::NomeClasse() const { return NomeSemNamespace(typeid(*this)); }

bool TNFSeWClass::GerarXml() {
  throw fiscal::EFiscalDFeException(NomeClasse() + ".GerarXml, não implementado");
}

std::string TNFSeWClass::ObterNomeArquivo() { return fiscal::OnlyNumber(NFSe->InfID.ID) + ".xml"; }

void TNFSeWClass::ConfigurarEscrita() {
  const auto& params = FpAOwner->ConfigGeral().Params;
  FormatoEmissao = fiscal::tcDatHor;
  FormatoCompetencia = fiscal::tcDatHor;
  // Checked in this order: a later key wins.
  FormatoItemListaServico = filsComFormatacao;
  if (params.TemParametro("NaoFormatarItemServico")) FormatoItemListaServico = filsSemFormatacao;
  if (params.TemParametro("NaoFormatarItemServicoSemZeroEsquerda"))
    FormatoItemListaServico = filsSemFormatacaoSemZeroEsquerda;
  if (params.TemParametro("FormatarItemServicoSemZeroEsquerda"))
    FormatoItemListaServico = filsComFormatacaoSemZeroEsquerda;
  if (params.TemParametro("FormatarItemServicoNaoSeAplica")) FormatoItemListaServico = filsNaoSeAplica;
  FormatoAliq = params.TemParametro("Aliquota2Casas") ? fiscal::tcDe2 : fiscal::tcDe4;
  DivAliq100 = params.TemParametro("Dividir100");
  NrMinExigISS = 1;
  NrMaxExigISS = 1;
  NrOcorrItemListaServico = 1;
  GerarIDRps = false;
  GerarNSRps = true;
}

void TNFSeWClass::DefinirIdRps() {
  NFSe->InfID.ID = "Rps_" + fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
}

void TNFSeWClass::DefinirIdDeclaracao() {
  NFSe->InfID.ID = "Dec_" + fiscal::OnlyNumber(NFSe->IdentificacaoRps.Numero) + NFSe->IdentificacaoRps.Serie;
}

TFiscalXmlNode TNFSeWClass::GerarElementoCnpj(const std::string& valor) {
  return AdicionarNo(fiscal::tcStr, "#34", "Cnpj", 14, 14, 1, fiscal::OnlyNumber(valor), "CNPJ(MF)");
}

TFiscalXmlNode TNFSeWClass::GerarElementoCpfCnpj(const std::string& valor) {
  TFiscalXmlNode no = CriarElemento("CpfCnpj");
  const std::string digitos = fiscal::OnlyNumber(valor);
  if (digitos.size() > 11)
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#34", "Cnpj", 14, 14, 1, digitos, "CNPJ(MF)"));
  else
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#34", "Cpf", 11, 11, 1, digitos, "CPF"));
  return no;
}

std::string TNFSeWClass::ConteudoTxt() const {
  std::string t;
  for (const auto& linha : FConteudoTxt) t += linha + "\r\n";
  return t;
}

std::string TNFSeWClass::MascararItemServico(const std::string& codigo) {
  if (codigo.size() > 5) return codigo;
  const std::string digitos = fiscal::OnlyNumber(codigo);
  long long n = 0;
  for (char c : digitos) n = n * 10 + (c - '0');
  std::string q = std::to_string(n);
  if (q.size() < 4) q.insert(0, 4 - q.size(), '0');
  q.resize(4);  // a longer number keeps its first four digits
  return q.substr(0, 2) + "." + q.substr(2, 2);
}

std::string TNFSeWClass::FormatarItemServico(const std::string& codigo, TFormatoItemListaServico formato) {
  if (formato == filsNaoSeAplica) return codigo;
  const std::string mascarado = MascararItemServico(codigo);
  switch (formato) {
    case filsSemFormatacao: return fiscal::OnlyNumber(mascarado);
    case filsComFormatacaoSemZeroEsquerda:
      return !mascarado.empty() && mascarado[0] == '0' ? mascarado.substr(1) : mascarado;
    case filsSemFormatacaoSemZeroEsquerda: {
      std::string d = fiscal::OnlyNumber(mascarado);
      return !d.empty() && d[0] == '0' ? d.substr(1) : d;
    }
    default: return mascarado;
  }
}

double TNFSeWClass::NormatizarAliquota(double aliquota, bool dividir) {
  double r = aliquota < 1 ? aliquota * 100 : aliquota;
  return dividir ? r / 100 : r;
}

void TNFSeWClass::ObterMunicipioUF(int codigoIbge, std::string& uf, std::string& nome) const {
  uf.clear();
  nome.clear();
  if (!IniParams) return;
  const std::string secao = std::to_string(codigoIbge);
  uf = IniParams->ReadString(secao, "UF");
  nome = IniParams->ReadString(secao, "Nome");
}

}  // namespace nfse
