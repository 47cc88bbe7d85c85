#pragma once

#include "frame/listbuilders.h"

#include <QString>

// The condition a condition dialog ran over its caller's list, handed back to the dialog's caller: a record
// browser runs it again after a delete, until a plain refresh of the list drops it.
struct LastCondition
{
    BoundStatement statement;
    bool rerun = false; // set once a dialog ran (or recorded) the statement; empty when it did not
};

class WindowedListModel;

// What both condition dialogs do with their statement: open it into the caller's list (cleared when it
// fails).
// Returns the database's message when it was rejected. The statement is the dialog's condition whether
// or not it opened.
QString RunConditionIntoList(const BoundStatement &statement, WindowedListModel *list);
