/*
 * Starts a real nginx on loopback for the network tests. The constructor picks free ports, writes
 * a configuration into a private temporary folder, starts nginx in the foreground and polls until
 * every listening port accepts a connection; the destructor stops the process. Running stays false
 * when the executable or the folder is missing, when nginx exits early, or after ten seconds
 * without every port answering, so tests check it before relying on the server. AddFile fills the
 * served folder, Url reaches the plain server, and the ports written into Tls reach the HTTPS
 * ones.
 */
#pragma once

// nginx from Debian on 127.0.0.1 for the network tests and the benchmark: a
// plain server over a folder of files (ranges, 404s, a redirect) and one HTTPS
// server per certificate given. Started by the test, stopped with it.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Binds a socket to port 0 on loopback so the system picks an unused port, reads the number back
// with getsockname, then closes the socket so nginx can bind that port itself.
inline int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A successful TCP connect to the loopback port is taken as nginx listening there; the socket is
// closed whether or not the connect succeeded.
inline bool PortAnswers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

class TTestNginx
{
public:
    // One HTTPS server. Certificate and Key are spliced into the configuration as they are, so
    // they must be paths nginx can read; the constructor writes Port.
    struct TTls
    {
        QByteArray Certificate, Key; // PEM files
        int Port = 0;
    };

    // certificates: the HTTPS servers wanted; their ports are filled in.
    explicit TTestNginx(QList<TTls> certificates = {})
        : Tls(std::move(certificates))
    {
        const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"), { "/usr/sbin", "/usr/bin" });
        // Without nginx or a usable temporary folder the constructor returns at once, leaving Port
        // at zero and Running false.
        if (nginx.isEmpty() || !FDir.isValid())
            return;
        const QByteArray dir = QFile::encodeName(FDir.path());
        // Run as root, nginx serves as an unprivileged user, who must reach the files.
        QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        QDir(FDir.path()).mkpath(QStringLiteral("www"));
        QDir(FDir.path()).mkpath(QStringLiteral("tmp"));
        Port = FreeLoopbackPort();
        QByteArray conf = "worker_processes 1;\nerror_log " + dir + "/error.log;\npid " + dir
            + "/nginx.pid;\nevents { worker_connections 256; }\nhttp {\n access_log off;\n"
              " default_type application/octet-stream;\n sendfile on;\n";
        // Every temporary path nginx may use points into the private folder, so no system default
        // location is needed.
        for (const char *temp : { "client_body", "proxy", "fastcgi", "uwsgi", "scgi" })
            conf += QByteArray(" ") + temp + "_temp_path " + dir + "/tmp;\n";
        // The /moved location answers with a 302 redirect to /file.bin; every other path is served
        // from www, where AddFile writes.
        conf += " server { listen 127.0.0.1:" + QByteArray::number(Port) + "; root " + dir
            + "/www; location = /moved { return 302 /file.bin; } }\n";
        for (TTls &tls : Tls) {
            tls.Port = FreeLoopbackPort();
            conf += " server { listen 127.0.0.1:" + QByteArray::number(tls.Port) + " ssl; root " + dir
                + "/www; ssl_certificate " + tls.Certificate + "; ssl_certificate_key " + tls.Key + "; }\n";
        }
        conf += "}\n";
        QFile file(FDir.filePath(QStringLiteral("nginx.conf")));
        file.open(QIODevice::WriteOnly);
        file.write(conf);
        file.close();
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -p sets the prefix to the private folder, and daemon off keeps nginx in the foreground
        // as this QProcess's child, so the destructor's terminate reaches it.
        FProcess.start(nginx, { "-p", FDir.path(), "-c", file.fileName(), "-g", "daemon off;" });
        QElapsedTimer timer;
        timer.start();
        // Polls every 20 ms for up to ten seconds, and stops early if nginx exits, for example on
        // a configuration it rejects; Running then stays false.
        while (timer.elapsed() < 10000 && FProcess.state() != QProcess::NotRunning) {
            bool all = PortAnswers(Port);
            for (const TTls &tls : Tls)
                all = all && PortAnswers(tls.Port);
            if (all) {
                FRunning = true;
                return;
            }
            QThread::msleep(20);
        }
    }
    // Asks nginx to stop, kills it if it has not ended within five seconds, then waits again. The
    // body runs before the members are destroyed, so the process is gone before its folder is
    // removed.
    ~TTestNginx()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            if (!FProcess.waitForFinished(5000))
                FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    bool Running() const { return FRunning; }
    // Puts a file under the served folder.
    void AddFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(FDir.filePath(QStringLiteral("www/") + name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QString FilePath(const QString &name) const { return FDir.filePath(QStringLiteral("www/") + name); }
    // Reaches only the plain server; the HTTPS servers are reached through the ports in Tls.
    QByteArray Url(const QByteArray &path) const { return "http://127.0.0.1:" + QByteArray::number(Port) + path; }

    int Port = 0;
    QList<TTls> Tls;

private:
    QTemporaryDir FDir;
    QProcess FProcess;
    bool FRunning = false;
};
