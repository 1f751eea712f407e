// fintelISS: ABRASF 2.02 messages over SOAP 1.1, the escaped pair in "web:cabecalho" / "web:xml" inside
// "web:" operation elements of the platform's service namespace (from the municipality's
// parameters), whose value, "/" and the operation's name make the action.
// 2.00: the ABRASF document namespace. 2.02: the municipality's production XML namespace, an Id on
// Rps instead of the declaration, and one Servico per service item in ListaServicos with the
// invoice's totals in ValoresServico.
#include "fiscal/text.h"
#include "nfse/abrasf2/gravar_xml.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/kit/itens.h"

namespace nfse {
namespace {

using fiscal::TFiscalXmlNode;
using fiscal::tcDe2;
using fiscal::tcInt;
using fiscal::tcStr;

// The 2.02 declaration: Rps with its Id "rps" + number + series as they stand, ListaServicos in the
// place of Servico, and ValoresServico at its end.
class TNFSeW_fintelISS202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  void DefinirIdRps() override {
    NFSe->InfID.ID = "rps" + NFSe->IdentificacaoRps.Numero + NFSe->IdentificacaoRps.Serie;
  }
  TFiscalXmlNode GerarServico() override { return {}; }
  TFiscalXmlNode GerarListaServicos() override {
    TFiscalXmlNode lista = CriarElemento("ListaServicos");
    for (auto& servico : GerarServicos()) lista.AppendChild(servico);
    return lista;
  }
  // One Servico per item: the item's values and description; the rest repeats the invoice's service.
  TNos GerarServicos() override {
    const auto& s = NFSe->Servico;
    const auto itens = ItensOuServicoDaNota(*NFSe);
    TNos nos;
    for (int i = 0; i < static_cast<int>(itens.size()); ++i) {
      TFiscalXmlNode no = CriarElemento("Servico");
      for (auto& v : GerarValoresItem(i)) no.AppendChild(v);
      std::string descricao = itens[static_cast<size_t>(i)].Descricao;
      fiscal::ReplaceAll(descricao, ";", FpAOwner->ConfigGeral().QuebradeLinha);
      no.AppendChild(AdicionarNo(tcStr, "#20", "IssRetido", 1, 1, NrOcorrIssRetido,
                                 FpAOwner->SituacaoTributariaToStr(s.Valores.IssRetido), "Indicador de ISS Retido"));
      no.AppendChild(AdicionarNo(tcStr, "#29", "ItemListaServico", 1, 5, NrOcorrItemListaServico, s.ItemListaServico,
                                 "Código do Item da Lista Prestação de Serviços"));
      no.AppendChild(AdicionarNo(tcStr, "#30", "CodigoCnae", 1, 7, NrOcorrCodigoCNAE, fiscal::OnlyNumber(s.CodigoCnae),
                                 "Classificação Nacional de Atividades Econômicas"));
      no.AppendChild(AdicionarNo(tcStr, "#31", "CodigoTributacaoMunicipio", 1, 20, NrOcorrCodTribMun_1,
                                 s.CodigoTributacaoMunicipio, "Codigo de tributação pelo ISSQN do municipio"));
      // Escaped like every text (also for the one municipality whose texts the platform once took raw).
      no.AppendChild(AdicionarNo(tcStr, "#32", "Discriminacao", 1, 2000, NrOcorrDiscriminacao_1, descricao,
                                 "Discriminação do Serviço"));
      no.AppendChild(AdicionarNo(tcStr, "#33", "CodigoMunicipio", 1, 7, 1, fiscal::OnlyNumber(s.CodigoMunicipio),
                                 "Código IBGE do município"));
      no.AppendChild(AdicionarNo(tcInt, "#35", "CodigoPais", 4, 4, NrOcorrCodigoPaisServico, s.CodigoPais,
                                 "Código do País"));
      std::string exigibilidade = FpAOwner->ExigibilidadeISSToStr(s.ExigibilidadeISS);
      if (!exigibilidade.empty() && fiscal::OnlyNumber(exigibilidade) == exigibilidade)
        exigibilidade = std::to_string(std::stoll(exigibilidade));
      else
        exigibilidade.clear();
      no.AppendChild(AdicionarNo(tcStr, "#36", "ExigibilidadeISS", NrMinExigISS, NrMaxExigISS, NrOcorrExigibilidadeISS,
                                 exigibilidade, "Indicador da Exigibilidade do ISS"));
      no.AppendChild(AdicionarNo(tcInt, "#37", "MunicipioIncidencia", 7, 7, NrOcorrMunIncid, s.MunicipioIncidencia,
                                 "Municipio de Incidencia"));
      no.AppendChild(AdicionarNo(tcStr, "#38", "NumeroProcesso", 1, 30, NrOcorrNumProcesso, s.NumeroProcesso,
                                 "Número do Processo"));
      nos.push_back(no);
    }
    return nos;
  }
  TNos GerarValoresItem(int indice) override {
    const auto item = ItensOuServicoDaNota(*NFSe)[static_cast<size_t>(indice)];
    TFiscalXmlNode no = CriarElemento("Valores");
    no.AppendChild(AdicionarNo(tcDe2, "#13", "ValorServicos", 1, 15, 1, item.ValorTotal, "Valor do Serviço"));
    no.AppendChild(AdicionarNo(tcDe2, "#14", "ValorDeducoes", 1, 15, 1, item.ValorDeducoes, "Valor das deduções"));
    no.AppendChild(AdicionarNo(tcDe2, "#21", "ValorIss", 1, 15, 1, item.ValorISS, "Valor do ISS"));
    no.AppendChild(AdicionarNo(FormatoAliq, "#25", "Aliquota", 1, 5, 1, item.Aliquota, "Alíquota"));
    no.AppendChild(AdicionarNo(tcDe2, "#24", "BaseCalculo", 1, 15, 1, item.BaseCalculo, "Base de Cálculo"));
    return {no};
  }
  TFiscalXmlNode GerarValoresServico() override {
    const auto& v = NFSe->Servico.Valores;
    TFiscalXmlNode no = CriarElemento("ValoresServico");
    auto valor = [&](const char* tag, int ocorrencia, double x) {
      no.AppendChild(AdicionarNo(tcDe2, "#13", tag, 1, 15, ocorrencia, x, ""));
    };
    valor("ValorPis", NrOcorrValorPis, v.ValorPis);
    valor("ValorCofins", NrOcorrValorCofins, v.ValorCofins);
    valor("ValorInss", NrOcorrValorInss, v.ValorInss);
    valor("ValorIr", NrOcorrValorIr, v.ValorIr);
    valor("ValorCsll", NrOcorrValorCsll, v.ValorCsll);
    valor("ValorIss", NrOcorrValorIss, v.ValorIss);
    valor("ValorLiquidoNfse", 1, v.ValorLiquidoNfse);
    valor("ValorServicos", 1, v.ValorServicos);
    return no;
  }
};

TLigacao LigacaofintelISS() {
  TLigacao L;
  L.TagCabecalho = "web:cabecalho";
  L.TagDados = "web:xml";
  L.PrefixoNameSpace = "web";
  L.NameSpace = "";  // the environment's configured one (the platform's address and "/WebService")
  // Entities decoded, the declaration removed, elements flagged as nil made plain empty elements.
  L.Limpeza = {"BDXR", {{" xsi:nil=\"true\"", ""}}};
  L.Operacoes = OperacoesDoModelo(OperacoesABRASF("ConsultarNfseFaixa"), {"web:{NOME}", "{NOME}", {"{NOME}Result", "{RAIZ}"}});
  return L;
}

TPerfilABRASFv2 PerfilfintelISS200() {
  TPerfilABRASFv2 p = PerfilPublicado("2.02");
  p.Assinar = kAssinarEmissoes;
  p.AtribVerLote = "versao";
  p.NameSpaceDocumento = kNameSpaceABRASFv2;
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita&, const TFiscalNFSeConfigParams&) {
    o.NrOcorrAliquota = 1;
    o.NrOcorrCodigoPaisServico = 1;
    o.NrOcorrDataPagamento = 0;
  };
  p.Ligacao = LigacaofintelISS();
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  return p;
}

TPerfilABRASFv2 PerfilfintelISS202() {
  TPerfilABRASFv2 p;
  p.DetalharServico = true;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe};
  p.VersaoDados = "2.02";
  p.VersaoAtrib = "2.02";
  p.AtribVerLote = "";  // the batch carries no version attribute
  // The list of services has no place in the published ABRASF schema, and the platform's own is not
  // shipped: the messages go unchecked.
  p.Validar = false;
  // The municipality's production XML namespace, in homologation too, on every message and the header.
  p.Padroes = [](TPerfilABRASFv2::TProvedor& prov) {
    const std::string ns = prov.ConfigWebServices().Producao.XMLNameSpace;
    prov.ConfigMsgDados().XmlRps.xmlns = ns;
    prov.AtribuirNameSpace(ns);
    prov.ConfigMsgDados().DadosCabecalho = prov.MontarCabecalho(ns);
  };
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoEmissao = fiscal::tcDatHor;
    a.FormatoCompetencia = fiscal::tcDatHor;
    a.GerarIDRps = true;
    o.TagTomador = "TomadorServico";
    o.GerarIDDeclaracao = false;
    o.NrOcorrAliquota = 1;
    o.NrOcorrCodigoPaisServico = 1;
    o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr = o.NrOcorrValorCsll =
        o.NrOcorrValorIss = 1;
    o.NrOcorrOutrasInformacoes = 0;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_fintelISS202>;
  p.Ligacao = LigacaofintelISS();
  p.NameSpaceDoMunicipio = true;  // only the municipality gives the service namespace
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_ADAPTADOR(fintelISS200, TFiscalNFSeProviderABRASFv2, PerfilfintelISS200)
NFSE_ADAPTADOR(fintelISS202, TFiscalNFSeProviderABRASFv2, PerfilfintelISS202)
