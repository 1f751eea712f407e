#include "adaptador_teste.h"

#include <cstdio>

#include "fiscal/datetime.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"

namespace nfsetest {

namespace {

std::string X(const std::string& s) { return fiscal::XmlEscape(s); }
std::string N(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}
std::string Valor(const std::string& xml, const char* tag) { return fiscal::ExtractElement(xml, tag); }

}  // namespace

bool TEscritorTeste::GerarXml() {
  const TNFSe& n = *NFSe;
  std::string x = std::string("<Rps xmlns=\"") + kNsTeste + "\"><InfRps Id=\"R" + X(n.IdentificacaoRps.Numero) +
                  "\"><Numero>" + X(n.IdentificacaoRps.Numero) + "</Numero><Serie>" + X(n.IdentificacaoRps.Serie) +
                  "</Serie><Tomador>" + X(n.Tomador.RazaoSocial) + "</Tomador>";
  if (FDetalhado) {
    const auto& v = n.Servico.Valores;
    std::string itens;
    for (const auto& i : n.Servico.ItemServico)
      itens += "<Item><Descricao>" + X(i.Descricao) + "</Descricao><Quantidade>" + N(i.Quantidade) +
               "</Quantidade><ValorTotal>" + N(i.ValorTotal) + "</ValorTotal><ValorIss>" + N(i.ValorISS) +
               "</ValorIss></Item>";
    x += "<Prestador>" + X(n.Prestador.IdentificacaoPrestador.CpfCnpj) + "</Prestador><CpfCnpjTomador>" +
         X(n.Tomador.IdentificacaoTomador.CpfCnpj) + "</CpfCnpjTomador><ValorServicos>" + N(v.ValorServicos) +
         "</ValorServicos><Desconto>" + N(v.DescontoIncondicionado) + "</Desconto><BaseCalculo>" +
         N(v.BaseCalculo) + "</BaseCalculo><ValorIss>" + N(v.ValorIss) + "</ValorIss><ValorLiquido>" +
         N(v.ValorLiquidoNfse) + "</ValorLiquido><Discriminacao>" + X(n.Servico.Discriminacao) +
         "</Discriminacao><Itens>" + itens + "</Itens>";
  }
  if (!Senha.empty()) x += "<Senha>" + X(Senha) + "</Senha>";
  Document().LoadFromXml(x + "</InfRps></Rps>");
  return !n.IdentificacaoRps.Numero.empty();
}

bool TLeitorTeste::LerXml() {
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
    // The optional parts change the invoice only when the reply has them.
    if (raiz.FindDescendantAnyNs("Link")) NFSe->Link = texto("Link");
    if (raiz.FindDescendantAnyNs("Prestador")) NFSe->Prestador.IdentificacaoPrestador.CpfCnpj = texto("Prestador");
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

std::string TWebserviceTeste::Pedir(const std::string& op, const std::string& m) {
  FPMsgOrig = m;
  return Requisitar(std::string(kNsTeste) + "/" + op, m, {TagResposta.empty() ? op + "Response" : TagResposta, "return"},
                    {std::string("xmlns:t=\"") + kNsTeste + "\""});
}

void TFiscalNFSeProviderTeste::AjustarPadroes() {
  TFiscalNFSeProviderProprio::AjustarPadroes();
  FConfigGeral.UseCertificateHTTP = false;
  FConfigGeral.ModoEnvio = meLoteAssincrono;
  FConfigGeral.ConsultaSitLote = true;
  FConfigGeral.NumMaxRpsEnviar = 3;
  FConfigSchemas.Validar = false;
  FConfigMsgDados.XmlRps.xmlns = kNsTeste;
  FConfigMsgDados.LoteRps.xmlns = kNsTeste;
  FConfigMsgDados.GerarNFSe.xmlns = kNsTeste;
}

std::unique_ptr<TNFSeWClass> TFiscalNFSeProviderTeste::InstanciarEscritor(TNFSe& n) {
  return std::make_unique<TEscritorTeste>(*this, n, FRpsDetalhado);
}
std::unique_ptr<TNFSeRClass> TFiscalNFSeProviderTeste::InstanciarLeitor(TNFSe& n) {
  return std::make_unique<TLeitorTeste>(*this, n);
}
std::unique_ptr<TFiscalNFSeWebservice> TFiscalNFSeProviderTeste::InstanciarWebservice(TMetodo metodo) {
  auto ws = CriarWebservice<TWebserviceTeste>(metodo);
  ws->TagResposta = FTagResposta;
  return ws;
}

void TFiscalNFSeProviderTeste::LerErros(TNFSeWebserviceResponse& R) {
  if (R.ArquivoRetorno.find("<Erro>") == std::string::npos) return;
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(R.ArquivoRetorno);
  auto raiz = doc.Root();
  auto erros = raiz.LocalName() == "Erros" ? raiz : raiz.FindDescendantAnyNs("Erros");
  if (!erros) return;
  for (auto& e : erros.FindAllAnyNs("Erro")) {
    auto t = [&](const char* nome) {
      auto no = e.FindDescendantAnyNs(nome);
      return no ? no.Content() : std::string();
    };
    AdicionarEvento(R, true, t("Codigo"), t("Mensagem"), t("Correcao"));
  }
}

std::string TFiscalNFSeProviderTeste::LerNotas(TNFSeWebserviceResponse& R) {
  std::string numero;
  if (R.ArquivoRetorno.find("<Nfse") == std::string::npos) return numero;
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(R.ArquivoRetorno);
  for (auto& nfse : doc.Root().FindAllAnyNs("Nfse")) {
    const std::string xml = nfse.OuterXml();
    TNotaFiscal* nota = FiscalNFSe().NotasFiscais().FindByRps(nfse.FindDescendantAnyNs("NumeroRps").Content());
    nota = AnexarXmlNfse(nota, xml);
    if (!nota) continue;
    nota->LerXML(xml);
    GravarXmlNfse(*nota);
    numero = nota->NFSe().Numero;
    R.CodigoVerificacao = nota->NFSe().CodigoVerificacao;
    R.Link = nota->NFSe().Link;
  }
  return numero;
}

void TFiscalNFSeProviderTeste::ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + "><" + P.Prefixo + "LoteRps" + P.IdAttr + "><" +
                   P.Prefixo + "NumeroLote>" + X(R.NumeroLote) + "</" + P.Prefixo + "NumeroLote><" + P.Prefixo +
                   "ListaRps>" + P.Xml + "</" + P.Prefixo + "ListaRps></" + P.Prefixo + "LoteRps></" + P.Prefixo +
                   P.TagEnvio + ">";
}

void TFiscalNFSeProviderTeste::LerRetornoEmissao(TNFSeEmiteResponse& R) {
  LerErros(R);
  R.Protocolo = Valor(R.ArquivoRetorno, "Protocolo");
  R.NumeroNota = LerNotas(R);
  R.CodigoVerificacao = static_cast<TNFSeWebserviceResponse&>(R).CodigoVerificacao;
}

void TFiscalNFSeProviderTeste::MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
  R.ArquivoEnvio = std::string("<ConsultarSituacao xmlns=\"") + kNsTeste + "\"><Protocolo>" + X(R.Protocolo) +
                   "</Protocolo></ConsultarSituacao>";
}
void TFiscalNFSeProviderTeste::LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
}

void TFiscalNFSeProviderTeste::MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
  R.ArquivoEnvio = std::string("<ConsultarLote xmlns=\"") + kNsTeste + "\"><Protocolo>" + X(R.Protocolo) +
                   "</Protocolo></ConsultarLote>";
}
void TFiscalNFSeProviderTeste::LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerErros(R);
  R.NumeroNota = LerNotas(R);
  R.CodigoVerificacao = static_cast<TNFSeWebserviceResponse&>(R).CodigoVerificacao;
}

void TFiscalNFSeProviderTeste::MontarCancelamento(TNFSeCancelaNFSeResponse& R) {
  const auto& inf = *R.InfCancelamento;
  if (inf.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
  if (inf.CodCancelamento.empty()) return AdicionarErro(R, Cod109, Desc109);
  if (inf.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
  const auto& emit = Configuracoes().Geral().Emitente;
  R.ArquivoEnvio = std::string("<CancelarNfseEnvio xmlns=\"") + kNsTeste + "\"><Pedido" +
                   AtributoIdCancelamento(emit.CNPJ, emit.InscMun, inf.NumeroNFSe) + "><Numero>" +
                   X(inf.NumeroNFSe) + "</Numero><Motivo>" +
                   X(inf.MotCancelamento) + "</Motivo></Pedido></CancelarNfseEnvio>";
}
void TFiscalNFSeProviderTeste::LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  R.DataCanc = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
  R.RetCancelamento->Situacao = R.Situacao;
  R.RetCancelamento->DataHora = R.DataCanc;
  R.RetCancelamento->MsgCanc = Valor(R.ArquivoRetorno, "Mensagem");
}

void TFiscalNFSeProviderTeste::ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio = std::string("<SubstituirNfseEnvio xmlns=\"") + kNsTeste + "\"><Pedido>" + R.PedCanc +
                   "</Pedido><Substituicao" + P.IdAttr + ">" + P.Xml + "</Substituicao></SubstituirNfseEnvio>";
}
void TFiscalNFSeProviderTeste::LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  LerErros(R);
  R.NumNotaSubstituidora = LerNotas(R);
  R.NumNotaSubstituida = Valor(R.ArquivoRetorno, "Substituida");
  R.RetCancelamento->DataHora = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
  R.RetCancelamento->Situacao = Valor(R.ArquivoRetorno, "Situacao");
}

void TFiscalNFSeProviderTeste::MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) {
  R.ArquivoEnvio = std::string("<ConsultarNfse xmlns=\"") + kNsTeste + "\"><Numero>" +
                   X(R.InfConsultaNFSe->NumeroIniNFSe) + "</Numero></ConsultarNfse>";
}
void TFiscalNFSeProviderTeste::LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  LerNotas(R);
}

void TFiscalNFSeProviderTeste::MontarEnvioEvento(TNFSeEnviarEventoResponse& R) {
  const auto& p = R.InfEvento->pedRegEvento;
  R.ArquivoEnvio = std::string("<Evento xmlns=\"") + kNsTeste + "\"><Chave>" + X(p.chNFSe) + "</Chave><Tipo>" +
                   std::to_string(static_cast<int>(p.tpEvento)) + "</Tipo><Substituta>" + X(p.chSubstituta) +
                   "</Substituta><Motivo>" + X(p.xMotivo) + "</Motivo></Evento>";
}
void TFiscalNFSeProviderTeste::LerRetornoEnvioEvento(TNFSeEnviarEventoResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  R.Data = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
}

}  // namespace nfsetest
