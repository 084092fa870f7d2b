#include "romaneio/forms/language_dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>

namespace romaneio::forms {

namespace {

LanguageDispatcher *g_main = nullptr;

// Compiled translations embedded in the library, by language number.
QString translationFile(int language)
{
    switch (language) {
    case LanguageDispatcher::Spanish:
        return QStringLiteral(":/i18n/romaneio_es.qm");
    case LanguageDispatcher::English:
        return QStringLiteral(":/i18n/romaneio_en.qm");
    default:
        return QString();
    }
}

} // namespace

struct LanguageDispatcher::Private
{
    int active = Portuguese;
    std::unique_ptr<QTranslator> translator;
};

LanguageDispatcher::LanguageDispatcher(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
}

LanguageDispatcher::~LanguageDispatcher()
{
    if (g_main == this)
        g_main = nullptr;
    if (d->translator)
        QCoreApplication::removeTranslator(d->translator.get());
}

QStringList LanguageDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

int LanguageDispatcher::activeLanguage() const
{
    return d->active;
}

QString LanguageDispatcher::activeLanguageName() const
{
    return languageNames().value(d->active - 1);
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < Portuguese || language > English)
        language = Portuguese;
    if (language == d->active)
        return;

    // Load the new one before dropping the old, so a failed load leaves the
    // screens in a consistent language.
    std::unique_ptr<QTranslator> next;
    const QString file = translationFile(language);
    if (!file.isEmpty()) {
        next = std::make_unique<QTranslator>();
        if (!next->load(file))
            qWarning("romaneio: translation %s could not be loaded", qPrintable(file));
    }
    if (d->translator)
        QCoreApplication::removeTranslator(d->translator.get());
    d->translator = std::move(next);
    if (d->translator)
        QCoreApplication::installTranslator(d->translator.get());
    d->active = language;
    // Qt posts the change to every window; deliver it now, so the screens
    // read in the new language as soon as the switch returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    emit activeLanguageChanged(language);
}

LanguageDispatcher *LanguageDispatcher::main()
{
    return g_main;
}

void LanguageDispatcher::setMain(LanguageDispatcher *dispatcher)
{
    g_main = dispatcher;
}

QString messageCaption(MessageCaption which)
{
    switch (which) {
    case MessageCaption::Warning:
        return QCoreApplication::translate("MessageBox", "Warning");
    case MessageCaption::Error:
        return QCoreApplication::translate("MessageBox", "Error");
    case MessageCaption::Information:
        return QCoreApplication::translate("MessageBox", "Information");
    case MessageCaption::Confirm:
        return QCoreApplication::translate("MessageBox", "Confirm");
    }
    return QString();
}

} // namespace romaneio::forms
