#pragma once
// A stand-in for the SMS gateway in the tests: an HTTP server on 127.0.0.1 at a port the system
// chooses. It records every request (method, path, headers, raw body) and answers from a script:
// a status and a body, a dropped connection, or no answer at all (for time-outs). Without a
// script entry it answers "0" (sent).

#include "base/Ini.h"
#include "messaging/SmsGateway.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace vorda::test {

class FakeSmsGateway {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        std::map<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const char *name) const
        {
            const auto it = headers.find(QByteArray(name).toLower());
            return it == headers.end() ? QByteArray() : it->second;
        }
    };
    struct Reply {
        enum class Kind { Answer, Close, Silent };
        Kind kind = Kind::Answer;
        int status = 200;
        QByteArray body = "0";
    };

    FakeSmsGateway()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                serve(socket);
        });
    }
    bool listening() const { return server_.isListening(); }
    int port() const { return server_.serverPort(); }
    SmsGatewayAddress address(int timeoutMs = 5000) const
    {
        SmsGatewayAddress a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = port();
        a.timeoutMs = timeoutMs;
        return a;
    }

    // Names this gateway in setting.ini [SMS] of the program folder, as an installation would.
    void nameInSettingIni() const
    {
        WriteIniString(QStringLiteral("SMS"), QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
        WriteIniString(QStringLiteral("SMS"), QStringLiteral("PORT"), QString::number(port()));
    }

    void answer(const QByteArray &body, int status = 200)
    {
        script_.push_back({Reply::Kind::Answer, status, body});
    }
    void closeWithoutReply() { script_.push_back({Reply::Kind::Close, 0, {}}); }
    void neverAnswer() { script_.push_back({Reply::Kind::Silent, 0, {}}); }
    // Called with each request as it arrives, before it is answered.
    void onRequest(std::function<void(const Request &)> hook) { hook_ = std::move(hook); }

    std::vector<Request> requests;

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request r;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.path = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed().toLower();
                r.headers[name] = lines[i].mid(colon + 1).trimmed();
                if (name == "content-length")
                    length = r.headers[name].toLongLong();
            }
            if (buffer->size() < end + 4 + length)
                return;
            r.body = buffer->mid(end + 4, length);
            buffer->clear();
            requests.push_back(r);
            if (hook_)
                hook_(requests.back());
            Reply reply;
            if (!script_.empty()) {
                reply = script_.front();
                script_.pop_front();
            }
            switch (reply.kind) {
            case Reply::Kind::Close:
                socket->abort();
                return;
            case Reply::Kind::Silent:
                return;
            case Reply::Kind::Answer:
                break;
            }
            socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                          (reply.status == 200 ? " OK" : " Error") +
                          "\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                          reply.body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    std::deque<Reply> script_;
    std::function<void(const Request &)> hook_;
};

} // namespace vorda::test
