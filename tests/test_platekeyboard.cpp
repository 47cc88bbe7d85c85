/*
 * Tests the plate keyboard in two ways. First come the bare key rules: captions are fed one at a
 * time through PlateKeyboard::press, and the six-row layout is checked. Then the panel on a live
 * weighing screen is clicked with QTest. Captions are turned into key numbers by scanning every
 * key, and panel buttons are found by the name spt_ followed by that number. init and cleanup run
 * around every test, so each screen-driven test opens its screen on a freshly prepared station
 * folder.
 */
#include "controls.h"
#include "weighing/screen/platekeyboard.h"
#include "weighing/screen/weighingscreen.h"
#include "weighing/screen/weighingscreenkeyboard.h"
#include "weighingstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

// The on-screen plate keyboard: the key rules alone, then the panel on the weighing screen driven
// with the mouse.
class TestPlateKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;

    // Linear search over keys 1 to KeyCount comparing captions; 0 means no key carries the
    // caption, which keys() rejects with QVERIFY2.
    static int keyOf(const QString &caption)
    {
        for (int key = 1; key <= PlateKeyboard::KeyCount; ++key) {
            if (PlateKeyboard::caption(key) == caption)
                return key;
        }
        return 0;
    }
    static std::unique_ptr<WeighingScreen> openScreen() { return openWeighingScreen(); }
    // Clicks one panel button per character of captions, in order, so a multi-character string
    // types a whole plate.
    static void press(WeighingScreen &f, const QString &captions)
    {
        for (const QChar c : captions) {
            const QString name = QStringLiteral("spt_%1").arg(keyOf(c));
            QTest::mouseClick(requireControl<QToolButton>(f, name.toUtf8().constData()), Qt::LeftButton);
        }
    }

private slots:
    // Each row starts from the text in start, presses the keys of pressed in order and expects
    // plate; e.g. 鲁B1 followed by 已 gives just 已, because that key drops what was typed before.
    void keys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("plate");
        QTest::newRow("province then letters and digits") << ""
                                                          << "京A12345"
                                                          << "京A12345";
        QTest::newRow("a start key begins a new plate") << "京A12345"
                                                        << "沪"
                                                        << "沪";
        QTest::newRow("append key first") << ""
                                          << "B7-9"
                                          << "B7-9";
        QTest::newRow("stem key") << "鲁B1"
                                  << "已"
                                  << "已";
        QTest::newRow("letters after a stem") << ""
                                              << "甲Z"
                                              << "甲Z";
    }
    void keys()
    {
        QFETCH(QString, start);
        QFETCH(QString, pressed);
        QFETCH(QString, plate);
        QString text = start;
        for (const QChar c : pressed) {
            const int key = keyOf(c);
            QVERIFY2(key > 0, qPrintable(QString(c)));
            // The text is threaded through press, so each key sees the previous result: from
            // empty, 京 gives 京, then A gives 京A, and so on.
            text = PlateKeyboard::press(key, text);
        }
        QCOMPARE(text, plate);
    }

    void sixRowsOfKeys()
    {
        const QList<QStringList> rows = PlateKeyboard::rows();
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.at(0).first(), QStringLiteral("京"));
        QCOMPARE(rows.at(0).last(), QStringLiteral("赣"));
        QCOMPARE(rows.at(1).last(), QStringLiteral("青"));
        QCOMPARE(rows.at(2).join(QString()), QStringLiteral("新琼渝甲乙丙丁戊已庚辛壬癸"));
        QCOMPARE(rows.at(3).join(QString()), QStringLiteral("ABCDEFGHIJKLMN"));
        QCOMPARE(rows.at(4).join(QString()), QStringLiteral("OPQRSTUVWXYZ"));
        QCOMPARE(rows.at(5).join(QString()), QStringLiteral("0123456789-"));
        // The sixth stem of the third row.
        QCOMPARE(PlateKeyboard::caption(37), QStringLiteral("已"));
        // The third row ends at key 41, which is still a start key, while 42, the letter A opening
        // the fourth row, is not.
        QVERIFY(PlateKeyboard::isStartKey(41));
        QVERIFY(!PlateKeyboard::isStartKey(42));
        // The rows hold 28 + 13 + 14 + 12 + 11 = 78 keys, so spt_78 is the last valid name and
        // spt_79 maps to 0.
        QCOMPARE(PlateKeyboard::keyOfName(QStringLiteral("spt_78")), 78);
        QCOMPARE(PlateKeyboard::keyOfName(QStringLiteral("spt_79")), 0);
        // Key 0 leaves the text unchanged.
        QCOMPARE(PlateKeyboard::press(0, QStringLiteral("京A")), QStringLiteral("京A"));
    }

    void init() { m_folder = prepareWeighingStation(); }
    void cleanup() { releaseWeighingStation(m_folder); }

    void panelKeysCarryTheirCaptions()
    {
        auto f = openScreen();
        for (int key = 1; key <= PlateKeyboard::KeyCount; ++key) {
            const QString name = QStringLiteral("spt_%1").arg(key);
            auto *button = requireControl<QToolButton>(*f, name.toUtf8().constData());
            QCOMPARE(button->text(), PlateKeyboard::caption(key));
            // Keys take no focus, which is why clicking them later leaves focus where it was.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(requireControl<QToolButton>(*f, "SpeedButton1")->text(), QStringLiteral("OK"));
    }

    // The operator opens the keyboard with the picker, clicks a plate together and closes it with "OK".
    void buildAPlateWithTheMouse()
    {
        auto f = openScreen();
        auto *plate = requireControl<QComboBox>(*f, "db_biahao");
        auto *panel = requireControl<QWidget>(*f, "p_sscx");
        // Text typed before opening is expected to be cleared when the picker shows the panel.
        plate->setEditText(QStringLiteral("苏E5"));
        QVERIFY(!panel->isVisible());
        QTest::mouseClick(requireControl<QPushButton>(*f, "bt_biahao"), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        QVERIFY(plate->currentText().isEmpty());
        // The panel must sit directly below the plate field, mapped into the screen's coordinates.
        QCOMPARE(panel->pos(), plate->mapTo(f.get(), QPoint(0, plate->height())));
        QWidget *focused = QApplication::focusWidget();
        // The ticket field is captured now to prove below that typing on the keys leaves it
        // untouched.
        const QString ticket = requireControl<QLineEdit>(*f, "db_by10")->text();
        press(*f, QStringLiteral("京A12345"));
        QCOMPARE(plate->currentText(), QStringLiteral("京A12345"));
        QCOMPARE(QApplication::focusWidget(), focused);
        press(*f, QStringLiteral("沪"));
        QCOMPARE(plate->currentText(), QStringLiteral("沪"));
        QTest::mouseClick(requireControl<QToolButton>(*f, "spt_37"), Qt::LeftButton);
        QCOMPARE(plate->currentText(), QStringLiteral("已"));
        // The keys run no plate look-up.
        QCOMPARE(requireControl<QLineEdit>(*f, "db_by10")->text(), ticket);
        // OK hides the panel, gives focus back to the plate field and keeps the built text.
        QTest::mouseClick(requireControl<QToolButton>(*f, "SpeedButton1"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), plate);
        QCOMPARE(plate->currentText(), QStringLiteral("已"));
    }

    void pickerTwiceHidesAgainAndEmpties()
    {
        auto f = openScreen();
        auto *plate = requireControl<QComboBox>(*f, "db_biahao");
        auto *panel = requireControl<QWidget>(*f, "p_sscx");
        // Toggling works without the picker button; the second toggle both hides the panel and
        // empties the plate field.
        f->plateKeyboard().togglePlateKeyboard();
        f->plateKeyboard().pressKey(42); // "A": an append key first
        QCOMPARE(plate->currentText(), QStringLiteral("A"));
        f->plateKeyboard().togglePlateKeyboard();
        QVERIFY(!panel->isVisible());
        QVERIFY(plate->currentText().isEmpty());
    }

    void okWithThePlateFieldHidden()
    {
        auto f = openScreen();
        auto *plate = requireControl<QComboBox>(*f, "db_biahao");
        auto *remark = requireControl<QLineEdit>(*f, "db_beizu");
        f->plateKeyboard().togglePlateKeyboard();
        // With the plate field hidden, closing must not pull focus away from the remark field that
        // holds it.
        plate->hide();
        remark->setFocus();
        f->plateKeyboard().closeKeyboard();
        QVERIFY(!requireControl<QWidget>(*f, "p_sscx")->isVisible());
        QVERIFY(remark->hasFocus());
    }
};

QTEST_MAIN(TestPlateKeyboard)
#include "test_platekeyboard.moc"
