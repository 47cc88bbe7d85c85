/*
 * Finds the entry's controls by name under the root on every call and reads or writes them as
 * text.
 */
#include "weighing/screen/entrycontrols.h"

#include <QComboBox>
#include <QLineEdit>

QLineEdit *EntryControls::edit(const QString &name) const
{
    return m_root->findChild<QLineEdit *>(name);
}

QComboBox *EntryControls::combo(const QString &name) const
{
    return m_root->findChild<QComboBox *>(name);
}

QString EntryControls::text(const QString &name) const
{
    // A combo box is tried before a line edit of the same name; a name matching neither reads as
    // empty.
    if (const QComboBox *c = combo(name))
        return c->currentText();
    if (const QLineEdit *e = edit(name))
        return e->text();
    return {};
}

void EntryControls::setText(const QString &name, const QString &value) const
{
    // A name with no matching control is ignored.
    if (QComboBox *c = combo(name))
        c->setEditText(value);
    else if (QLineEdit *e = edit(name))
        e->setText(value);
}

void EntryControls::clear(const QStringList &names) const
{
    for (const QString &name : names)
        setText(name, QString());
}
