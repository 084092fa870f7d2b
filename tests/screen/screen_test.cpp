// The packing-list form on the test plant, driven with real keys and clicks:
// its defaults, the exit check of every code field, the lookups, the
// Grupo-without-Família refusal and complete runs to a PDF file.
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/form/tf_romaneioproducaolinha.h>
#include <romaneio/layouts/packing_list_layouts.h>
#include <romaneio/forms/tnumedit.h>
#include <romaneio/lookup/query_model.h>
#include <romaneio/lookup/tf_pesquisaglobal5.h>
#include <romaneio/report/report.h>

#include "fixture.h"
#include "screen_plant.h"
#include "test_backend.h"
#include "modal_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include <sqlite3.h>

using namespace romaneio;
using packinglist::TF_RomaneioProducaoLinha;

namespace {

using test::closeWindow;
using test::pdfText;
using test::whileModals;

using test::companyWithLines;
using test::plant;

// gtest builds a new fixture object for every test, so the connection, the lookup dialog and the
// form start afresh each time. SetUp builds them in the order they depend on each other and
// TearDown takes them down in reverse. A test therefore may leave fields filled, the form closed
// or the query open without touching the next one.
class ScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A default-constructed QLocale takes the default in force at that moment, so this stands
        // before any widget is built. The tests below read dates as day/month/year and messages in
        // Portuguese.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        connection = std::make_unique<test::HostConnection>(test::Fixture::instance().folder());
        // The database works on the handle of `connection`, which therefore has to stay alive
        // until release() in TearDown. The exec() on the next line already needs this adoption.
        database.adopt(connection->handle());
        // The session's company is set before the form exists, because the form takes its default
        // company from it on show. ShowFillsTheDefaults calls companyWithLines() again and expects
        // that same code in edtEmpresa.
        exec(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(%1); END;").arg(companyWithLines()));
        lookupDialog = std::make_unique<lookup::TF_PesquisaGlobal5>();
        // The form reaches the lookup through this global pointer, so it has to be set before a
        // lookup button or F3 is used. productsOffered() relies on the dialog shown being this
        // very object.
        lookup::F_PesquisaGlobal5 = lookupDialog.get();
        form = std::make_unique<TF_RomaneioProducaoLinha>();
        form->show();
        QApplication::setActiveWindow(form.get());
        // Without an active window QApplication::focusWidget() is null, and the keyboard tests
        // send their keys to it. A failure here skips the test body, but gtest still runs
        // TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        // The form goes first, while the dialog and the database it uses are still there. The
        // global pointer is cleared before the dialog is freed, so it does not dangle, and the
        // database lets go of the handle while `connection`, a member, still owns it.
        form.reset();
        lookup::F_PesquisaGlobal5 = nullptr;
        lookupDialog.reset();
        database.release();
    }
    static void exec(const QString &sql)
    {
        data::Query q;
        q.setSqlText(sql);
        q.execSql();
    }
    // The form's widget of that name.
    template <typename W = QWidget>
    W *widget(const char *name) const
    {
        return test::child<W>(*form, name);
    }
    // The product codes the product lookup lists, read from its dialog,
    // which is then cancelled.
    QList<qint64> productsOffered() const
    {
        // The list is filled from inside the modal handler: the click opens the dialog, the second
        // function reads its rows and closes it, and only then does whileModals return. Should
        // another modal window come up instead, it is closed unread and the list stays empty.
        QList<qint64> codes;
        whileModals([&] { QTest::mouseClick(widget<QToolButton>("SpeedButton2"), Qt::LeftButton); },
                    [&](QWidget *w) {
                        if (w == lookupDialog.get()) {
                            lookup::QueryModel &rows = *lookupDialog->modelo();
                            // fetchedRows() counts the rows loaded so far, so asking for the
                            // largest int first makes the model load to the end of the result.
                            // Without it the list could stop at the rows the grid happened to
                            // need.
                            rows.fetchAtLeast(std::numeric_limits<int>::max());
                            // The column is found by its heading, so the order of the lookup's
                            // columns does not matter here.
                            const int codigo = int(rows.fieldNames().indexOf(QStringLiteral("Código")));
                            for (int r = 0; r < rows.fetchedRows(); ++r)
                                codes << rows.value(r, codigo).toLongLong();
                        }
                        closeWindow(w);
                    });
        // Back to the form, for the keys that follow.
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Callers compare the result with a list they sort themselves, so the order the lookup
        // shows its rows in is not under test. Duplicates stay in and would make the comparison
        // fail.
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    // Types a code into a field (which has the focus) and leaves it with Tab.
    void typeAndLeave(QLineEdit *edit, const QString &text)
    {
        // Taking the focus also makes the field that had it run its own exit check, before the
        // first key arrives here. The old text is then selected and deleted, so an empty `text`
        // really leaves the field empty, and the Tab at the end triggers this field's check.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // Declared first and so destroyed last: members go in reverse order, and the database below
    // works on this connection's handle.
    std::unique_ptr<test::HostConnection> connection;
    data::Database database{QStringLiteral("Data_Base")};
    std::unique_ptr<lookup::TF_PesquisaGlobal5> lookupDialog;
    std::unique_ptr<TF_RomaneioProducaoLinha> form;
};

} // namespace

TEST_F(ScreenTest, ShowFillsTheDefaults)
{
    const int empresa = companyWithLines();
    const server::Company *company = nullptr;
    for (const server::Company &c : plant().companies)
        if (c.codigo == empresa)
            company = &c;
    ASSERT_NE(company, nullptr);

    EXPECT_EQ(form->windowTitle(), QStringLiteral("Romaneio de Produção"));
    EXPECT_EQ(widget<forms::TNumEdit>("edtEmpresa")->value(), empresa);
    EXPECT_EQ(widget<QLabel>("lblNomeEmpresa")->text(), company->razaoSocial);
    // Today is asked of the database server, not of the test machine, whose clock or time zone may
    // differ from the one the form's defaults come from.
    const QDate today = data::GetDataHoraServidor().date();
    EXPECT_EQ(widget<QDateEdit>("edtDataInicial")->date(), today);
    EXPECT_EQ(widget<QDateEdit>("edtDataFinal")->date(), today);
    EXPECT_EQ(widget<QComboBox>("DBLookupComboBox1")->currentText(), QStringLiteral("0 - TODAS"));
    EXPECT_EQ(form->filterValues().linhaProducao, 0);
    for (const char *edit : {"NumEdit1", "NumEdit2", "NumEdit3", "NumEdit4", "NumEdit5"})
        EXPECT_EQ(widget<forms::TNumEdit>(edit)->value(), 0) << edit;
    // The commercial line's code is text, not a number, so this field is read as a plain QLineEdit
    // and its default is the string "0".
    EXPECT_EQ(widget<QLineEdit>("NumEdit6")->text(), QStringLiteral("0"));
    EXPECT_EQ(widget<QLabel>("Label3")->text(), QStringLiteral("<Todos>"));
    EXPECT_EQ(widget<QLabel>("Label9")->text(), QStringLiteral("<Todas>"));
    EXPECT_EQ(widget<QLabel>("Label10")->text(), QStringLiteral("<Todos>"));
    EXPECT_EQ(widget<QLabel>("Label14")->text(), QStringLiteral("<Todas>"));
    EXPECT_EQ(widget<QLabel>("Label8")->text(), QStringLiteral("<Todos>"));
    EXPECT_EQ(widget<QLabel>("Label12")->text(), QStringLiteral("<Todas>"));
    EXPECT_TRUE(widget<QCheckBox>("cbListaCaixa")->isChecked());
    EXPECT_EQ(form->radioIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), widget<QDateEdit>("edtDataInicial"));
    // The line list holds the company's lines after "0 - TODAS".
    int lines = 0;
    // The comparison adds 1 for a line of the company and 0 for another. With three lines the
    // combo box must hold four entries, the extra one being "0 - TODAS".
    for (const server::ProductionLine &l : plant().lines)
        lines += l.empresa == empresa;
    EXPECT_EQ(widget<QComboBox>("DBLookupComboBox1")->count(), lines + 1);
    // Only a company that works by place shows the place filter.
    EXPECT_EQ(widget("pnlLocalProducao")->isVisible(), company->producaoPorLocal.value_or(0) == 1);
}

namespace {

// Each row on a form of its own: a row's focus, names and enabled fields
// never carry into the next.
template <typename Row>
class ScreenRows : public ScreenTest, public ::testing::WithParamInterface<Row>
{
};

// gtest puts this name at the end of the test's own, as in
// Rows/LeavingACodeField.ShowsItsName/ProductFound. Row names therefore must be unique within
// their table and hold no spaces or punctuation.
template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

// A code typed into a field and the name the label beside it shows once the
// field is left.
struct CodeFieldRow
{
    const char *name;
    const char *edit;
    const char *label;
    // The code and the expected name are functions, not values, because the table is built during
    // static initialization. The plant is read when the test runs and the fixture can be there.
    QString (*code)();
    QString (*expected)();
};

const CodeFieldRow kCodeFieldRows[] = {
    {"ProductFound", "NumEdit2", "Label8", [] { return QString::number(plant().products.first().codigo); },
     [] { return plant().products.first().descricao; }},
    {"ProductZero", "NumEdit2", "Label8", [] { return QStringLiteral("0"); }, [] { return QStringLiteral("<Todos>"); }},
    {"ProductUnknown", "NumEdit2", "Label8", [] { return QStringLiteral("987654"); }, [] { return QString(); }},
    {"FamilyFound", "NumEdit3", "Label9", [] { return QString::number(plant().families.first().codigo); },
     [] { return plant().families.first().nome; }},
    {"FamilyZero", "NumEdit3", "Label9", [] { return QStringLiteral("0"); }, [] { return QStringLiteral("<Todas>"); }},
    {"LineFound", "NumEdit6", "Label14", [] { return plant().commercialLines.first().codigo; },
     [] { return plant().commercialLines.first().descricao; }},
    {"LineZero", "NumEdit6", "Label14", [] { return QStringLiteral("0"); }, [] { return QStringLiteral("<Todas>"); }},
    {"LineEmptied", "NumEdit6", "Label14", [] { return QString(); }, [] { return QString(); }},
    {"OrderFound", "NumEdit5", "Label12", [] { return QString::number(plant().orders.first().id); },
     [] { return plant().orders.first().descricao; }},
    {"OrderUnknown", "NumEdit5", "Label12", [] { return QStringLiteral("99999"); }, [] { return QString(); }},
    {"CompanyZero", "edtEmpresa", "lblNomeEmpresa", [] { return QStringLiteral("0"); },
     [] { return QStringLiteral("<Todas>"); }},
};

using LeavingACodeField = ScreenRows<CodeFieldRow>;

} // namespace

TEST_P(LeavingACodeField, ShowsItsName)
{
    const CodeFieldRow &row = GetParam();
    QLineEdit *edit = widget<QLineEdit>(row.edit);
    QLabel *label = widget<QLabel>(row.label);
    ASSERT_TRUE(edit && label);
    // The label is read straight after the Tab, with no waiting, so the lookup has to be finished
    // by the time the exit check returns.
    typeAndLeave(edit, row.code());
    EXPECT_EQ(label->text(), row.expected());
}

INSTANTIATE_TEST_SUITE_P(Rows, LeavingACodeField, ::testing::ValuesIn(kCodeFieldRows), rowName<CodeFieldRow>);

namespace {

using CodeField = TF_RomaneioProducaoLinha::CodeField;
using packinglist::Filters;
using packinglist::NameLabel;

// A lot whose number no other company's lot has: its name is the one found
// whatever line is selected.
const server::Lot &lotOfItsOwnNumber()
{
    for (const server::Lot &l : plant().lots) {
        // The inner loop meets the lot itself too, so the count is at least 1, and exactly 1 means
        // that no other lot shares the number. Lots numbered 5, 5 and 8 give counts of 2, 2 and 1,
        // and the third is returned.
        int same = 0;
        for (const server::Lot &m : plant().lots)
            same += m.numero == l.numero;
        if (same == 1)
            return l;
    }
    throw std::logic_error("every lot number of the plant is used twice");
}

// A code handed to the form as a scheduled run hands it (informaCodigo): it
// lands in its own field, the run binds it, and the report's header prints
// the name found for it.
struct InformedCodeRow
{
    const char *name;
    CodeField field;
    const char *edit;   // the field that takes it
    // A QVariant because some codes are numbers and the commercial line's is text. The test
    // compares its toString() with the field and with the filter, which is why `filter` gives a
    // string as well.
    QVariant (*code)();
    QString (*filter)(const Filters &);   // what the run binds
    QString (*printed)(const TF_RomaneioProducaoLinha &);
    QString (*expected)();
    // Runs on the form before the code is handed over. Being last and defaulted, it can be left
    // out of a row; the group's row is the one that sets it, since a group is refused without its
    // family.
    void (*before)(TF_RomaneioProducaoLinha &) = nullptr;
};

// For the rows that take the first record of a list, the expected name comes from that same
// record, so code and name cannot drift apart when the plant changes. The lot's row calls
// lotOfItsOwnNumber() twice, which gives the same lot both times.
const InformedCodeRow kInformedCodeRows[] = {
    {"Company", CodeField::Empresa, "edtEmpresa", [] { return QVariant(plant().visibleCompanies().first()); },
     [](const Filters &f) { return QString::number(f.empresa); },
     [](const TF_RomaneioProducaoLinha &form) { return form.empresaNameText(); },
     [] {
         // The visible companies are known by code alone, so the name is searched for in the full
         // company list.
         for (const server::Company &c : plant().companies)
             if (c.codigo == plant().visibleCompanies().first())
                 return c.razaoSocial;
         return QString();
     }},
    {"Lot", CodeField::Lote, "NumEdit1", [] { return QVariant(lotOfItsOwnNumber().numero); },
     [](const Filters &f) { return QString::number(f.lote); },
     [](const TF_RomaneioProducaoLinha &form) { return form.nameLabelText(NameLabel::Lote); },
     [] { return lotOfItsOwnNumber().descricao; }},
    {"Family", CodeField::Familia, "NumEdit3", [] { return QVariant(plant().families.first().codigo); },
     [](const Filters &f) { return QString::number(f.familia); },
     [](const TF_RomaneioProducaoLinha &form) { return form.nameLabelText(NameLabel::Familia); },
     [] { return plant().families.first().nome; }},
    {"GroupOfItsFamily", CodeField::Grupo, "NumEdit4", [] { return QVariant(plant().groups.first().codigo); },
     [](const Filters &f) { return QString::number(f.grupo); },
     [](const TF_RomaneioProducaoLinha &form) { return form.nameLabelText(NameLabel::Grupo); },
     [] { return plant().groups.first().nome; },
     [](TF_RomaneioProducaoLinha &form) { form.informaCodigo(CodeField::Familia, plant().groups.first().familia); }},
    {"Line", CodeField::Linha, "NumEdit6", [] { return QVariant(plant().commercialLines.first().codigo); },
     [](const Filters &f) { return f.linha; },
     [](const TF_RomaneioProducaoLinha &form) { return form.nameLabelText(NameLabel::Linha); },
     [] { return plant().commercialLines.first().descricao; }},
    {"Product", CodeField::Produto, "NumEdit2", [] { return QVariant(plant().products.first().codigo); },
     [](const Filters &f) { return f.produto; },
     [](const TF_RomaneioProducaoLinha &form) { return form.nameLabelText(NameLabel::Produto); },
     [] { return plant().products.first().descricao; }},
    {"Order", CodeField::OrdemProducao, "NumEdit5", [] { return QVariant(plant().orders.first().id); },
     [](const Filters &f) { return QString::number(f.ordem); },
     [](const TF_RomaneioProducaoLinha &form) { return form.nameLabelText(NameLabel::Ordem); },
     [] { return plant().orders.first().descricao; }},
    // The place has no label in the header: the one on the panel.
    {"Place", CodeField::LocalProducao, "edtLocalProducao", [] { return QVariant(plant().places.first().id); },
     [](const Filters &f) { return QString::number(f.local); },
     [](const TF_RomaneioProducaoLinha &form) { return test::child<QLabel>(form, "lblLocalProducao")->text(); },
     [] { return plant().places.first().descricao; }},
};

using InformingACode = ScreenRows<InformedCodeRow>;

} // namespace

TEST_P(InformingACode, ReachesItsFieldTheRunAndThePrintedHeader)
{
    const InformedCodeRow &row = GetParam();
    if (row.before)
        row.before(*form);
    form->informaCodigo(row.field, row.code());
    // No key is pressed and no field is left here, so informaCodigo itself has to fill the field
    // and look up the name. A family code 12 must read "12" in the field and again in the filters,
    // and the header must then give that family's name.
    EXPECT_EQ(widget<QLineEdit>(row.edit)->text(), row.code().toString());
    EXPECT_EQ(row.filter(form->filterValues()), row.code().toString());
    EXPECT_EQ(row.printed(*form), row.expected());
}

INSTANTIATE_TEST_SUITE_P(Rows, InformingACode, ::testing::ValuesIn(kInformedCodeRows), rowName<InformedCodeRow>);

// The place filter is offered to the companies that produce by place, and
// to them alone, as each is typed.
TEST_F(ScreenTest, TheCompanyDecidesWhetherThePlaceIsOffered)
{
    // Collects which of the two kinds of company the loop has met. A size of 2 at the end means
    // both true and false occurred; otherwise the checks in the loop would have exercised one side
    // alone.
    QSet<bool> seen;
    for (const server::Company &c : plant().companies) {
        if (!c.visivel)
            continue;
        // A company whose setting is null counts the same as one set to 0: it does not produce by
        // place.
        const bool byPlace = c.producaoPorLocal.value_or(0) == 1;
        seen << byPlace;
        form->informaCodigo(CodeField::Empresa, c.codigo);
        EXPECT_EQ(form->mostraLocalProducao(), byPlace) << c.codigo;
        EXPECT_EQ(widget("pnlLocalProducao")->isVisible(), byPlace) << c.codigo;
    }
    EXPECT_EQ(seen.size(), 2) << "the plant's companies all work alike";
}

// The product lookup offers the products of the commercial line last found,
// also once the Linha field is emptied.
TEST_F(ScreenTest, EmptiedLineKeepsTheLastSequence)
{
    QLineEdit *linha = widget<QLineEdit>("NumEdit6");
    const server::CommercialLine &line = plant().commercialLines.last();
    // The list is worked out from the plant as an inner join: a product enters it when it belongs
    // to the line and its material exists among the plant's materials. A product with an unknown
    // material is left out, as the lookup is expected to do.
    QList<qint64> ofTheLine;
    for (const server::Product &p : plant().products)
        if (p.sequencialLinha == line.sequencial)
            for (const server::Material &m : plant().materials)
                if (m.codigo == p.material)
                    ofTheLine << p.codigo;
    std::sort(ofTheLine.begin(), ofTheLine.end());
    ASSERT_FALSE(ofTheLine.isEmpty());
    // If the line covered every product, a lookup that ignored it would pass unnoticed, so the
    // test insists that some products lie outside.
    ASSERT_LT(ofTheLine.size(), plant().products.size()) << "the line restricts nothing";

    typeAndLeave(linha, line.codigo);
    EXPECT_EQ(productsOffered(), ofTheLine);
    // Emptying the field blanks the label, yet the sequence found for the earlier code stays in
    // force. The second productsOffered() must therefore give the restricted list, not the full
    // one.
    typeAndLeave(linha, QString());
    EXPECT_TRUE(widget<QLabel>("Label14")->text().isEmpty());
    EXPECT_EQ(productsOffered(), ofTheLine);
}

TEST_F(ScreenTest, FamilyMovesTheFocusToGroup)
{
    typeAndLeave(widget<forms::TNumEdit>("NumEdit3"), QString::number(plant().families.first().codigo));
    EXPECT_EQ(QApplication::focusWidget(), widget<forms::TNumEdit>("NumEdit4"));
}

// The jump to Grupo is for moving forward: Shift+Tab from a filled Família
// goes back as in every other field (it bounced between the two), and Enter
// goes on as Tab does.
TEST_F(ScreenTest, ShiftTabFromFamilyGoesBackAndEnterGoesOnToGroup)
{
    auto *familia = widget<forms::TNumEdit>("NumEdit3");
    typeAndLeave(familia, QString::number(plant().families.first().codigo));
    // typeAndLeave has moved the focus on to Grupo, so it is put back into Família, which is still
    // filled, before going backwards.
    familia->setFocus(Qt::TabFocusReason);
    QWidget *before = familia->previousInFocusChain();
    // Works out where a backward Tab should land by skipping widgets that are disabled, hidden or
    // do not take the focus by Tab. The bit test accepts Qt::StrongFocus, which contains
    // Qt::TabFocus, and rejects Qt::ClickFocus. Computing the target keeps the test valid when
    // fields are added to the form.
    while (before && (!before->isEnabled() || !before->isVisible() || !(before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    // Qt reports Shift+Tab as the key Backtab with the Shift modifier, so that is what has to be
    // sent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before) << "Shift+Tab went to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_NE(QApplication::focusWidget(), widget<forms::TNumEdit>("NumEdit4"));

    familia->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), widget<forms::TNumEdit>("NumEdit4"));
}

TEST_F(ScreenTest, GroupWithoutFamilyWarnsOnceAndFocusesFamily)
{
    const QString group = QString::number(plant().groups.first().codigo);
    // From the field's own exit.
    QStringList shown = whileModals([&] { typeAndLeave(widget<forms::TNumEdit>("NumEdit4"), group); }, closeWindow);
    // Comparing with a list of one string checks the wording, trailing space included, and also
    // that no second window came up.
    EXPECT_EQ(shown, QStringList{QStringLiteral("É necessário informar a família! ")});
    // The form's own focusWidget() is asked, not the application's: it remembers the focus inside
    // the form even while the window is not active again after the message closed.
    EXPECT_EQ(form->focusWidget(), widget<forms::TNumEdit>("NumEdit3"));

    // From "&Visualiza" with the focus still in Grupo: one warning, no report.
    widget<forms::TNumEdit>("NumEdit4")->setFocus();
    // The click could raise the refusal twice, once for leaving Grupo and once from the run. The
    // single entry expected below rules that out.
    shown = whileModals([&] { QTest::mouseClick(form->B_Visualiza, Qt::LeftButton); }, closeWindow);
    EXPECT_EQ(shown, QStringList{QStringLiteral("É necessário informar a família! ")});
    EXPECT_EQ(form->focusWidget(), widget<forms::TNumEdit>("NumEdit3"));
    // An inactive query shows that the run stopped before opening it, and actionRunning() being
    // false shows that the form is ready for another action after the refusal.
    EXPECT_FALSE(form->Q_Relatorio().active());
    EXPECT_FALSE(form->actionRunning());
}

TEST_F(ScreenTest, F3InLineLeavesTheFocusInProduct)
{
    QLineEdit *linha = widget<QLineEdit>("NumEdit6");
    linha->setFocus();
    // F3 opens the lookup as a modal window and closeWindow dismisses it without a choice. The
    // code must stay "0", while the focus still goes on to Product.
    const QStringList shown = whileModals([&] { QTest::keyClick(linha, Qt::Key_F3); }, closeWindow);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(form->focusWidget(), widget<forms::TNumEdit>("NumEdit2"));
    EXPECT_EQ(linha->text(), QStringLiteral("0"));
}

TEST_F(ScreenTest, LotIsLookedUpAmongTheSelectedLinesCompany)
{
    // A lot, a line of its company, and a line of a company without a lot of
    // that number.
    const server::Lot *lot = nullptr;
    const server::ProductionLine *own = nullptr;
    const server::ProductionLine *other = nullptr;
    // Looks for a lot together with two lines: one of its own company, and one of another company
    // that has no lot of the same number. If company 1 has lot 7 and companies 1 and 2 have lines,
    // company 2's line serves only when it has no lot 7. When either line is missing both are
    // reset, so a pair never mixes the findings of two lots.
    for (const server::Lot &l : plant().lots) {
        for (const server::ProductionLine &line : plant().lines) {
            if (line.empresa == l.empresa && !own)
                own = &line;
            bool sameNumberThere = false;
            for (const server::Lot &m : plant().lots)
                sameNumberThere |= m.empresa == line.empresa && m.numero == l.numero;
            if (line.empresa != l.empresa && !sameNumberThere && !other)
                other = &line;
        }
        if (own && other) {
            lot = &l;
            break;
        }
        own = other = nullptr;
    }
    ASSERT_NE(lot, nullptr);
    // With company 0 the line list is not limited to one company, so both lines, which belong to
    // different companies, can be selected below.
    typeAndLeave(widget<forms::TNumEdit>("edtEmpresa"), QStringLiteral("0"));

    ASSERT_TRUE(form->selecionaLinhaProducao(own->id));
    typeAndLeave(widget<forms::TNumEdit>("NumEdit1"), QString::number(lot->numero));
    EXPECT_EQ(widget<QLabel>("Label3")->text(), lot->descricao);

    ASSERT_TRUE(form->selecionaLinhaProducao(other->id));
    // The same number is typed again after the line has changed. The blank label shows that
    // leaving the field looks the lot up anew under the selected line's company and does not keep
    // the earlier name.
    typeAndLeave(widget<forms::TNumEdit>("NumEdit1"), QString::number(lot->numero));
    EXPECT_EQ(widget<QLabel>("Label3")->text(), QString());
}

TEST_F(ScreenTest, EachRunStartsFromAFreshTemplate)
{
    QTemporaryDir out;
    // First run with a product filter: its section is on.
    typeAndLeave(widget<forms::TNumEdit>("NumEdit2"), QString::number(plant().products.first().codigo));
    form->ImprimeEmArquivo(out.filePath(QStringLiteral("a.pdf")));
    const QString first = form->Q_Relatorio().sql().join(QLatin1Char('\n'));
    EXPECT_TRUE(first.contains(QStringLiteral("/*PRODUTO(I)*/")));
    // Back at 0: the second run has the section off again.
    typeAndLeave(widget<forms::TNumEdit>("NumEdit2"), QStringLiteral("0"));
    form->ImprimeEmArquivo(out.filePath(QStringLiteral("b.pdf")));
    const QString second = form->Q_Relatorio().sql().join(QLatin1Char('\n'));
    // Had the second run edited the first run's text, the marker of the switched-on section would
    // still be in it. Checking for the other marker as well shows that the section is present and
    // off, not simply lost.
    EXPECT_FALSE(second.contains(QStringLiteral("/*PRODUTO(I)*/")));
    EXPECT_TRUE(second.contains(QStringLiteral("/*PRODUTO(R)")));
}

TEST_F(ScreenTest, CompanyZeroPrintsAllCompanies)
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("todas.pdf"));
    typeAndLeave(widget<forms::TNumEdit>("edtEmpresa"), QStringLiteral("0"));
    form->ImprimeEmArquivo(pdf);
    const QString text = pdfText(pdf);
    // The header prints the code and the name together, so company 0 reads "0 - <Todas>". On
    // failure the start of the extracted text goes into the message, cut at 2000 characters.
    EXPECT_TRUE(text.contains(QStringLiteral("0 - <Todas>"))) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Romaneio de Produção - Analítico")));
}

TEST_F(ScreenTest, PrintButtonGivesTheSameTextAsTheFileRun)
{
    QTemporaryDir out;
    const QString viaFile = out.filePath(QStringLiteral("arquivo.pdf"));
    const QString viaPrinter = out.filePath(QStringLiteral("impressora.pdf"));
    // Option 1 makes both runs use the synthetic layout by date. The report fetched below with
    // reportFor has to be that same layout, or the printer settings would go to a report that the
    // button does not print.
    form->setRadioIndex(1);
    // A range that holds every day of the plant.
    widget<QDateEdit>("edtDataInicial")->setDate(QDate(2000, 1, 1));
    widget<QDateEdit>("edtDataFinal")->setDate(QDate(2100, 1, 1));
    form->ImprimeEmArquivo(viaFile);

    report::Report &r = form->layouts().reportFor(packinglist::Layout::SinteticoPorData);
    // The print dialog would otherwise open as a modal window during the click, with nothing here
    // to close it.
    r.setShowPrintDialog(false);
    r.printer().setOutputFormat(QPrinter::PdfFormat);
    r.printer().setOutputFileName(viaPrinter);
    QTest::mouseClick(form->B_Imprime, Qt::LeftButton);
    // Printing leaves the query open for the next run to close.
    EXPECT_TRUE(form->Q_Relatorio().active());

    const QString a = pdfText(viaFile);
    const QString b = pdfText(viaPrinter);
    // The title and the totals line are checked in one of the texts first, so that two blank
    // documents could not pass as equal.
    EXPECT_TRUE(a.contains(QStringLiteral("Romaneio de Produção - Sintético por Data")));
    EXPECT_TRUE(a.contains(QStringLiteral("Total Caixas:")));
    // The print time aside, both runs print the same pages.
    auto withoutTimes = [](QString t) {
        // Removes a date only when a time follows it, such as "05/03/2026 14:07" or "05/03/2026
        // 14:07:31". Dates that stand alone, like those of the data, stay in the comparison.
        static const QRegularExpression stamp(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d(:\\d\\d)?"));
        return t.remove(stamp);
    };
    // The printer's PDF comes from Qt's engine, the file from cairo: the
    // same words on the same lines, though pdftotext may pad a column by a
    // space more in one of them.
    auto words = [&withoutTimes](const QString &t) {
        // A run of spaces becomes one space, so "Total   Caixas" equals "Total Caixas". Line
        // breaks are not touched, so words that move to another line still make the texts differ.
        static const QRegularExpression blanks(QStringLiteral("[ ]+"));
        return withoutTimes(t).replace(blanks, QStringLiteral(" "));
    };
    EXPECT_EQ(words(a), words(b));
}

// ---- the keyboard, as a user who works without the mouse meets it -------------

namespace {

// The focus is asked for again at every character, so the keys go wherever the focus has moved, as
// they would for a user. The characters must be Latin-1, and some widget must have the focus.
void typeIntoFocus(const QString &keys)
{
    for (const QChar c : keys)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

TEST_F(ScreenTest, EscInAnOpenListOrCalendarClosesOnlyThat)
{
    // A filter is filled in first so that the end of the test can tell a form that kept its
    // contents from one that was reset.
    typeAndLeave(widget<forms::TNumEdit>("NumEdit2"), QString::number(plant().products.first().codigo));
    const QString productName = widget<QLabel>("Label8")->text();

    // The production line list, opened with the mouse.
    QTest::mouseClick(widget<QComboBox>("DBLookupComboBox1"), Qt::LeftButton);
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the list did not open";
    // QTest delivers a key straight to the widget it is given, so the key is sent to the child
    // that has the popup's focus, or to the popup itself if no child has it.
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(form->isVisible()) << "Esc in the list closed the screen";

    // The calendar of a date field, opened with its arrow.
    QDateEdit *date = widget<QDateEdit>("edtDataFinal");
    // The drop-down arrow sits at the right end of the field. The click lands 6 pixels in from
    // that edge at half height: in a field 110 wide and 24 high, at (104, 12).
    QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, QPoint(date->width() - 6, date->height() / 2));
    popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the calendar did not open";
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(form->isVisible()) << "Esc in the calendar closed the screen";

    // The filters are all still there, and Esc on the screen itself closes it.
    EXPECT_EQ(widget<QLabel>("Label8")->text(), productName);
    // From a plain code field, with no popup open, Esc reaches the form and closes it. The form
    // object itself lives on until TearDown, so isVisible() can still be asked.
    widget<forms::TNumEdit>("NumEdit1")->setFocus();
    pressOnFocus(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ScreenTest, EachDateIsOneTabStop)
{
    widget<forms::TNumEdit>("edtEmpresa")->setFocus(Qt::TabFocusReason);
    // The stops in the order a user should meet them. A date field that stopped at its day, month
    // and year would hold the focus for several Tabs and fail at the second entry.
    const QList<QWidget *> expected = {widget("edtDataInicial"), widget("edtDataFinal"), widget("DBLookupComboBox1"),
                                       widget("NumEdit1")};
    for (QWidget *next : expected) {
        pressOnFocus(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // And back, one stop per date.
    pressOnFocus(Qt::Key_Backtab);
    // The first Backtab goes from NumEdit1 to the line list, and this one reaches the end date.
    // One more must then reach the start date.
    pressOnFocus(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), widget<QDateEdit>("edtDataFinal"));
    pressOnFocus(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), widget<QDateEdit>("edtDataInicial"));
}

namespace {

// A date typed into either date field after reaching it by a click or by Tab.
struct DateTypingRow
{
    const char *name;
    const char *date;
    // When true, `where` gives the point to click. When false the field is reached by Tab, `where`
    // is not called, and the rows leave it null.
    bool click;
    QPoint (*where)(QDateEdit *);   // where the click lands
    const char *typed;
};

// Near the left edge, where a date shown as dd/MM/yyyy has its day.
QPoint onDay(QDateEdit *d)
{
    return QPoint(8, d->height() / 2);
}

// The middle of the field, well to the right of the day, so the click puts the cursor inside a
// date that is already filled.
QPoint onYear(QDateEdit *d)
{
    return QPoint(d->width() / 2, d->height() / 2);
}

// Both spellings mean 1 December 2026: eight digits without separators, or slashes with a
// one-digit day. Day and month differ, so a field that swapped them would give 12 January and
// fail.
const DateTypingRow kDateTypingRows[] = {
    {"StartDigitsAfterAClickOnTheDay", "edtDataInicial", true, onDay, "01122026"},
    {"StartSlashesAfterAClickOnTheYear", "edtDataInicial", true, onYear, "1/12/2026"},
    {"StartDigitsAfterTab", "edtDataInicial", false, nullptr, "01122026"},
    {"StartSlashesAfterTab", "edtDataInicial", false, nullptr, "1/12/2026"},
    {"EndDigitsAfterAClickOnTheDay", "edtDataFinal", true, onDay, "01122026"},
    {"EndSlashesAfterAClickOnTheYear", "edtDataFinal", true, onYear, "1/12/2026"},
    {"EndDigitsAfterTab", "edtDataFinal", false, nullptr, "01122026"},
    {"EndSlashesAfterTab", "edtDataFinal", false, nullptr, "1/12/2026"},
};

using TypingADate = ScreenRows<DateTypingRow>;

} // namespace

TEST_P(TypingADate, TakesWhatIsTypedAfterAClickOrATab)
{
    const DateTypingRow &row = GetParam();
    QDateEdit *date = widget<QDateEdit>(row.date);
    ASSERT_NE(date, nullptr);
    // The starting date differs from the typed one in day, month and year, so a part that was not
    // taken shows up in the result.
    date->setDate(QDate(2025, 3, 15));
    // Moves the focus away first, so that the click or the Tab below really enters the date field.
    widget<forms::TNumEdit>("NumEdit5")->setFocus(Qt::TabFocusReason);
    if (row.click) {
        QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, row.where(date));
    } else {
        // Tab from the field before it.
        QWidget *before =
            widget(date->objectName() == QLatin1String("edtDataInicial") ? "edtEmpresa" : "edtDataInicial");
        // The Tab has to start from the field just before the one under test: the company for the
        // start date, the start date for the end date.
        before->setFocus(Qt::TabFocusReason);
        pressOnFocus(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), date);
    typeIntoFocus(QString::fromLatin1(row.typed));
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(date->date(), QDate(2026, 12, 1));
    // The text is checked besides the date: "1/12/2026" must be shown as "01/12/2026" once the
    // field is left.
    EXPECT_EQ(date->text(), QStringLiteral("01/12/2026"));
}

INSTANTIATE_TEST_SUITE_P(Rows, TypingADate, ::testing::ValuesIn(kDateTypingRows), rowName<DateTypingRow>);

TEST_F(ScreenTest, EnterLeavesADateWithTheTypedDateAndTheRunUsesIt)
{
    QDateEdit *inicial = widget<QDateEdit>("edtDataInicial");
    inicial->setFocus(Qt::TabFocusReason);
    // Day first: 02 01 2026 is 2 January. Read month first it would be 1 February, so the order is
    // tested too.
    typeIntoFocus(QStringLiteral("02012026"));
    pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(inicial->date(), QDate(2026, 1, 2));
    EXPECT_EQ(form->filterValues().dataInicial, QDate(2026, 1, 2));
}

TEST_F(ScreenTest, ADigitOfADateCanBeCorrectedInPlace)
{
    QDateEdit *inicial = widget<QDateEdit>("edtDataInicial");
    inicial->setDate(QDate(2025, 3, 15));
    inicial->setFocus(Qt::TabFocusReason);
    // End puts the cursor after the last digit. Backspace turns 15/03/2025 into 15/03/202, and the
    // 6 completes it as 15/03/2026, with day and month unchanged.
    pressOnFocus(Qt::Key_End);
    pressOnFocus(Qt::Key_Backspace);
    typeIntoFocus(QStringLiteral("6"));
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(inicial->date(), QDate(2026, 3, 15));
}

// Enter moves on as Tab does, the field's own check included.
TEST_F(ScreenTest, ADateThatCannotBeIsNotTakenAndLeavingSaysSo)
{
    // Key_Return is the main Enter key and Key_Enter the one on the numeric keypad; Qt reports
    // them as different keys, so both are tried.
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(QKeySequence(leave).toString().toStdString());
        // The message closed in the previous round may have left the form inactive, and
        // pressOnFocus needs a focused widget in an active window.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << "back from the last message";
        QDateEdit *inicial = widget<QDateEdit>("edtDataInicial");
        inicial->setDate(QDate(2025, 3, 15));
        inicial->setFocus(Qt::TabFocusReason);
        typeIntoFocus(QStringLiteral("31022026"));
        const QStringList shown = whileModals([&] { pressOnFocus(leave); }, closeWindow);
        // The message formats the digits as a date, while the field keeps them exactly as typed.
        EXPECT_EQ(shown, QStringList{QStringLiteral("A data 31/02/2026 não é válida. Por favor, verifique!")});
        EXPECT_EQ(form->focusWidget(), inicial);
        // date() still gives the last valid date, while the text keeps the refused one for the
        // user to correct. The two differ on purpose until the field holds a valid date.
        EXPECT_EQ(inicial->date(), QDate(2025, 3, 15));
        EXPECT_EQ(inicial->text(), QStringLiteral("31022026"));
    }
}

TEST_F(ScreenTest, APeriodThatEndsBeforeItStartsIsRefused)
{
    widget<QDateEdit>("edtDataInicial")->setDate(QDate(2026, 3, 10));
    widget<QDateEdit>("edtDataFinal")->setDate(QDate(2026, 3, 2));
    // The focus is put on a field that has nothing to do with the period, so that finding it on
    // the start date afterwards shows the refusal moved it there.
    widget<forms::TNumEdit>("NumEdit1")->setFocus();
    const QStringList shown =
        whileModals([&] { QTest::mouseClick(form->B_Visualiza, Qt::LeftButton); }, closeWindow);
    EXPECT_EQ(shown, QStringList{QStringLiteral("A data inicial é posterior à data final. Por favor, verifique!")});
    EXPECT_EQ(form->focusWidget(), widget<QDateEdit>("edtDataInicial"));
    EXPECT_FALSE(form->Q_Relatorio().active());
    EXPECT_FALSE(form->actionRunning());
}

namespace {

// A company typed by code that the user may not see, or that does not
// exist, is refused before any report: the report would print its name (or
// none) over no rows.
struct RefusedCompanyRow
{
    const char *name;
    int (*codigo)();
    // Kept as UTF-8 bytes, so the test turns it into text with QString::fromUtf8 before putting
    // the code in place of %1.
    const char *says;   // with %1 for the code
};

// The first row needs the plant's last company to be one the user may not see, and the second
// needs 999 to be no company at all. The two cases have different messages, so the form must tell
// them apart.
const RefusedCompanyRow kRefusedCompanyRows[] = {
    {"NotAllowedToTheUser", [] { return plant().companies.last().codigo; },
     "A empresa %1 não está entre as empresas permitidas ao usuário."},
    {"ThatDoesNotExist", [] { return 999; }, "A empresa %1 não existe."},
};

using ACompanyTyped = ScreenRows<RefusedCompanyRow>;

} // namespace

TEST_P(ACompanyTyped, IsRefusedBeforeAnyReport)
{
    const int codigo = GetParam().codigo();
    // Guards the table against changes to the plant: a code that had become visible would be
    // accepted, and the test would fail for a misleading reason.
    ASSERT_FALSE(plant().visibleCompanies().contains(codigo));
    // Leaving the field is not wrapped in whileModals, because the refusal is expected from the
    // run and not from the field's exit.
    typeAndLeave(widget<forms::TNumEdit>("edtEmpresa"), QString::number(codigo));
    widget<forms::TNumEdit>("NumEdit1")->setFocus();
    const QStringList shown = whileModals([&] { QTest::mouseClick(form->B_Visualiza, Qt::LeftButton); }, closeWindow);
    EXPECT_EQ(shown, QStringList{QString::fromUtf8(GetParam().says).arg(codigo)});
    EXPECT_EQ(form->focusWidget(), widget<forms::TNumEdit>("edtEmpresa"));
    EXPECT_FALSE(form->Q_Relatorio().active());
    EXPECT_FALSE(form->actionRunning());
}

INSTANTIATE_TEST_SUITE_P(Rows, ACompanyTyped, ::testing::ValuesIn(kRefusedCompanyRows), rowName<RefusedCompanyRow>);

TEST_F(ScreenTest, CtrlAInACodeFieldThenADigitReplacesTheCode)
{
    forms::TNumEdit *lote = widget<forms::TNumEdit>("NumEdit1");
    lote->setFocus(Qt::TabFocusReason);
    typeIntoFocus(QStringLiteral("123"));
    // The click ends any selection made when the field was entered, so the replacement that
    // follows is due to Ctrl+A. Without it the 7 would be added to the digits already there.
    QTest::mouseClick(lote, Qt::LeftButton, Qt::NoModifier, QPoint(lote->width() - 4, 5));
    pressOnFocus(Qt::Key_A, Qt::ControlModifier);
    typeIntoFocus(QStringLiteral("7"));
    EXPECT_EQ(lote->text(), QStringLiteral("7"));
}

TEST_F(ScreenTest, LostConnectionStopsTheRunWithItsMessageAndTheFormWorksOn)
{
    if (test::backend() != test::Backend::Odbc)
        GTEST_SKIP() << "an embedded connection cannot be lost under its user";
    connection->cutUnder(database);
    // The second attempt shows that the first error left the form able to start a run again and to
    // report the same loss.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QStringList shown =
            whileModals([&] { QTest::mouseClick(form->B_Visualiza, Qt::LeftButton); }, closeWindow);
        // An ASSERT, because first() on the next line needs a list that is not empty.
        ASSERT_EQ(shown.size(), 1) << attempt;
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("The connection to the database was lost")))
            << shown.first().toStdString();
        EXPECT_FALSE(form->Q_Relatorio().active());
        EXPECT_FALSE(form->actionRunning()) << "the buttons work again after the error";
    }
}

// The place filter is left out only for a database that lacks the parameter;
// a connection that is gone is an error the user sees, not a hidden panel.
TEST_F(ScreenTest, PlacesAreLeftOutOnlyWhenTheDatabaseLacksTheParameter)
{
    const server::Company *byPlace = nullptr;
    for (const server::Company &c : plant().companies)
        if (c.producaoPorLocal.value_or(0) == 1)
            byPlace = &c;
    ASSERT_NE(byPlace, nullptr);
    if (test::backend() != test::Backend::Embedded)
        GTEST_SKIP() << "the parameter is taken away through the embedded server's own handle";
    // The handle is the same SQLite connection the form's database has adopted, so a change made
    // through it is seen by the form's next query at once.
    auto *sqlite = static_cast<sqlite3 *>(connection->handle().handle);
    widget<forms::TNumEdit>("edtEmpresa")->setValue(byPlace->codigo);
    EXPECT_TRUE(form->UsaProducaoPorLocal());

    // SQLite can undo a schema change, so the renamed column is kept inside a savepoint and
    // disappears with it. The plant's data is left as the other tests expect it.
    ASSERT_EQ(sqlite3_exec(sqlite, "SAVEPOINT sem_parametro", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(sqlite, "ALTER TABLE velor_pcp.parametros RENAME COLUMN producao_por_local TO x",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(form->UsaProducaoPorLocal());
    // ROLLBACK TO undoes the rename but leaves the savepoint open; RELEASE then removes it.
    ASSERT_EQ(sqlite3_exec(sqlite, "ROLLBACK TO sem_parametro; RELEASE sem_parametro", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_TRUE(form->UsaProducaoPorLocal());

    // With no handle adopted the question cannot be answered, and that must come out as an
    // exception, not as the false given for the missing column.
    database.release();
    EXPECT_THROW(form->UsaProducaoPorLocal(), data::DatabaseError);
    // Adopted again so that the form and TearDown find the database in the state SetUp left it in.
    database.adopt(connection->handle());
}
