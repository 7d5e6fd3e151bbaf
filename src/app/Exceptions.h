#pragma once

// The exception family of the system: every error carries a message text that
// loaders may extend with context before raising it again.

#include <QByteArray>
#include <QString>

#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(QString message);

    const QString &Message() const { return FMessage; }
    void SetMessage(QString message);

    const char *what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat; // UTF-8 copy for what()
};

// An operating-system call failed; carries the error number.
class EOSError : public Exception
{
public:
    EOSError(int errorCode, QString message);
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

class EFCreateError : public Exception
{
public:
    using Exception::Exception;
};

class EFOpenError : public Exception
{
public:
    using Exception::Exception;
};

// The operating system's text for an error number.
QString SysErrorMessage(int errorCode);

// Raises EOSError for the calling thread's last error (errno).
[[noreturn]] void RaiseLastOSError();

// The message of a caught exception, for the debug trace where exceptions are
// caught at a boundary (another thread, a callback).
QString ExceptionText(const std::exception_ptr &error);
