// Own-layout fields read and written from name tables.
#include "nfse/kit/campos.h"

#include "nfse/ler_xml.h"

namespace nfse {

namespace {

using fiscal::TFiscalXmlNode;

void Ler(const TFiscalXmlNode& no, std::string_view nome, std::string& destino) {
  if (!nome.empty()) destino = TNFSeRClass::Texto(no, nome);
}

void LerContato(const TFiscalXmlNode& no, TIdentificacao& id, std::string& razao, TContato& contato,
                TEndereco& endereco, const TCamposPessoa& nomes) {
  Ler(no, nomes.CpfCnpj, id.CpfCnpj);
  Ler(no, nomes.InscricaoMunicipal, id.InscricaoMunicipal);
  Ler(no, nomes.InscricaoEstadual, id.InscricaoEstadual);
  Ler(no, nomes.RazaoSocial, razao);
  Ler(no, nomes.Telefone, contato.Telefone);
  Ler(no, nomes.Email, contato.Email);
  LerEndereco(no, endereco, nomes.Endereco);
}

}  // namespace

void LerEndereco(const TFiscalXmlNode& no, TEndereco& e, const TCamposEndereco& nomes) {
  Ler(no, nomes.Endereco, e.Endereco);
  Ler(no, nomes.Numero, e.Numero);
  Ler(no, nomes.Complemento, e.Complemento);
  Ler(no, nomes.Bairro, e.Bairro);
  Ler(no, nomes.CodigoMunicipio, e.CodigoMunicipio);
  Ler(no, nomes.xMunicipio, e.xMunicipio);
  Ler(no, nomes.UF, e.UF);
  Ler(no, nomes.CEP, e.CEP);
}

void LerPessoa(const TFiscalXmlNode& no, TDadosPrestador& p, const TCamposPessoa& nomes) {
  LerContato(no, p.IdentificacaoPrestador, p.RazaoSocial, p.Contato, p.Endereco, nomes);
  Ler(no, nomes.NomeFantasia, p.NomeFantasia);
}

void LerPessoa(const TFiscalXmlNode& no, TDadosTomador& t, const TCamposPessoa& nomes) {
  LerContato(no, t.IdentificacaoTomador, t.RazaoSocial, t.Contato, t.Endereco, nomes);
  Ler(no, nomes.NomeFantasia, t.NomeFantasia);
}

void LerPessoa(const TFiscalXmlNode& no, TDadosIntermediario& i, const TCamposPessoa& nomes) {
  LerContato(no, i.Identificacao, i.RazaoSocial, i.Contato, i.Endereco, nomes);
}

void LerTextos(const TFiscalXmlNode& no, std::initializer_list<TCampoTexto> campos) {
  for (const auto& c : campos) Ler(no, c.Nome, *c.Destino);
}

void LerDecimais(const TFiscalXmlNode& no, std::initializer_list<TCampoDecimal> campos, fiscal::TFiscalTipoCampo tipo) {
  for (const auto& c : campos) *c.Destino = TNFSeRClass::ObterFilho(no, c.Nome, tipo).AsFloat();
}

void EscreverCampos(fiscal::TFiscalXmlWriter& w, TFiscalXmlNode& pai, std::initializer_list<TCampoEscrito> campos,
                    std::string_view id, std::string_view prefixo) {
  for (const auto& c : campos) {
    const std::string nome = prefixo.empty() ? std::string(c.Nome) : std::string(prefixo) + ":" + std::string(c.Nome);
    if (TFiscalXmlNode no = w.AdicionarNo(c.Tipo, id, nome, c.Min, c.Max, c.Ocorrencia, c.Valor, c.Descricao))
      pai.AppendChild(no);
  }
}

}  // namespace nfse
