#pragma once
// One HTTP GET or form POST that waits for its answer: what the program's online services (the
// update information file, the SMS gateway) need. The wait keeps the event loop running for
// painting and timers but takes no user input, so nothing else starts while a request is on its
// way.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace vorda {

struct HttpResult {
    // The server answered (whatever its status); false when it could not be reached at all
    // (no route, refused, name unknown, timed out).
    bool reached = false;
    int status = 0; // the HTTP status when reached
    QByteArray body;
    // What went wrong in the network's own words (empty after a 2xx answer).
    QString error;
    // The request never left: the connection was refused or the host name is unknown, so the
    // server cannot have acted on it. A time-out, a dropped connection or an error status may
    // come after the server acted.
    bool notSent = false;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Fetches url (http or https only). timeoutMs bounds the whole request; a body larger than
// maxBytes is cut off and reported as an error, so a wrong address cannot fill the memory.
HttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes);

// Posts body (already encoded) to url (http or https only) with these request headers besides
// Host, Content-Length and "Connection: close", once: never again on its own, and following no
// redirect (a 3xx answer is an error status like any other). The time-out and the size limit
// are those of HttpGet. A status outside 200-299 is reported in error, and the body of such an
// answer is never returned as if it were the reply.
HttpResult HttpPostForm(const QUrl &url, const QByteArray &body, const HttpHeaders &headers,
                        int timeoutMs, qint64 maxBytes);

} // namespace vorda
