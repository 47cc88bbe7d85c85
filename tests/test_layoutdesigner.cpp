/*
 * Tests for the layout designer. Each test gets a freshly prepared weighing station folder from
 * init, opens the designer on the weighing screen design, acts on it through mouse clicks,
 * keystrokes or the designer's own select, drag and drop calls, then checks two stores. The
 * dict_sx table is read through LayoutStore::tableRows and tableValue. kjsz.ini is read through a
 * freshly loaded IniLayout or as raw bytes. Messages the designer shows are collected by
 * MessageLayer, which open() clears so a test counts only what its own steps produced.
 */
#include "controls.h"
#include "frame/datamodule.h"
#include "frame/layoutstore.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/widgets/messagelayer.h"
#include "stationfile.h"
#include "weighing/layout/layoutdesigner.h"
#include "weighing/layout/layoutdesignerstore.h"
#include "weighing/screen/weighingscreendesign.h"
#include "weighingstation.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using LayoutStore::Row;

// The layout designer: what a click, a drag, a drop and its buttons store in dict_sx and kjsz.ini.
class TestLayoutDesigner : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Converts a UTF-8 literal, which lets the tests use the Chinese control texts and property
    // names as they are stored.
    static QString s(const char *text) { return QString::fromUtf8(text); }
    // Each row is flattened to "property=value" in the order tableRows returns them, so comparing
    // two lists also checks the row order.
    static QStringList rowsOf(const QString &name)
    {
        QStringList rows;
        QSqlQuery query(DM().mainConnect());
        for (const Row &r : LayoutStore::tableRows(query, name))
            rows << r.property + QLatin1Char('=') + r.value;
        return rows;
    }
    static QString stored(const QString &name, const QString &property)
    {
        QSqlQuery query(DM().mainConnect());
        return LayoutStore::tableValue(query, name, property).value_or(s("<none>"));
    }
    // The file is reloaded on every call, so this reads what was saved to disk. hasValue is
    // checked first because value() falls back to a default for absent keys.
    static QString inFile(const QString &name, const QString &property)
    {
        LayoutStore::IniLayout ini;
        ini.load();
        return ini.hasValue(name, property) ? ini.value(name, property) : s("<none>");
    }
    // The value typed over the property's row of the grid, stored with Enter.
    static void enterInGrid(LayoutDesigner &form, const QString &property, const QString &value)
    {
        // Precondition: the property must be a row of the grid, whose column 0 lists the selected
        // control's properties. The search stops only on a match.
        auto *grid = requireControl<QTableWidget>(form, s("DBGrid1"));
        int row = 0;
        while (grid->item(row, 0)->text() != property)
            ++row;
        // Making column 1 current and giving the grid focus sends Enter to the edited value cell,
        // which is where the designer picks the change up.
        grid->setCurrentCell(row, 1);
        grid->item(row, 1)->setText(value);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    }
    std::unique_ptr<LayoutDesigner> open()
    {
        auto form = std::make_unique<LayoutDesigner>(&BuildWeighingScreenDesign);
        form->show();
        // A window that is not exposed only gives a warning; the test still goes on and may fail
        // on the clicks that follow.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the designer was not exposed");
        // Anything shown while the designer opened is dropped here, so later checks of shownTexts
        // see only the test's own messages.
        MessageLayer::clearShown();
        return form;
    }

private slots:
    void init() { m_folder = prepareWeighingStation(); }
    void cleanup() { releaseWeighingStation(m_folder); }

    void firstClickStoresALabelsRows()
    {
        const auto f = open();
        auto *label = requireControl<QLabel>(*f, s("lb_guige"));
        // The label starts with no rows, so the first click is what creates them.
        QVERIFY(rowsOf(s("lb_guige")).isEmpty());
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(f->selectedName(), s("lb_guige"));
        // Geometry comes from the label as laid out. The remaining values are the fixed texts the
        // designer writes for a label on its first selection.
        const QStringList expected{s("左边距=%1").arg(label->x()),
                                   s("上边距=%1").arg(label->y()),
                                   s("高度=%1").arg(label->height()),
                                   s("宽度=%1").arg(label->width()),
                                   s("字体名称=宋体"),
                                   s("字体大小=9"),
                                   s("字体及颜色=-2147483640"),
                                   s("字体类型=0"),
                                   s("填允颜色=$8000000F"),
                                   s("标题=") + label->text(),
                                   s("透明=1"),
                                   s("可视=true"),
                                   s("可用=true")};
        QCOMPARE(rowsOf(s("lb_guige")), expected);
        // The grid shows exactly one line per stored row.
        QCOMPARE(requireControl<QTableWidget>(*f, s("DBGrid1"))->rowCount(), int(expected.size()));
        // A second click on a control that already has rows neither adds duplicates nor changes
        // values.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(rowsOf(s("lb_guige")), expected);
    }

    void dragStoresThePositionOnly()
    {
        const auto f = open();
        auto *field = requireControl<QLineEdit>(*f, s("db_guige1"));
        const QPoint from = field->pos();
        const QString width = inFile(s("db_guige1"), LayoutStore::Width);
        // Pressed at (5,5) and dragged to (25,12), the control moves by the difference, (20,7),
        // from where it started.
        f->SelectDesignControl(field, QPoint(5, 5));
        f->DragDesignControl(field, QPoint(25, 12));
        f->DropDesignControl(field);
        QCOMPARE(field->pos(), from + QPoint(20, 7));
        QCOMPARE(stored(s("db_guige1"), LayoutStore::Left), QString::number(from.x() + 20));
        QCOMPARE(stored(s("db_guige1"), LayoutStore::Top), QString::number(from.y() + 7));
        QCOMPARE(inFile(s("db_guige1"), LayoutStore::Left), QString::number(from.x() + 20));
        // Only the position is written on a drop: the width in the file stays what it was before
        // the drag.
        QCOMPARE(inFile(s("db_guige1"), LayoutStore::Width), width);
    }

    void dropWithoutAPositionRowLeavesTheFile()
    {
        const auto f = open();
        auto *field = requireControl<QLineEdit>(*f, s("db_guige1"));
        f->SelectDesignControl(field, QPoint(5, 5));
        // The position rows are removed after selection, so at drop time dict_sx holds no Left or
        // Top for the field.
        QVERIFY(ExecSQLStr(s("delete from dict_sx where 控件名称=? and 属性 in (?, ?)"),
                           {s("db_guige1"), LayoutStore::Left, LayoutStore::Top}));
        const QByteArray before = m_folder->readFile(s("kjsz.ini"));
        f->DragDesignControl(field, QPoint(45, 5));
        f->DropDesignControl(field);
        // The drop stores Left in dict_sx again, yet kjsz.ini must stay byte for byte the same.
        QCOMPARE(stored(s("db_guige1"), LayoutStore::Left), QString::number(field->x()));
        QVERIFY(m_folder->readFile(s("kjsz.ini")) == before);
    }

    void deleteControl_data()
    {
        QTest::addColumn<QString>("name"); // empty: nothing selected
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("hides");
        // With nothing selected, ToolButton6 acts on lb_biahao. The two panels and Edit14 marked
        // false must stay visible.
        QTest::newRow("nothing selected") << QString() << s("lb_biahao") << true;
        QTest::newRow("plan panel") << s("suiPanel3") << s("suiPanel3") << true;
        QTest::newRow("weight panel") << s("suiPanel7") << s("suiPanel7") << false;
        QTest::newRow("1# display") << s("Edit14") << s("Edit14") << false;
        QTest::newRow("field") << s("db_guige1") << s("db_guige1") << true;
    }
    void deleteControl()
    {
        QFETCH(QString, name);
        QFETCH(QString, hidden);
        const auto f = open();
        if (!name.isEmpty())
            f->SelectDesignControl(requireControl(*f, name), QPoint(1, 1));
        QTest::mouseClick(requireControl<QToolButton>(*f, s("ToolButton6")), Qt::LeftButton);
        QFETCH(bool, hides);
        QCOMPARE(requireControl(*f, hidden)->isVisible(), !hides);
        QCOMPARE(inFile(hidden, LayoutStore::Visible), hides ? s("false") : s("true"));
        // When the control is hidden, the table must hold "false". When it is not, only the file's
        // "true" is checked.
        QCOMPARE(stored(hidden, LayoutStore::Visible),
                 hides ? s("false") : stored(hidden, LayoutStore::Visible));
    }

    void hiddenControlsShownAgain()
    {
        // Both labels start hidden in dict_sx and in kjsz.ini before the designer opens, so it
        // opens with them hidden.
        for (const char *name : {"lb_guige", "db_guige1"})
            QVERIFY(ExecSQLStr(s("insert into dict_sx (控件名称, 属性, 取值, mc, lb) values (?, ?, ?, ?, ?)"),
                               {s(name), LayoutStore::Visible, s("false"), s("规格"), s("标签")}));
        QVERIFY(DesignerStore::writeIni({{s("lb_guige"), LayoutStore::Visible, s("false")},
                                         {s("db_guige1"), LayoutStore::Visible, s("false")}},
                                        nullptr));
        const auto f = open();
        QVERIFY(!requireControl(*f, s("lb_guige"))->isVisible());
        QTest::mouseClick(requireControl<QToolButton>(*f, s("ToolButton5")), Qt::LeftButton);
        auto *list = requireControl<QListWidget>(*f, s("lstdevno"));
        QVERIFY(list->isVisible());
        // Restoring with no item selected only shows the prompt and changes nothing.
        f->restoreChosenControls();
        QCOMPARE(MessageLayer::shownTexts(), QStringList{s("请选择控件名称!")});
        QStringList names;
        for (int i = 0; i < list->count(); ++i) {
            // Each item carries the control name in Qt::UserRole; the displayed text is not what
            // identifies the control.
            names << list->item(i)->data(Qt::UserRole).toString();
            if (names.last() == s("lb_guige") || names.last() == s("db_guige1"))
                list->item(i)->setSelected(true);
        }
        QVERIFY(names.contains(s("lb_guige")) && names.contains(s("db_guige1")));
        const int before = list->count();
        f->restoreChosenControls();
        // The two restored controls leave the list.
        QCOMPARE(list->count(), before - 2);
        for (const char *name : {"lb_guige", "db_guige1"}) {
            QWidget *w = requireControl(*f, s(name));
            QVERIFY(w->isVisible());
            // Restored controls are placed at (32,36), not at a position read from the stores.
            QCOMPARE(w->pos(), QPoint(32, 36));
            QCOMPARE(stored(s(name), LayoutStore::Visible), s("true"));
            QCOMPARE(inFile(s(name), LayoutStore::Visible), s("true"));
        }
    }

    void hiddenLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("fitted");
        // Short text is padded with spaces; long text is cut. In the test data each of these
        // Chinese characters takes two places and is never split: 15 places hold seven of them
        // (14) plus one space, and 8 places hold "品名标签" exactly.
        QTest::newRow("filled") << s("lb_xh") << 8 << s("lb_xh   ");
        QTest::newRow("cut") << s("abcdefghij") << 4 << s("abcd");
        QTest::newRow("whole characters") << s("品名标签品名标签") << 15 << s("品名标签品名标 ");
        QTest::newRow("fits exactly") << s("品名标签") << 8 << s("品名标签");
    }
    void hiddenLines()
    {
        QFETCH(QString, text);
        QFETCH(int, places);
        QTEST(DesignerStore::fitToPlaces(text, places), "fitted");
    }

    void propertyGridStoresAndSynchronises_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("stored");
        // "123" is stored and applied as the width. "12a" is refused with one message, and the
        // width stays as it was in the control, dict_sx and kjsz.ini.
        QTest::newRow("number") << s("123") << true;
        QTest::newRow("no number") << s("12a") << false;
    }
    void propertyGridStoresAndSynchronises()
    {
        QFETCH(QString, value);
        QFETCH(bool, stored);
        const auto f = open();
        auto *field = requireControl<QLineEdit>(*f, s("db_guige1"));
        const int width = field->width();
        f->SelectDesignControl(field, QPoint(1, 1));
        // Selecting and dropping without movement fills the grid with the field's rows, so
        // enterInGrid finds the width row.
        f->DropDesignControl(field);
        enterInGrid(*f, LayoutStore::Width, value);
        QCOMPARE(this->stored(s("db_guige1"), LayoutStore::Width), stored ? value : QString::number(width));
        QCOMPARE(field->width(), stored ? 123 : width);
        QCOMPARE(inFile(s("db_guige1"), LayoutStore::Width), stored ? value : QString::number(width));
        QCOMPARE(MessageLayer::shownTexts().size(), stored ? 0 : 1);
    }

    // A caption typed into the grid goes into dict_sx and kjsz.ini whatever its characters, and the whole
    // file reads back. One the file cannot hold (a line break, a control character) is refused naming the
    // property before anything is stored: dict_sx, the file and the control keep what they had.
    void captionsOfAnyCharacters_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("refused"); // what the message says; empty when stored
        QTest::newRow("GBK") << s("货物规格") << QString();
        QTest::newRow("euro") << s("规格€") << QString();
        QTest::newRow("emoji") << s("规格😀") << QString();
        // A character outside the Basic Multilingual Plane, held in the QString as a surrogate
        // pair.
        QTest::newRow("GB18030 only") << s("\U00020000规格") << QString();
        QTest::newRow("short GBK name") << s("毛") << QString();
        QTest::newRow("line break") << s("规格\r\n[lb_pinming]") << s("换行");
        QTest::newRow("control character") << s("规\x01格") << s("控制字符");
    }
    void captionsOfAnyCharacters()
    {
        QFETCH(QString, caption);
        QFETCH(QString, refused);
        const auto f = open();
        auto *label = requireControl<QLabel>(*f, s("lb_guige"));
        // The first click stores the label's rows. The snapshots that follow are taken after it,
        // so only the grid edit can change them.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
        const QString shown = label->text();
        const QStringList rows = rowsOf(s("lb_guige"));
        const QByteArray before = m_folder->readFile(s("kjsz.ini"));
        // Every key of the file before the edit, used later to prove that other controls' values
        // did not move.
        const QMap<QString, QString> others = StationFileValues(LayoutStore::iniPath());
        enterInGrid(*f, LayoutStore::Caption, caption);
        // Refused path: one message naming both the caption property and the reason, with dict_sx,
        // the file bytes and the label text unchanged.
        if (!refused.isEmpty()) {
            QCOMPARE(MessageLayer::shownTexts().size(), 1);
            QVERIFY2(MessageLayer::shownTexts().first().contains(LayoutStore::Caption) &&
                         MessageLayer::shownTexts().first().contains(refused),
                     qPrintable(MessageLayer::shownTexts().first()));
            QCOMPARE(rowsOf(s("lb_guige")), rows);
            QCOMPARE(m_folder->readFile(s("kjsz.ini")), before);
            QCOMPARE(label->text(), shown);
            return;
        }
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QCOMPARE(stored(s("lb_guige"), LayoutStore::Caption), caption);
        QCOMPARE(label->text(), caption);
        bool readable = false;
        // The whole file must parse again after the write, and every key outside lb_guige's
        // section must keep its old value. A caption cannot split into new sections or keys.
        const QMap<QString, QString> after = StationFileValues(LayoutStore::iniPath(), &readable);
        QVERIFY(readable);
        QCOMPARE(after.value(s("lb_guige/") + LayoutStore::Caption), caption);
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            if (!it.key().startsWith(s("lb_guige/")))
                QCOMPARE(after.value(it.key(), s("<none>")), it.value());
    }

    void fontAndColourDialogs()
    {
        const auto f = open();
        auto *label = requireControl<QLabel>(*f, s("lb_guige"));
        f->SelectDesignControl(label, QPoint(1, 1));
        const QStringList rows = rowsOf(s("lb_guige"));
        // The dialog hooks returning nullopt act as a cancelled dialog; neither call may touch the
        // stored rows.
        f->chooseFont = [](const QFont &) { return std::nullopt; };
        f->chooseColour = [](const QColor &) { return std::nullopt; };
        f->setSelectedFont();
        f->setSelectedFillColour();
        QCOMPARE(rowsOf(s("lb_guige")), rows);

        QFont chosen(s("宋体"), 16);
        chosen.setItalic(true);
        f->chooseFont = [chosen](const QFont &) { return chosen; };
        f->chooseColour = [](const QColor &) { return QColor(0, 0, 255); };
        f->setSelectedFont();
        f->setSelectedFillColour();
        QCOMPARE(stored(s("lb_guige"), LayoutStore::FontSize), s("16"));
        // Size 16 with italic on is stored as font size "16" and style "2".
        QCOMPARE(stored(s("lb_guige"), LayoutStore::FontStyle), s("2"));
        // The fill colour is written in hex with blue in the high byte: rgb (0,0,255) is stored as
        // $FF0000. The label's Window palette colour is set to the chosen colour.
        QCOMPARE(stored(s("lb_guige"), LayoutStore::FillColour), s("$FF0000"));
        QCOMPARE(inFile(s("lb_guige"), LayoutStore::FillColour), s("$FF0000"));
        QCOMPARE(label->font().pointSize(), 16);
        QVERIFY(label->font().italic());
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0, 0, 255));
    }

    // The designer shows the layout the screen would: two indicators, dict_sx.
    void opensWithTheTableLayout()
    {
        // With two indicators the designer reads the table layout, so the Left row of 7 inserted
        // here becomes the label's x.
        Shared().Weighing.scaleCount = IndicatorCount::Two;
        QVERIFY(ExecSQLStr(
            s("insert into dict_sx (控件名称, 属性, 取值) values (?, ?, ?), (?, ?, ?)"),
            {s("lb_guige"), LayoutStore::Visible, s("true"), s("lb_guige"), LayoutStore::Left, s("7")}));
        const auto f = open();
        QCOMPARE(requireControl(*f, s("lb_guige"))->x(), 7);
        QVERIFY(requireControl(*f, s("suiPanel13"))->isVisible());
        QVERIFY(requireControl(*f, s("suiPanel4"))->isVisible());
    }
};

QTEST_MAIN(TestLayoutDesigner)
#include "test_layoutdesigner.moc"
