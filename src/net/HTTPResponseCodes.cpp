/*
 * Sorts HTTP status codes by their hundreds digit and by fixed lists. For example, 408 and 429 are
 * not permanent errors, because neither lies in the ranges or the switch.
 */
#include "net/HTTPResponseCodes.h"

namespace HTTPResponse {

bool IsSuccess(int code)
{
    return code / 100 == 2;
}

bool IsRedirection(int code)
{
    return code / 100 == 3;
}

bool IsFollowedRedirection(int code)
{
    return code == 301 || code == 302 || code == 307;
}

bool IsPermanentError(int code)
{
    if ((code >= 400 && code <= 407) || (code >= 409 && code <= 417))
        return true;
    switch (code) {
    case 422: case 423: case 425: case 426: case 428: case 431: case 449: case 451:
    case 501: case 505: case 506: case 510: case 511:
        return true;
    default:
        return false;
    }
}

} // namespace HTTPResponse
