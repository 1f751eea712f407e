#pragma once
// The one-character codes the note, its items and its deductions store, the words the windows show
// for them, and the invoice-model values the worker sends for them.
//
// A map is an ordered list of (code, word) pairs; the windows' drop-down lists offer the words in
// this order. Both directions compare exactly (same characters and case, no trimming): an unknown
// code shows as empty text and an unknown word stores empty text.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "nfse/tipos.h"

namespace taxslip {

struct TMapaCodigos {
  std::vector<std::pair<QString, QString>> pares;  // (code, word)
  QStringList Palavras() const;
  QString Palavra(const QString& codigo) const;  // empty when no code matches (the last match wins)
  QString Codigo(const QString& palavra) const;  // empty when no word matches
};

// The map of a column of the note ("NOTA"), items ("ITENS") or deductions ("DEDUCOES"); nullptr
// when the column stores no code.
const TMapaCodigos* MapaDaColuna(const QString& tabela, const QString& coluna);
// The yes/no map ("S" "Sim", "N" "Não").
const TMapaCodigos& MapaSimNao();

// ---- codes -> invoice model values (a code outside its table leaves the default) ----
// One overload per model enumeration; the default is the value the field holds already.
nfse::TTipoRPS Valor(const QString& codigo, nfse::TTipoRPS padrao);
nfse::TOptanteSN Valor(const QString& codigo, nfse::TOptanteSN padrao);
nfse::TNaoNIF Valor(const QString& codigo, nfse::TNaoNIF padrao);
nfse::TnfseResponsavelRetencao Valor(const QString& codigo, nfse::TnfseResponsavelRetencao padrao);
nfse::TSituacaoTrib Valor(const QString& codigo, nfse::TSituacaoTrib padrao);
nfse::TStatusRPS Valor(const QString& codigo, nfse::TStatusRPS padrao);
nfse::TTipoLancamento Valor(const QString& codigo, nfse::TTipoLancamento padrao);
nfse::TTributacao Valor(const QString& codigo, nfse::TTributacao padrao);
nfse::TnfseExigibilidadeISS Valor(const QString& codigo, nfse::TnfseExigibilidadeISS padrao);
nfse::TTipoDeducao Valor(const QString& codigo, nfse::TTipoDeducao padrao);
nfse::TDeducaoPor Valor(const QString& codigo, nfse::TDeducaoPor padrao);
nfse::TnfseCondicaoPagamento Valor(const QString& codigo, nfse::TnfseCondicaoPagamento padrao);
nfse::TnfseSituacaoTributaria Valor(const QString& codigo, nfse::TnfseSituacaoTributaria padrao);
nfse::TtribISSQN Valor(const QString& codigo, nfse::TtribISSQN padrao);
nfse::TtpImunidade Valor(const QString& codigo, nfse::TtpImunidade padrao);
nfse::TtpRetISSQN Valor(const QString& codigo, nfse::TtpRetISSQN padrao);
nfse::TtpRetPisCofins Valor(const QString& codigo, nfse::TtpRetPisCofins padrao);
nfse::TUnidade Valor(const QString& codigo, nfse::TUnidade padrao);

// The special-regime code is the ordinal written as one base-36 digit ('-' is the first value).
nfse::TnfseRegimeEspecialTributacao RegimeEspecial(const QString& codigo, nfse::TnfseRegimeEspecialTributacao padrao);
// TP_TRB_FED_CST: '0'..'9' give cst00..cst09.
nfse::TCST CstFederal(const QString& codigo, nfse::TCST padrao);
// "S"/"N" flag: snSim, snNao, else the default.
nfse::TnfseSimNao SimNao(const QString& codigo, nfse::TnfseSimNao padrao);

}  // namespace taxslip
