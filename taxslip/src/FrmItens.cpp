#include "FrmItens.h"
#include "vx/TypedInput.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Campos.h"
#include "Codigos.h"
#include "DM1.h"
#include "FrmPesquisa.h"
#include "vx/PkDataSet.h"

namespace taxslip {

using pk::Money;

TFrmItens::TFrmItens(TDM1& dm, const QString& pastaPrograma, const QString& operacao, QWidget* parent)
    : QDialog(parent), FDM(dm), FPasta(pastaPrograma), FOperacao(operacao) {
  setWindowTitle(QStringLiteral("Itens da Nota"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  vx::TPkDataSet* it = dm.Itens();
  auto* v = new QVBoxLayout(this);
  FPaginas = new QTabWidget(this);
  v->addWidget(FPaginas);

  auto pagina = [this](const QString& titulo) {
    auto* w = new QWidget(FPaginas);
    auto* g = new QGridLayout(w);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    FPaginas->addTab(w, titulo);
    return std::make_pair(w, g);
  };
  int linha = 0, coluna = 0;
  auto adicionar = [&](QWidget* pag, QGridLayout* g, const QString& rotulo, TCampo* c, QWidget* extra = nullptr) {
    FCampos.insert(c->Campo(), c);
    c->SetRotulo(rotulo);
    g->addWidget(new QLabel(rotulo, pag), linha, coluna * 2);
    if (extra) {
      auto* h = new QHBoxLayout();
      h->addWidget(c->Widget(), 1);
      h->addWidget(extra);
      g->addLayout(h, linha, coluna * 2 + 1);
    } else {
      g->addWidget(c->Widget(), linha, coluna * 2 + 1);
    }
    if (++coluna == 2) {
      coluna = 0;
      ++linha;
    }
  };
  auto edit = [&](QWidget* p, const char* c) { return new TEditCampo(it, QLatin1String(c), p); };
  auto combo = [&](QWidget* p, const char* c) {
    const TMapaCodigos* m = MapaDaColuna(QStringLiteral("ITENS"), QLatin1String(c));
    return new TComboCampo(it, QLatin1String(c), m ? m->Palavras() : QStringList(), p);
  };

  auto [dados, gd] = pagina(QStringLiteral("Dados"));
  linha = coluna = 0;
  FBtnProduto = new QToolButton(dados);
  FBtnProduto->setText(QStringLiteral("..."));
  auto* produto = edit(dados, "CD_PRD");
  produto->SetMaiusculas(true);
  adicionar(dados, gd, QStringLiteral("Produto/Serviço:"), produto, FBtnProduto);
  connect(FBtnProduto, &QToolButton::clicked, this, [this] { PesquisarProduto(); });
  adicionar(dados, gd, QStringLiteral("Descrição Serviço:"), edit(dados, "DS_SRV"));
  adicionar(dados, gd, QStringLiteral("Unidade:"), edit(dados, "TP_UNI"));
  adicionar(dados, gd, QStringLiteral("Tipo Unidade do Serviço:"), combo(dados, "TP_UNI_SRV"));
  adicionar(dados, gd, QStringLiteral("Quantidade:"), edit(dados, "NR_QTD"));
  adicionar(dados, gd, QStringLiteral("Valor Unitário:"), edit(dados, "NR_VLR_UNI"));
  adicionar(dados, gd, QStringLiteral("Valor Total:"), edit(dados, "NR_VLR_TOT"));
  adicionar(dados, gd, QStringLiteral("Código Serviço:"), edit(dados, "CD_SRV"));
  adicionar(dados, gd, QStringLiteral("Código Serviço LC:"), edit(dados, "CD_SRV_LCS"));
  adicionar(dados, gd, QStringLiteral("Item Lista Serviço:"), edit(dados, "CD_ITM_LST_SRV"));
  adicionar(dados, gd, QStringLiteral("Código CNAE:"), edit(dados, "CD_CNA"));
  adicionar(dados, gd, QStringLiteral("Trib. Municipio Prestador:"), combo(dados, "TF_TRB_MUN_PRE"));
  adicionar(dados, gd, QStringLiteral("Cód. Municipio Prestação Serviço:"), edit(dados, "CD_MUN_PRE"));
  adicionar(dados, gd, QStringLiteral("Cód. Situação Tributária:"), edit(dados, "CD_SIT_TBA"));
  adicionar(dados, gd, QStringLiteral("Tributável:"), combo(dados, "TF_TRB"));
  gd->setRowStretch(linha + 1, 1);

  auto [valores, gv] = pagina(QStringLiteral("Valores"));
  linha = coluna = 0;
  const std::pair<const char*, const char*> camposValores[] = {
      {"Aliquota Redução:", "NR_ALQ_RED"},          {"Valor Redução:", "NR_VLR_RED"},
      {"Desconto Incondicionado:", "NR_VLR_DSC_INC"}, {"Desconto Condicionado:", "NR_VLR_DSC_CND"},
      {"Base de Cálculo:", "NR_VLR_BSE_CLC"},       {"Alíquota ISS:", "NR_ALQ_ISS"},
      {"Valor ISS:", "NR_VLR_ISS"},                 {"Valor ISS Retido:", "NR_VLR_ISS_RET"},
      {"Alíquota ISS ST:", "NR_ALQ_ISS_SUB"},       {"Valor ISS ST:", "NR_VLR_ISS_SUB"},
      {"Base de Cálculo CSLL:", "NR_BSE_CSL"},      {"Alíquota Retenção CSLL:", "NR_ALQ_RET_CSL"},
      {"Valor CSLL:", "NR_VLR_CSL"},                {"Base de Cálculo PIS:", "NR_BSE_PIS"},
      {"Alíquota Retenção PIS:", "NR_ALQ_RET_PIS"}, {"Valor PIS:", "NR_VLR_PIS"},
      {"Base de Cálculo Cofins:", "NR_BSE_COF"},    {"Alíquota Retenção Cofins:", "NR_ALQ_RET_COF"},
      {"Valor Cofins:", "NR_VLR_COF"},              {"Base de Cálculo INSS:", "NR_BSE_INS"},
      {"Alíquota Retenção INSS:", "NR_ALQ_RET_INS"}, {"Valor INSS:", "NR_VLR_INS"},
      {"Base de Cálculo IRRF:", "NR_BSE_IRF"},      {"Alíquota Retenção IRRF:", "NR_ALQ_RET_IRF"},
      {"Valor IRRF:", "NR_VLR_IRF"},                {"Quantidade Diária:", "NR_QTD_DIA"},
      {"Valor Taxa Turismo:", "NR_VLR_TAX_TUR"}};
  for (const auto& [r, c] : camposValores) adicionar(valores, gv, QString::fromUtf8(r), edit(valores, c));
  gv->setRowStretch(linha + 1, 1);

  auto [parceiro, gp] = pagina(QStringLiteral("Profissional Parceiro"));
  FPaginaParceiro = parceiro;
  linha = coluna = 0;
  adicionar(parceiro, gp, QStringLiteral("CPF/CNPJ:"), edit(parceiro, "NR_CPF_PRO_PAR"));
  adicionar(parceiro, gp, QStringLiteral("Inscrição Municipal:"), edit(parceiro, "NR_INS_MUN_PRO_PAR"));
  adicionar(parceiro, gp, QStringLiteral("Razão Social:"), edit(parceiro, "NM_RAZ_PRO_PAR"));
  adicionar(parceiro, gp, QStringLiteral("Percentual do Parceiro:"), edit(parceiro, "NR_PCT_PRO_PAR"));
  gp->setRowStretch(linha + 1, 1);

  auto [deducao, gded] = pagina(QStringLiteral("Dedução"));
  linha = coluna = 0;
  adicionar(deducao, gded, QStringLiteral("Valor Dedução:"), edit(deducao, "NR_VLR_DED"));
  adicionar(deducao, gded, QStringLiteral("Justificativa Dedução:"), edit(deducao, "TX_JST_DED"));
  gded->setRowStretch(linha + 1, 1);

  auto* botoes = new QHBoxLayout();
  botoes->addStretch();
  FBtnGravar = new QPushButton(QStringLiteral("Gravar"), this);
  FBtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
  botoes->addWidget(FBtnGravar);
  botoes->addWidget(FBtnFechar);
  v->addLayout(botoes);
  connect(FBtnGravar, &QPushButton::clicked, this, [this] { BtnGravarClick(); });
  connect(FBtnFechar, &QPushButton::clicked, this, [this] { close(); });

  // Opening.
  const bool notaAberta = dm.NotaAberta();
  if (operacao == QLatin1String("I") && notaAberta) {
    it->Append();
  } else if (operacao == QLatin1String("A") && notaAberta && it->RecNo() > 0) {
    it->Edit();
  } else {
    // An issued or cancelled note's items are only looked at.
    SetReadOnly();
  }
  auto liberar = [&](const char* coluna, const char* flag) {
    if (TCampo* c = FCampos.value(QLatin1String(coluna))) c->Widget()->setEnabled(dm.Provedor(QLatin1String(flag)) && !FReadOnly);
  };
  liberar("CD_SRV", "TF_COD_SRV_ITM");
  liberar("CD_SRV_LCS", "TF_COD_SRV_LCS_ITM");
  liberar("TF_TRB_MUN_PRE", "TF_TRB_MUN_PRE");
  liberar("TF_TRB", "TF_TRB");
  liberar("CD_SIT_TBA", "TF_COD_SIT_TBA");
  liberar("CD_MUN_PRE", "TF_COD_MUN_PRE_ITM");
  const int idx = FPaginas->indexOf(FPaginaParceiro);
  FPaginas->setTabVisible(idx, dm.Provedor(QStringLiteral("TF_PRO_PAR")));
  FPaginaParceiro->setEnabled(!FReadOnly);
  if (dm.ValoresDaOrigem() && !FReadOnly) {
    FBtnProduto->setEnabled(false);
    for (const char* c : {"CD_PRD", "NR_QTD", "NR_VLR_UNI", "NR_VLR_TOT", "NR_VLR_BSE_CLC", "NR_VLR_ISS",
                          "NR_VLR_ISS_SUB", "NR_VLR_CSL", "NR_VLR_COF", "NR_VLR_PIS", "NR_VLR_INS", "NR_VLR_IRF"})
      if (TCampo* campo = FCampos.value(QLatin1String(c))) campo->Widget()->setEnabled(false);
  }
  adjustSize();
  setFixedSize(sizeHint());
}

void TFrmItens::SetReadOnly() {
  FReadOnly = true;
  for (TCampo* c : FCampos) c->SetSomenteLeitura(true);
  FBtnProduto->setEnabled(false);
  FBtnGravar->setEnabled(false);
}

bool TFrmItens::ConfirmarDigitacao() {
  // What is typed reaches the item, the focused field first: a value refused is told once, shown on its
  // page with the focus in it, to be put right.
  return vx::TakeTyped(this);
}

QString TFrmItens::Verificar() const {
  const pk::data::DataSet& it = FDM.FDQItens();
  auto txt = [&](const char* c) { return it.value(QLatin1String(c)).toString().trimmed(); };
  auto din = [&](const char* c) { return TDM1::Dinheiro(it, QLatin1String(c)); };
  if (it.value("CD_PRD").toInt() == 0) return QStringLiteral("Serviço do Cadastro de Produtos não foi informado.");
  if (txt("DS_SRV").isEmpty()) return QStringLiteral("Descrição do Serviço não foi informado.");
  if (txt("TP_UNI").isEmpty()) return QStringLiteral("Unidade não foi informado.");
  if (txt("TP_UNI_SRV").isEmpty()) return QStringLiteral("Tipo Unidade Serviço não foi informado.");
  if (it.value("NR_QTD").toDouble() <= 0) return QStringLiteral("Quantidade inválida.");
  if (it.value("NR_VLR_UNI").toDouble() <= 0) return QStringLiteral("Valor Unitário inválido.");
  if (din("NR_VLR_TOT") <= Money()) return QStringLiteral("Valor Total inválido.");
  const bool vazio = txt("NR_CPF_PRO_PAR").isEmpty() && txt("NR_INS_MUN_PRO_PAR").isEmpty() &&
                     txt("NM_RAZ_PRO_PAR").isEmpty() && it.value("NR_PCT_PRO_PAR").toDouble() == 0;
  const bool cheio = !txt("NR_CPF_PRO_PAR").isEmpty() && !txt("NR_INS_MUN_PRO_PAR").isEmpty() &&
                     !txt("NM_RAZ_PRO_PAR").isEmpty() && it.value("NR_PCT_PRO_PAR").toDouble() != 0;
  if (!vazio && !cheio) return QStringLiteral("Dados do Profissional Parceiro incompletos.");
  if (din("NR_VLR_DED") != Money() && txt("TX_JST_DED").isEmpty())
    return QStringLiteral("Informe a justificativa da dedução.");
  return {};
}

void TFrmItens::BtnGravarClick() {
  if (FReadOnly || !FBtnGravar->isEnabled()) return;
  if (!ConfirmarDigitacao()) return;
  const QString erro = Verificar();
  if (!erro.isEmpty()) {
    QMessageBox::critical(this, QStringLiteral("Erro"), erro);
    return;
  }
  if (QMessageBox::question(this, QStringLiteral("Confirmação"), QStringLiteral("Confirma os dados?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return;
  try {
    FDM.Itens()->Post();
  } catch (const std::exception& e) {
    QMessageBox::critical(this, QStringLiteral("Erro ao Gravar"), QString::fromUtf8(e.what()));
    return;
  }
  FDM.AvisarNota();
  FClose = true;
  accept();
}

bool TFrmItens::PodeFechar() {
  if (FClose) return true;
  // What is typed and not stored (a value refused among it) is asked about as a change, never handed
  // over first: closing is no reason to hear of a refusal.
  const auto st = FDM.FDQItens().state();
  const bool editando = st == pk::data::State::Edit || st == pk::data::State::Insert;
  if (editando && (vx::HoldsTyped(this) || FDM.Itens()->Modified()) &&
      QMessageBox::question(this, QStringLiteral("Confirmação"), QStringLiteral("Você tem certeza que deseja Fechar?"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return false;
  vx::DropTyped(this);
  if (editando) FDM.Itens()->Cancel();
  return true;
}

void TFrmItens::closeEvent(QCloseEvent* e) {
  if (PodeFechar()) e->accept();
  else e->ignore();
}

void TFrmItens::reject() {
  if (PodeFechar()) {
    FClose = true;
    QDialog::reject();
  }
}

void TFrmItens::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (e->key() == Qt::Key_F12) {
    if (FBtnGravar->isVisible() && FBtnGravar->isEnabled()) BtnGravarClick();
    return;
  }
  // Another page waits for a value refused on this one.
  if ((e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) && !ctrl && !vx::TakeFocusedTyped(this)) return;
  if ((e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) && !ctrl && FPaginas->count() > 1) {
    const int passo = e->key() == Qt::Key_PageUp ? -1 : 1;
    int i = FPaginas->currentIndex();
    for (int n = 0; n < FPaginas->count(); ++n) {
      i = (i + passo + FPaginas->count()) % FPaginas->count();
      if (FPaginas->isTabVisible(i)) break;
    }
    FPaginas->setCurrentIndex(i);
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFrmItens::PesquisarProduto() {
  TFrmgoodseek busca(FDM, FPasta, this);
  if (busca.exec() != QDialog::Accepted) return;
  const int cod = busca.Valor(QStringLiteral("CD_PRD")).toInt();
  if (cod == 0) {
    QMessageBox::critical(this, QStringLiteral("Erro"),
                          QStringLiteral("Não foi encontrado o produto para seleção. Entre em contato com o suporte."),
                          QMessageBox::Yes | QMessageBox::No);
    return;
  }
  FDM.Itens()->SetValueOf(QStringLiteral("CD_PRD"), cod);
  Q_EMIT FDM.Itens()->DataChanged();
}

}  // namespace taxslip
