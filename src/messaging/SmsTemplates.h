#pragma once
// SMS templates (SMS_Muban): stored texts the send dialog offers instead of typing.

#include "base/Db.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

struct SmsTemplate {
    QString id;
    QString content;
};

// The templates holding the trimmed search text as one literal piece (blanks included),
// in key order.
std::vector<SmsTemplate> ReadSmsTemplates(Db &db, const QString &search);
std::optional<SmsTemplate> ReadSmsTemplate(Db &db, qint64 id);
// Saves the trimmed text ("0": a new template) with its log entry; returns the key. An empty
// text is refused (UserActionRefused, "必须输入【短信内容】！").
QString SaveSmsTemplate(Db &db, const QString &itemId, const QString &content);
void DeleteSmsTemplate(Db &db, qint64 id);

} // namespace vorda
