#include "controls.h"
#include "frame/datamodule.h"
#include "frame/finddialog.h"
#include "frame/forms/finddialogform.h"
#include "frame/forms/modalrunner.h"
#include "frame/listbuilders.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "programfolderfixture.h"
#include "sqlkit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTest>

#include <memory>

// A dictionary-like table whose names hold "12" at the start, the end, in the middle and alone.
class TestFindDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<FindDialogForm> m_form;
    // The caller's list: newest first, with a selection of its own.
    ListSource m_source;
    std::unique_ptr<WindowedListModel> m_list;

    template <typename T> T *child(const char *name) { return requireControl<T>(*m_form, name); }
    void find(const QString &caption, const QString &text, const QString &mode)
    {
        child<QComboBox>("sc_col")->setCurrentText(caption);
        child<QLineEdit>("sc_text")->setText(text);
        child<QComboBox>("sc_con")->setCurrentText(mode);
        m_form->searchRows();
    }
    // The codes of the listed rows, sorted: the search has no order of its own.
    QStringList listedCodes()
    {
        WindowedListModel *list = m_list.get();
        QStringList codes;
        for (int row = 0; row < list->rowCount(); ++row)
            codes << list->index(row, 0).data().toString();
        codes.sort();
        return codes;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        SqlKit::exec(QStringLiteral(
            "create table Dict_Test (编码 varchar(10), 名称 varchar(50), 数量 integer, 备注 varchar(50))"));
        const QString caption =
            QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) values "
                           "('Dict_Test', ?, ?, ?, ?, '', '', '')");
        SqlKit::exec(caption, {QStringLiteral("编码"), QStringLiteral("编码"), 1, QStringLiteral("√")});
        SqlKit::exec(caption, {QStringLiteral("名称"), QStringLiteral("单位名称"), 2, QStringLiteral("√")});
        SqlKit::exec(caption, {QStringLiteral("数量"), QStringLiteral("件数"), 3, QStringLiteral("√")});
        SqlKit::exec(caption, {QStringLiteral("备注"), QStringLiteral("说明"), 4, QStringLiteral("×")});
        const QString row =
            QStringLiteral("insert into Dict_Test (编码, 名称, 数量, 备注) values (?, ?, ?, '')");
        SqlKit::exec(row, {QStringLiteral("01"), QStringLiteral("A12"), 5});
        SqlKit::exec(row, {QStringLiteral("02"), QStringLiteral("12A"), 12});
        SqlKit::exec(row, {QStringLiteral("03"), QStringLiteral("B12C"), 120});
        SqlKit::exec(row, {QStringLiteral("04"), QStringLiteral("12"), 7});
        SqlKit::exec(row, {QStringLiteral("05"), QStringLiteral("O'Brien"), 8});
        m_source = {};
        QVERIFY(LoadFieldCaptions(QStringLiteral("Dict_Test"), &m_source));
        m_source.table = QStringLiteral("Dict_Test");
        m_source.orderColumn = QStringLiteral("编码");
        m_source.descending = true;
        m_source.where = QStringLiteral("where 数量>?");
        m_source.binds = {1};
        m_list = std::make_unique<WindowedListModel>();
        OpenCaptionedSelect(m_list.get(), m_source);
        MessageLayer::clearShown();
        m_form = std::make_unique<FindDialogForm>(m_source, m_list.get());
    }
    void cleanup()
    {
        m_form.reset();
        m_list.reset();
        ModalRunner::setRunner({});
        m_folder.reset();
    }

    void startsOnTheFirstCaptionAndMode()
    {
        QComboBox *columns = child<QComboBox>("sc_col");
        QCOMPARE(m_form->windowTitle(), QStringLiteral("查询"));
        QCOMPARE(columns->count(), 3);
        QCOMPARE(columns->currentText(), QStringLiteral("编码"));
        QCOMPARE(child<QComboBox>("sc_colm")->currentText(), QStringLiteral("编码"));
        QVERIFY(child<QComboBox>("sc_colm")->isHidden());
        QCOMPARE(child<QComboBox>("sc_con")->currentText(), QStringLiteral("与项目内任何部分匹配"));
        QCOMPARE(child<QComboBox>("sc_con")->count(), 4);
        columns->setCurrentIndex(2);
        QCOMPARE(child<QComboBox>("sc_colm")->currentText(), QStringLiteral("数量"));
    }

    void matches_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("codes");
        const QStringList all{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                              QStringLiteral("04"), QStringLiteral("05")};
        QTest::newRow("any part") << QStringLiteral("单位名称") << QStringLiteral("12")
                                  << QStringLiteral("与项目内任何部分匹配")
                                  << QStringList{QStringLiteral("01"), QStringLiteral("02"),
                                                 QStringLiteral("03"), QStringLiteral("04")};
        QTest::newRow("empty mode is any part") << QStringLiteral("单位名称") << QStringLiteral("2C")
                                                << QString() << QStringList{QStringLiteral("03")};
        QTest::newRow("whole item") << QStringLiteral("单位名称") << QStringLiteral("12")
                                    << QStringLiteral("匹配整个项目") << QStringList{QStringLiteral("04")};
        QTest::newRow("from the item's start keeps the endings")
            << QStringLiteral("单位名称") << QStringLiteral("12") << QStringLiteral("从项目开始匹配")
            << QStringList{QStringLiteral("01"), QStringLiteral("04")};
        QTest::newRow("from the end keeps the beginnings")
            << QStringLiteral("单位名称") << QStringLiteral("12") << QStringLiteral("从尾部开始匹配")
            << QStringList{QStringLiteral("02"), QStringLiteral("04")};
        QTest::newRow("blanks around the text")
            << QStringLiteral("单位名称") << QStringLiteral("  12  ") << QStringLiteral(" 匹配整个项目 ")
            << QStringList{QStringLiteral("04")};
        QTest::newRow("a typed mode lists everything")
            << QStringLiteral("单位名称") << QStringLiteral("12") << QStringLiteral("模糊") << all;
        QTest::newRow("a quote is part of the text")
            << QStringLiteral("单位名称") << QStringLiteral("O'B") << QStringLiteral("从尾部开始匹配")
            << QStringList{QStringLiteral("05")};
        QTest::newRow("a number column")
            << QStringLiteral("件数") << QStringLiteral("12") << QStringLiteral("匹配整个项目")
            << QStringList{QStringLiteral("02")};
        QTest::newRow("another caption")
            << QStringLiteral("编码") << QStringLiteral("5") << QStringLiteral("与项目内任何部分匹配")
            << QStringList{QStringLiteral("05")};
    }
    void matches()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, mode);
        QFETCH(QStringList, codes);
        find(caption, text, mode);
        QCOMPARE(listedCodes(), codes);
        QVERIFY(MessageLayer::shown().isEmpty());
    }

    void resultCarriesThePlainColumnNames()
    {
        find(QStringLiteral("单位名称"), QStringLiteral("12"), QStringLiteral("匹配整个项目"));
        const QSqlRecord fields = m_list->record();
        QCOMPARE(fields.count(), 3);
        QCOMPARE(fields.fieldName(1), QStringLiteral("名称"));
        QCOMPARE(fields.fieldName(2), QStringLiteral("数量"));
    }

    void theCallersListTakesTheResultAlone()
    {
        find(QStringLiteral("单位名称"), QStringLiteral("12"), QStringLiteral("匹配整个项目"));
        m_form->exitForm();
        QCOMPARE(m_list->rowCount(), 1); // the last result stays for the caller's grid
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("listKept");
        QTest::newRow("no text") << QStringLiteral("单位名称") << QStringLiteral("   ")
                                 << QStringLiteral("对不起,请输入查询内容!") << true;
        QTest::newRow("no caption") << QStringLiteral("  ") << QStringLiteral("12")
                                    << QStringLiteral("对不起,请输入查询所在项目!") << true;
        QTest::newRow("a caption that names no column")
            << QStringLiteral("名称 from Dict_Test --") << QStringLiteral("12")
            << QStringLiteral("对不起,请输入查询所在项目!") << false;
        QTest::newRow("nothing found") << QStringLiteral("单位名称") << QStringLiteral("无此单位")
                                       << QStringLiteral("对不起，没有查到数据！") << false;
    }
    void refusals()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, listKept);
        const int before = m_list->rowCount();
        find(caption, text, QStringLiteral("与项目内任何部分匹配"));
        QCOMPARE(MessageLayer::shownTexts(), QStringList{message});
        QCOMPARE(MessageLayer::shown().first().icon, MessageLayer::Icon::Warning);
        QCOMPARE(MessageLayer::shown().first().buttons, MessageLayer::Buttons(QMessageBox::Yes));
        QCOMPARE(m_list->rowCount(), listKept ? before : 0);
    }

    void statementTexts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        const QString select = QStringLiteral("select 编码,名称 from Dict_Test");
        QTest::newRow("any part") << QStringLiteral("与项目内任何部分匹配")
                                  << select + QStringLiteral(" where 名称 like ?")
                                  << QVariantList{QStringLiteral("%1 2%")};
        QTest::newRow("whole") << QStringLiteral("匹配整个项目") << select + QStringLiteral(" where 名称=?")
                               << QVariantList{QStringLiteral("1 2")};
        QTest::newRow("ending") << QStringLiteral("从项目开始匹配")
                                << select + QStringLiteral(" where 名称 like ?")
                                << QVariantList{QStringLiteral("%1 2")};
        QTest::newRow("beginning") << QStringLiteral("从尾部开始匹配")
                                   << select + QStringLiteral(" where 名称 like ?")
                                   << QVariantList{QStringLiteral("1 2%")};
        QTest::newRow("other") << QStringLiteral("全部") << select << QVariantList{};
    }
    void statementTexts()
    {
        QFETCH(QString, mode);
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        const BoundStatement s = FindMatch::statement({QStringLiteral("编码"), QStringLiteral("名称")},
                                                      QStringLiteral("Dict_Test"), QStringLiteral("名称"),
                                                      QStringLiteral(" 1 2 "), mode);
        QCOMPARE(s.sql, sql);
        QCOMPARE(s.binds, binds);
    }

    void opensModally()
    {
        QString seen;
        ModalRunner::setRunner([&](QDialog &dialog) {
            seen = dialog.objectName() + QLatin1Char('|') + dialog.windowTitle();
            return int(QDialog::Accepted);
        });
        QCOMPARE(ShowFindDialog(nullptr, m_source, m_list.get()), int(QDialog::Accepted));
        QCOMPARE(seen, QStringLiteral("unit_find|查询"));
    }
};

QTEST_MAIN(TestFindDialog)
#include "test_finddialog.moc"
