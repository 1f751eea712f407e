// Infisc, versions 1.00 and 1.01: the platform's own "NFS-e" document (one per RPS, placed whole in
// the batch), five small messages of its own (batch, batch query, query by range or period, query by
// access key, cancellation) sent as they stand inside the operation's request element over SOAP 1.1,
// in the platform's namespace, with an empty action. 1.01 signs the five messages. Versions 2.01 and
// 2.03 are ABRASF version 2 (abrasf2/Infisc.cpp).
#include "Infisc.h"

#include <cstdlib>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/kit/itens.h"
#include "nfse/conversao.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {

namespace infisc {

int SiglaUFToCodigo(const std::string& uf) {
  const int codigo = CodigoUF(uf);
  return codigo == 0 ? -1 : codigo;
}

std::string ReferenciaNF(const TNFSe& n) {
  return std::to_string(SiglaUFToCodigo(n.Prestador.Endereco.UF)) +
         PreencherEsquerda(pk::trimBlanks(fiscal::OnlyNumber(n.Prestador.IdentificacaoPrestador.CpfCnpj)), 14, '0',
                           TCorte::Inicio) +
         n.ModeloNFSe + PreencherEsquerda(pk::trimBlanks(pk::upperAscii(n.SeriePrestacao)), 3, '0', TCorte::Inicio) +
         PreencherEsquerda(pk::trimBlanks(n.Numero), 9, '0', TCorte::Inicio) +
         PreencherEsquerda(std::to_string(n.cNFSe), 9, '0', TCorte::Inicio);
}

std::vector<std::string> PedacosInfAdic(const std::string& texto) {
  std::vector<std::string> pedacos;
  for (size_t i = 0; i < texto.size(); i += 250) pedacos.push_back(texto.substr(i, 250));
  return pedacos;
}

}  // namespace infisc

namespace {

using namespace fiscal;

// The namespace the platform publishes for its services and messages (the municipality's ProNameSpace
// / HomNameSpace replaces it).
constexpr const char* kNameSpaceInfisc = "http://ws.pc.gif.com.br/";

constexpr int kMaxOcorrencias = 999;
constexpr const char* kMsgOcorrencias = "Número de ocorrências maior que o máximo permitido - Máximo 999";

// ------------------------------------------------------------------------------ writer

class TNFSeW_Infisc : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  void ConfigurarEscrita() override {
    TNFSeWClass::ConfigurarEscrita();
    FPVersao = ve100;
  }

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("NFS-e");
    TNFSe& n = *NFSe;
    n.InfID.ID = n.Numero;
    TFiscalXmlNode inf = CriarElemento("infNFSe");
    inf.SetAttribute("versao", FpAOwner->ConfigWebServices().VersaoDados);
    inf.AppendChild(GerarId());
    inf.AppendChild(GerarPrestador());
    inf.AppendChild(GerarTomador());
    if (n.EmpreitadaGlobal == EgConstrucaoCivil) inf.AppendChild(GerarObra());
    if (!n.Transportadora.xCpfCnpjTrans.empty()) inf.AppendChild(GerarTransportadora());
    GerarItens(inf);
    if (V101() && n.Despesa.Count() > 0) inf.AppendChild(GerarDespesas());
    inf.AppendChild(GerarTotal());
    if (n.CondicaoPagamento.Parcelas.Count() > 0) inf.AppendChild(GerarParcelas());
    if (!V101() && !pk::trimBlanks(n.OutrasInformacoes).empty()) {
      TFiscalXmlNode obs = CriarElemento("Observacoes");
      obs.AppendChild(No(tcStr, "xinf", 1, 100, 1, n.OutrasInformacoes.substr(0, 100)));
      inf.AppendChild(obs);
    }
    if (V101()) {
      inf.AppendChild(No(tcStr, "infAdicLT", 1, 100, 1, std::to_string(n.Servico.MunicipioIncidencia)));
      for (const auto& pedaco : infisc::PedacosInfAdic(n.OutrasInformacoes))
        inf.AppendChild(No(tcStr, "infAdic", 1, 100, 1, pedaco));
    }
    raiz.AppendChild(inf);
    return true;
  }

 protected:
  TVersaoNFSe FPVersao = ve100;

 private:
  double FPdTotBCISS = 0;
  double FPdTotISS = 0;

  bool V101() const { return FPVersao == ve101; }

  TFiscalXmlNode No(TFiscalTipoCampo tipo, const char* tag, int min, int max, int ocorrencia, const TFiscalValor& valor) {
    return AdicionarNo(tipo, "#1", tag, min, max, ocorrencia, valor);
  }
  // Amounts with exactly two places (three or four for the unit value) and "." as separator.
  TFiscalXmlNode Valor(const char* tag, int ocorrencia, double valor, TFiscalTipoCampo tipo = tcDe2) {
    return No(tipo, tag, 1, 15, ocorrencia, valor);
  }
  void Acrescentar(TFiscalXmlNode& pai, const TFiscalXmlNode& filho) {
    if (filho) pai.AppendChild(filho);
  }

  TFiscalXmlNode GerarId() {
    TNFSe& n = *NFSe;
    n.refNF = infisc::ReferenciaNF(n);
    TFiscalXmlNode no = CriarElemento("Id");
    auto add = [&](const char* tag, int min, int max, const TFiscalValor& v, bool versao = true) {
      if (versao) Acrescentar(no, No(tcStr, tag, min, max, 1, v));
    };
    Acrescentar(no, No(tcInt, "cNFS-e", 1, 9, 1, n.cNFSe));
    add("natOp", 1, 50, NaturezaOperacaoToStr(n.NaturezaOperacao), !V101());
    add("mod", 1, 2, n.ModeloNFSe);
    add("serie", 1, 2, n.SeriePrestacao);
    add("nNFS-e", 1, 9, n.Numero);
    add("dEmi", 1, 10, FormatDateTime("yyyy-mm-dd", n.DataEmissao));
    add("hEmi", 1, 10, FormatDateTime("hh:nn", n.DataEmissao));
    add("tpNF", 1, 1, "1");
    add("cMunFG", 1, 7, n.Servico.CodigoMunicipio, !V101());
    add("refNF", 1, 39, n.refNF);
    add("tpEmis", 1, 1, TipoEmissaoToStr(n.TipoEmissao));
    add("anulada", 1, 1, "N", !V101());
    add("cancelada", 1, 1, n.StatusRps == srCancelado ? "S" : "N", V101());
    add("canhoto", 1, 1, CanhotoToStr(n.Canhoto), V101());
    add("ambienteEmi", 1, 1, n.Producao == snSim ? "1" : "2", V101());
    add("formaEmi", 1, 1, "2", V101());
    add("empreitadaGlobal", 1, 1, EmpreitadaGlobalToStr(n.EmpreitadaGlobal), V101());
    return no;
  }

  static const char* RegimeTrib(TnfseRegimeEspecialTributacao r) {
    switch (r) {
      case retSimplesNacional: return "1";
      case retMicroempresarioEmpresaPP: return "2";
      case retNenhum:
      case retLucroReal:
      case retLucroPresumido: return "3";
      default: return "1";
    }
  }

  TFiscalXmlNode GerarPrestador() {
    const auto& p = NFSe->Prestador;
    const auto& e = p.Endereco;
    TFiscalXmlNode no = CriarElemento(V101() ? "prest" : "emit");
    EscreverCampos(*this, no, {{tcStr, "CNPJ", 1, 14, 1, p.IdentificacaoPrestador.CpfCnpj},
                               {tcStr, "xNome", 1, 100, 1, p.RazaoSocial}, {tcStr, "xFant", 1, 60, 0, p.NomeFantasia},
                               {tcStr, "IM", 1, 15, 1, p.IdentificacaoPrestador.InscricaoMunicipal}});
    if (V101()) {
      Acrescentar(no, No(tcStr, "xEmail", 1, 50, 0, p.Contato.Email));
      Acrescentar(no, No(tcStr, "xSite", 1, 50, 0, p.Contato.xSite));
    }
    TFiscalXmlNode end = CriarElemento("end");
    EscreverCampos(*this, end, {{tcStr, "xLgr", 1, 100, 1, e.Endereco}, {tcStr, "nro", 1, 15, 1, e.Numero},
                                {tcStr, "xCpl", 1, 100, 0, e.Complemento}, {tcStr, "xBairro", 1, 100, 1, e.Bairro},
                                {tcStr, "cMun", 1, 7, 1, e.CodigoMunicipio}, {tcStr, "xMun", 1, 60, 1, e.xMunicipio},
                                {tcStr, "UF", 1, 2, 1, e.UF}, {tcStr, "CEP", 1, 8, 1, e.CEP},
                                {tcInt, "cPais", 1, 10, 1, e.CodigoPais}, {tcStr, "xPais", 1, 100, 1, e.xPais}});
    no.AppendChild(end);
    EscreverCampos(*this, no, {{tcStr, "fone", 1, 100, 1, p.Contato.Telefone},
                               {tcStr, "IE", 1, 15, 0, p.IdentificacaoPrestador.InscricaoEstadual},
                               {tcStr, "regimeTrib", 1, 1, 1, RegimeTrib(NFSe->RegimeEspecialTributacao)}});
    return no;
  }

  TFiscalXmlNode GerarTomador() {
    const TNFSe& n = *NFSe;
    const auto& t = n.Tomador;
    const auto& e = t.Endereco;
    TFiscalXmlNode no = CriarElemento("TomS");
    const std::string& doc = t.IdentificacaoTomador.CpfCnpj;
    if (doc.size() == 11)
      Acrescentar(no, No(tcStr, "CPF", 1, 11, 1, doc));
    else
      Acrescentar(no, No(tcStr, "CNPJ", 1, 14, 1, doc));
    Acrescentar(no, No(tcStr, "xNome", 1, 100, 0, t.RazaoSocial));
    if (!e.Endereco.empty()) {
      TFiscalXmlNode ender = CriarElemento("ender");
      EscreverCampos(*this, ender, {{tcStr, "xLgr", 1, 100, 0, e.Endereco}, {tcStr, "nro", 1, 15, 0, e.Numero},
                                    {tcStr, "xCpl", 1, 100, 0, e.Complemento}, {tcStr, "xBairro", 1, 100, 0, e.Bairro},
                                    {tcStr, "cMun", 1, 7, 0, e.CodigoMunicipio},
                                    {tcStr, "xMun", 1, 60, 0, e.xMunicipio}, {tcStr, "UF", 1, 2, 0, e.UF},
                                    {tcStr, "CEP", 1, 8, 0, e.CEP}, {tcInt, "cPais", 1, 10, 0, 1058},
                                    {tcStr, "xPais", 1, 100, 0, "Brasil"}});
      no.AppendChild(ender);
    }
    EscreverCampos(*this, no, {{tcStr, "xEmail", 1, 100, 0, t.Contato.Email},
                               {tcStr, "IE", 1, 15, 0, t.IdentificacaoTomador.InscricaoEstadual},
                               {tcStr, "IM", 1, 15, 0, t.IdentificacaoTomador.InscricaoMunicipal},
                               {tcStr, "fone", 1, 100, 0, t.Contato.Telefone}});
    if (!V101() && n.Servico.MunicipioIncidencia != 0) {
      std::string uf, nome;
      ObterMunicipioUF(n.Servico.MunicipioIncidencia, uf, nome);
      Acrescentar(no, No(tcStr, "Praca", 1, 60, 1, nome + "-" + uf));
    }
    return no;
  }

  TFiscalXmlNode GerarObra() {
    const auto& c = NFSe->ConstrucaoCivil;
    const auto& e = c.Endereco;
    TFiscalXmlNode no = CriarElemento("dadosDaObra");
    EscreverCampos(*this, no, {{tcStr, "xLogObra", 1, 100, 1, e.Endereco},
                               {tcStr, "xComplObra", 1, 100, 1, e.Complemento},
                               {tcStr, "vNumeroObra", 1, 6, 1, e.Numero}, {tcStr, "xBairroObra", 1, 100, 1, e.Bairro},
                               {tcStr, "xCepObra", 1, 8, 1, e.CEP}, {tcStr, "cCidadeObra", 1, 7, 1, e.CodigoMunicipio},
                               {tcStr, "xCidadeObra", 1, 60, 1, e.xMunicipio}, {tcStr, "xUfObra", 1, 2, 1, e.UF},
                               {tcInt, "cPaisObra", 1, 10, 1, e.CodigoPais}, {tcStr, "xPaisObra", 1, 100, 1, e.xPais},
                               {tcStr, "numeroArt", 1, 12, 0, c.Art}, {tcStr, "numeroCei", 1, 12, 0, c.nCei},
                               {tcStr, "numeroProj", 1, 15, 0, c.nProj}, {tcStr, "numeroMatri", 1, 15, 0, c.nMatri}});
    return no;
  }

  TFiscalXmlNode GerarTransportadora() {
    const auto& t = NFSe->Transportadora;
    TFiscalXmlNode no = CriarElemento("transportadora");
    EscreverCampos(*this, no, {{tcStr, "xNomeTrans", 1, 100, 1, t.xNomeTrans},
                               {tcStr, "xCpfCnpjTrans", 1, 14, 1, t.xCpfCnpjTrans},
                               {tcStr, "xInscEstTrans", 1, 15, 1, t.xInscEstTrans},
                               {tcStr, "xPlacaTrans", 1, 7, 1, t.xPlacaTrans},
                               {tcStr, "xEndTrans", 1, 100, 1, t.xEndTrans}, {tcInt, "cMunTrans", 1, 7, 1, t.cMunTrans},
                               {tcStr, "xMunTrans", 1, 60, 1, t.xMunTrans}, {tcStr, "xUfTrans", 1, 2, 1, t.xUFTrans},
                               {tcInt, "cPaisTrans", 1, 4, 1, t.cPaisTrans},
                               {tcStr, "xPaisTrans", 1, 100, 1, t.xPaisTrans},
                               {tcInt, "vTipoFreteTrans", 1, 1, 1, FreteToStr(t.vTipoFreteTrans)}});
    return no;
  }

  void GerarItens(TFiscalXmlNode& inf) {
    const TNFSe& n = *NFSe;
    FPdTotBCISS = 0;
    FPdTotISS = 0;
    const bool simples = n.RegimeEspecialTributacao == retSimplesNacional || n.OptanteSimplesNacional == snSim;
    const int ocorrISS = simples ? 1 : 0;
    int posicao = 0;
    for (const auto& item : ItensOuServicoDaNota(n)) {
      TFiscalXmlNode det = CriarElemento("det");
      Acrescentar(det, No(tcStr, "nItem", 1, 2, 1, std::to_string(++posicao)));
      TFiscalXmlNode serv = CriarElemento("serv");
      Acrescentar(serv, No(tcStr, "cServ", 1, 2, 1, item.CodServ));
      if (V101()) Acrescentar(serv, No(tcStr, "cLCServ", 1, 2, 1, item.CodLCServ));
      std::string descricao = item.Descricao;
      if (!item.ItemListaServico.empty()) descricao += " (Class.: " + item.ItemListaServico + ")";
      Acrescentar(serv, No(tcStr, "xServ", 1, 12, 1, descricao));
      if (V101()) {
        Acrescentar(serv, No(tcStr, "localTributacao", 1, 4, 1, std::to_string(n.Servico.MunicipioIncidencia)));
        Acrescentar(serv, No(tcStr, "localVerifResServ", 1, 4, 1, "1"));
      }
      Acrescentar(serv, No(tcStr, "uTrib", 1, 6, 1, item.Unidade));
      Acrescentar(serv, Valor("qTrib", 1, item.Quantidade));
      Acrescentar(serv, Valor("vUnit", 1, item.ValorUnitario, V101() ? tcDe4 : tcDe3));
      Acrescentar(serv, Valor("vServ", 0, item.ValorTotal));
      Acrescentar(serv, Valor("vDesc", 0, item.DescontoIncondicionado));
      if (V101()) Acrescentar(serv, Valor("vDed", 0, item.ValorDeducoes));
      if (item.ValorISSST == 0) Acrescentar(serv, Valor("vBCISS", ocorrISS, item.BaseCalculo));
      Acrescentar(serv, Valor("pISS", ocorrISS, item.Aliquota));
      Acrescentar(serv, Valor("vISS", ocorrISS, item.ValorISS));
      Acrescentar(serv, Valor("pRed", 0, item.AliqReducao));
      Acrescentar(serv, Valor("vRed", 0, item.ValorReducao));
      if (item.ValorINSS > 0) {
        if (V101()) {
          Acrescentar(serv, Valor("vBCINSS", 1, item.ValorBCINSS));
          Acrescentar(serv, Valor("pRetINSS", 1, item.AliqRetINSS));
        }
        Acrescentar(serv, Valor("vRetINSS", 1, item.ValorINSS));
      }
      auto retencao = [&](double valor, const char* texto, const char* tagTexto, const char* tagValor,
                          const char* bc, double vbc, const char* aliq, double valiq, const char* ret) {
        if (valor <= 0) return;
        if (!V101()) {
          Acrescentar(serv, No(tcStr, tagTexto, 1, 100, 1, texto));
          Acrescentar(serv, Valor(tagValor, 1, valor));
          return;
        }
        Acrescentar(serv, Valor(bc, 1, vbc));
        Acrescentar(serv, Valor(aliq, 1, valiq));
        Acrescentar(serv, Valor(ret, 1, valor));
      };
      retencao(item.ValorIRRF, "Retenção IRRF", "xRetIRF", "vRetIRF", "vBCRetIR", item.ValorBCRetIRRF, "pRetIR",
               item.AliqRetIRRF, "vRetIR");
      if (V101()) {
        retencao(item.ValorCOFINS, "", "", "", "vBCCOFINS", item.ValorBCCOFINS, "pRetCOFINS", item.AliqRetCOFINS,
                 "vRetCOFINS");
        retencao(item.ValorCSLL, "", "", "", "vBCCSLL", item.ValorBCCSLL, "pRetCSLL", item.AliqRetCSLL, "vRetCSLL");
        retencao(item.ValorPIS, "", "", "", "vBCPISPASEP", item.ValorBCPIS, "pRetPISPASEP", item.AliqRetPIS,
                 "vRetPISPASEP");
      } else {
        retencao(item.ValorPIS, "Retenção PIS", "xRetLei10833-PIS-PASEP", "vRetLei10833-PIS-PASEP", "", 0, "", 0, "");
        retencao(item.ValorCOFINS, "Retenção COFINS", "xRetLei10833-COFINS", "vRetLei10833-COFINS", "", 0, "", 0, "");
        retencao(item.ValorCSLL, "Retenção CSLL", "xRetLei10833-CSLL", "vRetLei10833-CSLL", "", 0, "", 0, "");
      }
      det.AppendChild(serv);
      if (item.ValorISSST > 0) {
        TFiscalXmlNode st = CriarElemento("ISSST");
        if (V101()) {
          Acrescentar(st, Valor("vRedBCST", 1, 0.0));
          Acrescentar(st, Valor("vBCST", 0, item.BaseCalculo));
          Acrescentar(st, No(tcDe2, "pISSST", 1, 5, 0, item.AliqISSST));
        }
        Acrescentar(st, Valor("vISSST", 0, item.ValorISSST));
        det.AppendChild(st);
      }
      FPdTotBCISS += item.BaseCalculo;
      FPdTotISS += item.ValorISS;
      inf.AppendChild(det);
    }
    if (posicao >= 1000) AdicionarAlerta("#54", "det", "", kMsgOcorrencias);
  }

  TFiscalXmlNode GerarDespesas() {
    TFiscalXmlNode no = CriarElemento("despesas");
    for (const auto& d : NFSe->Despesa) {
      TFiscalXmlNode despesa = CriarElemento("despesa");
      EscreverCampos(*this, despesa, {{tcStr, "nItemDesp", 1, 100, 1, d.nItemDesp},
                                      {tcStr, "xDesp", 1, 100, 1, d.xDesp}, {tcDat, "dDesp", 1, 15, 1, d.dDesp}});
      Acrescentar(despesa, Valor("vDesp", 1, d.vDesp));
      no.AppendChild(despesa);
    }
    if (NFSe->Despesa.Count() > kMaxOcorrencias) AdicionarAlerta("#54", "despesa", "", kMsgOcorrencias);
    return no;
  }

  TFiscalXmlNode GerarTotal() {
    const auto& v = NFSe->Servico.Valores;
    TFiscalXmlNode no = CriarElemento("total");
    if (!V101()) Acrescentar(no, Valor("vReemb", 1, 0.0));
    Acrescentar(no, Valor("vServ", 0, v.ValorServicos));
    Acrescentar(no, Valor("vDesc", 0, v.DescontoIncondicionado));
    if (!V101()) Acrescentar(no, Valor("vOutro", 0, v.OutrosDescontos));
    Acrescentar(no, Valor("vtNF", 1, v.ValorServicos));
    Acrescentar(no, Valor("vtLiq", 1, v.ValorLiquidoNfse));
    if (v.ValorIr + v.ValorPis + v.ValorCofins + v.ValorCsll + v.ValorInss > 0) {
      TFiscalXmlNode ret = CriarElemento("Ret");
      auto par = [&](double valor, const char* texto, const char* tagTexto, const char* tagValor) {
        if (valor <= 0) return;
        if (!V101()) Acrescentar(ret, No(tcStr, tagTexto, 1, 100, 1, texto));
        Acrescentar(ret, Valor(tagValor, 1, valor));
      };
      par(v.ValorIr, "Retenção IRRF", "xRetIRF", "vRetIR");
      par(v.ValorPis, "Retenção PIS", "xRetLei10833-PIS-PASEP", "vRetPISPASEP");
      par(v.ValorCofins, "Retenção COFINS", "xRetLei10833-COFINS", "vRetCOFINS");
      par(v.ValorCsll, "Retenção CSLL", "xRetLei10833-CSLL", "vRetCSLL");
      par(v.ValorInss, "Retenção INSS", "xRetINSS", "vRetINSS");
      no.AppendChild(ret);
    }
    if (V101()) Acrescentar(no, Valor("vtLiqFaturas", 0, v.ValorLiquidoNfse));
    TFiscalXmlNode iss = CriarElemento("ISS");
    if (v.IssRetido == stNormal) {
      Acrescentar(iss, Valor("vBCISS", 0, FPdTotBCISS));
      Acrescentar(iss, Valor("vISS", 0, FPdTotISS));
    } else if (v.IssRetido == stRetencao) {
      Acrescentar(iss, Valor("vBCSTISS", 0, v.ValorServicos));
      Acrescentar(iss, Valor("vSTISS", 0, v.ValorIssRetido));
    }
    no.AppendChild(iss);
    return no;
  }

  TFiscalXmlNode GerarParcelas() {
    const auto& parcelas = NFSe->CondicaoPagamento.Parcelas;
    TFiscalXmlNode no = CriarElemento(V101() ? "faturas" : "cobr");
    int posicao = 0;
    for (const auto& p : parcelas) {
      if (V101()) {
        TFiscalXmlNode fat = CriarElemento("fat");
        EscreverCampos(*this, fat, {{tcStr, "nItem", 1, 9, 1, std::to_string(++posicao)},
                                    {tcStr, "nFat", 1, 9, 1, p.Parcela}, {tcDat, "dVenc", 1, 10, 1, p.DataVencimento}});
        Acrescentar(fat, Valor("vFat", 1, p.Valor));
        no.AppendChild(fat);
      } else {
        TFiscalXmlNode dup = CriarElemento("dup");
        Acrescentar(dup, No(tcStr, "nDup", 1, 9, 1, p.Parcela));
        Acrescentar(dup, No(tcDat, "dVenc", 1, 10, 1, p.DataVencimento));
        Acrescentar(dup, Valor("vDup", 1, p.Valor));
        Acrescentar(dup, No(tcStr, "bBol", 1, 1, 1, "2"));
        no.AppendChild(dup);
      }
    }
    if (parcelas.Count() > kMaxOcorrencias) AdicionarAlerta("#54", V101() ? "fat" : "dup", "", kMsgOcorrencias);
    return no;
  }
};

class TNFSeW_Infisc101 : public TNFSeW_Infisc {
 public:
  using TNFSeW_Infisc::TNFSeW_Infisc;

  void ConfigurarEscrita() override {
    TNFSeW_Infisc::ConfigurarEscrita();
    FPVersao = ve101;
  }
};

// ------------------------------------------------------------------------------ reader

// The conversion of an integer that must be one: an empty or non-integer text stops the reading.
int InteiroEstrito(const std::string& texto) {
  const std::string t = pk::trimBlanks(texto);
  char* fim = nullptr;
  const long v = t.empty() ? 0 : std::strtol(t.c_str(), &fim, 10);
  if (t.empty() || *fim != '\0') throw EFiscalDFeException("'" + t + "' is not a valid integer value");
  return static_cast<int>(v);
}

class TNFSeR_Infisc : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The document carries the whole invoice: read into the invoice in hand (the one that was issued),
  // its lists are replaced, the rest completed.
  bool LerXml() override { return LerDocumento(false); }

  bool TemFimInfNfse(const std::string& texto) override { return texto.find("NFS-e") != std::string::npos; }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TFiscalXmlNode inf;
    if (raiz.LocalName() == "NFS-e") inf = raiz.FindAnyNs("infNFSe");
    if (!inf)
      if (TFiscalXmlNode nfse = raiz.FindAnyNs("NFS-e")) inf = nfse.FindAnyNs("infNFSe");
    if (!inf) inf = raiz.FindAnyNs("infNFSe");
    if (!inf) return true;
    LerId(inf.FindAnyNs("Id"));
    TFiscalXmlNode prest = inf.FindAnyNs("emit");
    if (!prest) prest = inf.FindAnyNs("prest");
    LerPrestador(prest);
    LerTomador(inf.FindAnyNs("TomS"));
    LerObra(inf.FindAnyNs("dadosDaObra"));
    LerItens(inf);
    LerTotal(inf.FindAnyNs("total"));
    LerDespesas(inf);
    LerTransportadora(inf.FindAnyNs("transportadora"));
    LerFaturas(inf.FindAnyNs("faturas"));
    LerInfAdic(inf);
    LerCampoLink();
    return true;
  }
  bool LerXmlRps(const TFiscalXmlNode& raiz) override { return LerXmlNfse(raiz); }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe4).AsFloat(); }

  void LerId(const TFiscalXmlNode& no) {
    if (!no) return;
    TNFSe& n = *NFSe;
    n.cNFSe = static_cast<std::int32_t>(ObterFilho(no, "cNFS-e", tcInt).AsInteger());
    n.CodigoVerificacao = std::to_string(n.cNFSe);
    n.InfID.ID = OnlyNumber(n.CodigoVerificacao);
    bool ok;
    n.NaturezaOperacao = StrToNaturezaOperacao(ok, Texto(no, "natOp"));
    n.SeriePrestacao = Texto(no, "serie");
    n.Numero = Texto(no, "nNFS-e");
    n.Competencia = ObterFilho(no, "dEmi", tcDat).AsDateTime();
    const std::string h = Texto(no, "hEmi");
    const int hora = h.size() >= 2 ? std::atoi(h.substr(0, 2).c_str()) : 0;
    const int minuto = h.size() >= 5 ? std::atoi(h.substr(3, 2).c_str()) : 0;
    n.DataEmissao = n.Competencia == 0 ? 0 : n.Competencia + (hora * 60 + minuto) / 1440.0;
    LerTextos(no, {{"refNF", &n.refNF}, {"cMunFG", &n.Servico.CodigoMunicipio}, {"mod", &n.ModeloNFSe}});
    n.SituacaoNfse = Texto(no, "cancelada") == "S" ? snCancelado : snNormal;
    n.MotivoCancelamento = Texto(no, "motCanc");
    n.Producao = Texto(no, "ambienteEmi") == "1" ? snSim : snNao;
    n.EmpreitadaGlobal = Texto(no, "empreitadaGlobal") == "1" ? EgConstrucaoCivil : EgOutros;
  }

  void LerEndereco(const TFiscalXmlNode& no, TEndereco& e) {
    if (!no) return;
    LerTextos(no, {{"xLgr", &e.Endereco}, {"nro", &e.Numero}, {"xCpl", &e.Complemento}, {"xBairro", &e.Bairro},
                   {"cMun", &e.CodigoMunicipio}, {"xMun", &e.xMunicipio}, {"UF", &e.UF}, {"CEP", &e.CEP}});
    e.CodigoPais = static_cast<int>(ObterFilho(no, "cPais", tcInt).AsInteger());
    e.xPais = Texto(no, "xPais");
    if (e.xMunicipio.empty()) {
      std::string uf, nome;
      ObterMunicipioUF(CodigoInteiro(e.CodigoMunicipio), uf, nome);
      e.xMunicipio = nome;
      if (e.UF.empty()) e.UF = uf;
    }
  }

  void LerPrestador(const TFiscalXmlNode& no) {
    if (!no) return;
    auto& p = NFSe->Prestador;
    LerPessoa(no, p, {.CpfCnpj = "CNPJ", .InscricaoMunicipal = "IM", .InscricaoEstadual = "IE", .RazaoSocial = "xNome",
                      .NomeFantasia = "xFant"});
    LerEndereco(no.FindAnyNs("end"), p.Endereco);
    const std::string regime = Texto(no, "regimeTrib");
    const int r = regime.empty() || OnlyNumber(regime) != regime ? 1 : std::atoi(regime.c_str());
    NFSe->RegimeEspecialTributacao = r == 1 ? retSimplesNacional : r == 2 ? retMicroempresarioEmpresaPP : retLucroReal;
    LerTextos(no, {{"fone", &p.Contato.Telefone}, {"xEmail", &p.Contato.Email}, {"xSite", &p.Contato.xSite}});
  }

  void LerTomador(const TFiscalXmlNode& no) {
    if (!no) return;
    auto& t = NFSe->Tomador;
    t.RazaoSocial = Texto(no, "xNome");
    t.IdentificacaoTomador.CpfCnpj = Texto(no, "CNPJ");
    if (t.IdentificacaoTomador.CpfCnpj.empty()) t.IdentificacaoTomador.CpfCnpj = Texto(no, "CPF");
    t.IdentificacaoTomador.InscricaoMunicipal = Texto(no, "IM");
    t.IdentificacaoTomador.InscricaoEstadual = Texto(no, "IE");
    LerEndereco(no.FindAnyNs("ender"), t.Endereco);
    t.Contato.Telefone = Texto(no, "fone");
    t.Contato.Email = Texto(no, "xEmail");
  }

  void LerObra(const TFiscalXmlNode& no) {
    if (!no) return;
    auto& c = NFSe->ConstrucaoCivil;
    auto& e = c.Endereco;
    LerTextos(no, {{"xLogObra", &e.Endereco}, {"xComplObra", &e.Complemento}, {"vNumeroObra", &e.Numero},
                   {"xBairroObra", &e.Bairro}, {"xCepObra", &e.CEP}, {"cCidadeObra", &e.CodigoMunicipio},
                   {"xCidadeObra", &e.xMunicipio}, {"xUfObra", &e.UF}});
    e.CodigoPais = static_cast<int>(ObterFilho(no, "cPaisObra", tcInt).AsInteger());
    LerTextos(no, {{"xPaisObra", &e.xPais}, {"numeroArt", &c.Art}, {"numeroCei", &c.nCei}, {"numeroProj", &c.nProj},
                   {"numeroMatri", &c.nMatri}});
  }

  void LerItens(const TFiscalXmlNode& inf) {
    auto& s = NFSe->Servico;
    s.MunicipioIncidencia = 0;
    s.ItemServico.Clear();
    for (const auto& det : inf.FindAllAnyNs("det")) {
      TFiscalXmlNode serv = det.FindAnyNs("serv");
      if (!serv) continue;
      auto& item = s.ItemServico.New();
      item.CodServ = Texto(serv, "cServ");
      item.Descricao = item.CodServ + " - " + Texto(serv, "xServ");
      LerDecimais(serv, {{"qTrib", &item.Quantidade}, {"vUnit", &item.ValorUnitario}, {"vServ", &item.ValorTotal},
                         {"vDesc", &item.DescontoIncondicionado}, {"pISS", &item.Aliquota}, {"vISS", &item.ValorISS},
                         {"vBCISS", &item.BaseCalculo}, {"vRed", &item.ValorReducao}, {"vRetIR", &item.ValorIRRF},
                         {"pRetIR", &item.AliqRetIRRF}, {"vBCRetIR", &item.ValorBCRetIRRF},
                         {"vRetLei10833-PIS-PASEP", &item.ValorPIS}}, tcDe4);
      if (item.ValorPIS == 0) item.ValorPIS = Decimal(serv, "vRetPISPASEP");
      LerDecimais(serv, {{"pRetPISPASEP", &item.AliqRetPIS}, {"vBCPISPASEP", &item.ValorBCPIS},
                         {"vRetLei10833-COFINS", &item.ValorCOFINS}}, tcDe4);
      if (item.ValorCOFINS == 0) item.ValorCOFINS = Decimal(serv, "vRetCOFINS");
      LerDecimais(serv, {{"pRetCOFINS", &item.AliqRetCOFINS}, {"vBCCOFINS", &item.ValorBCCOFINS},
                         {"vRetLei10833-CSLL", &item.ValorCSLL}}, tcDe4);
      if (item.ValorCSLL == 0) item.ValorCSLL = Decimal(serv, "vRetCSLL");
      item.CodLCServ = Texto(serv, "cLCServ");
      LerDecimais(serv, {{"pRetCSLL", &item.AliqRetCSLL}, {"vBCCSLL", &item.ValorBCCSLL}, {"vRetINSS", &item.ValorINSS},
                         {"pRetINSS", &item.AliqRetINSS}, {"vBCINSS", &item.ValorBCINSS}}, tcDe4);
      if (TFiscalXmlNode st = det.FindAnyNs("ISSST")) {
        LerDecimais(st, {{"pISSST", &item.AliqISSST}, {"vISSST", &item.ValorISSST},
                         {"vBCST", &item.BaseCalculo}}, tcDe4);
      }
      if (s.MunicipioIncidencia == 0 && serv.FindAnyNs("localTributacao"))
        s.MunicipioIncidencia = InteiroEstrito(Texto(serv, "localTributacao"));
    }
  }

  void LerTotal(const TFiscalXmlNode& no) {
    if (!no) return;
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    LerDecimais(no, {{"vServ", &v.ValorServicos}, {"vDesc", &v.DescontoIncondicionado},
                     {"vtLiq", &v.ValorLiquidoNfse}}, tcDe4);
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    v.ValorDespesasNaoTributaveis = Decimal(no, "vtDespesas");
    if (TFiscalXmlNode iss = no.FindAnyNs("ISS")) {
      LerDecimais(iss, {{"vBCISS", &v.BaseCalculo}, {"vISS", &v.ValorIss}, {"vSTISS", &v.ValorIssRetido}}, tcDe4);
      if (v.ValorIssRetido > 0) {
        v.IssRetido = stRetencao;
        n.Servico.MunicipioIncidencia = CodigoInteiro(n.Tomador.Endereco.CodigoMunicipio);
      }
    }
    if (TFiscalXmlNode ret = no.FindAnyNs("Ret")) {
      LerDecimais(ret, {{"vRetIR", &v.ValorIr}, {"vRetPISPASEP", &v.ValorPis}, {"vRetCOFINS", &v.ValorCofins},
                        {"vRetCSLL", &v.ValorCsll}, {"vRetINSS", &v.ValorInss}}, tcDe4);
      v.RetencoesFederais = v.ValorIr + v.ValorPis + v.ValorCofins + v.ValorCsll + v.ValorInss;
    }
  }

  void LerDespesas(const TFiscalXmlNode& inf) {
    const auto grupos = inf.FindAllAnyNs("despesas");
    if (grupos.empty()) return;
    NFSe->Despesa.Clear();
    for (const auto& d : grupos) {
      auto& item = NFSe->Despesa.New();
      item.nItemDesp = Texto(d, "nItemDesp");
      item.xDesp = Texto(d, "xDesp");
      item.dDesp = ObterFilho(d, "dDesp", tcDat).AsDateTime();
      item.vDesp = Decimal(d, "vDesp");
    }
  }

  void LerTransportadora(const TFiscalXmlNode& no) {
    if (!no) return;
    auto& t = NFSe->Transportadora;
    LerTextos(no, {{"xNomeTrans", &t.xNomeTrans}, {"xCpfCnpjTrans", &t.xCpfCnpjTrans},
                   {"xInscEstTrans", &t.xInscEstTrans}, {"xPlacaTrans", &t.xPlacaTrans}, {"xEndTrans", &t.xEndTrans}});
    t.cMunTrans = InteiroEstrito(Texto(no, "cMunTrans"));
    t.xMunTrans = Texto(no, "xMunTrans");
    t.xUFTrans = Texto(no, "xUfTrans");
    t.cPaisTrans = InteiroEstrito(Texto(no, "cPaisTrans"));
    t.xPaisTrans = Texto(no, "xPaisTrans");
    bool ok;
    t.vTipoFreteTrans = StrToFrete(ok, Texto(no, "vTipoFreteTrans"));
    if (!ok) t.vTipoFreteTrans = tfPrestador;
  }

  void LerFaturas(const TFiscalXmlNode& no) {
    if (!no) return;
    auto& parcelas = NFSe->CondicaoPagamento.Parcelas;
    parcelas.Clear();
    for (const auto& fat : no.FindAllAnyNs("fat")) {
      auto& p = parcelas.New();
      p.Parcela = Texto(fat, "nFat");
      p.DataVencimento = ObterFilho(fat, "dVenc", tcDat).AsDateTime();
      p.Valor = Decimal(fat, "vFat");
    }
  }

  void LerInfAdic(const TFiscalXmlNode& inf) {
    std::string texto;
    for (const auto& e : inf.FindAllAnyNs("infAdic")) texto += e.Content();
    NFSe->OutrasInformacoes = RestaurarQuebras(texto);
  }
};

// ------------------------------------------------------------------------------ profiles

TPerfilProprio PerfilInfisc() {
  TPerfilProprio p;
  // The cancellation's reply is its situation, protocol and time alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "NFS-e";
  p.Identificador = "";
  p.ModoEnvio = meLoteAssincrono;
  p.DetalharServico = true;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarLote, true}, {&S::ConsultarFaixaNfse, true},
                {&S::ConsultarNfseChave, true}, {&S::CancelarNfse, true}};
  p.VersaoDados = "1.00";
  p.VersaoAtrib = "1.0";
  p.AtribVerLote = "versao";
  p.UsarNumLoteConsLote = true;
  p.NameSpaceDocumento = kNameSpaceInfisc;
  // The schema shipped for the platform is of another revision of its layout (it has no cancellation
  // message and wants other elements): validated against it, every message would be refused.
  p.Validar = false;
  // Yes and no are "S" and "N"; any other text reads as no. A batch's situation ("sit") is 100 when
  // processed, 200 when refused with its reasons.
  p.Codigos = [](TTabelasCodigos& c) {
    c.SimNao.Linhas = {{snSim, "S"}, {snNao, "N"}};
    c.SimNao.ValorPadrao = snNao;
    c.SituacaoLoteRps.Linhas = {{sLoteProcessadoSucesso, "100"}, {sLoteProcessadoErro, "200"}};
  };
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Infisc>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Infisc>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) { provedor.ConfigGeral().ConsultaPorFaixa = true; };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::SimplesNoElemento;  // the message as it stands inside the request element
  L.PrefixoNameSpace.clear();                // the platform's namespace is the envelope's default one
  L.NameSpace = kNameSpaceInfisc;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::Nenhuma;
  // The reply's document may come escaped inside the result element: decoded once ("&amp;" kept, so
  // values holding "&" still parse), declaration, line breaks and blanks beside tags removed.
  L.Limpeza = {"BGXW", {}};
  L.Operacoes = {{tmRecepcionar, "enviarLoteNotasRequest", "", {"confirmaLote"}},
                 {tmConsultarLote, "obterCriticaLoteRequest", "", {"resultadoLote"}},
                 {tmConsultarNFSePorChave, "obterNotaFiscalRequest", "", {"resPedidoNFSe"}},
                 {tmConsultarNFSePorFaixa, "obterLoteNotaFiscalRequest", "", {"resPedidoLoteNFSe"}},
                 {tmCancelarNFSe, "cancelarNotaFiscalRequest", "", {"resCancelaNFSe"}}};
  return p;
}

TPerfilProprio PerfilInfisc101() {
  TPerfilProprio p = PerfilInfisc();
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Infisc101>;
  p.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSePorFaixa,
               &TConfigAssinar::ConsultarNFSePorChave, &TConfigAssinar::CancelarNFSe};
  p.IncluirURI = false;
  p.VersaoDados = "1.1";
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().ConsultaPorFaixa = true;
    auto& m = provedor.ConfigMsgDados();
    auto nomes = [](TDocElement& e, const char* nome) { e.InfElemento = e.DocElemento = nome; };
    nomes(m.LoteRps, "envioLote");
    nomes(m.ConsultarLote, "pedidoStatusLote");
    nomes(m.ConsultarNFSePorFaixa, "pedidoLoteNFSe");
    nomes(m.ConsultarNFSePorChave, "pedidoNFSe");
    nomes(m.CancelarNFSe, "pedCancelaNFSe");
  };
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Infisc, TFiscalNFSeProviderProprio, PerfilInfisc)
NFSE_DECLARAR_ADAPTADOR(Infisc101, TFiscalNFSeProviderProprio, PerfilInfisc101)

namespace nfse {
namespace {

using mensagens::Elemento;
using mensagens::LerResposta;
using TFiscalXmlNode = fiscal::TFiscalXmlNode;

// The messages and reply readers of both versions.
template <class Base>
class TProvedorInfisc : public Base {
 public:
  using Base::Base;

 protected:
  using Base::AdicionarErro;
  using Base::FConfigWebServices;

  // The situation of the last batch-query entry: messages read while it is "100" are alerts.
  std::string FpSituacao;

  // The version attribute every message carries and the issuer's CNPJ (digits only).
  std::string Raiz(const char* nome, const std::string& conteudo) {
    const auto& ws = FConfigWebServices;
    const std::string cnpj = fiscal::OnlyNumber(this->Configuracoes().Geral().Emitente.CNPJ);
    return std::string("<") + nome + " " + ws.AtribVerLote + "=\"" + fiscal::XmlEscape(ws.VersaoAtrib) + "\">" +
           Elemento("", "CNPJ", cnpj) + conteudo + "</" + nome + ">";
  }
  // Values from the caller are escaped: they can never be read as markup by the platform.

  // The content of the RPS's NFS-e element, in a plain NFS-e pair (its own attributes and prefix dropped).

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    params.Versao = FConfigWebServices.VersaoAtrib;
    R.ArquivoEnvio =
        Raiz("envioLote",
             ElementoEscapado("dhTrans", fiscal::FormatDateTime("yyyy-mm-dd hh:nn:ss", fiscal::Now())) + params.Xml);
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.NumeroLote.empty()) return AdicionarErro(R, Cod111, Desc111);
    R.ArquivoEnvio = Raiz("pedidoStatusLote", ElementoEscapado("cLote", R.NumeroLote));
  }

  void MontarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    R.Metodo = tmConsultarNFSePorFaixa;
    auto data = [](fiscal::TDateTime d) { return fiscal::FormatDateTime("yyyy-mm-dd", d); };
    std::string c;
    if (this->FConfigGeral.Versao == ve101) {
      c = ElementoEscapado("notaInicial", inf.NumeroIniNFSe) + ElementoEscapado("notaFinal", inf.NumeroFinNFSe);
      if (inf.DataInicial != 0) c += ElementoEscapado("emissaoInicial", data(inf.DataInicial));
      if (inf.DataFinal != 0) c += ElementoEscapado("emissaoFinal", data(inf.DataFinal));
    } else if (!inf.NumeroIniNFSe.empty() && !inf.NumeroFinNFSe.empty()) {
      c = ElementoEscapado("notaInicial", inf.NumeroIniNFSe) + ElementoEscapado("notaFinal", inf.NumeroFinNFSe);
    } else {
      c = ElementoEscapado("emissaoInicial", data(inf.DataInicial)) +
          ElementoEscapado("emissaoFinal", data(inf.DataFinal));
    }
    if (!inf.SerieNFSe.empty()) c += ElementoEscapado("serieNotaFiscal", inf.SerieNFSe);
    R.ArquivoEnvio = Raiz("pedidoLoteNFSe", c);
  }

  void MontarConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R) override {
    if (R.InfConsultaNFSe->ChaveNFSe.empty()) return AdicionarErro(R, Cod118, Desc118);
    R.Metodo = tmConsultarNFSePorChave;
    R.ArquivoEnvio = Raiz("pedidoNFSe", ElementoEscapado("chvAcessoNFS-e", R.InfConsultaNFSe->ChaveNFSe));
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.ChaveNFSe.empty()) return AdicionarErro(R, Cod118, Desc118);
    if (c.CodCancelamento.empty()) return AdicionarErro(R, Cod109, Desc109);
    // The platform takes the cancellation code as the reason, not the reason's text.
    R.ArquivoEnvio = Raiz("pedCancelaNFSe", ElementoEscapado("chvAcessoNFS-e", c.ChaveNFSe) +
                                                ElementoEscapado("motivo", c.CodCancelamento));
  }

  // ---- replies ----

  // The messages: every "mot" item of the node's "motivos" (or of the node itself); alerts while the
  // last batch-query entry's situation is "100", errors otherwise.
  void LerListaMensagens(const TFiscalXmlNode& no, TNFSeWebserviceResponse& R) {
    LerMensagensDaLista(no, R,
                        {.Grupos = {"motivos"}, .Item = "mot", .Mensagem = "mot",
                         .SemTexto = TListaMensagens::TTextoAusente::Conteudo, .IgnorarSemTexto = true,
                         .Erro = FpSituacao != "100"});
  }

  static void LerLote(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    R.NumeroLote = TNFSeRClass::Texto(raiz, "cLote");
    R.Data = TNFSeRClass::ObterFilho(raiz, "dhRecbto", fiscal::tcDatHor).AsDateTime();
    R.Situacao = TNFSeRClass::Texto(raiz, "sit");
  }

  // An access key of digits: the state's code (two digits), the provider's CNPJ, the model and series,
  // then the NFS-e number and its code (nine digits each). Empty where the key is not of that form.
  static std::string CnpjDaChave(const std::string& chave) {
    const std::string d = pk::trimBlanks(chave);
    return d.size() >= 34 && fiscal::OnlyNumber(d) == d ? d.substr(2, 14) : std::string();
  }
  static std::string NumeroDaChave(const std::string& chave) {
    const std::string n = pk::trimBlanks(chave).substr(pk::trimBlanks(chave).size() - 18, 9);
    const size_t p = n.find_first_not_of('0');
    return p == std::string::npos ? n : n.substr(p);
  }

  static std::vector<TFiscalXmlNode> Entradas(const TFiscalXmlNode& raiz) {
    auto entradas = raiz.FindAllAnyNs("NFS-e");
    if (entradas.empty()) entradas = raiz.FindAllAnyNs("NFSe");
    return entradas;
  }

  // A reply that is not the operation's document (another root, a text) is a failure, never an empty success.
  static bool DocumentoEsperado(const TFiscalXmlNode& raiz, const char* nome, TNFSeWebserviceResponse& R) {
    if (raiz.LocalName() == nome) return true;
    AdicionarErro(R, Cod999, std::string(Desc999Retorno) + nome + " não encontrado");
    return false;
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      if (!DocumentoEsperado(raiz, "confirmaLote", R)) return;
      LerLote(raiz, R);
      R.Protocolo = R.NumeroLote;  // the batch's receipt, which its query names
      LerListaMensagens(raiz, R);
      R.Sucesso = R.Erros.Count() == 0;
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerLote(raiz, R);
      // The batch's own reasons (a batch refused whole lists no NFS-e, only its situation and why).
      LerListaMensagens(raiz, R);
      const auto entradas = Entradas(raiz);
      if (entradas.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& e : entradas) {
        R.idNota = TNFSeRClass::Texto(e, "chvAcessoNFSe");
        R.Situacao = TNFSeRClass::Texto(e, "sit");
        FpSituacao = R.Situacao;
        // The key names its provider: another's key is not asked for, its note is none of the company's.
        const std::string cnpj = CnpjDaChave(R.idNota);
        const auto& emitente = this->Configuracoes().Geral().Emitente;
        if (!cnpj.empty() && !MesmoPrestador(TIdentificacao{.CpfCnpj = cnpj}, emitente.CNPJ, emitente.InscMun)) {
          this->AdicionarEvento(R, false, Cod220, Desc220(NumeroDaChave(R.idNota), cnpj, ""));
          R.idNota.clear();
          LerListaMensagens(e, R);
          continue;
        }
        auto& resumo = R.Resumos.New();
        resumo.ChaveDFe = R.idNota;
        resumo.Situacao = R.Situacao;
        LerListaMensagens(e, R);
        R.Sucesso = R.Erros.Count() == 0;
      }
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }

  // Each returned NFS-e into the invoice of the list with its number, else a new invoice.
  void LerNotas(TNFSeConsultaNFSeResponse& R) {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R);
      R.Sucesso = R.Erros.Count() == 0;
      const auto entradas = Entradas(raiz);
      if (entradas.empty()) return AdicionarErro(R, Cod203, Desc203);
      auto& notas = this->FiscalNFSe().NotasFiscais();
      for (const auto& e : entradas) {
        TFiscalXmlNode inf = e.FindAnyNs("infNFSe");
        TFiscalXmlNode id = inf ? inf.FindAnyNs("Id") : TFiscalXmlNode();
        if (!id) break;
        const std::string numero = TNFSeRClass::Texto(id, "nNFS-e");
        TNotaFiscal* nota = numero.empty() ? nullptr : notas.FindByNFSe(numero);
        nota = this->AnexarXmlNfse(nota, e.OuterXml());
        if (nota) this->GravarXmlNfse(*nota);
      }
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }
  void LerRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R) override { LerNotas(R); }
  void LerRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse& R) override { LerNotas(R); }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      if (!DocumentoEsperado(raiz, "resCancelaNFSe", R)) return;
      LerListaMensagens(raiz, R);
      R.Sucesso = R.Erros.Count() == 0;
      R.DataCanc = TNFSeRClass::ObterFilho(raiz, "dhRecbto", fiscal::tcDatHor).AsDateTime();
      R.Protocolo = TNFSeRClass::Texto(raiz, "nProt");
      R.Situacao = TNFSeRClass::Texto(raiz, "sit");
      if (R.Situacao == "100") R.DescSituacao = "NFS-e Cancelada";
    });
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Infisc, nfse::TProvedorInfisc<nfse::TFiscalNFSeProviderInfisc>)
NFSE_REGISTRAR_PROVEDOR(Infisc101, nfse::TProvedorInfisc<nfse::TFiscalNFSeProviderInfisc101>)
