#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;

// Sets `control` to the control of its type named `name` under `root`; null when there is none. The
// screen's parts find the controls they drive this way, once.
template <class Control> void findControl(const QWidget *root, Control *&control, const char *name)
{
    control = root->findChild<Control *>(QLatin1String(name));
}

// The entry's fields by control name under one root: a line edit or a combo box, read and written as
// text, so that the screen and its parts name a field the way the column dictionary and the stored
// layout do.
class EntryControls
{
public:
    explicit EntryControls(QWidget *root) : m_root(root) {}

    QLineEdit *edit(const QString &name) const;
    QComboBox *combo(const QString &name) const;
    // The text of a line edit or the edit text of a combo box; empty for any other name.
    QString text(const QString &name) const;
    void setText(const QString &name, const QString &value) const;
    void clear(const QStringList &names) const;
    QWidget *root() const { return m_root; }

private:
    QWidget *m_root;
};
