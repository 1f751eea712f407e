#pragma once
// Charts: the chart dialog TFrmGrafico (the report filter dialog whose first button, "&Exibir",
// opens the preview instead of a runner) and the chart preview TFrmGraficoPreview.
//
// The dialog hands its values on as the report launcher does for every report: into the filter-
// value file beside the definition (Reports/<name>.rfv), where the preview reads them and marks
// them used (Used = 0), as the report runner does. The preview runs each executed data set of the
// definition on the system's connection (further data sets as details of the first), adds the
// used filters to the first statement's WHERE clause with every value a bound parameter, and
// draws one series per data set: vertical bars, horizontal bars, line or pie, from the first
// column (labels) and the second (values).
//
// The chart library draws bars as plain or gradient-filled rectangles and in two dimensions: the
// pyramid, inverted pyramid, cylinder, arrow and inverted arrow shapes of a definition are drawn as
// plain rectangles, and no chart is drawn in 3D.
#include "reports/URelatorio.h"

#include <QColor>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>

#include <memory>
#include <vector>

class QToolButton;

namespace pk::data {
class DataSet;
}

namespace reports {

class TFrmGraficoPreview;

class TFrmGrafico : public TFrmRelatorio {
  Q_OBJECT
 public:
  TFrmGrafico(QWidget* owner, vx::TModuleInstance* module, const QString& fileName);
  // Writes the values and opens a preview (owned by this dialog; several may be open).
  void Execute() override;
  // The last preview opened, while it is open.
  TFrmGraficoPreview* LastPreview() const { return FLastPreview; }

 private:
  QPointer<TFrmGraficoPreview> FLastPreview;
};

// The point colours of a series without a colour of its own, in order, then again from the first.
extern const quint32 RandColors[12];
// A colour value of the definitions (red in the low byte, then green, then blue).
QColor ColorFromTColor(quint32 value);

struct TSerie {
  QAbstractSeries* Serie = nullptr;
  pk::data::DataSet* DataSet = nullptr;
  QString Descricao;
  quint8 Tipo = 0;           // 0 vertical bars, 1 horizontal bars, 2 line, 3 pie
  quint8 Estilo = 0;         // bar shape
  quint8 Preenchimento = 0;  // 0: a colour per point; else the whole series in Cor
  quint32 Cor = 10774084;
};

struct TFilter {
  QString Name;
  QString Field;
  QVariant ValueStart;
  QVariant ValueEnd;
  quint8 DataType = 0;  // 0 integer, 1 decimal, 2 date, 3 time, 4 text or choice, 5 lookup, 8 check list
  bool Used = false;
  bool Ranged = true;
};

class TFrmGraficoPreview : public shared::TFrmBase {
  Q_OBJECT
 public:
  // `fileName`: the chart's internal name.
  TFrmGraficoPreview(QWidget* owner, vx::TModuleInstance* module, const QString& fileName);
  ~TFrmGraficoPreview() override;
  // Reads the definition and the values, runs the statements and draws; false (released) after
  // an error, which is shown.
  bool FormCreate() override;

  QLabel* LbNome;
  QToolButton* SpeedButton1;  // "&Imprimir"
  QToolButton* SpeedButton3;  // "&Fechar"
  QChart* Chart1;
  QChartView* ChartView;

  const std::vector<TSerie>& Series() const { return FSeries; }
  const std::vector<TFilter>& Filters() const { return FFilters; }
  // The first data set's statement as it was run (with its filter conditions).
  QString MainSQL() const;
  // Every point of a series, as drawn: label, value and colour.
  struct Point {
    QString label;
    double value = 0;
    QColor color;
  };
  QList<Point> Points(int serie) const;
  // Whether the chart would be drawn in three dimensions (never drawn so: see above).
  bool View3D() const { return FView3D; }

  void Print();
  // Draws the chart over the whole of `page` (a printed page's paint rectangle), laid out again in the
  // page's shape: its text and a pie keep their proportions.
  void PaintPage(QPainter& painter, const QRectF& page);
  // Widens the window, when needed, so that the heading (LbNome) shows whole beside the buttons.
  void FitHeading();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // The chart's definition file in the program folder's Reports/.
  QString DefinitionPath() const;
  void LoadSQL();
  void LoadFilters();
  void OpenQueries();
  void SetSerieProps(int index);
  void AfterOpen(int index);
  void FillChart(int index);
  void Rebuild();
  // Sizes a pie and its labels' arms to the plot (plotAreaChanged).
  void FitPie(QPieSeries* pie, const QRectF& plot);

  QString FFileName;
  std::vector<std::unique_ptr<pk::data::DataSet>> FDataSets;
  std::vector<TSerie> FSeries;
  std::vector<TFilter> FFilters;
  std::vector<QList<Point>> FPoints;
  bool FView3D = false;
  QPixmap FTitle;
};

}  // namespace reports
