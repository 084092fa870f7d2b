#pragma once
// cxLocalizer: the texts of the built-in parts of the controls (grid, date
// edit, line-edit menus, button boxes) in another language, read from an INI
// file of grid texts. Each section is one language, in file order; its keys
// are "Context::Source text" as Qt's own widgets ask for them, with the
// translation as value:
//
//   [Español]
//   QLineEdit::&Copy=&Copiar
//
// Activating the localizer installs it as a translator of the application, so
// Qt's widgets show these texts; it does not follow the language dispatcher.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <stdexcept>

namespace romaneio::library {

class LocalizerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Localizer : public QTranslator
{
    Q_OBJECT
public:
    explicit Localizer(QObject *parent = nullptr);
    ~Localizer() override;

    // Replaces the languages by those of the file. Throws LocalizerError with
    // a message naming the file when it cannot be opened or read, or holds a
    // line that is neither a section, a key=value pair nor a comment.
    void loadFromFile(const QString &path);

    QStringList languages() const { return m_names; }
    int languageIndex() const { return m_current; }
    // Out-of-range indexes select nothing.
    void setLanguageIndex(int index);

    // Installs the translator on the application (or removes it).
    void setActive(bool active);
    bool isActive() const { return m_active; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

private:
    QStringList m_names;
    QList<QHash<QString, QString>> m_texts;
    int m_current = -1;
    bool m_active = false;
};

} // namespace romaneio::library
