#pragma once

#include "platform/windowedlistmodel.h"

#include <QObject>
#include <QString>

class ComboReadAhead;
class WeighingScreen;

// The weighing screen's descriptive fields and their dictionaries: the picker buttons "---", type-ahead
// on Enter, the combo boxes' item lists, the dictionary lists of the list grid suiDBGrid21 with the
// double-click that takes a value and chains to the next field's list, and the plan-number entry.
class WeighingPickers : public QObject
{
    Q_OBJECT
public:
    explicit WeighingPickers(WeighingScreen &form);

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

    // The plan picker, and Enter in 计划单号 (the key-down shows the plan's figures, the key press that
    // follows opens the picker).
    void pickPlan();
    void showPlanFiguresOnEnter(int key);
    void pickPlanOnEnter(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showError(const QString &message);

    WeighingScreen &m_form;
    WindowedListModel *m_listModel = nullptr;
    ComboReadAhead *m_readAhead = nullptr;
    // The dictionary the list grid shows, and the caption of the column a double click takes.
    ListSource m_listSource;
    QString m_listedNameField;
};
