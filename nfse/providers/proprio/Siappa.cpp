// Siappa: four SOAP 1.1 services ("Execute" at an address of each), every request a flat run of
// elements holding the issuer's credentials (and, but for the token request, the platform's token)
// and the environment ("T" homologation, "D" production: both use the same addresses). One RPS per
// emission element "Sdt_ws_001_in_gera_nfse_token", the NFS-e queried and cancelled by its number,
// year and month. Every reply is a flat result element with a status "S" or "N", a code and a message.
// Nothing is signed or validated.
#include <cstdio>

#include "fiscal/datetime.h"
#include "fiscal/exception.h"
#include "fiscal/text.h"
#include "fiscal/xml.h"
#include "nfse/kit/campos.h"
#include "nfse/kit/declaracao.h"
#include "nfse/kit/esqueleto.h"
#include "nfse/kit/proprio.h"
#include "nfse/escritor_leitor.h"
#include "nfse/layouts_mensagens.h"
#include "nfse/notas_fiscais.h"
#include "nfse/respostas.h"
#include "pk/ascii.h"

namespace nfse {
namespace {

using namespace fiscal;

constexpr const char* kRaizRps = "Sdt_ws_001_in_gera_nfse_token";
constexpr const char* kRaizNfse = "NFS_E_XML";
constexpr const char* kResultadoConsulta = "Sdt_ws_003_out_cons_nfse_token";

// "DD/MM/YYYY HH:NN:SS" (seconds optional); 0 for an empty or unreadable text.
TDateTime DataHoraSiappa(const std::string& texto) {
  int d = 0, m = 0, a = 0, h = 0, n = 0, s = 0;
  const int lidos = std::sscanf(texto.c_str(), "%2d/%2d/%4d %2d:%2d:%2d", &d, &m, &a, &h, &n, &s);
  if (lidos < 3 || !IsValidDate(a, m, d) || h > 23 || n > 59 || s > 59) return 0;
  return EncodeDateTime(a, m, d, h, n, s);
}

// "T" in homologation, "D" in production: every request and the RPS say it.
std::string OpcaoExecucao(IFiscalNFSeProvider& provedor) {
  return provedor.ConfigGeral().Ambiente == taHomologacao ? "T" : "D";
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_Siappa : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    FRaiz = AbrirDocumento(kRaizRps);
    const TNFSe& n = *NFSe;
    NFSe->InfID.ID = n.IdentificacaoRps.Numero;

    const auto& t = n.Tomador;
    const auto& v = n.Servico.Valores;
    const std::string documento = OnlyNumber(t.IdentificacaoTomador.CpfCnpj);
    const bool mesmoMunicipio = t.Endereco.CodigoMunicipio == n.Prestador.Endereco.CodigoMunicipio;
    Texto(1, "ws_001_in_prest_insc_seq", 1, 8, 1, Usuario);
    Texto(2, "ws_001_in_prest_cnpj", 14, 14, 1, OnlyNumber(n.Prestador.IdentificacaoPrestador.CpfCnpj));
    Texto(3, "ws_001_in_prest_ws_senha", 1, 20, 1, Senha);
    Texto(4, "ws_001_in_prest_ws_token", 1, 20, 1, ChaveAutoriz);
    Texto(5, "ws_001_in_tom_nat", 1, 1, 1, documento.size() <= 11 ? "F" : "J");
    Texto(6, "ws_001_in_tom_cpf_cnpj", 11, 14, 1, documento);
    Texto(7, "ws_001_in_tom_nome_rso", 1, 50, 1, t.RazaoSocial);
    Texto(8, "ws_001_in_tom_end_log_tip", 1, 3, 1, t.Endereco.TipoLogradouro);
    Texto(9, "ws_001_in_tom_end_log_des", 1, 50, 1, t.Endereco.Endereco);
    Texto(10, "ws_001_in_tom_end_nro", 1, 5, 1, t.Endereco.Numero);
    Texto(11, "ws_001_in_tom_end_compl", 1, 20, 1, t.Endereco.Complemento);
    Texto(12, "ws_001_in_tom_end_bairro", 1, 20, 1, t.Endereco.Bairro);
    Texto(13, "ws_001_in_tom_end_cidade", 1, 50, 1, t.Endereco.xMunicipio);
    Texto(14, "ws_001_in_tom_end_uf", 2, 2, 1, t.Endereco.UF);
    Texto(15, "ws_001_in_tom_end_cep", 8, 8, 1, t.Endereco.CEP);
    Texto(16, "ws_001_in_tom_e_mail", 1, 100, 0, t.Contato.Email);
    Texto(17, "ws_001_in_nfse_cod_atividade", 1, 4, 1, n.Servico.ItemListaServico);
    Texto(18, "ws_001_in_nfse_desc_resumida", 1, 100, 1,
          n.OutrasInformacoes.empty() ? std::string("VIDE DESCRICAO DETALHADA") : n.OutrasInformacoes);
    Texto(19, "ws_001_in_nfse_desc_detalhada", 1, 1000, 1, n.Servico.Discriminacao);
    Campo(tcDe2, 20, "ws_001_in_nfse_valor_bruto", 1, 18, 1, v.ValorServicos);
    Campo(tcDe2, 21, "ws_001_in_nfse_valor_deducoes", 1, 18, 0, v.ValorDeducoes);
    Texto(22, "ws_001_in_nfse_local_retencao", 1, 1, 1, mesmoMunicipio ? "S" : "N");
    // The rate only where the tax is due elsewhere.
    Campo(tcDe2, 23, "ws_001_in_nfse_aliquota_aplicada", 1, 8, 0, mesmoMunicipio ? 0.0 : v.Aliquota);
    Texto(24, "ws_001_in_nfse_opcao_envio_e_mail", 1, 1, 1, t.Contato.Email.empty() ? "N" : "S");
    Texto(25, "ws_001_in_opcao_execucao", 1, 1, 1, OpcaoExecucao(*FpAOwner));
    return true;
  }

 private:
  void Campo(TFiscalTipoCampo tipo, int id, const char* tag, int min, int max, int oc, const TFiscalValor& valor) {
    if (TFiscalXmlNode no = AdicionarNo(tipo, "#" + std::to_string(id), tag, min, max, oc, valor, "", true))
      FRaiz.AppendChild(no);
  }
  void Texto(int id, const char* tag, int min, int max, int oc, const std::string& valor) {
    Campo(tcStr, id, tag, min, max, oc, valor);
  }

  TFiscalXmlNode FRaiz;
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_Siappa : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind of document is its root's: our RPS, the platform's NFS-e ("NFS_E_XML"), or the query's
  // result element (its NFS-e inside, when it carries one, and its own number, code, date and link).
  // Anything else is no invoice: false.
  bool LerXml() override {
    const TFiscalXmlNode raiz = AbrirDocumento();
    const std::string nome = raiz.LocalName();
    bool ok = false;
    if (nome == kRaizRps) {
      tpXML = txmlRPS;
      ok = LerXmlRps(raiz);
    } else if (nome == kRaizNfse) {
      tpXML = txmlNFSe;
      ok = LerXmlNfse(raiz);
    } else if (nome == kResultadoConsulta) {
      tpXML = txmlNFSe;
      if (TFiscalXmlNode nfse = raiz.FindDescendantAnyNs(kRaizNfse)) LerXmlNfse(nfse);
      LerResultadoConsulta(raiz);
      ok = true;
    }
    Document().Clear();
    return ok;
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    if (!raiz) return true;
    const TFiscalXmlNode cab = raiz.FindAnyNs("cabecalho");
    if (!cab) return true;
    TNFSe& n = *NFSe;
    n.Prestador.IdentificacaoPrestador.CpfCnpj = Texto(cab, "Cab_CNPJ");
    const TFiscalXmlNode detalhes = raiz.FindAnyNs("Detalhes_NFS_e");
    const TFiscalXmlNode r = detalhes ? detalhes.FindAnyNs("Reg_NFS_E") : TFiscalXmlNode();
    if (!r) return true;
    n.DataEmissao = DataHoraSiappa(Texto(r, "NFS_E_DATA_HORA_CAD"));
    n.Competencia = n.DataEmissao;
    LerTextos(r, {{"NFS_E_NRO", &n.Numero}, {"NFS_E_SERIE", &n.SeriePrestacao},
                  {"NFS_E_COD_VALIDACAO", &n.CodigoVerificacao}});
    n.SituacaoNfse = Texto(r, "NFS_E_STATUS") == "C" ? snCancelado : snNormal;
    auto& t = n.Tomador;
    LerTextos(r, {{"NFS_E_TOM_END_TLG", &t.Endereco.TipoLogradouro}, {"NFS_E_TOM_PAIS_NOM", &t.Endereco.xPais}});
    LerPessoa(r, t, {.CpfCnpj = "NFS_E_TOM_CPF_CNPJ", .RazaoSocial = "NFS_E_TOM_NOME_RSO",
                     .Endereco = {.Endereco = "NFS_E_TOM_END_LOG", .Numero = "NFS_E_TOM_END_NRO",
                                  .Complemento = "NFS_E_TOM_END_COM", .Bairro = "NFS_E_TOM_END_BAI",
                                  .xMunicipio = "NFS_E_TOM_END_CID", .UF = "NFS_E_TOM_END_UF",
                                  .CEP = "NFS_E_TOM_END_CEP"}});
    n.Servico.Discriminacao = RestaurarQuebras(Texto(r, "NFS_E_DES_DET"));
    LerItensDiscriminacao(n.Servico.Discriminacao);
    auto& v = n.Servico.Valores;
    LerDecimais(r, {{"NFS_E_VLR_BRUTO", &v.ValorServicos}, {"NFS_E_VLR_ISSQN", &v.ValorIss},
                    {"NFS_E_VLR_BASE_CALC", &v.BaseCalculo}, {"NFS_E_ALQ_APL", &v.Aliquota}});
    v.ValorLiquidoNfse = v.ValorServicos;
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
    n.OutrasInformacoes = RestaurarQuebras(Texto(r, "NFS_E_DES_RES"));
    LerCampoLink();
    return true;
  }

  // Our RPS back into the invoice (what the document carries; the credentials are the issuer's
  // configuration, not the invoice's).
  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    n.Prestador.IdentificacaoPrestador.CpfCnpj = Texto(raiz, "ws_001_in_prest_cnpj");
    auto& t = n.Tomador;
    LerTextos(raiz, {{"ws_001_in_tom_end_log_tip", &t.Endereco.TipoLogradouro},
                     {"ws_001_in_nfse_cod_atividade", &n.Servico.ItemListaServico}});
    LerPessoa(raiz, t, {.CpfCnpj = "ws_001_in_tom_cpf_cnpj", .RazaoSocial = "ws_001_in_tom_nome_rso",
                        .Email = "ws_001_in_tom_e_mail",
                        .Endereco = {.Endereco = "ws_001_in_tom_end_log_des", .Numero = "ws_001_in_tom_end_nro",
                                     .Complemento = "ws_001_in_tom_end_compl", .Bairro = "ws_001_in_tom_end_bairro",
                                     .xMunicipio = "ws_001_in_tom_end_cidade", .UF = "ws_001_in_tom_end_uf",
                                     .CEP = "ws_001_in_tom_end_cep"}});
    const std::string resumo = RestaurarQuebras(Texto(raiz, "ws_001_in_nfse_desc_resumida"));
    n.OutrasInformacoes = resumo == "VIDE DESCRICAO DETALHADA" ? std::string() : resumo;
    n.Servico.Discriminacao = RestaurarQuebras(Texto(raiz, "ws_001_in_nfse_desc_detalhada"));
    auto& v = n.Servico.Valores;
    LerDecimais(raiz, {{"ws_001_in_nfse_valor_bruto", &v.ValorServicos},
                       {"ws_001_in_nfse_valor_deducoes", &v.ValorDeducoes},
                       {"ws_001_in_nfse_aliquota_aplicada", &v.Aliquota}});
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome) { return ObterFilho(no, nome, tcDe2).AsFloat(); }

  // What the query's result element says of its NFS-e where the NFS-e itself did not.
  void LerResultadoConsulta(const TFiscalXmlNode& r) {
    TNFSe& n = *NFSe;
    if (n.Numero.empty()) n.Numero = Texto(r, "ws_003_out_nfse_numero");
    if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = Texto(r, "ws_003_out_nfse_cod_validacao");
    if (n.DataEmissao == 0) n.DataEmissao = DataHoraSiappa(Texto(r, "ws_003_out_nfse_data_hora"));
    if (n.Link.empty()) n.Link = RestaurarEntidades(Texto(r, "ws_003_out_nfse_url_emissao"));
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilSiappa() {
  TPerfilProprio p;
  // The cancellation's reply is its status, code and text alone: it names no note.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.ModoEnvio = meLoteSincrono;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin, &TFiscalNFSeAutenticacao::RequerChaveAutorizacao};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true}, {&S::ConsultarNfse, true}, {&S::CancelarNfse, true},
                {&S::GerarToken, true}};
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_Siappa>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_Siappa>;

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::SimplesNoElemento;  // the message as it stands inside the operation element
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.BaseAcao = TBaseAcao::Nenhuma;           // empty SOAP action
  // The Body's content; line breaks and the blanks beside tags, the line-break entities removed.
  L.Limpeza = {"BWL", {}};
  L.ElementoTokenResposta = "Ws_000_out_token";
  auto op = [](TMetodo metodo, const std::string& servico) {
    TOperacaoWs o(metodo, servico + ".Execute", "", {servico + ".ExecuteResponse"});
    o.Atributos = " xmlns=\"issqnwebev3v2\"";
    return o;
  };
  L.Operacoes = {op(tmRecepcionarSincrono, "ws_gera_nfse_token"), op(tmConsultarNFSe, "ws_consulta_nfse_token"),
                 op(tmCancelarNFSe, "ws_cancela_nfse_token"), op(tmGerarToken, "ws_gera_token")};
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(Siappa, TFiscalNFSeProviderProprio, PerfilSiappa)

namespace nfse {
namespace {

using TFiscalXmlNode = fiscal::TFiscalXmlNode;

class TProvedorSiappa : public TFiscalNFSeProviderSiappa {
 public:
  using TFiscalNFSeProviderSiappa::TFiscalNFSeProviderSiappa;

 protected:
  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override { R.ArquivoEnvio = params.Xml; }

  // Line breaks left in the RPS go as the character reference; the values' own text (already
  // escaped by the writer) is not touched.
  std::string TrocarQuebraLinha(const std::string& texto, const std::string&) override {
    bool soBrancos = true;
    for (unsigned char c : texto)
      if (c > ' ') soBrancos = false;
    if (soBrancos) return texto;
    return TrocarQuebraLinhaTexto(texto, "&#10;");
  }

  // ---- requests (every value escaped: they come from the caller or the configuration) ----

  const TEmitenteConfNFSe& Emitente() const { return Configuracoes().Geral().Emitente; }
  bool Credenciais(TNFSeWebserviceResponse& R) {
    if (Emitente().WSUser.empty()) return AdicionarErro(R, Cod119, Desc119), false;
    if (Emitente().WSSenha.empty()) return AdicionarErro(R, Cod120, Desc120), false;
    return true;
  }
  // The elements the query (ws_003) and the cancellation (ws_002) share, in order.
  std::string Pedido(const std::string& p, TDateTime data, const std::string& numero, const std::string& servico,
                     const std::string& validacao, bool opcaoEmail) {
    const auto& e = Emitente();
    return ElementoEscapado(p + "_in_prest_insc_seq", e.WSUser) +
           ElementoEscapado(p + "_in_prest_cnpj", fiscal::OnlyNumber(e.CNPJ)) +
           ElementoEscapado(p + "_in_prest_ws_senha", e.WSSenha) +
           ElementoEscapado(p + "_in_prest_ws_token", e.WSChaveAutoriz) +
           ElementoEscapado(p + "_in_nfse_ano", fiscal::FormatDateTime("yyyy", data)) +
           ElementoEscapado(p + "_in_nfse_mes", fiscal::FormatDateTime("mm", data)) +
           ElementoEscapado(p + "_in_nfse_numero", numero) + ElementoEscapado(p + "_in_nfse_cod_especie", "10") +
           ElementoEscapado(p + "_in_nfse_cod_atividade", servico) +
           ElementoEscapado(p + "_in_nfse_cod_validacao", validacao) +
           (opcaoEmail ? ElementoEscapado(p + "_in_nfse_opcao_envio_e_mail", "N") : "") +
           ElementoEscapado(p + "_in_opcao_execucao", OpcaoExecucao(*this));
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const auto& c = *R.InfConsultaNFSe;
    if (c.DataInicial == 0) return AdicionarErro(R, Cod115, Desc115);
    if (c.NumeroIniNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.CodServ.empty()) return AdicionarErro(R, Cod123, Desc123);
    if (c.CodVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    if (!Credenciais(R)) return;
    R.Metodo = tmConsultarNFSe;
    R.ArquivoEnvio = mensagens::Elemento(
        "", "Sdt_ws_003_in_cons_nfse_token",
        Pedido("ws_003", c.DataInicial, c.NumeroIniNFSe, c.CodServ, c.CodVerificacao, true));
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.DataEmissaoNFSe == 0) return AdicionarErro(R, Cod122, Desc122);
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (c.CodServ.empty()) return AdicionarErro(R, Cod123, Desc123);
    if (c.CodVerificacao.empty()) return AdicionarErro(R, Cod117, Desc117);
    if (!Credenciais(R)) return;
    R.ArquivoEnvio = mensagens::Elemento(
        "", "Sdt_ws_002_in_canc_nfse_token",
        Pedido("ws_002", c.DataEmissaoNFSe, c.NumeroNFSe, c.CodServ, c.CodVerificacao, false));
  }

  // Four elements side by side: the operation element encloses them.
  void MontarToken(TNFSeGerarTokenResponse& R) override {
    R.Token.clear();
    R.DataExpiracao = 0;
    if (!Credenciais(R)) return;
    const auto& e = Emitente();
    R.ArquivoEnvio = ElementoEscapado("Ws_000_in_prest_insc_seq", e.WSUser) +
                     ElementoEscapado("Ws_000_in_prest_cnpj", fiscal::OnlyNumber(e.CNPJ)) +
                     ElementoEscapado("Ws_000_in_prest_ws_senha", e.WSSenha) +
                     ElementoEscapado("Ws_000_in_opc_execucao", OpcaoExecucao(*this));
  }

  // ---- replies ----

  static std::string Filho(const TFiscalXmlNode& no, const std::string& nome) { return TNFSeRClass::Texto(no, nome); }

  // Every result element `lista`: status "N" (or none, and no token either) is an error with the
  // platform's code and message. Nothing is an alert.
  static void LerMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R, const std::string& p,
                           const std::string& lista) {
    for (const auto& item : raiz.FindAllAnyNs(lista)) {
      std::string status = Filho(item, p + "_out_status_retorno");
      if (status.empty()) status = Filho(item, p + "_out_token");
      if (status.empty()) status = "N";
      if (status == "N") AdicionarEvento(R, true, Filho(item, p + "_out_codigo_retorno"), Filho(item, p + "_out_msg_retorno"));
    }
  }

  // The common frame: the reply loaded (inside `envolver` when given), the messages, Sucesso without
  // errors, then `passos`.
  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, const std::string& p, const std::string& lista, bool envolver, Passos passos) {
    if (R.ArquivoRetorno.empty()) return AdicionarErro(R, Cod201, Desc201);
    try {
      fiscal::TFiscalXmlDocument doc;
      doc.LoadFromXml(envolver ? "<retorno>" + R.ArquivoRetorno + "</retorno>" : R.ArquivoRetorno);
      const TFiscalXmlNode raiz = doc.Root();
      LerMensagens(raiz, R, p, lista);
      R.Sucesso = R.Erros.Count() == 0;
      passos(raiz);
    } catch (const std::exception& e) {
      AdicionarErro(R, Cod999, std::string(Desc999Retorno) + e.what());
    }
    if (R.Erros.Count() > 0) R.Sucesso = false;
  }
  void SemResultado(TNFSeWebserviceResponse& R) {
    AdicionarErro(R, Cod999, std::string(Desc999) + "Webservice não retornou informações");
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, "ws_001", "Sdt_ws_001_out_gera_nfse_token", false, [&](const TFiscalXmlNode& raiz) {
      const TFiscalXmlNode r = raiz.FindAnyNs("Sdt_ws_001_out_gera_nfse_token");
      if (!r) return AdicionarErro(R, Cod203, Desc203);
      R.Sucesso = R.Sucesso && Filho(r, "ws_001_out_status_retorno") == "S";
      R.NumeroNota = Filho(r, "ws_001_out_nfse_numero");
      R.Data = DataHoraSiappa(Filho(r, "ws_001_out_nfse_data_hora"));
      R.CodigoVerificacao = Filho(r, "ws_001_out_nfse_cod_validacao");
      mensagens::CodigoVerificacaoProprio(R, R.CodigoVerificacao);
      R.Link = RestaurarEntidades(Filho(r, "ws_001_out_nfse_url_emissao"));
    });
  }

  // Each NFS-e of the reply into the invoice of its number, else a new invoice of the list. A result
  // the platform refused is no invoice and goes to none.
  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    Ler(R, "ws_003", kResultadoConsulta, false, [&](const TFiscalXmlNode& raiz) {
      const auto resultados = raiz.FindAllAnyNs(kResultadoConsulta);
      if (resultados.empty()) return SemResultado(R);
      for (const auto& r : resultados) {
        const std::string numero = Filho(r, "ws_003_out_nfse_numero");
        if (numero.empty() || Filho(r, "ws_003_out_status_retorno") == "N") continue;
        R.NumeroNota = numero;
        R.Data = DataHoraSiappa(Filho(r, "ws_003_out_nfse_data_hora"));
        R.Link = RestaurarEntidades(Filho(r, "ws_003_out_nfse_url_emissao"));
        TNotaFiscal* nota = AnexarXmlNfse(FiscalNFSe().NotasFiscais().FindByNFSe(numero), r.OuterXml());
        if (!nota) continue;
        TNFSe& n = nota->NFSe();
        if (n.Numero.empty()) n.Numero = numero;
        if (n.Link.empty()) n.Link = R.Link;
        if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = Filho(r, "ws_003_out_nfse_cod_validacao");
        const bool cancelada = Filho(r, "ws_003_out_msg_retorno").find("nfs-e de teste está cancelada") != std::string::npos;
        n.StatusRps = cancelada ? srCancelado : srNormal;
        n.SituacaoNfse = cancelada ? snCancelado : snNormal;
      }
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, "ws_002", "Sdt_ws_002_out_canc_nfse_token", false, [&](const TFiscalXmlNode& raiz) {
      const TFiscalXmlNode r = raiz.FindAnyNs("Sdt_ws_002_out_canc_nfse_token");
      if (!r) return SemResultado(R);
      R.Sucesso = R.Sucesso && Filho(r, "ws_002_out_status_retorno") == "S";
      R.RetCancelamento->MsgCanc = Filho(r, "ws_002_out_msg_retorno");
      if (R.Sucesso) R.RetCancelamento->DataHora = fiscal::DateOf(fiscal::Now());
    });
  }

  void LerRetornoToken(TNFSeGerarTokenResponse& R) override {
    Ler(R, "Ws_000", "ws_gera_token.ExecuteResponse", true, [&](const TFiscalXmlNode& raiz) {
      const TFiscalXmlNode r = raiz.FindAnyNs("ws_gera_token.ExecuteResponse");
      if (!r) return AdicionarErro(R, Cod203, Desc203);
      R.Token = Filho(r, "Ws_000_out_token");
      R.DataExpiracao = DataHoraSiappa(Filho(r, "Ws_000_out_data_expiracao"));
      R.Sucesso = R.Sucesso && !R.Token.empty();
    });
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(Siappa, nfse::TProvedorSiappa)
