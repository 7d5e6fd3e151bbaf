#pragma once

// Our own stand-in for the WinInet calls the HTTP client was designed around,
// over libcurl's multi interface. Every call blocks on the calling thread and
// reports failure through GetInetLastError with the WinInet error codes, so the
// client's error texts keep their meaning. Only http and https are spoken;
// redirects are never followed here; certificates are always verified.

#include <QByteArray>

#include <cstdint>

namespace Platform {

struct TInetHandle;
using HINTERNET = TInetHandle *;

enum : quint32 {
    INTERNET_OPEN_TYPE_PRECONFIG = 0, // the proxy from the environment (http_proxy, https_proxy, no_proxy)
    INTERNET_OPEN_TYPE_DIRECT = 1,
    INTERNET_OPEN_TYPE_PROXY = 3,
};

enum : quint32 {
    INTERNET_FLAG_SECURE = 0x00800000,
    INTERNET_FLAG_KEEP_CONNECTION = 0x00400000,
    INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000,
    INTERNET_FLAG_NO_COOKIES = 0x00080000,
};

enum : quint32 {
    ERROR_INTERNET_TIMEOUT = 12002,
    ERROR_INTERNET_INTERNAL_ERROR = 12004,
    ERROR_INTERNET_INVALID_URL = 12005,
    ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006,
    ERROR_INTERNET_NAME_NOT_RESOLVED = 12007,
    ERROR_INTERNET_OPERATION_CANCELLED = 12017,
    ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018,
    ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019,
    ERROR_INTERNET_CANNOT_CONNECT = 12029,
    ERROR_INTERNET_CONNECTION_ABORTED = 12030,
    ERROR_INTERNET_CONNECTION_RESET = 12031,
    ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037,
    ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038,
    ERROR_INTERNET_INVALID_CA = 12045,
    ERROR_HTTP_HEADER_NOT_FOUND = 12150,
    ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152,
    ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157,
    ERROR_INTERNET_DECODING_FAILED = 12175,
};

// The parts of a URL, as InternetCrackUrlA gives them.
struct TUrlComponents
{
    QByteArray Scheme, HostName, UserName, Password, UrlPath, ExtraInfo;
    int Port = 0;
};

// The error code of the calling thread's last failed call.
quint32 GetInetLastError();

HINTERNET InternetOpenA(const QByteArray &agent, quint32 accessType, const QByteArray &proxy);
HINTERNET InternetConnectA(HINTERNET session, const QByteArray &host, int port, quint32 flags);
HINTERNET HttpOpenRequestA(HINTERNET connection, const QByteArray &verb, const QByteArray &object, quint32 flags);
// Header lines separated by CR LF; a line replaces one of the same name.
bool HttpAddRequestHeadersA(HINTERNET request, const QByteArray &headers);
bool InternetSetTimeouts(HINTERNET request, int connectMs, int receiveMs);
// Sends the request and waits until the response headers have arrived.
bool HttpSendRequestA(HINTERNET request, const QByteArray &body);
bool HttpQueryStatusCode(HINTERNET request, int &code);
bool HttpQueryRawHeaders(HINTERNET request, QByteArray &headers);
bool HttpQueryContentLength(HINTERNET request, qint64 &length);
// Reads up to size bytes; fewer only at the end of the body or when no data
// came for a while (then possibly 0: InternetBodyEnded tells the two apart).
bool InternetReadFile(HINTERNET request, char *buffer, qint64 size, qint64 &read);
// The same, except that bytes that arrive with the asked ones are given too, up
// to room bytes (room >= size): a caller with space to spare takes what came in
// one go, without it waiting in a buffer of its own.
bool InternetReadFileEx(HINTERNET request, char *buffer, qint64 size, qint64 room, qint64 &read);
bool InternetBodyEnded(HINTERNET request);
bool InternetCrackUrlA(const QByteArray &url, TUrlComponents &parts);
// Closes any handle (a session or connection only forgets its settings).
bool InternetCloseHandle(HINTERNET handle);
// From any thread: a blocked call on the request returns with
// ERROR_INTERNET_OPERATION_CANCELLED, and so does every later one.
void InternetAbortRequest(HINTERNET request);

// Process-wide: how many requests to one server may be under way at once.
void InternetSetMaxConnectionsPerServer(int count);
// Process-wide: the certificate authorities to trust instead of the system's
// (empty: the system's).
void InternetSetCAFile(const QByteArray &path);
// Process-wide: how long a read waits for new data before returning short.
void InternetSetReadStallMs(int ms);

} // namespace Platform
