#pragma once
// SMS templates (SMS_Muban): stored texts the send dialog offers instead of typing.

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// A template is known by its text.
inline constexpr RowNaming kSmsTemplateNaming{"SMS_Muban", "FItemID", "FContent"};

struct SmsTemplate {
    QString id;
    QString content;
    ShownRow shown{}; // the template as read: what a delete or a save of it acts on
};

// The templates holding the trimmed search text as one literal piece (blanks included),
// in key order.
std::vector<SmsTemplate> ReadSmsTemplates(Db &db, const QString &search);
std::optional<SmsTemplate> ReadSmsTemplate(Db &db, qint64 id);
// Saves the trimmed text ("0": a new template, under a key never given before) with its log
// entry; returns the key. A stored template is written only while it is still the one its editor
// read (`read`). Refused with UserActionRefused, nothing written: an empty text
// ("必须输入【短信内容】！"), a template deleted or stored otherwise since (ShownRowRefusal).
QString SaveSmsTemplate(Db &db, const QString &itemId, const QString &content,
                        const ShownRow &read = {});
// Deletes the template as the list read it, in one write action: the refusal when it is gone or
// stored otherwise since (nothing deleted), "" when deleted.
QString DeleteSmsTemplate(Db &db, const ShownRow &listed);

} // namespace vorda
