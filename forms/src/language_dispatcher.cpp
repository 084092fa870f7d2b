#include "romaneio/forms/language_dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace romaneio::forms {

namespace {

LanguageDispatcher *g_main = nullptr;

// The library's own words for the buttons of Qt's message boxes, which Qt
// looks up in its "QPlatformTheme" context, and for the standard captions
// kept with them; listed here so that the translations carry them.
[[maybe_unused]] const char *const kMessageBoxTexts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Abort"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Retry"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Ignore"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "N&o to All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Yes to &All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Help"),
    QT_TRANSLATE_NOOP("MessageBox", "&Abort"),
    QT_TRANSLATE_NOOP("MessageBox", "&Retry"),
    QT_TRANSLATE_NOOP("MessageBox", "&Ignore"),
    QT_TRANSLATE_NOOP("MessageBox", "&All"),
    QT_TRANSLATE_NOOP("MessageBox", "&Help"),
};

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

// Qt's own texts (print dialog, the edits' context menu, shortcut names) in
// the language's own words, from the translations installed with Qt; null
// when they are not installed, and Qt keeps its English.
std::unique_ptr<QTranslator> qtTranslation(int language)
{
    QLocale locale;
    switch (language) {
    case LanguageDispatcher::Spanish:
        locale = QLocale(QLocale::Spanish, QLocale::Spain);
        break;
    case LanguageDispatcher::English:
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
        break;
    default:
        locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        break;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

// Swaps an installed translator for another (either may be null).
void swapTranslator(std::unique_ptr<QTranslator> &installed, std::unique_ptr<QTranslator> next)
{
    if (installed)
        QCoreApplication::removeTranslator(installed.get());
    installed = std::move(next);
    if (installed)
        QCoreApplication::installTranslator(installed.get());
}

} // namespace

struct LanguageDispatcher::Private
{
    int active = Portuguese;
    std::unique_ptr<QTranslator> translator;
    std::unique_ptr<QTranslator> qtTranslator;
};

LanguageDispatcher::LanguageDispatcher(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    // Translators live in the application; without one there is nothing to
    // install them in yet.
    if (QCoreApplication::instance())
        swapTranslator(d->qtTranslator, qtTranslation(Portuguese));
}

LanguageDispatcher::~LanguageDispatcher()
{
    if (g_main == this)
        g_main = nullptr;
    if (QCoreApplication::instance()) {
        swapTranslator(d->translator, nullptr);
        swapTranslator(d->qtTranslator, nullptr);
    }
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
    // Qt's translation first: the last one installed is asked first, and the
    // library's own words for Qt's texts (the message box buttons) win.
    swapTranslator(d->qtTranslator, qtTranslation(language));
    swapTranslator(d->translator, std::move(next));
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
