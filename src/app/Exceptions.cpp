/*
 * Exception keeps its QString message and a UTF-8 copy for what() in step. EOSError adds the error
 * number. RaiseLastOSError builds one from errno, and ExceptionText recovers a message from any
 * captured exception.
 */
#include "app/Exceptions.h"

#include <cerrno>
#include <cstring>

Exception::Exception(QString message)
    : FMessage(std::move(message))
    , FWhat(FMessage.toUtf8())
{
}

// Both fields are updated, so what() shows a message extended by a loader.
void Exception::SetMessage(QString message)
{
    FMessage = std::move(message);
    FWhat = FMessage.toUtf8();
}

EOSError::EOSError(int errorCode, QString message)
    : Exception(std::move(message))
    , FErrorCode(errorCode)
{
}

QString SysErrorMessage(int errorCode)
{
    // strerror is not thread-safe; the GNU strerror_r returns the text it chose.
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(errorCode, buffer, sizeof buffer));
}

void RaiseLastOSError()
{
    // errno is read first because building the message may change it.
    const int code = errno;
    throw EOSError(code, QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(SysErrorMessage(code)));
}

QString ExceptionText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}
