#pragma once
// One HTTP GET that waits for its answer: what the program's online services (the update
// information file, the SMS gateway) need. The wait keeps the event loop running for painting
// and timers but takes no user input, so nothing else starts while a request is on its way.

#include <QByteArray>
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
};

// Fetches url (http or https only). timeoutMs bounds the whole request; a body larger than
// maxBytes is cut off and reported as an error, so a wrong address cannot fill the memory.
HttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes);

} // namespace vorda
