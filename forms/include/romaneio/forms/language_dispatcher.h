#pragma once
// The language dispatcher: three languages, 1 "Portuguese" (the source text of
// every form), 2 "Spanish", 3 "English". Switching installs the matching
// compiled translation into the application; every open form then receives
// QEvent::LanguageChange and retranslates its captions and hints.
//
// The library's data module owns the one main dispatcher and registers it
// with setMain(); forms and other code reach it through main().

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace romaneio::forms {

class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    // "Portuguese", "Spanish", "English", in number order.
    static QStringList languageNames();

    int activeLanguage() const;   // 1 after creation
    QString activeLanguageName() const;
    // A number outside 1..3 selects language 1, like a missing one.
    void setActiveLanguage(int language);

    // The main dispatcher; null until its owner registers it. The owner
    // unregisters it (setMain(nullptr)) before destroying it.
    static LanguageDispatcher *main();
    static void setMain(LanguageDispatcher *dispatcher);

signals:
    void activeLanguageChanged(int language);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Captions of the standard message boxes, in the active language.
enum class MessageCaption { Warning, Error, Information, Confirm };
QString messageCaption(MessageCaption which);

} // namespace romaneio::forms
