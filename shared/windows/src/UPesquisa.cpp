#include "shared/UPesquisa.h"
#include "vx/TypedInput.h"

#include <memory>

#include "pk/SQLParse.h"
#include "pk/data/typeddate.h"
#include "shared/UDBUtils.h"
#include "shared/UViz_Master.h"
#include "vx/DBControls.h"
#include "vx/DateEdit.h"
#include "vx/MaskedEdit.h"
#include "vx/PkDataSet.h"

#include <algorithm>
#include <QLocale>

namespace shared {

namespace {

struct TOperator {
  const char* item;      // shown in CbOperador
  const char* sql;       // Operador
  const char* desc;      // OperDesc
};
// The position in CbOperador selects the row.
constexpr TOperator kOperators[] = {
    {"Igual", "=", "="},
    {"Diferente", "<>", "<>"},
    {"Maior", ">", ">"},
    {"Menor", "<", "<"},
    {"Maior ou Igual", ">=", ">="},
    {"Menor ou Igual", "<=", "<="},
    {"Começa com...", "LIKE", "Começa com"},
    {"Contém", "LIKE '%' || ", "Contém"},
    {"Intervalo", "BETWEEN", "Entre"},
    {"Nulo", "IS NULL", "é Nulo"},
    {"Não Nulo", "IS NOT NULL", "Não é Nulo"},
};
constexpr int kIntervalo = 8, kNulo = 9, kNaoNulo = 10;
constexpr int kLongestText = 32765;  // a VARCHAR parameter's characters in the single-byte character set

bool isNullOperator(const QString& op) { return op == QLatin1String("IS NULL") || op == QLatin1String("IS NOT NULL"); }

QLabel* caption(QWidget* parent, const QString& text, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->move(x, y);
  l->adjustSize();
  return l;
}

}  // namespace

TFrmPesquisa::TFrmPesquisa(TFrmViz_Master* owner, vx::TModuleInstance* module, const vx::TModuleInfo& moduleInfo)
    : TFrmBase(owner, module, moduleInfo, false, true, QString()) {
  setWindowTitle(QStringLiteral("Pesquisa Personalizada"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetWhiteLook();
  setMinimumSize(494, 388);
  setFixedSize(494, 388);

  LbTitulo = new QLabel(QStringLiteral("Pesquisa Personalizada"), this);
  QFont tf = LbTitulo->font();
  tf.setPixelSize(18);
  LbTitulo->setFont(tf);
  LbTitulo->move(8, 6);
  LbTitulo->adjustSize();
  LbSubtitulo = caption(this, QStringLiteral("Selecione o campo, informe o operador e o valor para adicionar um filtro."),
                        8, 30);

  Label1 = caption(this, QStringLiteral("Campos"), 8, 50);
  LstCampos = new QListWidget(this);
  LstCampos->setObjectName(QStringLiteral("LstCampos"));
  LstCampos->setGeometry(8, 65, 273, 141);

  Label4 = caption(this, QStringLiteral("Operador"), 287, 50);
  CbOperador = new QComboBox(this);
  CbOperador->setObjectName(QStringLiteral("CbOperador"));
  CbOperador->setGeometry(287, 65, 199, 22);
  for (const TOperator& o : kOperators) CbOperador->addItem(QString::fromUtf8(o.item));
  CbOperador->setCurrentIndex(0);

  Label5 = caption(this, QStringLiteral("Ordem"), 287, 90);
  CbOrdem = new QComboBox(this);
  CbOrdem->setObjectName(QStringLiteral("CbOrdem"));
  CbOrdem->setGeometry(287, 105, 199, 22);
  CbOrdem->addItems({QStringLiteral("Nenhuma"), QStringLiteral("Ascendente"), QStringLiteral("Descendente")});
  CbOrdem->setCurrentIndex(0);

  Label2 = caption(this, QStringLiteral("Valor"), 287, 130);
  Label2->resize(199, Label2->height());
  Label3 = caption(this, QStringLiteral("Valor Final"), 287, 170);
  Label3->hide();
  auto upperEdit = [this](const char* name, int y) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(287, y, 199, 22);
    connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
      const QString up = t.toUpper();
      if (up == t) return;
      const int pos = e->cursorPosition();
      e->setText(up);
      e->setCursorPosition(pos);
    });
    // A number typed is read when the box is left (or the filter added), as every typed value is: a
    // refusal holds the user in the box; closing the dialog throws it away unasked.
    auto typed = std::make_shared<bool>(false);
    connect(e, &QLineEdit::textEdited, e, [typed] { *typed = true; });
    vx::TypedInputOf(
        e, [typed] { return *typed; },
        [this, e, typed] {
          EValorExit(e);
          *typed = false;
        },
        [typed] { *typed = false; });
    return e;
  };
  EValor1 = upperEdit("EValor1", 145);
  EValor2 = upperEdit("EValor2", 185);
  // A field's mask (a date, a CEP, a telephone) is typed as the field's own edit takes it; a date or a
  // number is taken whole by the focus or the first click, as the field's own edit takes it.
  for (QLineEdit* e : {EValor1, EValor2}) {
    vx::TMaskedEdit::Of(e);
    vx::TypeOverWhole(e, [this, e] {
      const std::optional<vx::TFieldInfo> f = SelectedField();
      return f && vx::TypedOverField(*f, !e->inputMask().isEmpty());
    });
  }
  EValor2->hide();
  auto picker = [this](const char* name, int y) {
    auto* d = new vx::TDateEdit(QDate::currentDate(), this);
    d->setObjectName(QString::fromLatin1(name));
    d->setGeometry(287, y, 197, 22);
    d->hide();
    return d;
  };
  DpValor1 = picker("DpValor1", 145);
  DpValor2 = picker("DpValor2", 185);

  auto button = [this](const QString& text, int x) {
    auto* b = new QPushButton(text, this);
    b->setGeometry(x, 212, 75, 25);
    return b;
  };
  Adicionar = button(QStringLiteral("Adicionar"), 8);
  Remover = button(QStringLiteral("Remover"), 89);
  Limpar = button(QStringLiteral("Limpar"), 170);
  LstFiltros = new QListWidget(this);
  LstFiltros->setObjectName(QStringLiteral("LstFiltros"));
  LstFiltros->setGeometry(8, 243, 478, 137);

  connect(LstCampos, &QListWidget::currentRowChanged, this, [this] { RunCommand([this] { LstCamposClick(); }); });
  connect(CbOperador, &QComboBox::currentIndexChanged, this, [this] { RunCommand([this] { CbOperadorChange(); }); });
  connect(Adicionar, &QPushButton::clicked, this, [this] { RunCommand([this] { AdicionarClick(); }); });
  connect(Remover, &QPushButton::clicked, this, [this] { RunCommand([this] { RemoverClick(); }); });
  connect(Limpar, &QPushButton::clicked, this, [this] { RunCommand([this] { LimparClick(); }); });
}

bool TFrmPesquisa::FormCreate() {
  return CreateOrRelease([this] {
    TFrmViz_Master* list = List();
    if (!list || !list->MainDS()) throw vx::Exception(QStringLiteral("No dataset linked on data source."));
    setWindowTitle(windowTitle() + QStringLiteral(" [") + list->windowTitle() + QLatin1Char(']'));
    vx::TDataSetIntf* ds = list->MainDS();
    const QSignalBlocker block(LstCampos);
    for (int i = 0; i < ds->FieldCount(); ++i) {
      const vx::TFieldInfo f = ds->Field(i);
      if (f.FieldName().compare(QLatin1String("TF_DEL"), Qt::CaseInsensitive) == 0 || f.Origin() == QLatin1String("#0"))
        continue;
      LstCampos->addItem(f.Label());
      FLstFields << f.FieldName();
    }
    if (LstCampos->count() > 0) LstCampos->setCurrentRow(0);
    LstCamposClick();
    TFrmBase::FormCreate();
  });
}

TFrmViz_Master* TFrmPesquisa::List() const { return qobject_cast<TFrmViz_Master*>(Fdeskframe.data()); }

vx::TPkDataSet* TFrmPesquisa::Query() const {
  TFrmViz_Master* list = List();
  auto* q = list ? qobject_cast<vx::TPkDataSet*>(list->MainDS()) : nullptr;
  if (!q) throw vx::Exception(QStringLiteral("A lista desta janela não aceita filtros personalizados."));
  return q;
}

std::optional<vx::TFieldInfo> TFrmPesquisa::SelectedField() const {
  const int row = LstCampos->currentRow();
  if (row < 0 || row >= FLstFields.size() || !List() || !List()->MainDS()) return std::nullopt;
  vx::TDataSetIntf* ds = List()->MainDS();
  const int f = ds->FindField(FLstFields[row]);
  if (f < 0) return std::nullopt;
  return ds->Field(f);
}

QString TFrmPesquisa::QualifiedName(int field) const {
  const pk::data::DataSet& ds = Query()->DataSet();
  if (field < 0 || field >= ds.fieldCount()) throw vx::Exception(QStringLiteral("Campo inválido."));
  return UDBUtils::GetFieldName(ds.fields()[std::size_t(field)]);
}

void TFrmPesquisa::LstCamposClick() {
  EValor1->clear();
  EValor2->clear();
  const std::optional<vx::TFieldInfo> f = SelectedField();
  for (QLineEdit* e : {EValor1, EValor2}) {
    vx::TMaskedEdit* typing = vx::TMaskedEdit::Of(e);
    typing->SetEditMask(f ? vx::FieldEditMask(*f) : QString());
    typing->SetColumn(f ? f->FieldName() : QString(), [label = f ? f->Label() : QString()] { return label; });
  }
  const bool pickers = f && f->Kind() == vx::TFieldKind::DateTime;
  DpValor1->setVisible(pickers && !Label2->isHidden());
  DpValor2->setVisible(pickers && !Label3->isHidden());
  EValor1->setVisible(!pickers && !Label2->isHidden());
  EValor2->setVisible(!pickers && !Label3->isHidden());
}

void TFrmPesquisa::CbOperadorChange() {
  const int op = CbOperador->currentIndex();
  Label2->setText(op == kIntervalo ? QStringLiteral("Valor Inicial") : QStringLiteral("Valor"));
  Label2->setVisible(op != kNulo && op != kNaoNulo);
  Label3->setVisible(op == kIntervalo);
  LstCamposClick();
}

void TFrmPesquisa::EValorExit(QLineEdit* edit) {
  const std::optional<vx::TFieldInfo> f = SelectedField();
  if (!f || !f->IsNumeric()) return;
  const QString t = edit->text().trimmed();
  if (t.isEmpty()) {
    edit->setText(QStringLiteral("0"));
    return;
  }
  Convert(*f, t);  // refused in words naming the field
}

QVariant TFrmPesquisa::Convert(const vx::TFieldInfo& f, const QString& text) const {
  const QString t = text.trimmed();
  switch (f.Kind()) {
    case vx::TFieldKind::Date:
    case vx::TFieldKind::DateTime: {
      // A search's date, as every date typed is read: one that does not exist or that no search can
      // mean is refused naming the field.
      const pk::data::TypedDate d =
          pk::data::readTypedDate(t, f.Label(), f.Kind() == vx::TFieldKind::DateTime, pk::data::DateUse::Search);
      if (!d.value.isValid()) throw vx::Exception(d.refusal);
      return d.value;
    }
    case vx::TFieldKind::Integer:
    case vx::TFieldKind::Float: {
      // Read as every number typed is, with the column's decimals.
      const QVariant v = vx::TextToFieldValue(f, t);
      if (v.isNull()) throw vx::Exception(QStringLiteral("Informe um valor para o campo \"%1\".").arg(f.Label()));
      return v;
    }
    default:
      return text;
  }
}

QString TFrmPesquisa::FormatValue(const vx::TFieldInfo& f, const QVariant& v) const {
  switch (f.Kind()) {
    case vx::TFieldKind::String:
      return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    case vx::TFieldKind::Date:
      return QLatin1Char('\'') + v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('\'');
    case vx::TFieldKind::DateTime:
      return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char('\'');
    case vx::TFieldKind::Float:
      return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'g', 15);
    default:
      return v.toString();
  }
}

void TFrmPesquisa::AdicionarClick() {
  const int row = LstCampos->currentRow();
  if (row < 0 || row >= FLstFields.size()) throw vx::Exception(QStringLiteral("Selecione um campo para o filtro."));
  vx::TDataSetIntf* ds = List()->MainDS();
  TFiltro c;
  c.Campo = ds->FieldByName(FLstFields[row]);
  const vx::TFieldInfo f = ds->Field(c.Campo);
  const TOperator& op = kOperators[std::clamp(CbOperador->currentIndex(), 0, int(std::size(kOperators)) - 1)];
  c.Operador = QString::fromUtf8(op.sql);
  c.OperDesc = QString::fromUtf8(op.desc);
  c.DisplayText = LstCampos->item(row)->text();
  // A masked value is read as the field stores it (a postal code without its hyphen).
  auto typed = [](QLineEdit* e) { return vx::TMaskedEdit::Of(e)->Value(); };
  // A value refused leaves the focus in its box, what was typed kept.
  auto value = [&](QLineEdit* e) {
    try {
      return Convert(f, typed(e));
    } catch (...) {
      e->setFocus(Qt::OtherFocusReason);
      throw;
    }
  };
  if (EValor1->isVisibleTo(this)) c.Valor1 = value(EValor1);
  if (EValor2->isVisibleTo(this)) c.Valor2 = value(EValor2);
  for (vx::TDateEdit* d : {DpValor1, DpValor2})
    if (d->isVisibleTo(this)) d->CheckRange(f.Label());
  if (DpValor1->isVisibleTo(this)) c.Valor1 = QDateTime(DpValor1->date(), QTime(0, 0));
  if (DpValor2->isVisibleTo(this)) c.Valor2 = QDateTime(DpValor2->date(), QTime(0, 0));
  switch (CbOrdem->currentIndex()) {
    case 1:
      c.Ordem = QStringLiteral("ASC");
      c.OrdDesc = QStringLiteral("(Ascendente)");
      break;
    case 2:
      c.Ordem = QStringLiteral("DESC");
      c.OrdDesc = QStringLiteral("(Descendente)");
      break;
    default:
      break;
  }
  c.TemOrdem = CbOrdem->currentIndex() > 0;
  FFiltros << c;
  MostraFiltros();
  AplicaFiltros();
}

void TFrmPesquisa::RemoverClick() {
  const int row = LstFiltros->currentRow();
  if (row < 0 || row >= FFiltros.size()) return;
  FFiltros.removeAt(row);
  MostraFiltros();
  AplicaFiltros();
}

void TFrmPesquisa::LimparClick() {
  FFiltros.clear();
  MostraFiltros();
  AplicaFiltros();
}

void TFrmPesquisa::MostraFiltros() {
  LstFiltros->clear();
  vx::TDataSetIntf* ds = List()->MainDS();
  for (const TFiltro& c : FFiltros) {
    const vx::TFieldInfo f = ds->Field(c.Campo);
    QString line = QLatin1Char('"') + c.DisplayText + QStringLiteral("\" ") + c.OperDesc;
    // The null tests have no value to show.
    if (!isNullOperator(c.Operador)) line += QLatin1Char(' ') + FormatValue(f, c.Valor1);
    if (c.Operador == QLatin1String("BETWEEN")) line += QStringLiteral(" e ") + FormatValue(f, c.Valor2);
    if (c.TemOrdem) line += QLatin1Char(' ') + c.OrdDesc;
    LstFiltros->addItem(line);
  }
}

void TFrmPesquisa::AplicaFiltros() {
  TFrmViz_Master* list = List();
  vx::TPkDataSet* q = Query();
  FWhereText = list->Where().isEmpty() ? QString() : QStringLiteral(" WHERE ") + list->Where();
  FOrderText.clear();
  if (FFiltros.isEmpty()) {
    q->Close();
    list->GetRecordCount();
    return;
  }
  for (int i = 0; i < FFiltros.size(); ++i) {
    const TFiltro& c = FFiltros[i];
    const QString name = QualifiedName(c.Campo);
    // The server types a bare parameter after its column: "SP%" against a two-character column
    // would be refused as too long, so text goes cast to a length that holds the column and the
    // values (a number the program computes, never typed text).
    const vx::TFieldInfo field = List()->MainDS()->Field(c.Campo);
    const bool text = field.Kind() == vx::TFieldKind::String;
    const int length = std::clamp(
        int(std::max({qsizetype(field.Size()), c.Valor1.toString().size() + 1, c.Valor2.toString().size() + 1})), 1,
        kLongestText);
    auto param = [text, length](const QString& p) {
      return text ? QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(p).arg(length) : QLatin1Char(':') + p;
    };
    FWhereText += FWhereText.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    if (c.Operador == QLatin1String("BETWEEN"))
      FWhereText += QStringLiteral("(%1 BETWEEN %2 AND %3)")
                        .arg(name, param(QStringLiteral("vFI_INI%1").arg(i)), param(QStringLiteral("vFI_FIN%1").arg(i)));
    else if (isNullOperator(c.Operador))
      FWhereText += QStringLiteral("(%1 %2)").arg(name, c.Operador);
    else
      FWhereText += QStringLiteral("(%1 %2 %3)").arg(name, c.Operador, param(QStringLiteral("vFILTRO%1").arg(i)));
    if (c.TemOrdem)
      FOrderText += (FOrderText.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(", ")) + name +
                    QLatin1Char(' ') + c.Ordem;
  }
  std::string sql = q->SQL().toStdString();
  SQLParse::SetSQLWhere(sql, FWhereText.toStdString());
  SQLParse::SetSQLOrder(sql, FOrderText.toStdString());
  q->Close();
  q->SetSQL(QString::fromStdString(sql));

  // Every value is a parameter typed after its field; nothing typed becomes SQL text.
  vx::TDataSetIntf* ds = list->MainDS();
  auto typed = [](const vx::TFieldInfo& f, const QVariant& v) -> QVariant {
    switch (f.Kind()) {
      case vx::TFieldKind::Date: return v.toDateTime().date();  // a DATE column compares with a date
      case vx::TFieldKind::DateTime: return v.toDateTime();
      case vx::TFieldKind::Integer:
      case vx::TFieldKind::Float: return v.toDouble();
      default: return v.toString();
    }
  };
  for (int i = 0; i < FFiltros.size(); ++i) {
    const TFiltro& c = FFiltros[i];
    const vx::TFieldInfo f = ds->Field(c.Campo);
    if (isNullOperator(c.Operador)) continue;
    if (c.Operador == QLatin1String("BETWEEN")) {
      q->SetParam(QStringLiteral("vFI_INI%1").arg(i), typed(f, c.Valor1));
      q->SetParam(QStringLiteral("vFI_FIN%1").arg(i), typed(f, c.Valor2));
    } else if (c.Operador.startsWith(QLatin1Char('L'))) {
      q->SetParam(QStringLiteral("vFILTRO%1").arg(i), (c.Valor1.toString() + QLatin1Char('%')).left(kLongestText));
    } else {
      q->SetParam(QStringLiteral("vFILTRO%1").arg(i), typed(f, c.Valor1));
    }
  }
  for (int i = 0; i < list->Params.size(); ++i) q->SetParam(list->Params[i], list->ParamValues.value(i));
  q->Open();
  list->GetRecordCount();
}

}  // namespace shared

namespace shared {

void TFrmViz_Master::ShowFilterDialog() {
  RunCommand([this] { CreateForm<TFrmPesquisa>(this, Module, ModuleInfo); });
}

}  // namespace shared
