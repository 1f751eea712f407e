// The list windows' print command: the grid print-out hand-over to the grid printer sheetgen.
#include "shared/UViz_Master.h"

#include "shared/Funcoes.h"
#include "vx/PkDataSet.h"
#include "vx/User.h"
#include "vx/switches.h"

#include "pk/format.h"
#include "pk/ini.h"
#include "pk/process.h"
#include "pk/readfile.h"
#include "pk/writefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace shared {

namespace {
const char* kDataFile = "repvw.dat";
const char* kLayoutFile = "repvwi.dat";
const char* kPrinter = "sheetgen";
}  // namespace

namespace {
std::function<qint64()> sinceNow() {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  return [clock] { return clock->elapsed(); };
}
}  // namespace

TPrintProgress::TPrintProgress(QWidget* parent) : TPrintProgress(parent, sinceNow()) {}

TPrintProgress::TPrintProgress(QWidget* parent, std::function<qint64()> elapsed)
    : parent_(parent), elapsed_(std::move(elapsed)) {}

TPrintProgress::~TPrintProgress() = default;

bool TPrintProgress::Step(const QString& text, qint64 done, qint64 total) {
  // Asked for every few rows: the window is brought up to date ten times a second (and at the first
  // and last step of each part), and shown only once the work has taken a while (a short list
  // prints at once).
  const bool edge = done == 0 || done >= total;
  const qint64 now = elapsed_();
  if (now < kQuietMs || (dialog_ && !edge && now - shownAt_ < 100)) return !dialog_ || !dialog_->wasCanceled();
  shownAt_ = now;
  if (!dialog_) {
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setWindowTitle(QStringLiteral("Imprimir"));
    dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setRange(0, 1000);
  }
  dialog_->setLabelText(text);
  dialog_->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0);
  QCoreApplication::processEvents();
  return !dialog_->wasCanceled();
}

void TPrintProgress::Close() { dialog_.reset(); }

QString TPrintProgress::Text() const { return dialog_ ? dialog_->labelText() : QString(); }

bool ReadEveryRow(vx::TPkDataSet& list, TPrintProgress& progress) {
  const pk::data::DataSet& ds = list.DataSet();
  if (!ds.isOpen() || !ds.canFetchMore()) return true;
  constexpr int kChunk = 1000;
  int counted = -1;  // asked once the reading shows: a short list is not counted apart
  while (ds.canFetchMore()) {
    ds.fetchMore(kChunk);
    if (!ds.canFetchMore()) break;
    if (counted < 0 && progress.Due()) counted = list.RecordCount();  // counted on the server meanwhile
    const int read = ds.fetchedCount();
    const int total = std::max(counted, read);
    if (!progress.Step(QStringLiteral("Lendo os registros da lista: %1 de %2.")
                           .arg(pk::format::countText(read), pk::format::countText(total)),
                       read, total))
      return false;
  }
  return true;
}

QByteArray GridPrintData(const vx::TPkDataSet& list, QSet<QString>* worded, TPrintProgress* progress) {
  const pk::data::DataSet& ds = list.DataSet();
  // Every row the list's query gives, not only those read so far: the print-out and its total are
  // the list's, however far the user scrolled.
  ds.fetchAll();
  const std::vector<pk::data::Field>& src = ds.fields();
  const int n = int(src.size()), rows = ds.fetchedCount();
  auto step = [&](const char* text, int row) {
    if (progress && row % 500 == 0 &&
        !progress->Step(QString::fromUtf8(text).arg(pk::format::countText(row), pk::format::countText(rows)), row, rows))
      throw EAbort();
  };
  // A column the list shows through its own words ("CONCLUÍDO" for "C", "SIM" for "S") hands its
  // words over: the grid printer knows nothing of the module's texts. A text column is such a
  // column when any of its rows shows something else than it holds: the rows are looked at in
  // one pass, each column only until it shows a word.
  std::vector<bool> words(std::size_t(n), false);
  std::vector<int> undecided;
  for (int i = 0; i < n; ++i) {
    const pk::data::Field& f = src[std::size_t(i)];
    if (f.onGetText) words[std::size_t(i)] = true;
    else if (f.type == QMetaType::QString) undecided.push_back(i);
  }
  for (int row = 0; row < rows && !undecided.empty(); ++row) {
    step("Conferindo os registros da lista: %1 de %2.", row);
    std::erase_if(undecided, [&](int i) {
      const QVariant v = ds.valueAt(row, i);
      if (v.isNull()) return false;
      const QString shown = list.DisplayTextAt(row, i), held = v.toString();
      if (QStringView(shown).trimmed() == QStringView(held).trimmed()) return false;
      words[std::size_t(i)] = true;
      return true;
    });
  }
  std::vector<pk::data::Field> fields;
  for (int i = 0; i < n; ++i) {
    const pk::data::Field& f = src[std::size_t(i)];
    pk::data::Field c;
    c.name = f.name;
    c.label = f.label;
    if (words[std::size_t(i)]) {
      c.type = QMetaType::QString;
      if (worded) worded->insert(f.name);
    } else {
      c.type = f.type;
      c.size = f.size;
      c.scale = f.scale;
      c.flags = f.flags;
      c.prefixTag = f.prefixTag;
      c.money = f.money;
      c.displayFormat = f.displayFormat;
      c.editMask = f.editMask;
    }
    fields.push_back(c);
  }
  // Written as they are read: no copy of the rows is made on the way.
  pk::data::StorageWriter out(fields, rows);
  QVariantList values;
  values.reserve(n);
  for (int row = 0; row < rows; ++row) {
    step("Preparando a impressão: %1 de %2 registros.", row);
    values.clear();
    for (int i = 0; i < n; ++i)
      values << (words[std::size_t(i)] ? QVariant(list.DisplayTextAt(row, i).trimmed()) : ds.valueAt(row, i));
    out.addRow(values);
    if (out.size() > kGridPrintMaxBytes)
      throw vx::Exception(QStringLiteral("A lista tem registros demais para imprimir de uma vez: os dados passam de %1 MiB, "
                                         "o máximo que a impressão aceita. Pesquise ou filtre a lista e imprima de novo.")
                              .arg(kGridPrintMaxBytes / (1024 * 1024)));
  }
  if (progress) progress->Step(QStringLiteral("Preparando a impressão: %1 de %1 registros.").arg(pk::format::countText(rows)), rows, rows);
  return out.take();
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
  TPrintProgress progress(const_cast<TFrmViz_Master*>(this));
  return GridPrintOut(progress);
}

TGridPrintOut TFrmViz_Master::GridPrintOut(TPrintProgress& progress) const {
  TGridPrintOut p;
  vx::TModuleInterface* registry = vx::TModuleInterface::Instance();
  p.Folder = registry ? registry->ProgramFolder() : QString::fromStdString(pk::os::programDir());
  p.Company = registry && registry->Company() ? registry->Company()->Id : 0;
  p.Name = windowTitle();
  p.Model = Retrato1->isChecked() ? 0 : 1;
  // The rows are read here, on the connection of the window's own thread: all of them, those the
  // list has not shown yet too. Those it had not read before go again once the hand-over is made
  // (or given up): the print must not leave the list holding every row.
  auto* ds = qobject_cast<vx::TPkDataSet*>(FMainDS);
  if (!ds) throw vx::Exception(QStringLiteral("The grid's data set cannot be saved."));
  struct GiveBack {
    const TFrmViz_Master* window;
    vx::TPkDataSet* list;
    int read;
    ~GiveBack() { window->ReadAsBefore(*list, read); }
  } giveBack{this, ds, ds->DataSet().fetchedCount()};
  if (!ReadEveryRow(*ds, progress)) throw EAbort();
  QSet<QString> worded;
  p.Data = GridPrintData(*ds, &worded, &progress);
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

void TFrmViz_Master::ReadAsBefore(vx::TPkDataSet& list, int read) const {
  pk::data::DataSet& ds = list.DataSet();
  if (!ds.isOpen() || ds.fetchedCount() <= read || list.State() != vx::TDataSetState::dsBrowse) return;
  // The query runs again and is read as far as before, the same row current and the grid where it
  // was: the rows read only for the print are let go.
  const int recNo = list.RecNo();
  QScrollBar* bar = DBGrd->verticalScrollBar();
  const int top = bar ? bar->value() : 0;
  try {
    list.Close();
    list.Open();
    if (ds.fetchedCount() < read) ds.fetchMore(read - ds.fetchedCount());
    if (recNo > 0) list.SetRecNo(recNo);
    if (bar) bar->setValue(top);
  } catch (const std::exception&) {
    // The list stays as the new reading left it; the print-out itself is not concerned.
  }
}

void TFrmViz_Master::PrintGrid() { GridPrintOut().Run(); }

void TFrmViz_Master::BtnImprimirClick() {
  if (!FMainDS || FMainDS->IsEmpty()) {
    MessageBox(this, QStringLiteral("Não existe nenhum registro a ser impresso."), QStringLiteral("Informação"),
               TMsgIcon::Information);
    throw EAbort();
  }
  // What the hand-over read and made goes back to the system once it is done or given up.
  struct ReturnMemory {
    ~ReturnMemory() { pk::os::returnFreedMemory(); }
  } returnMemory;
  TPrintProgress progress(this);
  TGridPrintOut out = GridPrintOut(progress);
  progress.Close();
  vx::TModuleInterface* registry = vx::TModuleInterface::Instance();
  if (!registry) {
    out.Run();
    return;
  }
  // The wait window deletes itself once the registry closes it at the end of the work. The data goes
  // with the work and is let go with it.
  registry->ExecuteProcEx([out = std::move(out)]() mutable {
    out.Run();
    out = TGridPrintOut();
  }, new TFrmWaitScreen(nullptr));
}

}  // namespace shared
