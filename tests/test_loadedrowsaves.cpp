/*
 * Drives each form that edits a stored row as an operator would: a click loads the row, the
 * operator types over a field, and a click saves. In between, a SecondStation connection changes
 * or deletes the same row. formCase builds a FormCase for each form name. Its seed writes the row
 * and the rights it needs, open shows the form and loads the row, field finds the control to type
 * into, and stamps lists what a save that changes the row writes besides the typed value.
 * loadThenType runs seed, open, the other station's statement, a snapshot of the row and the
 * typing, in that order. The slots then save and compare the stored row, with rowIsAsExpected,
 * against the snapshot plus the expected changes.
 */
#include "frame/datamodule.h"
#include "frame/forms/lookuplistform.h"
#include "frame/forms/modalrunner.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "masterdata/boxlistform.h"
#include "masterdata/dictionaryform.h"
#include "masterdata/dictionarymembers.h"
#include "masterdata/goodsspecpanel.h"
#include "masterdata/planorderform.h"
#include "masterdata/planorderstore.h"
#include "platform/sqldialect.h"
#include "platform/widgets/messagelayer.h"
#include "platform/windowedlistmodel.h"
#include "reports/reportdefinition.h"
#include "reports/reportdefinitionform.h"
#include "reports/reportdefinitionset.h"
#include "reports/reportrunstate.h"
#include "reports/weighingbrowseredit.h"
#include "reports/weighingbrowserform.h"
#include "shell/usermanagementform.h"
#include "weighing/screen/queryconditionsform.h"
#include "weighing/screen/storedtareform.h"

#include "operatorrows.h"
#include "programfolderfixture.h"
#include "secondstation.h"
#include "sqlkit.h"
#include "typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// The operator number every slot works as; init makes it the current operator. Seeds grant their
// rights to it, and the scan forms' stamps expect it in the saved row.
const QString Op = QStringLiteral("0042");
// What every form says when the row it loaded is no longer there.
const QString Gone =
    QStringLiteral("对不起，要修改的记录在数据库中已经不存在（可能已被其他站点删除），数据没有保存！");

// Gives `field` the focus as a click does and types `text` over what it holds.
void retype(QWidget *field, const QString &text)
{
    clickAsPerson(field);
    // The click must really move the focus to the field, or the typing below would go to some
    // other widget.
    QCOMPARE(QApplication::focusWidget(), field);
    // Ctrl+A selects everything already in the control, so the typed text replaces it instead of
    // being inserted into it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeIntoFocus(text);
}

void click(QWidget *button)
{
    // Ends the whole run when a form has no such widget, rather than clicking a null pointer.
    if (!button)
        qFatal("no button");
    clickAsPerson(button);
}

// Clicks the cell of `view` at `index`, as the operator picks a row.
void clickCell(QAbstractItemView *view, const QModelIndex &index)
{
    // Scrolls first, so the cell's rectangle lies inside the viewport where the click lands.
    view->scrollTo(index);
    clickAsPerson(view->viewport(), view->visualRect(index).center());
}

// The first row of `model` whose column titled `title` shows `text`; -1 when none.
int rowShowing(const QAbstractItemModel &model, const QString &title, const QString &text,
               int *column = nullptr)
{
    // Columns are matched by header text, not by position. Callers that need only the column pass
    // an empty text and ignore the row. column is written as soon as a header matches, so it is
    // set even when no row shows the text; with several matching headers it ends up at the last
    // one checked.
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.headerData(c, Qt::Horizontal).toString() != title)
            continue;
        if (column)
            *column = c;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, c).data().toString() == text)
                return r;
    }
    // Neither a matching header nor a matching cell was found.
    return -1;
}

// Shows the form, makes it the active window and waits until the window system reports it active,
// so clicks and key presses reach it. A form that never becomes active ends the run.
void showActive(QWidget *form)
{
    form->show();
    QApplication::setActiveWindow(form);
    if (!QTest::qWaitForWindowActive(form))
        qFatal("form not active");
}

QString today()
{
    // The same yyyy-MM-dd text that the scan forms' expected stamps give as today's date.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Clicks the cell of the first row whose column `title` shows `text`, in that column; false when none.
bool clickRow(QAbstractItemView *view, const QString &title, const QString &text)
{
    int column = -1;
    const int row = rowShowing(*view->model(), title, text, &column);
    if (row < 0)
        return false;
    clickCell(view, view->model()->index(row, column));
    return true;
}

// A grid cell's editor, opened as `open` does it, with the focus; nullptr when none opened.
QWidget *cellEditor(QAbstractItemView *view)
{
    // An editor opened in an item view is a child of the view's viewport, so the focused widget
    // counts only when its parent is that viewport. Focus left on the view itself or anywhere else
    // gives nullptr.
    QWidget *editor = QApplication::focusWidget();
    return editor && editor->parentWidget() == view->viewport() ? editor : nullptr;
}

// One form that edits a loaded row, as a person drives it: the row it loads, the rows and rights it
// needs, how it opens and loads the row by a click, where the operator types, and its 保存.
struct FormCase
{
    // The table that holds the loaded row; storedRow reads it together with where.
    QString table;
    QString where; // the loaded row
    // Writes the row plus any rights or caption rows the form needs. It runs once, before open.
    std::function<void()> seed;
    // The form on screen with the row loaded; nullptr when the row could not be picked.
    std::function<QWidget *(std::unique_ptr<QWidget> *form)> open;
    // The control the operator types the field of that name into (a cell's editor in the grids).
    std::function<QWidget *(QWidget &form, const QString &field)> field;
    // Object name of the widget clicked to save, looked up with findChild on the opened form.
    QString saveButton;
    // What a save that changes the row writes besides the fields typed (the browsers' mark, the scans'
    // operator and date).
    QVariantMap stamps;
};

// An unchecked downcast. Each field finder uses it only on the form type that its own open
// created.
template <class Form> Form &as(QWidget &form)
{
    return static_cast<Form &>(form);
}

// Hands ownership of the new form to holder before showing it, so the slot's unique_ptr destroys
// it when the slot ends. The raw pointer that comes back stays valid as long as holder keeps the
// form.
template <class Form> Form *shown(std::unique_ptr<QWidget> *holder, std::unique_ptr<Form> form)
{
    Form *f = form.get();
    *holder = std::move(form);
    showActive(f);
    return f;
}

// The row is the one whose key column, taken from the dictionary member, holds the first of
// values. The key is pasted into where between single quotes, so keys passed here must contain no
// single quote.
FormCase dictionaryCase(const QString &formClass, const QString &table, const QString &insert,
                        const QVariantList &values)
{
    const QString key = values.first().toString();
    const QString keyColumn = Dictionary::memberOf(formClass)->keyColumn;
    // A dictionary save writes only what was typed, so the stamps are empty.
    return {table,
            keyColumn + QStringLiteral("='") + key + QLatin1Char('\''),
            [=] {
                // values are bound in order to the insert's placeholders, so their count and order
                // must match its column list.
                SqlKit::exec(insert, values);
                // The reason lists test no right.
                if (const QString right = Dictionary::memberOf(formClass)->rightCode; !right.isEmpty())
                    OperatorRows::addFunction(Op, right, QStringLiteral("√"));
            },
            [=](std::unique_ptr<QWidget> *holder) -> QWidget * {
                // The row counts as loaded only when clicking its key cell puts that same key into
                // the form's key field.
                auto *form =
                    shown(holder, std::make_unique<DictionaryForm>(*Dictionary::memberOf(formClass)));
                if (!clickRow(form->grid(), keyColumn, key) || form->loadedKeyField()->text() != key)
                    return nullptr;
                return form;
            },
            [](QWidget &form, const QString &field) -> QWidget * {
                return as<DictionaryForm>(form).field(field);
            },
            QStringLiteral("ToolButton8"),
            {}};
}

// The goods-name dictionary with one row, G1 螺纹钢. Its 单件重量 of 2.5 is the column a weighing station
// updates in the slots.
FormCase goodsCase()
{
    return dictionaryCase(
        QStringLiteral("Tfmunitywlx"), QStringLiteral("Dict_HWName"),
        QStringLiteral("insert into Dict_HWName (编码, 品名, 助记符, 备注, 单件重量) values (?, ?, ?, ?, ?)"),
        {QStringLiteral("G1"), QStringLiteral("螺纹钢"), QStringLiteral("LWG"), QStringLiteral(""), 2.5});
}

// The 规格 panel of the goods name loaded on its form.
FormCase specCase()
{
    // Built on the goods case: the same seed and opener, then the spec Φ12 of 螺纹钢 is picked in the
    // panel. The seed writes one spec row, so selecting it by 品名 is enough.
    FormCase goods = goodsCase();
    const auto openGoods = goods.open;
    return {QStringLiteral("dict_gg"),
            QStringLiteral("品名='螺纹钢'"),
            [seedGoods = goods.seed] {
                seedGoods();
                SqlKit::exec(QStringLiteral("insert into dict_gg (品名, 规格) values ('螺纹钢', 'Φ12')"));
            },
            [openGoods](std::unique_ptr<QWidget> *holder) -> QWidget * {
                // The goods opener returns the DictionaryForm it created, so the cast holds.
                // nullptr means the goods row was never loaded, and the spec is not tried.
                auto *form = static_cast<DictionaryForm *>(openGoods(holder));
                if (!form)
                    return nullptr;
                click(form->findChild<QPushButton *>(QStringLiteral("Button1"))); // 规格---
                GoodsSpecPanel *panel = form->specPanel();
                // The spec counts as loaded when Φ12 is clicked in the panel's grid and then shows
                // in the panel's spec field.
                if (!clickRow(panel->grid(), QStringLiteral("规格"), QStringLiteral("Φ12")) ||
                    panel->specField()->text() != QStringLiteral("Φ12"))
                    return nullptr;
                return form;
            },
            [](QWidget &form, const QString &) -> QWidget * {
                // Every field name leads to the single spec field.
                return as<DictionaryForm>(form).specPanel()->specField();
            },
            QStringLiteral("suiButton3"),
            {}};
}

// The look-up list over `table`, its `columns` listed under their own names, with the row whose
// `keyColumn` is `key` inserted by `insert`; 插入 lets the grid take typing.
FormCase lookupCase(const QString &table, const QStringList &columns, const QString &keyColumn,
                    const QString &key, const QString &nameColumn, const QString &mnemonic,
                    const QString &insert)
{
    // Replaces the table's dict_sz rows with one shown row per column, each captioned with its own
    // column name and numbered from 1. The grid headers are therefore the column names that the
    // field finder searches for.
    return {
        table,
        keyColumn + QStringLiteral("='") + key + QLatin1Char('\''),
        [=] {
            SqlKit::exec(QStringLiteral("delete from dict_sz where bm=?"), {table});
            int xh = 1;
            for (const QString &column : columns)
                SqlKit::exec(QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) "
                                            "values (?, ?, ?, ?, '√', '', '', '')"),
                             {table, column, column, xh++});
            SqlKit::exec(insert);
        },
        [=](std::unique_ptr<QWidget> *holder) -> QWidget * {
            // A look-up list loads no row by a click, so this opener never returns nullptr. The
            // row is reached later through its grid cell.
            auto *form = shown(holder, std::make_unique<LookupListForm>(LookupList::captioned(
                                           {table, keyColumn, nameColumn, mnemonic, {}, {}})));
            click(
                form->findChild<QPushButton *>(QStringLiteral("suiButton5"))); // 插入: the grid takes typing
            return form;
        },
        [=](QWidget &widget, const QString &field) -> QWidget * {
            // The field is a grid cell. Its column is found by header, its row by the key cell.
            // Clicking the cell after 插入 opens its editor, which is returned only if it took the
            // focus.
            auto &form = as<LookupListForm>(widget);
            int column = -1;
            rowShowing(*form.model(), field, QString(), &column);
            const int row = rowShowing(*form.model(), keyColumn, key);
            if (row < 0 || column < 0)
                return nullptr;
            clickCell(form.grid(), form.model()->index(row, column));
            return cellEditor(form.grid());
        },
        QStringLiteral("suiButton6"),
        {}};
}

FormCase lookupCase()
{
    // The supplier table through the look-up list, row A.
    return lookupCase(QStringLiteral("Dict_DWName"),
                      {QStringLiteral("编码"), QStringLiteral("供货单位"), QStringLiteral("助记符"),
                       QStringLiteral("地址"), QStringLiteral("备注")},
                      QStringLiteral("编码"), QStringLiteral("A"), QStringLiteral("供货单位"),
                      QStringLiteral("助记符"),
                      QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符, 地址, 备注) "
                                     "values ('A', '甲公司', 'JGS', '一路', '')"));
}

// The plan picker's list, which edits the plans in place: the weighing screen credits 完成数量 there.
FormCase planListCase()
{
    // The plan row JH0001 through the look-up list. It is seeded with 完成数量 20 and 备注 原, and no
    // mnemonic column is passed.
    return lookupCase(QStringLiteral("dict_jhgl"),
                      {QStringLiteral("计划单号"), QStringLiteral("任务号"), QStringLiteral("计划数量"),
                       QStringLiteral("完成数量"), QStringLiteral("是否完成"), QStringLiteral("规格"),
                       QStringLiteral("备注")},
                      QStringLiteral("计划单号"), QStringLiteral("JH0001"), QStringLiteral("任务号"),
                      QString(),
                      QStringLiteral("insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量, "
                                     "规格, 备注) values ('JH0001', 'JH0001-01', '否', 100, 20, '', '原')"));
}

FormCase planCase()
{
    // The plan form on row JH0001: 20 of 计划数量 100 done, not finished. The four function codes are
    // granted to Op along with the row.
    return {QStringLiteral("dict_jhgl"),
            QStringLiteral("计划单号='JH0001'"),
            [] {
                SqlKit::exec(QStringLiteral(
                    "insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量, 计划价格, "
                    "货物名称, 备注) values ('JH0001', 'JH0001-01', '否', 100, 20, 3.5, '螺纹钢', "
                    "'原')"));
                for (const char *code : {"111", "112", "113", "114"})
                    OperatorRows::addFunction(Op, QLatin1String(code), QStringLiteral("√"));
            },
            [](std::unique_ptr<QWidget> *holder) -> QWidget * {
                auto *form = shown(holder, std::make_unique<PlanOrderForm>());
                // Loaded when clicking the plan number's cell puts JH0001 into field 0.
                if (!clickRow(form->grid(), QStringLiteral("计划单号"), QStringLiteral("JH0001")) ||
                    form->field(0)->text() != QStringLiteral("JH0001"))
                    return nullptr;
                return form;
            },
            [](QWidget &form, const QString &field) -> QWidget * {
                // The form's fields are numbered by their position in PlanOrders::columns(), so
                // the field name is turned into that position.
                return as<PlanOrderForm>(form).field(int(PlanOrders::columns().indexOf(field)));
            },
            QStringLiteral("ToolButton8"),
            {}};
}

FormCase storedTareCase()
{
    // One stored tare, 苏A1 12000.
    return {QStringLiteral("dict_pz"),
            QStringLiteral("编号='苏A1'"),
            [] {
                SqlKit::exec(QStringLiteral(
                    "insert into dict_pz (编号, 皮重, 记录时间) values ('苏A1', '12000', '2024-03-01')"));
            },
            [](std::unique_ptr<QWidget> *holder) -> QWidget * {
                auto *form = shown(holder, std::make_unique<StoredTareForm>());
                // The seed writes only one row, so the 编号 cell of row 0 is clicked without
                // searching. The tare counts as loaded when suiEdit3 shows 苏A1.
                const int column = form->list()->record().indexOf(QStringLiteral("编号"));
                clickCell(form->grid(), form->list()->index(0, column));
                return form->findChild<QLineEdit *>(QStringLiteral("suiEdit3"))->text() ==
                               QStringLiteral("苏A1")
                           ? form
                           : nullptr;
            },
            [](QWidget &form, const QString &) -> QWidget * {
                // Every field name maps to suiEdit2, the control the tare slots type 皮重 into.
                return form.findChild<QLineEdit *>(QStringLiteral("suiEdit2"));
            },
            QStringLiteral("ToolButton8"),
            {}};
}

FormCase operatorCase()
{
    // Operator 0007, 张三, with the arguments given to OperatorRows::add.
    return {
        QStringLiteral("Operator"),
        QStringLiteral("OpNo='0007'"),
        [] {
            OperatorRows::add(QStringLiteral("0007"), QStringLiteral("张三"), QStringLiteral("abc"),
                              {QStringLiteral("B1")});
        },
        [](std::unique_ptr<QWidget> *holder) -> QWidget * {
            auto *form = shown(holder, std::make_unique<UserManagementForm>());
            auto *tree = form->findChild<QTreeWidget *>(QStringLiteral("treeUser"));
            // Clicks each top-level entry whose first column contains 0007. The operator counts as
            // loaded when edtNo then shows 0007.
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->text(0).contains(QStringLiteral("0007")))
                    clickAsPerson(tree->viewport(), tree->visualItemRect(tree->topLevelItem(i)).center());
            return form->findChild<QLineEdit *>(QStringLiteral("edtNo"))->text() == QStringLiteral("0007")
                       ? form
                       : nullptr;
        },
        [](QWidget &form, const QString &field) -> QWidget * { return form.findChild<QLineEdit *>(field); },
        QStringLiteral("suiButton4"),
        {}};
}

// A box-check list's row, picked by a click on its `keyColumn` cell showing `key`; `inserts` seed it
// (and the rows it needs).
FormCase boxListCase(const QString &formClass, const QString &keyColumn, const QString &key,
                     const QStringList &inserts)
{
    // The member for formClass supplies the table, whether the form opens with an empty list,
    // whether it is a scan form, and the operator and date columns that a scan's save stamps.
    const BoxList::Member *member = BoxList::memberOf(formClass);
    // A scan form's changing save writes Op and today's date into the member's operator and date
    // columns. Other box lists write only what was typed.
    return {
        member->storeTable,
        keyColumn + QStringLiteral("='") + key + QLatin1Char('\''),
        [inserts] {
            // Inserts run in the order given, so rows that others name come first.
            for (const QString &insert : inserts)
                SqlKit::exec(insert);
        },
        [=](std::unique_ptr<QWidget> *holder) -> QWidget * {
            auto *form = shown(holder, std::make_unique<BoxListForm>(*member));
            if (member->opensEmpty)
                click(form->button("ToolButton13")); // 刷新
            // Loaded when the key's cell was clicked and suiEdit3 shows the key, as it does in
            // every box-list form used here.
            if (!clickRow(form->grid(), keyColumn, key) ||
                form->edit(QStringLiteral("suiEdit3"))->text() != key)
                return nullptr;
            return form;
        },
        [](QWidget &form, const QString &field) -> QWidget * { return as<BoxListForm>(form).edit(field); },
        QStringLiteral("ToolButton8"),
        member->scan() ? QVariantMap{{member->operatorColumn, Op}, {member->dateColumn, today()}}
                       : QVariantMap{}};
}

FormCase boxListCase(const QString &formClass, const QString &keyColumn, const QString &key,
                     const QString &insert)
{
    // The same case for a single insert.
    return boxListCase(formClass, keyColumn, key, QStringList{insert});
}

FormCase browserCase(const BrowserTraits &traits)
{
    // One weighing record T01 in the traits' table, its 是否完成 set from traits.finished. A changing
    // save also writes 修改 into 备用字段9, which is the stamp expected.
    return {traits.table,
            QStringLiteral("磅单号='T01'"),
            [&traits] {
                SqlKit::exec(
                    QStringLiteral("insert into ") + traits.table +
                        QStringLiteral(
                            " (磅单号, 车号, 毛重, 皮重, 净重, 结算重量, 是否完成, 称重时间1, 称重时间2, "
                            "称重日期, 司磅员1, 司磅员2, 备注) values ('T01', '苏A1', 30000, 12000, "
                            "18000, 18000, ?, '2024-03-05 08:00:00', '2024-03-05 09:00:00', "
                            "'2024-03-05', '甲', '', '原')"),
                    {traits.finished ? QStringLiteral("是") : QStringLiteral("否")});
                OperatorRows::addFunction(Op, QStringLiteral("105"), QStringLiteral("√"));
            },
            [&traits](std::unique_ptr<QWidget> *holder) -> QWidget * {
                // The dialog the browser raises at start is handled by this runner. A
                // QueryConditionsForm switches to time-from-1 and applies its conditions, and
                // every dialog returns its own result. cleanup resets the runner.
                ModalRunner::setRunner([](QDialog &d) {
                    if (auto *dialog = qobject_cast<QueryConditionsForm *>(&d)) {
                        dialog->switchTimeFrom1();
                        dialog->applyConditions();
                    }
                    return d.result();
                });
                auto *form = shown(holder, std::make_unique<WeighingBrowserForm>(traits));
                form->askConditionsOnStart();
                // Loaded when the browser lists exactly the one seeded record.
                return form->list()->rowCount() == 1 ? form : nullptr;
            },
            // The cell chosen, 修改, F2: the cell's editor.
            [](QWidget &widget, const QString &field) -> QWidget * {
                auto &form = as<WeighingBrowserForm>(widget);
                int column = -1;
                rowShowing(*form.list(), field, QString(), &column);
                if (column < 0)
                    return nullptr;
                // Clicks row 0 in the field's column. 修改 must then leave the focus on the grid,
                // and F2 opens the editor of that cell.
                clickCell(form.grid(), form.editModel()->index(0, column));
                click(form.button("ToolButton19"));
                if (QApplication::focusWidget() != form.grid())
                    return nullptr;
                pressInFocus(Qt::Key_F2);
                return cellEditor(form.grid());
            },
            QStringLiteral("ToolButton8"),
            {{QStringLiteral("备用字段9"), QStringLiteral("修改")}}};
}

// A report definition of 车号 made by the definition form, with an empty description and no 'bbdx',
// opened as the report manager's "No2：选择报表显示字段" opens it, the row current; the boxes start
// unticked, so the operator ticks 车号 again, as a change of a definition needs.
FormCase reportDefinitionCase()
{
    return {
        QStringLiteral("jl_bbgl"),
        QStringLiteral("bbmc='日报'"),
        [] {
            // ComposeReportDefinition builds the definition's bbsql and jdm for 车号 from
            // DICT_CZJL's columns, quoting names as this database needs. A failure ends the run.
            const QSqlDatabase db = DM().mainConnect();
            ComposedDefinition composed;
            QString missing;
            if (!ComposeReportDefinition(
                    {QStringLiteral("车号")}, false, TableColumns(db, QStringLiteral("DICT_CZJL")),
                    [&db](const QString &name) { return SqlDialect::quoteIdentifier(db, name); }, &composed,
                    &missing))
                qFatal("no definition of 车号");
            // The description is empty and bbdx is NULL, with the template path for 日报 as bblj.
            SqlKit::exec(QStringLiteral("insert into jl_bbgl (bblxbh, bbmc, bbms, bbsql, bblj, bbdx, jdm) "
                                        "values (1, '日报', '', ?, ?, NULL, ?)"),
                         {composed.bbsql, ReportTemplatePathFor(QStringLiteral("日报")), composed.jdm});
        },
        [](std::unique_ptr<QWidget> *holder) -> QWidget * {
            // The shared definition set must open, hold exactly the seeded definition and enter
            // edit state before the form is built on it.
            ReportDefinitionSet &set = reportDefinitions();
            if (!set.open(QStringLiteral("select * from jl_bbgl order by bblxbh,bbbh"), {}, nullptr) ||
                set.count() != 1 || !set.edit())
                return nullptr;
            auto *form = shown(holder, std::make_unique<ReportDefinitionForm>(set));
            QCheckBox *plate = form->columnBox(QStringLiteral("车号"));
            // Clicks 8 pixels in from the box's left edge, at mid height, as a person ticks it.
            clickAsPerson(plate, QPoint(8, plate->height() / 2));
            // Loaded when 车号 is ticked and DBEdit2 shows the name 日报.
            return plate->isChecked() && form->findChild<QLineEdit *>(QStringLiteral("DBEdit2"))->text() ==
                                             QStringLiteral("日报")
                       ? form
                       : nullptr;
        },
        [](QWidget &form, const QString &field) { return form.findChild<QWidget *>(field); },
        QStringLiteral("SpeedButton1"),
        {}};
}

// Maps each form name used in the data rows to its FormCase. An unknown name ends the run with
// qFatal.
FormCase formCase(const QString &name)
{
    if (name == QLatin1String("suppliers"))
        return dictionaryCase(QStringLiteral("Tfmghdw"), QStringLiteral("Dict_DWName"),
                              QStringLiteral("insert into Dict_DWName (编码, 供货单位, 助记符, 地址, 电话, "
                                             "备注) values (?, ?, ?, ?, ?, ?)"),
                              {QStringLiteral("A"), QStringLiteral("甲公司"), QStringLiteral("JGS"),
                               QStringLiteral("一路"), QStringLiteral(""), QVariant()});
    if (name == QLatin1String("goods names"))
        return goodsCase();
    if (name == QLatin1String("specifications"))
        return specCase();
    if (name == QLatin1String("look-up list"))
        return lookupCase();
    if (name == QLatin1String("plans"))
        return planCase();
    if (name == QLatin1String("stored tares"))
        return storedTareCase();
    if (name == QLatin1String("operators"))
        return operatorCase();
    if (name == QLatin1String("standard boxes"))
        return boxListCase(
            QStringLiteral("Tfmbzszlsz"), QStringLiteral("空箱型号"), QStringLiteral("X1"),
            QStringLiteral(
                "insert into t_standard_set_t (空箱型号, 重量, 整箱重量增加) values ('X1', 1.5, 0.2)"));
    if (name == QLatin1String("product rows"))
        return boxListCase(QStringLiteral("Tfmunitcpxx"), QStringLiteral("产品编号"), QStringLiteral("P1"),
                           QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称, 条形码, 属性) "
                                          "values ('P1', '扳手', '690', '')"));
    if (name == QLatin1String("business types"))
        return dictionaryCase(
            QStringLiteral("Tfmunithwmc"), QStringLiteral("DICT_YWLX"),
            QStringLiteral("insert into DICT_YWLX (编码, 业务类别, 助记符) values (?, ?, ?)"),
            {QStringLiteral("Y1"), QStringLiteral("采购"), QString()});
    if (name == QLatin1String("locations"))
        return dictionaryCase(
            QStringLiteral("Tfmunithwxx"), QStringLiteral("Dict_CWName"),
            QStringLiteral("insert into Dict_CWName (编码, 货位, 助记符, 备注, 金额) "
                           "values (?, ?, ?, ?, ?)"),
            {QStringLiteral("C1"), QStringLiteral("张三"), QStringLiteral("ZS"), QStringLiteral(""), 100.0});
    if (name == QLatin1String("plan list"))
        return planListCase();
    // Product P1 is seeded before the tolerance row that names it.
    if (name == QLatin1String("tolerances"))
        return boxListCase(
            QStringLiteral("Tfmtscpwcsz"), QStringLiteral("特殊产品编号"), QStringLiteral("P1"),
            QStringList{QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称, 条形码, 属性) "
                                       "values ('P1', '扳手', '', NULL)"),
                        QStringLiteral("insert into t_dict_tscpwc_t (特殊产品编号, 准许误差, "
                                       "误差类型) values ('P1', 0.5, 'W')")});
    // The insert leaves 序号 to the table, and the case picks the row whose 序号 shows 1.
    if (name == QLatin1String("pickers"))
        return boxListCase(
            QStringLiteral("Tfmbhrysz"), QStringLiteral("序号"), QStringLiteral("1"),
            QStringLiteral("insert into t_agein_emp_t (库位, 摆货人编号, 摆货人姓名, 起始时间, "
                           "结束时间) values ('K1', '001', '拣货员一', date('now', 'localtime'), "
                           "date('now', 'localtime'))"));
    // Box type BX1 is seeded before the packing-check row that names it.
    if (name == QLatin1String("shipment rows"))
        return boxListCase(
            QStringLiteral("Tfmfhdxx"), QStringLiteral("发货单号"), QStringLiteral("100-2"),
            QStringList{
                QStringLiteral("insert into t_standard_set_t (空箱型号, 重量, 整箱重量增加) "
                               "values ('BX1', 0.5, 0)"),
                QStringLiteral("insert into t_pd_packing_check_t (发货单号, 产品编号, 产品数量, 库位, "
                               "合计重量, 箱子型号, 单件重量, 订单号, 箱号, 帐号, 导入时间, "
                               "特殊产品重量上限, 整箱重量) values ('100-2', 'P1', 3, 'K1', 10, "
                               "'BX1', 3.333, '100', '2', 'A1', '', NULL, 0.5)")});
    if (name == QLatin1String("carriers"))
        return dictionaryCase(QStringLiteral("Tfmhwdw"), QStringLiteral("Dict_WHName"),
                              QStringLiteral("insert into Dict_WHName (编码, 运货单位, 助记符, 地址, 电话, "
                                             "备注) values (?, ?, ?, ?, ?, ?)"),
                              {QStringLiteral("W1"), QStringLiteral("远达物流"), QStringLiteral("YDWL"),
                               QStringLiteral("一路"), QStringLiteral(""), QVariant()});
    if (name == QLatin1String("provinces"))
        return dictionaryCase(QStringLiteral("Tssjcsz"), QStringLiteral("Dict_SSJC"),
                              QStringLiteral("insert into Dict_SSJC (省市名称, 省市简称) values (?, ?)"),
                              {QStringLiteral("江苏"), QStringLiteral("苏")});
    if (name == QLatin1String("agents"))
        return dictionaryCase(QStringLiteral("Tfmunithydw"), QStringLiteral("Dict_DLSName"),
                              QStringLiteral("insert into Dict_DLSName (单位编码, 单位名称, 助记符, 联系人, "
                                             "备注) values (?, ?, ?, ?, ?)"),
                              {QStringLiteral("D1"), QStringLiteral("代理甲"), QStringLiteral("DLJ"),
                               QStringLiteral("张三"), QStringLiteral("")});
    if (name == QLatin1String("consignees"))
        return dictionaryCase(QStringLiteral("Tfmunitthdw"), QStringLiteral("Dict_THName"),
                              QStringLiteral("insert into Dict_THName (单位编码, 提货单位, 助记符, 地址, "
                                             "备注) values (?, ?, ?, ?, ?)"),
                              {QStringLiteral("H1"), QStringLiteral("收货甲"), QStringLiteral("SHJ"),
                               QStringLiteral("一路"), QVariant()});
    if (name == QLatin1String("ships"))
        return dictionaryCase(QStringLiteral("Tfmunitcmxx"), QStringLiteral("Dict_CMName"),
                              QStringLiteral("insert into Dict_CMName (编码, 原皮重, 助记符, 电话, 备注) "
                                             "values (?, ?, ?, ?, ?)"),
                              {QStringLiteral("S1"), QStringLiteral("船甲"), QStringLiteral("CJ"),
                               QStringLiteral(""), QStringLiteral("")});
    if (name == QLatin1String("drivers"))
        return dictionaryCase(QStringLiteral("Tfmunitjsy"), QStringLiteral("Dict_Car"),
                              QStringLiteral("insert into Dict_Car (车号, 执行标准, 助记符, 身份证, 电话, "
                                             "备注) values (?, ?, ?, ?, ?, ?)"),
                              {QStringLiteral("苏A1"), QStringLiteral("王五"), QStringLiteral("WW"),
                               QStringLiteral(""), QStringLiteral(""), QVariant()});
    if (name == QLatin1String("dispatchers"))
        return dictionaryCase(QStringLiteral("Tfmunitfhry"), QStringLiteral("Dict_FHRY"),
                              QStringLiteral("insert into Dict_FHRY (车号, 发货人, 助记符, 电话, 备注) "
                                             "values (?, ?, ?, ?, ?)"),
                              {QStringLiteral("苏A1"), QStringLiteral("赵六"), QStringLiteral("ZL"),
                               QStringLiteral(""), QStringLiteral("")});
    if (name == QLatin1String("receivers"))
        return dictionaryCase(QStringLiteral("Tfmunitshry"), QStringLiteral("Dict_shry"),
                              QStringLiteral("insert into Dict_shry (编码, 执行标准, 助记符, 电话, 备注) "
                                             "values (?, ?, ?, ?, ?)"),
                              {QStringLiteral("R1"), QStringLiteral("钱七"), QStringLiteral("QQ"), QVariant(),
                               QStringLiteral("")});
    if (name == QLatin1String("pass reasons"))
        return dictionaryCase(QStringLiteral("Tfmhgyy"), QStringLiteral("t_hgyy_t"),
                              QStringLiteral("insert into t_hgyy_t (编码, 合格原因) values (?, ?)"),
                              {QStringLiteral("1"), QStringLiteral("3")});
    if (name == QLatin1String("fail reasons"))
        return dictionaryCase(QStringLiteral("Tfmbhgyy"), QStringLiteral("t_bhgyy_t"),
                              QStringLiteral("insert into t_bhgyy_t (编码, 不合格原因) values (?, ?)"),
                              {QStringLiteral("1"), QStringLiteral("3")});
    if (name == QLatin1String("blacklist"))
        return boxListCase(
            QStringLiteral("Tfmblackname"), QStringLiteral("序号"), QStringLiteral("1"),
            QStringLiteral("insert into t_black_list_product_t (帐号, 起始时间, 结束时间) "
                           "values ('A1', date('now', 'localtime'), date('now', 'localtime'))"));
    if (name == QLatin1String("blacklist products"))
        return boxListCase(
            QStringLiteral("Tfmunittscphmdsz"), QStringLiteral("序号"), QStringLiteral("1"),
            QStringList{QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称) values ('P1', '扳手')"),
                        QStringLiteral("insert into t_agein_list_product_t (帐号, 产品编号, 起始时间, "
                                       "结束时间) values ('A1', 'P1', date('now', 'localtime'), "
                                       "date('now', 'localtime'))")});
    // Three products are seeded. P2 and P3 are the values the slots type and write into this
    // form's row.
    if (name == QLatin1String("special products"))
        return boxListCase(
            QStringLiteral("Tfmunittscpsz"), QStringLiteral("序号"), QStringLiteral("1"),
            QStringList{QStringLiteral("insert into t_base_pd_t (产品编号, 产品名称) values ('P1', '扳手'), "
                                       "('P2', '钳子'), ('P3', '锤子')"),
                        QStringLiteral("insert into t_product_list_t (产品编号, 开始时间, 结束时间) "
                                       "values ('P1', date('now', 'localtime'), date('now', 'localtime'))")});
    if (name == QLatin1String("pickers per note"))
        return boxListCase(
            QStringLiteral("Tfmunitjhryyfhdgx"), QStringLiteral("序号"), QStringLiteral("1"),
            QStringLiteral("insert into t_jhry_chd_t (发货单号, 捡货人员) values ('100', '拣货员一')"));
    // Seeded as scanned by operator 0001 on an earlier date, so a changing save's stamps (Op and
    // today) differ from what is stored and the comparison can see them.
    if (name == QLatin1String("turnover-box scans"))
        return boxListCase(QStringLiteral("Tfmunitsweep"), QStringLiteral("序号"), QStringLiteral("1"),
                           QStringLiteral("insert into t_boxsweep_t (周转箱箱号, 标准箱箱号, 扫描人员, "
                                          "扫描时间, 标志) values ('Z001', 'B001', '0001', '2024-03-01', "
                                          "'0')"));
    if (name == QLatin1String("re-check scans"))
        return boxListCase(QStringLiteral("Tfmunitboxcheck"), QStringLiteral("序号"), QStringLiteral("1"),
                           QStringLiteral("insert into t_boxcheck_t (箱号, 产品编码, 数量, 扫描人员, 时间) "
                                          "values ('X1', 'P1', 1, '0001', '2024-03-01')"));
    if (name == QLatin1String("turnover boxes"))
        return boxListCase(
            QStringLiteral("Tfmunitboxreturn"), QStringLiteral("周转箱编号"), QStringLiteral("Z001"),
            QStringLiteral("insert into t_boxreturn_t (周转箱编号, 重量) values ('Z001', 1.5)"));
    if (name == QLatin1String("report definitions"))
        return reportDefinitionCase();
    if (name == QLatin1String("unfinished records"))
        return browserCase(UnfinishedBrowser());
    if (name == QLatin1String("finished records"))
        return browserCase(FinishedBrowser());
    // qFatal ends the process, so no value is returned after it.
    qFatal("no form case %s", qPrintable(name));
}

} // namespace

// Every form that edits a loaded row, saving it while another station writes the same row: what the
// operator left alone keeps what the other station stored, a field changed on both sides is asked
// about, and a row deleted meanwhile is refused.
class TestLoadedRowSaves : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFolderFixture> m_folder;
    // The other station: a second connection to the same database file. Its exec runs a statement
    // there, with binds when given.
    std::unique_ptr<SecondStation> m_other;

    // The form of `c` opened with its row loaded by a click; then the other station runs `meanwhile`, and
    // the operator types `typed` into `field`. `before` is the row as stored when the operator saves.
    void loadThenType(const FormCase &c, const QString &meanwhile, const QString &field, const QString &typed,
                      std::unique_ptr<QWidget> *opened, QVariantMap *before)
    {
        c.seed();
        QWidget *form = c.open(opened);
        // A failed QVERIFY2 returns only from this helper, so callers check
        // QTest::currentTestFailed before going on.
        QVERIFY2(form, "the row was not loaded");
        // The other station writes after the row is loaded and before anything is typed, so the
        // form's loaded copy no longer matches the database. before is then read from the database
        // as it stands after that write.
        m_other->exec(meanwhile);
        *before = storedRow(c.table, c.where);
        // The control is looked up only now, because in the grids finding it also opens the cell's
        // editor.
        QWidget *into = c.field(*form, field);
        QVERIFY(into);
        retype(into, typed);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_folder->connect());
        // In test mode MessageLayer records what is shown and answers questions from its queue.
        MessageLayer::setTestMode(true);
        MessageLayer::clearShown();
        // The forms work as Op, who holds the rights the seeds grant.
        Shared().CurOpNo = Op;
        // The station number that the scan forms' log rows record.
        Shared().CurSoftNo = QStringLiteral("1"); // the scans' log rows name the station
        // Opened on the database file only after the folder is connected.
        m_other = std::make_unique<SecondStation>(m_folder->databasePath());
    }
    void cleanup()
    {
        // The browsers' runner is reset so that no later slot inherits it. The other station
        // closes before the folder is removed.
        ModalRunner::setRunner({});
        m_other.reset();
        m_folder.reset();
    }

    // A plan is loaded by a click; a weighing at another station credits it; the supervisor corrects its
    // remark and clicks 保存: the credit, and the plan's being finished, stay as the weighing stored them.
    void aPlanCreditedMeanwhileKeepsItsCredit_data()
    {
        // With planned 100, 20 + 30 = 50 stays below the plan and 是否完成 stays 否. With planned 40,
        // 50 reaches it and the other station's update sets 是.
        QTest::addColumn<double>("planned");
        QTest::addColumn<QString>("finished"); // after the weighing
        QTest::newRow("open plan") << 100.0 << "否";
        QTest::newRow("finished by the weighing") << 40.0 << "是";
    }
    void aPlanCreditedMeanwhileKeepsItsCredit()
    {
        QFETCH(double, planned);
        QFETCH(QString, finished);
        // The plan is seeded as 20 done, 否, whatever planned is.
        SqlKit::exec(
            QStringLiteral(
                "insert into dict_jhgl (计划单号, 任务号, 是否完成, 计划数量, 完成数量, 计划价格, 货物名称, "
                "规格, 备注) values ('JH0001', 'JH0001-01', '否', ?, 20, 3.5, '螺纹钢', '', '原备注')"),
            {planned});
        for (const char *code : {"111", "112", "113", "114"})
            OperatorRows::addFunction(Op, QLatin1String(code), QStringLiteral("√"));
        // A form on the stack is destroyed when the slot returns, so its ownership needs no
        // holder.
        PlanOrderForm form;
        showActive(&form);
        int column = -1;
        const int row =
            rowShowing(*form.list(), QStringLiteral("计划单号"), QStringLiteral("JH0001"), &column);
        QVERIFY(row >= 0);
        clickCell(form.grid(), form.list()->index(row, column));
        // The form has loaded 完成数量 20.
        QCOMPARE(form.field(int(PlanOrders::columns().indexOf(QStringLiteral("完成数量"))))->text(),
                 QStringLiteral("20"));
        // The weighing's credit, as the weighing screen's save runs it.
        m_other->exec(
            QStringLiteral("update dict_jhgl set 完成数量 = coalesce(完成数量, 0) + ?, "
                           "是否完成 = case when coalesce(计划数量, 0) > 0 and coalesce(完成数量, 0) + ? >= "
                           "计划数量 then '是' else 是否完成 end where 任务号 = ?"),
            {30.0, 30.0, QStringLiteral("JH0001-01")});
        // Read after the credit: 20 + 30 = 50, with 是否完成 as the data row says.
        const QVariantMap before =
            storedRow(QStringLiteral("dict_jhgl"), QStringLiteral("计划单号='JH0001'"));
        QCOMPARE(before.value(QStringLiteral("完成数量")).toDouble(), 50.0);
        QCOMPARE(before.value(QStringLiteral("是否完成")).toString(), finished);
        retype(form.field(int(PlanOrders::columns().indexOf(QStringLiteral("备注")))),
               QStringLiteral("已核对"));
        click(form.findChild<QToolButton *>(QStringLiteral("ToolButton8")));
        // Only 备注 was typed and 完成数量 was left alone, so the save asks nothing and shows nothing.
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QString why;
        // Only 备注 may differ from before, so the credit of 50 and 是否完成 must survive the save.
        // Afterwards the form reloads the plan and shows 50.
        QVERIFY2(rowIsAsExpected(before,
                                 storedRow(QStringLiteral("dict_jhgl"), QStringLiteral("计划单号='JH0001'")),
                                 {{QStringLiteral("备注"), QStringLiteral("已核对")}}, &why),
                 qPrintable(why));
        // The form shows the plan as it now stands.
        QCOMPARE(form.field(int(PlanOrders::columns().indexOf(QStringLiteral("完成数量"))))->text(),
                 QStringLiteral("50"));
    }

    // A goods name is loaded; a weighing station stores its unit weight (保存单件重量); the supervisor
    // changes only the mnemonic: the unit weight stays, and the save says so as ever.
    void aUnitWeightStoredMeanwhileSurvivesAMnemonicChange()
    {
        // Goods row G1 with unit weight 2.5; function 125 is granted to Op.
        SqlKit::exec(QStringLiteral("insert into Dict_HWName (编码, 品名, 助记符, 备注, 单件重量) "
                                    "values ('G1', '螺纹钢', 'LWG', '', 2.5)"));
        OperatorRows::addFunction(Op, QStringLiteral("125"), QStringLiteral("√"));
        DictionaryForm form(*Dictionary::memberOf(QStringLiteral("Tfmunitywlx")));
        showActive(&form);
        int column = -1;
        const int row = rowShowing(*form.list(), QStringLiteral("编码"), QStringLiteral("G1"), &column);
        QVERIFY(row >= 0);
        clickCell(form.grid(), form.list()->index(row, column));
        // The form has loaded 2.5.
        QCOMPARE(form.field(QStringLiteral("单件重量"))->text(), QStringLiteral("2.5"));
        // The other station stores 3.1, matching the row by 品名.
        m_other->exec(QStringLiteral("update Dict_HWName set 单件重量 = ? where 品名 = ?"),
                      {3.1, QStringLiteral("螺纹钢")});
        const QVariantMap before = storedRow(QStringLiteral("Dict_HWName"), QStringLiteral("编码='G1'"));
        retype(form.field(QStringLiteral("助记符")), QStringLiteral("LWGJ"));
        click(form.button("ToolButton8"));
        // A value kept from the other station raises no question, so the only message is the usual
        // 保存成功!.
        QCOMPARE(MessageLayer::shownTexts(), QStringList{QStringLiteral("保存成功!")});
        QString why;
        QVERIFY2(rowIsAsExpected(before,
                                 storedRow(QStringLiteral("Dict_HWName"), QStringLiteral("编码='G1'")),
                                 {{QStringLiteral("助记符"), QStringLiteral("LWGJ")}}, &why),
                 qPrintable(why));
        // After the save the form shows the stored 3.1, not the 2.5 it loaded.
        QCOMPARE(form.field(QStringLiteral("单件重量"))->text(), QStringLiteral("3.1"));
    }

    // The look-up list's 保存 writes the cell the operator changed: an empty remark stays empty, not NULL,
    // and what another station stored in another cell stays.
    void theLookupListWritesOnlyTheCellChanged_data()
    {
        QTest::addColumn<bool>("meanwhile");
        QTest::newRow("alone") << false;
        QTest::newRow("another station's unit weight") << true;
    }
    void theLookupListWritesOnlyTheCellChanged()
    {
        QFETCH(bool, meanwhile);
        // Replaces the dict_sz rows of Dict_HWName, so the grid headers are the column names.
        SqlKit::exec(QStringLiteral("delete from dict_sz where bm='Dict_HWName'"));
        int xh = 1;
        for (const char *name : {"编码", "品名", "助记符", "备注", "单件重量"})
            SqlKit::exec(QStringLiteral("insert into dict_sz (bm, jdywmc, jdzwmc, xh, bz, lb, tzm, zwm) "
                                        "values ('Dict_HWName', ?, ?, ?, '√', '', '', '')"),
                         {QString::fromUtf8(name), QString::fromUtf8(name), xh++});
        SqlKit::exec(QStringLiteral("insert into Dict_HWName (编码, 品名, 助记符, 备注, 单件重量) "
                                    "values ('G1', '螺纹钢', 'LWG', '', 2.5)"));
        // G2 has only a code and a name, so its other cells are NULL. untouched checks that they
        // stay NULL.
        SqlKit::exec(QStringLiteral("insert into Dict_HWName (编码, 品名) values ('G2', '圆钢')"));
        LookupListForm form(LookupList::captioned({QStringLiteral("Dict_HWName"),
                                                   QStringLiteral("编码"),
                                                   QStringLiteral("品名"),
                                                   QStringLiteral("助记符"),
                                                   {},
                                                   {}}));
        showActive(&form);
        // The other station writes after the form has filled its grid.
        if (meanwhile)
            m_other->exec(QStringLiteral("update Dict_HWName set 单件重量 = 3.1 where 编码 = 'G1'"));
        const QVariantMap before = storedRow(QStringLiteral("Dict_HWName"), QStringLiteral("编码='G1'"));
        const QVariantMap untouched = storedRow(QStringLiteral("Dict_HWName"), QStringLiteral("编码='G2'"));
        click(form.findChild<QPushButton *>(QStringLiteral("suiButton5"))); // 插入
        int column = -1;
        // The row comes from the G1 key cell. The column comes from the 品名 header, with empty text
        // because only the column is wanted.
        const int row = rowShowing(*form.model(), QStringLiteral("编码"), QStringLiteral("G1"));
        rowShowing(*form.model(), QStringLiteral("品名"), QString(), &column);
        QVERIFY(row >= 0 && column >= 0);
        clickCell(form.grid(), form.model()->index(row, column));
        // The click opened a cell editor, and the editor has the focus.
        QVERIFY(QApplication::focusWidget()->parentWidget() == form.grid()->viewport());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(QStringLiteral("螺纹钢筋"));
        click(form.findChild<QPushButton *>(QStringLiteral("suiButton6"))); // 保存
        QCOMPARE(MessageLayer::shownTexts(), QStringList());
        QString why;
        // Only 品名 may change. G1's empty 备注 stays '' rather than NULL, and 单件重量 keeps 3.1 or 2.5
        // as before holds it.
        QVERIFY2(rowIsAsExpected(before,
                                 storedRow(QStringLiteral("Dict_HWName"), QStringLiteral("编码='G1'")),
                                 {{QStringLiteral("品名"), QStringLiteral("螺纹钢筋")}}, &why),
                 qPrintable(why));
        // G2 must come through unchanged.
        QVERIFY2(rowIsAsExpected(untouched,
                                 storedRow(QStringLiteral("Dict_HWName"), QStringLiteral("编码='G2'")), {},
                                 &why),
                 qPrintable(why));
        // Two rows still: the save neither added nor removed a row, although 插入 was clicked.
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from Dict_HWName")), QStringLiteral("2"));
    }

    // The operator changes one field; another station changed another column of the row meanwhile.
    void anotherStationsValueSurvives_data()
    {
        // Each row gives the form case, the other station's statement, the column that statement
        // changes and the value it stores, the control typed into and the column it saves to, the
        // text typed and the value that text is stored as.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("meanwhile"); // the other station's statement
        QTest::addColumn<QString>("otherColumn");
        QTest::addColumn<QVariant>("otherValue");
        QTest::addColumn<QString>("field"); // typed into
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("suppliers") << "suppliers"
                                   << "update Dict_DWName set 电话='8800' where 编码='A'"
                                   << "电话" << QVariant(QStringLiteral("8800")) << "地址"
                                   << "地址"
                                   << "二路" << QVariant(QStringLiteral("二路"));
        QTest::newRow("goods names") << "goods names"
                                     << "update Dict_HWName set 单件重量 = 3.1 where 品名 = '螺纹钢'"
                                     << "单件重量" << QVariant(3.1) << "助记符"
                                     << "助记符"
                                     << "LWGJ" << QVariant(QStringLiteral("LWGJ"));
        QTest::newRow("look-up list") << "look-up list"
                                      << "update Dict_DWName set 地址='三路' where 编码='A'"
                                      << "地址" << QVariant(QStringLiteral("三路")) << "助记符"
                                      << "助记符"
                                      << "JG" << QVariant(QStringLiteral("JG"));
        // The other station credits 30, so 20 + 30 = 50 is stored as a number.
        QTest::newRow("plans")
            << "plans"
            << "update dict_jhgl set 完成数量 = coalesce(完成数量, 0) + 30 where 任务号 = 'JH0001-01'"
            << "完成数量" << QVariant(50.0) << "备注"
            << "备注"
            << "已核对" << QVariant(QStringLiteral("已核对"));
        QTest::newRow("stored tares") << "stored tares"
                                      << "update dict_pz set 记录时间='2024-04-02' where 编号='苏A1'"
                                      << "记录时间" << QVariant(QStringLiteral("2024-04-02")) << "皮重"
                                      << "皮重"
                                      << "12500" << QVariant(QStringLiteral("12500"));
        // The field is the line edit edtName, and the column it saves to is OpName.
        QTest::newRow("operators") << "operators"
                                   << "update Operator set OpPwd='其他站点的口令' where OpNo='0007'"
                                   << "OpPwd" << QVariant(QStringLiteral("其他站点的口令")) << "edtName"
                                   << "OpName"
                                   << "张三丰" << QVariant(QStringLiteral("张三丰"));
        // In the box lists the field is a control's object name, such as suiEdit4, and the column
        // is named separately, such as 重量.
        QTest::newRow("standard boxes") << "standard boxes"
                                        << "update t_standard_set_t set 整箱重量增加=0.7 where 空箱型号='X1'"
                                        << "整箱重量增加" << QVariant(0.7) << "suiEdit4"
                                        << "重量"
                                        << "1.8" << QVariant(1.8);
        QTest::newRow("product rows") << "product rows"
                                      << "update t_base_pd_t set 条形码='691' where 产品编号='P1'"
                                      << "条形码" << QVariant(QStringLiteral("691")) << "suiEdit6"
                                      << "属性"
                                      << "大" << QVariant(QStringLiteral("大"));
        QTest::newRow("business types") << "business types"
                                        << "update DICT_YWLX set 助记符='CG' where 编码='Y1'"
                                        << "助记符" << QVariant(QStringLiteral("CG")) << "业务类别"
                                        << "业务类别"
                                        << "外购" << QVariant(QStringLiteral("外购"));
        QTest::newRow("locations") << "locations"
                                   << "update Dict_CWName set 金额 = 80 where 编码='C1'"
                                   << "金额" << QVariant(80.0) << "助记符"
                                   << "助记符"
                                   << "ZSF" << QVariant(QStringLiteral("ZSF"));
        QTest::newRow("plan list")
            << "plan list"
            << "update dict_jhgl set 完成数量 = coalesce(完成数量, 0) + 30 where 任务号 = 'JH0001-01'"
            << "完成数量" << QVariant(50.0) << "备注"
            << "备注"
            << "已核对" << QVariant(QStringLiteral("已核对"));
        QTest::newRow("tolerances") << "tolerances"
                                    << "update t_dict_tscpwc_t set 误差类型='P' where 特殊产品编号='P1'"
                                    << "误差类型" << QVariant(QStringLiteral("P")) << "suiEdit5"
                                    << "准许误差"
                                    << "0.8" << QVariant(0.8);
        QTest::newRow("pickers") << "pickers"
                                 << "update t_agein_emp_t set 摆货人编号='002' where 序号=1"
                                 << "摆货人编号" << QVariant(QStringLiteral("002")) << "suiEdit2"
                                 << "库位"
                                 << "K2" << QVariant(QStringLiteral("K2"));
        QTest::newRow("shipment rows")
            << "shipment rows"
            << "update t_pd_packing_check_t set 单件重量 = 3.5 where 发货单号='100-2'"
            << "单件重量" << QVariant(3.5) << "suiEdit6"
            << "库位"
            << "K2" << QVariant(QStringLiteral("K2"));
        // The remaining rows in the same column order, as plain data added by the loop below.
        struct Row
        {
            const char *form, *meanwhile, *otherColumn;
            QVariant otherValue;
            const char *field, *column, *typed;
            QVariant stored;
        };
        const Row more[] = {
            {"carriers", "update Dict_WHName set 电话='8800' where 编码='W1'", "电话", QStringLiteral("8800"),
             "地址", "地址", "二路", QStringLiteral("二路")},
            {"agents", "update Dict_DLSName set 联系人='李四' where 单位编码='D1'", "联系人",
             QStringLiteral("李四"), "单位名称", "单位名称", "代理乙", QStringLiteral("代理乙")},
            {"consignees", "update Dict_THName set 地址='三路' where 单位编码='H1'", "地址",
             QStringLiteral("三路"), "提货单位", "提货单位", "收货乙", QStringLiteral("收货乙")},
            {"ships", "update Dict_CMName set 电话='8800' where 编码='S1'", "电话", QStringLiteral("8800"),
             "原皮重", "原皮重", "船乙", QStringLiteral("船乙")},
            {"drivers", "update Dict_Car set 身份证='3201' where 车号='苏A1'", "身份证",
             QStringLiteral("3201"), "电话", "电话", "8800", QStringLiteral("8800")},
            {"dispatchers", "update Dict_FHRY set 电话='8800' where 车号='苏A1'", "电话",
             QStringLiteral("8800"), "备注", "备注", "改", QStringLiteral("改")},
            {"receivers", "update Dict_shry set 电话='8800' where 编码='R1'", "电话", QStringLiteral("8800"),
             "执行标准", "执行标准", "孙八", QStringLiteral("孙八")},
            {"blacklist", "update t_black_list_product_t set 结束时间='2099-12-31' where 序号=1", "结束时间",
             QStringLiteral("2099-12-31"), "suiEdit2", "帐号", "A2", QStringLiteral("A2")},
            {"blacklist products", "update t_agein_list_product_t set 产品编号='P2' where 序号=1", "产品编号",
             QStringLiteral("P2"), "suiEdit2", "帐号", "A2", QStringLiteral("A2")},
            {"special products", "update t_product_list_t set 结束时间='2099-12-31' where 序号=1", "结束时间",
             QStringLiteral("2099-12-31"), "suiEdit2", "产品编号", "P2", QStringLiteral("P2")},
            {"pickers per note", "update t_jhry_chd_t set 捡货人员='拣货员二' where 序号=1", "捡货人员",
             QStringLiteral("拣货员二"), "suiEdit2", "发货单号", "200", QStringLiteral("200")},
            {"turnover-box scans", "update t_boxsweep_t set 标志='1' where 序号=1", "标志",
             QStringLiteral("1"), "suiEdit4", "标准箱箱号", "B002", QStringLiteral("B002")},
            {"re-check scans", "update t_boxcheck_t set 数量=2 where 序号=1", "数量", 2, "suiEdit2", "箱号",
             "X2", QStringLiteral("X2")},
        };
        for (const Row &r : more)
            QTest::newRow(r.form) << QString::fromUtf8(r.form) << QString::fromUtf8(r.meanwhile)
                                  << QString::fromUtf8(r.otherColumn) << r.otherValue
                                  << QString::fromUtf8(r.field) << QString::fromUtf8(r.column)
                                  << QString::fromUtf8(r.typed) << r.stored;
        // The other station ticked other columns: this one's description does not take them back.
        QTest::newRow("report definitions")
            << "report definitions"
            << "update jl_bbgl set jdm='车号,毛重', bbsql='  select  \"车号\",\"毛重\"  from dict_czjl' "
               "where bbmc='日报'"
            << "jdm" << QVariant(QStringLiteral("车号,毛重")) << "DBMemo1"
            << "bbms"
            << "按车" << QVariant(QStringLiteral("按车"));
        // The unfinished records live in DICT_CZJL_first and the finished ones in DICT_CZJL, the
        // two browsers' tables.
        QTest::newRow("unfinished records") << "unfinished records"
                                            << "update DICT_CZJL_first set 司磅员2='乙' where 磅单号='T01'"
                                            << "司磅员2" << QVariant(QStringLiteral("乙")) << "备注"
                                            << "备注"
                                            << "改" << QVariant(QStringLiteral("改"));
        QTest::newRow("finished records") << "finished records"
                                          << "update DICT_CZJL set 司磅员2='乙' where 磅单号='T01'"
                                          << "司磅员2" << QVariant(QStringLiteral("乙")) << "备注"
                                          << "备注"
                                          << "改" << QVariant(QStringLiteral("改"));
    }
    void anotherStationsValueSurvives()
    {
        QFETCH(QString, form);
        QFETCH(QString, meanwhile);
        QFETCH(QString, otherColumn);
        QFETCH(QVariant, otherValue);
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        // A fresh case for each data row. The form it opens lives in opened until the slot ends.
        const FormCase c = formCase(form);
        std::unique_ptr<QWidget> opened;
        QVariantMap before;
        loadThenType(c, meanwhile, field, typed, &opened, &before);
        // Stops when loadThenType failed, because its QVERIFYs return only from the helper.
        if (QTest::currentTestFailed())
            return;
        // An empty snapshot would mean where matched no row, and the comparison below would then
        // prove nothing.
        QVERIFY(!before.isEmpty());
        click(opened->findChild<QWidget *>(c.saveButton));
        // Expected changes: the form's stamps, the typed value, and the other station's value,
        // which must be kept. Every other column must equal the snapshot.
        QVariantMap changes = c.stamps;
        changes.insert(column, stored);
        changes.insert(otherColumn, otherValue);
        QString why;
        // On failure the message also lists everything shown, joined with |.
        QVERIFY2(rowIsAsExpected(before, storedRow(c.table, c.where), changes, &why),
                 qPrintable(why + QStringLiteral(" / shown: ") +
                            MessageLayer::shownTexts().join(QLatin1Char('|'))));
        // No message may mention 其他站点, so a change in another column is never reported as a
        // conflict.
        for (const QString &text : MessageLayer::shownTexts())
            QVERIFY2(!text.contains(QStringLiteral("其他站点")), qPrintable(text));
    }

    // The operator and the other station changed the same field: the operator is asked, with the field,
    // the value stored now and the value typed; Yes stores the typed value, No keeps the stored one.
    void aFieldChangedOnBothSidesIsAsked_data()
    {
        // Each row is added twice, answered once with Yes and once with No.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("name");     // as the question names the field
        QTest::addColumn<QString>("shownNow"); // the stored value as the question shows it
        QTest::addColumn<QVariant>("storedNow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("typedStored");
        QTest::addColumn<bool>("replace");
        struct Row
        {
            const char *form, *meanwhile, *field, *column, *name, *shownNow;
            QVariant storedNow;
            const char *typed;
            QVariant typedStored;
        };
        const Row rows[] = {
            {"suppliers", "update Dict_DWName set 地址='站二路' where 编码='A'", "地址", "地址", "地址",
             "站二路", QStringLiteral("站二路"), "本站路", QStringLiteral("本站路")},
            {"goods names", "update Dict_HWName set 单件重量 = 3.1 where 编码='G1'", "单件重量", "单件重量",
             "单件重量", "3.1", 3.1, "2.8", 2.8},
            {"specifications", "update dict_gg set 规格='站二' where 规格='Φ12'", "规格", "规格", "规格",
             "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"look-up list", "update Dict_DWName set 助记符='ZE' where 编码='A'", "助记符", "助记符",
             "助记符", "ZE", QStringLiteral("ZE"), "BZ", QStringLiteral("BZ")},
            {"plans", "update dict_jhgl set 完成数量 = coalesce(完成数量, 0) + 30 where 任务号 = 'JH0001-01'",
             "完成数量", "完成数量", "完成数量", "50", 50.0, "25", 25.0},
            {"stored tares", "update dict_pz set 皮重='13000' where 编号='苏A1'", "皮重", "皮重", "皮重",
             "13000", QStringLiteral("13000"), "12500", QStringLiteral("12500")},
            {"operators", "update Operator set OpName='李四' where OpNo='0007'", "edtName", "OpName", "姓名",
             "李四", QStringLiteral("李四"), "王五", QStringLiteral("王五")},
            {"standard boxes", "update t_standard_set_t set 重量=1.6 where 空箱型号='X1'", "suiEdit4", "重量",
             "重量", "1.6", 1.6, "1.8", 1.8},
            {"product rows", "update t_base_pd_t set 属性='中' where 产品编号='P1'", "suiEdit6", "属性",
             "属性", "中", QStringLiteral("中"), "大", QStringLiteral("大")},
            {"business types", "update DICT_YWLX set 业务类别='站二' where 编码='Y1'", "业务类别", "业务类别",
             "业务类别", "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"locations", "update Dict_CWName set 助记符='ZE' where 编码='C1'", "助记符", "助记符", "助记符",
             "ZE", QStringLiteral("ZE"), "BZ", QStringLiteral("BZ")},
            {"plan list", "update dict_jhgl set 备注='站二' where 计划单号='JH0001'", "备注", "备注", "备注",
             "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"tolerances", "update t_dict_tscpwc_t set 准许误差=0.9 where 特殊产品编号='P1'", "suiEdit5",
             "准许误差", "准许误差", "0.9", 0.9, "0.8", 0.8},
            {"pickers", "update t_agein_emp_t set 库位='K3' where 序号=1", "suiEdit2", "库位", "库号", "K3",
             QStringLiteral("K3"), "K2", QStringLiteral("K2")},
            {"shipment rows", "update t_pd_packing_check_t set 库位='K3' where 发货单号='100-2'", "suiEdit6",
             "库位", "库位", "K3", QStringLiteral("K3"), "K2", QStringLiteral("K2")},
            {"carriers", "update Dict_WHName set 地址='站二路' where 编码='W1'", "地址", "地址", "地址",
             "站二路", QStringLiteral("站二路"), "本站路", QStringLiteral("本站路")},
            {"provinces", "update Dict_SSJC set 省市简称='沪' where 省市名称='江苏'", "省市简称", "省市简称",
             "省市简称", "沪", QStringLiteral("沪"), "浙", QStringLiteral("浙")},
            {"agents", "update Dict_DLSName set 单位名称='站二' where 单位编码='D1'", "单位名称", "单位名称",
             "单位名称", "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"consignees", "update Dict_THName set 助记符='ZE' where 单位编码='H1'", "助记符", "助记符",
             "助记符", "ZE", QStringLiteral("ZE"), "BZ", QStringLiteral("BZ")},
            // Two fields are named by their captions in the column dictionary, as the form shows them.
            {"ships", "update Dict_CMName set 原皮重='站二' where 编码='S1'", "原皮重", "原皮重", "船名",
             "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"drivers", "update Dict_Car set 执行标准='站二' where 车号='苏A1'", "执行标准", "执行标准",
             "驾驶员", "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"dispatchers", "update Dict_FHRY set 发货人='站二' where 车号='苏A1'", "发货人", "发货人",
             "发货人", "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"receivers", "update Dict_shry set 助记符='ZE' where 编码='R1'", "助记符", "助记符", "助记符",
             "ZE", QStringLiteral("ZE"), "BZ", QStringLiteral("BZ")},
            {"pass reasons", "update t_hgyy_t set 合格原因='4' where 编码='1'", "合格原因", "合格原因",
             "合格原因", "4", QStringLiteral("4"), "5", QStringLiteral("5")},
            {"fail reasons", "update t_bhgyy_t set 不合格原因='4' where 编码='1'", "不合格原因", "不合格原因",
             "不合格原因", "4", QStringLiteral("4"), "5", QStringLiteral("5")},
            {"blacklist", "update t_black_list_product_t set 帐号='A3' where 序号=1", "suiEdit2", "帐号",
             "帐号", "A3", QStringLiteral("A3"), "A2", QStringLiteral("A2")},
            {"blacklist products", "update t_agein_list_product_t set 帐号='A3' where 序号=1", "suiEdit2",
             "帐号", "帐号", "A3", QStringLiteral("A3"), "A2", QStringLiteral("A2")},
            {"special products", "update t_product_list_t set 产品编号='P3' where 序号=1", "suiEdit2",
             "产品编号", "特殊产品编号", "P3", QStringLiteral("P3"), "P2", QStringLiteral("P2")},
            {"pickers per note", "update t_jhry_chd_t set 发货单号='300' where 序号=1", "suiEdit2",
             "发货单号", "发货单号", "300", QStringLiteral("300"), "200", QStringLiteral("200")},
            {"turnover-box scans", "update t_boxsweep_t set 标准箱箱号='B003' where 序号=1", "suiEdit4",
             "标准箱箱号", "标准箱箱号", "B003", QStringLiteral("B003"), "B002", QStringLiteral("B002")},
            {"re-check scans", "update t_boxcheck_t set 产品编码='P3' where 序号=1", "suiEdit4", "产品编码",
             "产品编码", "P3", QStringLiteral("P3"), "P2", QStringLiteral("P2")},
            {"report definitions", "update jl_bbgl set bbms='站二' where bbmc='日报'", "DBMemo1", "bbms",
             "简要说明", "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"turnover boxes", "update t_boxreturn_t set 重量=1.6 where 周转箱编号='Z001'", "suiEdit2",
             "重量", "周转箱重量", "1.6", 1.6, "1.8", 1.8},
            {"unfinished records", "update DICT_CZJL_first set 备注='站二' where 磅单号='T01'", "备注",
             "备注", "备注", "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
            {"finished records", "update DICT_CZJL set 备注='站二' where 磅单号='T01'", "备注", "备注",
             "备注", "站二", QStringLiteral("站二"), "本站", QStringLiteral("本站")},
        };
        // Row names read "form, yes" and "form, no".
        for (const Row &r : rows)
            for (bool replace : {true, false})
                QTest::addRow("%s, %s", r.form, replace ? "yes" : "no")
                    << QString::fromUtf8(r.form) << QString::fromUtf8(r.meanwhile)
                    << QString::fromUtf8(r.field) << QString::fromUtf8(r.column) << QString::fromUtf8(r.name)
                    << QString::fromUtf8(r.shownNow) << r.storedNow << QString::fromUtf8(r.typed)
                    << r.typedStored << replace;
    }
    void aFieldChangedOnBothSidesIsAsked()
    {
        QFETCH(QString, form);
        QFETCH(QString, meanwhile);
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, name);
        QFETCH(QString, shownNow);
        QFETCH(QVariant, storedNow);
        QFETCH(QString, typed);
        QFETCH(QVariant, typedStored);
        QFETCH(bool, replace);
        const FormCase c = formCase(form);
        std::unique_ptr<QWidget> opened;
        QVariantMap before;
        loadThenType(c, meanwhile, field, typed, &opened, &before);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!before.isEmpty());
        // Clears what loading showed, so the first message recorded is the save's question.
        MessageLayer::clearShown();
        // The answer is queued before the click, for the question the save asks.
        MessageLayer::queueAnswer(replace ? QMessageBox::Yes : QMessageBox::No);
        click(opened->findChild<QWidget *>(c.saveButton));
        // One question, naming the field, the value stored now and the value typed.
        const QVector<MessageLayer::Shown> shown = MessageLayer::shown();
        // The first message must offer exactly Yes and No.
        QVERIFY2(shown.size() >= 1 && shown.first().buttons == (QMessageBox::Yes | QMessageBox::No),
                 qPrintable(MessageLayer::shownTexts().join(QLatin1Char('|'))));
        const QString question = shown.first().text;
        // The question shows the field name, the stored value and the typed value, each in “ ”
        // marks. For plans that is “完成数量”, “50” and “25”.
        for (const QString &part : {name, shownNow, typed})
            QVERIFY2(question.contains(QStringLiteral("“") + part + QStringLiteral("”")),
                     qPrintable(question));
        // A row kept as the other station stored it is not stamped as this operator's (a scan's operator
        // and date, a record's "修改" mark).
        QVariantMap changes = replace ? c.stamps : QVariantMap{};
        // Yes stores the typed value as its column holds it (plans: 25.0). No leaves the stored
        // value (50.0), and with No none of the stamps are written either.
        changes.insert(column, replace ? typedStored : storedNow);
        QString why;
        QVERIFY2(rowIsAsExpected(before, storedRow(c.table, c.where), changes, &why), qPrintable(why));
    }

    // Another station deleted the row: the save is refused with a message and stores nothing.
    void aRowDeletedMeanwhileIsRefused_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Each row gives the form case, the field typed into and the text typed.
        const char *rows[][3] = {{"suppliers", "地址", "二路"},
                                 {"goods names", "助记符", "X"},
                                 {"specifications", "规格", "本站"},
                                 {"look-up list", "助记符", "X"},
                                 {"plans", "备注", "已核对"},
                                 {"stored tares", "皮重", "12500"},
                                 {"operators", "edtName", "张三丰"},
                                 {"standard boxes", "suiEdit4", "1.8"},
                                 {"product rows", "suiEdit6", "大"},
                                 {"business types", "业务类别", "外购"},
                                 {"locations", "助记符", "X"},
                                 {"plan list", "备注", "已核对"},
                                 {"tolerances", "suiEdit5", "0.8"},
                                 {"pickers", "suiEdit2", "K2"},
                                 {"shipment rows", "suiEdit6", "K2"},
                                 {"unfinished records", "备注", "改"},
                                 {"finished records", "备注", "改"},
                                 {"carriers", "地址", "二路"},
                                 {"provinces", "省市简称", "浙"},
                                 {"agents", "单位名称", "代理乙"},
                                 {"consignees", "提货单位", "收货乙"},
                                 {"ships", "原皮重", "船乙"},
                                 {"drivers", "电话", "8800"},
                                 {"dispatchers", "备注", "改"},
                                 {"receivers", "执行标准", "孙八"},
                                 {"pass reasons", "合格原因", "5"},
                                 {"fail reasons", "不合格原因", "5"},
                                 {"blacklist", "suiEdit2", "A2"},
                                 {"blacklist products", "suiEdit2", "A2"},
                                 {"special products", "suiEdit2", "P2"},
                                 {"pickers per note", "suiEdit2", "200"},
                                 {"turnover-box scans", "suiEdit4", "B002"},
                                 {"re-check scans", "suiEdit2", "X2"},
                                 {"turnover boxes", "suiEdit2", "1.8"},
                                 {"report definitions", "DBMemo1", "改"}};
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1])
                                << QString::fromUtf8(r[2]);
    }
    void aRowDeletedMeanwhileIsRefused()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        const FormCase c = formCase(form);
        std::unique_ptr<QWidget> opened;
        QVariantMap before;
        // The other station empties the form's table, so the loaded row is gone when the save
        // runs.
        loadThenType(c, QStringLiteral("delete from ") + c.table, field, typed, &opened, &before);
        if (QTest::currentTestFailed())
            return;
        const QString table = c.table;
        // Clears what loading showed, so only the save's notice is counted.
        MessageLayer::clearShown();
        click(opened->findChild<QWidget *>(c.saveButton));
        // Everything MessageLayer showed; a scan form's visible status line is added to it below.
        QStringList told = MessageLayer::shownTexts();
        // The scan forms say it on the form: a message box would swallow the scanner's next label.
        if (auto *box = qobject_cast<BoxListForm *>(opened.get()); box && box->statusLine()->isVisibleTo(box))
            told << box->statusLine()->text();
        // Exactly one notice, the Gone text, from either place.
        QCOMPARE(told, QStringList{Gone});
        // The save did not write the row back: the table stays empty.
        QCOMPARE(GetFirstFieldText(QStringLiteral("select count(*) from ") + table), QStringLiteral("0"));
    }
};

// Runs under a QApplication, because the forms are widgets.
QTEST_MAIN(TestLoadedRowSaves)
#include "test_loadedrowsaves.moc"
