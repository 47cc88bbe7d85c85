#pragma once

#include <QApplication>
#include <QString>
#include <QTest>

// Types `text` into the control that has the focus, one key press and release per character, as a
// keyboard (or an input method committing one character at a time) does. QTest::keyClicks takes
// Latin-1 only; a plate starts with a Chinese character.
inline void typeIntoFocus(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Presses a key in the control that has the focus.
inline void pressInFocus(Qt::Key key)
{
    if (QWidget *target = QApplication::focusWidget())
        QTest::keyClick(target, key);
}
