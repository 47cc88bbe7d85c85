#pragma once

#include <QApplication>
#include <QString>
#include <QTest>

// Types `text` into the control that has the focus, one key press and release per character, as a
// keyboard (or an input method committing one character at a time) does. QTest::keyClicks takes
// Latin-1 only; a plate starts with a Chinese character.
// A character outside the basic plane (an emoji) is one key event carrying both halves of its pair.
inline void typeIntoFocus(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            return;
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, c.toLatin1());
            continue;
        }
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// Presses a key in the control that has the focus.
inline void pressInFocus(Qt::Key key)
{
    if (QWidget *target = QApplication::focusWidget())
        QTest::keyClick(target, key);
}

// Clicks `widget` at `pos` (its centre when none) through its window, as the window system hands on a
// person's click: the click gives the focus as the widgets' focus policies say, which a click sent to
// the widget itself does not.
inline void clickAsPerson(QWidget *widget, QPoint pos = {}, bool twice = false)
{
    if (pos.isNull())
        pos = widget->rect().center();
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, pos);
    if (twice)
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}
