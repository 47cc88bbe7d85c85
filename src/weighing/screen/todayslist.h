#pragma once

#include "platform/windowedlistmodel.h"
#include "weighing/records/recordlist.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class QAbstractButton;
class QModelIndex;
class QTableView;
class QWidget;

// Today's list of the weighing screen (suiDBGrid2): what it lists (the weighing records, the view and
// order chosen by 全部, 一次, 二次, 序号, 时间, 车号 and 升序), its rows read in windows as it scrolls,
// the column chooser and the query conditions. The controls are found by name under the screen once.
class TodaysList : public QObject
{
    Q_OBJECT
public:
    explicit TodaysList(QWidget *screen);

    // The list over the weighing records again; `keepCaptions`: the captions last loaded are put back
    // instead of read again.
    void setToWeighingRecords(bool keepCaptions = false);
    // Today's records in the chosen order; `afterStore`: the screen has just stored a row, so the list
    // is opened again without a first read.
    void open(bool afterStore = false);
    // Lists today's records again as the last choice asked, reading the captions quietly (a failure
    // would put up the same message at every tick); not while a search result is shown.
    void relistQuietly();

    void listAll();
    void listFirstPasses();
    void listCompleted();
    void sortBySerial();
    void sortByTime();
    void sortByPlate();
    void applySortOrder();
    void selectRow(const QModelIndex &index);
    void openColumnChooser();
    void chooseColumns();
    void openQueryConditions();

    // The column of the list that shows the record column `name`; -1 when it is not shown.
    int column(const QString &name) const;
    // The 磅单号 of the current row; empty without one.
    QString currentTicket() const;
    // The 流水号 of the selected rows.
    QList<qlonglong> selectedSerials() const;

    const ListSource &source() const { return m_source; }
    ListSource &source() { return m_source; }
    WindowedListModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }

signals:
    // A click made a row current; `ticket` is its 磅单号.
    void rowChosen(const QString &ticket);

private:
    void show(const RecordList::Choice &choice);
    void resetChoice();
    void relist(bool afterStore);
    bool sortDescending() const;

    QWidget *m_screen;
    QTableView *m_grid = nullptr;
    QAbstractButton *m_all = nullptr, *m_bySerial = nullptr, *m_byTime = nullptr, *m_byPlate = nullptr;
    QAbstractButton *m_descending = nullptr; // chk_px
    ListSource m_source;
    WindowedListModel *m_model;
    RecordList::Choice m_choice;
    RecordList::Relister m_relister;
    bool m_workingListSet = false;
    bool m_searchShown = false;                  // 查找's result stays until another list is chosen
    QHash<QString, QString> m_captions;          // column -> caption
    QStringList m_columnNames, m_columnCaptions; // as the last load of the captions gave them
    bool m_captionsLoaded = false;
};
