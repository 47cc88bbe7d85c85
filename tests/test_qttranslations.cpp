#include "platform/gridexport.h"
#include "platform/qttranslations.h"
#include "platform/widgets/messagelayer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

bool hasChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// An English word of three letters or more, outside the patterns of a file filter ("(*.xls *.XLS)") and
// the names of file formats, which are the same in Chinese.
bool hasEnglishWord(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
    text.remove(QRegularExpression(QStringLiteral("\\b(Excel|HTML|RTF|PDF|JPEG|BMP)\\b")));
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")));
}

} // namespace

// Qt's own dialogs speak the program's language: the standard buttons of message boxes and dialogs, the
// file dialogs with their columns and dates, and the file types the program offers in them.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(LoadQtTranslations(*qApp)); }

    void standardButtonsAreChinese_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是(&Y)");
        QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("否(&N)");
    }
    void standardButtonsAreChinese()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("?"),
                        QMessageBox::StandardButton(button));
        QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
        QDialogButtonBox buttons{QDialogButtonBox::StandardButton(button)};
        QCOMPARE(buttons.button(QDialogButtonBox::StandardButton(button))->text(), text);
    }

    // The export dialog as the program opens it: every caption, button and file type in Chinese, a folder
    // listed as "文件夹", its date as Chinese dates are written, whatever the machine's locale.
    void theExportDialogIsChinese()
    {
        QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
        // Weights and numbers in the grids keep their plain form.
        QCOMPARE(QLocale().toString(32000), QStringLiteral("32000"));
        QCOMPARE(QLocale().toString(32000.5, 'g', 12), QStringLiteral("32000.5"));
        for (const QString &filter : GridExport::filters())
            QVERIFY2(hasChinese(filter) && !hasEnglishWord(filter), qPrintable(filter));

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        QFileDialog dialog(nullptr, QStringLiteral("导出"), dir.path(), GridExport::filterString());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *model = dialog.findChild<QFileSystemModel *>();
        QVERIFY(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.show();
        QVERIFY(loaded.count() > 0 || loaded.wait(5000));
        const QModelIndex folder = model->index(dir.filePath(QStringLiteral("备份")));
        QTRY_VERIFY(folder.isValid());
        QCOMPARE(model->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
        const QString date = model->data(folder.siblingAtColumn(3)).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{2}$"))
                     .match(date)
                     .hasMatch(),
                 qPrintable(date));
        QStringList english;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            if (label->isVisible() && hasEnglishWord(label->text()))
                english << label->text();
        for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
            if (button->isVisible() && hasEnglishWord(button->text()))
                english << button->text();
        for (const QComboBox *box : dialog.findChildren<QComboBox *>())
            for (int i = 0; i < box->count(); ++i)
                if (hasEnglishWord(box->itemText(i)) && !box->itemText(i).startsWith(QLatin1Char('/')))
                    english << box->itemText(i);
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('|'))));
    }

    // The save dialog as the program opens it (导出 of a list): the 修改日期 column shows whole dates,
    // not "2026/1…", beside the name, size and type, also where the station's font is larger.
    void theProgramsSaveDialogShowsWholeDates_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("the default font") << qreal(1);
        QTest::newRow("a font half as large again") << qreal(1.5);
    }
    void theProgramsSaveDialogShowsWholeDates()
    {
        QFETCH(qreal, scale);
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSizeF(before.pointSizeF() * scale);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
        QString seen;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
            auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
            const QModelIndex folder =
                model ? model->index(dir.filePath(QStringLiteral("备份"))) : QModelIndex();
            if ((!view || !folder.isValid() || !view->isVisible() ||
                 model->data(folder.siblingAtColumn(3)).toString().isEmpty()) &&
                waited.elapsed() < 10000)
                return;
            poll.stop();
            if (!view || !folder.isValid()) {
                seen = QStringLiteral("no folder listed");
            } else {
                const QHeaderView *header = view->header();
                const int needed = static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(3);
                const int right = header->sectionViewportPosition(3) + header->sectionSize(3);
                seen = QStringLiteral("date %1 needs %2, has %3, ends at %4 of %5")
                           .arg(model->data(folder.siblingAtColumn(3)).toString())
                           .arg(needed)
                           .arg(header->sectionSize(3))
                           .arg(right)
                           .arg(view->viewport()->width());
                if (header->sectionSize(3) >= needed && right <= view->viewport()->width() &&
                    !header->isSectionHidden(3))
                    seen = QStringLiteral("whole");
            }
            if (dialog)
                dialog->reject();
        });
        poll.start(50);
        QString filter;
        const QString chosen = MessageLayer::getSaveFileName(nullptr, QStringLiteral("导出"), dir.path(),
                                                             GridExport::filterString(), &filter);
        QVERIFY(chosen.isEmpty());
        QCOMPARE(seen, QStringLiteral("whole"));
    }
};

int main(int argc, char **argv)
{
    // As the program starts: the locale before the application object, on a machine set up in English.
    qputenv("LC_ALL", "en_US.UTF-8");
    SetProgramLocale();
    QApplication app(argc, argv);
    TestQtTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_qttranslations.moc"
