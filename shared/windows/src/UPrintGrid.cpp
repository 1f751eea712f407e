// The list windows' print command: the grid print-out hand-over to the grid printer sheetgen.
#include "shared/UViz_Master.h"

#include "shared/Funcoes.h"
#include "vx/PkDataSet.h"
#include "vx/User.h"
#include "vx/switches.h"

#include "pk/ini.h"
#include "pk/process.h"
#include "pk/readfile.h"
#include "pk/writefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QProgressDialog>

#include <memory>

namespace shared {

namespace {
const char* kDataFile = "repvw.dat";
const char* kLayoutFile = "repvwi.dat";
const char* kPrinter = "sheetgen";
}  // namespace

bool ReadEveryRow(vx::TPkDataSet& list, QWidget* parent) {
  const pk::data::DataSet& ds = list.DataSet();
  if (!ds.isOpen() || !ds.canFetchMore()) return true;
  // A long list says how far the reading got, and lets the user give up; a short one reads at once.
  constexpr int kChunk = 1000;
  constexpr int kQuietMs = 400;
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QProgressDialog> progress;
  int total = -1;
  const QLocale br(QLocale::Portuguese, QLocale::Brazil);
  while (ds.canFetchMore()) {
    ds.fetchMore(kChunk);
    if (!progress && ds.canFetchMore() && clock.elapsed() >= kQuietMs) {
      total = list.RecordCount();  // counted on the server while rows are still to be read
      progress = std::make_unique<QProgressDialog>(parent);
      progress->setWindowTitle(QStringLiteral("Imprimir"));
      progress->setCancelButtonText(QStringLiteral("Cancelar"));
      progress->setWindowModality(Qt::WindowModal);
      progress->setMinimumDuration(0);
      progress->setAutoReset(false);
      progress->setAutoClose(false);
    }
    if (progress) {
      const int read = ds.fetchedCount();
      total = std::max(total, read);
      progress->setMaximum(total);
      progress->setValue(read);
      progress->setLabelText(QStringLiteral("Lendo os registros da lista: %1 de %2.")
                                 .arg(br.toString(read), br.toString(total)));
      QCoreApplication::processEvents();
      if (progress->wasCanceled()) return false;
    }
  }
  return true;
}

QByteArray GridPrintData(const vx::TPkDataSet& list, QSet<QString>* worded) {
  const pk::data::DataSet& ds = list.DataSet();
  // Every row the list's query gives, not only those read so far: the print-out and its total are
  // the list's, however far the user scrolled.
  ds.fetchAll();
  const std::vector<pk::data::Field>& src = ds.fields();
  const int n = int(src.size()), rows = ds.fetchedCount();
  // A column the list shows through its own words ("CONCLUÍDO" for "C", "SIM" for "S") hands its
  // words over: the grid printer knows nothing of the module's texts.
  std::vector<bool> words(std::size_t(n), false);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const pk::data::Field& f = src[std::size_t(i)];
    bool w = bool(f.onGetText);
    if (!w && f.type == QMetaType::QString)
      for (int row = 0; row < rows && !w; ++row) {
        const QVariant v = ds.valueAt(row, i);
        w = !v.isNull() && list.DisplayTextAt(row, i).trimmed() != v.toString().trimmed();
      }
    words[std::size_t(i)] = w;
    any = any || w;
    if (w && worded) worded->insert(f.name);
  }
  if (!any) return ds.saveToBytes();
  std::vector<pk::data::Field> fields;
  for (int i = 0; i < n; ++i) {
    const pk::data::Field& f = src[std::size_t(i)];
    pk::data::Field c;
    c.name = f.name;
    c.label = f.label;
    if (words[std::size_t(i)]) {
      c.type = QMetaType::QString;
    } else {
      c.type = f.type;
      c.size = f.size;
      c.scale = f.scale;
      c.money = f.money;
      c.displayFormat = f.displayFormat;
      c.editMask = f.editMask;
    }
    fields.push_back(c);
  }
  pk::data::DataSet copy;
  copy.createTable(fields);
  for (int row = 0; row < rows; ++row) {
    copy.append();
    for (int i = 0; i < n; ++i)
      copy.setValue(i, words[std::size_t(i)] ? QVariant(list.DisplayTextAt(row, i).trimmed()) : ds.valueAt(row, i));
    copy.post();
  }
  return copy.saveToBytes();
}

int GridColumnChars(const QFont& font, int pixels) {
  const QFontMetrics fm(font);
  QString text;
  do {
    text += QLatin1Char('A');
  } while (fm.horizontalAdvance(text) <= pixels && text.size() < 50);
  return int(text.size());
}

void TGridPrintOut::WriteLayout(const QString& path) const {
  pk::IniFile ini;
  ini.writeString("INFORMATION", "Name", Name.toStdString());
  ini.writeInteger("INFORMATION", "Model", Model);
  ini.writeInteger("INFORMATION", "Count", Columns.size());
  for (int i = 0; i < Columns.size(); ++i) {
    const TGridPrintColumn& c = Columns[i];
    const std::string sec = QStringLiteral("FIELD_%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
    ini.writeString(sec, "FieldName", c.FieldName.toStdString());
    ini.writeString(sec, "DisplayLabel", c.DisplayLabel.toStdString());
    if (c.HasDisplayFormat) ini.writeString(sec, "DisplayFormat", c.DisplayFormat.toStdString());
    else ini.writeInteger(sec, "DisplayWidth", c.DisplayWidth);
    if (!c.EditMask.isEmpty()) ini.writeString(sec, "EditMask", c.EditMask.toStdString());
    ini.writeBool(sec, "Visible", c.Visible);
  }
  ini.saveAs(path.toStdString());
}

void TGridPrintOut::Run() const {
  const QString data = Folder + QLatin1Char('/') + QLatin1String(kDataFile);
  const QString layout = Folder + QLatin1Char('/') + QLatin1String(kLayoutFile);
  QFile::remove(data);
  QFile::remove(layout);
  // Replaced whole: a link standing in the program folder is replaced, never written through.
  if (const int error = pk::replaceFile(QFile::encodeName(data).toStdString(),
                                        std::string_view(Data.constData(), std::size_t(Data.size()))))
    throw vx::Exception(QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
                            .arg(QDir::toNativeSeparators(data), QString::fromStdString(pk::fileErrorText(error))));
  WriteLayout(layout);
  Funcoes::OpenExec((Folder + QLatin1Char('/') + QLatin1String(kPrinter)).toStdString(),
                    {vx::switches::kSheetgen, std::to_string(Company)});
}

TGridPrintOut TFrmViz_Master::GridPrintOut() const {
  TGridPrintOut p;
  vx::TModuleInterface* registry = vx::TModuleInterface::Instance();
  p.Folder = registry ? registry->ProgramFolder() : QString::fromStdString(pk::os::programDir());
  p.Company = registry && registry->Company() ? registry->Company()->Id : 0;
  p.Name = windowTitle();
  p.Model = Retrato1->isChecked() ? 0 : 1;
  // The rows are read here, on the connection of the window's own thread: all of them, those the
  // list has not shown yet too.
  auto* ds = qobject_cast<vx::TPkDataSet*>(FMainDS);
  if (!ds) throw vx::Exception(QStringLiteral("The grid's data set cannot be saved."));
  if (!ReadEveryRow(*ds, const_cast<TFrmViz_Master*>(this))) throw EAbort();
  QSet<QString> worded;
  p.Data = GridPrintData(*ds, &worded);
  for (int i = 0; i < DBGrd->ColumnCount(); ++i) {
    const vx::TColumn& col = DBGrd->Column(i);
    TGridPrintColumn c;
    c.FieldName = col.FieldName;
    c.DisplayLabel = GetColumnTitle(i);  // the plain caption, without the sort mark
    c.Visible = col.Visible;
    const int f = FMainDS->FindField(col.FieldName);
    if (f < 0) throw vx::Exception(QStringLiteral("Field '%1' not found").arg(col.FieldName));
    const vx::TFieldInfo field = FMainDS->Field(f);
    // Dates, times and numbers print by their format; the other fields (and those the list shows
    // through its own words, handed over as text) by the column's width.
    const bool timeField = field.Data().type == QMetaType::QTime;
    const bool words = worded.contains(field.FieldName());
    c.HasDisplayFormat = (field.IsNumeric() || field.IsDate() || timeField) && !words;
    if (c.HasDisplayFormat) c.DisplayFormat = field.DisplayFormat();
    else c.DisplayWidth = GridColumnChars(DBGrd->font(), col.Width);
    if (!words) c.EditMask = field.EditMask();
    p.Columns << c;
  }
  return p;
}

void TFrmViz_Master::PrintGrid() { GridPrintOut().Run(); }

void TFrmViz_Master::BtnImprimirClick() {
  if (!FMainDS || FMainDS->IsEmpty()) {
    MessageBox(this, QStringLiteral("Não existe nenhum registro a ser impresso."), QStringLiteral("Informação"),
               TMsgIcon::Information);
    throw EAbort();
  }
  const TGridPrintOut out = GridPrintOut();
  vx::TModuleInterface* registry = vx::TModuleInterface::Instance();
  if (!registry) {
    out.Run();
    return;
  }
  // The wait window deletes itself once the registry closes it at the end of the work.
  registry->ExecuteProcEx([out] { out.Run(); }, new TFrmWaitScreen(nullptr));
}

}  // namespace shared
