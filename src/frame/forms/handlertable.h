#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QObject>
#include <QString>
#include <QTimer>

#include <initializer_list>

// A form's handlers bound by one table of {object name, handler}. The object names are those of the
// form's designed layout (stored layouts, rights and menu codes key on them); the handlers are named
// by what they do. A button's click, an action's trigger and a timer's tick call the handler. A name
// the form does not hold is a fault of the build itself (the layout is compiled in), so it stops the
// program at once: any test that opens the form finds it.
template <class Form> struct HandlerRow
{
    const char *objectName;
    void (Form::*handler)();
};

// One row: `receiver`'s handler bound to the control named `objectName` that `holder` holds (the holder
// itself when it bears the name). A collaborator of a form (an object that handles some of the form's
// controls, not a widget itself) is a receiver whose holder is the form.
template <class Receiver>
void bindHandler(QObject *holder, Receiver *receiver, const char *objectName, void (Receiver::*handler)())
{
    const QString name = QString::fromLatin1(objectName);
    auto call = [receiver, handler] { (receiver->*handler)(); };
    QObject *object = holder->objectName() == name ? holder : holder->findChild<QObject *>(name);
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        QObject::connect(button, &QAbstractButton::clicked, receiver, call);
    else if (auto *action = qobject_cast<QAction *>(object))
        QObject::connect(action, &QAction::triggered, receiver, call);
    else if (auto *timer = qobject_cast<QTimer *>(object))
        QObject::connect(timer, &QTimer::timeout, receiver, call);
    else
        qFatal("bindHandlers: the form holds no button, action or timer named %s", objectName);
}

// One row of a form's own table, for a form whose rows carry more than the handler (the main menu's rights).
template <class Form> void bindHandler(Form *form, const char *objectName, void (Form::*handler)())
{
    bindHandler<Form>(form, form, objectName, handler);
}

template <class Receiver>
void bindHandlers(QObject *holder, Receiver *receiver, std::initializer_list<HandlerRow<Receiver>> table)
{
    for (const HandlerRow<Receiver> &row : table)
        bindHandler<Receiver>(holder, receiver, row.objectName, row.handler);
}

template <class Form> void bindHandlers(Form *form, std::initializer_list<HandlerRow<Form>> table)
{
    bindHandlers<Form>(form, form, table);
}
