#pragma once

#include "frame/listbuilders.h"

#include <QString>

// What both condition dialogs do with their statement: open it into qryOpenDs (cleared when it fails)
// and record it with its values as the last condition, flag "1", whether or not it opened, so that the
// record browsers re-run it after a delete. Returns the database's message when it was rejected.
QString RunConditionIntoList(const BoundStatement &statement);

// Only the recording: the statement and its values as the last condition, flag "1".
void RecordLastCondition(const BoundStatement &statement);
