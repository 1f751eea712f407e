#include "reports/UGrafico.h"

#include "pk/data/connection.h"
#include "pk/data/dataset.h"
#include "pk/format.h"
#include "pk/ReportFiles.h"
#include "vx/resources.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHash>
#include <QLocale>
#include <QtMath>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolButton>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

namespace reports {

const quint32 RandColors[12] = {10774084, 3448307, 3433715, 11114318, 7029036, 6585118,
                                854451,   6210290, 10401630, 7303023, 9300467, 11776947};

QColor ColorFromTColor(quint32 value) { return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

// ---- the chart dialog ----

TFrmGrafico::TFrmGrafico(QWidget* owner, vx::TModuleInstance* module, const QString& fileName)
    : TFrmRelatorio(owner, module, fileName) {
  setObjectName(QStringLiteral("FrmGrafico"));
  Button1->setText(QStringLiteral("&Exibir"));
}

void TFrmGrafico::Execute() {
  SetFilters();
  // For a chart the launcher writes the values and starts nothing; the preview reads them.
  if (Report()->ReportType() == UReport::rtChart || Report()->ReportType() == UReport::rtNone) Report()->Execute();
  // Without filters this dialog goes at once: the preview then belongs to the dialog's owner.
  QWidget* owner = QtdFiltros == 0 ? static_cast<QWidget*>(Fdeskframe.data()) : this;
  auto* preview = new TFrmGraficoPreview(owner, Module, FileName());
  const QString title = Title();
  preview->setWindowTitle(QStringLiteral("Gráfico - ") + title);
  preview->Chart1->setTitle(title);
  preview->LbNome->setText(title);
  preview->FitHeading();
  if (preview->FormCreate()) FLastPreview = preview;
}

// ---- the preview ----

namespace {

constexpr int kHeadingLeft = 46;   // right of the icon
constexpr int kButtonsWidth = 190;  // "Imprimir" and "Fechar", from the right edge

bool isNumericType(QMetaType::Type t) {
  switch (t) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
      return true;
    default:
      return false;
  }
}
bool isTemporalType(QMetaType::Type t) {
  return t == QMetaType::QDate || t == QMetaType::QTime || t == QMetaType::QDateTime;
}

QDate dateOf(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy")); }
QTime timeOf(const QString& text) {
  QTime t = QTime::fromString(text.trimmed(), QStringLiteral("hh:mm:ss"));
  return t.isValid() ? t : QTime::fromString(text.trimmed(), QStringLiteral("hh:mm"));
}

}  // namespace

TFrmGraficoPreview::TFrmGraficoPreview(QWidget* owner, vx::TModuleInstance* module, const QString& fileName)
    : shared::TFrmBase(owner, module, module ? module->ModuleInfo() : vx::TModuleInfo(), true, true, QString()),
      FFileName(fileName) {
  setObjectName(QStringLiteral("FrmGraficoPreview"));
  SetWhiteLook();
  setMinimumSize(500, 350);
  resize(640, 420);
  LbNome = new QLabel(QStringLiteral("Gráfico"), this);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(13);
  f.setBold(true);
  LbNome->setFont(f);
  // Dark on the light title picture, so the title reads.
  LbNome->setStyleSheet(QStringLiteral("color: #1b3a63;"));
  auto button = [this](const QString& caption, const char* icon) {
    auto* b = new QToolButton(this);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("QToolButton { color: #1b3a63; } QToolButton:hover { background: rgba(255,255,255,90); }"));
    try {
      vx::TModuleInterface* reg = Module ? Module->ModuleInterface() : nullptr;
      b->setIcon(QIcon(vx::resources::LoadPicture(reg ? reg->HImgDLL : nullptr, QString::fromLatin1(icon))));
    } catch (const std::exception&) {
    }
    b->resize(89, 30);
    return b;
  };
  SpeedButton1 = button(QStringLiteral("&Imprimir"), "BTN_IMPRIMIR");
  SpeedButton3 = button(QStringLiteral("&Fechar"), "BTN_SAIR_24");
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunCommand([this] { Print(); }); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { close(); });
  Chart1 = new QChart;
  Chart1->setAnimationOptions(QChart::NoAnimation);
  QFont tf(QStringLiteral("Tahoma"));
  tf.setBold(true);
  tf.setPointSize(11);
  Chart1->setTitleFont(tf);
  Chart1->setTitleBrush(Qt::black);
  Chart1->setDropShadowEnabled(false);
  Chart1->legend()->setAlignment(Qt::AlignRight);
  // Numbers on the chart (the value axis, the bars' values) as the program writes them: 1.234,50.
  Chart1->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
  Chart1->setLocalizeNumbers(true);
  ChartView = new QChartView(Chart1, this);
  ChartView->setRenderHint(QPainter::Antialiasing);
  ChartView->setRubberBand(QChartView::NoRubberBand);
  connect(Chart1, &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
    for (QAbstractSeries* s : Chart1->series())
      if (auto* pie = qobject_cast<QPieSeries*>(s)) FitPie(pie, plot);
  });
}

namespace {

// Where the chart library puts a slice's label outside the pie: at the end of an arm out of the
// slice's middle, its text running right of it on the right half and left of it on the left half,
// standing on the arm's end.
QRectF PieLabelRect(const QPointF& centre, qreal radius, qreal arm, qreal middle, const QSizeF& text) {
  const qreal angle = qDegreesToRadians(middle);  // 0 at the top, clockwise
  const qreal reach = radius * (1 + arm);
  const QPointF end = centre + QPointF(std::sin(angle) * reach, -std::cos(angle) * reach);
  const int degrees = int(middle) % 360;
  return QRectF(degrees < 180 ? end.x() : end.x() - text.width(), end.y() - text.height(), text.width(), text.height());
}

bool CrossesCircle(const QRectF& r, const QPointF& centre, qreal radius) {
  const qreal x = std::clamp(centre.x(), r.left(), r.right()), y = std::clamp(centre.y(), r.top(), r.bottom());
  return std::hypot(x - centre.x(), y - centre.y()) < radius;
}

}  // namespace

// A pie's labels beside it, each whole inside the plot, clear of the pie and of each other: the pie
// is as large as that leaves room for (from the chart's own 0.7 of the plot down to half of that), and
// a label above or below it stands on a longer arm, so it does not run over the pie.
void TFrmGraficoPreview::FitPie(QPieSeries* pie, const QRectF& plot) {
  if (plot.isEmpty() || pie->slices().isEmpty()) return;
  const qreal side = std::min(plot.width(), plot.height());
  const QPointF centre = plot.center();
  struct Label {
    QSizeF size;
    qreal middle;
  };
  std::vector<Label> labels;
  for (QPieSlice* slice : pie->slices()) {
    const QFontMetricsF metrics(slice->labelFont());
    // The text's box as the library sizes it: the text with a margin around it.
    labels.push_back({QSizeF(metrics.horizontalAdvance(slice->label()) + 8, metrics.height() + 4),
                      slice->startAngle() + slice->angleSpan() / 2});
  }
  std::vector<qreal> arms(labels.size(), 0.15);
  qreal radius = 0.7 * side / 2;
  for (; radius >= 0.35 * side / 2; radius -= 1) {
    std::vector<QRectF> rects;
    bool fits = true;
    for (std::size_t i = 0; i < labels.size() && fits; ++i) {
      qreal arm = 0.15;
      QRectF r = PieLabelRect(centre, radius, arm, labels[i].middle, labels[i].size);
      while (CrossesCircle(r, centre, radius + 2) && arm < 1.5) {
        arm += 0.05;
        r = PieLabelRect(centre, radius, arm, labels[i].middle, labels[i].size);
      }
      arms[i] = arm;
      fits = plot.contains(r) && !CrossesCircle(r, centre, radius + 2);
      for (const QRectF& other : rects) fits = fits && !other.intersects(r);
      rects.push_back(r);
    }
    if (fits) break;
  }
  radius = std::max(radius, 0.35 * side / 2);  // none fits: the smallest pie one still reads
  const QList<QPieSlice*> slices = pie->slices();
  for (qsizetype i = 0; i < slices.size(); ++i) {
    slices[i]->setLabelPosition(QPieSlice::LabelOutside);
    slices[i]->setLabelColor(Qt::black);
    slices[i]->setLabelArmLengthFactor(arms[std::size_t(i)]);
  }
  pie->setPieSize(2 * radius / side);
}

TFrmGraficoPreview::~TFrmGraficoPreview() {
  // The chart's series read nothing from the data sets; the data sets go after the chart.
  delete ChartView;
  ChartView = nullptr;
  FDataSets.clear();
}

bool TFrmGraficoPreview::FormCreate() {
  bool empty = false;
  const bool ok = CreateOrRelease([this, &empty] {
    FTitle = LoadDecoration("BMP_BARRA_TOP");
    LoadSQL();
    LoadFilters();
    if (reportfiles::TReportDefinition(DefinitionPath()).DataSetCount() > 0) OpenQueries();
    else empty = true;
  });
  if (!ok) return false;
  if (empty) {
    shared::MessageBox(this, QStringLiteral("Nenhuma query foi criada para o relatório."), QStringLiteral("Erro"),
                       shared::TMsgIcon::Error);
    deleteLater();
    return false;
  }
  return shared::TFrmBase::FormCreate();
}

QString TFrmGraficoPreview::DefinitionPath() const {
  return Module->ModuleInterface()->ProgramFolder() + QStringLiteral("/Reports/") + FFileName + QStringLiteral(".zqd");
}

void TFrmGraficoPreview::LoadSQL() {
  vx::TModuleInterface* reg = Module->ModuleInterface();
  const reportfiles::TReportDefinition def(DefinitionPath());
  const int count = def.DataSetCount();
  FDataSets.clear();
  FSeries.assign(std::size_t(count), TSerie());
  FPoints.assign(std::size_t(count), {});
  for (int n = 1; n <= count; ++n) {
    const reportfiles::TDataSetDef d = def.DataSet(n);
    if (!d.Executed) {
      FDataSets.emplace_back();
      continue;
    }
    auto ds = std::make_unique<pk::data::DataSet>(reg->DBConnection());
    // The whole statement: a long one continues in SQL1, SQL2, ... (reading SQL alone would cut it).
    ds->setSql(d.SQL);
    ds->setQueriesOnly(true);  // a chart only reads
    TSerie& s = FSeries[std::size_t(n - 1)];
    s.DataSet = ds.get();
    s.Descricao = d.SerieDescricao;
    s.Tipo = quint8(d.SerieTipo);
    s.Estilo = quint8(d.SerieEstilo);
    s.Preenchimento = quint8(d.SeriePreenchimento);
    s.Cor = d.SerieCor;
    FDataSets.push_back(std::move(ds));
  }
  FView3D = std::none_of(FSeries.begin(), FSeries.end(), [](const TSerie& s) { return s.DataSet && s.Tipo == 2; });
}

void TFrmGraficoPreview::LoadFilters() {
  const reportfiles::TReportDefinition def(DefinitionPath());
  // The values the chart dialog handed on through the launcher, used for this one preview.
  reportfiles::TFilterValues values(reportfiles::FilterValuesPathFor(def.Path()));
  const int count = def.FilterCount();
  FFilters.assign(std::size_t(count), TFilter());
  for (int n = 1; n <= count; ++n) {
    const reportfiles::TFilterDef d = def.Filter(n);
    const reportfiles::TFilterValue v = values.Value(n);
    TFilter& f = FFilters[std::size_t(n - 1)];
    f.Ranged = d.RunnerRanged();
    f.Used = v.Used;
    using K = reportfiles::TFilterKind;
    if (d.Kind == K::Unknown) continue;
    f.Name = d.Name;
    f.Field = d.FieldName;
    switch (d.Kind) {
      case K::Inteiro:
        f.DataType = 0;
        f.ValueStart = v.ValorIni.trimmed().toLongLong();
        f.ValueEnd = v.ValorFin.trimmed().toLongLong();
        break;
      case K::Decimal:
        f.DataType = 1;
        // As the launcher wrote them (and printjob reads them).
        f.ValueStart = pk::format::textToFloat(v.ValorIni, nullptr);
        f.ValueEnd = pk::format::textToFloat(v.ValorFin, nullptr);
        break;
      case K::Data:
        f.DataType = 2;
        f.ValueStart = QDateTime(dateOf(v.ValorIni), QTime(0, 0));
        f.ValueEnd = QDateTime(dateOf(v.ValorFin), QTime(0, 0));
        break;
      case K::Hora:
        f.DataType = 3;
        f.ValueStart = QDateTime(QDate(1899, 12, 30), timeOf(v.ValorIni));
        f.ValueEnd = QDateTime(QDate(1899, 12, 30), timeOf(v.ValorFin));
        break;
      case K::CheckList:
        f.DataType = 8;
        f.ValueStart = v.ValorIni;
        break;
      case K::String:
        f.DataType = d.IsLookup() ? 5 : 4;
        if (f.Field.trimmed().isEmpty())
          throw std::runtime_error("A propriedade \"Nome do Campo\" do filtro está em branco.");
        f.ValueStart = v.ValorIni;
        break;
      default:
        break;
    }
  }
  values.ResetUsed(count);
  if (count > 0) values.Save();
}

QString TFrmGraficoPreview::MainSQL() const { return FDataSets.empty() || !FDataSets[0] ? QString() : FDataSets[0]->sql(); }

void TFrmGraficoPreview::OpenQueries() {
  if (FDataSets.empty() || !FDataSets[0]) throw std::runtime_error("A query principal não foi executada.");
  pk::data::DataSet& main = *FDataSets[0];
  for (std::size_t i = 1; i < FDataSets.size(); ++i)
    if (FDataSets[i]) FDataSets[i]->setMaster(&main);

  QString sql = main.sql();
  for (const TFilter& f : FFilters) {
    if (!f.Used || f.Name.isEmpty()) continue;
    QStringList params;
    pk::data::toPositional(sql, &params);
    auto has = [&params](const QString& name) {
      return std::any_of(params.begin(), params.end(), [&](const QString& p) { return p.compare(name, Qt::CaseInsensitive) == 0; });
    };
    QString N = f.Name;
    N.replace(u'.', u'_');
    auto typed = [&f](const QVariant& v) { return reportfiles::FilterParamValue(v, f.DataType); };
    if (has(f.Name)) {
      main.setParam(N, typed(f.ValueStart));
      continue;
    }
    if (f.DataType <= 3 && f.Field.trimmed().isEmpty()) {
      if (!has(N))
        throw std::runtime_error(
            QStringLiteral("O filtro \"%1\" não tem coluna nem parâmetro na consulta do gráfico.").arg(f.Name).toStdString());
      main.setParam(N, typed(f.ValueStart));
      continue;
    }
    // A lookup key that reads as a number is compared as one.
    QVariant start = f.ValueStart;
    if (f.DataType == 5) {
      bool isInt = false;
      const qint64 key = start.toString().trimmed().toLongLong(&isInt);
      if (isInt) start = key;
    }
    const reportfiles::TFilterCondition c = reportfiles::FilterCondition(f.Field, f.Name, f.DataType, f.Ranged, start, f.ValueEnd);
    if (c.Condition.isEmpty()) continue;
    for (const auto& [name, value] : c.Params) main.setParam(name, value);
    sql = reportfiles::AddFilterCondition(sql, c.Condition);
  }
  main.setSql(sql);

  main.close();
  try {
    // All of it read at once, in a transaction that is never committed.
    const pk::data::UncommittedTransaction readOnly(main.database());
    main.open();
    for (std::size_t i = 0; i < FDataSets.size(); ++i)
      if (FDataSets[i]) {
        if (!FDataSets[i]->isOpen()) FDataSets[i]->open();
        FDataSets[i]->fetchAll();
      }
  } catch (const pk::data::DataError& e) {
    // The engine's own words say what it refused; the user is told whose statement it was.
    if (e.engineCode() == 0) throw;
    throw std::runtime_error(QStringLiteral("A instrução do relatório \"%1\" foi recusada pelo banco de dados:\n\n%2")
                                 .arg(DefinitionPath(), QString::fromUtf8(e.what()).trimmed())
                                 .toStdString());
  }
  for (std::size_t i = 0; i < FDataSets.size(); ++i)
    if (FDataSets[i]) AfterOpen(int(i));
  Rebuild();
}

void TFrmGraficoPreview::AfterOpen(int index) {
  pk::data::DataSet& ds = *FDataSets[std::size_t(index)];
  const reportfiles::TReportDefinition def(DefinitionPath());
  const reportfiles::TDataSetDef d = def.DataSet(index + 1);
  for (pk::data::Field& f : ds.fields()) {
    for (const auto& [field, format] : d.DisplayFormats)
      if (field.compare(f.name, Qt::CaseInsensitive) == 0 && (isNumericType(f.type) || isTemporalType(f.type)))
        f.displayFormat = format;
    for (const auto& [field, mask] : d.EditMasks)
      if (field.compare(f.name, Qt::CaseInsensitive) == 0) f.editMask = mask;
  }
  FillChart(index);
}

void TFrmGraficoPreview::FillChart(int index) {
  const TSerie& s = FSeries[std::size_t(index)];
  QList<Point>& points = FPoints[std::size_t(index)];
  points.clear();
  pk::data::DataSet& ds = *FDataSets[std::size_t(index)];
  if (ds.fieldCount() < 2 || !isNumericType(ds.fields()[1].type)) return;
  const int rows = ds.fetchedCount();
  int colour = 0;
  for (int k = 0; k < rows; ++k) {
    // Horizontal bars list from the bottom up, so the first row ends on top.
    const int row = s.Tipo == 1 ? rows - 1 - k : k;
    Point p;
    p.label = ds.displayTextAt(row, 0);
    p.value = ds.valueAt(row, 1).toDouble();
    p.color = ColorFromTColor(s.Preenchimento != 0 ? s.Cor : RandColors[colour++ % 12]);
    points << p;
  }
}

QList<TFrmGraficoPreview::Point> TFrmGraficoPreview::Points(int serie) const { return FPoints.at(std::size_t(serie)); }

void TFrmGraficoPreview::Rebuild() {
  Chart1->removeAllSeries();
  for (QAbstractAxis* a : Chart1->axes()) {
    Chart1->removeAxis(a);
    delete a;
  }
  bool hasPie = false;
  // Every row is a point of its own: two rows of one label are two bars, not one bar holding the
  // later value. The category axis wants distinct names, so a label's n-th repeat within a series is
  // the label with n zero-width spaces, which read the same. Bars and lines of several series share
  // the categories, in the order they first come.
  std::vector<QStringList> keys(FSeries.size());
  QStringList categories;
  std::vector<int> bars[2];  // vertical, horizontal
  for (std::size_t i = 0; i < FSeries.size(); ++i) {
    const TSerie& s = FSeries[i];
    if (!s.DataSet || s.Tipo > 3) continue;
    if (s.Tipo != 3) {
      QHash<QString, int> repeats;
      for (const Point& p : FPoints[i]) {
        keys[i] << p.label + QString(repeats[p.label]++, QChar(0x200B));
        if (!categories.contains(keys[i].last())) categories << keys[i].last();
      }
    }
    if (s.Tipo <= 1) bars[s.Tipo].push_back(int(i));
  }
  const bool horizontal = !bars[1].empty();
  auto* categoryAxis = new QBarCategoryAxis;
  categoryAxis->append(categories);
  categoryAxis->setGridLineVisible(false);
  auto* valueAxis = new QValueAxis;
  valueAxis->setLineVisible(false);
  // The values along the bottom (horizontal bars) are numbered; up the left only their grid shows.
  valueAxis->setLabelsVisible(horizontal);
  valueAxis->setLabelFormat(QStringLiteral("%.2f"));
  valueAxis->setGridLineVisible(true);
  // The range holds every value: a negative one (the change given back) has its bar and label too.
  double maxValue = 0, minValue = 0;
  bool axes = false;

  auto valuesOf = [&](int i) {
    QList<qreal> values(categories.size(), 0);
    for (qsizetype k = 0; k < FPoints[std::size_t(i)].size(); ++k) {
      const Point& p = FPoints[std::size_t(i)][k];
      values[categories.indexOf(keys[std::size_t(i)][k])] = p.value;
      maxValue = std::max(maxValue, p.value);
      minValue = std::min(minValue, p.value);
    }
    return values;
  };
  auto barBrush = [](const TSerie& s, const QColor& c) {
    // Shape 1 is a rectangle with a gradient; the library draws the other shapes as rectangles.
    if (s.Estilo != 1) return QBrush(c);
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, c.lighter(150));
    g.setColorAt(1, c.darker(120));
    return QBrush(g);
  };
  for (int orientation = 0; orientation < 2; ++orientation) {
    const std::vector<int>& list = bars[orientation];
    if (list.empty()) continue;
    axes = true;
    QAbstractBarSeries* series = nullptr;
    if (list.size() == 1 && FSeries[std::size_t(list[0])].Preenchimento == 0) {
      // One colour per point: a set per point, stacked so each bar keeps its full width.
      const int i = list[0];
      series = orientation == 0 ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                : static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries);
      for (qsizetype k = 0; k < FPoints[std::size_t(i)].size(); ++k) {
        const Point& p = FPoints[std::size_t(i)][k];
        auto* set = new QBarSet(p.label);
        QList<qreal> values(categories.size(), 0);
        values[categories.indexOf(keys[std::size_t(i)][k])] = p.value;
        maxValue = std::max(maxValue, p.value);
        minValue = std::min(minValue, p.value);
        set->append(values);
        set->setBrush(barBrush(FSeries[std::size_t(i)], p.color));
        set->setPen(QPen(Qt::black, 1));
        set->setLabelColor(Qt::black);  // on the chart's white, beyond the bar
        series->append(set);
      }
      series->setName(FSeries[std::size_t(i)].Descricao);
    } else {
      series = orientation == 0 ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
      int k = 0;
      for (int i : list) {
        const TSerie& s = FSeries[std::size_t(i)];
        auto* set = new QBarSet(s.Descricao);
        set->append(valuesOf(i));
        set->setBrush(barBrush(s, ColorFromTColor(s.Preenchimento != 0 ? s.Cor : RandColors[k++ % 12])));
        set->setPen(QPen(Qt::black, 1));
        set->setLabelColor(Qt::black);  // on the chart's white, beyond the bar
        series->append(set);
      }
    }
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    // Beyond the bar's end: a short bar (the change beside the day's takings) is narrower than
    // its value.
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    for (int i : list) FSeries[std::size_t(i)].Serie = series;
    Chart1->addSeries(series);
  }
  for (std::size_t i = 0; i < FSeries.size(); ++i) {
    TSerie& s = FSeries[i];
    if (!s.DataSet) continue;
    if (s.Tipo == 2) {
      axes = true;
      auto* line = new QLineSeries;
      line->setName(s.Descricao);
      for (qsizetype k = 0; k < FPoints[i].size(); ++k) {
        const Point& p = FPoints[i][k];
        line->append(categories.indexOf(keys[i][k]), p.value);
        maxValue = std::max(maxValue, p.value);
        minValue = std::min(minValue, p.value);
      }
      QPen pen(ColorFromTColor(s.Preenchimento != 0 ? s.Cor : RandColors[i % 12]), 3);
      line->setPen(pen);
      line->setPointsVisible(true);
      line->setMarkerSize(6);
      for (int k = 0; k < FPoints[i].size(); ++k)
        line->setPointConfiguration(k, QXYSeries::PointConfiguration::Color, FPoints[i][k].color);
      line->setPointLabelsVisible(true);
      line->setPointLabelsFormat(QStringLiteral("@yPoint"));
      line->setPointLabelsClipping(false);
      s.Serie = line;
      Chart1->addSeries(line);
      for (QLegendMarker* m : Chart1->legend()->markers(line)) m->setVisible(false);
    } else if (s.Tipo == 3) {
      auto* pie = new QPieSeries;
      pie->setName(s.Descricao);
      double total = 0;
      for (const Point& p : FPoints[i]) total += p.value;
      for (const Point& p : FPoints[i]) {
        QPieSlice* slice = pie->append(p.label, p.value);
        slice->setBrush(p.color);
        slice->setPen(QPen(Qt::black, 1));
        slice->setLabelVisible(true);
        slice->setLabel(QStringLiteral("%1 %2%")
                            .arg(p.label, pk::format::formatFloat(QStringLiteral("0.0"), total > 0 ? p.value * 100 / total : 0)));
      }
      s.Serie = pie;
      Chart1->addSeries(pie);
      // The legend names the slices; their labels beside the pie give the share.
      const QList<QLegendMarker*> markers = Chart1->legend()->markers(pie);
      for (qsizetype k = 0; k < markers.size() && k < FPoints[i].size(); ++k) markers[k]->setLabel(FPoints[i][k].label);
      hasPie = true;
    }
  }
  if (axes) {
    // Values along the bottom for horizontal bars, up the left otherwise; only their grid shows.
    Chart1->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    Chart1->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // Room past the end of every bar for its value, on either side of zero: a part of the whole
    // span, so a short bar below zero has it as well as the longest one.
    const double span = maxValue - minValue;
    const double room = span > 0 ? span * 0.18 : 1;
    valueAxis->setRange(minValue < 0 ? minValue - room : 0, maxValue > 0 ? maxValue + room : (minValue < 0 ? 0 : 1));
    if (horizontal) valueAxis->applyNiceNumbers();  // numbered at round values
    for (QAbstractSeries* s : Chart1->series()) {
      if (s->type() == QAbstractSeries::SeriesTypePie) continue;
      s->attachAxis(categoryAxis);
      s->attachAxis(valueAxis);
    }
  } else {
    delete categoryAxis;
    delete valueAxis;
  }
  const int shown = int(std::count_if(FSeries.begin(), FSeries.end(), [](const TSerie& s) { return s.DataSet != nullptr; }));
  Chart1->legend()->setReverseMarkers(horizontal && shown == 1);
  // Below a pie, whose labels take the room beside it; beside bars and lines.
  Chart1->legend()->setAlignment(hasPie ? Qt::AlignBottom : Qt::AlignRight);
  Chart1->legend()->setVisible(true);
}

void TFrmGraficoPreview::Print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  QPrintPreviewDialog dialog(&printer, this);
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
    QPainter painter(p);
    const QRect page = p->pageLayout().paintRectPixels(p->resolution());
    PaintPage(painter, page.translated(-page.topLeft()));
  });
  dialog.exec();
}

void TFrmGraficoPreview::PaintPage(QPainter& painter, const QRectF& page) {
  // The chart fills the page (not proportional), laid out for the page's shape as wide as it is shown:
  // the window's picture stretched to the page drew a pie as an oval and its text squeezed.
  const QRectF shown = Chart1->geometry();
  if (page.isEmpty() || shown.isEmpty()) return;
  Chart1->setGeometry(QRectF(shown.topLeft(), QSizeF(shown.width(), shown.width() * page.height() / page.width())));
  if (QGraphicsLayout* layout = Chart1->layout()) layout->activate();
  ChartView->scene()->render(&painter, page, Chart1->geometry(), Qt::IgnoreAspectRatio);
  Chart1->setGeometry(shown);
  if (QGraphicsLayout* layout = Chart1->layout()) layout->activate();
}

void TFrmGraficoPreview::FitHeading() {
  // The heading whole, left of the buttons: the window is never narrower than that.
  const int needed = kHeadingLeft + LbNome->fontMetrics().horizontalAdvance(LbNome->text()) + 8 + kButtonsWidth;
  setMinimumWidth(std::max(500, needed));
  if (width() < minimumWidth()) resize(minimumWidth(), height());
}

void TFrmGraficoPreview::resizeEvent(QResizeEvent* e) {
  shared::TFrmBase::resizeEvent(e);
  LbNome->setGeometry(kHeadingLeft, 0, width() - kHeadingLeft - kButtonsWidth, 30);
  SpeedButton1->move(width() - 186, 0);
  SpeedButton3->move(width() - 93, 0);
  ChartView->setGeometry(0, 32, width(), height() - 32);
}

void TFrmGraficoPreview::paintEvent(QPaintEvent* e) {
  shared::TFrmBase::paintEvent(e);
  QPainter p(this);
  const QRect bar(0, 0, width(), 30);
  if (!FTitle.isNull()) p.drawPixmap(bar, FTitle);
  else p.fillRect(bar, QColor(0x3b, 0x6e, 0xa5));
  const QIcon icon = Module && Module->ModuleInterface()
                         ? vx::resources::LoadIcon(Module->ModuleInterface()->HIcoDLL, QStringLiteral("ICO16_Reports"), 24)
                         : QIcon();
  if (!icon.isNull()) icon.paint(&p, QRect(12, 3, 24, 24));
}

}  // namespace reports
