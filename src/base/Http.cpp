#include "base/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace vorda {

HttpResult HttpGet(const QUrl &url, int timeoutMs, qint64 maxBytes)
{
    HttpResult result;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        result.error = QStringLiteral("不支持的地址：") + url.toDisplayString();
        return result;
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A redirect may move to another host but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);

    QEventLoop loop;
    bool timedOut = false;
    bool tooLarge = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > maxBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.reached = status.isValid() && !timedOut;
    result.status = result.reached ? status.toInt() : 0;
    if (timedOut)
        result.error = QStringLiteral("等待服务器应答超时（%1 秒）").arg(timeoutMs / 1000.0);
    else if (tooLarge)
        result.error = QStringLiteral("应答超过 %1 字节").arg(maxBytes);
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    if (result.error.isEmpty())
        result.body = reply->readAll();
    delete reply;
    return result;
}

} // namespace vorda
