#include "adaptador.h"

#include <cstdio>

#include "fiscal/datetime.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/respostas.h"
#include "nfse/transportes.h"

namespace taxslip::test {

using namespace nfse;

namespace {

std::string X(const std::string& s) { return fiscal::XmlEscape(s); }
std::string N(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

class TEscritor : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override {
    const TNFSe& n = *NFSe;
    const auto& v = n.Servico.Valores;
    std::string itens;
    for (const auto& i : n.Servico.ItemServico)
      itens += "<Item><Descricao>" + X(i.Descricao) + "</Descricao><Quantidade>" + N(i.Quantidade) +
               "</Quantidade><ValorTotal>" + N(i.ValorTotal) + "</ValorTotal><ValorIss>" + N(i.ValorISS) +
               "</ValorIss></Item>";
    std::string x = std::string("<Rps xmlns=\"") + kNsTeste + "\"><InfRps Id=\"R" + X(n.IdentificacaoRps.Numero) +
                    "\"><Numero>" + X(n.IdentificacaoRps.Numero) + "</Numero><Serie>" + X(n.IdentificacaoRps.Serie) +
                    "</Serie><Prestador>" + X(n.Prestador.IdentificacaoPrestador.CpfCnpj) + "</Prestador><Tomador>" +
                    X(n.Tomador.RazaoSocial) + "</Tomador><CpfCnpjTomador>" +
                    X(n.Tomador.IdentificacaoTomador.CpfCnpj) + "</CpfCnpjTomador><ValorServicos>" +
                    N(v.ValorServicos) + "</ValorServicos><Desconto>" + N(v.DescontoIncondicionado) +
                    "</Desconto><BaseCalculo>" + N(v.BaseCalculo) + "</BaseCalculo><ValorIss>" + N(v.ValorIss) +
                    "</ValorIss><ValorLiquido>" + N(v.ValorLiquidoNfse) + "</ValorLiquido><Discriminacao>" +
                    X(n.Servico.Discriminacao) + "</Discriminacao><Itens>" + itens + "</Itens>" +
                    // Like the layouts that carry the web-service password in the document.
                    (Senha.empty() ? std::string() : "<Senha>" + X(Senha) + "</Senha>") + "</InfRps></Rps>";
    Document().LoadFromXml(x);
    return true;
  }
};

class TLeitor : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;
  bool LerXml() override {
    fiscal::TFiscalXmlDocument doc;
    doc.LoadFromXml(Arquivo);
    auto raiz = doc.Root();
    auto texto = [&](const char* nome) {
      auto no = raiz.FindDescendantAnyNs(nome);
      return no ? no.Content() : std::string();
    };
    if (raiz.LocalName() == "Nfse") {
      tpXML = txmlNFSe;
      NFSe->Numero = texto("NumeroNfse");
      NFSe->CodigoVerificacao = texto("CodigoVerificacao");
      NFSe->IdentificacaoRps.Numero = texto("NumeroRps");
      NFSe->Link = texto("Link");
      NFSe->Prestador.IdentificacaoPrestador.CpfCnpj = texto("Prestador");
      if (texto("Cancelada") == "S") NFSe->SituacaoNfse = snCancelado;
      return true;
    }
    if (raiz.LocalName() == "Rps") {
      tpXML = txmlRPS;
      NFSe->IdentificacaoRps.Numero = texto("Numero");
      NFSe->IdentificacaoRps.Serie = texto("Serie");
      return true;
    }
    return false;
  }
};

class TWebservice : public TFiscalNFSeWebserviceSoap11 {
 public:
  using TFiscalNFSeWebserviceSoap11::TFiscalNFSeWebserviceSoap11;
  std::string Recepcionar(const std::string&, const std::string& m) override { return Pedir("Recepcionar", m); }
  std::string GerarNFSe(const std::string&, const std::string& m) override { return Pedir("Gerar", m); }
  std::string ConsultarSituacao(const std::string&, const std::string& m) override {
    return Pedir("ConsultarSituacao", m);
  }
  std::string ConsultarLote(const std::string&, const std::string& m) override { return Pedir("ConsultarLote", m); }
  std::string ConsultarNFSe(const std::string&, const std::string& m) override { return Pedir("ConsultarNFSe", m); }
  std::string Cancelar(const std::string&, const std::string& m) override { return Pedir("Cancelar", m); }
  std::string SubstituirNFSe(const std::string&, const std::string& m) override { return Pedir("Substituir", m); }
  std::string EnviarEvento(const std::string&, const std::string& m) override { return Pedir("Evento", m); }

 private:
  std::string Pedir(const std::string& op, const std::string& m) {
    FPMsgOrig = m;
    return Requisitar(std::string("urn:taxslip/") + op, m, {"Resposta", "return"}, {"xmlns:t=\"urn:taxslip\""});
  }
};

std::string Valor(const std::string& xml, const char* tag) { return fiscal::ExtractElement(xml, tag); }

}  // namespace

std::string Soap(const std::string& conteudo) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Resposta "
         "xmlns=\"urn:taxslip\"><return>" +
         conteudo + "</return></Resposta></soap:Body></soap:Envelope>";
}

std::string Nfse(const std::string& numero, const std::string& codigo, const std::string& rps, const std::string& link) {
  return "<Nfse><NumeroNfse>" + numero + "</NumeroNfse><CodigoVerificacao>" + codigo +
         "</CodigoVerificacao><NumeroRps>" + rps + "</NumeroRps><Prestador>11222333000181</Prestador><Link>" + X(link) +
         "</Link></Nfse>";
}

void TFiscalNFSeProviderTaxslip::AjustarPadroes() {
  TFiscalNFSeProviderProprio::AjustarPadroes();
  FConfigGeral.UseCertificateHTTP = false;
  FConfigGeral.ModoEnvio = PorLote ? meLoteAssincrono : meUnitario;
  FConfigGeral.ConsultaSitLote = false;
  FConfigGeral.ConsultaLote = PorLote;
  FConfigGeral.ConsultaNFSe = false;
  FConfigGeral.NumMaxRpsGerar = 1;
  FConfigGeral.NumMaxRpsEnviar = 3;
  FConfigSchemas.Validar = false;
  FConfigMsgDados.XmlRps.xmlns = kNsTeste;
  FConfigMsgDados.LoteRps.xmlns = kNsTeste;
  FConfigMsgDados.GerarNFSe.xmlns = kNsTeste;
}

std::unique_ptr<TNFSeWClass> TFiscalNFSeProviderTaxslip::InstanciarEscritor(TNFSe& n) {
  return std::make_unique<TEscritor>(*this, n);
}
std::unique_ptr<TNFSeRClass> TFiscalNFSeProviderTaxslip::InstanciarLeitor(TNFSe& n) {
  return std::make_unique<TLeitor>(*this, n);
}
std::unique_ptr<TFiscalNFSeWebservice> TFiscalNFSeProviderTaxslip::InstanciarWebservice(TMetodo metodo) {
  return std::make_unique<TWebservice>(FiscalNFSe(), metodo, ChecarUrlServico(metodo), "POST", "text/xml",
                                       OpcoesWebservice());
}

void TFiscalNFSeProviderTaxslip::LerErros(TNFSeWebserviceResponse& R) {
  if (R.ArquivoRetorno.find("<Erro>") == std::string::npos) return;
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(R.ArquivoRetorno);
  auto erros = doc.Root().FindDescendantAnyNs("Erros");
  if (!erros) return;
  for (auto& e : erros.FindAllAnyNs("Erro")) {
    auto t = [&](const char* nome) {
      auto no = e.FindDescendantAnyNs(nome);
      return no ? no.Content() : std::string();
    };
    AdicionarEvento(R, true, t("Codigo"), t("Mensagem"), t("Correcao"));
  }
}

std::string TFiscalNFSeProviderTaxslip::LerNotas(TNFSeWebserviceResponse& R) {
  std::string numero;
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(R.ArquivoRetorno);
  for (auto& nfse : doc.Root().FindAllAnyNs("Nfse")) {
    const std::string xml = nfse.OuterXml();
    TNotaFiscal* nota = FiscalNFSe().NotasFiscais().FindByRps(nfse.FindDescendantAnyNs("NumeroRps").Content());
    nota = AnexarXmlNfse(nota, xml);
    if (!nota) continue;
    nota->LerXML(xml);
    nota->Confirmada = true;
    GravarXmlNfse(*nota);
    numero = nota->NFSe().Numero;
    R.CodigoVerificacao = nota->NFSe().CodigoVerificacao;
    R.Link = nota->NFSe().Link;
  }
  return numero;
}

void TFiscalNFSeProviderTaxslip::ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  const std::string tag = R.ModoEnvio == meUnitario ? "GerarNfseEnvio" : "EnviarLoteRpsEnvio";
  R.ArquivoEnvio = "<" + tag + " xmlns=\"" + kNsTeste + "\"><NumeroLote>" + X(R.NumeroLote) + "</NumeroLote>" + P.Xml +
                   "</" + tag + ">";
}

void TFiscalNFSeProviderTaxslip::LerRetornoEmissao(TNFSeEmiteResponse& R) {
  LerErros(R);
  R.Protocolo = Valor(R.ArquivoRetorno, "Protocolo");
  R.NumeroNota = LerNotas(R);
  R.CodigoVerificacao = static_cast<TNFSeWebserviceResponse&>(R).CodigoVerificacao;
}

void TFiscalNFSeProviderTaxslip::MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  R.ArquivoEnvio = std::string("<ConsultarSituacao xmlns=\"") + kNsTeste + "\"><Protocolo>" + X(R.Protocolo) +
                   "</Protocolo></ConsultarSituacao>";
}
void TFiscalNFSeProviderTaxslip::LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
}

void TFiscalNFSeProviderTaxslip::MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
  R.ArquivoEnvio = std::string("<ConsultarLote xmlns=\"") + kNsTeste + "\"><Protocolo>" + X(R.Protocolo) +
                   "</Protocolo></ConsultarLote>";
}
void TFiscalNFSeProviderTaxslip::LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerErros(R);
  R.NumeroNota = LerNotas(R);
  R.CodigoVerificacao = static_cast<TNFSeWebserviceResponse&>(R).CodigoVerificacao;
}

void TFiscalNFSeProviderTaxslip::MontarCancelamento(TNFSeCancelaNFSeResponse& R) {
  const auto& inf = *R.InfCancelamento;
  if (inf.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
  R.ArquivoEnvio = std::string("<CancelarNfseEnvio xmlns=\"") + kNsTeste + "\"><Numero>" + X(inf.NumeroNFSe) +
                   "</Numero><Codigo>" + X(inf.CodCancelamento) + "</Codigo><Motivo>" + X(inf.MotCancelamento) +
                   "</Motivo></CancelarNfseEnvio>";
}
void TFiscalNFSeProviderTaxslip::LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  R.DataCanc = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
  R.RetCancelamento->Situacao = R.Situacao;
  R.RetCancelamento->DataHora = R.DataCanc;
  R.RetCancelamento->MsgCanc = Valor(R.ArquivoRetorno, "Mensagem");
}

void TFiscalNFSeProviderTaxslip::ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio = std::string("<SubstituirNfseEnvio xmlns=\"") + kNsTeste + "\"><Pedido>" + R.PedCanc +
                   "</Pedido><Substituicao>" + P.Xml + "</Substituicao></SubstituirNfseEnvio>";
}
void TFiscalNFSeProviderTaxslip::LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  LerErros(R);
  R.NumNotaSubstituidora = LerNotas(R);
  R.NumNotaSubstituida = Valor(R.ArquivoRetorno, "Substituida");
  R.RetCancelamento->DataHora = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
  R.RetCancelamento->Situacao = Valor(R.ArquivoRetorno, "Situacao");
}

void TFiscalNFSeProviderTaxslip::MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) {
  R.ArquivoEnvio = std::string("<ConsultarNfse xmlns=\"") + kNsTeste + "\"><Numero>" +
                   X(R.InfConsultaNFSe->NumeroIniNFSe) + "</Numero></ConsultarNfse>";
}
void TFiscalNFSeProviderTaxslip::LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) {
  LerErros(R);
  LerNotas(R);
}

void TFiscalNFSeProviderTaxslip::MontarEnvioEvento(TNFSeEnviarEventoResponse& R) {
  const auto& p = R.InfEvento->pedRegEvento;
  R.ArquivoEnvio = std::string("<Evento xmlns=\"") + kNsTeste + "\"><Chave>" + X(p.chNFSe) + "</Chave><Tipo>" +
                   std::to_string(static_cast<int>(p.tpEvento)) + "</Tipo><Substituta>" + X(p.chSubstituta) +
                   "</Substituta><Motivo>" + X(p.xMotivo) + "</Motivo></Evento>";
}
void TFiscalNFSeProviderTaxslip::LerRetornoEnvioEvento(TNFSeEnviarEventoResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  R.Data = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
}

}  // namespace taxslip::test
