#pragma once

#include <QString>

// Menu rights (a comma list of main-menu codes in CurRights) and function rights (rows of t_meun_gn_t).

// The list the super user and the template operator "0000" receive at login.
QString FixedRightsList();

// A code of two or more characters is granted only as a whole element of the list ("C1" is not granted
// by "C10"); a one-letter sub-menu code is granted when any element begins with that letter.
bool MenuCodeGranted(const QString &rights, const QString &code);

// The granted menu codes of an operator in 序号 order, each preceded by a comma (",B1,C10").
// Empty when the operator has no granted row; `readOk` is false when the rows could not be read.
QString ReadOperatorRights(const QString &opNo, bool *readOk = nullptr);

// Whether the logged-in operator (CurOpNo) holds the function right `code`. Only "√" grants; a missing
// row, any other value, or a read that fails denies.
bool HasFunctionRight(const QString &code);
