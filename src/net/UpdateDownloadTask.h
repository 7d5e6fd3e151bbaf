#pragma once

// The download task of the updater: a TDownloadTaskWI that refuses to follow a
// redirect from https to http, so that nothing the update fetched over a
// verified connection is then taken from an unverified one. The check runs
// before the attempt at the new address, so no request goes there.

#include "net/inetDownloaderWI.h"

class TUpdateDownloadTask : public TDownloadTaskWI
{
public:
    TUpdateDownloadTask(const QByteArray &url, QObject *owner);

    void Execute() override;

    // Whether a transfer that began at from may go on at to.
    static bool SchemeAllowed(const QByteArray &from, const QByteArray &to);
};
