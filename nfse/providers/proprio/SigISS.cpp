// SigISS, versions 1.00 and 1.03: one RPS per call as the flat document "GerarNota"/"DescricaoRps"
// (amounts with a decimal comma and four places), sent bare in the body of a SOAP 1.1 request in the
// remote-procedure style; the NFS-e is queried by its number and cancelled by its number. The replies
// are the platform's elements ("RetornoNota", "DadosNota", the mirror "EspelhoNfse" in 1.03) beside
// its message list "DescricaoErros".
#include "SigISS.h"

#include <cctype>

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

namespace sigiss {

fiscal::TDateTime LerDataRfc822(const std::string& texto) {
  static const char* kMeses[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string s = pk::trimBlanks(texto);
  // A weekday in front ("Tue, ") is no part of the date.
  if (s.size() > 4 && s[3] == ',' && std::isalpha(static_cast<unsigned char>(s[0])) != 0) s = pk::trimBlanks(s.substr(4));
  if (s.empty()) return 0;
  // Numeric forms some replies carry instead.
  if (s.size() >= 10 && s[4] == '-') return fiscal::DateOf(fiscal::IsoToDateTime(s.substr(0, 10)));
  if (s.size() >= 10 && s[2] == '/') return fiscal::StringToDateTimeFmt(s.substr(0, 10), "DD/MM/YYYY");
  s = s.substr(0, 11);
  int dia = 1, mes = 1, ano = 1980;
  bool temDia = false, temMes = false;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '-')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '-') ++j;
    const std::string parte = s.substr(i, j - i);
    i = j;
    if (parte.empty()) continue;
    if (fiscal::OnlyNumber(parte) == parte) {
      const int v = std::stoi(parte.substr(0, 4));
      if (!temDia && !temMes && parte.size() <= 2) {
        dia = v;
        temDia = true;
      } else if (temMes) {
        ano = parte.size() <= 2 ? 2000 + v : v;
      }
      continue;
    }
    const std::string m = pk::lowerAscii(parte.substr(0, 3));
    for (int k = 0; k < 12; ++k)
      if (m == kMeses[k]) {
        mes = k + 1;
        temMes = true;
      }
  }
  if (!fiscal::IsValidDate(ano, mes, dia)) return 0;
  return fiscal::EncodeDate(ano, mes, dia);
}

}  // namespace sigiss

namespace {

using namespace fiscal;

constexpr const char* kNameSpaceSigISS = "urn:sigiss_ws";
// The services of version 1.03, as the platform publishes them.
constexpr const char* kNameSpaceSigISS103 = "http://iss.londrina.pr.gov.br/ws/v1_03";

// "0" x 15 + the RPS number's digits + its series: the last 15 characters.
std::string IdRps(const TIdentificacaoRps& rps) {
  return PreencherEsquerda(OnlyNumber(rps.Numero) + rps.Serie, 15, '0', TCorte::Fim);
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_SigISS : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    TFiscalXmlNode raiz = AbrirDocumento("GerarNota", NameSpaceRps(), ',');
    NFSe->InfID.ID = IdRps(NFSe->IdentificacaoRps);
    FDescricao = CriarElemento("DescricaoRps");
    raiz.AppendChild(FDescricao);
    Escrever();
    return true;
  }

 protected:
  virtual void Escrever() {
    const TNFSe& n = *NFSe;
    const auto& v = n.Servico.Valores;
    Ccm();
    Cnpj();
    Texto("#3", "senha", 1, 10, 1, Senha, "Senha");
    Texto("#4", "crc", 1, 10, 1, n.Prestador.crc);
    Texto("#5", "crc_estado", 1, 2, 1, n.Prestador.crc_estado);
    No(tcDe4, "#6", "aliquota_simples", 1, 15, 0, v.AliquotaSN);
    No(tcInt, "#7", "id_sis_legado", 1, 15, 0, n.id_sis_legado);
    Servico();
    Situacao();
    No(tcDe4, "#12", "valor", 1, 15, 1, v.ValorServicos);
    No(tcDe4, "#13", "base", 1, 15, 1, v.BaseCalculo);
    Texto("#14", "descricaoNF", 1, 150, 1, n.Servico.Discriminacao);
    Tomador(true);
    const bool conjugada = n.IdentificacaoRps.Tipo == trNFConjugada;
    if (!conjugada) Rps();
    Texto("#35", "rps_substituido", 1, 15, 1, OnlyNumber(n.RpsSubstituido.Numero), "Numero do RPS Substituido");
    Texto("#36", "outro_municipio", 1, 7, 1, OnlyNumber(n.Servico.CodigoMunicipio));
    Texto("#37", "cod_outro_municipio", 1, 7, 1, OnlyNumber(n.Servico.CodigoMunicipio));
    No(tcDe4, "#38", "retencao_iss", 1, 15, 1, v.ValorIssRetido);
    No(tcDe4, "#39", "pis", 1, 15, 1, v.ValorPis);
    No(tcDe4, "#40", "cofins", 1, 15, 1, v.ValorCofins);
    No(tcDe4, "#41", "inss", 1, 15, 1, v.ValorInss);
    No(tcDe4, "#42", "irrf", 1, 15, 1, v.ValorIr);
    No(tcDe4, "#43", "csll", 1, 15, 1, v.ValorCsll);
    if (conjugada) {
      Texto("#44", "dia_prest_servico", 1, 2, 0, Data("dd"));
      Texto("#45", "mes_prest_servico", 1, 2, 0, Data("mm"));
      Texto("#46", "ano_prest_servico", 1, 4, 0, Data("yyyy"));
    }
  }

  void No(TFiscalTipoCampo tipo, const char* id, const char* tag, int min, int max, int oc, const TFiscalValor& valor,
          const char* descricao = "") {
    if (TFiscalXmlNode no = AdicionarNo(tipo, id, tag, min, max, oc, valor, descricao)) FDescricao.AppendChild(no);
  }
  void Texto(const char* id, const char* tag, int min, int max, int oc, const std::string& valor,
             const char* descricao = "") {
    No(tcStr, id, tag, min, max, oc, valor, descricao);
  }
  // The RPS date's part by format; empty without a date.
  std::string Data(const char* formato) const {
    return NFSe->DataEmissaoRps == 0 ? std::string() : FormatDateTime(formato, NFSe->DataEmissaoRps);
  }

  void Ccm() { Texto("#1", "ccm", 1, 15, 0, OnlyNumber(NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal)); }
  void Cnpj() { Texto("#2", "cnpj", 1, 14, 1, OnlyNumber(NFSe->Prestador.IdentificacaoPrestador.CpfCnpj)); }
  void Servico() {
    const TNFSe& n = *NFSe;
    Texto("#8", "servico", 1, 15, 1, OnlyNumber(n.Servico.CodigoTributacaoMunicipio));
    Texto("#9", "codigo_obra", 1, 15, 0, n.ConstrucaoCivil.CodigoObra, "Código da Obra");
    Texto("#10", "obra_art", 1, 15, 0, n.ConstrucaoCivil.Art, "Arte");
  }
  void Situacao() { Texto("#11", "situacao", 1, 2, 1, FpAOwner->SituacaoTribToStr(NFSe->SituacaoTrib)); }

  void Tomador(bool fantasia) {
    const auto& t = NFSe->Tomador;
    Texto("#15", "tomador_tipo", 1, 1, 1, FpAOwner->TipoPessoaToStr(t.IdentificacaoTomador.Tipo));
    Texto("#16", "tomador_cnpj", 1, 15, 1, OnlyNumber(t.IdentificacaoTomador.CpfCnpj));
    Texto("#17", "tomador_email", 1, 100, 0, t.Contato.Email);
    Texto("#18", "tomador_ie", 1, 15, 0, t.IdentificacaoTomador.InscricaoEstadual);
    Texto("#19", "tomador_im", 1, 15, 0, t.IdentificacaoTomador.InscricaoMunicipal);
    Texto("#20", "tomador_razao", 1, 100, 1, t.RazaoSocial);
    if (fantasia) Texto("#21", "tomador_fantasia", 1, 100, 1, t.NomeFantasia);
    Texto("#22", "tomador_endereco", 1, 100, 1, t.Endereco.Endereco);
    Texto("#23", "tomador_numero", 1, 100, 1, t.Endereco.Numero);
    Texto("#24", "tomador_complemento", 1, 50, 0, t.Endereco.Complemento);
    Texto("#25", "tomador_bairro", 1, 100, 1, t.Endereco.Bairro);
    Texto("#26", "tomador_CEP", 1, 8, 1, OnlyNumber(t.Endereco.CEP));
    Texto("#27", "tomador_cod_cidade", 1, 7, 1, OnlyNumber(t.Endereco.CodigoMunicipio));
    Texto("#28", "tomador_fone", 1, 15, 0, t.Contato.Telefone);
  }

  void Rps() {
    const auto& rps = NFSe->IdentificacaoRps;
    Texto("#29", "rps_num", 1, 15, 0, OnlyNumber(rps.Numero));
    Texto("#30", "rps_serie", 1, 3, 0, rps.Serie);
    Texto("#31", "rps_tipo", 1, 1, 0, FpAOwner->TipoRPSToStr(rps.Tipo));
    Texto("#32", "rps_dia", 1, 2, 0, Data("dd"));
    Texto("#33", "rps_mes", 1, 2, 0, Data("mm"));
    Texto("#34", "rps_ano", 1, 4, 0, Data("yyyy"));
  }

  TFiscalXmlNode FDescricao;
};

// 1.03: the user's CPF and the rate after the password, the retentions only when filled, the places
// of the service, no provider's accounting data and the RPS's own elements whatever its type.
class TNFSeW_SigISS103 : public TNFSeW_SigISS {
 public:
  using TNFSeW_SigISS::TNFSeW_SigISS;

 protected:
  void Escrever() override {
    const TNFSe& n = *NFSe;
    const auto& v = n.Servico.Valores;
    Ccm();
    Cnpj();
    Texto("#3", "cpf", 1, 14, 1, OnlyNumber(Usuario));
    Texto("#4", "senha", 1, 10, 1, Senha, "Senha");
    No(tcDe2, "#5", "aliquota", 1, 15, 1, v.Aliquota);
    Servico();
    Situacao();
    No(tcDe4, "#10", "valor", 1, 15, 1, v.ValorServicos);
    No(tcDe4, "#11", "base", 1, 15, 1, v.BaseCalculo);
    No(tcDe4, "#12", "ir", 1, 15, 0, v.ValorIr);
    No(tcDe4, "#13", "pis", 1, 15, 0, v.ValorPis);
    No(tcDe4, "#14", "cofins", 1, 15, 0, v.ValorCofins);
    No(tcDe4, "#15", "csll", 1, 15, 0, v.ValorCsll);
    No(tcDe4, "#16", "inss", 1, 15, 0, v.ValorInss);
    No(tcDe4, "#17", "retencao_iss", 1, 15, 0, v.ValorIssRetido);
    Texto("#18", "cod_municipio_prestacao_servico", 1, 7, 0, OnlyNumber(n.Servico.CodigoMunicipio),
          "Código IBGE do município");
    auto preenchido = [](int valor, size_t casas) {
      if (valor == 0) return std::string();
      std::string s = std::to_string(valor);
      return s.size() < casas ? std::string(casas - s.size(), '0') + s : s;
    };
    Texto("#19", "cod_pais_prestacao_servico", 4, 4, 0, preenchido(n.Servico.CodigoPais, 4), "Código do País");
    Texto("#20", "cod_municipio_incidencia", 7, 7, 0, preenchido(n.Servico.MunicipioIncidencia, 7),
          "Municipio de Incidencia");
    Texto("#21", "descricaoNF", 1, 150, 1, n.Servico.Discriminacao);
    Tomador(false);
    Rps();
    Texto("#41", "rps_substituido", 1, 15, 1, OnlyNumber(n.RpsSubstituido.Numero), "Numero do RPS Substituido");
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_SigISS : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // The kind of document comes from its elements (root and first level), not from a word anywhere in
  // the text: a mirror or an RPS whose values say "Nota" is still read as what it is.
  bool LerXml() override {
    TFiscalXmlNode raiz = AbrirDocumento();
    const std::string nome = raiz.LocalName();
    if (nome == "EspelhoNfse" || raiz.FindAnyNs("Nfse") || raiz.FindAnyNs("EspelhoNfse")) {
      tpXML = txmlEspelho;
      if (nome != "EspelhoNfse" && !raiz.FindAnyNs("Nfse")) raiz = raiz.FindAnyNs("EspelhoNfse");
      LerXmlEspelho(raiz);
      Document().Clear();
      return true;
    }
    const bool rps = nome == "GerarNota" || nome == "DescricaoRps" || raiz.FindAnyNs("DescricaoRps");
    return LerDocumentoComo(*this, !rps, raiz);
  }

  bool LerXmlNfse(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    TFiscalXmlNode d = raiz.FindAnyNs("DadosNota");
    if (!d) d = raiz;
    n.SituacaoNfse = snNormal;
    n.dhRecebimento = Now();
    n.id_sis_legado = static_cast<int>(ObterFilho(d, "id_sis_legado", tcInt).AsInteger());
    n.CodigoVerificacao = Texto(d, "autenticidade");
    n.Numero = Texto(d, "nota");
    n.DataEmissao = sigiss::LerDataRfc822(Texto(d, "dt_conversao").substr(0, 11));
    n.DataEmissaoRps = sigiss::LerDataRfc822(Texto(d, "emissao_rps").substr(0, 11));
    n.Link = Texto(d, "LinkImpressao");
    ReplaceAll(n.Link, "&amp;", "&");
    if (Texto(d, "StatusNFe") == "Cancelada") n.SituacaoNfse = snCancelado;
    n.OptanteSimplesNacional = Texto(d, "OpcaoSimples") == "NAO" ? snNao : snSim;
    n.Servico.ItemListaServico = Texto(d, "servico");
    LerDecimais(d, {{"valor", &n.ValoresNfse.ValorLiquidoNfse}, {"base", &n.ValoresNfse.BaseCalculo},
                    {"aliquota_atividade", &n.ValoresNfse.Aliquota}, {"iss", &n.ValoresNfse.ValorIss}}, tcDe4);
    n.Servico.Discriminacao = RestaurarQuebras(Texto(d, "descricao"));
    LerItensDiscriminacao(n.Servico.Discriminacao);

    auto& v = n.Servico.Valores;
    v.ValorServicos = n.ValoresNfse.ValorLiquidoNfse;
    v.BaseCalculo = v.ValorServicos;
    v.Aliquota = n.ValoresNfse.Aliquota;
    v.ValorIss = n.ValoresNfse.ValorIss;
    const std::string retido = Texto(d, "ISSRetido");
    if (retido == "NAO") {
      v.IssRetido = stNormal;
    } else {
      v.IssRetido = stRetencao;
      TFiscalXmlNode valor = d.FindAnyNs("ISSRetido");
      v.ValorIssRetido = ObterConteudo(valor, tcDe2).AsFloat();
    }
    Totais(n);

    auto& p = n.Prestador;
    LerPessoa(d, p, {.RazaoSocial = "prestador_razao", .Email = "prestador_email",
                     .Endereco = {.Endereco = "prestador_endereco", .Numero = "prestador_numero",
                                  .Complemento = "prestador_complemento", .Bairro = "prestador_bairro",
                                  .xMunicipio = "prestador_cidade", .UF = "prestador_estado", .CEP = "prestador_cep"}});

    auto& t = n.Tomador;
    LerPessoa(d, t, {.CpfCnpj = "cnpj_tomador", .RazaoSocial = "razao_tomador", .Email = "email_tomador",
                     .Endereco = {.Endereco = "endereco_tomador", .Numero = "numero_tomador",
                                  .Complemento = "complemento_tomador", .Bairro = "bairro_tomador",
                                  .xMunicipio = "cidade_tomador", .UF = "estado_tomador", .CEP = "cep_tomador"}});
    return true;
  }

  bool LerXmlEspelho(const TFiscalXmlNode& raiz) {
    TFiscalXmlNode nfse = raiz.FindAnyNs("Nfse");
    if (!nfse) return true;
    TNFSe& n = *NFSe;
    const TFiscalXmlNode id = nfse.FindAnyNs("IdentificacaoNfse");
    const TFiscalXmlNode d = nfse.FindAnyNs("DadosNfse");
    n.DataEmissao = n.dhRecebimento = ObterFilho(id, "DataEmissao", tcDatHor).AsDateTime();
    LerTextos(id, {{"Numero", &n.Numero}, {"CodigoVerificacao", &n.CodigoVerificacao}, {"LinkImpressao", &n.Link}});
    ReplaceAll(n.Link, "&amp;", "&");
    n.SituacaoNfse = Texto(id, "StatusNfse") == "1" ? snNormal : snCancelado;

    auto& p = n.Prestador;
    LerPessoa(d, p, {.CpfCnpj = "PrestadorCnpj", .InscricaoMunicipal = "PrestadorInscricaoMunicipal",
                     .InscricaoEstadual = "PrestadorInscricaoEstadual", .RazaoSocial = "PrestadorRazaoSocial",
                     .NomeFantasia = "PrestadorNomeFantasia",
                     .Endereco = {.Endereco = "PrestadorEndereco", .Numero = "PrestadorNumero",
                                  .Complemento = "PrestadorComplemento", .Bairro = "PrestadorBairro",
                                  .CodigoMunicipio = "PrestadorCodigoMunicipio", .UF = "PrestadorUf",
                                  .CEP = "PrestadorCep"}});
    CompletarMunicipio(p.Endereco);

    LerDecimais(d, {{"ValorLiquidoNfse", &n.ValoresNfse.ValorLiquidoNfse}, {"BaseCalculo", &n.ValoresNfse.BaseCalculo},
                    {"Aliquota", &n.ValoresNfse.Aliquota}, {"ValorIss", &n.ValoresNfse.ValorIss}}, tcDe4);
    n.Servico.Discriminacao = RestaurarQuebras(Texto(d, "Discriminacao"));
    LerItensDiscriminacao(n.Servico.Discriminacao);

    auto& v = n.Servico.Valores;
    v.ValorServicos = Decimal(d, "ValorServicos");
    v.BaseCalculo = n.ValoresNfse.BaseCalculo;
    v.Aliquota = n.ValoresNfse.Aliquota;
    v.ValorIss = n.ValoresNfse.ValorIss;
    LerDecimais(d, {{"ValorIr", &v.ValorIr}, {"ValorPis", &v.ValorPis}, {"ValorCofins", &v.ValorCofins},
                    {"ValorCsll", &v.ValorCsll}, {"ValorInss", &v.ValorInss}}, tcDe4);
    v.IssRetido = Texto(d, "IssRetido") == "false" ? stNormal : stRetencao;
    v.ValorLiquidoNfse = Decimal(d, "ValorLiquidoNfse");
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

    auto& t = n.Tomador;
    t.RazaoSocial = t.NomeFantasia = Texto(d, "TomadorRazaoSocial");
    LerPessoa(d, t, {.CpfCnpj = "TomadorCpfCnpj", .InscricaoMunicipal = "TomadorInscricaoMunicipal",
                     .InscricaoEstadual = "TomadorInscricaoEstadual",
                     .Endereco = {.Endereco = "TomadorEndereco", .Numero = "TomadorNumero",
                                  .Complemento = "TomadorComplemento", .Bairro = "TomadorBairro",
                                  .CodigoMunicipio = "TomadorCodigoMunicipio", .UF = "TomadorUf",
                                  .CEP = "TomadorCep"}});
    CompletarMunicipio(t.Endereco);

    n.OutrasInformacoes = RestaurarQuebras(Texto(d, "Observacoes"));
    n.OptanteSimplesNacional = Texto(d, "OptanteSimplesNacional") == "true" ? snSim : snNao;
    return true;
  }

  bool LerXmlRps(const TFiscalXmlNode& raiz) override {
    TNFSe& n = *NFSe;
    if (TFiscalXmlNode p = raiz.FindAnyNs("DadosPrestador")) {
      LerTextos(p, {{"crc", &n.Prestador.crc}, {"crc_estado", &n.Prestador.crc_estado},
                    {"cnpj", &n.Prestador.IdentificacaoPrestador.CpfCnpj}});
      n.Servico.Valores.AliquotaSN = Decimal(p, "aliquota_simples");
    }
    TFiscalXmlNode d = raiz.LocalName() == "DescricaoRps" ? raiz : raiz.FindAnyNs("DescricaoRps");
    if (!d) return true;
    auto& prest = n.Prestador;
    LerTextos(d, {{"crc", &prest.crc}, {"crc_estado", &prest.crc_estado},
                  {"cnpj", &prest.IdentificacaoPrestador.CpfCnpj},
                  {"ccm", &prest.IdentificacaoPrestador.InscricaoMunicipal}});
    auto& v = n.Servico.Valores;
    v.AliquotaSN = Decimal(d, "aliquota_simples");
    n.id_sis_legado = static_cast<int>(ObterFilho(d, "id_sis_legado", tcInt).AsInteger());
    bool ok;
    n.SituacaoTrib = FpAOwner->StrToSituacaoTrib(ok, Texto(d, "situacao"));
    if (!ok) n.SituacaoTrib = tsTributadaNoPrestador;
    n.Servico.Discriminacao = RestaurarQuebras(Texto(d, "descricaoNF"));
    LerItensDiscriminacao(n.Servico.Discriminacao);
    n.Servico.CodigoTributacaoMunicipio = Texto(d, "servico");
    n.Servico.MunicipioIncidencia = static_cast<int>(ObterFilho(d, "codigo_cidade_local_servico", tcInt).AsInteger());
    LerTextos(d, {{"codigo_obra", &n.ConstrucaoCivil.CodigoObra}, {"obra_art", &n.ConstrucaoCivil.Art}});
    LerDecimais(d, {{"valor", &v.ValorServicos}, {"base", &v.BaseCalculo}}, tcDe4);
    if (d.FindAnyNs("aliquota")) v.Aliquota = Decimal(d, "aliquota");
    // The names the platform documents for the retentions, else the ones its RPS carries.
    v.ValorInss = Decimal(d, "valor_inss", "inss");
    v.ValorIr = Decimal(d, "valor_ir", d.FindAnyNs("irrf") ? "irrf" : "ir");
    v.ValorPis = Decimal(d, "valor_pis", "pis");
    v.ValorCofins = Decimal(d, "valor_cofins", "cofins");
    v.ValorCsll = Decimal(d, "valor_csll", "csll");
    v.ValorIssRetido = Decimal(d, "retencao_iss");

    auto& t = n.Tomador;
    t.IdentificacaoTomador.Tipo = FpAOwner->StrToTipoPessoa(ok, Texto(d, "tomador_tipo"));
    if (!ok) t.IdentificacaoTomador.Tipo = tpPFNaoIdentificada;
    LerPessoa(d, t, {.CpfCnpj = "tomador_cnpj", .InscricaoMunicipal = "tomador_im", .InscricaoEstadual = "tomador_ie",
                     .RazaoSocial = "tomador_razao", .NomeFantasia = "tomador_fantasia", .Telefone = "tomador_fone",
                     .Email = "tomador_email",
                     .Endereco = {.Endereco = "tomador_endereco", .Numero = "tomador_numero",
                                  .Complemento = "tomador_complemento", .Bairro = "tomador_bairro",
                                  .CodigoMunicipio = "tomador_cod_cidade", .CEP = "tomador_CEP"}});
    CompletarMunicipio(t.Endereco);

    n.IdentificacaoRps.Numero = Texto(d, "rps_num");
    n.IdentificacaoRps.Serie = Texto(d, "rps_serie");
    if (d.FindAnyNs("rps_tipo")) {
      n.IdentificacaoRps.Tipo = FpAOwner->StrToTipoRPS(ok, Texto(d, "rps_tipo"));
      if (!ok) n.IdentificacaoRps.Tipo = trRPS;
    }
    const TDateTime data = StringToDateTimeFmt(
        Texto(d, "rps_dia") + "/" + Texto(d, "rps_mes") + "/" + Texto(d, "rps_ano"), "DD/MM/YYYY");
    n.DataEmissaoRps = data != 0 ? data : DateOf(Now());
    return true;
  }

 private:
  static double Decimal(const TFiscalXmlNode& no, const char* nome, const char* outro = nullptr) {
    if (outro && !no.FindAnyNs(nome)) nome = outro;
    return ObterFilho(no, nome, tcDe4).AsFloat();
  }
  static void Totais(TNFSe& n) {
    auto& v = n.Servico.Valores;
    v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    v.ValorLiquidoNfse = v.ValorServicos - (v.RetencoesFederais + v.ValorDeducoes + v.ValorIssRetido +
                                            v.DescontoCondicionado + v.DescontoIncondicionado);
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;
  }
};

// ------------------------------------------------------------------------------ web service

// The namespace of the services: the municipality's (ProNameSpace / HomNameSpace), else its action
// base (the form parameter texts give it in), else the one the platform publishes for the version.
std::string NameSpaceSigISS(const TContextoLigacao& c, const TLigacao& L) {
  if (!c.NameSpace.empty() && c.NameSpace != L.NameSpace) return c.NameSpace;
  return c.AcaoConfigurada.empty() ? L.NameSpace : c.AcaoConfigurada;
}

// The remote-procedure envelope: xsi, xsd and the services' namespace under "urn", in this order. The
// action is the configured base, "#" and the operation; without one, as the platform publishes it:
// version 1.00 names the service's address, 1.03 its namespace.
class TWebserviceSigISS : public TWebserviceDeclarado<TFiscalNFSeWebserviceSoap11> {
 public:
  using TWebserviceDeclarado::TWebserviceDeclarado;

 protected:
  TListaTextos NameSpacesEnvelope(const TOperacaoWs&) override {
    return {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"", "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
            "xmlns:urn=\"" + XmlEscape(NameSpaceSigISS(FContexto, FLigacao)) + "\""};
  }
  std::string AcaoSoap(const TOperacaoWs& op) override {
    if (!FContexto.AcaoConfigurada.empty()) return FContexto.AcaoConfigurada + "#" + op.Acao;
    if (FLigacao.NameSpace != kNameSpaceSigISS) return NameSpaceSigISS(FContexto, FLigacao) + "#" + op.Acao;
    return URL.substr(0, URL.find('?')) + "#" + op.Acao;
  }
};

// ------------------------------------------------------------------------------ profiles

template <class W>
TPerfilProprio PerfilSigISS(const char* nameSpace) {
  TPerfilProprio p;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.ModoEnvio = meUnitario;
  p.NumMaxRpsEnviar = 1;
  p.Requer = {&TFiscalNFSeAutenticacao::RequerLogin};
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarUnitario, true}, {&S::ConsultarNfse, true}, {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = kNameSpaceSigISS;
  p.Validar = false;
  p.Escritor = &TPerfilProprio::CriarEscritor<W>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_SigISS>;
  p.Cliente = &TPerfilProprio::CriarCliente<TWebserviceSigISS>;

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap11;
  L.Corpo = TFormaCorpo::DadosPuros;
  L.LocalNameSpace = TLocalNameSpace::Nenhum;
  L.NameSpace = nameSpace;  // the platform's published one; the municipality's keys replace it
  L.BaseAcao = TBaseAcao::AcaoConfigurada;
  L.SeparadorAcao = "#";
  // The Body's content, the entities decoded once ("&amp;" kept, so values holding "&" still parse),
  // the declaration and the blanks beside tags removed; read whole.
  L.Limpeza = {"BGXW", {}};
  L.Operacoes = {{tmGerar, "", "GerarNota", {}},
                 {tmConsultarNFSe, "", "ConsultarNotaPrestador", {}},
                 {tmCancelarNFSe, "", "CancelarNota", {}}};
  return p;
}

TPerfilProprio PerfilSigISS100() { return PerfilSigISS<TNFSeW_SigISS>(kNameSpaceSigISS); }
TPerfilProprio PerfilSigISS103() { return PerfilSigISS<TNFSeW_SigISS103>(kNameSpaceSigISS103); }

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(SigISS, TFiscalNFSeProviderProprio, PerfilSigISS100)
NFSE_DECLARAR_ADAPTADOR(SigISS103, TFiscalNFSeProviderProprio, PerfilSigISS103)

namespace nfse {
namespace {

using TFiscalXmlNode = fiscal::TFiscalXmlNode;

template <class Base, bool V103>
class TProvedorSigISS : public Base {
 public:
  using Base::Base;

 protected:
  using Base::AdicionarErro;

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override { R.ArquivoEnvio = params.Xml; }

  // ---- requests (every value escaped: they come from the caller) ----

  // ccm, cnpj (1.03: and the user's CPF) and the password of the issuer, trimmed.
  std::string Credenciais() {
    const auto& e = this->Configuracoes().Geral().Emitente;
    std::string s =
        ElementoEscapado("ccm", pk::trimBlanks(e.InscMun)) + ElementoEscapado("cnpj", pk::trimBlanks(e.CNPJ));
    if (V103) s += ElementoEscapado("cpf", pk::trimBlanks(e.WSUser));
    return s + ElementoEscapado("senha", pk::trimBlanks(e.WSSenha));
  }
  // 1.03's messages are in the namespace of the version's services.
  std::string NameSpace103() { return fiscal::XmlEscape(NameSpaceSigISS(this->Contexto(), this->Perfil().Ligacao)); }
  bool CredenciaisInformadas(TNFSeWebserviceResponse& R) {
    const auto& e = this->Configuracoes().Geral().Emitente;
    if (pk::trimBlanks(e.WSUser).empty()) return AdicionarErro(R, Cod119, Desc119), false;
    if (pk::trimBlanks(e.WSSenha).empty()) return AdicionarErro(R, Cod120, Desc120), false;
    return true;
  }

  void MontarConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    const std::string numero = R.InfConsultaNFSe->NumeroIniNFSe;
    if (numero.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (V103 && !CredenciaisInformadas(R)) return;
    R.Metodo = tmConsultarNFSe;
    if (V103)
      R.ArquivoEnvio = "<ConsultarNfseServicoPrestado xmlns=\"" + NameSpace103() +
                       "\"><ConsultarNfseServicoPrestadoEnvio>" + Credenciais() +
                       ElementoEscapado("numero_nfse", numero) +
                       "</ConsultarNfseServicoPrestadoEnvio></ConsultarNfseServicoPrestado>";
    else
      R.ArquivoEnvio = std::string("<ConsultarNotaPrestador xmlns=\"") + kNameSpaceSigISS + "\"><DadosPrestador>" +
                       Credenciais() + "</DadosPrestador>" + ElementoEscapado("Nota", numero) +
                       "</ConsultarNotaPrestador>";
  }

  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    const auto& c = *R.InfCancelamento;
    if (c.NumeroNFSe.empty()) return AdicionarErro(R, Cod108, Desc108);
    if (V103) {
      if (c.CodCancelamento.empty()) return AdicionarErro(R, Cod109, Desc109);
      R.ArquivoEnvio = "<CancelarNota xmlns=\"" + NameSpace103() + "\"><DescricaoCancelaNota>" + Credenciais() +
                       ElementoEscapado("nota", c.NumeroNFSe) +
                       ElementoEscapado("cod_cancelamento", c.CodCancelamento) + ElementoEscapado("email", c.email) +
                       "</DescricaoCancelaNota></CancelarNota>";
      return;
    }
    if (c.MotCancelamento.empty()) return AdicionarErro(R, Cod110, Desc110);
    R.ArquivoEnvio = std::string("<CancelarNota xmlns=\"") + kNameSpaceSigISS + "\"><DadosCancelaNota>" +
                     Credenciais() + ElementoEscapado("nota", c.NumeroNFSe) +
                     ElementoEscapado("motivo", c.MotCancelamento) + ElementoEscapado("email", c.email) +
                     "</DadosCancelaNota></CancelarNota>";
  }

  // ---- replies ----

  // The encoding attributes of the platform's remote-procedure replies (their prefixes are declared on
  // the envelope, which the clean-up took off) and every "&" that starts no reference escaped.
  static std::string PrepararRetorno(std::string s) {
    static const char* kAtributos[] = {
        " xmlns:ns1=\"urn:sigiss_ws\"",
        " xsi:type=\"tns:tcDadosNota\"",
        " xsi:type=\"tns:tcRetornoNota\"",
        " xsi:type=\"xsd:int\"",
        " xsi:type=\"xsd:string\"",
        " xsi:type=\"tns:tcEstruturaDescricaoErros\"",
        " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"tns:tcEstruturaDescricaoErros[1]\"",
    };
    for (const char* a : kAtributos) fiscal::ReplaceAll(s, a, "");
    return EscaparEComercialSolto(s);
  }

  // The platform's "item" list under DescricaoErros (else Mensagens, else the root): an error when its
  // DescricaoErro says something else than "Sem erros", else an alert when it describes the process.
  void LerListaMensagens(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    TFiscalXmlNode grupo = raiz.FindAnyNs("DescricaoErros");
    if (!grupo) grupo = raiz.FindAnyNs("Mensagens");
    if (!grupo) grupo = raiz;
    for (const auto& item : grupo.FindAllAnyNs("item")) {
      const std::string codigo = TNFSeRClass::Texto(item, "id");
      const std::string erro = TNFSeRClass::Texto(item, "DescricaoErro");
      const std::string processo = TNFSeRClass::Texto(item, "DescricaoProcesso");
      const std::string descricao = processo.empty() ? item.OuterXml() : processo;
      if (!erro.empty() && erro != "Sem erros")
        this->AdicionarEvento(R, true, codigo, descricao, erro);
      else if (!processo.empty())
        this->AdicionarEvento(R, false, codigo, descricao, erro);
    }
  }

  // The common frame: prepared, parsed, the message list, Sucesso without errors, then `passos`.
  template <class Passos>
  void Ler(TNFSeWebserviceResponse& R, Passos passos) {
    if (!R.ArquivoRetorno.empty()) R.ArquivoRetorno = PrepararRetorno(R.ArquivoRetorno);
    mensagens::LerRespostaComMensagens(R, [&](const TFiscalXmlNode& raiz) { LerListaMensagens(raiz, R); }, passos);
  }

  static std::string Link(const TFiscalXmlNode& no) {
    std::string link = TNFSeRClass::Texto(no, "LinkImpressao");
    fiscal::ReplaceAll(link, "&amp;", "&");
    return link;
  }

  // RetornoNota: the result ("1" is success; an error beside it still fails), the number and the link.
  bool LerRetornoNota(const TFiscalXmlNode& raiz, TNFSeWebserviceResponse& R) {
    TFiscalXmlNode r = raiz.FindAnyNs("RetornoNota");
    if (!r) return false;
    R.Situacao = TNFSeRClass::Texto(r, "Resultado");
    R.Sucesso = R.Erros.Count() == 0 && R.Situacao == "1";
    R.NumeroNota = TNFSeRClass::Texto(r, "Nota");
    R.Link = Link(r);
    return true;
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      if (!LerRetornoNota(raiz, R)) {
        if (R.Erros.Count() == 0) AdicionarErro(R, Cod203, Desc203);
        return;
      }
      // The authenticity code is the invoice's verification code as well.
      R.Protocolo = TNFSeRClass::Texto(raiz.FindAnyNs("RetornoNota"), "autenticidade");
      R.CodigoVerificacao = R.Protocolo;
      mensagens::CodigoVerificacaoProprio(R, R.Protocolo);
    });
  }

  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      if (!LerRetornoNota(raiz, R) && R.Erros.Count() == 0) AdicionarErro(R, Cod209, Desc209);
      // The note it names cancelled (the common rule checks it is the one asked for).
      TFiscalXmlNode retorno = raiz.LocalName() == "RetornoNota" ? raiz : raiz.FindAnyNs("RetornoNota");
      if (retorno && retorno.FindAnyNs("Nota"))
        R.RetCancelamento->NotasCanceladas.New().NumeroNota = TNFSeRClass::Texto(retorno, "Nota");
    });
    // The process the platform describes "Sem erros" is its success form's message, not an alert beside it.
    this->MensagemDoCancelamento(R, [](const auto& a) { return a.Correcao == "Sem erros"; });
  }

  // The returned NFS-e into the invoice of its RPS, else a new invoice of the list; saved.
  void Anexar(const std::string& rps, const std::string& xml) {
    auto& notas = this->FiscalNFSe().NotasFiscais();
    TNotaFiscal* nota = rps.empty() ? nullptr : notas.FindByRps(rps);
    nota = this->AnexarXmlNfse(nota, xml);
    if (nota) this->GravarXmlNfse(*nota);
  }

  void LerRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& R) override {
    Ler(R, [&](const TFiscalXmlNode& raiz) {
      if (V103) {
        TFiscalXmlNode retorno = raiz.FindAnyNs("RetornoNota");
        TFiscalXmlNode espelho = retorno ? retorno.FindAnyNs("EspelhoNfse") : TFiscalXmlNode();
        TFiscalXmlNode nfse = espelho ? espelho.FindAnyNs("Nfse") : TFiscalXmlNode();
        if (!nfse) {
          if (R.Erros.Count() == 0) AdicionarErro(R, Cod203, Desc203);
          return;
        }
        TFiscalXmlNode id = nfse.FindAnyNs("IdentificacaoNfse");
        TFiscalXmlNode dados = nfse.FindAnyNs("DadosNfse");
        if (id) {
          R.NumeroNota = TNFSeRClass::Texto(id, "Numero");
          R.CodigoVerificacao = R.Protocolo = TNFSeRClass::Texto(id, "CodigoVerificacao");
          R.Link = Link(id);
          R.Situacao = TNFSeRClass::Texto(id, "StatusNfse");
        }
        if (!dados) return;
        R.NumeroRps = TNFSeRClass::Texto(dados, "RpsNumero");
        // The mirror is the invoice's document (its reader takes it by its root).
        Anexar(R.NumeroRps, espelho.OuterXml());
        return;
      }
      // 1.00: the NFS-e's data, kept only when the reply has them (an error reply is no invoice).
      TFiscalXmlNode d = raiz.FindAnyNs("DadosNota");
      if (!d) {
        if (R.Erros.Count() == 0) AdicionarErro(R, Cod203, Desc203);
        return;
      }
      R.Situacao = TNFSeRClass::Texto(d, "StatusNFe");
      R.NumeroNota = TNFSeRClass::Texto(d, "nota");
      R.CodigoVerificacao = R.Protocolo = TNFSeRClass::Texto(d, "autenticidade");
      R.Link = Link(d);
      R.NumeroRps = TNFSeRClass::Texto(d, "num_rps");
      Anexar(R.NumeroRps, raiz.OuterXml());
    });
  }
};

using TProvedorSigISS100 = TProvedorSigISS<TFiscalNFSeProviderSigISS, false>;
using TProvedorSigISS103 = TProvedorSigISS<TFiscalNFSeProviderSigISS103, true>;

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(SigISS, nfse::TProvedorSigISS100)
NFSE_REGISTRAR_PROVEDOR(SigISS103, nfse::TProvedorSigISS103)
