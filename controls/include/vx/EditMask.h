#pragma once
// Edit masks as the field definitions write them: "<mask>;<keep literals>;<blank>", for example
// "!99999-999;0; " (a postal code stored without its hyphen) or "!99/99/9999;1;  " (a date stored
// with its slashes). Mask characters: 0 digit, 9 optional digit, # optional digit or sign, L letter,
// l optional letter, A letter or digit, a optional letter or digit, C any character, c optional
// character, > upper case, < lower case, <> no case change, ! (optional characters may be left
// blank), \ the next character is a literal; every other character is a literal.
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

}  // namespace vx
