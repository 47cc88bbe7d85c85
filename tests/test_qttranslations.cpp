#include "platform/gridexport.h"
#include "platform/qttranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
