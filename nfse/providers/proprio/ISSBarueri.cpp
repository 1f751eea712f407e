// ISSBarueri: the RPS goes as a positional text file (the "arquivo de remessa" of layout PMB002: a
// header, the RPS, its retained federal taxes and a trailer, each record of a fixed width) in Base64
// inside a flat request, over SOAP 1.2. The platform answers with a protocol; the situation query
// with that protocol names the return file, and the return-file query hands it back: the issued
// invoice, or each rejected line with the platform's codes from position 1971 on. The platform also
// publishes each invoice as XML, which the reader takes too.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fiscal/codec.h"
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
#include "nfse/webservice.h"
#include "pk/ascii.h"
#include "pk/codepage.h"

namespace nfse {

namespace {

using namespace fiscal;

// The platform's namespace and the address its invoices are downloaded from (the municipality's
// ConsultarLinkNFSe address replaces it where its section gives one).
constexpr const char* kNameSpaceBarueri = "http://www.barueri.sp.gov.br/nfe";
constexpr const char* kDownloadBarueri = "https://www.barueri.sp.gov.br/nfe/xmlNFe.ashx";
constexpr const char* kLayout = "PMB002";

// The width of the remessa's RPS record, and the position from which a rejected line of the return
// file carries its codes.
constexpr size_t kLarguraRps = 1970;
constexpr size_t kInicioCodigos = 1971;

// ------------------------------------------------------------------------------ return codes

struct TCodigoRetorno {
  const char* Codigo;
  const char* Mensagem;
  const char* Correcao;
};

// The codes the return file flags a rejected line with.
const TCodigoRetorno kCodigosRetorno[] = {
    {"100", "Tipo de Registro Inválido", "Informar Tipo Especificado: 1"},
    {"101", "Inscrição do Prestador de Serviços não encontrada na base de dados da PMB",
     "Informar a Inscrição Municipal do Prestador cadastrada na PMB"},
    {"102", "Identificação da Remessa do Contribuinte inválida ou já informada em outro arquivo de remessa",
     "Informar uma Identificação da Remessa ainda não utilizada"},
    {"200", "Tipo de Registro Inválido", "Informar Tipo Especificado: 2"},
    {"201", "Tipo de RPS Inválido", "Informar Tipo Especificado: RPS / RPS-C"},
    {"202", "Número de Série do RPS Inválida", "Informar a Série do RPS"},
    {"203", "Número de Série da Nf-e Inválida", "Informar a Série da NF-e"},
    {"204", "Número de RPS não Informado ou inválido. Numeração máxima permitida 0009999999",
     "Informar o Número do RPS até 0009999999"},
    {"205", "Número de RPS já enviado", "Informar um Número de RPS ainda não enviado"},
    {"206", "Numero do RPS enviado em Duplicidade no Arquivo", "Informar cada Número de RPS uma única vez no arquivo"},
    {"207", "NF-e não consta na base de dados da PMB, não pode ser cancelada/substituida",
     "Informar o Número de uma NF-e emitida"},
    {"208", "Data Inválida", "Informar uma Data válida (AAAAMMDD)"},
    {"209", "Data de Emissão não poderá ser inferior a 09/09/2008", "Informar Data de Emissão a partir de 09/09/2008"},
    {"210", "Data de Emissão do RPS não pode ser superior a Data de Hoje", "Informar Data de Emissão até a Data de Hoje"},
    {"211", "Hora de Emissão do RPS Inválida", "Informar uma Hora válida (HHMMSS)"},
    {"212", "Situação do RPS Inválida",
     "Informar a Situação Especificada: E para RPS Enviado / C para RPS Cancelado"},
    {"213", "Código do Motivo de Cancelamento Inválido",
     "Informar o Código Especificado: 01 para Extravio / 02 para Dados Incorretos / 03 para Substituição"},
    {"214", "Campo Descrição do Cancelamento não informado", "Informar a Descrição do Cancelamento"},
    {"215", "NFe não pode ser cancelada, guia em aberto para nota fiscal correspondente",
     "Quitar a guia da nota fiscal antes do cancelamento"},
    {"216", "Código de Atividade não encontrada na base da PMB", "Informar Código de Atividade cadastrado na PMB"},
    {"217", "Local da Prestação do Serviço Inválido",
     "Informar o Local Especificado:1 para serviço prestado no Município / 2 para serviço prestado fora do "
     "Município / 3 para serviço prestado fora do País"},
    {"218", "Serviço Prestado em Vias Públicas Inválido",
     "Informe 1 para serviço prestado em vias públicas / 2 para serviço não prestado em vias públicas."},
    {"219", "Campo Endereco do Serviço Prestado é obrigatório", "Informar Endereço"},
    {"220", "Campo Número do Logradouro do Serviço Prestado é obrigatório", "Informar Número do Logradouro"},
    {"221", "Campo Bairro do Serviço Prestado é obrigatório", "Informar Bairro"},
    {"222", "Campo Cidade do Serviço Prestado é obrigatório", "Informar Cidade"},
    {"223", "Campo UF do Serviço Prestado é obrigatório", "Informar UF"},
    {"224", "Campo UF do Serviço Prestado invalido", "Informar UF válida"},
    {"225", "Campo CEP do Serviço Prestado invalido", "Informar CEP válido"},
    {"226", "Quantidade de Serviço não deverá ser inferior a zero e/ou Quantidade de Serviço deverá ser numérico",
     "Informar Quantidade numérica não inferior a zero"},
    {"227", "Valor do Serviço não pode ser menor que zero e/ou Valor do Serviço deverá ser numérico",
     "Informar Valor do Serviço numérico não inferior a zero"},
    {"228", "Reservado", "Reservado"},
    {"229", "Reservado", "Reservado"},
    {"230",
     "Valor Total das Retenções não deverá ser inferior a zero e/ou Valor Total das Retenções deverá ser numérico",
     "Informar Valor Total das Retenções numérico não inferior a zero"},
    {"231", "Valor Total das Retenções não poderá ser superior ao Valor Total do serviço prestado",
     "Informar Valor Total das Retenções até o Valor Total do Serviço"},
    {"232", "Valor Total dos Retenções não confere com os valores deduçoes informadas para este RPS",
     "Informar Valor Total das Retenções igual à soma das retenções informadas"},
    {"233", "Identificador de tomodor estrangeiro inválido",
     "Informe 1 Para Tomador Estrangeiro 2 para Tomador Brasileiro"},
    {"234", "Código do Pais de Nacionalidade do Tomador Estrangeiro inválido",
     "Informar Código do País do Tomador Estrangeiro"},
    {"235", "Identificador se Serviço Prestado é exportação inválido",
     "Informe 1 Para Serviço exportado 2 para Serviço não exportado."},
    {"236", "Indicador CPF/CNPJ Inválido", "Informar Indicador do CPF/CNPJ Especificado:1 para CPF / 2 para CNPJ"},
    {"237", "CPNJ do Tomador Inválido", "Informar CPF/CNPJ do Tomador válido"},
    {"238", "Campo Nome ou Razão Social do Tomador de Serviços é Obrigatório", "Informar Nome ou Razão Social"},
    {"239", "Campo Endereço do Tomador de Serviços é Obrigatório", "Informar Endereço"},
    {"240", "Campo Número do Logradouro do Tomador de Serviços", "Informar Número do Logradouro"},
    {"241", "Campo Bairro do Tomador de Serviços é Obrigatório", "Informar Bairro"},
    {"242", "Campo Cidade do Tomador de Serviços é Obrigatório", "Informar Cidade"},
    {"243", "Campo UF do Tomador de Serviços é Obrigatório", "Informar UF"},
    {"244", "Campo UF do Tomador de Serviços Inválido", "Informar UF válida"},
    {"245", "Campo CEP do Tomador de Serviços Inválido", "Informar CEP válido"},
    {"246", "Email do Tomador de Serviços Inválido", "Informar Email válido"},
    {"247", "Campo Fatura deverá ser numérico", "Informar Número da Fatura numérico"},
    {"248", "Valor da Fatura não deverá ser inferior a zero e/ou Valor da Fatura deverá ser numérico",
     "Informar Valor da Fatura numérico não inferior a zero"},
    {"249", "Campo Forma de Pagamento não informado", "Informar Forma de Pagamento"},
    {"250", "Campo Discriminação de Serviço não informado e/ou fora dos padrões estabelecidos no layout",
     "Informar Discriminação do Serviço conforme o layout"},
    {"251",
     "Valor Total do Serviço superior ao permitido (campo valor do serviço multiplicado pelo campo quantidade)",
     "Informar Valor do Serviço e Quantidade dentro do permitido"},
    {"252", "Data Inválida", "Informar uma Data válida (AAAAMMDD)"},
    {"253", "NFe não pode ser cancelada, data de emissão superior a 90 dias",
     "Cancelar somente NF-e emitida há no máximo 90 dias"},
    {"254", "Nota Fiscal Já Cancelada", "Não enviar novamente o cancelamento da Nota Fiscal"},
    {"255", "Nota Fiscal com valores zerados", "Informar os valores da Nota Fiscal"},
    {"256", "Contribuinte com condição diferente de ativo", "Regularizar a situação cadastral junto à PMB"},
    {"257", "Nota Fiscal enviada em Duplicidade no Arquivo", "Informar cada Nota Fiscal uma única vez no arquivo"},
    {"258", "NFe não pode ser cancelada ou substituida competência já encerrada",
     "Cancelar ou substituir somente NF-e de competência aberta"},
    {"259", "Data de Emissão do RPS refere-se a competência já encerrada",
     "Informar Data de Emissão de competência aberta"},
    {"260", "Código de Atividade não permitido", "Informar Código de Atividade permitido"},
    {"261", "Código de Atividade Bloqueado", "Informar Código de Atividade não bloqueado"},
    {"300", "Tipo de Registro Inválido", "Informar Tipo Especificado: 3"},
    {"301", "Código de Outros Valores Inválido",
     "Informar o Código Especificado: 01 - para IRRF 02 - para PIS/PASEP 03 - para COFINS 04 - para CSLL VN - "
     "para Valor não Incluso na Base de Cálculo (exceto tributos federais). Esse campo somado ao valor total dos "
     "serviços resulta no Valor total da nota."},
    {"302",
     "Caso seja retenção: Valor da Retenção não poderá ser menor/igual a zero Caso seja \"VN\" Valor deve ser "
     "diferente de zero",
     "Informar Valor da Retenção maior que zero / Valor VN diferente de zero"},
    {"303", "Soma do serviço prestado e valor \"VN\" não poderá ser inferior a zero.",
     "Informar Valor VN que somado ao serviço prestado não seja inferior a zero"},
    {"304", "Código de Outros Valores envia", "Informar cada Código de Outros Valores uma única vez"},
    {"305",
     "Conforme Lei Complementar 419 / 2017, ficam revogados, a partir de 30 de dezembro de 2017, todos os regimes "
     "especiais e soluções de consulta cujo resultado ermitiu redução do preço do serviço ou da base de cálculo do "
     "Imposto Sobre Serviço de Qualquer Natureza.",
     "Não informar redução do preço do serviço ou da base de cálculo"},
    {"400", "Tipo de Registro Inválido", "Informar Tipo Especificado: 9"},
    {"401", "Número de Linhas não confere com número de linhas do tipo 1,2,3 e 9 enviadas no arquivo",
     "Informar o Número de Linhas dos registros 1, 2, 3 e 9 do arquivo"},
    {"402", "Valor Total dos Serviços não confere os valores de serviços enviados no arquivo",
     "Informar Valor Total dos Serviços igual à soma dos serviços do arquivo"},
    {"403",
     "Valor Total das Retenções e Total de outros valores informados no registro 3 não confere com total informado",
     "Informar Valor Total das Retenções igual à soma do registro 3"},
    {"000", "Lay-Out do arquivo fora dos padrões", "Enviar o arquivo no Lay-Out PMB002"},
    {"500", "Lay-Out do arquivo fora dos padrões", "Enviar o arquivo no Lay-Out PMB002"},
    {"600", "Lay-Out do arquivo fora dos padrões", "Enviar o arquivo no Lay-Out PMB002"},
    {"700", "Quantidade de RPS superior ao padrão", "Enviar um arquivo com no máximo 1000 RPS"},
    {"900", "Tamanho do Registro diferente da especificação do layout",
     "Enviar cada Registro com o tamanho da especificação do layout"},
    {"901", "Arquivo com ausência de um dos Registros: 1, 2 ou 9", "Enviar os Registros 1, 2 e 9"},
    {"999", "Desconhecido", "Desconhecido"},
};

const TCodigoRetorno& CodigoRetorno(const std::string& codigo) {
  static const TCodigoRetorno desconhecido{"", "Desconhecido", "Desconhecido"};
  for (const auto& c : kCodigosRetorno)
    if (pk::equalsNoCase(c.Codigo, codigo)) return c;
  return desconhecido;
}

// ------------------------------------------------------------------------------ positional fields

// The fields are built in the single-byte code page, so each record has its width in characters and
// in the bytes that travel; a character the code page lacks becomes "?".
std::string UmByte(const std::string& texto) {
  std::string s = texto;
  // A line break inside a field would end the record: it becomes a blank.
  std::replace_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  return pk::codepage::utf8ToCp1252(s);
}

// Text field: the value and blanks up to the width, cut to its first characters.
std::string Texto(const std::string& valor, size_t largura) {
  return PreencherDireita(UmByte(valor), largura, ' ', TCorte::Inicio);
}

// A text field of what the issuer typed: checked by its name first (a record has no element a check of
// the whole document could name), as every platform's values are.
std::string TextoDe(const char* campo, const std::string& valor, size_t largura) {
  ExigirValorValido(campo, valor);
  return Texto(valor, largura);
}

// Zero field: zeros and the value, right-aligned; a longer value keeps its first characters.
std::string Zeros(const std::string& valor, size_t largura) {
  return PreencherEsquerda(UmByte(valor), largura, '0', TCorte::Inicio);
}

std::string Brancos(size_t largura) { return std::string(largura, ' '); }

// Whole cents of an amount, rounded half away from zero (the amount first taken to six decimals, so
// 10.005 held as 10.00499... still rounds up).
long long Centavos(double valor) { return std::llround(std::round(valor * 1e6) / 1e4); }

// Money field: whole cents as a zero field of 15 (never a fraction of a cent).
std::string Dinheiro(long long centavos) { return Zeros(std::to_string(centavos), 15); }
std::string Dinheiro(double valor) { return Dinheiro(Centavos(valor)); }

// "YYYYMMDD", blanks for no date.
std::string Data(TDateTime dt) { return dt == 0 ? Brancos(8) : FormatDateTime("yyyymmdd", dt); }

// A field of a single-byte line, trimmed, as UTF-8 (positions 1-based; a short line gives what it has).
std::string Campo(const std::string& linha, size_t posicao, size_t largura) {
  if (posicao == 0 || posicao > linha.size()) return {};
  return pk::trimBlanks(pk::codepage::cp1252ToUtf8(linha.substr(posicao - 1, largura)));
}

// The lines of a text, split at CR LF (a lone LF too), the last one without its break.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  size_t ini = 0;
  while (ini < texto.size()) {
    size_t fim = texto.find('\n', ini);
    if (fim == std::string::npos) fim = texto.size();
    std::string l = texto.substr(ini, fim - ini);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    linhas.push_back(std::move(l));
    ini = fim + 1;
  }
  return linhas;
}

// A number of the return file: digits with "," or "." as decimal separator; `padrao` when it is none.
double Numero(const std::string& texto, double padrao) {
  const std::string t = pk::trimBlanks(texto);
  if (t.empty()) return padrao;
  bool digito = false;
  for (char c : t) {
    if (c >= '0' && c <= '9')
      digito = true;
    else if (c != ',' && c != '.' && c != '-' && c != '+')
      return padrao;
  }
  return digito ? TFiscalXmlReader::LerNumero(t) : padrao;
}

// "YYYYMMDD" and, when not blank, "HHMMSS"; a date or time that is not one fails the reading.
TDateTime DataHora(const std::string& data, const std::string& hora) {
  const std::string d = OnlyNumber(data);
  if (d.size() != 8 || d != data) throw EFiscalDFeException("Data inválida no arquivo de retorno: \"" + data + "\"");
  TDateTime dt = EncodeDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)), std::stoi(d.substr(6, 2)));
  if (!hora.empty()) {
    const std::string h = OnlyNumber(hora);
    const int hh = h.size() == 6 && h == hora ? std::stoi(h.substr(0, 2)) : -1;
    const int nn = hh < 0 ? -1 : std::stoi(h.substr(2, 2));
    const int ss = hh < 0 ? -1 : std::stoi(h.substr(4, 2));
    if (hh < 0 || hh > 23 || nn > 59 || ss > 59)
      throw EFiscalDFeException("Hora inválida no arquivo de retorno: \"" + hora + "\"");
    dt += (hh * 3600 + nn * 60 + ss) / 86400.0;
  }
  return dt;
}

// The remessa identification of a header line: what follows "PMB002", trimmed, the marks removed.
std::string IdentificacaoRemessa(const std::string& cabecalho) {
  const size_t p = cabecalho.find(kLayout);
  if (p == std::string::npos) return {};
  std::string id = pk::trimBlanks(pk::codepage::cp1252ToUtf8(cabecalho.substr(p)));
  ReplaceAll(id, kLayout, "");
  return pk::trimBlanks(id);
}

// Our own remessa: its RPS record ("2", the type "RPS") has the record's full width. The platform's
// return file gives the issued invoice another record 2; a rejected file comes back as the remessa.
bool EhRemessa(const std::vector<std::string>& linhas) {
  for (const auto& l : linhas)
    if (l.rfind("2RPS", 0) == 0 && l.size() >= kLarguraRps) return true;
  return false;
}

// ------------------------------------------------------------------------------ writer

class TNFSeW_ISSBarueri : public TEscritorProprio {
 public:
  using TEscritorProprio::TEscritorProprio;

  bool GerarXml() override {
    AbrirTexto();

    TNFSe& n = *NFSe;
    if (n.IdentificacaoRemessa.empty()) n.IdentificacaoRemessa = n.IdentificacaoRps.Numero;
    const bool cancelado = n.StatusRps == srCancelado;
    const auto& v = n.Servico.Valores;

    Linha("1" + Texto(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, 7) + kLayout +
          Zeros(cancelado ? FormatDateTime("yyyymmddzzz", Now()) : n.IdentificacaoRemessa, 11));
    Linha(RegistroRps(n, cancelado));

    const struct {
      const char* codigo;
      TnfseSimNao retido;
      double valor;
    } retencoes[] = {{"01", v.RetidoIr, v.ValorIr},
                     {"02", v.RetidoPis, v.ValorPis},
                     {"03", v.RetidoCofins, v.ValorCofins},
                     {"04", v.RetidoCsll, v.ValorCsll}};
    for (const auto& r : retencoes)
      if (r.retido == snSim && r.valor > 0) Linha(std::string("3") + r.codigo + Dinheiro(r.valor));

    const std::string quantidade = std::to_string(LinhasTxt().size() + 1);
    Linha("9" + Texto(quantidade, 7) + Dinheiro(v.ValorServicos) + Dinheiro(TotalRetencoes(v)));
    return true;
  }

  // The four retentions summed in whole cents, as each is written, so the total matches its records.
  static long long TotalRetencoes(const TValores& v) {
    return Centavos(v.ValorIr) + Centavos(v.ValorPis) + Centavos(v.ValorCofins) + Centavos(v.ValorCsll);
  }

 private:
  // Each line kept as text; built in single-byte characters, so its length is its width.
  void Linha(const std::string& umByte) { LinhasTxt().push_back(pk::codepage::cp1252ToUtf8(umByte)); }

  std::string RegistroRps(const TNFSe& n, bool cancelado) {
    const auto& t = n.Tomador;
    const auto& e = t.Endereco;
    const auto& v = n.Servico.Valores;
    const std::string documento = OnlyNumber(t.IdentificacaoTomador.CpfCnpj);
    // The platform marks line breaks of the description with "|".
    std::string discriminacao = n.Servico.Discriminacao;
    ReplaceAll(discriminacao, "\r\n", "|");
    ReplaceAll(discriminacao, "\n", "|");
    ReplaceAll(discriminacao, "\r", "|");
    std::string quantidade = "1";
    if (n.Servico.ItemServico.Count() >= 2)
      quantidade = std::to_string(static_cast<long long>(n.Servico.ItemServico[0].Quantidade));
    const std::string enderecoTomador = TextoDe("Endereco", e.Endereco, 75) + TextoDe("Numero", e.Numero, 9) + TextoDe("Complemento", e.Complemento, 30) +
                                        TextoDe("Bairro", e.Bairro, 40) + TextoDe("Cidade", e.xMunicipio, 40) + TextoDe("UF", e.UF, 2) +
                                        TextoDe("CEP", e.CEP, 8);
    const TTipoPessoa tipo = t.IdentificacaoTomador.Tipo;

    std::string r = "2";
    r += "RPS  ";
    r += TextoDe("Serie", n.IdentificacaoRps.Serie, 4);
    r += Brancos(5);
    r += "000" + Zeros(n.IdentificacaoRps.Numero, 7);
    r += Data(n.DataEmissaoRps);
    r += "000000";  // the emission time: the platform takes the day only
    r += cancelado ? "C" : "E";
    if (cancelado) {
      r += Texto(n.CodigoCancelamento, 2) + Texto(n.Numero, 7) + Texto(n.SeriePrestacao, 5) + Data(n.DataEmissao) +
           TextoDe("MotivoCancelamento", n.MotivoCancelamento, 180);
    } else {
      r += Brancos(2 + 7 + 5 + 8 + 180);
    }
    r += TextoDe("CodigoServico", n.Servico.CodigoTributacaoMunicipio, 9);
    r += tipo == tpPJforaMunicipio || tipo == tpPJforaPais ? "2" : "1";
    r += n.Servico.PrestadoEmViasPublicas ? "1" : "2";
    r += enderecoTomador;  // where the service was provided
    r += Zeros(quantidade, 6);
    r += Dinheiro(v.ValorServicos);
    r += Brancos(5);
    r += Dinheiro(TotalRetencoes(v));
    r += documento.size() >= 11 ? "2" : "1";
    r += Brancos(3);
    r += "2";
    r += documento.size() > 11 ? "2" : "1";
    const std::string doc14 = documento.substr(0, 14);
    r += std::string(14 - doc14.size(), ' ') + doc14;
    r += TextoDe("RazaoSocial", t.RazaoSocial, 60);
    r += enderecoTomador;
    r += TextoDe("Email", t.Contato.Email, 152);
    r += Brancos(6 + 15 + 15);
    r += TextoDe("Discriminacao", discriminacao, 1000);
    return r;
  }
};

// ------------------------------------------------------------------------------ reader

class TNFSeR_ISSBarueri : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool TemFimInfNfse(const std::string&) override { return true; }

  // The kind of document is decided by its form: a document whose root is the platform's query
  // reply or one of its invoices is read as XML; our remessa as the RPS; any other text as the
  // platform's return file.
  bool LerXml() override {
    FpQuebradeLinha = FpAOwner->ConfigGeral().QuebradeLinha;
    if (Arquivo.empty()) throw EFiscalDFeException("Arquivo XML não carregado.");
    PrepararTabServicos(true);
    NFSe->Clear();
    tpXML = txmlNFSe;
    const std::string texto = pk::trimBlanks(std::string(WithoutUtf8Bom(Arquivo)));
    if (!texto.empty() && texto.front() == '<') {
      CarregarArquivo();
      const TFiscalXmlNode raiz = Document().Root();
      const std::string nome = raiz.LocalName();
      bool ok = false;
      if (nome == "ConsultarNfeServPrestadoResposta" || nome == "CompNfe") {
        TFiscalXmlNode inf;
        if (TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfeServPrestado")) {
          TFiscalXmlNode comp = lista.FindAnyNs("CompNfeServPrestado");
          TFiscalXmlNode nfe = comp ? comp.FindAnyNs("NfeServPrestado") : TFiscalXmlNode();
          inf = nfe ? nfe.FindAnyNs("InfNfeServPrestado") : TFiscalXmlNode();
        } else if (TFiscalXmlNode nfe = raiz.FindAnyNs("Nfe")) {
          inf = nfe.FindAnyNs("InfNFe");
        }
        ok = inf && LerXmlNfse(inf);
      }
      Document().Clear();
      return ok;
    }
    // A positional file is read as it stands: its fields are found by position.
    const std::vector<std::string> linhas = Linhas(pk::codepage::utf8ToCp1252(std::string(WithoutUtf8Bom(Arquivo))));
    if (EhRemessa(linhas)) {
      tpXML = txmlRPS;
      return LerRemessa(linhas);
    }
    for (const auto& l : linhas) {
      if (l.empty()) continue;
      switch (l[0]) {
        case '1': LerCabecalhoRetorno(l); break;
        case '2': LerNotaRetorno(l); break;
        case '3': LerItemRetorno(l); break;
        case '4': LerOutroValorRetorno(l); break;
        default: break;
      }
    }
    return true;
  }

  bool LerXmlNfse(const TFiscalXmlNode& inf) override {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    n.SituacaoNfse = snNormal;
    LerTextos(inf, {{"NumeroNfe", &n.Numero}, {"SerieNfe", &n.SeriePrestacao},
                    {"CodigoVerificacao", &n.CodigoVerificacao}});
    n.DataEmissao = DataIso(inf, "DataEmissao");

    if (TFiscalXmlNode valores = inf.FindAnyNs("ValoresNfe")) {
      v.BaseCalculo = ObterFilho(valores, "BaseCalculo", tcDe2).AsFloat();
      v.Aliquota = ObterFilho(valores, "Aliquota", tcDe4).AsFloat();
      v.ValorIss = ObterFilho(valores, "ValorIss", tcDe2).AsFloat();
      v.ValorLiquidoNfse = ObterFilho(valores, "ValorLiquidoNfe", tcDe2).AsFloat();
    }

    if (TFiscalXmlNode prestador = inf.FindAnyNs("PrestadorServico")) {
      auto& p = n.Prestador;
      p.RazaoSocial = Texto(prestador, "RazaoSocial");
      if (TFiscalXmlNode id = prestador.FindAnyNs("IdentificacaoPrestador")) {
        p.IdentificacaoPrestador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
        if (TFiscalXmlNode doc = id.FindAnyNs("CpfCnpj")) p.IdentificacaoPrestador.CpfCnpj = Texto(doc, "Cnpj");
      }
      if (TFiscalXmlNode e = prestador.FindAnyNs("Endereco")) {
        LerEndereco(e, p.Endereco, {.Endereco = "Endereco", .Numero = "NumeroEndereco", .Bairro = "Bairro",
                                    .xMunicipio = "Cidade", .UF = "Uf", .CEP = "Cep"});
      }
    }

    TFiscalXmlNode declaracao;
    if (TFiscalXmlNode d = inf.FindAnyNs("DeclaracaoServicoPrestado"))
      declaracao = d.FindAnyNs("InfDeclaracaoServicoPrestado");
    else if (TFiscalXmlNode d2 = inf.FindAnyNs("DeclaracaoPrestacaoServico"))
      declaracao = d2.FindAnyNs("InfDeclaracaoPrestacaoServico");
    if (declaracao) LerDeclaracao(declaracao);
    v.ValorTotalNotaFiscal = v.ValorServicos - v.DescontoCondicionado - v.DescontoIncondicionado;

    if (TFiscalXmlNode canc = inf.FindAnyNs("CancelamentoNFe")) {
      n.NfseCancelamento.Sucesso = false;
      if (!Texto(canc, "DataCancelamento").empty()) {
        n.NfseCancelamento.Sucesso = true;
        n.NfseCancelamento.DataHora = DataIso(canc, "DataCancelamento");
        n.MotivoCancelamento = Texto(canc, "MotivoCancelamento");
        n.SituacaoNfse = snCancelado;
      }
    }
    LerCampoLink();
    return true;
  }

 private:
  // A date-time of the platform's XML (yyyy-mm-ddThh:nn:ss.zzz): year, month and day required.
  static TDateTime DataIso(const TFiscalXmlNode& pai, const char* tag) {
    const std::string texto = Texto(pai, tag);
    const TDateTime dt = IsoToDateTime(texto);
    if (dt == 0) throw EFiscalDFeException(std::string("Data inválida em ") + tag + ": \"" + texto + "\"");
    return dt;
  }

  void LerDeclaracao(const TFiscalXmlNode& d) {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    bool ok;
    n.Competencia = DataIso(d, "Competencia");
    if (TFiscalXmlNode rps = d.FindAnyNs("Rps")) {
      n.IdentificacaoRps.Tipo = trRPS;
      n.DataEmissaoRps = DataIso(rps, "DataEmissao");
      if (TFiscalXmlNode id = rps.FindAnyNs("IdentificacaoRps")) {
        n.IdentificacaoRps.Numero = Texto(id, "Numero");
        n.IdentificacaoRps.Serie = Texto(id, "Serie");
      }
    }
    TFiscalXmlNode servico = d.FindAnyNs("ServicoPrestado");
    if (!servico) servico = d.FindAnyNs("Servico");
    if (servico) {
      n.Servico.CodigoMunicipio = Texto(servico, "CodigoServico");
      n.Servico.Descricao = RestaurarQuebras(Texto(servico, "DescricaoServico"));
      n.Servico.Discriminacao = RestaurarQuebras(Texto(servico, "Discriminacao"));
      LerItensDiscriminacao(n.Servico.Discriminacao);
      n.InformacoesComplementares = Texto(servico, "ObservacaoLocalTributado");
      v.IssRetido = FpAOwner->StrToSituacaoTributaria(ok, std::to_string(ObterFilho(servico, "IssRetido", tcInt).AsInteger()));
      TFiscalXmlNode valores = servico.FindAnyNs("ValoresServicoPrestado");
      if (!valores) valores = servico;
      v.ValorIss = ObterFilho(valores, "ValorIss", tcDe2).AsFloat();
      v.Aliquota = ObterFilho(valores, "Aliquota", tcDe4).AsFloat();
      v.ValorServicos = ObterFilho(valores, "ValorServicos", tcDe2).AsFloat();
      v.ValorPis = ObterFilho(valores, "ValorPis", tcDe2).AsFloat();
      v.ValorCofins = ObterFilho(valores, "ValorCofins", tcDe2).AsFloat();
      v.ValorIr = ObterFilho(valores, "ValorIr", tcDe2).AsFloat();
      v.ValorCsll = ObterFilho(valores, "ValorCsll", tcDe2).AsFloat();
      v.ValorTotalTributos = ObterFilho(valores, "ValTotTributos", tcDe2).AsFloat();
      v.RetencoesFederais = v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
      if (TFiscalXmlNode fatura = servico.FindAnyNs("Fatura")) {
        n.FormaPagamento = static_cast<std::int32_t>(Numero(Texto(fatura, "FormaPagamentoFatura"), 0));
        auto& parcela = n.CondicaoPagamento.Parcelas.New();
        parcela.Parcela = Texto(fatura, "NumeroFatura");
        parcela.Valor = Numero(Texto(fatura, "ValorFatura"), 0);
      }
    }
    if (TFiscalXmlNode tomador = d.FindAnyNs("TomadorServico")) {
      auto& t = n.Tomador;
      t.RazaoSocial = Texto(tomador, "RazaoSocial");
      if (TFiscalXmlNode id = tomador.FindAnyNs("IdentificacaoTomador")) {
        t.IdentificacaoTomador.InscricaoMunicipal = Texto(id, "InscricaoMunicipal");
        if (TFiscalXmlNode doc = id.FindAnyNs("CpfCnpj")) {
          t.IdentificacaoTomador.CpfCnpj = Texto(doc, "Cnpj");
          if (t.IdentificacaoTomador.CpfCnpj.empty()) t.IdentificacaoTomador.CpfCnpj = Texto(doc, "Cpf");
        }
      }
      if (TFiscalXmlNode contato = tomador.FindAnyNs("Contato")) t.Contato.Email = Texto(contato, "Email");
      if (TFiscalXmlNode e = tomador.FindAnyNs("Endereco")) {
        LerEndereco(e, t.Endereco, {.Endereco = "Endereco", .Numero = "NumeroEndereco",
                                    .Complemento = "ComplementoEndereco", .Bairro = "Bairro", .xMunicipio = "Cidade",
                                    .UF = "Uf", .CEP = "Cep"});
      }
    }
    n.RegimeEspecialTributacao = FpAOwner->StrToRegimeEspecialTributacao(ok, Texto(d, "RegimeEspecialTributacao"));
  }

  // ---- the return file ----

  void LerCabecalhoRetorno(const std::string& l) {
    NFSe->IdentificacaoRps.Numero = IdentificacaoRemessa(l);
    NFSe->Prestador.IdentificacaoPrestador.InscricaoMunicipal = Campo(l, 2, 7);
  }

  void LerNotaRetorno(const std::string& l) {
    TNFSe& n = *NFSe;
    bool ok;
    n.Numero = Campo(l, 7, 6);
    n.DataEmissao = DataHora(Campo(l, 13, 8), Campo(l, 21, 6));
    n.CodigoVerificacao = Campo(l, 27, 24);
    n.IdentificacaoRps.Serie = Campo(l, 51, 4);
    n.IdentificacaoRps.Numero = Campo(l, 55, 10);
    n.TipoTributacaoRPS = FpAOwner->StrToTipoTributacaoRPS(ok, Campo(l, 65, 1));
    n.Servico.Valores.IssRetido = Campo(l, 66, 1) == "S" ? stRetencao : stNormal;
    n.SituacaoNfse = Campo(l, 67, 1) == "C" ? snCancelado : snNormal;
    const std::string cancelamento = Campo(l, 68, 8);
    if (!cancelamento.empty()) {
      n.NfseCancelamento.Sucesso = true;
      n.NfseCancelamento.DataHora = DataHora(cancelamento, "");
    }
    auto& t = n.Tomador;
    t.IdentificacaoTomador.CpfCnpj = Campo(l, 94, 14);
    t.RazaoSocial = Campo(l, 108, 100);
    t.Endereco.Endereco = Campo(l, 208, 100);
    t.Endereco.Numero = Campo(l, 308, 9);
    t.Endereco.Complemento = Campo(l, 317, 20);
    t.Endereco.Bairro = Campo(l, 337, 40);
    t.Endereco.xMunicipio = Campo(l, 377, 40);
    t.Endereco.UF = Campo(l, 417, 2);
    t.Endereco.CEP = Campo(l, 419, 8);
    t.Endereco.xPais = Campo(l, 427, 50);
    t.Contato.Email = Campo(l, 477, 152);
    std::string discriminacao = Campo(l, 629, 1000);
    ReplaceAll(discriminacao, "|", "\r\n");
    n.Servico.Discriminacao = discriminacao;
  }

  void LerItemRetorno(const std::string& l) {
    TNFSe& n = *NFSe;
    auto& item = n.Servico.ItemServico.New();
    item.Quantidade = Numero(Campo(l, 2, 6), 1);
    const std::string descricao = Campo(l, 8, 60);
    item.Descricao = RestaurarQuebras(descricao);
    n.Servico.Descricao = descricao;
    item.CodServ = Campo(l, 68, 9);
    n.Servico.CodigoMunicipio = item.CodServ;
    item.ValorUnitario = Numero(Campo(l, 77, 15), 0) / 100;
    item.Aliquota = Numero(Campo(l, 92, 4), 0) / 100;
    n.Servico.Valores.Aliquota = item.Aliquota;
    item.ValorTotal = item.Quantidade * item.ValorUnitario;
  }

  // A value arriving before any item sets the invoice's values only.
  void LerOutroValorRetorno(const std::string& l) {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    const std::string codigo = Campo(l, 2, 2);
    const double valor = Numero(Campo(l, 4, 15), 0) / 100;
    TItemServicoCollectionItem* item = n.Servico.ItemServico.Count() > 0 ? &n.Servico.ItemServico[0] : nullptr;
    if (codigo == "01") {
      v.ValorIr = valor;
      if (item) item->ValorIRRF = valor;
    } else if (codigo == "02") {
      v.ValorPis = valor;
      if (item) item->ValorPIS = valor;
    } else if (codigo == "03") {
      v.ValorCofins = valor;
      if (item) item->ValorCOFINS = valor;
    } else if (codigo == "04") {
      v.ValorCsll = valor;
      if (item) item->ValorCSLL = valor;
    } else if (item) {
      item->ValorTotal = valor;
    }
  }

  // ---- our remessa, read back ----

  static std::string SemZerosAEsquerda(const std::string& s) {
    const size_t p = s.find_first_not_of('0');
    return p == std::string::npos ? (s.empty() ? s : "0") : s.substr(p);
  }

  bool LerRemessa(const std::vector<std::string>& linhas) {
    TNFSe& n = *NFSe;
    auto& v = n.Servico.Valores;
    v.RetidoIr = v.RetidoPis = v.RetidoCofins = v.RetidoCsll = snNao;
    v.ValorIr = v.ValorPis = v.ValorCofins = v.ValorCsll = 0;
    for (const auto& l : linhas) {
      if (l.empty()) continue;
      if (l[0] == '1') {
        n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = Campo(l, 2, 7);
        n.IdentificacaoRemessa = SemZerosAEsquerda(Campo(l, 15, 11));
      } else if (l[0] == '2') {
        LerRpsRemessa(l);
      } else if (l[0] == '3') {
        const std::string codigo = Campo(l, 2, 2);
        const double valor = Numero(Campo(l, 4, 15), 0) / 100;
        if (codigo == "01") v.ValorIr = valor, v.RetidoIr = snSim;
        if (codigo == "02") v.ValorPis = valor, v.RetidoPis = snSim;
        if (codigo == "03") v.ValorCofins = valor, v.RetidoCofins = snSim;
        if (codigo == "04") v.ValorCsll = valor, v.RetidoCsll = snSim;
      }
    }
    return true;
  }

  void LerRpsRemessa(const std::string& l) {
    TNFSe& n = *NFSe;
    n.IdentificacaoRps.Tipo = trRPS;
    n.IdentificacaoRps.Serie = Campo(l, 7, 4);
    n.IdentificacaoRps.Numero = SemZerosAEsquerda(Campo(l, 16, 10));
    const std::string data = Campo(l, 26, 8);
    n.DataEmissaoRps = data.empty() ? 0 : DataHora(data, "");
    n.StatusRps = Campo(l, 40, 1) == "C" ? srCancelado : srNormal;
    if (n.StatusRps == srCancelado) {
      n.CodigoCancelamento = Campo(l, 41, 2);
      n.Numero = Campo(l, 43, 7);
      n.SeriePrestacao = Campo(l, 50, 5);
      const std::string emissao = Campo(l, 55, 8);
      n.DataEmissao = emissao.empty() ? 0 : DataHora(emissao, "");
      n.MotivoCancelamento = Campo(l, 63, 180);
    }
    n.Servico.CodigoTributacaoMunicipio = Campo(l, 243, 9);
    n.Servico.PrestadoEmViasPublicas = Campo(l, 253, 1) == "1";
    n.Servico.Valores.ValorServicos = Numero(Campo(l, 464, 15), 0) / 100;
    auto& t = n.Tomador;
    t.IdentificacaoTomador.CpfCnpj = Campo(l, 505, 14);
    t.RazaoSocial = Campo(l, 519, 60);
    t.Endereco.Endereco = Campo(l, 579, 75);
    t.Endereco.Numero = Campo(l, 654, 9);
    t.Endereco.Complemento = Campo(l, 663, 30);
    t.Endereco.Bairro = Campo(l, 693, 40);
    t.Endereco.xMunicipio = Campo(l, 733, 40);
    t.Endereco.UF = Campo(l, 773, 2);
    t.Endereco.CEP = Campo(l, 775, 8);
    t.Contato.Email = Campo(l, 783, 152);
    std::string discriminacao = Campo(l, 971, 1000);
    ReplaceAll(discriminacao, "|", "\r\n");
    n.Servico.Discriminacao = discriminacao;
  }
};

// ------------------------------------------------------------------------------ profile

TPerfilProprio PerfilISSBarueri() {
  TPerfilProprio p;
  // The cancellation is the invoice sent again as cancelled: its reply is the file's protocol alone.
  p.CancelamentoSemNota = true;
  p.SemSubstituicao = true;
  p.ElementoRps = "";  // each RPS goes into the batch as written
  p.Identificador = "";
  p.UseCertificateHTTP = true;
  p.ModoEnvio = meLoteAssincrono;
  p.ConsultaNFSe = false;
  using S = TFiscalNFSeServicosDispobilizados;
  p.Servicos = {{&S::EnviarLoteAssincrono, true},
                {&S::ConsultarSituacao, true},
                {&S::ConsultarLote, true},
                {&S::ConsultarServicoTomado, true},
                {&S::CancelarNfse, true}};
  p.NameSpaceDocumento = kNameSpaceBarueri;
  p.GerarNSLoteRps = false;
  p.GerarPrestadorLoteRps = false;
  p.UsarNumLoteConsLote = false;
  p.Validar = false;
  p.Codigos = [](TTabelasCodigos& c) {
    // The file situations of the platform, with the texts it shows for them.
    c.SituacaoLoteRps.Linhas = {{sLoteNaoProcessado, "-2"},
                                {sLoteEmProcessamento, "-1"},
                                {sLoteValidado, "0"},
                                {sLoteImportado, "1"},
                                {sLoteProcessadoErro, "2"}};
    c.SituacaoLoteRps.Descricoes = {{sLoteNaoProcessado, "Aguardando Processamento"},
                                    {sLoteEmProcessamento, "Em Processamento"},
                                    {sLoteValidado, "Arquivo Validado"},
                                    {sLoteImportado, "Arquivo Importado"},
                                    {sLoteProcessadoErro, "Arquivo com Erros"}};
    c.TipoTributacaoRPS.Linhas = {
        {ttTribnoMun, "1"}, {ttTribforaMun, "2"}, {ttTribnoMunIsento, "3"}, {ttTribnoMunSuspensa, "4"}};
  };
  p.Escritor = &TPerfilProprio::CriarEscritor<TNFSeW_ISSBarueri>;
  p.Leitor = &TPerfilProprio::CriarLeitor<TNFSeR_ISSBarueri>;
  p.Padroes = [](TPerfilProprio::TProvedor& provedor) {
    provedor.ConfigGeral().FormatoArqRecibo = tfaTxt;
    auto& m = provedor.ConfigMsgDados();
    m.Prefixo = "nfe";
    m.LoteRps.DocElemento = "NFeLoteEnviarArquivo";
    m.ConsultarSituacao.DocElemento = "NFeLoteStatusArquivo";
    m.ConsultarLote.DocElemento = "NFeLoteBaixarArquivo";
    m.ConsultarNFSe.DocElemento = "ConsultaNFeRecebidaPeriodo";
  };

  TLigacao& L = p.Ligacao;
  L.Transporte = TTransporte::Soap12;
  L.PrefixoNameSpace = "nfe";
  L.NameSpace = kNameSpaceBarueri;
  L.LocalNameSpace = TLocalNameSpace::NoEnvelope;
  L.BaseAcao = TBaseAcao::NameSpace;
  L.Limpeza = {"B", {}};
  // The operation element holds the schema version as it stands and the message in CDATA; the query
  // of invoices taken declares the platform's namespace on its element besides the envelope's prefix.
  L.Corpo = TFormaCorpo::Modelo;
  L.ModeloCorpo = "<nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>{MENSAGEM_CDATA}</nfe:MensagemXML>";
  const struct {
    TMetodo metodo;
    const char* elemento;
  } ops[] = {{tmRecepcionar, "NFeLoteEnviarArquivo"},
             {tmConsultarSituacao, "NFeLoteStatusArquivo"},
             {tmConsultarLote, "NFeLoteBaixarArquivo"},
             {tmConsultarNFSeServicoTomado, "ConsultaNFeRecebidaPeriodo"},
             {tmCancelarNFSe, "NFeLoteEnviarArquivo"}};
  for (const auto& o : ops)
    L.Operacoes.push_back({o.metodo, std::string("nfe:") + o.elemento, o.elemento, {std::string(o.elemento) + "Result"}});
  L.Operacao(tmConsultarNFSeServicoTomado)->Atributos = "  xmlns=\"{NAMESPACE}\"";
  return p;
}

}  // namespace
}  // namespace nfse

NFSE_DECLARAR_ADAPTADOR(ISSBarueri, TFiscalNFSeProviderProprio, PerfilISSBarueri)

namespace nfse {
namespace {

using mensagens::Elemento;
using mensagens::LerResposta;

class TProvedorISSBarueri : public TFiscalNFSeProviderISSBarueri {
 public:
  using TFiscalNFSeProviderISSBarueri::TFiscalNFSeProviderISSBarueri;

 protected:
  // A missing address of an operation is reported with the platform's own text.
  std::unique_ptr<TFiscalNFSeWebservice> InstanciarWebservice(TMetodo metodo) override {
    if (ObterUrlServico(metodo).empty()) throw fiscal::EFiscalDFeException("ERR_SEM_URL");
    return TFiscalNFSeProviderISSBarueri::InstanciarWebservice(metodo);
  }

  // The remessa is text: no XML declaration, its line breaks kept; its UTF-8 bytes are what is sent.
  std::string ConverterParaUTF8(const std::string& texto) override { return texto; }
  std::string TrocarQuebraLinha(const std::string& texto, const std::string&) override { return texto; }

  // ---- requests: flat documents in the platform's namespace, every value escaped ----

  static std::string Raiz(const std::string& nome, const TDocElement& e, const std::string& conteudo) {
    const std::string ns = e.xmlns.empty() ? "" : " xmlns=\"" + XmlEscape(e.xmlns) + "\"";
    return "<" + nome + ns + ">" + conteudo + "</" + nome + ">";
  }
  std::string Contribuinte() const {
    const auto& emitente = Configuracoes().Geral().Emitente;
    return ElementoEscapado("InscricaoMunicipal", emitente.InscMun) + ElementoEscapado("CPFCNPJContrib", emitente.CNPJ);
  }
  // The remessa travels as its UTF-8 bytes, in Base64 (the platform takes them so).
  std::string EnvioArquivo(const std::string& nomeArquivo, const std::string& arquivo) const {
    return Raiz("NFeLoteEnviarArquivo", FConfigMsgDados.LoteRps,
                Contribuinte() + ElementoEscapado("NomeArquivoRPS", nomeArquivo) +
                    ElementoEscapado("ApenasValidaArq", "false") +
                    ElementoEscapado("ArquivoRPSBase64", EncodeBase64(arquivo)));
  }
  static std::string Agora() { return FormatDateTime("yyyymmddzzz", Now()); }
  // A number text as the list compares numbers (its digits; 0 when none).
  static long long NumeroInteiro(const std::string& s) {
    const std::string d = OnlyNumber(s).substr(0, 18);
    return d.empty() ? 0 : std::stoll(d);
  }

  void ComporMsgEmissao(TNFSeEmiteResponse& R, TNFSeParamsResponse& params) override {
    std::string chave = FiscalNFSe().NotasFiscais().First().NFSe().IdentificacaoRps.Numero;
    if (chave.empty()) chave = Agora();
    R.ArquivoEnvio = EnvioArquivo("Rps-0" + chave + ".txt", params.Xml);
  }

  void MontarConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = Raiz("NFeLoteStatusArquivo", FConfigMsgDados.ConsultarSituacao,
                          Contribuinte() + ElementoEscapado("ProtocoloRemessa", R.Protocolo));
  }

  void MontarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    if (R.Protocolo.empty()) return AdicionarErro(R, Cod101, Desc101);
    R.ArquivoEnvio = Raiz("NFeLoteBaixarArquivo", FConfigMsgDados.ConsultarLote,
                          Contribuinte() + ElementoEscapado("NomeArqRetorno", R.Protocolo));
  }

  void MontarConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) override {
    const auto& inf = *R.InfConsultaNFSe;
    R.Metodo = tmConsultarNFSeServicoTomado;
    std::string x;
    if (!inf.CNPJTomador.empty()) x += ElementoEscapado("CPFCNPJTomador", inf.CNPJTomador);
    if (inf.DataInicial > 0 && inf.DataFinal > 0)
      x += ElementoEscapado("DataInicial", FormatDateTime("yyyy-mm-dd", inf.DataInicial)) +
           ElementoEscapado("DataFinal", FormatDateTime("yyyy-mm-dd", inf.DataFinal));
    if (!inf.CNPJPrestador.empty()) x += ElementoEscapado("CPFCNPJPrestador", inf.CNPJPrestador);
    x += ElementoEscapado("Pagina", std::to_string(inf.Pagina));
    R.ArquivoEnvio = Raiz("NFeRecebidaPeriodo", FConfigMsgDados.ConsultarNFSe, x);
  }

  // The invoice to cancel is the list's invoice of the RPS (or, without one, of the NFS-e number) the
  // request names; without it nothing is sent. Its RPS goes again, as cancelled.
  void MontarCancelamento(TNFSeCancelaNFSeResponse& R) override {
    auto& inf = *R.InfCancelamento;
    auto& notas = FiscalNFSe().NotasFiscais();
    if (inf.NumeroNFSe.empty()) AdicionarErro(R, Cod108, Desc108);
    if (inf.CodCancelamento.empty()) AdicionarErro(R, Cod109, Desc109);
    if (inf.MotCancelamento.empty()) AdicionarErro(R, Cod110, Desc110);
    if (notas.Count() == 0) AdicionarErro(R, Cod002, Desc002);
    if (R.Erros.Count() > 0) {
      R.Sucesso = false;
      return;
    }
    const std::string chave = inf.NumeroRps > 0 ? std::to_string(inf.NumeroRps) : inf.NumeroNFSe;
    TNotaFiscal* nota = inf.NumeroRps > 0 ? notas.FindByRps(chave) : notas.FindByNFSe(chave);
    // An invoice that already has another NFS-e number is not the one to cancel.
    if (nota && !nota->NFSe().Numero.empty() && NumeroInteiro(nota->NFSe().Numero) != NumeroInteiro(inf.NumeroNFSe))
      nota = nullptr;
    if (!nota) {
      AdicionarErro(R, Cod210, Desc210);
      R.Sucesso = false;
      return;
    }
    TNFSe& n = nota->NFSe();
    n.StatusRps = srCancelado;
    n.MotivoCancelamento = inf.MotCancelamento;
    n.CodigoCancelamento = inf.CodCancelamento;
    // What the cancellation names and the invoice in hand does not have yet.
    if (n.Numero.empty()) n.Numero = inf.NumeroNFSe;
    if (n.SeriePrestacao.empty()) n.SeriePrestacao = inf.SerieNFSe;
    if (n.DataEmissao == 0) n.DataEmissao = inf.DataEmissaoNFSe;
    std::string texto;
    if (!PrepararRps(*nota, false, "", R, texto)) return;
    R.ArquivoEnvio = EnvioArquivo("Rps-Canc-" + chave + ".txt", texto);
  }

  // ---- replies ----

  // The platform's messages: the list's own Codigo, Mensagem and Correcao, and each MensagemRetorno
  // of it; "OK200" is no error.
  void LerMensagens(TNFSeWebserviceResponse& R, const TFiscalXmlNode& no) {
    TFiscalXmlNode lista = no.FindAnyNs("ListaMensagemRetorno");
    if (!lista) return;
    auto ler = [&](const TFiscalXmlNode& m) {
      const std::string codigo = TNFSeRClass::Texto(m, "Codigo");
      if (codigo != "OK200")
        AdicionarEvento(R, true, codigo, TNFSeRClass::Texto(m, "Mensagem"), TNFSeRClass::Texto(m, "Correcao"));
    };
    const auto mensagens = lista.FindAllAnyNs("MensagemRetorno");
    if (mensagens.empty() || lista.FindAnyNs("Codigo") || lista.FindAnyNs("Mensagem")) ler(lista);
    for (const auto& m : mensagens) ler(m);
  }

  void LerProtocolo(TNFSeWebserviceResponse& R) {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(R, raiz);
      R.Data = Now();
      R.Protocolo = TNFSeRClass::Texto(raiz, "ProtocoloRemessa");
      if (R.Erros.Count() == 0 && R.Protocolo.empty()) AdicionarErro(R, Cod201, Desc201);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  void LerRetornoEmissao(TNFSeEmiteResponse& R) override { LerProtocolo(R); }
  void LerRetornoCancelamento(TNFSeCancelaNFSeResponse& R) override { LerProtocolo(R); }

  void LerRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(R, raiz);
      TFiscalXmlNode arquivos = raiz.FindAnyNs("ListaNfeArquivosRPS");
      if (!arquivos) return AdicionarErro(R, Cod201, Desc201);
      R.Data = TNFSeRClass::ObterFilho(arquivos, "DataEnvioArq", tcDatHor).AsDateTime();
      R.NumeroRps = TNFSeRClass::Texto(arquivos, "CodigoRemessa");
      R.Protocolo = TNFSeRClass::Texto(arquivos, "NomeArqRetorno");
      R.Situacao = TNFSeRClass::Texto(arquivos, "SituacaoArq");
      R.DescSituacao = DescricaoSituacaoLote(R.Situacao);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  // The address of an invoice's XML: the municipality's ConsultarLinkNFSe address where its section
  // gives one of its own, else the platform's.
  std::string EnderecoDownload() const {
    const std::string link = ObterUrlServico(tmConsultarLinkNFSe);
    return link.empty() || link == ObterUrlServico(tmRecepcionar) ? kDownloadBarueri : link;
  }

  // The invoice's XML from its download address (a GET through the secure transport).
  std::string BaixarXml(const std::string& link) {
    auto W = CriarWebservice<TFiscalNFSeWebserviceRest>(tmConsultarLinkNFSe, "", "GET");
    W->URL = link;
    return W->Requisitar("", "");
  }

  // The return file is saved as the text it is (".txt", no XML declaration), the downloaded XML as
  // the configured format says.
  void GravarNota(TNotaFiscal& nota, const std::string& texto) {
    const TFormatoArq formato = FConfigGeral.FormatoArqNota;
    if (texto.empty() || texto.front() != '<') FConfigGeral.FormatoArqNota = tfaTxt;
    try {
      GravarXmlNfse(nota);
    } catch (...) {
      FConfigGeral.FormatoArqNota = formato;
      throw;
    }
    FConfigGeral.FormatoArqNota = formato;
  }

  void LerRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& R) override {
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(R, raiz);
      const std::string base64 = TNFSeRClass::Texto(raiz, "ArquivoRPSBase64");
      if (base64.empty()) return AdicionarErro(R, Cod201, Desc201);
      const std::vector<std::string> linhas = Linhas(DecodeBase64(base64));

      // A rejected line carries the platform's codes from position 1971 on; they are the refusal of its
      // remessa's RPS (the header's remessa, which is the RPS's number, then the RPS record's own).
      std::string rps;
      for (const auto& l : linhas) {
        if (!l.empty() && l[0] == '1') rps = Campo(l, 15, 11);
        if (l.rfind("2RPS", 0) == 0) rps = Campo(l, 16, 10);
        if (l.size() <= kInicioCodigos || std::string("1239").find(l[0]) == std::string::npos) continue;
        std::string codigos = l.substr(kInicioCodigos - 1);
        std::replace(codigos.begin(), codigos.end(), ';', ' ');
        size_t p = 0;
        while ((p = codigos.find_first_not_of(" \t", p)) != std::string::npos) {
          const size_t fim = codigos.find_first_of(" \t", p);
          const std::string codigo = pk::codepage::cp1252ToUtf8(codigos.substr(p, fim - p));
          const TCodigoRetorno& c = CodigoRetorno(codigo);
          AdicionarEvento(R, true, codigo, c.Mensagem, c.Correcao);
          R.Erros.Last().NumeroRps = rps;
          p = fim;
        }
      }
      if (!linhas.empty()) R.NumeroRps = IdentificacaoRemessa(linhas[0]);
      if (linhas.empty()) return;
      // The NFS-e of the file are read beside the platform's codes all the same: the confirmation rule
      // leaves such a note in doubt rather than refusing its RPS (codes alone lack nothing).
      const bool erros = R.Erros.Count() > 0;

      // One remessa per header: each invoice of the return file goes to the invoice of its RPS.
      std::vector<std::vector<std::string>> remessas;
      for (const auto& l : linhas) {
        if (l.empty()) continue;
        if (l[0] == '1' || remessas.empty()) remessas.emplace_back();
        remessas.back().push_back(l);
      }
      bool primeira = true;
      for (const auto& remessa : remessas) {
        const std::string* nota = nullptr;
        for (const auto& l : remessa)
          if (l[0] == '2') {
            nota = &l;
            break;
          }
        if (remessa.front().size() <= 26 || !nota) continue;
        const std::string& l = *nota;
        const std::string codigo = Campo(l, 27, 24);
        // (The batch's protocol stays the one asked with: the note's verification code is no protocol.)
        if (primeira) {
          R.Situacao = "1";
          R.DescSituacao = "Arquivo Importado";
          R.NumeroNota = Campo(l, 7, 6);
          R.SerieRps = Campo(l, 51, 4);
          R.SerieNota = Campo(l, 2, 5);
          R.Data = DataHora(Campo(l, 13, 8), Campo(l, 21, 6));
          R.CodigoVerificacao = codigo;
        }
        std::string texto;
        for (const auto& linha : remessa) texto += pk::codepage::cp1252ToUtf8(linha) + "\r\n";
        if (AmbienteCodigo() == 1) {
          const std::string link = EnderecoDownload() + "?codigoautenticidade=" + EncodeUrlSegment(codigo) +
                                   "&numdoc=" + EncodeUrlSegment(Campo(l, 94, 14));
          if (primeira) R.Link = link;
          std::string xml;
          try {
            xml = BaixarXml(link);
          } catch (const std::exception& e) {
            return AdicionarErro(R, Cod999, std::string(Desc999) + e.what());
          }
          if (!xml.empty() && xml.find("<ConsultarNfeServPrestadoResposta") != std::string::npos)
            texto = EnsureUtf8Declaration(RemoveXmlDeclaration(xml));
        }
        const std::string rps = IdentificacaoRemessa(remessa.front());
        TNotaFiscal* anexada = AnexarXmlNfse(FiscalNFSe().NotasFiscais().FindByRps(rps), texto);
        if (anexada)
          GravarNota(*anexada, texto);
        else
          AdicionarEvento(R, false, "", "Nota do arquivo de retorno não lida: RPS " + rps);
        primeira = false;
      }
      if (primeira && !erros) AdicionarErro(R, Cod203, Desc203);
    });
    R.Sucesso = R.Erros.Count() == 0;
  }

  void LerRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& R) override {
    auto& notas = FiscalNFSe().NotasFiscais();
    notas.Clear();
    LerResposta(R, [&](const TFiscalXmlNode& raiz) {
      LerMensagens(R, raiz);
      TFiscalXmlNode lista = raiz.FindAnyNs("ListaNfe");
      if (lista)
        LerMensagens(R, lista);
      else
        lista = raiz;
      const auto comps = lista.FindAllAnyNs("CompNfe");
      if (comps.empty()) return AdicionarErro(R, Cod203, Desc203);
      for (const auto& comp : comps) {
        TFiscalXmlNode nfe = comp.FindAnyNs("Nfe");
        TFiscalXmlNode inf = nfe ? nfe.FindAnyNs("InfNFe") : TFiscalXmlNode();
        const std::string numero = inf ? TNFSeRClass::Texto(inf, "NumeroNfe") : std::string();
        TNotaFiscal* nota = nullptr;
        try {
          nota = AnexarXmlNfse(numero.empty() ? nullptr : notas.FindByNFSe(numero), comp.OuterXml());
        } catch (const std::exception& e) {
          AdicionarEvento(R, false, "", "NFS-e " + numero + " não lida: " + e.what());
          continue;
        }
        if (nota)
          GravarXmlNfse(*nota);
        else
          AdicionarEvento(R, false, "", "NFS-e " + numero + " não lida.");
      }
    });
    R.Sucesso = R.Erros.Count() == 0;
  }
};

}  // namespace
}  // namespace nfse

NFSE_REGISTRAR_PROVEDOR(ISSBarueri, nfse::TProvedorISSBarueri)
