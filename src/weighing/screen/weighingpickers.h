#pragma once

#include "platform/windowedlistmodel.h"
#include "weighing/screen/entrycontrols.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class ComboReadAhead;
class QAbstractButton;
class QTableView;
class QTextEdit;
struct WeighingScreenSettings;

// The weighing screen's descriptive fields and their dictionaries: the picker buttons "---", type-ahead
// on Enter, the combo boxes' item lists, the dictionary lists of the list grid suiDBGrid21 with the
// double-click that takes a value and chains to the next field's list, and the plan-number entry.
class WeighingPickers : public QObject
{
    Q_OBJECT
public:
    // `fields` under the screen, whose list grid, message box and plan picker these find by name;
    // `todaysList` gives the direction the dictionary lists follow.
    WeighingPickers(const EntryControls &fields, const ListSource &todaysList,
                    const WeighingScreenSettings &settings, QObject *parent);

    // A picker button by name (bt_pinming, bt_djzl, ... bt_pizhong): the lookup list over the field's
    // dictionary, the chosen value into the field, the focus on to the next field.
    void pickFieldValue(const QString &button);
    // Enter in `control`; false when no rule of these fields is the control's.
    bool enter(const QString &control);
    // Type-ahead in a descriptive field or its companion edit; false when the control has none.
    bool typeAhead(const QString &control);

    // The item lists of the twelve combo boxes, refilled each time the screen is shown; those of the
    // fields shown are read ahead.
    void FillDropDownLists();
    ComboReadAhead *readAhead() const { return m_readAhead; }
    // A click into a descriptive combo box (db_pinmingClick ...): its dictionary in the list grid.
    void showDictionaryList(const QString &combo);
    void takeListValue();
    WindowedListModel *listModel() const { return m_listModel; }
    // What the list grid lists: the dictionary last shown, in the direction of today's list.
    const ListSource &listSource() const { return m_listSource; }

    // The look-up list over `table`; the chosen code, empty when the operator chose none.
    static QString lookUp(QWidget *parent, const QString &table, const QString &code, const QString &name,
                          const QString &mnemonic, const QString &tail, const QVariantList &params);

    // The plan picker, and Enter in 计划单号 (the key-down shows the plan's figures, the key press that
    // follows opens the picker).
    void pickPlan();
    void showPlanFiguresOnEnter(int key);
    void pickPlanOnEnter(int key);

signals:
    // A value was placed or passed by: the focus moves to the field the column dictionary names after
    // `column`.
    void focusNext(const QString &column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showError(const QString &message);

    EntryControls m_fields;
    QWidget *m_screen;
    const ListSource &m_todaysList;
    const WeighingScreenSettings &m_settings;
    QPointer<QTableView> m_listGrid; // the plain build has none
    QTextEdit *m_messages = nullptr;
    QAbstractButton *m_planPicker = nullptr;
    WindowedListModel *m_listModel = nullptr;
    ComboReadAhead *m_readAhead = nullptr;
    // The dictionary the list grid shows, and the caption of the column a double click takes.
    ListSource m_listSource;
    QString m_listedNameField;
};
