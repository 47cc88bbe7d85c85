#pragma once

#include "platform/gridexport.h"

#include <QString>

class QAbstractItemModel;
class QWidget;

// Exports a whole list (read window by window from the database for a windowed list) while a progress
// window shows how far it got and offers to cancel; a cancelled export leaves no file behind. False
// with the reason in `error` when the file was not written, and `*cancelled` true when the user stopped it.
bool ExportListWithProgress(QWidget *parent, const QAbstractItemModel &model, const QString &path,
                            GridExport::Format format, QString *error, bool *cancelled = nullptr);
