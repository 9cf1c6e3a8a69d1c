#pragma once
// What a SQLite connection's commits do to the write-ahead log beside its file, seen as each of
// its commits begins (the log then shows every commit before it) and whenever asked: how many
// commits, how many rounds of the log (SQLite gives each round a header with salts of its own)
// and how large the log file grew.

#include "base/Db.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace vorda::test {

class LogRounds {
public:
    explicit LogRounds(Db &db)
        : lite_(db.sqliteConnection()), log_(db.description() + QStringLiteral("-wal"))
    {
        sqlite3_commit_hook(lite_, &LogRounds::committing, this);
        look();
    }
    ~LogRounds() { sqlite3_commit_hook(lite_, nullptr, nullptr); }
    LogRounds(const LogRounds &) = delete;
    LogRounds &operator=(const LogRounds &) = delete;

    void look()
    {
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return;
        largest_ = std::max(largest_, f.size());
        const QByteArray header = f.read(32);
        if (header.size() < 32)
            return;
        const QByteArray salts = header.mid(16, 8);
        if (salts != salts_)
            ++rounds_;
        salts_ = salts;
    }
    long long commits() const { return commits_; }
    long long rounds() const { return rounds_; }
    qint64 largestBytes() const { return largest_; }

private:
    static int committing(void *self)
    {
        auto *me = static_cast<LogRounds *>(self);
        ++me->commits_;
        me->look();
        return 0;
    }
    sqlite3 *lite_;
    QString log_;
    long long commits_ = 0, rounds_ = 0;
    qint64 largest_ = 0;
    QByteArray salts_;
};

} // namespace vorda::test
