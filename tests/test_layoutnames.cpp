#include "frame/edition.h"
#include "weighing/layout/layoutcontrols.h"
#include "weighing/screen/weighingscreen.h"

#include "weighingstation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <memory>

// Stored layouts (kjsz.ini, dict_sx), rights and menu codes find the weighing screen's controls by object
// name: every name of the layout list must be a control of the opened screen, of the kind the list says,
// in both builds (the second build lacks only what it leaves out by design).
class TestLayoutNames : public QObject
{
    Q_OBJECT

    std::unique_ptr<WeighingStation> rig;

private slots:
    void init() { rig = std::make_unique<WeighingStation>(); }
    void cleanup()
    {
        setEdition(Edition::Full);
        rig.reset();
    }

    void everyListedControlIsOnTheScreen_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("full") << false;
        QTest::newRow("second") << true;
    }
    void everyListedControlIsOnTheScreen()
    {
        QFETCH(bool, plain);
        setEdition(plain ? Edition::Plain : Edition::Full);
        std::unique_ptr<WeighingScreen> screen = rig->openScreen();
        QStringList missing, wrongKind;
        for (const LayoutControl &control : weighingScreenControls()) {
            QWidget *w = screen->findChild<QWidget *>(control.name);
            if (!w)
                missing << control.name;
            else if (!ofKind(w, control.kind, plain))
                wrongKind << control.name + QLatin1Char(' ') +
                                 QString::fromLatin1(w->metaObject()->className());
        }
        QCOMPARE(wrongKind, QStringList());
        QStringList expected;
        if (plain) {
            for (const LayoutControl &control : weighingScreenControls())
                if (leftOutOfTheSecondBuild(control.name))
                    expected << control.name;
        }
        QCOMPARE(missing, expected);
    }

private:
    // What the second build does not have: the plate keyboard, the drop-down lists of the descriptive
    // fields (db_pinming1 beside the box db_pinming) with their grid, and the plate picker.
    static bool leftOutOfTheSecondBuild(const QString &name)
    {
        if (name.startsWith(QLatin1String("spt_")) ||
            QStringList({"p_sscx", "SpeedButton1", "suiDBGrid21", "bt_biahao"}).contains(name))
            return true;
        if (!name.endsWith(QLatin1Char('1')))
            return false;
        for (const LayoutControl &box : weighingScreenControls())
            if (box.name == name.chopped(1))
                return box.kind == ControlKind::ComboBox || box.kind == ControlKind::SkinnedComboBox;
        return false;
    }
    static bool ofKind(QWidget *w, ControlKind kind, bool plain)
    {
        switch (kind) {
        case ControlKind::Edit:
        case ControlKind::SkinnedEdit:
            return qobject_cast<QLineEdit *>(w);
        case ControlKind::ComboBox:
        case ControlKind::SkinnedComboBox:
            // the second build's descriptive fields are plain edits under the same names
            return qobject_cast<QComboBox *>(w) || (plain && qobject_cast<QLineEdit *>(w));
        case ControlKind::Label:
            return qobject_cast<QLabel *>(w);
        case ControlKind::ToolButton:
        case ControlKind::SpeedButton:
        case ControlKind::Button:
        case ControlKind::SkinnedButton:
        case ControlKind::RadioButton:
        case ControlKind::CheckBox:
            return qobject_cast<QAbstractButton *>(w);
        default:
            return true;
        }
    }
};

QTEST_MAIN(TestLayoutNames)
#include "test_layoutnames.moc"
