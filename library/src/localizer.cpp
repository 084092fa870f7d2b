/*
 * Parses a text file of translations into one hash per section and answers Qt's translation
 * requests from the hash selected by index. Loading leaves no language selected, so the calls go
 * loadFromFile, setLanguageIndex, setActive; until an index is chosen, translate() finds nothing.
 * Texts are stored under "Context::Source text", the key translate() rebuilds from its arguments.
 */
#include "localizer.h"

#include <QCoreApplication>
#include <QFile>

namespace romaneio::library {

Localizer::Localizer(QObject *parent) : QTranslator(parent) {}

Localizer::~Localizer()
{
    setActive(false);
}

void Localizer::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw LocalizerError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                 .arg(path, file.errorString())
                                 .toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw LocalizerError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                                 .arg(path, file.errorString())
                                 .toStdString());

    // Filled apart from the members, so that a bad line throws with the previously loaded
    // languages still in place.
    QStringList names;
    QList<QHash<QString, QString>> texts;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            names.append(line.mid(1, line.size() - 2).trimmed());
            texts.append(QHash<QString, QString>());
            continue;
        }
        // The first "=" splits, so a source text cannot hold one itself:
        // "QLineEdit::&Copy=&Copiar" gives eq 16. An eq of 0 means an empty key, and a pair before
        // the first section has no language to join.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || texts.isEmpty())
            throw LocalizerError(QStringLiteral("Arquivo \"%1\", linha %2: linha inválida.")
                                     .arg(path)
                                     .arg(i + 1)
                                     .toStdString());
        // Values may carry "\n" for a line break, as captions of several lines do.
        QString value = line.mid(eq + 1);
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        texts.last().insert(line.left(eq).trimmed(), value);
    }

    m_names = names;
    m_texts = texts;
    m_current = -1;
}

void Localizer::setLanguageIndex(int index)
{
    // With two languages loaded, 0 and 1 select; 2 or -1 ends as -1.
    m_current = (index >= 0 && index < m_texts.size()) ? index : -1;
}

void Localizer::setActive(bool active)
{
    if (active == m_active)
        return;
    if (QCoreApplication::instance()) {
        if (active)
            QCoreApplication::installTranslator(this);
        else
            QCoreApplication::removeTranslator(this);
    }
    m_active = active;
}

QString Localizer::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (m_current < 0 || !context || !sourceText)
        return {};
    const QString key = QString::fromUtf8(context) + QLatin1String("::") + QString::fromUtf8(sourceText);
    // A missing key gives a null string, on which Qt tries its next translator and finally shows
    // the source text.
    return m_texts.at(m_current).value(key);
}

bool Localizer::isEmpty() const
{
    return m_current < 0 || m_texts.at(m_current).isEmpty();
}

} // namespace romaneio::library
