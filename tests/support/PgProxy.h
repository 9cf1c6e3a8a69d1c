#pragma once
// A small TCP proxy in front of the test cluster's Unix socket, for the faults a network causes
// at the worst moment: the answer to a COMMIT lost after the server committed, a COMMIT lost on
// its way, a server that cannot be reached any more. The program connects to 127.0.0.1 at
// port(); each connection is forwarded to the cluster named by the test's description.
//
// Frontend messages are followed one by one (the startup packet, then type byte and length), so
// the proxy sees each simple-query COMMIT as it passes; everything else is passed on untouched.

#include <QRegularExpression>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorda::test {

class PgProxy {
public:
    enum class OnCommit {
        Pass,
        // The COMMIT reaches the server; once the server answers, both sides are cut and the
        // answer is dropped.
        PassThenCut,
        // The COMMIT is dropped and both sides are cut: the server sees its client gone.
        Swallow,
        // The COMMIT is dropped and only the program's side is cut: the server process waits on
        // in its transaction, as behind a broken network.
        SwallowKeepServer,
    };

    // `description` names the cluster ("host=/tmp/pg.x port=5432 user=… dbname=…"): its host is
    // the folder of the socket.
    explicit PgProxy(const QString &description) : description_(description)
    {
        const QString dir = value(QStringLiteral("host"));
        const QString port = value(QStringLiteral("port"));
        socketPath_ =
            (dir + QStringLiteral("/.s.PGSQL.") + (port.isEmpty() ? QStringLiteral("5432") : port))
                .toStdString();
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::pipe(wake_);
        thread_ = std::thread([this] { run(); });
    }

    ~PgProxy()
    {
        stop_ = true;
        const char c = 0;
        (void)!::write(wake_[1], &c, 1);
        thread_.join();
        for (Link &l : links_)
            closeLink(l);
        for (int fd : kept_)
            ::close(fd);
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    PgProxy(const PgProxy &) = delete;
    PgProxy &operator=(const PgProxy &) = delete;

    int port() const { return port_; }

    // The description the program connects with: the proxy's address, the rest as given, with
    // no SSL or GSS negotiation (the proxy follows plain messages only).
    QString description() const
    {
        QString d = description_;
        static const QRegularExpression hostOrPort(
            QStringLiteral("\\b(host|hostaddr|port)\\s*=\\s*\\S*"));
        d.remove(hostOrPort);
        return d.simplified() + QStringLiteral(" host=127.0.0.1 port=") + QString::number(port_) +
               QStringLiteral(" sslmode=disable gssencmode=disable");
    }

    // What happens to the next simple query that begins with `statement` (its first statement,
    // compared without regard to case and blanks around it, "COMMIT" by default: a BEGIN may
    // carry the transaction's locks); the one after it passes again.
    void armCommit(OnCommit what, const QString &statement = QStringLiteral("COMMIT"))
    {
        std::lock_guard lock(mutex_);
        armed_ = what;
        armedStatement_ = statement;
        handled_ = false;
    }
    // Whether the armed statement has come by.
    bool commitHandled() const { return handled_; }

    // New connections are refused (the server unreachable) until taken back.
    void refuseConnections(bool refuse) { refusing_ = refuse; }

private:
    struct Link {
        int client = -1;
        int server = -1;
        std::string fromClient; // not yet followed to a message's end
        bool startupDone = false;
        bool cutOnAnswer = false; // PassThenCut: the next bytes from the server end the link
        bool closed = false;
    };

    QString value(const QString &key) const
    {
        const QRegularExpression re(QStringLiteral("\\b") + key +
                                    QStringLiteral("\\s*=\\s*(\\S+)"));
        const auto m = re.match(description_);
        return m.hasMatch() ? m.captured(1) : QString();
    }

    static bool sendAll(int fd, const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    static void closeLink(Link &l)
    {
        if (l.client >= 0)
            ::close(l.client);
        if (l.server >= 0)
            ::close(l.server);
        l.client = l.server = -1;
        l.closed = true;
    }

    static quint32 lengthAt(const std::string &b, size_t at)
    {
        quint32 n;
        std::memcpy(&n, b.data() + at, 4);
        return ntohl(n);
    }

    void accept()
    {
        const int c = ::accept(listener_, nullptr, nullptr);
        if (c < 0)
            return;
        if (refusing_) {
            ::close(c);
            return;
        }
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, socketPath_.c_str(), sizeof a.sun_path - 1);
        if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(s);
            ::close(c);
            return;
        }
        Link l;
        l.client = c;
        l.server = s;
        links_.push_back(std::move(l));
    }

    // Passes on the client's complete messages, acting on an armed COMMIT.
    void fromClient(Link &l)
    {
        for (;;) {
            std::string &b = l.fromClient;
            size_t size = 0;
            char type = 0;
            if (!l.startupDone) {
                if (b.size() < 4)
                    return;
                size = lengthAt(b, 0);
            } else {
                if (b.size() < 5)
                    return;
                type = b[0];
                size = 1 + lengthAt(b, 1);
            }
            if (b.size() < size)
                return;
            const std::string message = b.substr(0, size);
            b.erase(0, size);
            l.startupDone = true;
            if (type == 'Q') {
                const QString sql = QString::fromUtf8(message.c_str() + 5)
                                        .section(QLatin1Char(';'), 0, 0)
                                        .trimmed();
                OnCommit what = OnCommit::Pass;
                {
                    std::lock_guard lock(mutex_);
                    if (sql.compare(armedStatement_, Qt::CaseInsensitive) == 0) {
                        what = armed_;
                        armed_ = OnCommit::Pass;
                    }
                }
                switch (what) {
                case OnCommit::Pass:
                    break;
                case OnCommit::PassThenCut:
                    l.cutOnAnswer = true;
                    break;
                case OnCommit::Swallow:
                    handled_ = true;
                    closeLink(l);
                    return;
                case OnCommit::SwallowKeepServer:
                    handled_ = true;
                    ::close(l.client);
                    l.client = -1;
                    kept_.push_back(l.server); // closed with the proxy
                    l.server = -1;
                    l.closed = true;
                    return;
                }
            }
            if (!sendAll(l.server, message.data(), message.size())) {
                closeLink(l);
                return;
            }
        }
    }

    void run()
    {
        char buffer[65536];
        while (!stop_) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Link &l : links_) {
                fds.push_back({l.client, POLLIN, 0});
                fds.push_back({l.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 1000) <= 0)
                continue;
            if (fds[1].revents & POLLIN)
                accept();
            for (size_t i = 0; i + 2 < fds.size(); i += 2) {
                Link &l = links_[i / 2];
                if (l.closed)
                    continue;
                if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(l.client, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        closeLink(l);
                        continue;
                    }
                    l.fromClient.append(buffer, size_t(n));
                    fromClient(l);
                    if (l.closed)
                        continue;
                }
                if (fds[i + 3].revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(l.server, buffer, sizeof buffer, 0);
                    if (n <= 0 || l.cutOnAnswer) {
                        if (l.cutOnAnswer)
                            handled_ = true;
                        closeLink(l);
                        continue;
                    }
                    if (!sendAll(l.client, buffer, size_t(n)))
                        closeLink(l);
                }
            }
            std::erase_if(links_, [](const Link &l) { return l.closed; });
        }
    }

    QString description_;
    std::string socketPath_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<bool> handled_{false};
    std::mutex mutex_;
    OnCommit armed_ = OnCommit::Pass;
    QString armedStatement_ = QStringLiteral("COMMIT");
    std::vector<Link> links_; // the proxy thread's own
    std::vector<int> kept_;   // server sides left open on purpose
};

} // namespace vorda::test
