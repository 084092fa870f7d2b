#include "sql_trace.h"

#include "romaneio/data/settings.h"
#include "sql_lexer.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace romaneio::data::detail {

namespace {

constexpr QLatin1String kMask("***");

// The one file every connection of the process traces to. Lines go out
// unbuffered, each in one write() on an O_APPEND descriptor: a crash never
// leaves a record of ours half in a buffer, and writers of other connections
// (or processes) never cut into each other's lines.
class TraceSink
{
public:
    static TraceSink &instance()
    {
        static TraceSink sink;
        return sink;
    }
    ~TraceSink()
    {
        m_on = false;
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TraceSink(const TraceSink &) = delete;
    TraceSink &operator=(const TraceSink &) = delete;

    bool on() const { return m_on; }

    // A file named again is kept as it is: reopened, a file that failed would
    // warn at every connect.
    void follow(const QString &path)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (path == m_path)
            return;
        m_on = false;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_path = path;
        m_writeFailed = false;
        if (path.isEmpty())
            return;
        // Never through a link (a planted one would have the process append
        // to a file of someone else's choosing) and onto a regular file only:
        // a FIFO without a reader would hold the process for ever, so the
        // open does not wait, and the file is checked once open.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (fd < 0) {
            refuse(path, errno == ELOOP ? QStringLiteral("it is a symbolic link")
                         : errno == ENXIO ? QStringLiteral("it is not a regular file")
                                          : qt_error_string(errno));
            return;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            refuse(path, QStringLiteral("it is not a regular file"));
            return;
        }
        ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
        m_fd = fd;
        m_on = true;
    }

    void write(const QByteArray &line)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd < 0)
            return;
        const char *p = line.constData();
        size_t left = size_t(line.size());
        // A regular file takes the line whole; a full disk may take part of
        // it, and the rest follows so that the next record starts a line.
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (!m_writeFailed)
                    qWarning().noquote() << QStringLiteral("The statement trace file %1 cannot be written (%2)")
                                                .arg(m_path, qt_error_string(errno));
                m_writeFailed = true;
                return;
            }
            p += n;
            left -= size_t(n);
        }
    }

private:
    TraceSink() = default;

    // Said on the standard error, where a scheduled run's log finds it,
    // and not only in the Qt log the host may keep apart.
    static void refuse(const QString &path, const QString &why)
    {
        const QByteArray line = QStringLiteral("The statement trace file %1 cannot be opened (%2): statements are not "
                                               "traced\n")
                                    .arg(path, why)
                                    .toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }

    std::mutex m_mutex;
    QString m_path;
    int m_fd = -1;
    bool m_writeFailed = false;
    std::atomic<bool> m_on{false};
};

bool isSecretName(const QString &name)
{
    for (const char *word : {"PASSWORD", "PWD", "SENHA"}) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A value holding a connection string's login ("…;PWD=x9;", "PASSWORD={a;b}"
// in any case) with the login's value written as ***; what it hid goes to
// `secrets`.
QString maskLoginInValue(const QString &value, QStringList *secrets)
{
    static const QRegularExpression login(QStringLiteral("\\b(PWD|PASSWORD)(\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}?|[^;]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = login.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(3).isEmpty())
            continue;
        secrets->append(m.captured(3));
        out += QStringView(value).mid(from, m.capturedStart(3) - from);
        out += kMask;
        from = m.capturedEnd(3);
    }
    return from == 0 ? value : out + value.mid(from);
}

QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("string");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::DateTime: return QStringLiteral("datetime");
    case FieldType::Blob: return QStringLiteral("blob");
    case FieldType::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QJsonValue jsonValue(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return v.toLongLong();
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toBase64());
    default: return v.toString();
    }
}

// The statement kinds whose changed rows a driver counts.
bool isDml(QStringView sql)
{
    for (const Token &t : tokenize(sql)) {
        if (!isCode(t.kind))
            continue;
        if (t.kind != TokenKind::Word)
            return false;
        const QStringView word = sql.mid(t.pos, t.len);
        for (const char *dml : {"INSERT", "UPDATE", "DELETE", "MERGE"}) {
            if (word.compare(QLatin1String(dml), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    return false;
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// One execution of a statement, from its start to the record it leaves.
class Execution
{
public:
    Execution(const QString &sql, const std::vector<const Param *> &params)
    {
        m_sql = maskPasswords(sql, &m_secrets);
        // A name-and-value row (the hand-off rows' :name and :valor) whose
        // name is a secret's holds the secret in its other values.
        const bool rowOfASecret = std::any_of(params.begin(), params.end(), [](const Param *p) {
            return p->name().compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 && !p->isNull()
                   && isSecretName(p->value().toString());
        });
        for (const Param *p : params) {
            const bool isName = p->name().compare(QLatin1String("name"), Qt::CaseInsensitive) == 0;
            const bool secret = isSecretName(p->name()) || (rowOfASecret && !isName);
            if (secret && !p->isNull())
                m_secrets.append(p->value().toString());
            QJsonValue value = secret ? QJsonValue(kMask) : jsonValue(p->value());
            if (!secret && p->value().typeId() == QMetaType::QString)
                value = maskLoginInValue(p->value().toString(), &m_secrets);
            m_params.append(QJsonObject{
                {QStringLiteral("name"), p->name()},
                {QStringLiteral("type"), typeName(p->dataType())},
                {QStringLiteral("value"), value},
            });
        }
        // Longest first, so that no password is left half shown by a
        // shorter one replaced inside it.
        m_secrets.removeAll(QString());
        std::sort(m_secrets.begin(), m_secrets.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        restart();
    }

    ExecutionReport report;

    // A rewound cursor runs the same statement with the same values again.
    void restart()
    {
        m_start = QDateTime::currentDateTimeUtc();
        m_nanos = 0;
        m_written = false;
        report.rowsAffected.reset();
    }

    // Runs `f`, its time counted as the execution's.
    template <typename F>
    auto timed(F &&f) -> decltype(f())
    {
        QElapsedTimer clock;
        clock.start();
        const auto count = qScopeGuard([&] { m_nanos += clock.nsecsElapsed(); });
        return f();
    }

    bool written() const { return m_written; }
    bool preparedOnly = false;

    // `error`: the failure's text, none for an execution that ran.
    void write(const QJsonValue &rows, const std::optional<QString> &error = std::nullopt)
    {
        m_written = true;
        QJsonObject record{
            {QStringLiteral("time"), m_start.toString(Qt::ISODateWithMs)},
            {QStringLiteral("sql"), m_sql},
            {QStringLiteral("params"), m_params},
            {QStringLiteral("ms"), std::round(double(m_nanos) / 1000.0) / 1000.0},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("error"), error ? QJsonValue(scrub(*error)) : QJsonValue(QJsonValue::Null)},
        };
        if (preparedOnly)
            record.insert(QStringLiteral("prepared"), true);
        if (!report.sent.isEmpty()) {
            const QString sent = scrub(maskPasswords(report.sent.join(QStringLiteral(";\n"))));
            if (sent != m_sql)
                record.insert(QStringLiteral("sent"), sent);
        }
        TraceSink::instance().write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
    }

private:
    // Texts the server wrote may quote a statement's password back. One of
    // fewer than four characters is left: replaced everywhere, it would
    // garble the whole text while hiding little.
    QString scrub(QString text) const
    {
        for (const QString &secret : m_secrets) {
            if (secret.size() >= 4)
                text.replace(secret, kMask);
        }
        return text;
    }

    QString m_sql;
    QStringList m_secrets;
    QJsonArray m_params;
    QDateTime m_start;
    qint64 m_nanos = 0;
    bool m_written = false;
};

// A cursor that leaves its execution's record once it has passed its last
// row, failed, or closed before its end.
class TracedCursor final : public Cursor
{
public:
    TracedCursor(std::unique_ptr<Execution> run, std::unique_ptr<Cursor> inner)
        : m_run(std::move(run)), m_inner(std::move(inner))
    {
        started();
    }
    ~TracedCursor() override
    {
        try {
            finish();
        } catch (...) {
            // A trace never fails the close of a query.
        }
    }

    int columnCount() const override { return m_inner->columnCount(); }
    QString columnName(int i) const override { return m_inner->columnName(i); }
    FieldType columnType(int i) const override { return m_inner->columnType(i); }
    bool hasRow() const override { return m_inner->hasRow(); }
    bool next() override
    {
        if (m_run->written())
            return m_inner->next();
        bool row = false;
        try {
            row = m_run->timed([this] { return m_inner->next(); });
        } catch (...) {
            m_run->write(m_rows, errorText(std::current_exception()));
            throw;
        }
        if (row)
            ++m_rows;
        else
            finish();
        return row;
    }
    void rewind() override
    {
        finish();
        m_run->restart();
        try {
            m_run->timed([this] { m_inner->rewind(); });
        } catch (...) {
            m_run->write(QJsonValue::Null, errorText(std::current_exception()));
            throw;
        }
        started();
    }

    bool isNull(int i) const override { return m_inner->isNull(i); }
    qint64 toInteger(int i) const override { return m_inner->toInteger(i); }
    double toFloat(int i) const override { return m_inner->toFloat(i); }
    QString toString(int i) const override { return m_inner->toString(i); }
    QDateTime toDateTime(int i) const override { return m_inner->toDateTime(i); }
    QByteArray toBytes(int i) const override { return m_inner->toBytes(i); }
    QVariant toVariant(int i) const override { return m_inner->toVariant(i); }

private:
    void started()
    {
        m_rows = m_inner->hasRow() ? 1 : 0;
        if (m_rows == 0)
            finish();
    }
    void finish()
    {
        if (!m_run->written())
            m_run->write(m_rows);
    }

    std::unique_ptr<Execution> m_run;
    std::unique_ptr<Cursor> m_inner;
    qint64 m_rows = 0;
};

} // namespace

void followTraceSetting()
{
    QString path;
    try {
        path = readConnectionSettings().sqlTrace;
    } catch (const SettingsError &) {
        // The connection itself reports a settings file it cannot use; the
        // environment may still name a trace.
        path = qEnvironmentVariable("ROMANEIO_SQL_TRACE");
    }
    TraceSink::instance().follow(path);
}

std::unique_ptr<Cursor> tracedOpen(Backend &backend, const QString &sql, const std::vector<const Param *> &params)
{
    if (!TraceSink::instance().on())
        return backend.openCursor(sql, params, nullptr);
    auto run = std::make_unique<Execution>(sql, params);
    std::unique_ptr<Cursor> inner;
    try {
        inner = run->timed([&] { return backend.openCursor(sql, params, &run->report); });
    } catch (...) {
        run->write(QJsonValue::Null, errorText(std::current_exception()));
        throw;
    }
    return std::make_unique<TracedCursor>(std::move(run), std::move(inner));
}

void tracedExecute(Backend &backend, const QString &sql, const std::vector<const Param *> &params)
{
    if (!TraceSink::instance().on()) {
        backend.execute(sql, params, nullptr);
        return;
    }
    Execution run(sql, params);
    try {
        run.timed([&] { backend.execute(sql, params, &run.report); });
    } catch (...) {
        run.write(QJsonValue::Null, errorText(std::current_exception()));
        throw;
    }
    const bool counted = run.report.rowsAffected && isDml(sql);
    run.write(counted ? QJsonValue(*run.report.rowsAffected) : QJsonValue(QJsonValue::Null));
}

void tracedDescribe(Backend &backend, const QString &sql, const std::vector<const Param *> &params)
{
    if (!TraceSink::instance().on()) {
        backend.describe(sql, params, nullptr);
        return;
    }
    Execution run(sql, params);
    run.preparedOnly = true;
    try {
        run.timed([&] { backend.describe(sql, params, &run.report); });
    } catch (...) {
        run.write(QJsonValue::Null, errorText(std::current_exception()));
        throw;
    }
    run.write(QJsonValue::Null);
}

QString maskPasswords(QStringView sql, QStringList *secrets)
{
    const std::vector<Token> tokens = tokenize(sql);
    std::vector<size_t> code;   // indexes of the tokens that are code
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (isCode(tokens[i].kind))
            code.push_back(i);
    }
    const auto isWord = [&](size_t i, const char *word) {
        const Token &t = tokens[i];
        return t.kind == TokenKind::Word
               && sql.mid(t.pos, t.len).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    QString out;
    qsizetype copied = 0;
    for (size_t k = 2; k < code.size(); ++k) {
        const size_t first = code[k];
        if (!isWord(code[k - 2], "IDENTIFIED") || !isWord(code[k - 1], "BY")
            || tokens[first].kind == TokenKind::Param)
            continue;
        // An unquoted password may lex as several tokens ("12abc", "ab-c"):
        // every token that touches the first goes too, up to a separator.
        size_t last = first;
        while (last + 1 < tokens.size()) {
            const Token &n = tokens[last + 1];
            const QStringView text = sql.mid(n.pos, n.len);
            if (!isCode(n.kind) || text == QLatin1String(",") || text == QLatin1String(";"))
                break;
            ++last;
        }
        const qsizetype begin = tokens[first].pos;
        const qsizetype end = tokens[last].pos + tokens[last].len;
        if (secrets) {
            const QString written = sql.mid(begin, end - begin).toString();
            secrets->append(written);
            const TokenKind kind = tokens[first].kind;
            if (first == last && (kind == TokenKind::QuotedIdent || kind == TokenKind::String)) {
                const QString quote(written.front());
                secrets->append(written.mid(1, written.size() - 2).replace(quote + quote, quote));
            }
        }
        out += sql.mid(copied, begin - copied);
        out += kMask;
        copied = end;
        while (k + 1 < code.size() && code[k + 1] <= last)
            ++k;
    }
    out += sql.mid(copied);
    return out;
}

} // namespace romaneio::data::detail
