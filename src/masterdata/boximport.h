#pragma once

#include "masterdata/boximportreader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The seven text-file imports of the box check. Each file kind has its fields, its target table and the
// rules applied to its lines; everything else is shared. An import stores all of its lines or none: a bad
// line (an undecodable line or a code without a character, a number that is no number) or a failing
// statement leaves the tables as they were and names the line. A line with too few fields stores blanks
// for the ones it does not reach.
namespace BoxImport {

enum class Kind { Shipping, SpecialProduct, Picker, Product, Blacklist, TurnoverBox, PickerPerNote };

struct Field
{
    QString column;
    bool trimmed = true;     // false: keeps the blanks that stand before its ","
    int blanksWhenEmpty = 0; // an empty value is stored as this many blanks
};

struct KindInfo
{
    Kind kind;
    QString formClass;
    QString caption;
    QString filter;         // file dialog filter
    bool confirmBeforeEcho; // the shipping import asks twice
    bool hasCheckPass;
    bool writesPdfile; // records its progress in LocPara.ini [pdfile]
    BoxImportReader::Drop checkDrop;
    BoxImportReader::Drop importDrop;
    QString table;
    QList<Field> fields;
};

const KindInfo &info(Kind kind);
QList<Kind> allKinds();

struct Outcome
{
    bool ok = false;
    int stored = 0;   // rows stored (inserted or updated)
    QStringList memo; // what the import information shows, in order
    QString message;  // for a message box: the success or why nothing was stored; empty for check problems
};

// "您确定导入 <path> 文件吗 ？"
QString confirmationText(const QString &trimmedPath);

// The non-blank lines as they stand, nothing dropped (the first thousand, then how many more), and in
// `lineCount` how many there are; false with `error` when the file cannot be read.
bool echo(const QString &path, QStringList *lines, QString *error, int *lineCount = nullptr);

// The check pass of the product and turnover-box files (ok for the other kinds): ok when no problem was
// found; otherwise the memo lists the problems and their count. `progress` as for `run`.
Outcome check(Kind kind, const QString &path, const std::function<void(int)> &progress = {});

// The import pass. `typedPath` is the path as typed, recorded in [pdfile] currfilename once the file has
// been read; the file read is `typedPath` trimmed. `progress` is called now and then with the number of
// lines read so far, and at the end.
Outcome run(Kind kind, const QString &typedPath, const std::function<void(int)> &progress = {});

// What the import form does: the check pass, then, when it found nothing, the import pass. Where both
// read the file alike (the turnover boxes), they run over one reading, in the import's transaction.
Outcome checkAndRun(Kind kind, const QString &typedPath, const std::function<void(int)> &progress = {});

} // namespace BoxImport
