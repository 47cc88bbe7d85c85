#include "platform/qttranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Qt's own dialogs speak the program's language: the standard buttons of message boxes and dialogs.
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
};

QTEST_MAIN(TestQtTranslations)
#include "test_qttranslations.moc"
