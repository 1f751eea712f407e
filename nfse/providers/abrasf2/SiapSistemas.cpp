// SiapSistemas: ABRASF version 2 documents over SOAP 1.1, addressed per municipality: the namespace of
// the "nfse" operation elements and the SOAP actions are made from the Params key AliasCidade. The
// operation element holds the platform's fixed header and the message as they stand. The messages'
// root elements carry the prefix nfse (declared on the envelope); the batch names the issuer inside a
// Cnpj wrapper and carries its Id and version as elements. No NFS-e query, no substitution.
#include "fiscal/text.h"
#include "nfse/kit/declaracao.h"
#include "nfse/layouts_mensagens.h"

namespace nfse {

// The namespace of the prefix nfse and the start of the actions come from the municipality's
// AliasCidade, read at each call.
class TClienteSiapSistemas203 : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

  std::string Alias;

 protected:
  std::string AcaoSoap(const TOperacaoWs& op) override { return Alias + "RPSaction/" + op.Acao; }
  TListaTextos NameSpacesEnvelope(const TOperacaoWs&) override {
    return {"xmlns:nfse=\"" + fiscal::XmlEscape(Alias + "RPS") + "\""};
  }
};

namespace {

TPerfilABRASFv2 PerfilSiapSistemas203() {
  TPerfilABRASFv2 p;
  p.ConsultaNFSe = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::ConsultarRps, false},
                {&S::ConsultarFaixaNfse, false},
                {&S::ConsultarServicoPrestado, false},
                {&S::ConsultarServicoTomado, false},
                {&S::SubstituirNfse, false}};
  p.IncluirURI = false;
  p.AtribVerLote = "";
  p.Validar = false;
  p.Padroes = [](TPerfilABRASFv2::TProvedor& provedor) {
    auto& m = provedor.ConfigMsgDados();
    m.LoteRps.DocElemento = "nfse:Enviarloterpsenvio";
    m.ConsultarLote.DocElemento = "nfse:Consultarloterpsenvio";
    m.CancelarNFSe.DocElemento = "nfse:Cancelarnfseenvio";
    m.GerarNFSe.DocElemento = "nfse:Gerarnfseenvio";
    m.LoteRpsSincrono.DocElemento = "nfse:Enviarloterpssincronoenvio";
    m.DadosCabecalho = std::string("<nfse:Cabecalho xmlns=\"") + kNameSpaceABRASFv2 +
                       "\"><Versao>1.0</Versao><versaoDados>2.03</versaoDados></nfse:Cabecalho>";
  };
  p.Escrita = [](TOcorrenciasABRASFv2& o, TAjusteEscrita& a, const TFiscalNFSeConfigParams&) {
    a.FormatoAliq = fiscal::tcDe2;
    a.FormatoEmissao = fiscal::tcDat;
    a.FormatoCompetencia = fiscal::tcDat;
    o.NrOcorrCodigoPaisServico = -1;
    o.NrOcorrID = 1;
    o.NrOcorrRegimeEspecialTributacao = -1;
    o.TagTomador = "TomadorServico";
  };

  TLigacao& L = p.Ligacao;
  // The header goes into the operation element before the message, both as they stand.
  L.Corpo = TFormaCorpo::Modelo;
  L.ModeloCorpo = "{CABECALHO}{MENSAGEM}";
  L.LocalNameSpace = TLocalNameSpace::Nenhum;  // declared on the envelope by the client
  L.BaseAcao = TBaseAcao::Nenhuma;
  L.SeparadorAcao = "";
  for (const auto& [metodo, elemento, acao, resposta] :
       std::initializer_list<std::tuple<TMetodo, const char*, const char*, const char*>>{
           {tmRecepcionar, "RecepcionarLoteRps", "ARECEPCIONARLOTERPS", "Enviarloterpsresposta"},
           {tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "ARECEPCIONARLOTERPSSINCRONO",
            "Enviarloterpssincronoresposta"},
           {tmGerar, "GerarNfse", "AGERARNFSE", "Gerarnfseresposta"},
           {tmConsultarLote, "ConsultarLoteRps", "ACONSULTARLOTERPS", "Consultarloterpsresposta"},
           {tmCancelarNFSe, "CancelarNfse", "ACANCELARNFSE", "Cancelarnfseresposta"}})
    L.Operacoes.push_back(
        {metodo, std::string("nfse:") + elemento + ".Execute", std::string(acao) + ".Execute", {resposta}});
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(SiapSistemas203, TFiscalNFSeProviderABRASFv2, PerfilSiapSistemas203)

namespace nfse {

class TProvedorSiapSistemas203 : public TFiscalNFSeProviderSiapSistemas203 {
 public:
  using TFiscalNFSeProviderSiapSistemas203::TFiscalNFSeProviderSiapSistemas203;

 protected:
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    auto cliente = NovoCliente<TClienteSiapSistemas203>(metodo);
    static_cast<TClienteSiapSistemas203&>(*cliente).Alias = FConfigGeral.Params.ValorParametro("AliasCidade");
    return cliente;
  }

  // The batch names the issuer inside a Cnpj wrapper and carries its Id and version as elements, with
  // no attribute; any other mode puts the RPS straight into the message element.
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) override {
    using mensagens::Elemento;
    const std::string abre = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">", fecha = "</" + P.Prefixo + P.TagEnvio + ">";
    if (R.ModoEnvio != meLoteAssincrono && R.ModoEnvio != meLoteSincrono) {
      R.ArquivoEnvio = abre + P.Xml + fecha;
      return;
    }
    const auto& emit = Configuracoes().Geral().Emitente;
    const std::string lote = fiscal::XmlEscape(R.NumeroLote);
    R.ArquivoEnvio = abre + "<" + P.Prefixo + "LoteRps" + P.NameSpace2 + ">" + Elemento(P.Prefixo2, "NumeroLote", lote) +
                     Elemento(P.Prefixo2, "Cnpj", MontarTagCpfCnpj(emit.CNPJ, P.Prefixo2)) +
                     MontarTagInscMunicipal(emit.InscMun, P.Prefixo2) +
                     Elemento(P.Prefixo2, "QuantidadeRps", std::to_string(FAOwner->NotasFiscais().Count())) +
                     Elemento(P.Prefixo2, "ListaRps", P.Xml) + Elemento(P.Prefixo2, "Id", "Lote_" + lote) +
                     Elemento(P.Prefixo2, "Versao", fiscal::XmlEscape(FConfigWebServices.VersaoDados)) + "</" +
                     P.Prefixo + "LoteRps>" + fecha;
  }
};

}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SiapSistemas203, nfse::TProvedorSiapSistemas203)
