// EloTech: ABRASF 2.03 in the platform's own schema namespace over SOAP 1.1, the message itself as the
// SOAP body, no action. Every request identifies its sender in a group of its own
// (IdentificacaoRequerente: the issuer's CNPJ, municipal registration, web-service password and a
// homologation flag) in place of the provider group; the RPS carries a detailed list of service items,
// each with an optional deduction group; the batch is queried by its number; the cancellation reply has
// a root of its own (tcRetCancelamento).
#include <cctype>

#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/respostas.h"

namespace nfse {

using fiscal::TFiscalXmlNode;

namespace {

// The platform's site; its schema's namespace lies under it.
constexpr const char* kSiteEloTech = "http://shad.elotech.com.br";
const std::string kNameSpaceEloTech = std::string(kSiteEloTech) + "/schemas/iss/nfse_v2_03.xsd";

// Every occurrence of `de` in `texto`, in any letter case, replaced by `para`.
std::string TrocarSemCaixa(const std::string& texto, const std::string& de, const std::string& para) {
  if (de.empty()) return texto;
  auto minusculas = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string t = minusculas(texto), d = minusculas(de);
  std::string r;
  size_t i = 0;
  for (size_t p; (p = t.find(d, i)) != std::string::npos; i = p + d.size()) r += texto.substr(i, p - i) + para;
  return r + texto.substr(i);
}

}  // namespace

// The service items at the end of Servico, each with its deduction group.
class TNFSeW_EloTech203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  // The list is written also for an invoice without items (then empty).
  TFiscalXmlNode GerarListaItensServico() override {
    TFiscalXmlNode lista = CriarElemento("ListaItensServico");
    for (auto& item : GerarItensServico()) lista.AppendChild(item);
    return lista;
  }

  TNos GerarItensServico() override {
    using fiscal::tcDe2;
    using fiscal::tcStr;
    const auto& itens = NFSe->Servico.ItemServico;
    const int n = static_cast<int>(itens.Count());
    TNos nos;
    for (int i = 0; i < n; ++i) {
      const auto& it = itens[i];
      TFiscalXmlNode no = CriarElemento("ItemServico");
      no.AppendChild(AdicionarNo(tcStr, "#", "ItemListaServico", 1, 6, 1,
                                 FormatarItemServico(it.ItemListaServico, FormatoItemListaServico),
                                 "Código do Item da Lista Prestação de Serviços"));
      no.AppendChild(AdicionarNo(tcStr, "#", "CodigoCnae", 1, 7, 0, it.CodigoCnae, ""));
      no.AppendChild(AdicionarNo(tcStr, "#", "Descricao", 1, 4000, 0, it.Descricao, ""));
      no.AppendChild(AdicionarNo(tcStr, "#", "Tributavel", 1, 1, 0, FpAOwner->SimNaoToStr(it.Tributavel), ""));
      no.AppendChild(AdicionarNo(tcDe2, "#", "Quantidade", 1, 17, 1, it.Quantidade, ""));
      no.AppendChild(AdicionarNo(tcDe2, "#", "ValorUnitario", 1, 17, 1, it.ValorUnitario, ""));
      no.AppendChild(AdicionarNo(tcDe2, "#", "ValorDesconto", 1, 17, 1, it.DescontoCondicionado, ""));
      no.AppendChild(AdicionarNo(tcDe2, "#", "ValorLiquido", 1, 17, 1, it.ValorTotal, ""));
      no.AppendChild(GerarDadosDeducao(it.DadosDeducao));
      nos.push_back(no);
    }
    // The platform takes at most 10 items: the rest are written all the same, with an alert.
    if (n > 10)
      AdicionarAlerta("#54", "ItemServico", "", "Número de ocorrências maior que o máximo permitido - Máximo 10");
    return nos;
  }

 private:
  TFiscalXmlNode GerarDadosDeducao(const TDadosDeducao& d) {
    using fiscal::tcDe2;
    using fiscal::tcStr;
    if (d.TipoDeducao == tdNenhum) return {};
    TFiscalXmlNode no = CriarElemento("DadosDeducao");
    no.AppendChild(AdicionarNo(tcStr, "#", "TipoDeducao", 1, 1, 1, FpAOwner->TipoDeducaoToStr(d.TipoDeducao), ""));
    const std::string doc = fiscal::OnlyNumber(d.CpfCnpj);
    if (doc.size() > 11)
      no.AppendChild(AdicionarNo(tcStr, "#", "Cnpj", 14, 14, 1, doc, ""));
    else
      no.AppendChild(AdicionarNo(tcStr, "#", "Cpf", 11, 11, 1, doc, ""));
    no.AppendChild(AdicionarNo(tcStr, "#", "NumeroNotaFiscalReferencia", 1, 15, 0, d.NumeroNotaFiscalReferencia, ""));
    no.AppendChild(AdicionarNo(tcDe2, "#", "ValorTotalNotaFiscal", 1, 15, 1, d.ValorTotalNotaFiscal, ""));
    no.AppendChild(AdicionarNo(tcDe2, "#", "PercentualADeduzir", 1, 15, 0, d.PercentualADeduzir, ""));
    no.AppendChild(AdicionarNo(tcDe2, "#", "ValorADeduzir", 1, 15, 0, d.ValorADeduzir, ""));
    return no;
  }
};

// The declaration's ListaItensServico read into the invoice's service items.
class TNFSeR_EloTech203 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

  // The list stands at the end of Servico, where the writer puts it and the platform's schema has it;
  // looking only among the declaration's own children would read every RPS back without its items.
  void LerListaServicos(const TFiscalXmlNode& no) override {
    TFiscalXmlNode lista = no.FindAnyNs("ListaItensServico");
    if (!lista) lista = no.FindAnyNs("Servico").FindAnyNs("ListaItensServico");
    if (lista) LerItensServico(lista);
  }

 private:
  void LerItensServico(const TFiscalXmlNode& lista) {
    using fiscal::tcDe2;
    bool ok;
    for (const auto& no : lista.FindAllAnyNs("ItemServico")) {
      auto& item = NFSe->Servico.ItemServico.New();
      item.ItemListaServico = NormatizarItemServico(Texto(no, "ItemListaServico"));
      item.CodigoCnae = Texto(no, "CodigoCnae");
      item.Descricao = TrocarSemCaixa(Texto(no, "Descricao"), FpQuebradeLinha, "\r\n");
      item.Tributavel = FpAOwner->StrToSimNao(ok, Texto(no, "Tributavel"));
      item.Quantidade = ObterFilho(no, "Quantidade", tcDe2).AsFloat();
      item.ValorUnitario = ObterFilho(no, "ValorUnitario", tcDe2).AsFloat();
      item.DescontoCondicionado = ObterFilho(no, "ValorDesconto", tcDe2).AsFloat();
      item.ValorTotal = ObterFilho(no, "ValorLiquido", tcDe2).AsFloat();
      if (TFiscalXmlNode d = no.FindAnyNs("DadosDeducao")) {
        auto& dd = item.DadosDeducao;
        dd.TipoDeducao = FpAOwner->StrToTipoDeducao(ok, Texto(d, "TipoDeducao"));
        dd.CpfCnpj = Texto(d, "Cnpj");
        if (dd.CpfCnpj.empty()) dd.CpfCnpj = Texto(d, "Cpf");
        dd.NumeroNotaFiscalReferencia = Texto(d, "NumeroNotaFiscalReferencia");
        dd.ValorTotalNotaFiscal = ObterFilho(d, "ValorTotalNotaFiscal", tcDe2).AsFloat();
        dd.PercentualADeduzir = ObterFilho(d, "PercentualADeduzir", tcDe2).AsFloat();
        dd.ValorADeduzir = ObterFilho(d, "ValorADeduzir", tcDe2).AsFloat();
      }
    }
  }
};

namespace {

TPerfilABRASFv2 PerfilEloTech203() {
  TPerfilABRASFv2 p;
  p.UseCertificateHTTP = false;
  p.Identificador = "";  // no Id attributes: nothing is signed
  p.CancPreencherCodVerificacao = true;
  p.DetalharServico = true;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::EnviarUnitario, false}};
  p.VersaoDados = "2.03";
  p.VersaoAtrib = "2.03";
  p.UsarNumLoteConsLote = true;
  p.NameSpaceDocumento = kNameSpaceEloTech;
  // The platform's schema (nfse_v2_03.xsd) has an element without a name in its requester type and does
  // not compile, and the published ABRASF schema has neither the requester group nor the item list: the
  // messages go unchecked.
  p.Validar = false;
  p.Codigos = [](TTabelasCodigos& c) {
    c.TipoDeducao.Linhas = {{tdMateriais, "M"}, {tdSubEmpreitada, "S"}, {tdEquipamento, "E"}};
    c.TipoDeducao.ValorPadrao = tdMateriais;
    c.TipoDeducao.CodigoPadrao = "";
  };
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    o.NrOcorrCodigoMunic_2 = 1;
    o.NrOcorrOptanteSimplesNacional = -1;
    a.NrOcorrItemListaServico = -1;  // the items carry the code and the CNAE
    o.NrOcorrCodigoCNAE = -1;
    o.NrOcorrCodTribMun_1 = -1;
    o.NrOcorrCodigoMunic_1 = -1;
    a.FormatoItemListaServico = filsSemFormatacao;
    o.NrOcorrRespRetencao = -1;
    o.NrOcorrValorDeducoes = o.NrOcorrDescIncond = o.NrOcorrDescCond = o.NrOcorrOutrasRet = 1;
    for (int* sempre : {&o.NrOcorrAliquotaPis, &o.NrOcorrRetidoPis, &o.NrOcorrAliquotaCofins, &o.NrOcorrRetidoCofins,
                        &o.NrOcorrAliquotaInss, &o.NrOcorrRetidoInss, &o.NrOcorrAliquotaIr, &o.NrOcorrRetidoIr,
                        &o.NrOcorrAliquotaCsll, &o.NrOcorrRetidoCsll})
      *sempre = 1;
    o.NrOcorrInscEstTomador_2 = 0;
    o.NrOcorrValorCpp = o.NrOcorrAliquotaCpp = o.NrOcorrRetidoCpp = 0;
    o.GerarIDDeclaracao = false;
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_EloTech203>;
  p.Leitor = &TPerfilABRASFv2::CriarLeitor<TNFSeR_EloTech203>;

  TLigacao& L = p.Ligacao;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.PrefixoNameSpace = "nfse";
  L.NameSpace = kNameSpaceEloTech;
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.SeparadorAcao = "";
  // No response tags: the cleaned reply is read whole.
  for (TMetodo m : {tmRecepcionar, tmRecepcionarSincrono, tmConsultarLote, tmConsultarNFSePorFaixa,
                    tmConsultarNFSePorRps, tmConsultarNFSeServicoPrestado, tmConsultarNFSeServicoTomado,
                    tmCancelarNFSe, tmSubstituirNFSe})
    L.Operacoes.push_back({m, "", "", {}});
  // Entities decoded keeping "&amp;" escaped once: the reply stands as XML, and a bare "&" in a message
  // text would make it unreadable.
  L.Limpeza = {"BGWXL", {}};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(EloTech203, TFiscalNFSeProviderABRASFv2, PerfilEloTech203)

namespace nfse {

// The platform's messages: the requester group in place of (or before) the provider group.
class TProvedorEloTech203 : public TFiscalNFSeProviderEloTech203 {
 public:
  using TFiscalNFSeProviderEloTech203::TFiscalNFSeProviderEloTech203;

 protected:
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) override {
    const std::string& p = P.Prefixo;
    const std::string& p2 = P.Prefixo2;
    if (R.ModoEnvio != meLoteAssincrono && R.ModoEnvio != meLoteSincrono) {
      R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + P.Xml + "</" + p + P.TagEnvio + ">";
      return;
    }
    const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
    const int n = FAOwner->NotasFiscais().Count();
    R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + Requerente() + "<" + p + "LoteRps" + P.NameSpace2 +
                     P.IdAttr + P.Versao + ">" + Elemento(p2, "NumeroLote", fiscal::XmlEscape(R.NumeroLote)) +
                     Elemento(p2, "CpfCnpj", MontarTagCpfCnpj(emit.CNPJ, p2)) + MontarTagInscMunicipal(emit.InscMun, p2) +
                     Elemento(p2, "QuantidadeRps", std::to_string(n)) + Elemento(p2, "ListaRps", P.Xml) + "</" + p +
                     "LoteRps></" + p + P.TagEnvio + ">";
  }

  // By the batch number: no protocol, no provider group.
  void ComporMsgConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R, TNFSeParamsResponse& P) override {
    const std::string& p = P.Prefixo;
    R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + Requerente() +
                     Elemento(p, "NumeroLote", fiscal::XmlEscape(R.NumeroLote)) + "</" + p + P.TagEnvio + ">";
  }

  void ComporMsgConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R, TNFSeParamsResponse& P) override {
    const std::string& p = P.Prefixo;
    const std::string& p2 = P.Prefixo2;
    R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" +
                     Elemento(p, "IdentificacaoRps",
                              Elemento(p2, "Numero", fiscal::XmlEscape(R.NumeroRps)) +
                                  Elemento(p2, "Serie", fiscal::XmlEscape(R.SerieRps)) +
                                  Elemento(p2, "Tipo", fiscal::XmlEscape(R.TipoRps))) +
                     Requerente() + "</" + p + P.TagEnvio + ">";
  }

  void ComporMsgConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) override {
    R.ArquivoEnvio = MensagemConsulta(R, P, "ConsultarNfseFaixaEnvio");
  }
  void ComporMsgConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) override {
    R.ArquivoEnvio = MensagemConsulta(R, P, "ConsultarNfseServicoPrestadoEnvio");
  }
  void ComporMsgConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) override {
    R.ArquivoEnvio = MensagemConsulta(R, P, "ConsultarNfseServicoTomadoEnvio");
  }

  // The NFS-e's access key in the request; the verification code the preparation requires is not sent.
  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) override {
    const std::string& p = P.Prefixo;
    const std::string& p2 = P.Prefixo2;
    const auto& inf = *R.InfCancelamento;
    const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
    const std::string municipio = std::to_string(FAOwner->Configuracoes().Geral().CodigoMunicipio());
    const std::string identificacao =
        Elemento(p2, "IdentificacaoNfse",
                 Elemento(p2, "Numero", fiscal::XmlEscape(inf.NumeroNFSe)) + P.Serie +
                     Elemento(p2, "CpfCnpj", MontarTagCpfCnpj(emit.CNPJ, p2)) +
                     MontarTagInscMunicipal(emit.InscMun, p2) + Elemento(p2, "CodigoMunicipio", municipio));
    R.ArquivoEnvio = "<" + p + "CancelarNfseEnvio" + P.NameSpace + ">" + Requerente() + "<" + p2 + "Pedido><" + p2 +
                     "InfPedidoCancelamento" + P.IdAttr + P.NameSpace2 + ">" + identificacao +
                     Elemento("", "ChaveAcesso", fiscal::XmlEscape(pk::trimBlanks(inf.ChaveNFSe))) +
                     Elemento(p2, "CodigoCancelamento", fiscal::XmlEscape(inf.CodCancelamento)) + P.Motivo + "</" +
                     p2 + "InfPedidoCancelamento></" + p2 + "Pedido></" + p + "CancelarNfseEnvio>";
  }

  // The cancellation request built before, cut down to its Pedido group, then the new RPS.
  void ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) override {
    const std::string& p = P.Prefixo;
    const size_t ini = R.PedCanc.find("<Pedido>");
    const size_t fim = ini == std::string::npos ? ini : R.PedCanc.find("</Pedido>", ini);
    R.PedCanc = ini == std::string::npos ? std::string()
                : fim == std::string::npos ? R.PedCanc.substr(ini)
                                           : R.PedCanc.substr(ini, fim + 9 - ini);
    R.ArquivoEnvio = "<" + p + P.TagEnvio + P.NameSpace + ">" + Requerente() + "<" + p + "SubstituicaoNfse" +
                     P.IdAttr + ">" + R.PedCanc + P.Xml + "</" + p + "SubstituicaoNfse></" + p + P.TagEnvio + ">";
  }

  // The platform's own root, tcRetCancelamento, holds the confirmation.
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      TFiscalXmlNode ret = raiz.FindAnyNs("tcRetCancelamento");
      if (!ret) return AdicionarErro(R, Cod209, Desc209);
      TFiscalXmlNode canc = ret.FindAnyNs("NfseCancelamento");
      if (!canc) return AdicionarErro(R, Cod210, Desc210);
      TFiscalXmlNode conf = canc.FindAnyNs("ConfirmacaoCancelamento");
      if (!conf) return AdicionarErro(R, Cod204, Desc204);
      auto& rc = *R.RetCancelamento;
      rc.DataHora = TNFSeRClass::ObterFilho(conf, "DataHora", fiscal::tcDatHor).AsDateTime();
      TFiscalXmlNode infPedido = conf.FindAnyNs("Pedido").FindAnyNs("InfPedidoCancelamento");
      if (!infPedido) return;
      rc.Pedido.CodigoCancelamento = TNFSeRClass::Texto(infPedido, "CodigoCancelamento");
      TFiscalXmlNode id = infPedido.FindAnyNs("IdentificacaoNfse");
      if (!id) return;
      auto& destino = rc.Pedido.IdentificacaoNfse;
      destino.Numero = TNFSeRClass::Texto(id, "Numero");
      if (TFiscalXmlNode doc = id.FindAnyNs("CpfCnpj")) {
        destino.Cnpj = TNFSeRClass::Texto(doc, "Cnpj");
        if (destino.Cnpj.empty()) destino.Cnpj = TNFSeRClass::Texto(doc, "Cpf");
      } else {
        destino.Cnpj = TNFSeRClass::Texto(id, "Cnpj");
      }
      destino.InscricaoMunicipal = TNFSeRClass::Texto(id, "InscricaoMunicipal");
      destino.CodigoMunicipio = TNFSeRClass::Texto(id, "CodigoMunicipio");
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

 private:
  static std::string Elemento(const std::string& p, const std::string& tag, const std::string& conteudo) {
    return mensagens::Elemento(p, tag, conteudo);
  }

  // The requester group: the issuer as configured (not reduced to digits), escaped, and whether the
  // request is a homologation one.
  std::string Requerente() const {
    const auto& emit = FAOwner->Configuracoes().Geral().Emitente;
    const bool homologacao = FAOwner->Configuracoes().WebServices().Ambiente == fiscal::taHomologacao;
    return "<IdentificacaoRequerente><CpfCnpj><Cnpj>" + fiscal::XmlEscape(emit.CNPJ) + "</Cnpj></CpfCnpj>" +
           "<InscricaoMunicipal>" + fiscal::XmlEscape(emit.InscMun) + "</InscricaoMunicipal>" + "<Senha>" +
           fiscal::XmlEscape(emit.WSSenha) + "</Senha>" + "<Homologa>" + (homologacao ? "true" : "false") +
           "</Homologa></IdentificacaoRequerente>";
  }

  std::string MensagemConsulta(const TNFSeConsultaNFSeResponse& R, const TNFSeParamsResponse& P,
                               const std::string& raiz) const {
    const std::string& p = P.Prefixo;
    return "<" + p + raiz + P.NameSpace + ">" + Requerente() + P.Xml +
           Elemento(p, "Pagina", std::to_string(R.InfConsultaNFSe->Pagina)) + "</" + p + raiz + ">";
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(EloTech203, nfse::TProvedorEloTech203)
