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
    if (raiz.FindDescendantAnyNs("Substituidora")) NFSe->NfseSubstituidora = texto("Substituidora");
    // The RPS's series and type where the reply names them.
    if (raiz.FindDescendantAnyNs("SerieRps")) NFSe->IdentificacaoRps.Serie = texto("SerieRps");
    if (raiz.FindDescendantAnyNs("TipoRps")) {
      const std::string tipo = texto("TipoRps");
      NFSe->IdentificacaoRps.Tipo = tipo == "2" ? trNFConjugada : tipo == "3" ? trCupom : trRPS;
    }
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

// The RPS of the detailed test platform.
class TEscritorTesteDetalhado : public TEscritorTeste {
 public:
  TEscritorTesteDetalhado(IFiscalNFSeProvider& p, TNFSe& n) : TEscritorTeste(p, n, true) {}
};

TPerfil<TProvedorTesteBase> PerfilTeste(bool detalhado, const std::string& tagResposta) {
  using P = TPerfil<TProvedorTesteBase>;
  P p;
  p.UseCertificateHTTP = false;
  p.ModoEnvio = meLoteAssincrono;
  p.NumMaxRpsEnviar = 3;
  p.Validar = false;
  p.Escritor = detalhado ? &P::CriarEscritor<TEscritorTesteDetalhado> : &P::CriarEscritor<TEscritorTeste>;
  p.Leitor = &P::CriarLeitor<TLeitorTeste>;
  p.Padroes = [](P::TProvedor& provedor) {
    provedor.ConfigGeral().ConsultaSitLote = true;
    auto& m = provedor.ConfigMsgDados();
    m.XmlRps.xmlns = kNsTeste;
    m.LoteRps.xmlns = kNsTeste;
    m.GerarNFSe.xmlns = kNsTeste;
  };

  TLigacao& l = p.Ligacao;
  l.Transporte = TTransporte::Soap11;
  l.Corpo = TFormaCorpo::DadosPuros;
  l.PrefixoNameSpace = "t";
  l.NameSpace = kNsTeste;
  l.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  l.BaseAcao = TBaseAcao::NameSpace;
  l.Limpeza = kLimpezaBase;
  const std::pair<TMetodo, const char*> operacoes[] = {
      {tmRecepcionar, "Recepcionar"},     {tmGerar, "Gerar"},         {tmConsultarSituacao, "ConsultarSituacao"},
      {tmConsultarLote, "ConsultarLote"}, {tmConsultarNFSe, "ConsultarNFSe"}, {tmCancelarNFSe, "Cancelar"},
      {tmSubstituirNFSe, "Substituir"},   {tmEnviarEvento, "Evento"}};
  for (const auto& [metodo, nome] : operacoes) {
    TOperacaoWs op;
    op.Metodo = metodo;
    op.Acao = nome;
    op.Respostas = {tagResposta.empty() ? std::string(nome) + "Response" : tagResposta, "return"};
    l.Operacoes.push_back(std::move(op));
  }
  return p;
}

void TProvedorTesteBase::LerErros(TNFSeWebserviceResponse& R) {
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
    R.Erros.Last().NumeroRps = t("NumeroRps");
  }
}

std::string TProvedorTesteBase::LerNotas(TNFSeWebserviceResponse& R) {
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

void TProvedorTesteBase::ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + "><" + P.Prefixo + "LoteRps" + P.IdAttr + "><" +
                   P.Prefixo + "NumeroLote>" + X(R.NumeroLote) + "</" + P.Prefixo + "NumeroLote><" + P.Prefixo +
                   "ListaRps>" + P.Xml + "</" + P.Prefixo + "ListaRps></" + P.Prefixo + "LoteRps></" + P.Prefixo +
                   P.TagEnvio + ">";
}

void TProvedorTesteBase::LerRetornoEmissao(TNFSeEmiteResponse& R) {
  LerErros(R);
  R.Protocolo = Valor(R.ArquivoRetorno, "Protocolo");
  R.NumeroNota = LerNotas(R);
  R.CodigoVerificacao = static_cast<TNFSeWebserviceResponse&>(R).CodigoVerificacao;
}

void TProvedorTesteBase::MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
  R.ArquivoEnvio = std::string("<ConsultarSituacao xmlns=\"") + kNsTeste + "\"><Protocolo>" + X(R.Protocolo) +
                   "</Protocolo></ConsultarSituacao>";
}
void TProvedorTesteBase::LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) {
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
}

void TProvedorTesteBase::MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
  R.ArquivoEnvio = std::string("<ConsultarLote xmlns=\"") + kNsTeste + "\"><Protocolo>" + X(R.Protocolo) +
                   "</Protocolo></ConsultarLote>";
}
void TProvedorTesteBase::LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  R.NumeroNota = LerNotas(R);
  R.CodigoVerificacao = static_cast<TNFSeWebserviceResponse&>(R).CodigoVerificacao;
}

void TProvedorTesteBase::MontarCancelamento(TNFSeCancelaNFSeResponse& R) {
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
void TProvedorTesteBase::LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  R.DataCanc = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
  R.RetCancelamento->Situacao = R.Situacao;
  R.RetCancelamento->DataHora = R.DataCanc;
  R.RetCancelamento->MsgCanc = Valor(R.ArquivoRetorno, "Mensagem");
  // The notes the reply names cancelled, and its alerts.
  if (R.ArquivoRetorno.find("<NumeroNfse") == std::string::npos && R.ArquivoRetorno.find("<Alerta") == std::string::npos)
    return;
  fiscal::TFiscalXmlDocument doc;
  doc.LoadFromXml(R.ArquivoRetorno);
  for (auto& n : doc.Root().FindAllAnyNs("NumeroNfse")) R.RetCancelamento->NotasCanceladas.New().NumeroNota = n.Content();
  for (auto& a : doc.Root().FindAllAnyNs("Alerta")) {
    auto t = [&](const char* nome) {
      auto no = a.FindDescendantAnyNs(nome);
      return no ? no.Content() : std::string();
    };
    AdicionarEvento(R, false, t("Codigo"), t("Mensagem"), t("Correcao"));
  }
}

void TProvedorTesteBase::ComporMsgSubstituicao(TNFSeSubstituiNFSeResponse& R, TNFSeParamsResponse& P) {
  R.ArquivoEnvio = std::string("<SubstituirNfseEnvio xmlns=\"") + kNsTeste + "\"><Pedido>" + R.PedCanc +
                   "</Pedido><Substituicao" + P.IdAttr + ">" + P.Xml + "</Substituicao></SubstituirNfseEnvio>";
}
void TProvedorTesteBase::LerRetornoSubstituicao(TNFSeSubstituiNFSeResponse& R) {
  LerErros(R);
  R.NumNotaSubstituidora = LerNotas(R);
  R.NumNotaSubstituida = Valor(R.ArquivoRetorno, "Substituida");
  R.RetCancelamento->DataHora = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
  R.RetCancelamento->Situacao = Valor(R.ArquivoRetorno, "Situacao");
}

void TProvedorTesteBase::MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) {
  R.ArquivoEnvio = std::string("<ConsultarNfse xmlns=\"") + kNsTeste + "\"><Numero>" +
                   X(R.InfConsultaNFSe->NumeroIniNFSe) + "</Numero></ConsultarNfse>";
}
void TProvedorTesteBase::LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  LerNotas(R);
}

void TProvedorTesteBase::MontarEnvioEvento(TNFSeEnviarEventoResponse& R) {
  const auto& p = R.InfEvento->pedRegEvento;
  R.ArquivoEnvio = std::string("<Evento xmlns=\"") + kNsTeste + "\"><Chave>" + X(p.chNFSe) + "</Chave><Tipo>" +
                   std::to_string(static_cast<int>(p.tpEvento)) + "</Tipo><Substituta>" + X(p.chSubstituta) +
                   "</Substituta><Motivo>" + X(p.xMotivo) + "</Motivo></Evento>";
}
void TProvedorTesteBase::LerRetornoEnvioEvento(TNFSeEnviarEventoResponse& R) {
  LerErros(R);
  R.Situacao = Valor(R.ArquivoRetorno, "Situacao");
  R.Data = fiscal::IsoToDateTime(Valor(R.ArquivoRetorno, "DataHora"));
}

}  // namespace nfsetest
