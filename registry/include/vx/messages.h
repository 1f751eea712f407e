#pragma once
// Window messages between the libraries of the interactive system, as custom QEvent types that
// keep the numbers the libraries agree on. "Sending" delivers at once (QCoreApplication::sendEvent),
// "posting" queues (QCoreApplication::postEvent). A window handles them in its event():
//
//   bool MyWindow::event(QEvent* e) {
//     if (auto* m = vx::asMessage(e, vx::WM_ACTIVATEMODULE)) { activate(); return true; }
//     return QWidget::event(e);
//   }
#include <QEvent>
#include <QObject>

namespace vx {

enum WindowMessage : int {
  // Between libraries.
  WM_SEARCHRESULT = 32022,    // open a search-result record in a module's list window
  WM_FORMNOTIFY = 32023,      // a module window was activated / show results / column move ended
  WM_ACTIVATEMODULE = 32024,  // bring a running module's window to the front
  WM_TOOLBUTTON = 32025,      // to the main window: add a window-bar button (WParam = module ID);
                              // to a module window: button pressed (WParam 1) or released (0)
  // Private to the main-window module.
  WM_SHOWLOGINBOX = 1025,
  WM_ACTIVATEPRINCIPAL = 31219,
  WM_CLEARSELECTION = 31357,
  // Private messages other modules post to their own windows.
  WM_CLIENTES_GETTEXT = 1025,         // client record window: CPF/CNPJ raw or formatted
  WM_OS_REBUILDACTIONS = 2024,        // service-order list: rebuild its action buttons
  WM_OS_FILTER = 2025,                // service-order list: run the filter
  WM_RECEB_FORMSCROLL = 1690,         // receipts: the payment-form list scrolled
  WM_RECEB_INCNUMERARIO = 1691,       // receipts: offer the next tender
  WM_SEARCH_ATTACH = 31690,           // search window: attach the filled table; filter dialog: focus
};

class TMessageEvent : public QEvent {
 public:
  TMessageEvent(int msg, qintptr wParam = 0, qintptr lParam = 0)
      : QEvent(static_cast<QEvent::Type>(msg)), WParam(wParam), LParam(lParam) {}
  int Msg() const { return static_cast<int>(type()); }

  qintptr WParam;
  qintptr LParam;
  qintptr Result = 0;  // what the receiver answers to a sent message
};

// The event as a message of number `msg`, or nullptr.
inline TMessageEvent* asMessage(QEvent* e, int msg) {
  return (e && static_cast<int>(e->type()) == msg) ? dynamic_cast<TMessageEvent*>(e) : nullptr;
}

// Delivers the message at once and answers the receiver's Result (0 when there is no receiver).
qintptr SendMessage(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);
// Queues the message for the receiver; false when there is no receiver.
bool PostMessage(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);

}  // namespace vx
