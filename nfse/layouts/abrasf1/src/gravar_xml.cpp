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
  Configurar();
  ListaDeAlertas().clear();
  Opcoes().QuebraLinha = FpAOwner->ConfigGeral().QuebradeLinha;
  Document().Clear();
  TFiscalXmlNode raiz = CriarElemento("Rps");
  const std::string& ns = FpAOwner->ConfigMsgDados().XmlRps.xmlns;
  if (!ns.empty()) {
    // With a default prefix the element names already carry it: only the declaration is added.
    if (PrefixoPadrao.empty())
      raiz.SetNamespace(ns);
    else
      raiz.DeclareNamespace(ns, PrefixoPadrao);
  }
  Document().SetRoot(raiz);
  raiz.AppendChild(GerarInfRps());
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
  TFiscalXmlNode no = CriarElemento("IdentificacaoRps");
  no.AppendChild(AdicionarNo(tcStr, "#1", "Numero", 1, 15, 1, OnlyNumber(r.Numero), "Numero do RPS"));
  no.AppendChild(AdicionarNo(tcStr, "#2", "Serie", 1, 5, 1, r.Serie, "Serie do RPS"));
  no.AppendChild(AdicionarNo(tcStr, "#3", "Tipo", 1, 1, 1, FpAOwner->TipoRPSToStr(r.Tipo), "Tipo do RPS"));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarRpsSubstituido() {
  const auto& r = NFSe->RpsSubstituido;
  if (r.Numero.empty()) return {};
  TFiscalXmlNode no = CriarElemento("RpsSubstituido");
  no.AppendChild(AdicionarNo(tcStr, "#1", "Numero", 1, 15, 1, OnlyNumber(r.Numero), "Numero do RPS Substituido"));
  no.AppendChild(AdicionarNo(tcStr, "#2", "Serie", 1, 5, 1, r.Serie, "Serie do RPS Substituido"));
  no.AppendChild(
      AdicionarNo(tcStr, "#3", "Tipo", 1, 1, 1, FpAOwner->TipoRPSToStr(r.Tipo), "Tipo do RPS Substituido"));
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

TFiscalXmlNode TNFSeW_ABRASFv1::GerarTomador() {
  const auto& t = NFSe->Tomador;
  if (t.IdentificacaoTomador.CpfCnpj.empty() && t.RazaoSocial.empty() && t.Endereco.Endereco.empty() &&
      t.Contato.Telefone.empty() && t.Contato.Email.empty())
    return {};
  TFiscalXmlNode no = CriarElemento("Tomador");
  if (t.Endereco.UF != "EX" &&
      (!t.IdentificacaoTomador.CpfCnpj.empty() || !t.IdentificacaoTomador.InscricaoMunicipal.empty()))
    no.AppendChild(GerarIdentificacaoTomador());
  no.AppendChild(AdicionarNo(tcStr, "#38", "RazaoSocial", 1, 115, 0, t.RazaoSocial, "Razão social ou Nome"));
  no.AppendChild(GerarEndereco());
  no.AppendChild(GerarContato());
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarIdentificacaoTomador() {
  const auto& id = NFSe->Tomador.IdentificacaoTomador;
  TFiscalXmlNode no = CriarElemento("IdentificacaoTomador");
  if (!id.CpfCnpj.empty()) no.AppendChild(GerarElementoCpfCnpj(id.CpfCnpj));
  no.AppendChild(AdicionarNo(tcStr, "#37", "InscricaoMunicipal", 1, 15, NrOcorrInscMunTomador, id.InscricaoMunicipal,
                             "Inscrição Municipal"));
  no.AppendChild(AdicionarNo(tcStr, "#38", "InscricaoEstadual", 1, 20, NrOcorrInscEstTomador, id.InscricaoEstadual,
                             "Inscrição Estadual"));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarEndereco() {
  const auto& e = NFSe->Tomador.Endereco;
  // The complement alone is no address.
  if (e.Endereco.empty() && e.Numero.empty() && e.Bairro.empty() && e.CodigoMunicipio.empty() && e.UF.empty() &&
      e.CEP.empty())
    return {};
  TFiscalXmlNode no = CriarElemento("Endereco");
  no.AppendChild(AdicionarNo(tcStr, "#39", "Endereco", 1, 125, 0, e.Endereco, "Logradouro"));
  no.AppendChild(AdicionarNo(tcStr, "#40", "Numero", 1, 10, 0, e.Numero, "Número do Logradouro"));
  no.AppendChild(AdicionarNo(tcStr, "#41", "Complemento", 1, 60, NrOcorrComplTomador, e.Complemento, "Complemento"));
  no.AppendChild(AdicionarNo(tcStr, "#42", "Bairro", 1, 60, 0, e.Bairro, "Bairro"));
  for (auto& lugar : GerarCodigoMunicipioPais()) no.AppendChild(lugar);
  no.AppendChild(AdicionarNo(tcStr, "#45", "Cep", 8, 8, 0, OnlyNumber(e.CEP), "CEP"));
  return no;
}

TNFSeW_ABRASFv1::TNos TNFSeW_ABRASFv1::GerarCodigoMunicipioPais() {
  const auto& e = NFSe->Tomador.Endereco;
  TNos nos;
  const std::string codigo = OnlyNumber(e.CodigoMunicipio);
  nos.push_back(AdicionarNo(tcStr, "#43", "CodigoMunicipio", 7, 7, 0, codigo, "Código IBGE do município"));
  nos.push_back(AdicionarNo(tcStr, "#44", "Uf", 2, 2, 0, e.UF, "Sigla da UF"));
  if (codigo == "9999999" || NrOcorrCodigoPaisTomador == 1)
    nos.push_back(AdicionarNo(tcInt, "#45", "CodigoPais", 4, 4, NrOcorrCodigoPaisTomador, e.CodigoPais, "Código do País"));
  else
    nos.push_back({});
  return nos;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarContato() {
  const auto& c = NFSe->Tomador.Contato;
  if (c.Telefone.empty() && c.Email.empty()) return {};
  TFiscalXmlNode no = CriarElemento("Contato");
  no.AppendChild(AdicionarNo(tcStr, "#46", "Telefone", 1, 11, NrOcorrFoneTomador, OnlyNumber(c.Telefone), "Telefone"));
  no.AppendChild(AdicionarNo(tcStr, "#47", "Email", 1, 80, NrOcorrEmailTomador, c.Email, "Endereço de E-mail"));
  return no;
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

TFiscalXmlNode TNFSeW_ABRASFv1::GerarConstrucaoCivil() {
  const auto& c = NFSe->ConstrucaoCivil;
  if (c.CodigoObra.empty()) return {};
  TFiscalXmlNode no = CriarElemento("ConstrucaoCivil");
  no.AppendChild(AdicionarNo(tcStr, "#51", "CodigoObra", 1, 15, 1, c.CodigoObra, "Código da Obra"));
  no.AppendChild(AdicionarNo(tcStr, "#52", "Art", 1, 15, 1, c.Art, "Arte"));
  return no;
}

TFiscalXmlNode TNFSeW_ABRASFv1::GerarInfRpsAdicional() { return {}; }

TNFSeW_ABRASFv1::TNos TNFSeW_ABRASFv1::GerarListaAdicional() { return {}; }

}  // namespace nfse
