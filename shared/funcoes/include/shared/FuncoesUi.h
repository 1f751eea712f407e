#pragma once
// The window routines of Funcoes (Qt widgets).
class QWidget;
class QPainter;
class QColor;
class QPoint;

namespace Funcoes {

// Waits the given time while the application keeps processing its events.
void Wait(int milliseconds);
// Restores a minimised window and brings it to the front; true when it is the active window then.
bool ForceForegroundWindow(QWidget* window);
// Takes the window off the task bar (tool-window kind) / puts it back with the caption `title`.
// Without a window, the application's main window (its first visible top-level window).
void HideofTask(QWidget* window = nullptr);
void ShowOnTask(const char* title, QWidget* window = nullptr);
// Switches painting off / on again (repainting the whole window at once).
void LockWindowDraw(QWidget* window);
void UnlockWindowDraw(QWidget* window);
// Drops every key stroke still waiting to be delivered.
void EmptyKeyQueue();
// Arrow heads drawn with a pen of `color` and no fill, through three points around (x, y).
void DesenharSetaDown(QPainter& canvas, int size, const QColor& color, const QPoint& at);
void DesenharSetaUp(QPainter& canvas, int size, const QColor& color, const QPoint& at);

}  // namespace Funcoes
