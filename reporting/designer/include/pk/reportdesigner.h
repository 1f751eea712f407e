#pragma once
// The report template designer: a modal window over one template file (FORMAT.md). The pages and
// their bands are drawn to scale with their objects; objects are selected, moved and resized with
// the mouse or the arrow keys on a grid, and edited in the property panel (text or expression with
// the data sets' fields and the report variables to pick from, font, alignment, frame, display
// format, visibility). Objects and bands are added and deleted, a data band is bound to a data set,
// every change can be undone and redone, the preview lays the template out through the engine with
// the caller's data, and saving writes the file whole (pk::report::saveTemplateFile).
//
// Every change is checked with the engine's own loader before it is taken, so the window never holds
// (nor writes) a template the engine would refuse; expressions are only ever the engine's.
#include <functional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QPair>
#include <QPointF>
#include <QString>

#include "pk/report/datasource.h"
#include "pk/report/report.h"
#include "pk/report/template.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;
class QAction;
class QPlainTextEdit;
class QMenu;

namespace pk::designer {

class Canvas;

// What the designer is given besides the file: the data sets (definition order, the first one is the
// main one; not owned) and what a report needs for the preview (variables, functions, the sources).
struct DesignerData {
  std::vector<std::pair<QString, pk::report::DataSource*>> sources;
  std::function<void(pk::report::Report&)> setUp;  // empty: only the sources are bound
};

// Where something is in the template: page, band within the page, object within the band
// (object -1: the band itself; band -1: nothing).
struct Ref {
  int page = -1, band = -1, object = -1;
  bool isNone() const { return band < 0; }
  bool isBand() const { return band >= 0 && object < 0; }
  bool isObject() const { return band >= 0 && object >= 0; }
  bool operator==(const Ref&) const = default;
};

class DesignerWindow : public QDialog {
 public:
  // Reads the template. A file the engine cannot read throws pk::report::ReportError with a message
  // that names it: no window is made, so nothing can ever be written over it.
  DesignerWindow(QString templatePath, DesignerData data, QWidget* parent = nullptr);
  ~DesignerWindow() override;

  const pk::report::TemplateNode& document() const;
  const QString& templatePath() const { return path_; }
  bool isModified() const;

  Ref selection() const { return sel_; }
  void select(Ref ref);
  // The selected node (object or band); nullptr when nothing is selected.
  const pk::report::TemplateNode* selectedNode() const;

  // Takes a changed copy of the document as one step that can be undone. The change is refused
  // (false, after saying why) when the engine would not load the result. `newSelection` (when given)
  // is selected afterwards.
  bool change(const std::function<void(pk::report::TemplateNode&)>& edit, const Ref* newSelection = nullptr);
  // Edits the selected node.
  bool changeSelected(const std::function<void(pk::report::TemplateNode&)>& edit);

  // Adds an object of `element` (Memo, Line, Rect, Picture, QRCode) to the selected band (or the
  // band of the selected object; else the page's first data band) and selects it.
  bool addObject(const QString& element, const QString& text = {});
  // The same at `mm` (millimetres from the band's top-left corner) of `band`.
  bool addObjectAt(const QString& element, const QString& text, Ref band, QPointF mm);
  // A memo showing one field: [Dataset."FIELD"].
  bool addField(const QString& dataset, const QString& field);
  // What the tool bar adds lands where the user clicks next: placeNext arms it, the canvas's next
  // click on a band places it there (placeAt), Esc cancels it.
  void placeNext(const QString& element, const QString& text = {});
  bool isPlacing() const { return !placing_.first.isEmpty(); }
  bool placeAt(Ref band, QPointF mm);
  void cancelPlacing();
  // Adds a band of `element` to the selected band's page where the format puts it.
  bool addBand(const QString& element);
  void deleteSelection();
  // Moves / resizes the selected object by millimetres (arrow keys; the mouse ends here too).
  void nudge(double dx, double dy, double dw, double dh);
  void undo();
  void redo();
  bool canUndo() const { return pos_ > 0; }
  bool canRedo() const { return pos_ + 1 < int(history_.size()); }

  // Writes the template; false after showing why (the file then stays as it was).
  bool save();
  // Lays the current template out with the caller's data and shows it. Returns the preview window
  // (owned by this one), nullptr after showing why it could not be laid out.
  QDialog* preview();

  double grid() const { return grid_; }
  void setGrid(double mm);
  Canvas* canvas() const { return canvas_; }
  QWidget* propertyPanel() const { return panelHost_; }
  // The field and variable texts the pickers offer: "[Dataset."FIELD"]", "[VAR]", ...
  QStringList pickerEntries() const;

  // Applies what is typed in the panel's text editor or in a number box and not yet taken (every
  // command asks it first: a number typed and not left was saved, previewed or dropped as the old
  // one without a word); false when it was refused, told naming the box, which then has the focus.
  bool commitPendingText();

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Step {
    pk::report::TemplateNode doc;
    Ref sel;
  };
  pk::report::TemplateNode& nodeAt(pk::report::TemplateNode& doc, Ref r) const;
  const pk::report::TemplateNode* nodeAt(const pk::report::TemplateNode& doc, Ref r) const;
  Ref bandForNewObject() const;
  void afterChange();
  void rebuildPanel();
  void updateTitle();
  void updateActions();
  QWidget* buildObjectPanel(const pk::report::TemplateNode& n);
  QWidget* buildBandPanel(const pk::report::TemplateNode& n);
  // The rows each kind of object adds to the panel.
  void addMemoRows(QFormLayout* form, const pk::report::TemplateNode& n);
  void addFontRows(QFormLayout* form, const pk::report::TemplateNode& n);
  void addFrameRows(QFormLayout* form, const pk::report::TemplateNode& n);
  void addLineRows(QFormLayout* form, const pk::report::TemplateNode& n);
  void addPictureRows(QFormLayout* form, const pk::report::TemplateNode& n);
  void addQRCodeRows(QFormLayout* form, const pk::report::TemplateNode& n);
  // Panel controls bound to an attribute of the selected node.
  QDoubleSpinBox* numberSpin(const QString& objName, const QString& attr, double value, double min, double max);
  // A boolean attribute, written only where it differs from `inherited`.
  QCheckBox* flagCheck(const QString& text, const QString& attr, const QString& objName, bool on, bool inherited);
  // A colour, with "Nenhum" to drop it.
  QWidget* colorButton(const pk::report::TemplateNode& n, const QString& attr, const QString& objName);
  // One of `items` (value, caption); the first when the attribute holds none of them.
  QComboBox* choiceCombo(const pk::report::TemplateNode& n, const QString& attr, const QString& objName,
                         const QList<std::pair<QString, QString>>& items);
  // `edit` with an "Inserir..." button offering fields and variables beside it.
  QHBoxLayout* withPicker(QLineEdit* edit, const std::function<void(const QString&)>& insert, bool brackets);
  QMenu* pickerMenu(QWidget* parent, const std::function<void(const QString&)>& insert, bool brackets);
  QString pageAttr(const char* name, const QString& fallback) const;
  // A change made from the property panel: the panel stays as it is (it already shows the value),
  // unless the change is refused.
  void panelChange(const std::function<void(pk::report::TemplateNode&)>& edit);
  bool checkDocument(const pk::report::TemplateNode& doc, QString* error) const;

  QString path_;
  DesignerData data_;
  std::vector<Step> history_;
  int pos_ = 0;
  int savedPos_ = 0;
  Ref sel_;
  double grid_ = 1.0;

  Canvas* canvas_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* panelHost_ = nullptr;
  QScrollArea* panelScroll_ = nullptr;
  QLabel* status_ = nullptr;
  QPlainTextEdit* textEdit_ = nullptr;  // the memo text of the current panel, when there is one
  QString textShown_;                   // what the editor was filled with
  QAction *undoAct_ = nullptr, *redoAct_ = nullptr, *deleteAct_ = nullptr;
  QDialog* preview_ = nullptr;
  QStringList variables_;  // the caller's variables, for the pickers
  bool panelEditing_ = false;
  QPair<QString, QString> placing_;  // element and text waiting for a click on a band

  friend class Canvas;
};

}  // namespace pk::designer
