#include "nfse/abrasf2/gravar_xml.h"

#include <cstdio>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/abrasf2/provedor.h"
#include "nfse/conversao.h"

namespace nfse {

using fiscal::TFiscalXmlNode;
using namespace fiscal;  // the field types tcStr, tcDe2, ...

namespace {

// A number as short as it can be written ("general" form): 12.5, 3, 0.125.
std::string TextoGeral(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

int MinutosDoOffset(const std::string& offset) {  // "-03:00" -> -180
  if (offset.size() < 6) return 0;
  const int h = (offset[1] - '0') * 10 + (offset[2] - '0');
  const int m = (offset[4] - '0') * 10 + (offset[5] - '0');
  return (offset[0] == '-' ? -1 : 1) * (h * 60 + m);
}

}  // namespace

int FusoHorarioUF(int codigoUF) {
  switch (codigoUF) {
    case 12: return -300;  // AC
    case 11:               // RO
    case 13:               // AM
    case 14:               // RR
    case 50:               // MS
    case 51: return -240;  // MT
    default: return -180;
  }
}

TDateTime TNFSeW_ABRASFv2::DataHoraDoEmitente(TDateTime dataHora) const {
  if (dataHora == 0 || CodMunEmit <= 0) return dataHora;
  const int local = MinutosDoOffset(UtcOffset(dataHora));
  const int emitente = FusoHorarioUF(CodMunEmit / 100000);
  return dataHora + (emitente - local) / 1440.0;
}

void TNFSeW_ABRASFv2::ConfigurarEscrita() {
  TNFSeWClass::ConfigurarEscrita();
  FormatoEmissao = tcDat;
  FormatoCompetencia = tcDat;
  auto* p = dynamic_cast<TFiscalNFSeProviderABRASFv2*>(FpAOwner);
  static_cast<TOcorrenciasABRASFv2&>(*this) = p ? p->OcorrenciasEscrita : TOcorrenciasABRASFv2{};
  if (p) p->AjusteEscrita.Aplicar(*this);
}

bool TNFSeW_ABRASFv2::GerarXml() {
  Configurar();
  // These follow the layout version on every call.
  GerarTagNifTomador = VersaoNFSe == ve203 || VersaoNFSe == ve204;
  GerarEnderecoExterior = VersaoNFSe == ve204;
  NrOcorrCodigoMunicInterm = (VersaoNFSe == ve203 || VersaoNFSe == ve204) ? 1 : -1;

  IniciarRps(GerarNSRps).AppendChild(GerarInfDeclaracaoPrestacaoServico());
  return true;
}

std::string TNFSeW_ABRASFv2::DefinirNameSpaceDeclaracao() { return {}; }

TFiscalXmlNode TNFSeW_ABRASFv2::GerarInfDeclaracaoPrestacaoServico() {
  TNFSe& n = *NFSe;
  TFiscalXmlNode inf = CriarElemento("InfDeclaracaoPrestacaoServico");
  const std::string ns = DefinirNameSpaceDeclaracao();
  if (!ns.empty()) inf.SetNamespace(ns);
  DefinirIdDeclaracao();
  const std::string& id = FpAOwner->ConfigGeral().Identificador;
  if (!id.empty() && GerarIDDeclaracao) inf.SetAttribute(id, n.InfID.ID);

  inf.AppendChild(AdicionarNo(tcStr, "#4", "Id", 1, 15, NrOcorrID, n.InfID.ID, ""));
  if (!n.IdentificacaoRps.Numero.empty() && GerarTagRps) inf.AppendChild(GerarRps());
  inf.AppendChild(GerarListaServicos());
  const int tamanhoCompetencia = FormatoCompetencia == tcDatHor ? 19 : 10;
  inf.AppendChild(AdicionarNo(FormatoCompetencia, "#4", "Competencia", tamanhoCompetencia, tamanhoCompetencia,
                              NrOcorrCompetencia, n.Competencia, "Competência"));
  inf.AppendChild(GerarServico());
  inf.AppendChild(GerarPrestador());
  inf.AppendChild(GerarTomador());
  inf.AppendChild(GerarIntermediario());
  inf.AppendChild(GerarConstrucaoCivil());
  inf.AppendChild(AdicionarNo(tcStr, "#6", "RegimeEspecialTributacao", 1, 2, NrOcorrRegimeEspecialTributacao,
                              FpAOwner->RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao),
                              "Regime Especial de Tributação do ISSQN"));
  inf.AppendChild(AdicionarNo(tcStr, "#7", "NaturezaOperacao", 1, 3, NrOcorrNaturezaOperacao,
                              NaturezaOperacaoToStr(n.NaturezaOperacao), "Indicador de Natureza de Operação"));
  inf.AppendChild(AdicionarNo(tcStr, "#7", "OptanteSimplesNacional", 1, 1, NrOcorrOptanteSimplesNacional,
                              FpAOwner->SimNaoToStr(n.OptanteSimplesNacional),
                              "Indicador do Optante pelo Simples Nacional"));
  inf.AppendChild(AdicionarNo(tcStr, "#8", "IncentivoFiscal", 1, 1, NrOcorrIncentCultural,
                              FpAOwner->SimNaoToStr(n.IncentivadorCultural), "Indicador de Incentivador Cultural"));
  auto geral = [&](const char* tag, int min, int max, int ocorrencia, double v) {
    inf.AppendChild(AdicionarNo(tcStr, "#9", tag, min, max, ocorrencia, TextoGeral(v), ""));
  };
  geral("PercentualCargaTributaria", 1, 5, NrOcorrPercCargaTrib, n.PercentualCargaTributaria);
  geral("ValorCargaTributaria", 1, 15, NrOcorrValorCargaTrib, n.ValorCargaTributaria);
  geral("PercentualCargaTributariaMunicipal", 1, 5, NrOcorrPercCargaTribMun, n.PercentualCargaTributariaMunicipal);
  geral("ValorCargaTributariaMunicipal", 1, 15, NrOcorrValorCargaTribMun, n.ValorCargaTributariaMunicipal);
  geral("PercentualCargaTributariaEstadual", 1, 5, NrOcorrPercCargaTribEst, n.PercentualCargaTributariaEstadual);
  geral("ValorCargaTributariaEstadual", 1, 15, NrOcorrValorCargaTribEst, n.ValorCargaTributariaEstadual);
  inf.AppendChild(AdicionarNo(tcStr, "#9", "OutrasInformacoes", 0, 255, NrOcorrOutrasInformacoes, n.OutrasInformacoes,
                              "Outras Informações"));
  inf.AppendChild(AdicionarNo(tcStr, "#9", "InformacoesComplementares", 0, 2000, NrOcorrInformacoesComplemetares,
                              n.InformacoesComplementares, "Outras Informações"));
  inf.AppendChild(AdicionarNo(tcInt, "#9", "TipoNota", 1, 3, NrOcorrTipoNota, n.TipoNota, ""));
  inf.AppendChild(AdicionarNo(tcStr, "#9", "SiglaUF", 2, 2, NrOcorrSiglaUF, n.SiglaUF, ""));
  std::string idCidade = n.Prestador.Endereco.CodigoMunicipio;
  if (idCidade.empty()) idCidade = n.Servico.CodigoMunicipio;
  inf.AppendChild(AdicionarNo(tcStr, "#9", "IdCidade", 7, 7, NrOcorrIdCidade, idCidade, "Código IBGE do município"));
  inf.AppendChild(AdicionarNo(tcInt, "#9", "EspecieDocumento", 1, 3, NrOcorrEspDoc, n.EspecieDocumento, ""));
  inf.AppendChild(AdicionarNo(tcInt, "#9", "SerieTalonario", 1, 3, NrOcorrSerieTal, n.SerieTalonario, ""));
  inf.AppendChild(AdicionarNo(tcInt, "#9", "FormaPagamento", 1, 3, NrOcorrFormaPag, n.FormaPagamento, ""));
  inf.AppendChild(AdicionarNo(tcInt, "#9", "NumeroParcelas", 1, 3, NrOcorrNumParcelas, n.NumeroParcelas, ""));
  inf.AppendChild(AdicionarNo(tcStr, "#9", "Producao", 1, 1, NrOcorrProducao, FpAOwner->SimNaoToStr(n.Producao),
                              "Identificação do Ambiente"));
  inf.AppendChild(AdicionarNo(tcDat, "#9", "DataPagamento", 10, 10, NrOcorrDataPagamento, n.DataPagamento, ""));
  inf.AppendChild(GerarValoresServico());
  inf.AppendChild(GerarQuartos());
  return inf;
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarRps() {
  TNFSe& n = *NFSe;
  TFiscalXmlNode rps = CriarElemento("Rps");
  DefinirIdRps();
  const std::string& id = FpAOwner->ConfigGeral().Identificador;
  if (!id.empty() && GerarIDRps) rps.SetAttribute(id, n.InfID.ID);
  if (n.DataEmissaoRps == 0) n.DataEmissaoRps = n.DataEmissao;
  rps.AppendChild(GerarIdentificacaoRps());
  const int tamanho = FormatoEmissao == tcDatHor ? 19 : 10;
  rps.AppendChild(AdicionarNo(FormatoEmissao, "#4", "DataEmissao", tamanho, tamanho, 1,
                              DataHoraDoEmitente(n.DataEmissaoRps), "Data e Hora de Emissão"));
  rps.AppendChild(GerarStatus());
  rps.AppendChild(GerarRpsSubstituido());
  return rps;
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarIdentificacaoRps() {
  TFiscalXmlNode no = GerarNumeroSerieRps("IdentificacaoRps", NFSe->IdentificacaoRps, NrOcorrSerieRPS, "");
  no.AppendChild(GerarTipo());
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarTipo() { return GerarTipoRps(NFSe->IdentificacaoRps.Tipo, NrOcorrTipoRPS, ""); }

TFiscalXmlNode TNFSeW_ABRASFv2::GerarStatus() {
  return AdicionarNo(tcStr, "#9", "Status", 1, 1, 1, StatusRPSToStr(NFSe->StatusRps), "Indicador de Status");
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarServico() {
  const auto& s = NFSe->Servico;
  TFiscalXmlNode no = CriarElemento("Servico");
  no.AppendChild(GerarValores());
  if (!GerarTagServicos) return no;
  std::string discriminacao = s.Discriminacao;
  ReplaceAll(discriminacao, ";", FpAOwner->ConfigGeral().QuebradeLinha);
  const std::string codigoMunicipio = OnlyNumber(s.CodigoMunicipio);
  no.AppendChild(AdicionarNo(tcStr, "#20", "IssRetido", 1, 1, NrOcorrIssRetido,
                             FpAOwner->SituacaoTributariaToStr(s.Valores.IssRetido), "Indicador de ISS Retido"));
  no.AppendChild(AdicionarNo(tcStr, "#21", "ResponsavelRetencao", 1, 1, NrOcorrRespRetencao,
                             FpAOwner->ResponsavelRetencaoToStr(s.ResponsavelRetencao),
                             "Indicador de Responsável pela Retenção"));
  no.AppendChild(AdicionarNo(tcStr, "#29", "ItemListaServico", 1, 8, NrOcorrItemListaServico,
                             FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
                             "Código do Item da Lista Prestação de Serviços"));
  no.AppendChild(AdicionarNo(tcStr, "#30", "CodigoCnae", 1, 9, NrOcorrCodigoCNAE, OnlyNumber(s.CodigoCnae),
                             "Classificação Nacional de Atividades Econômicas"));
  no.AppendChild(AdicionarNo(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, NrOcorrCodTribMun_1,
                             s.CodigoTributacaoMunicipio, "Codigo de tributação pelo ISSQN do municipio"));
  no.AppendChild(
      AdicionarNo(tcStr, "#32", "Discriminacao", 1, 2000, NrOcorrDiscriminacao_1, discriminacao, "Discriminação do Serviço"));
  no.AppendChild(AdicionarNo(tcStr, "#33", "CodigoMunicipio", 1, 7, NrOcorrCodigoMunic_1, codigoMunicipio,
                             "Código IBGE do município"));
  no.AppendChild(AdicionarNo(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, NrOcorrCodTribMun_2,
                             s.CodigoTributacaoMunicipio, "Codigo de tributação pelo ISSQN do municipio"));
  no.AppendChild(AdicionarNo(tcStr, "#32", "CodigoNbs", 1, 9, NrOcorrCodigoNBS, OnlyNumber(s.CodigoNBS),
                             "Código da Nomenclatura Brasileira de Serviços"));
  no.AppendChild(
      AdicionarNo(tcStr, "#33", "Discriminacao", 1, 2000, NrOcorrDiscriminacao_2, discriminacao, "Discriminação do Serviço"));
  no.AppendChild(AdicionarNo(tcStr, "#34", "CodigoMunicipio", 1, 7, NrOcorrCodigoMunic_2, codigoMunicipio,
                             "Código IBGE do município"));
  no.AppendChild(AdicionarNo(tcInt, "#35", "CodigoPais", 4, 4, NrOcorrCodigoPaisServico, s.CodigoPais, "Código do País"));
  // The exigibility code as a number (a code that is no number is written as nothing).
  std::string exigibilidade = FpAOwner->ExigibilidadeISSToStr(s.ExigibilidadeISS);
  if (!exigibilidade.empty() && OnlyNumber(exigibilidade) == exigibilidade)
    exigibilidade = std::to_string(std::stoll(exigibilidade));
  else
    exigibilidade.clear();
  no.AppendChild(AdicionarNo(tcStr, "#36", "ExigibilidadeISS", NrMinExigISS, NrMaxExigISS, NrOcorrExigibilidadeISS,
                             exigibilidade, "Indicador da Exigibilidade do ISS"));
  no.AppendChild(AdicionarNo(tcInt, "#37", "MunicipioIncidencia", 7, 7, NrOcorrMunIncid, s.MunicipioIncidencia,
                             "Municipio de Incidencia"));
  no.AppendChild(
      AdicionarNo(tcStr, "#38", "NumeroProcesso", 1, 30, NrOcorrNumProcesso, s.NumeroProcesso, "Número do Processo"));
  no.AppendChild(GerarListaItensServico());
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarValores() {
  const auto& v = NFSe->Servico.Valores;
  TFiscalXmlNode no = CriarElemento("Valores");
  auto valor = [&](const char* id, const char* tag, int ocorrencia, double x, const char* descricao) {
    no.AppendChild(AdicionarNo(tcDe2, id, tag, 1, 15, ocorrencia, x, descricao));
  };
  auto retido = [&](const char* tag, int ocorrencia, TnfseSimNao x, const char* descricao) {
    no.AppendChild(AdicionarNo(tcStr, "#15", tag, 1, 1, ocorrencia, FpAOwner->SimNaoToStr(x), descricao));
  };
  valor("#13", "BaseCalculoCRS", NrOcorrBaseCalcCRS, v.BaseCalculo, "");
  valor("#13", "IrrfIndenizacao", NrOcorrIrrfInd, v.IrrfIndenizacao, "");
  valor("#13", "ValorServicos", 1, v.ValorServicos, "Valor do Serviço");
  valor("#14", "ValorDeducoes", NrOcorrValorDeducoes, v.ValorDeducoes, "Valor das deduções para ISSQN");
  valor("#15", "AliquotaPis", NrOcorrAliquotaPis, v.AliquotaPis, "Alíquota");
  retido("RetidoPis", NrOcorrRetidoPis, v.RetidoPis, "Indicador de PIS Retido");
  valor("#15", "ValorPis", NrOcorrValorPis, v.ValorPis, "Valor do PIS");
  valor("#15", "AliquotaCofins", NrOcorrAliquotaCofins, v.AliquotaCofins, "Alíquota");
  retido("RetidoCofins", NrOcorrRetidoCofins, v.RetidoCofins, "Indicador de COFINS Retido");
  valor("#16", "ValorCofins", NrOcorrValorCofins, v.ValorCofins, "Valor do COFINS");
  valor("#15", "AliquotaInss", NrOcorrAliquotaInss, v.AliquotaInss, "Alíquota");
  retido("RetidoInss", NrOcorrRetidoInss, v.RetidoInss, "Indicador de INSS Retido");
  valor("#17", "ValorInss", NrOcorrValorInss, v.ValorInss, "Valor do INSS");
  valor("#15", "AliquotaIr", NrOcorrAliquotaIr, v.AliquotaIr, "Alíquota");
  retido("RetidoIr", NrOcorrRetidoIr, v.RetidoIr, "Indicador de IR Retido");
  valor("#18", "ValorIr", NrOcorrValorIr, v.ValorIr, "Valor do IR");
  valor("#15", "AliquotaCsll", NrOcorrAliquotaCsll, v.AliquotaCsll, "Alíquota");
  retido("RetidoCsll", NrOcorrRetidoCsll, v.RetidoCsll, "Indicador de CSLL Retido");
  valor("#19", "ValorCsll", NrOcorrValorCsll, v.ValorCsll, "Valor do CSLL");
  valor("#15", "AliquotaCpp", NrOcorrAliquotaCpp, v.AliquotaCpp, "Alíquota");
  retido("RetidoCpp", NrOcorrRetidoCpp, v.RetidoCpp, "Indicador de CPP Retido");
  valor("#19", "ValorCpp", NrOcorrValorCpp, v.ValorCpp, "Valor da CPP");
  valor("#23", "OutrasRetencoes", NrOcorrOutrasRet, v.OutrasRetencoes, "Valor de Outras Retenções");
  valor("#23", "ValTotTributos", NrOcorrValTotTrib, v.ValorTotalTributos, "");
  valor("#21", "ValorIss", NrOcorrValorIss, v.ValorIss, "Valor do Imposto sobre Serviço");
  valor("#21", "ValorTTS", NrOcorrValorTTS, v.ValorTaxaTurismo, "Valor Taxa Turismo");
  valor("#21", "QuantDiarias", NrOcorrQuantDiarias, v.QtdeDiaria, "Quantidade Diaria");
  no.AppendChild(AdicionarNo(FormatoAliq, "#25", "Aliquota", 1, 5, NrOcorrAliquota,
                             NormatizarAliquota(v.Aliquota, DivAliq100), "Alíquota"));
  valor("#27", "DescontoIncondicionado", NrOcorrDescIncond, v.DescontoIncondicionado, "Valor Desconto Incondicionado");
  valor("#28", "DescontoCondicionado", NrOcorrDescCond, v.DescontoCondicionado, "Valor Desconto Condicionado");
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarPrestador() {
  const auto& id = NFSe->Prestador.IdentificacaoPrestador;
  TFiscalXmlNode no = CriarElemento("Prestador");
  no.AppendChild(GerarElementoCpfCnpj(id.CpfCnpj));
  no.AppendChild(AdicionarNo(tcStr, "#48", "RazaoSocial", 1, 115, NrOcorrRazaoSocialPrest, NFSe->Prestador.RazaoSocial,
                             "Razão social ou Nome"));
  no.AppendChild(AdicionarNo(tcStr, "#35", "InscricaoMunicipal", 1, 15, 0, id.InscricaoMunicipal, "Inscrição Municipal"));
  no.AppendChild(AdicionarNo(tcStr, "#35", "Token", 1, 255, NrOcorrToken, ChaveAutoriz, "Chave de segurança"));
  no.AppendChild(AdicionarNo(tcStr, "#36", "Senha", 1, 255, NrOcorrSenha, Senha, "Senha"));
  no.AppendChild(AdicionarNo(tcStr, "#37", "FraseSecreta", 1, 255, NrOcorrFraseSecreta, FraseSecreta, "Frase Secreta"));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarTomador() {
  return GerarGrupoTomador({.Tag = TagTomador, .IdentificarExterior = true, .NifTomador = GerarTagNifTomador,
                            .EnderecoExterior = GerarEnderecoExterior, .NrOcorrInscEst = NrOcorrInscEstTomador_2,
                            .NrOcorrAtualizaTomador = NrOcorrAtualizaTomador,
                            .NrOcorrTomadorExterior = NrOcorrTomadorExterior});
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarIdentificacaoTomador() {
  return GerarGrupoIdentificacaoTomador(NrOcorrInscMunTomador, NrOcorrInscEstTomador_1);
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarEndereco() {
  const TOcorrenciasEndereco o{.Endereco = NrOcorrEndereco, .TipoLogradouro = NrOcorrTipoLogradouro,
                               .Logradouro = NrOcorrLogradouro, .Complemento = NrOcorrComplTomador,
                               .Cep = NrOcorrCepTomador};
  return GerarGrupoEndereco(o, [this] { return GerarMunicipioPaisTomador(NrOcorrUFTomador, NrOcorrCodigoPaisTomador, "#44"); });
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarContato() {
  return GerarGrupoContato(NrOcorrFoneTomador, NrOcorrDDD, NrOcorrTipoTelefone, NrOcorrEmailTomador);
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarIntermediario() {
  const auto& i = NFSe->Intermediario;
  if (i.RazaoSocial.empty() && i.Identificacao.CpfCnpj.empty()) return {};
  TFiscalXmlNode no = CriarElemento(TagIntermediario);
  if (!i.Identificacao.CpfCnpj.empty()) no.AppendChild(GerarIdentificacaoIntermediario());
  no.AppendChild(AdicionarNo(tcStr, "#48", "RazaoSocial", 1, 115, NrOcorrRazaoSocialInterm, i.RazaoSocial,
                             "Razão social ou Nome"));
  no.AppendChild(AdicionarNo(tcStr, "#49", "CodigoMunicipio", 7, 7, NrOcorrCodigoMunicInterm, i.CodigoMunicipio,
                             "Código IBGE do município"));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarIdentificacaoIntermediario() {
  const auto& id = NFSe->Intermediario.Identificacao;
  TFiscalXmlNode no = CriarElemento("IdentificacaoIntermediario");
  no.AppendChild(GerarElementoCpfCnpj(id.CpfCnpj));
  no.AppendChild(AdicionarNo(tcStr, "#50", "InscricaoMunicipal", 1, 15, NrOcorrInscEstInter, id.InscricaoMunicipal,
                             "Inscrição Municipal"));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv2::GerarListaServicos() { return {}; }
TNFSeW_ABRASFv2::TNos TNFSeW_ABRASFv2::GerarServicos() { return {}; }
TNFSeW_ABRASFv2::TNos TNFSeW_ABRASFv2::GerarValoresItem(int) { return {}; }
TFiscalXmlNode TNFSeW_ABRASFv2::GerarValoresServico() { return {}; }
TFiscalXmlNode TNFSeW_ABRASFv2::GerarListaItensServico() { return {}; }
TNFSeW_ABRASFv2::TNos TNFSeW_ABRASFv2::GerarItensServico() { return {}; }
TFiscalXmlNode TNFSeW_ABRASFv2::GerarQuartos() { return {}; }
TNFSeW_ABRASFv2::TNos TNFSeW_ABRASFv2::GerarQuarto() { return {}; }

}  // namespace nfse
