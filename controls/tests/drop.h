#pragma once
// A drop as the drag manager delivers it: enter, move, drop with the move a drag proposes (its
// modifiers ask for a move). The action it ends with is what the drag's source sees: on a move the
// source removes its text. And the line editor of a grid cell, for a drop or the keys.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QWidget>

#include "vx/VXDBGrid.h"

inline Qt::DropAction Drop(QWidget* target, const QString& text) {
  QMimeData data;
  data.setText(text);
  const QPoint at = target->rect().bottomRight() - QPoint(4, 4);  // after the text there
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return Qt::IgnoreAction;
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::ShiftModifier);
  QCoreApplication::sendEvent(target, &drop);
  return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// The line editor of the grid's first cell, opened for editing (nullptr when none opened).
inline QLineEdit* FirstCellEditor(vx::TVXDBGrid* g) {
  const QModelIndex cell = g->model()->index(0, 0);
  g->setCurrentIndex(cell);
  g->edit(cell);
  return g->viewport()->findChild<QLineEdit*>();
}
