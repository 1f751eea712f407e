#include "nfse/abrasf1/gravar_xml.h"

#include "fiscal/text.h"
#include "nfse/abrasf1/provedor.h"
#include "nfse/conversao.h"

namespace nfse {

using fiscal::TFiscalXmlNode;
using namespace fiscal;  // the field types tcStr, tcDe2, ...

void TNFSeW_ABRASFv1::ConfigurarEscrita() {
  TNFSeWClass::ConfigurarEscrita();
  auto* p = dynamic_cast<TFiscalNFSeProviderABRASFv1*>(FpAOwner);
  static_cast<TOcorrenciasABRASFv1&>(*this) = p ? p->OcorrenciasEscrita : TOcorrenciasABRASFv1{};
  if (p) p->AjusteEscrita.Aplicar(*this);
}

bool TNFSeW_ABRASFv1::GerarXml() {
  IniciarRps(true).AppendChild(GerarInfRps());
  return true;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarInfRps() {
  const TNFSe& n = *NFSe;
  TFiscalXmlNode inf = CriarElemento("InfRps");
  DefinirIdRps();
  const std::string& id = FpAOwner->ConfigGeral().Identificador;
  if (!id.empty()) inf.SetAttribute(id, n.InfID.ID);

  inf.AppendChild(GerarIdentificacaoRps());
  inf.AppendChild(AdicionarNo(FormatoEmissao, "#4", "DataEmissao", 19, 19, 1, n.DataEmissao, "Data e Hora de Emissão"));
  inf.AppendChild(AdicionarNo(tcStr, "#5", "NaturezaOperacao", 1, 3, NrOcorrNaturezaOperacao,
                              NaturezaOperacaoToStr(n.NaturezaOperacao), "Indicador de Natureza de Operação"));
  if (n.RegimeEspecialTributacao != retNenhum)
    inf.AppendChild(AdicionarNo(tcStr, "#6", "RegimeEspecialTributacao", 1, 1, NrOcorrRegimeEspecialTributacao,
                                FpAOwner->RegimeEspecialTributacaoToStr(n.RegimeEspecialTributacao),
                                "Regime Especial de Tributação do ISSQN"));
  inf.AppendChild(AdicionarNo(tcStr, "#7", "OptanteSimplesNacional", 1, 1, NrOcorrOptanteSN,
                              FpAOwner->SimNaoToStr(n.OptanteSimplesNacional),
                              "Indicador do Optante pelo Simples Nacional"));
  inf.AppendChild(AdicionarNo(tcStr, "#8", "IncentivadorCultural", 1, 1, NrOcorrIncentCult,
                              FpAOwner->SimNaoToStr(n.IncentivadorCultural), "Indicador de Incentivador Cultural"));
  inf.AppendChild(AdicionarNo(tcStr, "#9", "Status", 1, 1, NrOcorrStatus, StatusRPSToStr(n.StatusRps),
                              "Indicador de Status"));
  inf.AppendChild(AdicionarNo(tcStr, "#11", "OutrasInformacoes", 1, 255, NrOcorrOutrasInformacoes,
                              n.OutrasInformacoes, "Outras Informações"));
  inf.AppendChild(GerarRpsSubstituido());
  inf.AppendChild(GerarServico());
  inf.AppendChild(GerarPrestador());
  inf.AppendChild(GerarTomador());
  inf.AppendChild(GerarIntermediarioServico());
  inf.AppendChild(GerarConstrucaoCivil());
  inf.AppendChild(GerarInfRpsAdicional());
  return inf;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarIdentificacaoRps() {
  const auto& r = NFSe->IdentificacaoRps;
  TFiscalXmlNode no = GerarNumeroSerieRps("IdentificacaoRps", r, 1, "");
  no.AppendChild(GerarTipoRps(r.Tipo, 1, ""));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarServico() {
  const auto& s = NFSe->Servico;
  TFiscalXmlNode no = CriarElemento("Servico");
  no.AppendChild(GerarValores());
  no.AppendChild(AdicionarNo(tcStr, "#29", "ItemListaServico", 1, 5, NrOcorrItemListaServico,
                             FormatarItemServico(s.ItemListaServico, FormatoItemListaServico),
                             "Código do Item da Lista Prestação de Serviços"));
  no.AppendChild(AdicionarNo(tcStr, "#30", "CodigoCnae", 1, 7, NrOcorrCodigoCnae, OnlyNumber(s.CodigoCnae),
                             "Classificação Nacional de Atividades Econômicas"));
  no.AppendChild(AdicionarNo(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, NrOcorrCodTribMun,
                             s.CodigoTributacaoMunicipio, "Codigo de tributação pelo ISSQN do municipio"));
  std::string discriminacao = s.Discriminacao;
  ReplaceAll(discriminacao, ";", FpAOwner->ConfigGeral().QuebradeLinha);
  no.AppendChild(AdicionarNo(tcStr, "#32", "Discriminacao", 1, 2000, 1, discriminacao, "Discriminação do Serviço"));
  no.AppendChild(AdicionarNo(tcStr, "#", "InformacoesComplementares", 1, 255, NrOcorrInformacoesComplemetares,
                             NFSe->InformacoesComplementares, ""));
  no.AppendChild(GerarCodigoMunicipio());
  for (auto& extra : GerarServicoAdicional()) no.AppendChild(extra);
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarCodigoMunicipio() {
  return AdicionarNo(tcStr, "#33", "CodigoMunicipio", 1, 7, 1, OnlyNumber(NFSe->Servico.CodigoMunicipio),
                     "Código IBGE do município");
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarValores() {
  const auto& v = NFSe->Servico.Valores;
  TFiscalXmlNode no = CriarElemento("Valores");
  auto valor = [&](const char* id, const char* tag, int ocorrencia, double x, const char* descricao) {
    no.AppendChild(AdicionarNo(tcDe2, id, tag, 1, 15, ocorrencia, x, descricao));
  };
  valor("#13", "ValorServicos", 1, v.ValorServicos, "Valor do Serviço");
  valor("#14", "ValorDeducoes", NrOcorrValorDeducoes, v.ValorDeducoes, "Valor das deduções para ISSQN");
  valor("#14", "ValorTotalRecebido", NrOcorrValorTotalRecebido, v.ValorTotalRecebido, "Valor Total Recebido");
  valor("#15", "ValorPis", NrOcorrValorPis, v.ValorPis, "Valor do PIS");
  valor("#16", "ValorCofins", NrOcorrValorCofins, v.ValorCofins, "Valor do COFINS");
  valor("#17", "ValorInss", NrOcorrValorInss, v.ValorInss, "Valor do INSS");
  valor("#18", "ValorIr", NrOcorrValorIr, v.ValorIr, "Valor do IR");
  valor("#19", "ValorCsll", NrOcorrValorCsll, v.ValorCsll, "Valor do CSLL");
  no.AppendChild(AdicionarNo(tcStr, "#20", "IssRetido", 1, 1, 1, FpAOwner->SituacaoTributariaToStr(v.IssRetido),
                             "Indicador de ISS Retido"));
  valor("#21", "ValorIss", NrOcorrValorIss, v.ValorIss, "Valor do Imposto sobre Serviço");
  valor("#22", "ValorIssRetido", NrOcorrValorISSRetido_1, v.ValorIssRetido, "Valor do ISS Retido");
  valor("#23", "OutrasRetencoes", NrOcorrOutrasRet, v.OutrasRetencoes, "Valor de Outras Retenções");
  valor("#24", "BaseCalculo", NrOcorrBaseCalc, v.BaseCalculo, "Valor da Base de Cálculo do ISSQN");
  no.AppendChild(AdicionarNo(FormatoAliq, "#25", "Aliquota", 1, 5, NrOcorrAliquota,
                             NormatizarAliquota(v.Aliquota, DivAliq100), "Alíquota"));
  valor("#26", "ValorLiquidoNfse", NrOcorrValLiq, v.ValorLiquidoNfse, "Valor Liquido da NFS-e");
  valor("#22", "ValorIssRetido", NrOcorrValorISSRetido_2, v.ValorIssRetido, "Valor do ISS Retido");
  valor("#27", "DescontoIncondicionado", NrOcorrDescIncond, v.DescontoIncondicionado, "Valor Desconto Incondicionado");
  valor("#28", "DescontoCondicionado", NrOcorrDescCond, v.DescontoCondicionado, "Valor Desconto Condicionado");
  return no;
}

TNFSeW_ABRASFv1::TNos TNFSeW_ABRASFv1::GerarServicoAdicional() { return {}; }

TFiscalXmlNode TNFSeW_ABRASFv1::GerarPrestador() {
  const auto& id = NFSe->Prestador.IdentificacaoPrestador;
  TFiscalXmlNode no = CriarElemento("Prestador");
  no.AppendChild(GerarElementoCnpj(id.CpfCnpj));
  no.AppendChild(AdicionarNo(tcStr, "#35", "InscricaoMunicipal", 1, 15, 0, id.InscricaoMunicipal, "Inscrição Municipal"));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarTomador() { return GerarGrupoTomador({}); }

TFiscalXmlNode TNFSeW_ABRASFv1::GerarIdentificacaoTomador() {
  return GerarGrupoIdentificacaoTomador(NrOcorrInscMunTomador, NrOcorrInscEstTomador);
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarEndereco() {
  return GerarGrupoEndereco({.Complemento = NrOcorrComplTomador}, [this] { return GerarCodigoMunicipioPais(); });
}

TNFSeW_ABRASFv1::TNos TNFSeW_ABRASFv1::GerarCodigoMunicipioPais() {
  return GerarMunicipioPaisTomador(0, NrOcorrCodigoPaisTomador, "#45");
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarContato() {
  return GerarGrupoContato(NrOcorrFoneTomador, -1, -1, NrOcorrEmailTomador);
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarIntermediarioServico() {
  const auto& i = NFSe->Intermediario;
  if (i.RazaoSocial.empty() && i.Identificacao.CpfCnpj.empty()) return {};
  TFiscalXmlNode no = CriarElemento("IntermediarioServico");
  no.AppendChild(AdicionarNo(tcStr, "#48", "RazaoSocial", 1, 115, 1, i.RazaoSocial, "Razão social ou Nome"));
  no.AppendChild(GerarElementoCpfCnpj(i.Identificacao.CpfCnpj));
  no.AppendChild(AdicionarNo(tcStr, "#50", "InscricaoMunicipal", 1, 15, 0, i.Identificacao.InscricaoMunicipal,
                             "Inscrição Municipal"));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarInfRpsAdicional() { return {}; }

TNFSeW_ABRASFv1::TNos TNFSeW_ABRASFv1::GerarListaAdicional() { return {}; }

}  // namespace nfse
