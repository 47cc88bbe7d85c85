#pragma once

#include "frame/lookuplist.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QStandardItemModel;
class QLineEdit;
class QTableView;
class QSqlQuery;

namespace Ui {
class LookupListForm;
}

// The shared picker: lists the requested table under its captions, finds a row by code, name or
// mnemonic, hands the chosen value back, and edits the listed table in place.
// Callers make it with their request, run it modally, and read chosen() afterwards.
class LookupListForm : public QDialog
{
    Q_OBJECT
public:
    explicit LookupListForm(const LookupList::Request &request, QWidget *parent = nullptr);
    ~LookupListForm() override;

    const LookupList::Request &request() const { return m_request; }
    // The value handed back; empty unless a row was chosen.
    const std::optional<QString> &chosen() const { return m_chosen; }
    // Hands `value` back as the choice and closes.
    void choose(const QString &value);

    void prepareList();
    void chooseCurrentRow();  // 确定
    void clearSearchFields(); // 清除
    void exitForm();          // 关闭
    void addRecord();         // 插入
    void saveRecord();        // 保存
    void deleteRecord();      // 删除
    // Moves to the row that the search edit's text names, in the column of its field argument.
    void searchCode();
    void searchName();
    void searchMnemonic();

    QStandardItemModel *model() const { return m_model; }
    QTableView *grid() const;
    int currentRow() const;
    void setCurrentRow(int row);
    bool isEditing() const { return m_editing; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillModel();
    void search(const QString &field, const QLineEdit *edit);
    void setEditing(bool on);
    QVariantList rowValues(int row, int role) const;
    bool insertRow(int row, const QVariantList &values);
    bool saveListedRow(int row);
    // Why the row with `key`, as the open transaction holds it, cannot stay: in the plan table, a task
    // number that another plan holds. Empty when it can.
    QString rowRefusal(const QVariantList &key) const;
    // Runs an update or delete of one stored row; false (with the reason shown) unless exactly that row
    // was written.
    bool writeOneRow(const BoundStatement &statement, const QVariantList &keyValues);
    // Runs `statement` in a transaction of its own and commits it unless `refusal`, asked with the query
    // that ran, says why not; false after the reason was shown.
    bool runAlone(const BoundStatement &statement, const std::function<QString(QSqlQuery &ran)> &refusal);
    QVariantList insertedKey(const QSqlQuery &insert, const QVariantList &values) const;

    std::unique_ptr<Ui::LookupListForm> ui;
    LookupList::Request m_request;
    std::optional<QString> m_chosen;
    QStandardItemModel *m_model = nullptr;
    LookupList::Columns m_columns;
    LookupList::RowKey m_key;
    bool m_editing = false;
};

// Runs the lookup list modally over `request`; the chosen value, if any.
std::optional<QString> ShowLookupList(QWidget *parent, const LookupList::Request &request);
