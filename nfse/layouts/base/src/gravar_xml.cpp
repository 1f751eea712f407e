#include "nfse/gravar_xml.h"

#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "comum.h"
#include "nfse/provedor.h"

namespace nfse {

using fiscal::TFiscalXmlNode;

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
  if (PrefixoPadrao) w.PrefixoPadrao = *PrefixoPadrao;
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

std::string TNFSeWClass::NomeClasse() const { return detail::NomeSemNamespace(typeid(*this)); }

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

// ---------------------------------------------------------------- groups of the ABRASF layouts

void TNFSeWClass::IniciarDocumento() {
  Opcoes().QuebraLinha = FpAOwner->ConfigGeral().QuebradeLinha;
  ListaDeAlertas().clear();
  Document().Clear();
}

TFiscalXmlNode TNFSeWClass::IniciarRps(bool comNameSpace) {
  Configurar();
  IniciarDocumento();
  TFiscalXmlNode raiz = CriarElemento("Rps");
  const std::string& ns = FpAOwner->ConfigMsgDados().XmlRps.xmlns;
  if (comNameSpace && !ns.empty()) {
    // With a default prefix the element names already carry it: only the declaration is added.
    if (PrefixoPadrao.empty())
      raiz.SetNamespace(ns);
    else
      raiz.DeclareNamespace(ns, PrefixoPadrao);
  }
  Document().SetRoot(raiz);
  return raiz;
}

TFiscalXmlNode TNFSeWClass::GerarNumeroSerieRps(const std::string& grupo, const TIdentificacaoRps& rps, int ocorrSerie,
                                                const std::string& sufixo) {
  TFiscalXmlNode no = CriarElemento(grupo);
  no.AppendChild(
      AdicionarNo(fiscal::tcStr, "#1", "Numero", 1, 15, 1, fiscal::OnlyNumber(rps.Numero), "Numero do RPS" + sufixo));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#2", "Serie", 1, 5, ocorrSerie, rps.Serie, "Serie do RPS" + sufixo));
  return no;
}

TFiscalXmlNode TNFSeWClass::GerarTipoRps(TTipoRPS tipo, int ocorrencia, const std::string& sufixo) {
  return AdicionarNo(fiscal::tcStr, "#3", "Tipo", 1, 1, ocorrencia, FpAOwner->TipoRPSToStr(tipo), "Tipo do RPS" + sufixo);
}

TFiscalXmlNode TNFSeWClass::GerarRpsSubstituido() {
  const auto& r = NFSe->RpsSubstituido;
  if (r.Numero.empty()) return {};
  TFiscalXmlNode no = GerarNumeroSerieRps("RpsSubstituido", r, 1, " Substituido");
  no.AppendChild(GerarTipoRps(r.Tipo, 1, " Substituido"));
  return no;
}

TFiscalXmlNode TNFSeWClass::GerarConstrucaoCivil() {
  const auto& c = NFSe->ConstrucaoCivil;
  if (c.CodigoObra.empty()) return {};
  TFiscalXmlNode no = CriarElemento("ConstrucaoCivil");
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#51", "CodigoObra", 1, 15, 1, c.CodigoObra, "Código da Obra"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#52", "Art", 1, 15, 1, c.Art, "Arte"));
  return no;
}

TFiscalXmlNode TNFSeWClass::GerarIdentificacaoTomador() { return {}; }
TFiscalXmlNode TNFSeWClass::GerarEndereco() { return {}; }
TFiscalXmlNode TNFSeWClass::GerarContato() { return {}; }

TFiscalXmlNode TNFSeWClass::GerarGrupoTomador(const TOpcoesTomador& o) {
  const auto& t = NFSe->Tomador;
  if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && t.Endereco.Endereco.empty() &&
      t.Contato.Telefone.empty() && t.Contato.Email.empty())
    return {};
  const bool exterior = t.Endereco.UF == "EX";
  TFiscalXmlNode no = CriarElemento(o.Tag);
  if ((o.IdentificarExterior || !exterior) &&
      (!t.IdentificacaoTomador.CpfCnpj.empty() || !t.IdentificacaoTomador.InscricaoMunicipal.empty()))
    no.AppendChild(GerarIdentificacaoTomador());
  if (o.NifTomador && exterior && !t.IdentificacaoTomador.Nif.empty())
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#38", "NifTomador", 1, 40, 1, t.IdentificacaoTomador.Nif, ""));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#38", "RazaoSocial", 1, 115, 0, t.RazaoSocial, "Razão social ou Nome"));
  no.AppendChild(o.EnderecoExterior && exterior ? GerarGrupoEnderecoExterior() : GerarEndereco());
  no.AppendChild(GerarContato());
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#38", "InscricaoEstadual", 1, 20, o.NrOcorrInscEst,
                             t.IdentificacaoTomador.InscricaoEstadual, "Inscrição Estadual"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#", "AtualizaTomador", 1, 1, o.NrOcorrAtualizaTomador,
                             FpAOwner->SimNaoToStr(t.AtualizaTomador), "****"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#", "TomadorExterior", 1, 1, o.NrOcorrTomadorExterior,
                             FpAOwner->SimNaoToStr(t.TomadorExterior), "****"));
  return no;
}

TFiscalXmlNode TNFSeWClass::GerarGrupoIdentificacaoTomador(int ocorrInscMun, int ocorrInscEst) {
  const auto& id = NFSe->Tomador.IdentificacaoTomador;
  TFiscalXmlNode no = CriarElemento("IdentificacaoTomador");
  if (!id.CpfCnpj.empty()) no.AppendChild(GerarElementoCpfCnpj(id.CpfCnpj));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#37", "InscricaoMunicipal", 1, 15, ocorrInscMun, id.InscricaoMunicipal,
                             "Inscrição Municipal"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#38", "InscricaoEstadual", 1, 20, ocorrInscEst, id.InscricaoEstadual,
                             "Inscrição Estadual"));
  return no;
}

TFiscalXmlNode TNFSeWClass::GerarGrupoEndereco(const TOcorrenciasEndereco& o, const std::function<TNos()>& municipioPais) {
  const auto& e = NFSe->Tomador.Endereco;
  if (e.Endereco.empty() && e.Numero.empty() && e.Bairro.empty() && e.CodigoMunicipio.empty() && e.UF.empty() &&
      e.CEP.empty())
    return {};
  TFiscalXmlNode no = CriarElemento("Endereco");
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#39", "Endereco", 1, 125, o.Endereco, e.Endereco, "Logradouro"));
  no.AppendChild(
      AdicionarNo(fiscal::tcStr, "#39", "TipoLogradouro", 1, 50, o.TipoLogradouro, e.TipoLogradouro, "Logradouro"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#39", "Logradouro", 1, 125, o.Logradouro, e.Endereco, "Logradouro"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#40", "Numero", 1, 10, 0, e.Numero, "Número do Logradouro"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#41", "Complemento", 1, 60, o.Complemento, e.Complemento, "Complemento"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#42", "Bairro", 1, 60, 0, e.Bairro, "Bairro"));
  for (auto& lugar : municipioPais()) no.AppendChild(lugar);
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#45", "Cep", 8, 8, o.Cep, fiscal::OnlyNumber(e.CEP), "CEP"));
  return no;
}

TNFSeWClass::TNos TNFSeWClass::GerarMunicipioPaisTomador(int ocorrUf, int ocorrPais, const std::string& idPais) {
  const auto& e = NFSe->Tomador.Endereco;
  TNos nos;
  const std::string codigo = fiscal::OnlyNumber(e.CodigoMunicipio);
  nos.push_back(AdicionarNo(fiscal::tcStr, "#43", "CodigoMunicipio", 7, 7, 0, codigo, "Código IBGE do município"));
  nos.push_back(AdicionarNo(fiscal::tcStr, "#44", "Uf", 2, 2, ocorrUf, e.UF, "Sigla da UF"));
  if (codigo == "9999999" || ocorrPais == 1)
    nos.push_back(AdicionarNo(fiscal::tcInt, idPais, "CodigoPais", 4, 4, ocorrPais, e.CodigoPais, "Código do País"));
  else
    nos.push_back({});
  return nos;
}

TFiscalXmlNode TNFSeWClass::GerarGrupoContato(int ocorrTelefone, int ocorrDdd, int ocorrTipoTelefone, int ocorrEmail) {
  const auto& c = NFSe->Tomador.Contato;
  if (c.Telefone.empty() && c.Email.empty()) return {};
  TFiscalXmlNode no = CriarElemento("Contato");
  no.AppendChild(
      AdicionarNo(fiscal::tcStr, "#46", "Telefone", 1, 11, ocorrTelefone, fiscal::OnlyNumber(c.Telefone), "Telefone"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#47", "Ddd", 1, 3, ocorrDdd, c.DDD, "DDD"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#48", "TipoTelefone", 1, 2, ocorrTipoTelefone, c.TipoTelefone, "Tipo Telefone"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#47", "Email", 1, 80, ocorrEmail, c.Email, "Endereço de E-mail"));
  return no;
}

TFiscalXmlNode TNFSeWClass::GerarGrupoEnderecoExterior() {
  const auto& e = NFSe->Tomador.Endereco;
  if (e.Endereco.empty()) return {};
  TFiscalXmlNode no = CriarElemento("EnderecoExterior");
  no.AppendChild(AdicionarNo(fiscal::tcInt, "#38", "CodigoPais", 4, 4, 0, e.CodigoPais, "Código do País"));
  no.AppendChild(AdicionarNo(fiscal::tcStr, "#39", "EnderecoCompletoExterior", 1, 255, 0, e.Endereco, "Logradouro"));
  return no;
}

std::string TNFSeWClass::ConteudoTxt() const {
  std::string t;
  for (const auto& linha : FConteudoTxt) t += linha + "\r\n";
  return t;
}

std::string TNFSeWClass::MascararItemServico(const std::string& codigo) {
  // The national standard's tax code (six digits: the list's item and sub-item, then its breakdown)
  // is of the list's item: a note made under that standard goes to a platform with its item.
  const bool nacional = codigo.size() == 6 && fiscal::OnlyNumber(codigo) == codigo;
  if (codigo.size() > 5 && !nacional) return codigo;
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
  detail::MunicipioUF(IniParams, codigoIbge, uf, nome);
}

}  // namespace nfse
