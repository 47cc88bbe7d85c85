/*
 * Checks bindHandlers, which connects child objects found by object name to member functions. Form
 * names a push button, a tool button, an action and a timer, and binds each one to a method that
 * logs its call. Panel binds one of the form's controls to a method of its own through the
 * overload that takes both the form and the receiver.
 */
#include "frame/forms/handlertable.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class Form : public QDialog
{
public:
    Form()
    {
        setObjectName(QStringLiteral("fmSample"));
        auto *save = new QPushButton(this);
        save->setObjectName(QStringLiteral("ToolButton8"));
        auto *tool = new QToolButton(this);
        tool->setObjectName(QStringLiteral("ToolButton6"));
        auto *item = new QAction(this);
        item->setObjectName(QStringLiteral("N11"));
        timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("Timer3"));
        // Every named child is created before this call, and each row pairs a name with the method
        // that its click, trigger or tick runs.
        bindHandlers<Form>(this, {{"ToolButton8", &Form::save},
                                  {"ToolButton6", &Form::deleteSelected},
                                  {"N11", &Form::takeTareFrom1},
                                  {"Timer3", &Form::refresh}});
    }
    void save() { calls << QStringLiteral("save"); }
    void deleteSelected() { calls << QStringLiteral("delete"); }
    void takeTareFrom1() { calls << QStringLiteral("tare1"); }
    void refresh() { calls << QStringLiteral("refresh"); }

    QStringList calls;
    QTimer *timer;
};

// A helper object of a form: its handlers run on clicks of the form's own buttons.
class Panel : public QObject
{
public:
    explicit Panel(Form &form) : QObject(&form)
    {
        bindHandlers<Panel>(&form, this, {{"ToolButton8", &Panel::close}});
    }
    void close() { ++closed; }
    int closed = 0;
};

} // namespace

class TestHandlerTable : public QObject
{
    Q_OBJECT
private slots:
    // Each kind of object calls its own handler once, by a click, a trigger or a tick.
    void eachRowCallsItsHandler()
    {
        Form form;
        form.show();
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("ToolButton6")), Qt::LeftButton);
        form.findChild<QAction *>(QStringLiteral("N11"))->trigger();
        form.timer->start(0);
        // A zero-interval timer ticks once control returns to the event loop, which QTRY_VERIFY
        // keeps running until refresh appears; only the first three entries are compared, since
        // further ticks may add refresh again.
        QTRY_VERIFY(form.calls.contains(QStringLiteral("refresh")));
        form.timer->stop();
        QCOMPARE(form.calls.mid(0, 3), QStringList({"save", "delete", "tare1"}));
    }

    void aHelperObjectBindsToTheFormsControls()
    {
        Form form;
        auto *panel = new Panel(form);
        form.show();
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("ToolButton8")), Qt::LeftButton);
        QCOMPARE(panel->closed, 1);
        // The form's own save still runs alongside the panel's close.
        QCOMPARE(form.calls, QStringList({"save"}));
    }
};

QTEST_MAIN(TestHandlerTable)
#include "test_handlertable.moc"
