#include "frame/datamodule.h"
#include "frame/forms/connectform.h"
#include "frame/locpara.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "shell/pagesetupform.h"
#include "shell/systemsettingsform.h"

#include "programfolderfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

// A text pasted into a field that ends up in a station file can carry line breaks; written as it stands
// it would add sections and keys of its own (a super user, say). Every such field refuses it when saved,
// says so, keeps what was pasted, and the file keeps every byte.
class TestPastedLineBreaks : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;

    struct Field
    {
        const char *form;
        const char *field;
        const char *button;
        const char *file;
    };

    static const QVector<Field> &fields()
    {
        static const QVector<Field> table{
            {"系统参数设置", "Edit8", "suiButton4", "LocPara.ini"},
            {"系统参数设置", "Edt_tblj", "suiButton4", "LocPara.ini"},
            {"系统参数设置", "cm_xs", "BitBtn2", "ConfigFile.ini"},
            {"数据库连接设置", "edtServerName", "Button1", "LocPara.ini"},
            {"数据库连接设置", "edtDatabaseName", "Button1", "LocPara.ini"},
            {"数据库连接设置", "edtUserName", "Button1", "LocPara.ini"},
            {"页面设置", "ed1", "sb_save", "kjsz.ini"},
        };
        return table;
    }

    // Brings the page that holds `w` to the front, as a person clicks its tab first.
    static void reveal(QWidget *w)
    {
        for (QWidget *child = w, *parent = w->parentWidget(); parent;
             child = parent, parent = parent->parentWidget()) {
            if (auto *stack = qobject_cast<QStackedWidget *>(parent)) {
                if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                    tabs->setCurrentWidget(child);
                else
                    stack->setCurrentWidget(child);
            }
        }
    }

    static QLineEdit *editOf(QWidget *w)
    {
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->lineEdit();
        return qobject_cast<QLineEdit *>(w);
    }

private slots:
    void init()
    {
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        fx->writeFile(QStringLiteral("ConfigFile.ini"),
                      QByteArray("[SysSet]\r\nDecimal=2\r\n[DB]\r\ndbtype=2\r\n"));
    }

    void cleanup()
    {
        ConnectForm::setConnectionTester({});
        fx.reset();
    }

    void aPastedLineBreakIsRefusedAndTheFileKeepsItsBytes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pasted");
        for (int i = 0; i < fields().size(); ++i) {
            const Field &f = fields().at(i);
            const QString name =
                QStringLiteral("%1 %2").arg(QString::fromUtf8(f.form), QLatin1String(f.field));
            // Short enough for the shortest field (a spare name holds ten characters).
            QTest::newRow(qPrintable(name + QStringLiteral(", CR LF section")))
                << i << QStringLiteral("x\r\n[Login]");
            QTest::newRow(qPrintable(name + QStringLiteral(", LF"))) << i << QStringLiteral("甲\n乙");
        }
    }

    void aPastedLineBreakIsRefusedAndTheFileKeepsItsBytes()
    {
        QFETCH(int, index);
        QFETCH(QString, pasted);
        const Field &f = fields().at(index);
        const QString form = QString::fromUtf8(f.form);

        ConnectForm::setConnectionTester([](const QString &, QString *) { return true; });
        std::unique_ptr<QWidget> window;
        if (form == QStringLiteral("系统参数设置")) {
            auto *settings = new SystemSettingsForm(nullptr, SystemSetHooks());
            window.reset(settings);
            settings->loadSettings();
            // The paths are saved only while the central database is disconnected.
            if (QLatin1String(f.button) == QLatin1String("suiButton4"))
                settings->disconnectDatabase();
        } else if (form == QStringLiteral("数据库连接设置")) {
            window = std::make_unique<ConnectForm>();
        } else {
            window = std::make_unique<PageSetupForm>();
        }
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        const QByteArray before = fx->readFile(QString::fromLatin1(f.file));
        auto *target = window->findChild<QWidget *>(QLatin1String(f.field));
        QVERIFY2(target, f.field);
        reveal(target);
        QLineEdit *edit = editOf(target);
        QVERIFY(edit);
        // An editable drop-down takes the focus itself and hands the keys to its line edit.
        target->setFocus();
        edit->selectAll();
        QCOMPARE(QApplication::focusWidget(), target);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), pasted);

        MessageLayer::clearShown();
        auto *button = window->findChild<QAbstractButton *>(QLatin1String(f.button));
        QVERIFY2(button, f.button);
        reveal(button);
        QTest::mouseClick(button, Qt::LeftButton);

        QVERIFY2(MessageLayer::shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("换行")),
                 qPrintable(MessageLayer::shownTexts().join(QLatin1Char('|'))));
        QCOMPARE(fx->readFile(QString::fromLatin1(f.file)), before);
        // Nothing the person pasted is lost: it stays in the field to be mended.
        QCOMPARE(edit->text(), pasted);
    }

    // The super user's login name set by its tool: the same refusal, the same untouched file.
    void theSuperUserToolRefusesALineBreakInTheName()
    {
        const QString tool = QStringLiteral(PONDERIX_BINARY_DIR "/superuser");
        if (!QFileInfo::exists(tool))
            QSKIP("the tool is not built");
        const QByteArray before = fx->readFile(QStringLiteral("LocPara.ini"));
        QProcess p;
        fx->runsHere(p);
        p.start(tool, {QStringLiteral("boss\r\n[DB]\r\npath=/tmp/x.mdb"), QStringLiteral("secret12")});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("换行")));
        QCOMPARE(fx->readFile(QStringLiteral("LocPara.ini")), before);
    }
};

QTEST_MAIN(TestPastedLineBreaks)
#include "test_pastedlinebreaks.moc"
