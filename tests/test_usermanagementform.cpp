/*
 * Drives UserManagementForm by calling its slots against a fresh program folder for each test. It
 * checks the Operator table, the menu-rights table t_meun_t, the function-rights table
 * t_meun_gn_t, OperateLog and the messages MessageLayer recorded. init adds operator 0002 next to
 * the fixture's 0000 and 0001, and makes 0001 the current operator with rights ",D1". Rights hold
 * √ or ×; switching one changes only the form's grid until saveUser writes it. Failures are forced
 * with triggers that raise an abort, to show that a failed save or delete leaves every table as it
 * was. The last test goes through MainWindow, with ModalRunner answering the login dialog.
 */
#include "frame/forms/modalrunner.h"
#include "frame/locpara.h"
#include "frame/mdpublic.h"
#include "frame/settingcodes.h"
#include "frame/sharedstate.h"
#include "platform/passwordhash.h"
#include "platform/widgets/messagelayer.h"
#include "shell/backgroundwindow.h"
#include "shell/loginform.h"
#include "shell/mainwindow.h"
#include "shell/usermanagementdata.h"
#include "shell/usermanagementform.h"

#include "controls.h"
#include "operatorrows.h"
#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// The first field's text; a missing row reads "<no row>", apart from an empty field.
QString text(const QString &sql, const QVariantList &binds = {})
{
    const QVariant value = SqlKit::first(sql, binds);
    return value.isValid() ? value.toString() : QStringLiteral("<no row>");
}

// Remark of the newest OperateLog row of the given type, picked by the highest ID. An empty remark
// and a missing row read differently through text().
QString lastLogRemark(const QString &typeNo)
{
    return text(QStringLiteral("select Remark from OperateLog where TypeNo=? order by ID desc"), {typeNo});
}

} // namespace

// User management: adding, changing and deleting operators with their rights, through the real form.
class TestUserManagementForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> fx;

    template <class T> static T *control(QWidget &form, const char *name)
    {
        return requireControl<T>(form, name);
    }

    // Finds the operator's top-level tree item by its "[ opNo ]" prefix and loads it with
    // showSelectedUser. The brackets keep 0002 from matching a label that only contains those
    // digits elsewhere.
    static void select(UserManagementForm &form, const QString &opNo)
    {
        auto *tree = control<QTreeWidget>(form, "treeUser");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->topLevelItem(i)->text(0).startsWith(QStringLiteral("[ ") + opNo +
                                                          QStringLiteral(" ]"))) {
                form.showSelectedUser(tree->topLevelItem(i));
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("operator %1 is not in the tree").arg(opNo)));
    }

    // Grid column 1 holds the right's code. The returned index is in column 0 of that row, and it
    // is the index the tests pass to switchMenuRight and switchFunctionRight. An unknown code
    // gives an invalid index.
    static QModelIndex rowOfCode(QTableView *grid, const QString &code)
    {
        const QAbstractItemModel *m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 1).data().toString() == code)
                return m->index(r, 0);
        }
        return {};
    }

    static void type(UserManagementForm &form, const QString &name, const QString &password,
                     const QString &again)
    {
        control<QLineEdit>(form, "edtName")->setText(name);
        control<QLineEdit>(form, "edtPassword")->setText(password);
        control<QLineEdit>(form, "edtPassword2")->setText(again);
    }

    // Reads the 允许 flag (√ or ×) of one right of one operator from either rights table; "<no row>"
    // means the operator has no row for that code.
    static QString allowed(const QString &table, const QString &opNo, const QString &code)
    {
        return text(QStringLiteral("select 允许 from ") + table +
                        QStringLiteral(" where 操作员代码=? and 代码=?"),
                    {opNo, code});
    }

private slots:
    void init()
    {
        // A new fixture for each test gives every test its own database, so rows added, triggers
        // created and files removed in one test do not reach the next.
        fx = std::make_unique<ProgramFolderFixture>();
        QVERIFY(fx->connect());
        ReadLocPara();
        // Operator 0002, password abc, gets menu rights C10 and C12 and function right 107 set to
        // ×, giving two menu rows and one function row for the checks below.
        OperatorRows::add(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("abc"),
                          {QStringLiteral("C10"), QStringLiteral("C12")});
        OperatorRows::addFunction(QStringLiteral("0002"), QStringLiteral("107"), QStringLiteral("×"));
        // 0001 as the current operator is what refusedDeletes relies on, and D1 in its rights is
        // the right that lets MainWindow open this form.
        Shared().CurOpNo = QStringLiteral("0001");
        Shared().CurRights = QStringLiteral(",D1");
        // Clears the messages MessageLayer recorded, so each test sees only its own.
        MessageLayer::clearShown();
    }

    void cleanup()
    {
        // Removes the login runner set by menuOpensOneChildWindow, so no later test has its
        // dialogs answered by it.
        ModalRunner::setRunner({});
        fx.reset();
    }

    void treeListsEveryOperator()
    {
        UserManagementForm form;
        auto *tree = control<QTreeWidget>(form, "treeUser");
        QStringList nodes;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            nodes << tree->topLevelItem(i)->text(0);
        // Items read "[ number ] name" in this order, starting with template 0000 and
        // administrator 0001 from the fixture.
        QCOMPARE(nodes,
                 QStringList({QStringLiteral("[ 0000 ] 模板操作员"), QStringLiteral("[ 0001 ] 系统管理员"),
                              QStringLiteral("[ 0002 ] 张三")}));
        QCOMPARE(form.windowTitle(), QStringLiteral("用户管理"));
    }

    void selectingLoadsTheOperator()
    {
        UserManagementForm form;
        select(form, QStringLiteral("0002"));
        QCOMPARE(control<QLineEdit>(form, "edtNo")->text(), QStringLiteral("0002"));
        QCOMPARE(control<QLineEdit>(form, "edtName")->text(), QStringLiteral("张三"));
        // A hash gives no password back: the edits stay empty, and empty edits keep the stored one.
        QVERIFY(control<QLineEdit>(form, "edtPassword")->text().isEmpty());
        QVERIFY(control<QLineEdit>(form, "edtPassword2")->text().isEmpty());
        QCOMPARE(control<QLineEdit>(form, "edtPassword")->echoMode(), QLineEdit::Password);
        // Only the selected operator's own rights rows are loaded: the two menu rights from init,
        // C10 first, and the one function right.
        QCOMPARE(form.menuRows().size(), 2);
        QCOMPARE(form.menuRows().at(0).code, QStringLiteral("C10"));
        QCOMPARE(form.functionRows().size(), 1);
    }

    void newNumbers_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("next");
        QTest::newRow("after 0001 to 0007")
            << QStringList{"0000", "0001", "0002", "0003", "0004", "0005", "0006", "0007"} << "0008";
        QTest::newRow("after 0099") << QStringList{"0000", "0099"} << "0100";
        // Gaps stay unused: with 0003 and 0010 present the next number is 0011, not 0001 or 0004.
        QTest::newRow("gap is not filled") << QStringList{"0000", "0003", "0010"} << "0011";
        QTest::newRow("empty table") << QStringList{} << "0001";
        // After 9999 there is no four-digit number, so an empty string signals that none is left.
        QTest::newRow("numbers used up") << QStringList{"0000", "9999"} << "";
    }

    void newNumbers()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, next);
        // The Operator table is emptied first, so only the listed numbers count.
        QVERIFY(ExecSQLStr(QStringLiteral("delete from Operator")));
        for (const QString &n : numbers)
            QVERIFY(ExecSQLStr(QStringLiteral("insert into Operator (OpNo, OpName, OpPwd) values (?, ?, '')"),
                               {n, n}));
        QCOMPARE(OperatorStore::nextOperatorNumber(), next);
    }

    void addCopiesTheTemplateWithSwitchedRights()
    {
        const int templateMenu =
            SqlKit::count(QStringLiteral("t_meun_t"), QStringLiteral("操作员代码='0000'"));
        const int templateFunctions =
            SqlKit::count(QStringLiteral("t_meun_gn_t"), QStringLiteral("操作员代码='0000'"));
        // The template must have enough rows for the copy counts to mean something, and D1 and 107
        // must be allowed so that switching them shows as ×.
        QVERIFY(templateMenu > 30 && templateFunctions > 20);
        QCOMPARE(allowed(QStringLiteral("t_meun_t"), QStringLiteral("0000"), QStringLiteral("D1")),
                 QStringLiteral("√"));
        QCOMPARE(allowed(QStringLiteral("t_meun_gn_t"), QStringLiteral("0000"), QStringLiteral("107")),
                 QStringLiteral("√"));

        UserManagementForm form;
        select(form, QStringLiteral("0002"));
        // addUser clears the edits and fills both grids with the template's rows, so a new
        // operator starts with a copy of 0000's rights.
        form.addUser();
        QVERIFY(control<QLineEdit>(form, "edtNo")->text().isEmpty());
        QVERIFY(control<QLineEdit>(form, "edtName")->text().isEmpty());
        QVERIFY(control<QLineEdit>(form, "edtPassword")->text().isEmpty());
        QCOMPARE(form.menuRows().size(), templateMenu);
        QCOMPARE(form.functionRows().size(), templateFunctions);

        auto *menuGrid = control<QTableView>(form, "DBGrid2");
        auto *functionGrid = control<QTableView>(form, "DBGrid3");
        form.switchMenuRight(rowOfCode(menuGrid, QStringLiteral("D1")));
        form.switchFunctionRight(rowOfCode(functionGrid, QStringLiteral("107")));
        // Switching 108 twice gives back √, so each switch toggles the flag rather than setting
        // it.
        form.switchFunctionRight(rowOfCode(functionGrid, QStringLiteral("108")));
        form.switchFunctionRight(rowOfCode(functionGrid, QStringLiteral("108"))); // switched back
        // Blanks around the name and password are typed on purpose; the checks below show that
        // both are stored untrimmed.
        type(form, QStringLiteral(" 李四 "), QStringLiteral(" pw1 "), QStringLiteral(" pw1 "));
        form.saveUser();

        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        // The form shows the number it assigned: 0003, the next one after 0000 to 0002.
        QCOMPARE(control<QLineEdit>(form, "edtNo")->text(), QStringLiteral("0003"));
        QCOMPARE(text(QStringLiteral("select OpName from Operator where OpNo='0003'")),
                 QStringLiteral(" 李四 "));
        const QString stored = text(QStringLiteral("select OpPwd from Operator where OpNo='0003'"));
        // The stored password must not contain the typed text; PasswordHash::verify checks it
        // instead.
        QVERIFY(!stored.contains(QLatin1String("pw1")));
        // The blanks are the password's own: the login compares what is typed, untrimmed.
        QVERIFY(PasswordHash::verify(stored, QStringLiteral(" pw1 ")));
        QVERIFY(!PasswordHash::verify(stored, QStringLiteral("pw1")));
        QCOMPARE(text(QStringLiteral("select CreateTime from Operator where OpNo='0003'")),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(SqlKit::count(QStringLiteral("t_meun_t"), QStringLiteral("操作员代码='0003'")),
                 templateMenu);
        QCOMPARE(SqlKit::count(QStringLiteral("t_meun_gn_t"), QStringLiteral("操作员代码='0003'")),
                 templateFunctions);
        QCOMPARE(allowed(QStringLiteral("t_meun_t"), QStringLiteral("0003"), QStringLiteral("D1")),
                 QStringLiteral("×"));
        QCOMPARE(allowed(QStringLiteral("t_meun_gn_t"), QStringLiteral("0003"), QStringLiteral("107")),
                 QStringLiteral("×"));
        QCOMPARE(allowed(QStringLiteral("t_meun_gn_t"), QStringLiteral("0003"), QStringLiteral("108")),
                 QStringLiteral("√"));
        // The template keeps its own rights, and the copies keep its order.
        QCOMPARE(allowed(QStringLiteral("t_meun_t"), QStringLiteral("0000"), QStringLiteral("D1")),
                 QStringLiteral("√"));
        QCOMPARE(allowed(QStringLiteral("t_meun_gn_t"), QStringLiteral("0000"), QStringLiteral("107")),
                 QStringLiteral("√"));
        QCOMPARE(text(QStringLiteral("select 序号 from t_meun_t where 操作员代码='0003' and 代码='D1'")),
                 text(QStringLiteral("select 序号 from t_meun_t where 操作员代码='0000' and 代码='D1'")));
        // Adding with a typed password writes one RowAdded log entry with an empty remark, unlike
        // the 密码初始化 remark in initialPassword.
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::RowAdded), 1);
        QCOMPARE(lastLogRemark(OperateLogType::RowAdded), QString());
        QCOMPARE(control<QTreeWidget>(form, "treeUser")->topLevelItemCount(), 4);
    }

    void initialPassword_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        // An installation's own initial password shows in the checkbox label; with none written,
        // the form falls back to 123456.
        QTest::newRow("installation's own") << "ab12"
                                            << "ab12";
        QTest::newRow("default") << ""
                                 << "123456";
    }

    void initialPassword()
    {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        if (!setting.isEmpty())
            QVERIFY(OperatorStore::writeInitialPassword(setting));
        // The setting must not appear in LocPara.ini as plain text.
        QVERIFY(!fx->readFile(QStringLiteral("LocPara.ini"))
                     .contains(setting.isEmpty() ? "x-none-x" : setting.toUtf8()));

        UserManagementForm form;
        QCOMPARE(control<QCheckBox>(form, "cbinit")->text(), QStringLiteral("口令初始化(%1)").arg(expected));
        select(form, QStringLiteral("0002"));
        control<QCheckBox>(form, "cbinit")->setChecked(true);
        // Ticking the box and calling toggleInitialPassword disables both password edits, so the
        // mismatching "other" typed next is ignored on save.
        form.toggleInitialPassword();
        QVERIFY(!control<QLineEdit>(form, "edtPassword")->isEnabled());
        QVERIFY(!control<QLineEdit>(form, "edtPassword2")->isEnabled());
        type(form, QStringLiteral("张三"), QString(), QStringLiteral("other"));
        form.saveUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QVERIFY(PasswordHash::verify(text(QStringLiteral("select OpPwd from Operator where OpNo='0002'")),
                                     expected));
        // A reset password is logged with the remark 密码初始化 instead of an empty one.
        QCOMPARE(lastLogRemark(OperateLogType::RowChanged), QStringLiteral("密码初始化"));

        // A new operator with the box ticked keeps the box's state through 添加.
        form.addUser();
        control<QLineEdit>(form, "edtName")->setText(QStringLiteral("新人"));
        form.saveUser();
        QVERIFY(PasswordHash::verify(text(QStringLiteral("select OpPwd from Operator where OpName='新人'")),
                                     expected));
        // The new operator also gets the initial password, and its RowAdded entry carries the same
        // remark.
        QCOMPARE(lastLogRemark(OperateLogType::RowAdded), QStringLiteral("密码初始化"));

        control<QCheckBox>(form, "cbinit")->setChecked(false);
        form.toggleInitialPassword();
        QVERIFY(control<QLineEdit>(form, "edtPassword")->isEnabled());
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("passwordsEmptied");
        QTest::newRow("no name") << ""
                                 << "a"
                                 << "a"
                                 << "单位名称不能为空，请输入!"
                                 << "edtName" << false;
        // The name is checked after trimming, so blanks alone count as no name, even though an
        // accepted name keeps its blanks.
        QTest::newRow("blank name") << "   "
                                    << "a"
                                    << "a"
                                    << "单位名称不能为空，请输入!"
                                    << "edtName" << false;
        // Blanks alone count as no password. This check comes before the mismatch check, since the
        // two edits also differ here.
        QTest::newRow("no password") << "王"
                                     << "  "
                                     << ""
                                     << "用户口令不能为空，请输入!"
                                     << "edtPassword" << false;
        // Only a mismatch empties both password edits; the other refusals keep what was typed.
        QTest::newRow("mismatch") << "王"
                                  << "a"
                                  << "b"
                                  << "两次输入口令不一致，请重新输入!"
                                  << "edtPassword" << true;
    }

    void refusedSaves()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        QFETCH(bool, passwordsEmptied);
        UserManagementForm form;
        // The form is shown and exposed so that QApplication::focusWidget can report the edit the
        // form moved focus to.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.addUser();
        type(form, name, password, again);
        form.saveUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({message}));
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Warning);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 focused);
        // The password edit ends up empty when the refusal empties it or when nothing was typed
        // into it.
        QCOMPARE(control<QLineEdit>(form, "edtPassword")->text().isEmpty(),
                 passwordsEmptied || password.isEmpty());
        // No refused save adds an operator: the fixture's two and init's 0002 remain.
        QCOMPARE(SqlKit::count(QStringLiteral("Operator")), 3);
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::RowAdded), 0);
    }

    void changeAnOperator()
    {
        UserManagementForm form;
        select(form, QStringLiteral("0002"));
        form.switchMenuRight(rowOfCode(control<QTableView>(form, "DBGrid2"), QStringLiteral("C12")));
        // C12 goes from √ to × and 107 from × to √.
        form.switchFunctionRight(rowOfCode(control<QTableView>(form, "DBGrid3"), QStringLiteral("107")));
        // Switching shows in the grid only; the database follows on 保存.
        QCOMPARE(allowed(QStringLiteral("t_meun_t"), QStringLiteral("0002"), QStringLiteral("C12")),
                 QStringLiteral("√"));
        type(form, QStringLiteral("张三丰"), QStringLiteral(" new "), QStringLiteral(" new "));
        form.saveUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QCOMPARE(text(QStringLiteral("select OpName from Operator where OpNo='0002'")),
                 QStringLiteral("张三丰"));
        QVERIFY(PasswordHash::verify(text(QStringLiteral("select OpPwd from Operator where OpNo='0002'")),
                                     QStringLiteral(" new ")));
        // After saveUser the switched rights are stored, and the untouched C10 keeps √.
        QCOMPARE(allowed(QStringLiteral("t_meun_t"), QStringLiteral("0002"), QStringLiteral("C12")),
                 QStringLiteral("×"));
        QCOMPARE(allowed(QStringLiteral("t_meun_t"), QStringLiteral("0002"), QStringLiteral("C10")),
                 QStringLiteral("√"));
        QCOMPARE(allowed(QStringLiteral("t_meun_gn_t"), QStringLiteral("0002"), QStringLiteral("107")),
                 QStringLiteral("√"));
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::RowChanged), 1);
        QCOMPARE(lastLogRemark(OperateLogType::RowChanged), QString());
        // Item 2 is operator 0002, and its label shows the new name.
        QVERIFY(control<QTreeWidget>(form, "treeUser")
                    ->topLevelItem(2)
                    ->text(0)
                    .endsWith(QStringLiteral("张三丰")));
    }

    void aFailingRightsRowStoresNothing()
    {
        // The trigger refuses only the function right with code 109, so the add fails partway
        // through copying the template's function rights. The checks then require that nothing of
        // the new operator is left.
        QVERIFY(ExecSQLStr(
            QStringLiteral("create trigger refuse before insert on t_meun_gn_t when new.代码='109' "
                           "begin select raise(abort, 'refused'); end")));
        UserManagementForm form;
        form.addUser();
        type(form, QStringLiteral("赵六"), QStringLiteral("x"), QStringLiteral("x"));
        form.saveUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("用户信息保存失败！")}));
        // edtNo stays empty because the new number is shown only after a successful save.
        QVERIFY(control<QLineEdit>(form, "edtNo")->text().isEmpty());
        QCOMPARE(SqlKit::count(QStringLiteral("Operator"), QStringLiteral("OpName='赵六'")), 0);
        QCOMPARE(SqlKit::count(QStringLiteral("t_meun_t"), QStringLiteral("操作员代码='0003'")), 0);
        QCOMPARE(SqlKit::count(QStringLiteral("t_meun_gn_t"), QStringLiteral("操作员代码='0003'")), 0);
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::RowAdded), 0);
        // The database's error text reaches ErrorLog.txt, while the message box shows only a
        // general failure.
        QVERIFY(fx->readFile(QStringLiteral("ErrorLog.txt")).contains("refused"));
    }

    void aFailingRightsUpdateKeepsTheOldOperator()
    {
        // Every update on t_meun_gn_t is refused, so saving 0002 fails at the rights step.
        QVERIFY(ExecSQLStr(QStringLiteral("create trigger refuse before update on t_meun_gn_t "
                                          "begin select raise(abort, 'refused'); end")));
        UserManagementForm form;
        select(form, QStringLiteral("0002"));
        type(form, QStringLiteral("改名"), QStringLiteral("zz"), QStringLiteral("zz"));
        // Only a switched right is written: this one fails.
        form.switchFunctionRight(rowOfCode(control<QTableView>(form, "DBGrid3"), QStringLiteral("107")));
        form.saveUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("用户信息保存失败！")}));
        // The name and the password were changed as well, yet both keep their old values, so the
        // operator change and the rights update succeed or fail together.
        QCOMPARE(text(QStringLiteral("select OpName from Operator where OpNo='0002'")),
                 QStringLiteral("张三"));
        QVERIFY(PasswordHash::verify(text(QStringLiteral("select OpPwd from Operator where OpNo='0002'")),
                                     QStringLiteral("abc")));
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::RowChanged), 0);
    }

    void emptyPasswordEditsKeepTheStoredPassword()
    {
        const QString before = text(QStringLiteral("select OpPwd from Operator where OpNo='0002'"));
        UserManagementForm form;
        select(form, QStringLiteral("0002"));
        // Only the name is changed; the hash is compared with the exact text read before the save.
        type(form, QStringLiteral("张三丰"), QString(), QString());
        form.saveUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QCOMPARE(text(QStringLiteral("select OpName from Operator where OpNo='0002'")),
                 QStringLiteral("张三丰"));
        QCOMPARE(text(QStringLiteral("select OpPwd from Operator where OpNo='0002'")), before);
    }

    // An initial-password setting that no longer deciphers (the key file was replaced) stores nothing.
    void anUnreadableInitialPasswordStoresNothing()
    {
        QVERIFY(OperatorStore::writeInitialPassword(QStringLiteral("ab12")));
        // Removing Secu.key after the setting was written is what makes it unreadable. The
        // operator's hash is read afterwards so the test can show the save leaves it alone.
        QFile::remove(fx->filePath(QStringLiteral("Secu.key")));
        const QString before = text(QStringLiteral("select OpPwd from Operator where OpNo='0002'"));
        UserManagementForm form;
        QCOMPARE(control<QCheckBox>(form, "cbinit")->text(), QStringLiteral("口令初始化(初始口令无法读取)"));
        select(form, QStringLiteral("0002"));
        control<QCheckBox>(form, "cbinit")->setChecked(true);
        form.toggleInitialPassword();
        form.saveUser();
        QCOMPARE(MessageLayer::shownTexts().size(), 1);
        QVERIFY(MessageLayer::shownTexts().first().contains(QStringLiteral("Secu.key")));
        QCOMPARE(text(QStringLiteral("select OpPwd from Operator where OpNo='0002'")), before);
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::RowChanged), 0);
    }

    void savingAnOperatorThatWasDeletedElsewhere()
    {
        UserManagementForm form;
        select(form, QStringLiteral("0002"));
        // The row is deleted after the form loaded it, so saveUser finds no row and reports
        // LoadedRow::goneMessage without logging a change.
        QVERIFY(ExecSQLStr(QStringLiteral("delete from Operator where OpNo='0002'")));
        form.saveUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({LoadedRow::goneMessage()}));
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::RowChanged), 0);
    }

    void refusedDeletes_data()
    {
        QTest::addColumn<QString>("opNo");
        QTest::addColumn<QString>("message");
        QTest::newRow("none selected") << ""
                                       << "请先选中要删除的用户！";
        // Template 0000 and current operator 0001 cannot be deleted, and a delete with nothing
        // selected is refused. Each refusal is an Information message, not a Warning.
        QTest::newRow("template") << "0000"
                                  << "系统管理员用户不能删除！";
        QTest::newRow("oneself") << "0001"
                                 << "当前用户正处在活动中，不能删除！";
    }

    void refusedDeletes()
    {
        QFETCH(QString, opNo);
        QFETCH(QString, message);
        UserManagementForm form;
        if (!opNo.isEmpty())
            select(form, opNo);
        form.deleteUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({message}));
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Information);
        QCOMPARE(SqlKit::count(QStringLiteral("Operator")), 3);
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::OperatorDeleted), 0);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        UserManagementForm form;
        select(form, QStringLiteral("0002"));
        // queueAnswer supplies the answer to the confirmation question that deleteUser asks before
        // it removes any row.
        MessageLayer::queueAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        form.deleteUser();
        QCOMPARE(MessageLayer::shownTexts(), QStringList({QStringLiteral("您确定删除 张三 用户吗？")}));
        const int left = yes ? 0 : 1;
        QCOMPARE(SqlKit::count(QStringLiteral("Operator"), QStringLiteral("OpNo='0002'")), left);
        // A confirmed delete also removes the operator's two menu rows and one function row from
        // init.
        QCOMPARE(SqlKit::count(QStringLiteral("t_meun_t"), QStringLiteral("操作员代码='0002'")), yes ? 0 : 2);
        QCOMPARE(SqlKit::count(QStringLiteral("t_meun_gn_t"), QStringLiteral("操作员代码='0002'")),
                 yes ? 0 : 1);
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::OperatorDeleted), yes ? 1 : 0);
        if (yes) {
            // The log remark records the deleted operator's number and name.
            QCOMPARE(lastLogRemark(OperateLogType::OperatorDeleted),
                     QStringLiteral("编号：0002；姓名：张三"));
            // The edits are cleared, and the tree drops to the two fixture operators.
            for (const char *edit : {"edtNo", "edtName", "edtPassword", "edtPassword2"})
                QVERIFY2(control<QLineEdit>(form, edit)->text().isEmpty(), edit);
            QCOMPARE(control<QTreeWidget>(form, "treeUser")->topLevelItemCount(), 2);
        }
    }

    void aFailingDeleteKeepsTheRights()
    {
        // The trigger refuses deleting the operator row. The rights rows must survive, so they are
        // deleted together with the operator or not at all.
        QVERIFY(ExecSQLStr(QStringLiteral("create trigger refuse before delete on Operator "
                                          "begin select raise(abort, 'refused'); end")));
        UserManagementForm form;
        select(form, QStringLiteral("0002"));
        form.deleteUser();
        // No answer was queued, yet the delete still goes ahead, so the failure message follows
        // the confirmation question and is read with last().
        QCOMPARE(MessageLayer::shownTexts().last(), QStringLiteral("用户删除失败！"));
        QCOMPARE(SqlKit::count(QStringLiteral("t_meun_t"), QStringLiteral("操作员代码='0002'")), 2);
        QCOMPARE(SqlKit::count(QStringLiteral("t_meun_gn_t"), QStringLiteral("操作员代码='0002'")), 1);
        QCOMPARE(OperatorRows::operateLogCount(OperateLogType::OperatorDeleted), 0);
    }

    // As long as the login field: a password that can be set can be typed there.
    void passwordsLongerThanTheLoginFieldCannotBeTyped()
    {
        UserManagementForm form;
        for (const char *name : {"edtPassword", "edtPassword2"}) {
            auto *edit = control<QLineEdit>(form, name);
            QTest::keyClicks(edit, QStringLiteral("1234567890123456789012345678901234567890"));
            // Forty characters are typed, and each edit keeps only PasswordHash::MaxLength of
            // them.
            QCOMPARE(edit->text().size(), PasswordHash::MaxLength);
        }
    }

    void editHint()
    {
        UserManagementForm form;
        form.explainEditing();
        QCOMPARE(MessageLayer::shownTexts(),
                 QStringList({QStringLiteral("请您选择一位操作员然后在右边编辑口令及姓名，编辑完再保存!")}));
    }

    void menuOpensOneChildWindow()
    {
        OperatorRows::add(QStringLiteral("0004"), QStringLiteral("王五"), QStringLiteral("w"),
                          {QStringLiteral("D1"), QStringLiteral("A1")});
        OperatorRows::add(QStringLiteral("0005"), QStringLiteral("孙七"), QStringLiteral("s"),
                          {QStringLiteral("B1")});
        QString who = QStringLiteral("0004"), password = QStringLiteral("w");
        // The runner answers the login dialog that MainWindow opens, logging in as 0004 with
        // password w, whose rights include D1.
        ModalRunner::setRunner([&who, &password](QDialog &d) {
            auto &dlg = static_cast<LoginForm &>(d);
            dlg.setCode(who);
            dlg.lookUpOperator();
            dlg.setPassword(password);
            dlg.logIn();
            return d.result();
        });
        // Building MainWindow runs the login through the runner, so loggedIn is already true right
        // after construction.
        MainWindow main;
        QVERIFY(main.loggedIn());
        // The work-flow window is the first child, so opening user management brings the count to
        // 2.
        CreateWorkFlowWindow(&main);
        main.openUserManagement();
        QCOMPARE(main.childWindowCount(), 2);
        QMdiSubWindow *sub = nullptr;
        for (QMdiSubWindow *w : main.mdiArea()->subWindowList()) {
            if (qobject_cast<UserManagementForm *>(w->widget()))
                sub = w;
        }
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());
        // A second open while the form is up adds no window.
        main.openUserManagement();
        QCOMPARE(main.childWindowCount(), 2);
        auto *form = static_cast<UserManagementForm *>(sub->widget());
        QPointer<QMdiSubWindow> guard(sub);
        form->exitForm();
        // The subwindow goes away through a deferred delete, so the posted DeferredDelete events
        // are processed before the QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QCOMPARE(main.childWindowCount(), 1);

        // Without the right the opener opens nothing either.
        Shared().CurRights = QStringLiteral(",B1");
        main.openUserManagement();
        QCOMPARE(main.childWindowCount(), 1);
    }
};

// QTEST_MAIN, unlike the GUI-less main of the other tests, creates a QApplication, which the forms
// and widgets need.
QTEST_MAIN(TestUserManagementForm)
#include "test_usermanagementform.moc"
