// ISSNet: its own ABRASF 1.00 dialect and ABRASF 2.04, over SOAP 1.1.
//
// 1.00: every message has a schema namespace of its own and the RPS types the prefix "tc"; the
// provider is identified by tc:CpfCnpj; the message travels escaped, with an XML declaration in
// front, in "xml" of an operation element declaring the web-service namespace as its default.
// 2.04: the ABRASF header and message as XML children of nfseCabecMsg / nfseDadosMsg in "nfse:"
// elements; the queries wrap their content in "Pedido"; the cancellation names a fixed municipality
// outside production.
#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/predefinicoes.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {
namespace {

// The platform's host: its schemas are under /webserviceabrasf/vsd/, its 1.00 service is /webservice/nfd.
constexpr const char* kHostISSNet = "http://www.issnetonline.com.br";
std::string EsquemaISSNet(const std::string& arquivo) {
  return std::string(kHostISSNet) + "/webserviceabrasf/vsd/" + arquivo;
}
// The namespace declarations of the 1.00 cancellation.
std::string NameSpaceCancISSNet() {
  return " xmlns:ts=\"" + EsquemaISSNet("tipos_simples.xsd") + "\" xmlns:tc=\"" + EsquemaISSNet("tipos_complexos.xsd") +
         "\" xmlns:p1=\"" + EsquemaISSNet("servico_cancelar_nfse_envio.xsd") + "\"";
}

// ------------------------------------------------------------------------------ 1.00 writer and client

// Every RPS element with the prefix "tc"; the provider's CpfCnpj; the service's municipality as
// MunicipioPrestacaoServico; the taker's as Cidade and Estado (never a country).
class TNFSeW_ISSNet : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

  void ConfigurarEscrita() override {
    TNFSeW_ABRASFv1::ConfigurarEscrita();
    PrefixoPadrao = "tc";
  }
  fiscal::TFiscalXmlNode GerarPrestador() override {
    const auto& id = NFSe->Prestador.IdentificacaoPrestador;
    fiscal::TFiscalXmlNode no = CriarElemento("Prestador");
    no.AppendChild(GerarElementoCpfCnpj(id.CpfCnpj));
    no.AppendChild(AdicionarNo(fiscal::tcStr, "#35", "InscricaoMunicipal", 1, 15, 0, id.InscricaoMunicipal, "Inscrição Municipal"));
    return no;
  }
  fiscal::TFiscalXmlNode GerarCodigoMunicipio() override {
    return AdicionarNo(fiscal::tcStr, "#33", "MunicipioPrestacaoServico", 1, 7, 1,
                       fiscal::OnlyNumber(NFSe->Servico.CodigoMunicipio), "Código IBGE do município");
  }
  TNos GerarCodigoMunicipioPais() override {
    const auto& e = NFSe->Tomador.Endereco;
    return {AdicionarNo(fiscal::tcStr, "#43", "Cidade", 7, 7, 0, fiscal::OnlyNumber(e.CodigoMunicipio), "Código IBGE do município"),
            AdicionarNo(fiscal::tcStr, "#44", "Estado", 2, 2, 0, e.UF, "Sigla do estado")};
  }
};

TPerfilABRASFv1 PerfilISSNet() {
  TPerfilABRASFv1 p;
  p.Identificador = "";  // no Id attribute anywhere
  p.Assinar = kAssinarLoteECancelamento;
  p.Xsd = "***";  // what is not named below is not offered
  p.XsdOperacoes = XsdServicosABRASFv1();
  p.XsdOperacoes.push_back({&TConfigSchemas::ConsultarLinkNFSe, "servico_consultar_url_visualizacao_nfse_serie_envio.xsd"});
  // The item code as digits without a leading zero (as given with "NaoFormatarItemServico"), the rate
  // as a fraction (unless "NaoDividir100"), the federal retentions, ISS and rate always written.
  p.Escrita = [](TOcorrenciasABRASFv1& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams& params) {
    a.FormatoItemListaServico =
        params.TemParametro("NaoFormatarItemServico") ? filsNaoSeAplica : filsSemFormatacaoSemZeroEsquerda;
    a.DivAliq100 = !params.TemParametro("NaoDividir100");
    o.NrOcorrValorPis = o.NrOcorrValorCofins = o.NrOcorrValorInss = o.NrOcorrValorIr = o.NrOcorrValorCsll =
        o.NrOcorrValorIss = o.NrOcorrAliquota = 1;
  };
  p.Escritor = &TPerfilABRASFv1::CriarEscritor<TNFSeW_ISSNet>;
  p.Padroes = [](TPerfilABRASFv1::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.PrefixoTS = "tc";
    m.XmlRps.xmlns = EsquemaISSNet("tipos_complexos.xsd");
    m.LoteRps.xmlns = EsquemaISSNet("servico_enviar_lote_rps_envio.xsd");
    m.ConsultarSituacao.xmlns = EsquemaISSNet("servico_consultar_situacao_lote_rps_envio.xsd");
    m.ConsultarLote.xmlns = EsquemaISSNet("servico_consultar_lote_rps_envio.xsd");
    m.ConsultarNFSeRps.xmlns = EsquemaISSNet("servico_consultar_nfse_rps_envio.xsd");
    m.ConsultarNFSe.xmlns = EsquemaISSNet("servico_consultar_nfse_envio.xsd");
    m.CancelarNFSe.xmlns = EsquemaISSNet("servico_cancelar_nfse_envio.xsd");
    m.ConsultarLinkNFSe.xmlns = EsquemaISSNet("servico_consultar_url_visualizacao_nfse_serie_envio.xsd");
    // The cancellation is signed as the bare Pedido, then put into its root (below).
    m.CancelarNFSe.DocElemento = "Pedido";
    m.CancelarNFSe.InfElemento = "tc:InfPedidoCancelamento";
  };
  // Between signing and validation: the provider identification becomes tc:CpfCnpj around tc:Cnpj;
  // the cancellation's Pedido goes into p1:CancelarNfseEnvio, which alone declares the namespaces,
  // and is not validated.
  const std::vector<TMetodo> mensagens = {tmRecepcionar, tmConsultarSituacao, tmConsultarLote, tmConsultarNFSePorRps,
                                          tmConsultarNFSe};
  p.Edicoes = {
      {mensagens, TTipoEdicao::InserirAntes, "<tc:Cnpj>", "<tc:CpfCnpj>"},
      {mensagens, TTipoEdicao::InserirDepois, "</tc:Cnpj>", "</tc:CpfCnpj>"},
      {{tmCancelarNFSe}, TTipoEdicao::Substituir, NameSpaceCancISSNet(), ""},
      {{tmCancelarNFSe}, TTipoEdicao::InserirAntes, "<Pedido>", "<p1:CancelarNfseEnvio" + NameSpaceCancISSNet() + ">"},
      {{tmCancelarNFSe}, TTipoEdicao::InserirDepois, "</Pedido>", "</p1:CancelarNfseEnvio>"},
  };
  p.EditarAntesDeValidar = true;
  p.SemValidacao = {tmCancelarNFSe};

  TLigacao& L = p.Ligacao;
  // The message goes with an XML declaration in front, escaped with it.
  L.Corpo = TFormaCorpo::Modelo;
  L.ModeloCorpo = "<xml>&lt;?xml version=&quot;1.0&quot; encoding=&quot;UTF-8&quot;?&gt;{MENSAGEM_ESCAPADA}</xml>";
  L.PrefixoNameSpace = "";
  L.NameSpace = std::string(kHostISSNet) + "/webservice/nfd";
  L.LocalNameSpace = TLocalNameSpace::NoElemento;
  // Entities decoded, the declaration dropped, blanks and line breaks cleaned.
  L.Limpeza = {"BDXWL", {}};
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASFv1(), {{tmConsultarSituacao, "ConsultaSituacaoLoteRPS", "ConsultarSituacaoLoteRpsResposta"},
                                            {tmConsultarNFSePorRps, "ConsultarNFSePorRPS", "ConsultarNfseRpsResposta"}}),
      {"{NOME}", "{NOME}", {"{NOME}Result", "{RAIZ}"}});
  return p;
}

// ------------------------------------------------------------------------------ 2.04 writer and client

// A foreign taker gets the service's country; a Simples Nacional or MEI issuer writes the rate and the
// ISS amount where the municipality asks for them.
class TNFSeW_ISSNet204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;

  bool GerarXml() override {
    Configurar();
    const TNFSe& n = *NFSe;
    if (n.Tomador.Endereco.CodigoMunicipio == "9999999" || n.Tomador.Endereco.UF == "EX") NrOcorrCodigoPaisServico = 1;
    if (n.OptanteSimplesNacional == snSim || n.RegimeEspecialTributacao == retMicroempresarioIndividual) {
      const auto& params = FpAOwner->ConfigGeral().Params;
      if (params.TemParametro("TagAliquotaObrigSN")) NrOcorrAliquota = 1;
      if (params.TemParametro("TagValorISSObrigSN")) NrOcorrValorIss = 1;
    }
    return TNFSeW_ABRASFv2::GerarXml();
  }
};

TPerfilABRASFv2 PerfilISSNet204() {
  TPerfilABRASFv2 p;
  p.ConsultaPorFaixaPreencherNumNfseFinal = true;
  p.Servicos = {{&TFiscalNFSeServicosDispobilizados::ConsultarLinkNfse, true}};
  p.Assinar = {&TConfigAssinar::Rps,
               &TConfigAssinar::LoteRps,
               &TConfigAssinar::ConsultarNFSeRps,
               &TConfigAssinar::ConsultarNFSePorFaixa,
               &TConfigAssinar::ConsultarNFSeServicoPrestado,
               &TConfigAssinar::ConsultarNFSeServicoTomado,
               &TConfigAssinar::ConsultarLinkNFSe,
               &TConfigAssinar::CancelarNFSe,
               &TConfigAssinar::RpsGerarNFSe,
               &TConfigAssinar::SubstituirNFSe};
  p.IncluirURI = false;
  p.VersaoDados = "2.04";
  p.VersaoAtrib = "1.00";
  p.Cabecalho = TFormaCabecalho::Recalculado;
  p.GerarPrestadorLoteRps = true;
  // The platform's ABRASF 2.04 schema (placed by the build).
  p.Xsd = "nfse_v2-04.xsd";
  // The published schema has no Pedido in the queries, which the platform takes so.
  p.SemValidacao = {tmConsultarNFSePorRps, tmConsultarNFSePorFaixa, tmConsultarNFSeServicoPrestado,
                    tmConsultarNFSeServicoTomado, tmConsultarLinkNFSe};
  // The rate with two decimals; the municipal taxation code, NBS code and complementary information
  // when filled; the description and the municipality at their second places; no country; the taker
  // as TomadorServico.
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    o.NrOcorrCodTribMun_1 = 0;
    o.NrOcorrCodigoNBS = 0;
    o.NrOcorrInformacoesComplemetares = 0;
    o.NrOcorrDiscriminacao_1 = -1;
    o.NrOcorrDiscriminacao_2 = 1;
    o.NrOcorrCodigoMunic_1 = -1;
    o.NrOcorrCodigoMunic_2 = 1;
    o.NrOcorrCodigoPaisServico = -1;
    TomadorServico(o);
  };
  p.Escritor = &TPerfilABRASFv2::CriarEscritor<TNFSeW_ISSNet204>;
  // The link query is signed as a whole under its own root.
  p.Padroes = [](TPerfilABRASFv2::TProvedor& provedor) {
    provedor.ConfigMsgDados().ConsultarLinkNFSe.DocElemento = "ConsultarUrlNfseEnvio";
  };

  TLigacao& L = p.Ligacao;
  L.NameSpace = kNameSpaceServicoABRASF;
  L.Corpo = TFormaCorpo::ParSimples;  // header and message as XML, children of nfseCabecMsg and nfseDadosMsg
  // Entities decoded, blanks between tags and line breaks cleaned.
  L.Limpeza = {"BDWL", {}};
  L.Operacoes = OperacoesDoModelo(
      LinhasAjustadas(OperacoesABRASF(), {{tmConsultarLinkNFSe, "ConsultarUrlNfse", "ConsultarUrlNfseResposta"}}),
      {"nfse:{NOME}", "{NOME}", {"{RAIZ}"}});
  // The reply document inside the result element.
  L.Operacao(tmSubstituirNFSe)->Respostas = {"SubstituirNfseResult", "SubstituirNfseResposta"};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSNet, TFiscalNFSeProviderABRASFv1, PerfilISSNet)
NFSE_DECLARAR_ADAPTADOR(ISSNet204, TFiscalNFSeProviderABRASFv2, PerfilISSNet204)

namespace nfse {

// 1.00: the cancellation is a bare Pedido of tc: elements (the CNPJ without CpfCnpj, the configured
// IBGE code); its root is put around it after signing (the profile's edits).
class TProvedorISSNet : public TFiscalNFSeProviderISSNet {
 public:
  using TFiscalNFSeProviderISSNet::TFiscalNFSeProviderISSNet;

 protected:
  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse&) override {
    const auto& inf = *R.InfCancelamento;
    const auto& emit = Configuracoes().Geral().Emitente;
    R.ArquivoEnvio = "<Pedido" + NameSpaceCancISSNet() + "><tc:InfPedidoCancelamento><tc:IdentificacaoNfse>" +
                     mensagens::Elemento("tc:", "Numero", fiscal::XmlEscape(inf.NumeroNFSe)) +
                     mensagens::Elemento("tc:", "Cnpj", fiscal::OnlyNumber(emit.CNPJ)) + MontarTagInscMunicipal(emit.InscMun, "tc:") +
                     mensagens::Elemento("tc:", "CodigoMunicipio", fiscal::XmlEscape(FConfigGeral.CodIBGE)) +
                     "</tc:IdentificacaoNfse>" + mensagens::Elemento("tc:", "CodigoCancelamento", fiscal::XmlEscape(inf.CodCancelamento)) +
                     "</tc:InfPedidoCancelamento></Pedido>";
  }
};

// 2.04: the queries' content inside Pedido; the cancellation's municipality fixed outside production;
// its own descriptions of the operation's nature.
class TProvedorISSNet204 : public TFiscalNFSeProviderISSNet204 {
 public:
  using TFiscalNFSeProviderISSNet204::TFiscalNFSeProviderISSNet204;

  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) override {
    switch (t) {
      case no1: return "1 - Exigível";
      case no2: return "2 - Não Incidência";
      case no4: return "4 - Exportação";
      case no5: return "5 - Imunidade";
      case no6: return "6 - Exigibilidade Suspensa por Decisão Judicial";
      case no7: return "7 - Exigibilidade Suspensa por Processo Administrativo";
      default: return TFiscalNFSeProviderISSNet204::NaturezaOperacaoDescricao(t);
    }
  }

 protected:
  void ComporMsgConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& R, TNFSeParamsResponse& P) override {
    TFiscalNFSeProviderISSNet204::ComporMsgConsultaNFSeporRps(R, P);
    R.ArquivoEnvio = EmPedido(R.ArquivoEnvio);
  }
  void ComporMsgConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) override {
    TFiscalNFSeProviderISSNet204::ComporMsgConsultaNFSePorFaixa(R, P);
    R.ArquivoEnvio = EmPedido(R.ArquivoEnvio);
  }
  void ComporMsgConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) override {
    TFiscalNFSeProviderISSNet204::ComporMsgConsultaNFSeServicoPrestado(R, P);
    R.ArquivoEnvio = EmPedido(R.ArquivoEnvio);
  }
  void ComporMsgConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R, TNFSeParamsResponse& P) override {
    TFiscalNFSeProviderISSNet204::ComporMsgConsultaNFSeServicoTomado(R, P);
    R.ArquivoEnvio = EmPedido(R.ArquivoEnvio);
  }
  // ---- the invoice-link query ----

  void MontarConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override {
    const auto& emit = Configuracoes().Geral().Emitente;
    const auto& inf = *R.InfConsultaLinkNFSe;
    if (emit.CNPJ.empty()) return AdicionarErro(R, Cod130, Desc130);
    if (emit.InscMun.empty()) return AdicionarErro(R, Cod129, Desc129);
    if (inf.NumeroNFSe.empty() && inf.NumeroRps == 0 && inf.DtEmissao == 0 && inf.Competencia == 0)
      return AdicionarErro(R, Cod108, Desc108);
    if (inf.NumeroNFSe.empty() && inf.NumeroRps != 0) {
      if (inf.SerieRps.empty()) return AdicionarErro(R, Cod103, Desc103);
      if (inf.TipoRps.empty()) return AdicionarErro(R, Cod104, Desc104);
    }
    if (inf.Pagina == 0) return AdicionarErro(R, Cod132, Desc132);
    TNFSeParamsResponse P = ParametrosMensagem(FConfigMsgDados.ConsultarLinkNFSe);
    ComporMsgConsultaLinkNFSe(R, P);
  }

  // One selection, the first that applies: the NFS-e number, the RPS, the emission day, the month of
  // the competence (up to today when it ends later).
  void ComporMsgConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R, TNFSeParamsResponse& P) override {
    using mensagens::Elemento;
    const auto& inf = *R.InfConsultaLinkNFSe;
    auto data = [](fiscal::TDateTime d) { return fiscal::FormatDateTime("yyyy-mm-dd", d); };
    auto periodo = [&](const char* nome, fiscal::TDateTime ini, fiscal::TDateTime fim) {
      return Elemento("", nome, Elemento("", "DataInicial", data(ini)) + Elemento("", "DataFinal", data(fim)));
    };
    std::string selecao;
    if (!inf.NumeroNFSe.empty()) {
      selecao = Elemento("", "NumeroNfse", fiscal::XmlEscape(inf.NumeroNFSe));
    } else if (inf.NumeroRps != 0) {
      selecao = Elemento("", "IdentificacaoRps",
                         Elemento("", "Numero", std::to_string(inf.NumeroRps)) +
                             Elemento("", "Serie", fiscal::XmlEscape(inf.SerieRps)) +
                             Elemento("", "Tipo", fiscal::XmlEscape(inf.TipoRps)));
    } else if (inf.DtEmissao != 0) {
      selecao = periodo("PeriodoEmissao", inf.DtEmissao, inf.DtEmissao);
    } else {
      const auto c = fiscal::DecodeDateTime(inf.Competencia);
      const fiscal::TDateTime inicio = fiscal::EncodeDate(c.year, c.month, 1);
      fiscal::TDateTime fim = (c.month == 12 ? fiscal::EncodeDate(c.year + 1, 1, 1) : fiscal::EncodeDate(c.year, c.month + 1, 1)) - 1;
      const fiscal::TDateTime hoje = fiscal::DateOf(fiscal::Now());
      if (fim > hoje) fim = hoje;
      selecao = periodo("PeriodoCompetencia", inicio, fim);
    }
    R.ArquivoEnvio = "<ConsultarUrlNfseEnvio" + P.NameSpace + "><Pedido>" + IdentificacaoPedido() + selecao +
                     Elemento("", "Pagina", std::to_string(inf.Pagina)) + "</Pedido></ConsultarUrlNfseEnvio>";
  }

  // The links of the reply, in order, until one lacks its NFS-e identification; the response takes the
  // first that has a link.
  void LerRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& R) override {
    mensagens::LerResposta(R, [&](const fiscal::TFiscalXmlNode& raiz) {
      fiscal::TFiscalXmlNode lista = raiz.FindAnyNs("ListaLinks");
      R.Sucesso = static_cast<bool>(lista);
      if (!lista) return LerListaMensagens(raiz, R, "ListaMensagemRetorno", "MensagemRetorno");
      const auto links = lista.FindAllAnyNs("Links");
      if (links.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& l : links) {
        fiscal::TFiscalXmlNode nfse = l.FindAnyNs("IdentificacaoNfse");
        if (!nfse) break;
        fiscal::TFiscalXmlNode rps = l.FindAnyNs("IdentificacaoRps");
        auto& r = R.Resumos.New();
        r.NumeroNota = TNFSeRClass::Texto(nfse, "Numero");
        r.NumeroRps = rps ? TNFSeRClass::Texto(rps, "Numero") : "";
        r.SerieRps = rps ? TNFSeRClass::Texto(rps, "Serie") : "";
        r.Link = TNFSeRClass::Texto(l, "UrlVisualizacaoNfse");
        if (R.Link.empty()) {
          R.NumeroNota = r.NumeroNota;
          R.NumeroRps = r.NumeroRps;
          R.SerieRps = r.SerieRps;
          R.Link = r.Link;
        }
      }
    });
  }

  void ComporMsgCancelamento(TNFSeCancelaNFSeResponse& R, TNFSeParamsResponse& P) override {
    TFiscalNFSeProviderISSNet204::ComporMsgCancelamento(R, P);
    if (AmbienteCodigo() == 1) return;
    const std::string municipio = std::to_string(Configuracoes().Geral().CodigoMunicipio());
    const std::string de = "CodigoMunicipio>" + municipio + "</", para = "CodigoMunicipio>5002704</";
    const size_t pos = R.ArquivoEnvio.find(de);
    if (pos != std::string::npos) R.ArquivoEnvio.replace(pos, de.size(), para);
  }

 private:
  // The provider's identification inside Prestador, without prefixes.
  std::string IdentificacaoPedido() const { return mensagens::Elemento("", "Prestador", IdentificacaoPrestador("")); }

  // What the message's root holds, inside Pedido.
  static std::string EmPedido(const std::string& msg) {
    const size_t ini = msg.find('>'), fim = msg.rfind("</");
    if (ini == std::string::npos || fim == std::string::npos || fim < ini) return msg;
    return msg.substr(0, ini + 1) + "<Pedido>" + msg.substr(ini + 1, fim - ini - 1) + "</Pedido>" + msg.substr(fim);
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSNet, nfse::TProvedorISSNet)
NFSE_REGISTRAR_PROVEDOR(ISSNet204, nfse::TProvedorISSNet204)
