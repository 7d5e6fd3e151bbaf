/*
 * Gets a captured exception's text by rethrowing it: the program's Exception gives Message(), a
 * standard exception its what() read as UTF-8.
 */
#include "net/NetExceptions.h"

#include "app/Exceptions.h"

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
