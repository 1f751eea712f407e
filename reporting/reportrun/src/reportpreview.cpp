#include "pk/reportpreview.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include "pk/process.h"
#include "pk/report/report.h"
#include "pk/reportrun.h"

namespace pk::reportrun {

namespace {
// Pages go to the printer as pictures; past this resolution they only grow, not sharpen.
constexpr int kPrintDpi = 300;
}  // namespace

PreviewWindow::PreviewWindow(QByteArray pdf, const QString& title, const QString& filePath, QWidget* parent)
    : QDialog(parent), pdf_(std::move(pdf)), file_(filePath), title_(title) {
  setObjectName(QStringLiteral("FrmVisualizacao"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* buffer = new QBuffer(&pdf_, this);
  buffer->open(QIODevice::ReadOnly);
  doc_ = new QPdfDocument(this);
  doc_->load(buffer);
  if (title_.isEmpty()) title_ = doc_->metaData(QPdfDocument::MetaDataField::Title).toString();
  setWindowTitle(QStringLiteral("Visualização - %1 (%2 página(s))")
                     .arg(title_.isEmpty() ? QFileInfo(filePath).fileName() : title_, QString::number(pageCount())));

  auto* view = new QPdfView(this);
  view_ = view;
  view->setObjectName(QStringLiteral("paginas"));
  view->setDocument(doc_);
  view->setPageMode(QPdfView::PageMode::MultiPage);
  view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  // The page's width fits a width that never changes: a page nearly as high as the view would
  // otherwise bring the scroll bar, narrow the page, lose the bar and widen it again, for ever.
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* printButton = new QPushButton(QStringLiteral("Imprimir..."), this);
  printButton->setObjectName(QStringLiteral("btnImprimir"));
  connect(printButton, &QPushButton::clicked, this, [this] { print(); });
  auto* saveButton = new QPushButton(QStringLiteral("Salvar como..."), this);
  saveButton->setObjectName(QStringLiteral("btnSalvar"));
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  auto* closeButton = new QPushButton(QStringLiteral("Fechar"), this);
  closeButton->setObjectName(QStringLiteral("btnFechar"));
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  // Where the file is: the preview folder is emptied at the next print, so this says to save it.
  // A line of its own under the buttons, wrapped at the window's width, so it is read whole and a
  // long path never widens the window; the pages take the rest.
  where_ = new QLabel(this);
  where_->setObjectName(QStringLiteral("lbArquivo"));
  where_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  where_->setWordWrap(true);
  where_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  if (!file_.isEmpty()) {
    where_->setText(QStringLiteral("Arquivo: %1 (a próxima impressão o substitui; \"Salvar como...\" guarda uma cópia)")
                        .arg(QDir::cleanPath(file_)));
    where_->setToolTip(where_->text());
  } else {
    where_->hide();
  }

  auto* bar = new QHBoxLayout;
  bar->addWidget(printButton);
  bar->addWidget(saveButton);
  bar->addStretch(1);
  bar->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(bar);
  layout->addWidget(where_);
  layout->addWidget(view, 1);

  QSize size(900, 1000);
  if (QScreen* s = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect avail = s->availableGeometry();
    size = size.boundedTo(QSize(avail.width() * 9 / 10, avail.height() * 9 / 10));
    resize(size);
    move(avail.center() - rect().center());
  } else {
    resize(size);
  }
}

PreviewWindow::~PreviewWindow() {
  // The pages are drawn in a thread of the view's: the view (which waits for it) goes before the
  // document it draws from, not after it as the window's children would.
  delete view_;
}

PreviewWindow* PreviewWindow::fromFile(const QString& filePath, const QString& title, QWidget* parent) {
  QFile f(filePath);
  if (!f.open(QIODevice::ReadOnly))
    throw pk::report::ReportError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(filePath, f.errorString()));
  return new PreviewWindow(f.readAll(), title, filePath, parent);
}

int PreviewWindow::pageCount() const { return doc_->status() == QPdfDocument::Status::Ready ? doc_->pageCount() : 0; }

void PreviewWindow::fail(const QString& message) { showMessage(QMessageBox::Warning, QStringLiteral("Aviso"), message); }

void showDocument(const QString& path) {
  if (headless()) {
    // Nobody could look at a window: the file's place still gets said.
    showMessage(QMessageBox::Information, QStringLiteral("Informação"), QStringLiteral("Arquivo gravado em %1.").arg(path));
    return;
  }
  if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
    // The "Gerando o Relatório" window has done its part: the preview takes its place.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (dynamic_cast<RunWindow*>(top)) top->hide();
    try {
      std::unique_ptr<PreviewWindow> w(PreviewWindow::fromFile(path, QString()));
      w->exec();
    } catch (const std::exception& e) {
      showMessage(QMessageBox::Critical, QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
    return;
  }
  if (!pk::os::openDocument(path.toStdString()))
    showMessage(QMessageBox::Information, QStringLiteral("Informação"),
                QStringLiteral("Arquivo gravado em %1 (nenhum programa para abri-lo foi encontrado).").arg(path));
}

bool PreviewWindow::printTo(QPrinter& printer) {
  if (pageCount() == 0) {
    fail(QStringLiteral("O documento não tem páginas para imprimir."));
    return false;
  }
  printer.setDocName(title_.isEmpty() ? QFileInfo(file_).fileName() : title_);
  QPainter painter;
  if (!painter.begin(&printer)) {
    fail(QStringLiteral("Não foi possível iniciar a impressão."));
    return false;
  }
  const int dpi = std::min(printer.resolution(), kPrintDpi);
  for (int i = 0; i < pageCount(); ++i) {
    if (i > 0 && !printer.newPage()) {
      painter.end();
      fail(QStringLiteral("A impressão foi interrompida na página %1.").arg(i + 1));
      return false;
    }
    const QSizeF points = doc_->pagePointSize(i);
    const QImage image = doc_->render(i, (points * dpi / 72.0).toSize());
    // The page fills the printable area, its proportions kept.
    const QRect area = painter.viewport();
    QSizeF fit = points.scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(area.x(), area.y()), fit), image);
  }
  painter.end();
  return true;
}

bool PreviewWindow::saveAs(const QString& target) {
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(pdf_) != pdf_.size() || !out.commit()) {
    fail(QStringLiteral("Não foi possível salvar o arquivo %1: %2").arg(target, out.errorString()));
    return false;
  }
  return true;
}

void PreviewWindow::print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Imprimir"));
  if (dialog.exec() != QDialog::Accepted) return;
  printTo(printer);
}

void PreviewWindow::save() {
  QString name = title_.isEmpty() ? QFileInfo(file_).completeBaseName() : title_;
  name.replace(u'/', u'-');
  QFileDialog d(this, QStringLiteral("Salvar como"), QDir::home().filePath(name + QStringLiteral(".pdf")),
                QStringLiteral("Documento PDF (*.pdf)"));
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setDefaultSuffix(QStringLiteral("pdf"));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  saveAs(d.selectedFiles().first());
}

}  // namespace pk::reportrun
