/*
 * Tests the Enter-key navigator and the by-name property setters on ordinary Qt widgets. init
 * builds a fresh NavigationForm for each test, installs the navigator on it, and shows and
 * activates it. The navigation tests then press a key on one control through press() and check
 * which control has focus afterwards. keyCodes calls EnterKeyNavigate directly and checks the key
 * code it leaves in its in/out argument. The property tests pass names in mixed case to
 * SetIntPropByName, SetFontPropByName, SetEnumPropByName and SetStrPropByName, and storedColors
 * checks colorFromStored.
 */
#include "frame/forms/enterkeynavigate.h"
#include "frame/forms/propertysetters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// A form in tab order: edit, check box, combo box, edit, table, spin box, edit.
class NavigationForm : public QWidget
{
public:
    // The widgets are created and added in the order of the tab chain the tests walk, because Qt's
    // default tab order follows creation order.
    NavigationForm()
    {
        auto *layout = new QVBoxLayout(this);
        edit1 = new QLineEdit(this);
        check = new QCheckBox(QStringLiteral("去皮"), this);
        combo = new QComboBox(this);
        combo->addItems({QStringLiteral("钢材"), QStringLiteral("煤炭"), QStringLiteral("砂石")});
        // The combo starts with nothing chosen, so enterOpensAClosedComboThenLeavesIt can see
        // Enter pick the first item.
        combo->setCurrentIndex(-1);
        edit2 = new QLineEdit(this);
        table = new QTableView(this);
        // A 2×2 model gives the table a cell for tabLeavesATable to make current.
        model.setRowCount(2);
        model.setColumnCount(2);
        table->setModel(&model);
        spin = new QSpinBox(this);
        edit3 = new QLineEdit(this);
        for (QWidget *w : std::initializer_list<QWidget *>{edit1, check, combo, edit2, table, spin, edit3})
            layout->addWidget(w);
        check->setFocusPolicy(Qt::StrongFocus);
        combo->setFocusPolicy(Qt::StrongFocus);
    }
    QLineEdit *edit1, *edit2, *edit3;
    QCheckBox *check;
    QComboBox *combo;
    QTableView *table;
    QSpinBox *spin;
    QStandardItemModel model;
};

class TestFormUtils : public QObject
{
    Q_OBJECT

    std::unique_ptr<NavigationForm> m_form;

    // Fails the calling test if focus did not reach `start`. A failed QCOMPARE returns only from
    // this helper, so the caller's own checks still run.
    void press(QWidget *start, Qt::Key key)
    {
        start->setFocus();
        // Delivers the focus-in before the check, and after the key lets any focus move settle
        // before the caller looks.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        m_form = std::make_unique<NavigationForm>();
        EnterKeyNavigator::install(m_form.get());
        m_form->show();
        // The window must be active, or QApplication::focusWidget stays null and every press()
        // check fails.
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    void cleanup() { m_form.reset(); }

    void enterLeavesAnEdit()
    {
        // Return and keypad Enter both move to the next control in tab order: edit1 to the check
        // box, edit2 to the table.
        press(m_form->edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_form->check);
        press(m_form->edit2, Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), m_form->table);
    }

    void enterLeavesACheckBoxUnchanged()
    {
        press(m_form->check, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_form->combo);
        // Enter moves focus on without toggling the check box.
        QVERIFY(!m_form->check->isChecked());
    }

    void enterOpensAClosedComboThenLeavesIt()
    {
        QComboBox *combo = m_form->combo;
        // On a closed combo with no selection, Enter selects index 0 and opens the popup, and the
        // popup's list takes focus.
        press(combo, Qt::Key_Return);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(combo->view()->isVisible());

        QWidget *list = QApplication::focusWidget();
        QVERIFY(list && list != combo);
        // Down then Return inside the popup chooses index 1 and closes it, and focus then moves
        // past the combo to edit2.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!combo->view()->isVisible());
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), m_form->edit2);
    }

    void enterOnAComboKeepsItsSelection()
    {
        // With an item already chosen, Enter opens the popup but keeps index 2.
        m_form->combo->setCurrentIndex(2);
        press(m_form->combo, Qt::Key_Return);
        QCOMPARE(m_form->combo->currentIndex(), 2);
        QVERIFY(m_form->combo->view()->isVisible());
        // Closes the popup so it is not left open when cleanup destroys the form.
        m_form->combo->hidePopup();
    }

    void tabLeavesATable()
    {
        m_form->table->setCurrentIndex(m_form->model.index(0, 0));
        // Tab leaves the table for the spin box instead of moving between cells, and the current
        // cell stays at (0,0).
        press(m_form->table, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_form->spin);
        QCOMPARE(m_form->table->currentIndex(), m_form->model.index(0, 0));
    }

    void otherControlsKeepEnter()
    {
        // The spin box is not handled, so Return leaves focus on it; setExempt gives an edit the
        // same treatment.
        press(m_form->spin, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_form->spin);
        EnterKeyNavigator::setExempt(m_form->edit3);
        press(m_form->edit3, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_form->edit3);
    }

    void keyCodes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("keyIn");
        QTest::addColumn<int>("keyOut");
        // keyOut 0 means the navigator used the key itself. Otherwise keyOut is the code left for
        // normal handling: Enter on a check box becomes Space, and Enter on a closed combo, a
        // button or a table passes through unchanged, as does Tab on an edit.
        QTest::newRow("edit, Enter") << QStringLiteral("edit") << KeyCode::Enter << 0;
        QTest::newRow("check box, Enter") << QStringLiteral("check") << KeyCode::Enter << KeyCode::Space;
        QTest::newRow("closed combo, Enter") << QStringLiteral("combo") << KeyCode::Enter << KeyCode::Enter;
        QTest::newRow("button, Enter") << QStringLiteral("button") << KeyCode::Enter << KeyCode::Enter;
        QTest::newRow("table, Tab") << QStringLiteral("table") << KeyCode::Tab << 0;
        QTest::newRow("edit, Tab") << QStringLiteral("edit") << KeyCode::Tab << KeyCode::Tab;
        QTest::newRow("table, Enter") << QStringLiteral("table") << KeyCode::Enter << KeyCode::Enter;
    }
    void keyCodes()
    {
        QFETCH(QString, control);
        QFETCH(int, keyIn);
        QFETCH(int, keyOut);
        QPushButton button;
        // "button" and any other name fall to a local push button that is outside the form.
        QWidget *w = control == QLatin1String("edit")    ? static_cast<QWidget *>(m_form->edit1)
                     : control == QLatin1String("check") ? m_form->check
                     : control == QLatin1String("combo") ? m_form->combo
                     : control == QLatin1String("table") ? m_form->table
                                                         : static_cast<QWidget *>(&button);
        int key = keyIn;
        EnterKeyNavigate(w, m_form.get(), key, Qt::NoModifier);
        QCOMPARE(key, keyOut);
        // The closed-combo row can leave the popup open.
        m_form->combo->hidePopup();
    }

    void integerProperties()
    {
        QLabel label;
        label.setGeometry(1, 2, 3, 4);
        // Names are matched in any case ("TOP", "Color").
        SetIntPropByName(&label, QStringLiteral("left"), 10);
        SetIntPropByName(&label, QStringLiteral("TOP"), 20);
        SetIntPropByName(&label, QStringLiteral("width"), 30);
        SetIntPropByName(&label, QStringLiteral("height"), 40);
        QCOMPARE(label.geometry(), QRect(10, 20, 30, 40));
        // Stored colours keep red in the low byte, so 0x0000FF is red. Setting Color also switches
        // on autoFillBackground so the Window role is painted.
        SetIntPropByName(&label, QStringLiteral("Color"), 0x0000FF);
        QCOMPARE(label.palette().color(QPalette::Window), QColor(255, 0, 0));
        QVERIFY(label.autoFillBackground());
    }

    void fontProperty()
    {
        QLabel label;
        // 0xFF0000 is blue in stored order; the font setter applies the colour to WindowText.
        ControlFont font{QFont(QStringLiteral("宋体"), 14), colorFromStored(0xFF0000)};
        font.font.setBold(true);
        SetFontPropByName(&label, QStringLiteral("font"), font);
        QCOMPARE(label.font().pointSize(), 14);
        QVERIFY(label.font().bold());
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    void flagAndTextProperties()
    {
        QWidget parent;
        auto *edit = new QLineEdit(&parent);
        auto *label = new QLabel(&parent);
        auto *button = new QPushButton(&parent);
        auto *group = new QGroupBox(&parent);
        // For enum properties 1 sets a flag and 0 clears it. Visible 0 hides the widget, and
        // Transparent 1 turns off the background fill.
        SetEnumPropByName(edit, QStringLiteral("readonly"), 1);
        QVERIFY(edit->isReadOnly());
        SetEnumPropByName(edit, QStringLiteral("Enabled"), 0);
        QVERIFY(!edit->isEnabled());
        SetEnumPropByName(label, QStringLiteral("Visible"), 0);
        QVERIFY(label->isHidden());
        label->setAutoFillBackground(true);
        SetEnumPropByName(label, QStringLiteral("Transparent"), 1);
        QVERIFY(!label->autoFillBackground());
        // Caption sets a label's or button's text and a group box's title; Text sets an edit's
        // text.
        SetStrPropByName(label, QStringLiteral("Caption"), QStringLiteral("毛重"));
        SetStrPropByName(button, QStringLiteral("caption"), QStringLiteral("保存"));
        SetStrPropByName(group, QStringLiteral("Caption"), QStringLiteral("重量信息"));
        SetStrPropByName(edit, QStringLiteral("Text"), QStringLiteral("鲁A12345"));
        QCOMPARE(label->text(), QStringLiteral("毛重"));
        QCOMPARE(button->text(), QStringLiteral("保存"));
        QCOMPARE(group->title(), QStringLiteral("重量信息"));
        QCOMPARE(edit->text(), QStringLiteral("鲁A12345"));
    }

    // One stored layout names buttons, labels, edits and panels alike: what a control lacks is ignored.
    void missingOrOtherKindIgnored()
    {
        QWidget parent;
        auto *edit = new QLineEdit(QStringLiteral("原值"), &parent);
        auto *button = new QPushButton(QStringLiteral("确定"), &parent);
        auto *label = new QLabel(QStringLiteral("标签"), &parent);
        // A snapshot taken before the calls, so the Color call on the button can be shown to
        // change nothing.
        const QPalette buttonPalette = button->palette();
        // Each call names a property the control lacks, uses the wrong setter kind (Visible
        // through the int setter, Left through the string setter), names an unknown property, or
        // passes a null widget; none changes anything.
        SetStrPropByName(edit, QStringLiteral("Caption"), QStringLiteral("x"));
        SetIntPropByName(button, QStringLiteral("Color"), 0xFFFFFF);
        SetEnumPropByName(label, QStringLiteral("ReadOnly"), 1);
        SetEnumPropByName(edit, QStringLiteral("Transparent"), 1);
        SetIntPropByName(label, QStringLiteral("Visible"), 0);
        SetStrPropByName(label, QStringLiteral("Left"), QStringLiteral("5"));
        SetIntPropByName(label, QStringLiteral("NoSuchProperty"), 5);
        SetIntPropByName(nullptr, QStringLiteral("Left"), 5);
        QCOMPARE(edit->text(), QStringLiteral("原值"));
        QCOMPARE(button->palette(), buttonPalette);
        QVERIFY(!label->isHidden());
        QCOMPARE(label->x(), 0);
        QVERIFY(!edit->autoFillBackground());
    }

    void storedColors_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QColor>("color");
        QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
        QTest::newRow("red in the low byte") << 0x0000FF << QColor(255, 0, 0);
        QTest::newRow("blue in the third byte") << 0xFF0000 << QColor(0, 0, 255);
        // Values with the top bit set select a role of the application palette instead of an RGB
        // value; -2147483640 is 0x80000008.
        QTest::newRow("window text") << int(-2147483640)
                                     << QApplication::palette().color(QPalette::WindowText);
        QTest::newRow("window") << int(0x80000005) << QApplication::palette().color(QPalette::Base);
    }
    void storedColors()
    {
        QFETCH(int, stored);
        QFETCH(QColor, color);
        QCOMPARE(colorFromStored(stored), color);
    }
};

QTEST_MAIN(TestFormUtils)
#include "test_formutils.moc"
