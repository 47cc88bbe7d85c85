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
template <class Form>
struct HandlerRow {
    const char *objectName;
    void (Form::*handler)();
};

// One row of such a table, for a form whose rows carry more than the handler (the main menu's rights).
template <class Form>
void bindHandler(Form *form, const char *objectName, void (Form::*handler)()) {
    const QString name = QString::fromLatin1(objectName);
    auto call = [form, handler] { (form->*handler)(); };
    QObject *object = form->objectName() == name ? form : form->template findChild<QObject *>(name);
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        QObject::connect(button, &QAbstractButton::clicked, form, call);
    else if (auto *action = qobject_cast<QAction *>(object))
        QObject::connect(action, &QAction::triggered, form, call);
    else if (auto *timer = qobject_cast<QTimer *>(object))
        QObject::connect(timer, &QTimer::timeout, form, call);
    else
        qFatal("bindHandlers: the form holds no button, action or timer named %s", objectName);
}

template <class Form>
void bindHandlers(Form *form, std::initializer_list<HandlerRow<Form>> table) {
    for (const HandlerRow<Form> &row : table)
        bindHandler(form, row.objectName, row.handler);
}
