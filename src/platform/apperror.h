#pragma once

#include <QString>

#include <stdexcept>

// The exception the system's routines raise; handlers catch it and show or log its text.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// An error raised by the database itself (a statement the server rejects); it passes on to the handler.
class DbError : public AppError
{
public:
    using AppError::AppError;
};
