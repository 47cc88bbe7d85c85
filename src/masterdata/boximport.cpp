// The import's run: the file read line by line into its kind's sink inside one transaction, the check
// pass beside it where both read alike, and what the import form shows afterwards.
#include "masterdata/boximport.h"

#include "frame/datamodule.h"
#include "frame/locpara.h"
#include "masterdata/boximportcheck.h"
#include "masterdata/boximportlines.h"
#include "masterdata/boximportsink.h"
#include "platform/inifile.h"
#include "weighing/records/ticketnumbering.h"

#include <QSqlDatabase>

#include <memory>
#include <optional>

namespace BoxImport {

using BoxImportReader::Drop;

namespace {

constexpr int kProgressLines = 200;

// [pdfile] records the file and how much of it was read, once the import has read it. Returns why it
// could not be recorded, or empty.
QString recordPdfile(const QString &typedPath, qint64 bytesRead)
{
    IniFile locPara;
    locPara.load(LocPara::filePath());
    if (const QString problem = IniFile::valueProblem(typedPath, locPara.isGbk()); !problem.isEmpty())
        return QStringLiteral("文件名") + problem;
    locPara.writeString(QStringLiteral("pdfile"), QStringLiteral("currfilename"), typedPath);
    locPara.writeString(QStringLiteral("pdfile"), QStringLiteral("maxfilesize"), QString::number(bytesRead));
    if (!locPara.save())
        return locPara.errorString();
    return {};
}

// The import pass: every line is read, checked and stored as it comes, all in one transaction, which
// is committed only when no line had a problem.
// With `checking`, the check pass runs over the same lines as they are read: once it finds a problem
// nothing more is stored, and its outcome is the import's.
Outcome importAll(const KindInfo &kind, const QString &typedPath, const std::function<void(int)> &progress,
                  bool checking = false)
{
    Outcome out;
    const QString path = BoxImportReader::trimmed(typedPath);
    const QString nothingChanged = QStringLiteral("文件没有导入，数据库中的数据没有改变。");
    QSqlDatabase db = DM().mainConnect();
    // The write lock is taken at the start, waiting for a saving station as a save waits; a transaction
    // that read first and asked for the lock at its first insert would fail at once instead.
    ReservingTransaction transaction(db);
    QString beginError;
    if (!DM().isMainConnected() || !transaction.begin(&beginError)) {
        out.message = DM().isMainConnected() ? QStringLiteral("无法开始导入：") + beginError
                                             : QStringLiteral("中心数据库没有连接，无法导入。");
        out.message += QLatin1Char('\n') + nothingChanged;
        out.memo << out.message;
        return out;
    }

    Memo memo;
    Problems problems;
    QString failure;
    QString readError;
    qint64 bytesRead = 0;
    int count = 0;
    int lines = 0;
    bool read = false;
    std::optional<CheckPass> checkPass;
    if (checking)
        checkPass.emplace(kind, path);
    {
        const std::unique_ptr<Sink> sink = sinkFor(kind);
        try {
            if (checkPass)
                checkPass->readStored();
            sink->begin(db);
            read = BoxImportReader::forEachLine(
                path, kind.importDrop,
                [&](const BoxImportReader::Line &line) {
                    ++lines;
                    if (progress && lines % kProgressLines == 0)
                        progress(lines);
                    if (checkPass) {
                        checkPass->line(line);
                        if (checkPass->anyProblem())
                            return;
                    }
                    const std::optional<ParsedLine> parsed = parseLine(kind, line, &memo, &problems);
                    if (!parsed || !sink->accept(*parsed, &problems) || problems.any())
                        return;
                    sink->store(*parsed);
                    ++count;
                },
                &readError, &bytesRead);
            if (read && !problems.any() && !(checkPass && checkPass->anyProblem()))
                sink->finish();
        } catch (const Failure &f) {
            failure = f.text;
        }
    }
    if (progress)
        progress(lines);
    if (failure.isEmpty() && read && checkPass && checkPass->anyProblem()) {
        transaction.rollback();
        return checkPass->outcome();
    }
    QString pdfileError;
    if (kind.writesPdfile && read)
        pdfileError = recordPdfile(typedPath, bytesRead);

    out.memo = memo.lines();
    if (failure.isEmpty() && !read)
        failure = QStringLiteral("无法读取文件") + quoted(path) + QStringLiteral("：") + readError;
    if (failure.isEmpty() && problems.any()) {
        out.memo << problems.listed();
        failure = problems.listed().first();
        if (problems.count() > 1)
            failure += QStringLiteral("（共%1处问题，见导入信息）").arg(problems.count());
    } else if (!failure.isEmpty()) {
        out.memo << failure;
    }
    QString commitError;
    if (failure.isEmpty() && !transaction.commit(&commitError))
        failure = QStringLiteral("提交导入失败：") + commitError;
    if (!failure.isEmpty()) {
        transaction.rollback();
        out.message = failure + QLatin1Char('\n') + nothingChanged;
        return out;
    }
    out.ok = true;
    out.stored = count;
    out.message = QStringLiteral("导入成功！共导入%1条记录。").arg(count);
    // The rows are stored; only the note of which file was read is missing, and the operator must know.
    if (!pdfileError.isEmpty()) {
        const QString notRecorded = QStringLiteral("导入的文件没有记入本机参数：") + pdfileError;
        out.memo << notRecorded;
        out.message += QLatin1Char('\n') + notRecorded;
    }
    return out;
}

} // namespace

QString confirmationText(const QString &trimmedPath)
{
    return QStringLiteral("您确定导入 ") + trimmedPath + QStringLiteral(" 文件吗 ？");
}

bool echo(const QString &path, QStringList *lines, QString *error, int *lineCount)
{
    Memo memo;
    int count = 0;
    if (!BoxImportReader::forEachLine(
            BoxImportReader::trimmed(path), Drop::Nothing,
            [&](const BoxImportReader::Line &line) {
                ++count;
                memo.add(BoxImportReader::decodeForDisplay(line.bytes, line.encoding));
            },
            error)) {
        *error = QStringLiteral("无法读取文件") + quoted(BoxImportReader::trimmed(path)) +
                 QStringLiteral("：") + *error;
        return false;
    }
    *lines += memo.lines();
    if (lineCount)
        *lineCount = count;
    return true;
}

Outcome check(Kind kind, const QString &path, const std::function<void(int)> &progress)
{
    const KindInfo &k = info(kind);
    if (!k.hasCheckPass) {
        Outcome out;
        out.ok = true;
        return out;
    }
    CheckPass pass(k, path);
    int lines = 0;
    try {
        pass.readStored();
        QString readError;
        const bool read = BoxImportReader::forEachLine(
            BoxImportReader::trimmed(path), k.checkDrop,
            [&](const BoxImportReader::Line &line) {
                if (progress && ++lines % kProgressLines == 0)
                    progress(lines);
                pass.line(line);
            },
            &readError);
        if (!read)
            throw Failure{QStringLiteral("无法读取文件") + quoted(BoxImportReader::trimmed(path)) +
                          QStringLiteral("：") + readError};
    } catch (const Failure &f) {
        return pass.failed(f.text);
    }
    return pass.outcome();
}

Outcome checkAndRun(Kind kind, const QString &typedPath, const std::function<void(int)> &progress)
{
    const KindInfo &k = info(kind);
    if (k.hasCheckPass && k.checkDrop == k.importDrop)
        return importAll(k, typedPath, progress, true);
    const Outcome checked = check(kind, BoxImportReader::trimmed(typedPath), progress);
    if (!checked.ok)
        return checked;
    return run(kind, typedPath, progress);
}

Outcome run(Kind kind, const QString &typedPath, const std::function<void(int)> &progress)
{
    return importAll(info(kind), typedPath, progress);
}

} // namespace BoxImport
