/*
 * A TDownloadTaskWI with the updater's settings that fails a running transfer redirected from
 * https to another scheme.
 */
#include "net/UpdateDownloadTask.h"

TUpdateDownloadTask::TUpdateDownloadTask(const QByteArray &url, QObject *owner)
    : TDownloadTaskWI(url, owner)
{
    ProxyMode = 1;
    MaxAttempts = 3;
}

bool TUpdateDownloadTask::SchemeAllowed(const QByteArray &from, const QByteArray &to)
{
    // Case and surrounding spaces are ignored; only leaving https is refused.
    return !(from.trimmed().toLower().startsWith("https:") && !to.trimmed().toLower().startsWith("https:"));
}

void TUpdateDownloadTask::Execute()
{
    if (State() == tsRunning && !SchemeAllowed(RequestedURL, URL)) {
        ResultText = "3xx: redirect from https to http refused";
        SetState(tsFailed);
        return;
    }
    TDownloadTaskWI::Execute();
}
