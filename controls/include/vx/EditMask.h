#pragma once
// Edit masks as the field definitions write them: "<mask>;<keep literals>;<blank>", for example
// "!99999-999;0; " (a postal code stored without its hyphen) or "!99/99/9999;1;  " (a date stored
// with its slashes). Mask characters: 0 digit, 9 optional digit, # optional digit or sign, L letter,
// l optional letter, A letter or digit, a optional letter or digit, C any character, c optional
// character, > upper case, < lower case, <> no case change, ! (optional characters may be left
// blank), \ the next character is a literal; every other character is a literal.
#include <QList>
#include <QString>

namespace vx {

// The same mask as a QLineEdit input mask; empty for an empty edit mask.
QString InputMaskFromEditMask(const QString& editMask);
// Whether the field keeps the literals (second part "1", the default) or only what was typed ("0").
bool EditMaskKeepsLiterals(const QString& editMask);
// What a masked edit holds as the field stores it: `displayed` is the edit's text with its blanks
// (QLineEdit::displayText). Blanks are dropped; literals too unless the mask keeps them. Nothing
// typed gives an empty text.
QString MaskedTextToValue(const QString& editMask, const QString& displayed);
// The edit mask that fits `count` typed characters: while `count` is below the mask's positions,
// optional character positions ("c") are left out from the left, so "(99)c9999-9999;0; " shows ten
// digits as "(11)3333-4444" and eleven as "(11)93333-4444". Masks without "c" come back unchanged.
QString FitEditMask(const QString& editMask, int count);
// Positions of a mask that take input.
int EditMaskInputCount(const QString& editMask);
// `text` without the mask's literals and its blank: what a value written with its mask holds.
QString WithoutEditMaskLiterals(const QString& editMask, const QString& text);
// Display positions (indexes into the edit's text) of a mask's input positions, in order.
QList<int> EditMaskInputPositions(const QString& editMask);

// A mask with forms: optional character positions, no literals kept ("(99)c9999-9999;0; "). What is
// typed into it is its value, the characters without blanks or literals, shown in the form that
// fits how many there are; it is typed as a text is: a character goes in where the caret is and
// the ones after it move on, and one taken out closes the gap, whichever form shows them.
bool EditMaskHasForms(const QString& editMask);
struct TMaskedValue {
  QString value;
  int caret = 0;    // in characters of the value
  int leftOut = 0;  // letters and digits of the text typed that found no room after the caret
};
// `text` typed, pasted or dropped in place of value[from, to) of a mask with forms: its characters
// go in one after the other at the caret, each where a position of the form that then fits takes
// it; the mask's literals and what no position takes are passed over (a number pasted with its
// punctuation gives its digits). Once the value has every position, a character replaces the one
// after the caret, as a full mask is typed over; at its end nothing more goes in (leftOut counts it).
TMaskedValue TypeIntoEditMask(const QString& editMask, const QString& value, int from, int to, const QString& text);
// value[from, to) taken out of a mask with forms (a Backspace, a Delete, a selection cut), the
// caret where it was.
TMaskedValue RemoveFromEditMask(const QString& editMask, const QString& value, int from, int to);

}  // namespace vx
