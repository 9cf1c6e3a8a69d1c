/*
 * Makes HTTP requests that block the caller in a local event loop, which takes no user input,
 * until an answer, a time-out or a size limit ends them, and reports each as an HttpResult. Both
 * calls screen the address with supported() first. A GET goes through Qt's network access and
 * finish() reads its reply. A form post is written by hand on one socket: the request text is
 * built, sent once the connection stands, and read until complete() finds headers and body whole
 * or the server hangs up. The answer is then checked step by step.
 */
#include "base/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

namespace vorda {

namespace {

bool supported(const QUrl &url, HttpResult &result)
{
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return true;
    // Nothing left the machine, so notSent is set and the caller returns this result as it is.
    result.error = QStringLiteral("不支持的地址：") + url.toDisplayString();
    result.notSent = true;
    return false;
}

// Waits for the reply within the time-out and the size limit and reads it into a result.
HttpResult finish(QNetworkReply *reply, int timeoutMs, qint64 maxBytes)
{
    HttpResult result;
    QEventLoop loop;
    bool timedOut = false;
    bool tooLarge = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // timedOut is recorded so that the result names a time-out, not the error the abort leaves on
    // the reply.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // received counts the bytes so far. With maxBytes 1000, a signal at 1200 aborts; the flag
    // keeps later signals from aborting again.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > maxBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // A reply that has already finished would not emit finished again, so the loop is entered only
    // while it runs.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // With no HTTP status (refused connection, unknown host), reached stays false and status 0. A
    // timed-out reply never counts as reached, even when its headers came.
    result.reached = status.isValid() && !timedOut;
    result.status = result.reached ? status.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();
    // Only a refused connection or an unknown host proves the request never left. After a time-out
    // or an abort for size, the server may have seen it.
    result.notSent = !timedOut && !tooLarge &&
                     (error == QNetworkReply::ConnectionRefusedError ||
                      error == QNetworkReply::HostNotFoundError);
    if (timedOut)
        result.error = QStringLiteral("等待服务器应答超时（%1 秒）").arg(timeoutMs / 1000.0);
    else if (tooLarge)
        result.error = QStringLiteral("应答超过 %1 字节").arg(maxBytes);
    else if (error != QNetworkReply::NoError)
        result.error = reply->errorString();
    if (result.error.isEmpty()) {
        result.body = reply->readAll();
        // The whole body is checked against the limit again and dropped when it is over.
        if (result.body.size() > maxBytes) {
            result.body.clear();
            result.error = QStringLiteral("应答超过 %1 字节").arg(maxBytes);
        }
    }
    // Deleted here while HttpGet's manager, destroyed on its return, still lives.
    delete reply;
    return result;
}

} // namespace

HttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes)
{
    HttpResult result;
    if (!supported(url, result))
        return result;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A redirect may move to another host but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Qt's own limit on a stalled transfer; the deadline in finish() bounds the whole exchange.
    request.setTransferTimeout(timeoutMs);
    return finish(manager.get(request), timeoutMs, maxBytes);
}

namespace {

// The body of a chunked answer; nothing when the chunks are not complete.
std::optional<QByteArray> dechunk(const QByteArray &raw)
{
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        // Each chunk is a hex size line, with anything after ';' dropped, then CRLF, the data and
        // CRLF; size 0 ends the list. "5\r\nhello\r\n0\r\n" gives "hello", and trailers after it
        // are ignored.
        const qsizetype lineEnd = raw.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        QByteArray sizeText = raw.mid(at, lineEnd - at);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return std::nullopt;
        at = lineEnd + 2;
        if (size == 0)
            return out;
        // Until the data and its CRLF have arrived, nothing is returned, so complete() waits for
        // more.
        if (raw.size() < at + size + 2)
            return std::nullopt;
        out += raw.mid(at, size);
        at += size + 2;
    }
}

} // namespace

// A post is never sent twice: Qt's network access would send a request again on its own when
// the connection drops before the answer, and a form post that costs money must not go twice.
// So the post is written by hand on one socket, "Connection: close", and read to its end.
HttpResult HttpPostForm(const QUrl &url, const QByteArray &body, const HttpHeaders &headers,
                        int timeoutMs, qint64 maxBytes)
{
    HttpResult result;
    if (!supported(url, result))
        return result;
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const int defaultPort = https ? 443 : 80;
    const int port = url.port(defaultPort);
    std::unique_ptr<QTcpSocket> socket;
    if (https)
        socket = std::make_unique<QSslSocket>();
    else
        socket = std::make_unique<QTcpSocket>();
    // The socket connects straight to the host.
    socket->setProxy(QNetworkProxy::NoProxy);

    QByteArray request = "POST " + url.path(QUrl::FullyEncoded).toLatin1();
    // An empty path leaves "POST " ending in a space, so the request asks for "/".
    if (request.endsWith(' '))
        request += '/';
    if (url.hasQuery())
        request += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    request += " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toLatin1();
    // The Host line names the port only when it is not the scheme's default, as "Host: host:8443".
    if (port != defaultPort)
        request += ':' + QByteArray::number(port);
    request += "\r\n";
    for (const auto &h : headers)
        request += h.first + ": " + h.second + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool connected = false;
    bool timedOut = false;
    bool tooLarge = false;
    QString socketError;
    QByteArray received;
    qsizetype headerEnd = -1;
    qint64 contentLength = -1;
    bool chunked = false;

    // Runs on connected for http and on encrypted for https, so nothing is written before the
    // handshake. From here the post may have reached the server.
    const auto send = [&] {
        connected = true;
        socket->write(request);
    };
    // The headers are parsed once, when their end first appears; headerEnd then stays set. With
    // neither chunking nor a length, this returns false and reading goes on until the server
    // closes.
    const auto complete = [&] {
        if (headerEnd < 0) {
            headerEnd = received.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return false;
            for (const QByteArray &line : received.left(headerEnd).split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    contentLength = value.toLongLong();
                else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                    chunked = true;
            }
        }
        const QByteArray rest = received.mid(headerEnd + 4);
        if (chunked)
            return dechunk(rest).has_value();
        return contentLength >= 0 && rest.size() >= contentLength;
    };
    if (https) {
        QObject::connect(static_cast<QSslSocket *>(socket.get()), &QSslSocket::encrypted, &loop,
                         send);
    } else {
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, send);
    }
    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, [&] {
        received += socket->readAll();
        // 16 KiB beyond maxBytes allow for the header lines; the body itself is checked against
        // maxBytes below.
        if (received.size() > maxBytes + 16 * 1024) {
            tooLarge = true;
            socket->abort();
            loop.quit();
        } else if (complete()) {
            loop.quit();
        }
    });
    // A "Connection: close" answer with no length ends here.
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError error) {
                         // A server closing after the post was sent does as asked, so that case is
                         // no error. Before the connection stands, a close is one.
                         if (error != QAbstractSocket::RemoteHostClosedError || !connected)
                             socketError = socket->errorString();
                         loop.quit();
                     });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(timeoutMs);
    if (https)
        static_cast<QSslSocket *>(socket.get())
            ->connectToHostEncrypted(url.host(), static_cast<quint16>(port));
    else
        socket->connectToHost(url.host(), static_cast<quint16>(port));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // Bytes that came after the loop quit are taken in before the connection is dropped.
    received += socket->readAll();
    socket->abort();

    // Until the connection stands nothing has left: the server cannot have seen the post.
    result.notSent = !connected;
    // An answer that is already complete when the deadline fires is still used.
    if (timedOut && !complete()) {
        result.error = QStringLiteral("等待服务器应答超时（%1 秒）").arg(timeoutMs / 1000.0);
        return result;
    }
    if (tooLarge) {
        result.error = QStringLiteral("应答超过 %1 字节").arg(maxBytes);
        return result;
    }
    if (!socketError.isEmpty()) {
        result.error = socketError;
        return result;
    }
    // complete() runs once more, so headers that came only in the last read are parsed.
    if (headerEnd < 0 && !complete()) {
        result.error = QStringLiteral("服务器未作应答就断开了连接");
        return result;
    }
    // "HTTP/1.1 200 OK" split at spaces gives "200" as its second field.
    const QList<QByteArray> statusLine = received.left(received.indexOf("\r\n")).split(' ');
    bool statusOk = false;
    result.status = statusLine.value(1).toInt(&statusOk);
    if (!statusLine.value(0).startsWith("HTTP/") || !statusOk) {
        result.error = QStringLiteral("服务器的应答无法识别");
        return result;
    }
    result.reached = true;
    // With neither chunking nor a length, everything up to the close is the body.
    QByteArray content = received.mid(headerEnd + 4);
    if (chunked) {
        const auto whole = dechunk(content);
        if (!whole) {
            result.error = QStringLiteral("应答不完整");
            return result;
        }
        content = *whole;
    } else if (contentLength >= 0) {
        if (content.size() < contentLength) {
            result.error = QStringLiteral("应答不完整");
            return result;
        }
        content.truncate(contentLength);
    }
    if (content.size() > maxBytes) {
        result.error = QStringLiteral("应答超过 %1 字节").arg(maxBytes);
        return result;
    }
    // A status outside 2xx keeps reached and status set but leaves body empty.
    if (result.status < 200 || result.status > 299) {
        result.error = QStringLiteral("服务器返回了状态 %1").arg(result.status);
        return result;
    }
    result.body = content;
    return result;
}

} // namespace vorda
