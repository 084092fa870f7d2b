// The screen in Spanish and English: the translations are complete, every
// window of the screen shows none of the program's Portuguese texts once the
// language is switched (data from the database aside), a switch retranslates
// open windows, the lookups still search on the statement's own names, and
// the printed report stays in Portuguese.
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/form/tf_romaneioproducaolinha.h>
#include <romaneio/forms/dateedit.h>
#include <romaneio/forms/language_dispatcher.h>
#include <romaneio/forms/tnumedit.h>
#include <romaneio/lookup/tf_pesquisaglobal5.h>

#include "fixture.h"
#include "screen_plant.h"
#include "modal_windows.h"
#include "screen_fit.h"
#include "test_backend.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace romaneio;
using forms::LanguageDispatcher;
using packinglist::TF_RomaneioProducaoLinha;

namespace {

using test::child;
using test::whileModals;

// One entry of a Qt Linguist translation file, with the context it stands under.
struct TsMessage
{
    QString context;
    QString source;
    QString translation;
    QString type;   // the translation's type attribute, empty when finished
};

// Reads the file as a stream and relies on its order: a context's name comes before its messages,
// and a source before its translation. An entry is stored when its translation element is met, so
// a message without that element is not listed.
std::vector<TsMessage> readTs(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<TsMessage> messages;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            // Kept outside the loop's entries, as one name serves all the messages that follow
            // until the next context.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            current = TsMessage{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute is read first: readElementText moves the reader on to the closing tag,
            // where the attributes are gone.
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText();
            messages.push_back(current);
        }
    }
    // Also catches a translation with child elements, such as plural forms: readElementText raises
    // an error on them and the loop ends there.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Every value other than Spanish gives the English file, so Portuguese, which has no file here,
// must not be asked for. The two macros come from the build and must be string literals.
const QString &tsPath(int language)
{
    static const QString es = QStringLiteral(ROMANEIO_TS_ES);
    static const QString en = QStringLiteral(ROMANEIO_TS_EN);
    return language == LanguageDispatcher::Spanish ? es : en;
}

// Removes each ampersand that no other ampersand follows: "E&xit" becomes "Exit", and "A && B"
// becomes "A & B", as a button shows it.
QString withoutAccelerator(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// The program's Portuguese texts that must not show in a language: every
// source the language puts in other words, less the words the language
// itself uses somewhere (Spanish "Cancelar" is both a source and the Spanish
// for "Cancela"). A source with %1 places matches whatever fills them.
class PortugueseTexts
{
public:
    explicit PortugueseTexts(int language)
    {
        // Filled in a pass of its own, because a source can be the translation of an entry that
        // comes later in the file.
        std::set<QString> translations;
        const std::vector<TsMessage> messages = readTs(tsPath(language));
        for (const TsMessage &m : messages)
            translations.insert(withoutAccelerator(m.translation).trimmed());
        for (const TsMessage &m : messages) {
            const QString source = withoutAccelerator(m.source).trimmed();
            // Leaves out texts that prove nothing when seen: "&Imprime" is the same in Portuguese
            // and Spanish, so it may show in a Spanish window.
            if (source == withoutAccelerator(m.translation).trimmed() || translations.count(source))
                continue;
            if (source.contains(QRegularExpression(QStringLiteral("%\\d")))) {
                QString pattern = QRegularExpression::escape(source);
                pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".*"));
                m_patterns.emplace_back(QStringLiteral("^") + pattern + QStringLiteral("$"));
            } else {
                m_exact.insert(source);
            }
        }
    }

    bool matches(const QString &shown) const
    {
        // The shown text gets the same treatment as the sources in the constructor, so an
        // accelerator on another letter or a space at the end does not hide a match.
        const QString text = withoutAccelerator(shown).trimmed();
        if (text.isEmpty())
            return false;
        if (m_exact.count(text))
            return true;
        for (const QRegularExpression &p : m_patterns)
            if (p.match(text).hasMatch())
                return true;
        return false;
    }

    // Lets a test make sure there is something to look for, as an empty collection would match
    // nothing and pass every window.
    size_t size() const { return m_exact.size() + m_patterns.size(); }

private:
    std::set<QString> m_exact;
    std::vector<QRegularExpression> m_patterns;
};

// Combo boxes whose items are rows of the database.
bool holdsData(const QWidget *w)
{
    return w->objectName() == QLatin1String("DBLookupComboBox1");
}

// Every text the window shows of its own: title, labels, buttons, group
// titles, combo items, placeholders, tool tips, actions and the titles of
// its grids (their cells are data). "where: text" for each.
QStringList shownTexts(QWidget *window)
{
    QStringList texts;
    // Empty texts are dropped here, so callers may pass whatever a widget returns. The prefix
    // names the widget in a failure; for the preview button a line reads "B_Visualiza.text:
    // &View".
    auto add = [&](const QObject *o, const QString &what, const QString &text) {
        if (!text.isEmpty())
            texts << o->objectName() + QLatin1Char('.') + what + QStringLiteral(": ") + text;
    };
    add(window, QStringLiteral("windowTitle"), window->windowTitle());
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren returns the descendants, hidden ones included, but not the window itself, whose
    // own tool tip and actions count too.
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        add(w, QStringLiteral("toolTip"), w->toolTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            add(l, QStringLiteral("text"), l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(b, QStringLiteral("text"), b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            add(g, QStringLiteral("title"), g->title());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            add(e, QStringLiteral("placeholder"), e->placeholderText());
        // Only the items of a data combo are passed over; its tool tip has been added above.
        if (auto *c = qobject_cast<QComboBox *>(w); c && !holdsData(c))
            for (int i = 0; i < c->count(); ++i)
                add(c, QStringLiteral("item"), c->itemText(i));
        if (auto *t = qobject_cast<QTableView *>(w); t && t->model())
            for (int c = 0; c < t->model()->columnCount(); ++c)
                add(t, QStringLiteral("title"), t->model()->headerData(c, Qt::Horizontal).toString());
        for (QAction *a : w->actions()) {
            add(a, QStringLiteral("text"), a->text());
            // An action without a tool tip of its own returns its text without the accelerator.
            // That would only repeat the line before, so it is left out.
            add(a, QStringLiteral("toolTip"), a->toolTip() == withoutAccelerator(a->text()) ? QString() : a->toolTip());
        }
    }
    return texts;
}

using test::companyWithLines;
using test::plant;

// The packing-list form on the test plant, with the language dispatcher.
class LanguageFixture
{
public:
    // Sets up in order of need: locale, connection, company, dispatcher, lookup dialog, form. The
    // language is still Portuguese at the end, and each test switches it itself with the windows
    // already made.
    LanguageFixture()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        connection = std::make_unique<test::HostConnection>(test::Fixture::instance().folder());
        database.adopt(connection->handle());
        data::Query q;
        // Limits the session to one company that has lines, where 0 would mean the whole plant.
        q.setSqlText(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(%1); END;").arg(companyWithLines()));
        q.execSql();
        dispatcher = std::make_unique<LanguageDispatcher>();
        lookupDialog = std::make_unique<lookup::TF_PesquisaGlobal5>();
        lookup::F_PesquisaGlobal5 = lookupDialog.get();
        form = std::make_unique<TF_RomaneioProducaoLinha>();
        form->show();
        QApplication::setActiveWindow(form.get());
        // The tests type into fields and move the focus, which needs an active window. EXPECT
        // rather than ASSERT, because a constructor cannot use the fatal kind.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Windows go first and the global pointer is cleared before its dialog dies. The language goes
    // back to Portuguese while the dispatcher still exists, since the next test starts by
    // expecting Portuguese texts.
    ~LanguageFixture()
    {
        form.reset();
        lookup::F_PesquisaGlobal5 = nullptr;
        lookupDialog.reset();
        dispatcher->setActiveLanguage(LanguageDispatcher::Portuguese);
        dispatcher.reset();
        database.release();
    }

    // Declared before the database that adopts its handle, so it outlives it.
    std::unique_ptr<test::HostConnection> connection;
    data::Database database{QStringLiteral("Data_Base")};
    std::unique_ptr<LanguageDispatcher> dispatcher;
    std::unique_ptr<lookup::TF_PesquisaGlobal5> lookupDialog;
    std::unique_ptr<TF_RomaneioProducaoLinha> form;
};

// A window of the screen and how the form opens it: the action runs while
// every modal window that opens is walked and answered.
struct ScreenWindow
{
    // Used as the end of the test's name, so letters and digits only; "PackingListForm" is also
    // compared by value in the test below.
    const char *name;
    std::function<void(LanguageFixture &)> open;
};

// Sends a press and a release to the middle of the button, so the click travels the way a user's
// does instead of calling the slot.
void click(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

// The first entry opens nothing, since the form is walked in any case. Preview and
// FamilyRefusalMessage press the same button; what differs is the 1 put into NumEdit4 beforehand.
const ScreenWindow kWindows[] = {
    {"PackingListForm", [](LanguageFixture &) {}},
    {"Lookup", [](LanguageFixture &f) { click(child<QToolButton>(*f.form, "SpeedButton2")); }},
    {"Preview", [](LanguageFixture &f) { click(f.form->B_Visualiza); }},
    // Saving without a path also shows the export's message box.
    {"ExportDialogAndItsMessage",
     [](LanguageFixture &f) { click(f.form->B_Exportar); }},
    {"FamilyRefusalMessage",
     [](LanguageFixture &f) {
         child<forms::TNumEdit>(*f.form, "NumEdit4")->setValue(1);
         click(f.form->B_Visualiza);
     }},
};

// Holds no state: the test builds its own LanguageFixture, and the parameter pairs a language with
// the window to open.
class ScreenInLanguage : public ::testing::TestWithParam<std::tuple<int, ScreenWindow>>
{
};

} // namespace

// Checks each entry by itself, then compares the two files as sets of context and source, so a
// text present in only one language fails even when all its entries are complete.
TEST(TranslationFiles, EveryEntryIsTranslatedAndCurrent)
{
    std::map<int, std::set<std::pair<QString, QString>>> entries;
    for (int language : {LanguageDispatcher::Spanish, LanguageDispatcher::English}) {
        const std::vector<TsMessage> messages = readTs(tsPath(language));
        ASSERT_FALSE(messages.empty()) << tsPath(language).toStdString();
        for (const TsMessage &m : messages) {
            const std::string where = tsPath(language).toStdString() + " " + m.context.toStdString() + " \""
                                      + m.source.toStdString() + "\"";
            // The type attribute is set on entries that are unfinished or no longer in the
            // sources; a finished one has none.
            EXPECT_TRUE(m.type.isEmpty()) << where << " is " << m.type.toStdString();
            EXPECT_FALSE(m.translation.isEmpty()) << where << " has no translation";
            // A translation keeps the places of the source's arguments.
            for (int n = 1; n <= 9; ++n) {
                // The first percent sign stays and "%1" is replaced: for n = 3 the result is "%3".
                const QString place = QStringLiteral("%%1").arg(n);
                // Compares presence only, so a translation may move an argument or repeat it, but
                // not lose it or add one.
                EXPECT_EQ(m.source.contains(place), m.translation.contains(place)) << where << " " << n;
            }
            entries[language].insert({m.context, m.source});
        }
    }
    // Both languages translate the same texts.
    EXPECT_EQ(entries[LanguageDispatcher::Spanish], entries[LanguageDispatcher::English]);
}

TEST(TranslationFiles, TheFixedToolbarCaptionsAreKept)
{
    // The packing list's toolbar reads as the plants know it.
    struct Row
    {
        int language;
        const char *source;
        const char *expected;
    };
    const Row rows[] = {
        {LanguageDispatcher::Spanish, "Relatorio", "Reporte"},
        {LanguageDispatcher::Spanish, "&Visualiza", "&Ver"},
        {LanguageDispatcher::Spanish, "&Imprime", "&Imprime"},
        {LanguageDispatcher::Spanish, "&Envia", "&Envia"},
        {LanguageDispatcher::Spanish, "&Sair", "&Salir"},
        {LanguageDispatcher::English, "Relatorio", "Report"},
        {LanguageDispatcher::English, "&Visualiza", "&View"},
        {LanguageDispatcher::English, "&Imprime", "&Print"},
        {LanguageDispatcher::English, "&Envia", "&Send"},
        {LanguageDispatcher::English, "&Sair", "E&xit"},
        {LanguageDispatcher::English, "Exibir o relatório em vídeo", "View the report on video"},
    };
    for (const Row &row : rows) {
        QString found;
        // The context is part of the search because another window may translate the same source
        // in other words. Without a match the string stays empty and the comparison fails.
        for (const TsMessage &m : readTs(tsPath(row.language)))
            if (m.context == QLatin1String("romaneio::forms::TF_Print_Form5") && m.source == QString::fromUtf8(row.source))
                found = m.translation;
        EXPECT_EQ(found, QString::fromUtf8(row.expected)) << row.source;
    }
}

// Opens one window in one language and collects each text that is still Portuguese, so a failure
// lists them all at once. The form is walked first, then each modal window the action opens, and
// each is also checked for texts that do not fit.
TEST_P(ScreenInLanguage, ShowsNoPortugueseTextOfItsOwn)
{
    const int language = std::get<0>(GetParam());
    const ScreenWindow &window = std::get<1>(GetParam());
    const PortugueseTexts portuguese(language);
    // Guards against a pass for the wrong reason: with few or no Portuguese texts loaded, nothing
    // could be found in the windows.
    ASSERT_GT(portuguese.size(), 50u);

    LanguageFixture f;
    // Switched after the form is made, so the form has to retranslate itself, while the windows
    // opened later are shown with the language already set.
    f.dispatcher->setActiveLanguage(language);
    // The new words' layout, as the event loop would give it before the user looks.
    QApplication::processEvents();
    QStringList walked;
    QStringList left;
    auto walk = [&](QWidget *w) {
        for (const QString &t : shownTexts(w)) {
            walked << t;
            // Takes everything after the first ": ", so a text that holds a colon and space of its
            // own is compared whole.
            if (portuguese.matches(t.section(QStringLiteral(": "), 1)))
                left << t;
        }
    };
    walk(f.form.get());
    test::expectFitsItsContents(f.form.get(), QStringLiteral("form-%1").arg(language));
    const QStringList seen = whileModals([&] { window.open(f); },
                                         [&](QWidget *w) {
                                             walk(w);
                                             test::expectFitsItsContents(
                                                 w, QStringLiteral("%1-%2").arg(w->objectName()).arg(language));
                                             // Stays null for every other window, which is then
                                             // simply closed after the walk.
                                             auto *exportDialog = w->objectName() == QLatin1String("F_RelatorioExportar")
                                                                      ? qobject_cast<QDialog *>(w)
                                                                      : nullptr;
                                             // The export dialog comes by twice. The first time
                                             // the property is not set, which reads as false, so
                                             // the dialog is marked and its save button pressed
                                             // without a path. The message that follows is walked
                                             // and closed, and the second time the dialog itself
                                             // is closed.
                                             if (exportDialog && !w->property("saved").toBool()) {
                                                 // Its message first, then the dialog itself.
                                                 w->setProperty("saved", true);
                                                 // Queued: this answer must return before the message's own loop runs.
                                                 QMetaObject::invokeMethod(
                                                     w->findChild<QToolButton *>(QStringLiteral("B_Localiza")),
                                                     &QToolButton::click, Qt::QueuedConnection);
                                                 return;
                                             }
                                             test::closeWindow(w);
                                         });
    // The form's own entry opens no window, so an empty list is right there; anywhere else it
    // would mean that the action did nothing.
    if (std::string(window.name) != "PackingListForm") {
        EXPECT_FALSE(seen.isEmpty()) << window.name << " never opened";
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
    // No Portuguese found counts only if texts were read at all.
    EXPECT_GT(walked.size(), 3);
}

// Two languages by five windows make ten tests, with names such as "Spanish_Lookup". The casts
// give Values plain ints, to fit the tuple's first type.
INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenInLanguage,
    ::testing::Combine(::testing::Values(int(LanguageDispatcher::Spanish), int(LanguageDispatcher::English)),
                       ::testing::ValuesIn(kWindows)),
    [](const ::testing::TestParamInfo<ScreenInLanguage::ParamType> &info) {
        return std::string(std::get<0>(info.param) == LanguageDispatcher::Spanish ? "Spanish_" : "English_")
               + std::get<1>(info.param).name;
    });

// Holds on to the same widgets throughout, so it shows that they are retranslated in place, and
// that going back to Portuguese restores the texts they began with.
TEST(LanguageSwitch, RetranslatesTheOpenFormBothWays)
{
    LanguageFixture f;
    child<forms::TNumEdit>(*f.form, "NumEdit1")->setValue(0);
    const QGroupBox *layouts = child<QGroupBox>(*f.form, "RadioGroup1");
    const QLabel *lote = child<QLabel>(*f.form, "Label3");
    EXPECT_EQ(layouts->title(), QStringLiteral("Opções de Impressão"));
    EXPECT_EQ(lote->text(), QStringLiteral("<Todos>"));

    f.dispatcher->setActiveLanguage(LanguageDispatcher::English);
    EXPECT_EQ(layouts->title(), QStringLiteral("Print Options"));
    EXPECT_EQ(child<QCheckBox>(*f.form, "cbListaCaixa")->text(),
              QStringLiteral("List boxes reversed by the product requisition"));
    EXPECT_EQ(lote->text(), QStringLiteral("<All>"));
    EXPECT_EQ(f.form->windowTitle(), QStringLiteral("Production Packing List"));
    EXPECT_EQ(f.form->B_Visualiza->text(), QStringLiteral("&View"));
    // The lookup dialog, made once for the whole library, follows too.
    EXPECT_EQ(f.lookupDialog->windowTitle(), QStringLiteral("Search "));

    f.dispatcher->setActiveLanguage(LanguageDispatcher::Spanish);
    EXPECT_EQ(layouts->title(), QStringLiteral("Opciones de Impresión"));
    EXPECT_EQ(f.form->B_Visualiza->text(), QStringLiteral("&Ver"));

    f.dispatcher->setActiveLanguage(LanguageDispatcher::Portuguese);
    EXPECT_EQ(layouts->title(), QStringLiteral("Opções de Impressão"));
    EXPECT_EQ(lote->text(), QStringLiteral("<Todos>"));
    EXPECT_EQ(f.form->windowTitle(), QStringLiteral("Romaneio de Produção"));
    EXPECT_EQ(f.lookupDialog->windowTitle(), QStringLiteral("Pesquisa "));
}

// The date fields' calendar names its months and days in the screen's
// language (it spoke the locale's); the fields keep the locale's format.
TEST(LanguageSwitch, TheCalendarSpeaksTheScreensLanguage)
{
    LanguageFixture f;
    // The dispatcher the library makes its main one, as at start-up.
    LanguageDispatcher::setMain(f.dispatcher.get());
    // Declared after the fixture, so it runs before the fixture is destroyed, also when an ASSERT
    // leaves early: the main dispatcher is never a dead one.
    const auto restore = qScopeGuard([] { LanguageDispatcher::setMain(nullptr); });
    const auto calendars = f.form->findChildren<forms::DateEdit *>();
    // Without date fields the loops below would check nothing and pass.
    ASSERT_FALSE(calendars.isEmpty());
    // Portuguese comes last, so the way back from a translation is covered too.
    const struct
    {
        int language;
        QLocale::Language calendar;
        const char *december;
    } cases[] = {
        {LanguageDispatcher::Spanish, QLocale::Spanish, "diciembre"},
        {LanguageDispatcher::English, QLocale::English, "December"},
        {LanguageDispatcher::Portuguese, QLocale::Portuguese, "dezembro"},
    };
    for (const auto &c : cases) {
        f.dispatcher->setActiveLanguage(c.language);
        for (forms::DateEdit *date : calendars) {
            // Asked again after each switch, since the locale is a value and an earlier copy would
            // not change.
            const QLocale shown = date->calendarWidget()->locale();
            EXPECT_EQ(shown.language(), c.calendar) << date->objectName().toStdString();
            EXPECT_EQ(shown.standaloneMonthName(12), QString::fromUtf8(c.december));
            EXPECT_EQ(date->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        }
    }
}

TEST(LanguageSwitch, TheLookupSearchesOnTheStatementsOwnNames)
{
    // In English the lists read "Name" and "Contains"; the search still runs
    // on the column "Nome" with the predicate "Contendo", and one row found is
    // taken at once.
    LanguageFixture f;
    f.dispatcher->setActiveLanguage(LanguageDispatcher::English);
    // A family whose name no other family's name holds: the search finds it alone.
    const server::Family *only = nullptr;
    for (const server::Family &candidate : plant().families) {
        bool alone = true;
        // The search looks for names that contain the word, ignoring case by upper-casing both.
        // With "MALHA" and "MALHA FINA" the first is found inside the second and is passed over,
        // while the second can be chosen. Two families of the same name rule each other out.
        for (const server::Family &other : plant().families)
            if (other.codigo != candidate.codigo && other.nome.toUpper().contains(candidate.nome.toUpper()))
                alone = false;
        if (alone) {
            only = &candidate;
            break;
        }
    }
    // The rest needs a search with exactly one hit; a plant without such a family stops the test
    // here.
    ASSERT_NE(only, nullptr);
    const server::Family &family = *only;
    QString columnShown, predicateShown;
    whileModals([&] { click(child<QToolButton>(*f.form, "SpeedButton3")); },
                [&](QWidget *w) {
                    // Another window, such as a message, is closed so that the run does not wait
                    // for an answer.
                    if (w != f.lookupDialog.get()) {
                        test::closeWindow(w);
                        return;
                    }
                    auto *columns = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
                    auto *predicates = w->findChild<QComboBox *>(QStringLiteral("ComboBox2"));
                    // Read before the search, because finding one row closes the dialog.
                    columnShown = columns->currentText();
                    predicateShown = predicates->currentText();
                    auto *search = w->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
                    search->setText(family.nome.toUpper());
                    click(w->findChild<QToolButton *>(QStringLiteral("B_Localiza")));
                    // Still open means that the row was not taken at once. Closing the dialog lets
                    // the test go on and fail at the family code below instead of hanging.
                    if (w->isVisible())
                        test::closeWindow(w);
                });
    EXPECT_EQ(columnShown, QStringLiteral("Name"));
    EXPECT_EQ(predicateShown, QStringLiteral("Contains"));
    // The family's code in the form's field shows that the search ran and that its one row was
    // taken.
    EXPECT_EQ(child<forms::TNumEdit>(*f.form, "NumEdit3")->value(), family.codigo);
}

TEST(LanguageSwitch, ThePrintedReportStaysInPortuguese)
{
    LanguageFixture f;
    f.dispatcher->setActiveLanguage(LanguageDispatcher::English);
    // Company 0, typed and left: its label reads "<All>".
    forms::TNumEdit *empresa = child<forms::TNumEdit>(*f.form, "edtEmpresa");
    // Goes through the keyboard, not setValue: the old number is selected and deleted, 0 is typed,
    // and Tab leaves the field as a user would.
    empresa->setFocus();
    empresa->selectAll();
    QTest::keyClick(empresa, Qt::Key_Backspace);
    QTest::keyClicks(empresa, QStringLiteral("0"));
    QTest::keyClick(empresa, Qt::Key_Tab);
    // Proves that the screen does say "<All>" at this moment; otherwise its absence from the PDF
    // would show nothing.
    ASSERT_EQ(child<QLabel>(*f.form, "lblNomeEmpresa")->text(), QStringLiteral("<All>"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("en.pdf"));
    f.form->ImprimeEmArquivo(pdf);
    const QString text = test::pdfText(pdf);
    // On failure only the first 2000 characters are printed, enough to see the page header.
    EXPECT_TRUE(text.contains(QStringLiteral("0 - <Todas>"))) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Todos>")));
    // This check would also pass on an empty text, so it counts only together with the ones that
    // expect Portuguese words.
    EXPECT_FALSE(text.contains(QStringLiteral("<All>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Romaneio de Produção - Analítico")));
}
