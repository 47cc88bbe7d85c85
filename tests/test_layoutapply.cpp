/*
 * Checks how the weighing screen's constructor lays out its controls from the stored layout, by
 * comparing its controls with a reference screen. Each test first seeds the station: it writes
 * kjsz.ini in GBK or fills dict_sx. It then builds a screen through open(), which sets the scale
 * count and clears the message layer, so each screen reads one layout source and reports only its
 * own messages. A screen opened with scale count "3" serves as the designed reference for geometry
 * and visibility. The fixture prepares a fresh station folder before each test and releases it
 * after.
 */
#include "controls.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "platform/textcodec.h"
#include "platform/widgets/messagelayer.h"
#include "weighing/layout/layoutapply.h"
#include "weighing/layout/layoutseed.h"
#include "weighing/screen/weighingscreen.h"
#include "weighing/screen/weighingscreendesign.h"
#include "weighingstation.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

// The stored layout applied when the weighing screen is created: kjsz.ini with one indicator, dict_sx
// with two, the shipped kjsz.ini that opens a new station's screen complete.
class TestLayoutApply : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    static QString s(const char *text) { return QString::fromUtf8(text); }
    // Visibility relative to the parent reads the widget's own hidden flag, so the answer does not
    // depend on whether the top-level screen is on display.
    static bool shown(const QWidget *w) { return w->isVisibleTo(w->parentWidget()); }

    // kjsz.ini written in GBK, as stations keep it.
    void writeIni(const QString &text) { m_folder->writeFile(s("kjsz.ini"), TextCodec::toGbk(text)); }
    // dict_sx holding exactly `rows`, each "control|property|value".
    void setTable(const QStringList &rows)
    {
        // The table is emptied first so that the station's seeded rows never mix with a test's
        // rows; each row needs at least two '|' separators, or f[1] and f[2] index past the list.
        QVERIFY(ExecSQLStr(s("delete from dict_sx")));
        for (const QString &row : rows) {
            const QStringList f = row.split(QLatin1Char('|'));
            QVERIFY(ExecSQLStr(s("insert into dict_sx (控件名称, 属性, 取值) values (?, ?, ?)"),
                               {f[0], f[1], f[2]}));
        }
    }
    // What the layout step said (the ports of a station without indicators have their own messages).
    static QStringList layoutMessages()
    {
        QStringList texts = MessageLayer::shownTexts();
        // Keeps only the invalid-integer messages and those naming kjsz, dropping whatever else
        // the creation reports.
        texts.removeIf([](const QString &t) { return !t.contains(s("整数值")) && !t.contains(s("kjsz")); });
        return texts;
    }
    std::unique_ptr<WeighingScreen> open(const QString &scaleCount)
    {
        // The scale count must be set before construction, because the constructor reads it to
        // choose the source: "1" reads kjsz.ini and "2" reads dict_sx, as the tests below rely on.
        Shared().Weighing.scaleCount = WeighingSettings::scaleCountOf(scaleCount);
        MessageLayer::clearShown();
        return std::make_unique<WeighingScreen>();
    }

private slots:
    void init() { m_folder = prepareWeighingStation(); }
    void cleanup() { releaseWeighingStation(m_folder); }

    void shippedFileIsTheDesign()
    {
        QFile shipped(QStringLiteral(PONDERIX_SOURCE_DIR "/data/kjsz.ini"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // The shipped file must equal, byte for byte, the file generated from
        // BuildWeighingScreenDesign.
        QVERIFY2(shipped.readAll() == LayoutSeed::designedIni(&BuildWeighingScreenDesign),
                 "data/kjsz.ini is behind the screen's design: run layoutseed");
    }

    // A new station (the shipped kjsz.ini, one indicator) sees the designed screen.
    void freshStationOpensComplete()
    {
        const auto designed = open(s("3"));
        const auto fresh = open(s("1"));
        QVERIFY(layoutMessages().isEmpty());
        int compared = 0;
        for (const LayoutTarget &t : fresh->layoutTargets()) {
            // This control is skipped because the designed reference keeps the 2# panel, so
            // comparing it here would always differ.
            if (t.name == s("suiPanel13")) // one indicator: the creation hides the 2# panel
                continue;
            const QWidget *d = requireControl(*designed, t.name);
            // Pairing each value with the control's name makes a failing comparison print which
            // control differs.
            QCOMPARE(std::pair(t.name, t.widget->geometry()), std::pair(t.name, d->geometry()));
            QCOMPARE(std::pair(t.name, shown(t.widget)), std::pair(t.name, shown(d)));
            QCOMPARE(std::pair(t.name, t.widget->isEnabled()), std::pair(t.name, d->isEnabled()));
            ++compared;
        }
        // This guards against the loop passing with little or nothing compared if layoutTargets
        // ever returned fewer controls.
        QVERIFY(compared > 200);
        QVERIFY(shown(requireControl(*fresh, s("db_biahao"))));
        QVERIFY(shown(requireControl<QComboBox>(*fresh, s("db_pinming"))->lineEdit()));
        QCOMPARE(requireControl<QLineEdit>(*fresh, s("Edit14"))->font().pointSize(), 30);
    }

    void iniLayout_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("visible");
        // A null rectangle in this column means the control must keep the geometry of the designed
        // reference.
        QTest::addColumn<QRect>("geometry"); // empty: as designed
        QTest::addColumn<QString>("message");

        // An empty kjsz.ini hides fields and panels but leaves tool buttons and plate keys shown.
        QTest::newRow("empty file hides a field")
            << QString() << s("db_biahao") << false << QRect() << QString();
        QTest::newRow("empty file hides a panel")
            << QString() << s("suiPanel1") << false << QRect() << QString();
        QTest::newRow("empty file keeps tool buttons")
            << QString() << s("ToolButton5") << true << QRect() << QString();
        QTest::newRow("empty file keeps the plate keys")
            << QString() << s("spt_1") << true << QRect() << QString();
        // A 可视 value other than "true" leaves the control as designed: it stays shown, and its 左边距
        // is not applied.
        QTest::newRow("other visibility text")
            << s("[db_pinming]\n可视=1\n左边距=5\n") << s("db_pinming") << true << QRect() << QString();
        // p_sscx stays hidden even with 可视=true, yet still takes the geometry from its keys.
        QTest::newRow("keyboard stays hidden")
            << s("[p_sscx]\n可视=true\n左边距=3\n上边距=4\n高度=50\n宽度=60\n") << s("p_sscx") << false
            << QRect(3, 4, 60, 50) << QString();
        // A non-integer 左边距 produces one message quoting the bad text, and the control keeps its
        // designed geometry while its visibility still applies.
        QTest::newRow("no integer") << s("[suiPanel1]\n可视=true\n左边距=1\n上边距=2\n高度=300\n宽度=400\n"
                                         "[db_pinming]\n可视=true\n左边距=abc\n上边距=7\n")
                                    << s("db_pinming") << true << QRect() << s("'abc' 不是有效的整数值");
        QTest::newRow("no integer colour") << s("[lb_pinming]\n可视=true\n填允颜色=$GG\n") << s("lb_pinming")
                                           << true << QRect() << s("'$GG' 不是有效的整数值");
    }
    void iniLayout()
    {
        QFETCH(QString, ini);
        QFETCH(QString, name);
        writeIni(ini);
        const auto designed = open(s("3"));
        const auto f = open(s("1"));
        QWidget *w = requireControl(*f, name);
        QTEST(shown(w), "visible");
        QFETCH(QRect, geometry);
        // Explicit geometry is compared directly; a null one falls back to the reference screen's
        // control of the same name.
        QCOMPARE(w->geometry(), geometry.isNull() ? requireControl(*designed, name)->geometry() : geometry);
        QFETCH(QString, message);
        QCOMPARE(layoutMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The creation went on past the layout: the unit labels and the hidden panels.
        QCOMPARE(requireControl<QLabel>(*f, s("lbdw_maozhong"))->text(),
                 requireControl<QLabel>(*designed, s("lbdw_maozhong"))->text());
        QVERIFY(!shown(requireControl(*f, s("suiPanel4"))));
        QVERIFY(!shown(requireControl(*f, s("suiPanel13"))));
    }

    // A section holding only 可视=true: every other key's default.
    void iniSectionWithVisibleOnly()
    {
        // suiPanel1 is made visible and sized so that the remark field inside it is reachable.
        writeIni(
            s("[suiPanel1]\n可视=true\n左边距=0\n上边距=0\n高度=400\n宽度=900\n[db_beizu]\n可视=true\n"));
        const auto f = open(s("1"));
        auto *remark = requireControl<QLineEdit>(*f, s("db_beizu"));
        QVERIFY(shown(remark));
        // With no keys beyond 可视, the defaults are a zero rectangle, a black base, MS Sans Serif
        // at 11 points bold, window-text colour and a disabled field.
        QCOMPARE(remark->geometry(), QRect(0, 0, 0, 0));
        QCOMPARE(remark->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(remark->font().family(), s("MS Sans Serif"));
        QCOMPARE(remark->font().pointSize(), 11);
        QVERIFY(remark->font().bold());
        QCOMPARE(remark->palette().color(QPalette::Text),
                 QApplication::palette().color(QPalette::WindowText));
        QVERIFY(!remark->isEnabled());
    }

    void colours_data()
    {
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QColor>("colour");
        // "$" marks hex, and plain digits are decimal, so "16777215" equals "$FFFFFF".
        QTest::newRow("hex") << s("$FFFFFF") << QColor(Qt::white);
        QTest::newRow("decimal") << s("16777215") << QColor(Qt::white);
        // The low byte is red: 255 is 0x0000FF, which gives pure red.
        QTest::newRow("red in the low byte") << s("255") << QColor(Qt::red);
        // A high-bit value such as $80000005 names a system colour, taken from the application
        // palette.
        QTest::newRow("system window colour")
            << s("$80000005") << QApplication::palette().color(QPalette::Base);
    }
    void colours()
    {
        QFETCH(QString, fill);
        writeIni(s("[suiPanel1]\n可视=true\n高度=400\n宽度=900\n[db_guige1]\n可视=true\n宽度=50\n高度="
                   "20\n填允颜色=") +
                 fill + s("\n字体大小=0\n"));
        const auto f = open(s("1"));
        auto *field = requireControl<QLineEdit>(*f, s("db_guige1"));
        QTEST(field->palette().color(QPalette::Base), "colour");
        // The value stays as stored, for the designer to write back.
        QCOMPARE(LayoutApply::snapshot({s("db_guige1"), ControlKind::Edit, field}).fillColour,
                 LayoutStore::fillColourText(*LayoutStore::parseColour(fill)));
        QVERIFY(field->font().pointSize() > 0);
    }

    void transparency_data()
    {
        QTest::addColumn<QString>("scaleCount");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("filled");
        // Only "true" turns on transparency; "1" does not, so the background stays filled.
        QTest::newRow("ini 1") << s("1") << s("1") << true;
        QTest::newRow("ini true") << s("1") << s("true") << false;
        QTest::newRow("table 1") << s("2") << s("1") << true;
        QTest::newRow("table true") << s("2") << s("true") << false;
        // The table rows apply in order, so a later 透明=false undoes the earlier 透明=true.
        QTest::newRow("table false clears") << s("2") << s("false") << true;
    }
    void transparency()
    {
        QFETCH(QString, scaleCount);
        QFETCH(QString, value);
        writeIni(s("[suiPanel1]\n可视=true\n高度=400\n宽度=900\n[lb_pinming]\n可视=true\n宽度=50\n高度="
                   "20\n透明=") +
                 value + s("\n"));
        // Both kjsz.ini and the table are written each time; the scale count decides which one the
        // screen reads.
        setTable({s("lb_pinming|可视|true"), s("lb_pinming|透明|true"), s("lb_pinming|填允颜色|255"),
                  s("lb_pinming|透明|") + value});
        const auto f = open(scaleCount);
        QTEST(requireControl(*f, s("lb_pinming"))->autoFillBackground(), "filled");
    }

    void tableLayout()
    {
        setTable({s("lb_biahao|可视|true"), s("lb_biahao|字体名称|宋体"), s("lb_pinming|可视|true"),
                  s("lb_pinming|字体大小|14"), s("lb_pinming|标题|---"), s("db_pinming|可视|false"),
                  s("ed_timeout1|可视|false"), s("p_sscx|可视|true"), s("lb_guige|左边距|3")});
        const auto designed = open(s("3"));
        const auto f = open(s("2"));
        QVERIFY(layoutMessages().isEmpty());
        auto *label = requireControl<QLabel>(*f, s("lb_pinming"));
        QCOMPARE(label->text(), s("---"));
        QCOMPARE(label->font().family(), s("宋体")); // carried over from lb_biahao
        QCOMPARE(label->font().pointSize(), 14);
        QVERIFY(!shown(requireControl(*f, s("db_pinming"))));
        // ed_timeout1 ignores its table row and stays shown.
        QVERIFY(shown(requireControl(*f, s("ed_timeout1")))); // a skinned edit: not the table's
        // As with kjsz.ini, p_sscx stays hidden even when its 可视 row says true.
        QVERIFY(!shown(requireControl(*f, s("p_sscx"))));
        // No 可视 row: the designed state.
        QCOMPARE(requireControl(*f, s("lb_guige"))->geometry(),
                 requireControl(*designed, s("lb_guige"))->geometry());
        // With two indicators the 2# panel stays shown.
        QVERIFY(shown(requireControl(*f, s("suiPanel13"))));
    }

    void tableWithoutRowsKeepsTheDesign()
    {
        setTable({});
        const auto designed = open(s("3"));
        const auto f = open(s("2"));
        for (const LayoutTarget &t : f->layoutTargets()) {
            const QWidget *d = requireControl(*designed, t.name);
            QCOMPARE(std::pair(t.name, t.widget->geometry()), std::pair(t.name, d->geometry()));
            QCOMPARE(std::pair(t.name, shown(t.widget)), std::pair(t.name, shown(d)));
        }
    }

    void tableValueNoInteger()
    {
        // lb_pinming has a bad 高度 and lb_guige has valid rows, to show that one bad value does not
        // stop the others.
        setTable({s("lb_pinming|可视|true"), s("lb_pinming|宽度|1"), s("lb_pinming|高度|x1"),
                  s("lb_guige|可视|true"), s("lb_guige|宽度|77")});
        const auto designed = open(s("3"));
        const auto f = open(s("2"));
        QCOMPARE(layoutMessages(), QStringList{s("'x1' 不是有效的整数值")});
        // The bad 高度 keeps lb_pinming's whole designed geometry, even its valid width of 1, while
        // lb_guige still takes its width of 77.
        QCOMPARE(requireControl(*f, s("lb_pinming"))->geometry(),
                 requireControl(*designed, s("lb_pinming"))->geometry());
        QCOMPARE(requireControl(*f, s("lb_guige"))->width(), 77);
        QVERIFY(!shown(requireControl(*f, s("suiPanel4"))));
    }

    // A file that exists but cannot be read hides nothing and is not written.
    void unreadableIni()
    {
        QFile::remove(m_folder->filePath(s("kjsz.ini")));
        // A directory under the file's name makes kjsz.ini exist but fail to read.
        QVERIFY(QDir(m_folder->path()).mkdir(s("kjsz.ini")));
        const auto f = open(s("1"));
        QCOMPARE(layoutMessages().size(), 1);
        QVERIFY(shown(requireControl(*f, s("db_biahao"))));
    }

    // The 2# panel follows the mouse; the next opening puts it back where the layout says.
    void draggedPanelReturnsOnReopening()
    {
        setTable({s("suiPanel13|可视|true"), s("suiPanel13|左边距|300"), s("suiPanel13|上边距|50")});
        auto f = open(s("2"));
        QWidget *panel = requireControl(*f, s("suiPanel13"));
        QCOMPARE(panel->pos(), QPoint(300, 50));
        const auto send = [panel](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, panel->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(panel, &event);
        };
        // A press at (5,5) and a move to (45,25) drag the panel by (40,20), so (300,50) becomes
        // (340,70).
        send(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(45, 25), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPoint(45, 25), Qt::NoButton);
        QCOMPARE(panel->pos(), QPoint(340, 70));
        // After release, a move without a held button leaves the panel where it is.
        send(QEvent::MouseMove, QPoint(60, 60), Qt::NoButton);
        QCOMPARE(panel->pos(), QPoint(340, 70));
        f.reset();
        // A new screen reads the layout again, so the panel goes back to the table's position.
        f = open(s("2"));
        QCOMPARE(requireControl(*f, s("suiPanel13"))->pos(), QPoint(300, 50));
    }
};

// A full application object is created here, unlike the guiless tests, because these tests build
// widgets.
QTEST_MAIN(TestLayoutApply)
#include "test_layoutapply.moc"
