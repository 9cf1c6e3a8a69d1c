#pragma once
// A slow network between a workstation and its database server, emulated on one machine: a TCP
// proxy on 127.0.0.1 that hands every chunk of bytes on only after a delay, in each direction.
// With a one-way delay of 10 ms a statement's round trip takes 20 ms more than on the local
// socket, as on a link of 20 ms round-trip time. The server is reached by a Unix socket path or
// a TCP port on 127.0.0.1.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vorda::bench {

class LinkProxy {
public:
    // `unixSocket` non-empty: the server's socket file; else `serverPort` on 127.0.0.1.
    LinkProxy(std::string unixSocket, int serverPort, std::chrono::microseconds oneWayDelay)
        : unixSocket_(std::move(unixSocket)), serverPort_(serverPort), delay_(oneWayDelay)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::listen(listener_, 16) != 0)
            throw std::runtime_error("proxy: cannot listen");
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~LinkProxy()
    {
        stop_ = true;
        thread_.join();
        for (Pair &p : pairs_) {
            ::close(p.client);
            ::close(p.server);
        }
        ::close(listener_);
    }
    LinkProxy(const LinkProxy &) = delete;
    LinkProxy &operator=(const LinkProxy &) = delete;

    int port() const { return port_; }
    // Chunks handed on from the workstation to the server so far: each is at least one
    // message the workstation waited to send.
    long long chunksToServer() const { return chunksToServer_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    struct Pair {
        int client, server;
        std::deque<Chunk> toServer, toClient;
        bool closed = false;
    };

    int connectServer() const
    {
        if (!unixSocket_.empty()) {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, unixSocket_.c_str(), sizeof a.sun_path - 1);
            if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                ::close(s);
                return -1;
            }
            return s;
        }
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(serverPort_));
        if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }

    static void sendAll(int fd, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += size_t(n);
        }
    }

    void loop()
    {
        char buffer[65536];
        while (!stop_) {
            // The pairs polled this round: a connection accepted below joins the next round, as
            // the poll list holds no entries for it yet.
            std::vector<Pair *> polled;
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (Pair &p : pairs_)
                if (!p.closed) {
                    polled.push_back(&p);
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            // Wake for the next chunk that falls due, at the latest every 1 ms.
            ::poll(fds.data(), nfds_t(fds.size()), 1);
            const auto now = Clock::now();
            for (size_t i = 0; i < polled.size(); ++i) {
                Pair &p = *polled[i];
                const short fromClient = fds[1 + 2 * i].revents;
                const short fromServer = fds[2 + 2 * i].revents;
                auto take = [&](int from, std::deque<Chunk> &queue, bool toServer) {
                    const ssize_t n = ::recv(from, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                        p.closed = true;
                        return;
                    }
                    if (n < 0)
                        return;
                    queue.push_back({now + delay_, std::string(buffer, size_t(n))});
                    if (toServer)
                        ++chunksToServer_;
                };
                if (fromClient & (POLLIN | POLLHUP | POLLERR))
                    take(p.client, p.toServer, true);
                if (!p.closed && (fromServer & (POLLIN | POLLHUP | POLLERR)))
                    take(p.server, p.toClient, false);
            }
            // Accepted after the pairs were read (a new pair may move them in memory).
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(listener_, nullptr, nullptr);
                const int server = client >= 0 ? connectServer() : -1;
                if (server >= 0) {
                    int yes = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                    pairs_.push_back({client, server, {}, {}, false});
                } else if (client >= 0) {
                    ::close(client);
                }
            }
            const auto later = Clock::now();
            for (Pair &p : pairs_) {
                while (!p.toServer.empty() && p.toServer.front().due <= later) {
                    sendAll(p.server, p.toServer.front().bytes);
                    p.toServer.pop_front();
                }
                while (!p.toClient.empty() && p.toClient.front().due <= later) {
                    sendAll(p.client, p.toClient.front().bytes);
                    p.toClient.pop_front();
                }
            }
            // A pair one side closed goes once what it carried is handed on.
            for (auto it = pairs_.begin(); it != pairs_.end();) {
                if (it->closed && it->toServer.empty() && it->toClient.empty()) {
                    ::shutdown(it->client, SHUT_RDWR);
                    ::shutdown(it->server, SHUT_RDWR);
                    ::close(it->client);
                    ::close(it->server);
                    it = pairs_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    std::string unixSocket_;
    int serverPort_;
    std::chrono::microseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<Pair> pairs_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> chunksToServer_{0};
    std::thread thread_;
};

// The PostgreSQL description `description` reached through a new proxy (kept in `proxy`) that
// holds every chunk 10 ms in each direction: a link of 20 ms round-trip time.
inline QString ThroughLink(const QString &description, std::unique_ptr<LinkProxy> &proxy)
{
    static const QRegularExpression pair(QStringLiteral("(\\w+)=(\\S+)"));
    QString host, port = QStringLiteral("5432"), rest;
    for (auto it = pair.globalMatch(description); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String("host"))
            host = m.captured(2);
        else if (m.captured(1) == QLatin1String("port"))
            port = m.captured(2);
        else
            rest += QLatin1Char(' ') + m.captured(0);
    }
    const bool socket = host.isEmpty() || host.startsWith(QLatin1Char('/'));
    proxy = std::make_unique<LinkProxy>(
        socket ? ((host.isEmpty() ? QStringLiteral("/var/run/postgresql") : host) +
                  QStringLiteral("/.s.PGSQL.") + port)
                     .toStdString()
               : std::string(),
        port.toInt(), std::chrono::milliseconds(10));
    return QStringLiteral("host=127.0.0.1 port=%1").arg(proxy->port()) + rest;
}

} // namespace vorda::bench
