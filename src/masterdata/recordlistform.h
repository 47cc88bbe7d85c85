#pragma once

#include "frame/forms/recordtoolbar.h"
#include "frame/listbuilders.h"
#include "frame/loadedrow.h"
#include "platform/windowedlistmodel.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QTableView>

#include <optional>

class QToolButton;

// A record form over the list of its table (the dictionaries, the box-check lists, the plan orders):
// the record tool bar over the list grid, the form's own list model and the ListSource it lists, the
// clicked row loaded into the entry panel, and the loaded row saved and deleted as every form does.
// What a form does differently it does in its hooks.
class RecordListForm : public QDialog, public RecordToolBar
{
    Q_OBJECT
public:
    ~RecordListForm() override;

    QTableView *grid() const { return m_grid; }
    QToolButton *button(const char *name) const;
    WindowedListModel *list() const { return m_list; }
    const ListSource &listSource() const { return m_source; }

    // The row of the list clicked: read and shown in the entry panel, remembered as the loaded row.
    virtual void loadClickedRow(int row) = 0;
    // 刷新: the whole table, whatever a search or the column chooser listed last.
    virtual void refreshList();
    // 查找: the find dialog lists into the form's list.
    virtual void findRecords();
    // 刷选: the column chooser sets the form's columns.
    virtual void chooseColumns();

protected:
    // `caption` heads the form's messages.
    RecordListForm(const QString &caption, QWidget *parent);

    // The designed `grid` shows the form's list, a click on a row loads it, and the tool bar's other
    // buttons call `handlers`.
    template <class Form> void attachList(Form *form, QTableView *grid, const Handlers<Form> &handlers);
    // The list of `table` in `keyColumn`'s order, under the captions of the column dictionary.
    void setUpSource(const QString &table, const QString &keyColumn);

    // Each time the form is shown by the program (not when its window comes back).
    virtual void prepareOnShow() {}
    // Enter in `watched`; true when the form took it.
    virtual bool enterPressed(QObject *watched) = 0;
    // What follows once the loaded row is gone: the list without it, the entry panel emptied.
    virtual void rowDeleted() = 0;

    void centre();
    void setCentredOnResize(bool centred) { m_centredOnResize = centred; }
    virtual void warn(const QString &text, QWidget *focus = nullptr);
    void inform(const QString &text);
    LoadedRow::Asker askOver() { return LoadedRow::askOver(this, m_caption); }

    // The text of `column` in `row` of the list; nullopt when the list has no such column, which is
    // said when `sayMissing`.
    std::optional<QString> listedText(int row, const QString &column, bool sayMissing = true);

    // A field as 保存 would store it, for the check against its column's length.
    struct Entered
    {
        QString column;
        QString text;
        QString name; // as the message names it
        QWidget *field;
    };
    // SQL Server refuses (and an embedded file would keep) a value longer than its column: the first
    // such field is said by its name and focused before anything is written. False then.
    bool fitsColumns(const QString &table, const QList<Entered> &entered);

    // After an insert or a change by one statement of `changed` rows: true when a row was written;
    // otherwise the operator is told that nothing was.
    bool wrote(int changed);
    // A change of the loaded row (`target` as loaded, with its key as it is to be written) stored with
    // `alongside` in its transaction: the outcome when it was saved; otherwise the operator is told why.
    std::optional<LoadedRow::Outcome> saveChange(const LoadedRow::Snapshot &target,
                                                 const QList<LoadedRow::Edit> &edits,
                                                 const LoadedRow::Alongside &alongside = {});
    // 删除 of the loaded row `key` by `statement`, once the operator agreed to `question`; `noneChosen`
    // is said when no row is loaded. rowDeleted() follows also when another station deleted it first.
    void deleteLoadedRow(const QString &key, const QString &noneChosen, const QString &question,
                         const BoundStatement &statement);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    ListSource m_source;
    LoadedRow::Snapshot m_loaded; // the row as loaded, so that 保存 writes only what the operator changed

private:
    void attachGrid(QTableView *grid);

    QString m_caption;
    WindowedListModel *m_list;
    QTableView *m_grid = nullptr;
    bool m_centredOnResize = false;
};

template <class Form>
void RecordListForm::attachList(Form *form, QTableView *grid, const Handlers<Form> &handlers)
{
    attachGrid(grid);
    bindRecordToolBar<Form>(form, grid, handlers);
}
