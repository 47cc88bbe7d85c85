/*
 * Checks the record tool bar that bindRecordToolBar attaches to a dialog built like a dictionary
 * form: four move buttons and eight other buttons, each found by object name, over a grid that
 * selects single rows on a small item model. The move tests click the move buttons and read
 * currentRow() after each click. They expect the cursor to stay inside the list, keep its column
 * and, with whole-row marking, select the row it reaches. The other tests click each remaining
 * button and compare the handler names the form recorded, in click order, including buttons the
 * form leaves without a handler.
 */
#include "frame/forms/recordtoolbar.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The four move buttons, in the order moveButton maps F, P, N and L; the constructor adds them
// before the other buttons.
const char *const MoveButtons[] = {"ToolButton14", "ToolButton15", "ToolButton16", "ToolButton17"};
// Listed in the same order as the handler members given to Handlers, so a click over this array in
// turn fills calls in this order when every handler is set.
const char *const OtherButtons[] = {"ToolButton1", "ToolButton13", "ToolButton11", "ToolButton12",
                                    "ToolButton4", "ToolButton5",  "ToolButton6",  "ToolButton8"};

// A record form as the dictionaries build theirs: the tool bar's buttons by name over one list grid.
class ListForm : public QDialog, public RecordToolBar
{
public:
    // rows sets the model's row count, and zero gives an empty grid. everyHandler false leaves the
    // columns and edit handlers null. marking is passed unchanged to bindRecordToolBar.
    ListForm(int rows, bool everyHandler, Marking marking = Marking::Current)
    {
        auto *layout = new QVBoxLayout(this);
        for (const char *name : MoveButtons)
            addButton(layout, name);
        for (const char *name : OtherButtons)
            addButton(layout, name);
        grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("suiDBGrid1"));
        // Whole-row, single selection, so there is at most one current row at a time, and
        // currentRow() is what the tests compare.
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Each cell holds "row.column" text, for example "2.1", so every index differs and
        // comparisons by row and column mean something.
        model = new QStandardItemModel(rows, 3, this);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                model->setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
        grid->setModel(model);
        layout->addWidget(grid);
        // The handler order is exit, refresh, find, columns, add, edit, remove, save, which
        // matches ToolButton1, 13, 11, 12, 4, 5, 6, 8 in OtherButtons.
        Handlers<ListForm> handlers{&ListForm::exit,    &ListForm::refresh, &ListForm::find,
                                    &ListForm::columns, &ListForm::add,     &ListForm::edit,
                                    &ListForm::remove,  &ListForm::save};
        // Nulling these two is how a form leaves ToolButton12 and ToolButton5 with nothing to
        // call; the data test expects those two names to be missing from calls.
        if (!everyHandler)
            handlers.columns = handlers.edit = nullptr;
        // Binding comes last, once every button and the grid are children of the dialog.
        bindRecordToolBar(this, grid, handlers, marking);
    }

    // Each handler only appends its button's name, so calls lists button names in the order their
    // handlers ran.
    void exit() { calls << QStringLiteral("ToolButton1"); }
    void refresh() { calls << QStringLiteral("ToolButton13"); }
    void find() { calls << QStringLiteral("ToolButton11"); }
    void columns() { calls << QStringLiteral("ToolButton12"); }
    void add() { calls << QStringLiteral("ToolButton4"); }
    void edit() { calls << QStringLiteral("ToolButton5"); }
    void remove() { calls << QStringLiteral("ToolButton6"); }
    void save() { calls << QStringLiteral("ToolButton8"); }

    // A real left mouse click on the button found by object name, so the test goes through the
    // button's own click handling.
    void click(const QString &name) { QTest::mouseClick(findChild<QToolButton *>(name), Qt::LeftButton); }

    QTableView *grid = nullptr;
    QStandardItemModel *model = nullptr;
    QStringList calls;

private:
    // The button is parented to the dialog, so click() can find it by the object name set here.
    void addButton(QVBoxLayout *layout, const char *name)
    {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        layout->addWidget(b);
    }
};

// Maps a move letter to its button: F to 14, P to 15, N to 16, and any other letter (L in the
// data) to 17.
QString moveButton(QChar move)
{
    switch (move.unicode()) {
    case 'F':
        return QStringLiteral("ToolButton14");
    case 'P':
        return QStringLiteral("ToolButton15");
    case 'N':
        return QStringLiteral("ToolButton16");
    default:
        return QStringLiteral("ToolButton17");
    }
}

} // namespace

class TestRecordToolBar : public QObject
{
    Q_OBJECT
private slots:
    // Moves by clicks on the tool bar: F 首项, P 前项, N 后项, L 末项; the rows reached after each click.
    void movesStayInsideTheList_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QList<int>>("reached");
        // With no rows, every move leaves the current row at -1, meaning no current index.
        QTest::newRow("empty list") << 0 << -1 << "FPNL" << QList<int>{-1, -1, -1, -1};
        // From no current row, both next and previous land on row 0.
        QTest::newRow("none current, next") << 3 << -1 << "N" << QList<int>{0};
        QTest::newRow("none current, previous") << 3 << -1 << "P" << QList<int>{0};
        QTest::newRow("previous at the top") << 3 << 0 << "PP" << QList<int>{0, 0};
        QTest::newRow("next at the bottom") << 3 << 2 << "NN" << QList<int>{2, 2};
        // Starting from no row: L reaches 2, P reaches 1, another P reaches 0, N reaches 1, F
        // reaches 0.
        QTest::newRow("walk") << 3 << -1 << "LPPNF" << QList<int>{2, 1, 0, 1, 0};
        QTest::newRow("one row") << 1 << -1 << "LNPF" << QList<int>{0, 0, 0, 0};
    }
    void movesStayInsideTheList()
    {
        QFETCH(int, rows);
        QFETCH(int, start);
        QFETCH(QString, moves);
        QFETCH(QList<int>, reached);
        ListForm form(rows, true);
        form.show();
        // A start of -1 leaves the grid without a current index.
        if (start >= 0)
            form.grid->setCurrentIndex(form.model->index(start, 0));
        QList<int> rowsReached;
        for (QChar move : moves) {
            form.click(moveButton(move));
            rowsReached << form.currentRow();
        }
        QCOMPARE(rowsReached, reached);
        // Moves never reach the form's handlers.
        QVERIFY(form.calls.isEmpty());
    }

    // A move keeps the column the cursor is in; with none, it starts in the first column that is shown.
    void movesKeepTheColumn()
    {
        ListForm form(3, true);
        form.show();
        // The current cell is row 0, column 2; N moves to row 1 and keeps column 2.
        form.grid->setCurrentIndex(form.model->index(0, 2));
        form.click(QStringLiteral("ToolButton16"));
        QCOMPARE(form.grid->currentIndex(), form.model->index(1, 2));

        ListForm hidden(3, true);
        // With column 0 hidden and no current cell, L lands on the last row in column 1, the first
        // shown column.
        hidden.grid->setColumnHidden(0, true);
        hidden.show();
        hidden.click(QStringLiteral("ToolButton17"));
        QCOMPARE(hidden.grid->currentIndex(), hidden.model->index(2, 1));
    }

    void wholeRowMarkingSelectsTheRow()
    {
        ListForm form(3, true, RecordToolBar::Marking::WholeRow);
        // Extended selection lets row 2 stay selected beside a new current row, so the check that
        // it was dropped actually tests something.
        form.grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        form.show();
        form.grid->selectionModel()->select(form.model->index(2, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.click(QStringLiteral("ToolButton14"));
        QCOMPARE(form.currentRow(), 0);
        QVERIFY(form.grid->selectionModel()->isRowSelected(0, {}));
        QVERIFY(!form.grid->selectionModel()->isRowSelected(2, {}));
    }

    // Every other button calls its own handler once; a button the form leaves without one calls nothing.
    void otherButtonsCallTheFormsHandlers_data()
    {
        QTest::addColumn<bool>("everyHandler");
        QTest::addColumn<QStringList>("called");
        QStringList all;
        for (const char *name : OtherButtons)
            all << QLatin1String(name);
        QStringList some = all;
        // These are the two buttons whose handlers everyHandler false leaves null.
        some.removeAll(QStringLiteral("ToolButton12"));
        some.removeAll(QStringLiteral("ToolButton5"));
        QTest::newRow("every handler") << true << all;
        QTest::newRow("no columns, no edit") << false << some;
    }
    void otherButtonsCallTheFormsHandlers()
    {
        QFETCH(bool, everyHandler);
        QFETCH(QStringList, called);
        ListForm form(3, everyHandler);
        form.show();
        for (const char *name : OtherButtons)
            form.click(QLatin1String(name));
        QCOMPARE(form.calls, called);
        // None of these buttons moves the cursor, and the grid starts without one, so the current
        // row stays -1.
        QCOMPARE(form.currentRow(), -1);
    }
};

QTEST_MAIN(TestRecordToolBar)
#include "test_recordtoolbar.moc"
