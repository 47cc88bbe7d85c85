#pragma once

#include <QJsonArray>
#include <QString>

// Workbooks read back by another program than the one that wrote them: python3-xlrd (which the set-up
// script installs).
bool HasXlrd();

// Every sheet as {"name", "rows": [[[type, value], ...], ...]}, as python3-xlrd reads it; empty when it
// could not be read.
QJsonArray XlsSheets(const QString &path);
