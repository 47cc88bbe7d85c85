#pragma once

#include "frame/listbuilders.h"

class QSqlQuery;
class QWidget;

// How the master-data forms run their statements and tell the operator only what happened.
namespace FormStatements {

// Opens a read through OpenQueryOrTell; an error of the database is shown over `parent`. False when
// nothing could be read.
bool open(QSqlQuery &query, const BoundStatement &statement, QWidget *parent);
// Runs the statement through ExecSQLStr (which logs a failure); the number of rows it changed, or -1.
int exec(const BoundStatement &statement);

// "保存失败，数据没有写入数据库！"
QString saveFailedText();
// Warning boxes (a single Yes button) for a write that did not happen (the error log has the reason).
void saveFailed(QWidget *parent);
void deleteFailed(QWidget *parent);
// A change that found no row (the key was typed over, or another station deleted the row).
void nothingChanged(QWidget *parent);
// A delete whose row another station has deleted meanwhile.
void nothingDeleted(QWidget *parent);

} // namespace FormStatements
