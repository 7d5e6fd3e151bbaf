#pragma once

// A small HTTP server on 127.0.0.1 for the network tests: each connection
// reads one request and plays the script the handler gives for it (pieces of
// raw bytes with pauses between them, then a close), so a test can send what
// no ordinary server would: drops after N bytes, lying lengths, chunked
// bodies cut short, trickles, stalls, garbage status lines. Every wait is
// bounded by the server's stop.

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct THttpPiece
{
    QByteArray Bytes;
    int DelayMs = 0; // before sending
};

struct THttpRequest
{
    QByteArray Method, Path, Raw;
    QByteArray Header(const QByteArray &name) const
    {
        for (const QByteArray &line : Raw.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

using THttpScript = QList<THttpPiece>;

// A body whose bytes differ from their neighbours', so that a shifted or
// spliced copy never passes for it.
inline QByteArray PatternBody(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

// Every request goes straight to the test's own servers.
inline void ClearProxyVariables()
{
    for (const char *name : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        ::unsetenv(name);
}

inline QByteArray HttpHead(const QByteArray &status, const QList<QByteArray> &headers = {})
{
    QByteArray head = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray &h : headers)
        head += h + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

// A whole response with a length.
inline THttpScript HttpAnswer(const QByteArray &status, const QByteArray &body, QList<QByteArray> headers = {})
{
    headers.append("Content-Length: " + QByteArray::number(body.size()));
    return { { HttpHead(status, headers) + body } };
}

class TTestHttpServer
{
public:
    using THandler = std::function<THttpScript(const THttpRequest &)>;

    explicit TTestHttpServer(THandler handler)
        : FHandler(std::move(handler))
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(FListen, 64);
        socklen_t size = sizeof address;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&address), &size);
        FPort = ntohs(address.sin_port);
        FAcceptor = std::thread([this] { AcceptLoop(); });
    }
    ~TTestHttpServer()
    {
        FStop.store(true);
        FWake.notify_all();
        FAcceptor.join();
        for (std::thread &t : FConnections)
            t.join();
        ::close(FListen);
    }

    int Port() const { return FPort; }
    QByteArray Url(const QByteArray &path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(FPort) + path;
    }
    QList<THttpRequest> Requests() const
    {
        std::lock_guard lock(FLock);
        return FRequests;
    }

private:
    void AcceptLoop()
    {
        while (!FStop.load()) {
            pollfd p { FListen, POLLIN, 0 };
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(FListen, nullptr, nullptr);
            if (fd >= 0)
                FConnections.emplace_back([this, fd] { Serve(fd); });
        }
    }
    // Sleeps up to ms unless the server stops; false when it stops.
    bool Pause(int ms)
    {
        std::unique_lock lock(FLock);
        return !FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FStop.load(); });
    }
    void Serve(int fd)
    {
        QByteArray raw;
        char buffer[4096];
        while (!raw.contains("\r\n\r\n") && !FStop.load()) {
            pollfd p { fd, POLLIN, 0 };
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            raw.append(buffer, qsizetype(n));
        }
        THttpRequest request;
        request.Raw = raw;
        const QList<QByteArray> first = raw.left(raw.indexOf("\r\n")).split(' ');
        request.Method = first.value(0);
        request.Path = first.value(1);
        {
            std::lock_guard lock(FLock);
            FRequests.append(request);
        }
        for (const THttpPiece &piece : FHandler(request)) {
            if (piece.DelayMs > 0 && !Pause(piece.DelayMs))
                break;
            if (::send(fd, piece.Bytes.constData(), size_t(piece.Bytes.size()), MSG_NOSIGNAL) < 0)
                break;
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    THandler FHandler;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop { false };
    mutable std::mutex FLock;
    std::condition_variable FWake;
    QList<THttpRequest> FRequests;
    std::thread FAcceptor;
    std::vector<std::thread> FConnections; // only the acceptor adds, joined after it
};
