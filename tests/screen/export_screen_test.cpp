// The packing list in a workbook: for each layout, the rows that the form
// writes to a workbook carry the figures its PDF prints for the same filters,
// as numbers and dates a spreadsheet can sum and sort; and "E&xportar" on the
// screen leads to the export dialog with the chosen layout's rows.
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/form/tf_romaneioproducaolinha.h>
#include <romaneio/forms/tf_relatorioexportar.h>
#include <romaneio/lookup/tf_pesquisaglobal5.h>
#include <romaneio/report/displayformat.h>

#include "fixture.h"
#include "modal_windows.h"
#include "workbook_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace romaneio;
using packinglist::TF_RomaneioProducaoLinha;

namespace {

// Patterns that turn the workbook's raw numbers into text to look for in the PDF: three decimals
// for weights, none for counts.
const QString kPeso = QStringLiteral("#,0.000;-#,0.000");
const QString kContagem = QStringLiteral("#,0;-#,0");

// The parameter is the layout's radio index. SetUp builds the form on the demo plant's database,
// and TearDown takes everything apart in the reverse order.
class ExportScreenTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Set before any window is made, so the widgets are built under the Brazilian locale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        ASSERT_TRUE(dir.isValid());
        connection = test::Fixture::instance().connect();
        database.adopt(data::NativeHandle{data::NativeHandle::Kind::Sqlite, connection.get()});
        // Every company: the whole plant's boxes.
        data::Query q;
        q.setSqlText(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(0); END;"));
        q.execSql();
        lookupDialog = std::make_unique<lookup::TF_PesquisaGlobal5>();
        // The library reaches its lookup dialog through this global pointer, while the fixture
        // owns the object; the pointer is valid only between SetUp and TearDown.
        lookup::F_PesquisaGlobal5 = lookupDialog.get();
        form = std::make_unique<TF_RomaneioProducaoLinha>();
        form->show();
        const server::DemoOptions o = test::Fixture::options();
        // The last day counts as part of the period, hence the minus one: 10 days from the 1st end
        // on the 10th.
        form->setPeriodo(o.firstDay, o.firstDay.addDays(o.days - 1));
    }
    void TearDown() override
    {
        // The form goes first, while the dialog and the database it works with still exist. The
        // global pointer is cleared before its dialog is destroyed, so it never points to a dead
        // object.
        form.reset();
        lookup::F_PesquisaGlobal5 = nullptr;
        lookupDialog.reset();
        database.release();
    }

    QTemporaryDir dir;
    server::Connection connection;
    data::Database database{QStringLiteral("Data_Base")};
    std::unique_ptr<lookup::TF_PesquisaGlobal5> lookupDialog;
    std::unique_ptr<TF_RomaneioProducaoLinha> form;
};

// The workbook's rows by column name.
struct Linhas
{
    QStringList nomes;
    QJsonArray linhas;
    // The row number counts data rows, without the heading. An unknown column gives index -1,
    // which QJsonArray answers with an undefined value, so the caller gets an empty object and its
    // check of "t" fails.
    QJsonObject celula(int linha, const char *nome) const
    {
        return linhas.at(linha).toArray().at(nomes.indexOf(QLatin1String(nome))).toObject();
    }
};

// The sheet's first row becomes the column names and the rest stay as raw cells, each an object
// with its type in "t" and its value in "v". An empty sheet gives no names and no rows.
Linhas le(const QString &xlsx)
{
    const QJsonArray todas = test::sheetRows(test::readWorkbook(xlsx), QStringLiteral("Relatório"));
    Linhas l;
    for (const QJsonValue &c : todas.at(0).toArray())
        l.nomes << c.toObject().value(QStringLiteral("v")).toString();
    for (qsizetype i = 1; i < todas.size(); ++i)
        l.linhas.append(todas.at(i));
    return l;
}

} // namespace

// Runs the same form twice, once to PDF and once to workbook, then formats each workbook figure as
// the report would and looks for it anywhere in the PDF's text.
TEST_P(ExportScreenTest, WorkbookFiguresAreThoseOfThePdf)
{
    const int layout = GetParam();
    form->setRadioIndex(layout);
    const QString pdf = dir.filePath(QStringLiteral("romaneio.pdf"));
    const QString xlsx = dir.filePath(QStringLiteral("romaneio.xlsx"));
    form->ImprimeEmArquivo(pdf);
    form->ExportaPlanilha(xlsx);
    EXPECT_FALSE(form->Q_Relatorio().active()) << "the run leaves no query open";

    const QString texto = test::pdfText(pdf);
    const Linhas planilha = le(xlsx);
    // At least two rows, so that the sum below really adds something up.
    ASSERT_GT(planilha.linhas.size(), 1);
    double somaPeso = 0;
    for (int i = 0; i < planilha.linhas.size(); ++i) {
        SCOPED_TRACE(i);
        // The code's sign position leads the text, as Oracle's TO_CHAR gives it.
        const QString produto = planilha.celula(i, "PRODUTO").value(QStringLiteral("v")).toString();
        EXPECT_TRUE(texto.contains(produto.trimmed())) << produto.toStdString();
        std::vector<std::pair<const char *, QString>> figuras{{"PESO_POR_PRODUTO", kPeso},
                                                              {"QUANTIDADE_POR_PRODUTO", kContagem},
                                                              {"QUANTIDADE_PECA_POR_PRODUTO", kContagem}};
        // Layout 2 is the statement by period; it has no lot totals or production date to compare.
        if (layout != 2) {
            // The lot's totals, printed at the foot of each lot.
            figuras.insert(figuras.end(), {{"PESO_POR_LOTE", kPeso}, {"QUANTIDADE_POR_LOTE", kContagem}});
        }
        for (const auto &[campo, formato] : figuras) {
            const QJsonObject c = planilha.celula(i, campo);
            ASSERT_EQ(c.value(QStringLiteral("t")).toString(), QStringLiteral("n")) << campo;
            const QString impresso = report::formatFloat(c.value(QStringLiteral("v")).toDouble(), formato);
            EXPECT_TRUE(texto.contains(impresso)) << campo << " " << impresso.toStdString();
        }
        somaPeso += planilha.celula(i, "PESO_POR_PRODUTO").value(QStringLiteral("v")).toDouble();
        if (layout != 2) {
            const QJsonObject data = planilha.celula(i, "DATA_PRODUCAO");
            ASSERT_EQ(data.value(QStringLiteral("t")).toString(), QStringLiteral("d"));
            // The first ten characters are the yyyy-MM-dd part; a time after them is cut off
            // before the date is put in the printed day/month/year form.
            const QString dia = QDate::fromString(data.value(QStringLiteral("v")).toString().left(10), Qt::ISODate)
                                    .toString(QStringLiteral("dd/MM/yyyy"));
            EXPECT_TRUE(texto.contains(dia)) << dia.toStdString();
        }
    }
    // One row per lot and product: summed in the spreadsheet, the rows give
    // the report's total.
    if (layout == 2) {
        // The total is read from the first row. The tolerance absorbs the rounding of adding
        // doubles one by one.
        EXPECT_NEAR(somaPeso, planilha.celula(0, "PESO_TOTAL").value(QStringLiteral("v")).toDouble(), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExportScreenTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // These become the last part of the test names, so they must be
                             // unique and free of spaces and punctuation.
                             return std::string(info.param == 0 ? "Analitico" : info.param == 1 ? "SinteticoPorData"
                                                                                                : "SinteticoPorPeriodo");
                         });

// TEST_F on a parameterized fixture: it runs once, chooses its layout itself and must not call
// GetParam. The windows come in the order dialog, message, dialog again, and the callback answers
// each in turn.
TEST_F(ExportScreenTest, ExportButtonOpensTheDialogOnTheChosenLayoutsRows)
{
    ASSERT_TRUE(form->B_Exportar->isVisible());
    EXPECT_EQ(form->B_Exportar->text(), QStringLiteral("E&xportar"));
    form->setRadioIndex(2);
    const QString xlsx = dir.filePath(QStringLiteral("periodo.xlsx"));
    // Counts sightings of the export dialog only, since the message box returns before the count:
    // the first one saves, the second one closes.
    int vistas = 0;
    const QStringList janelas = test::whileModals([&] { form->B_Exportar->click(); }, [&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            // Answering No declines to open the finished workbook.
            box->button(QMessageBox::No)->click();
            return;
        }
        auto *dialogo = qobject_cast<forms::TF_RelatorioExportar *>(w);
        // In a lambda a failed ASSERT leaves only this callback, not the test.
        ASSERT_NE(dialogo, nullptr);
        if (++vistas == 1) {
            QTest::keyClicks(dialogo->caminho, xlsx);
            // Queued, because the click opens the message box with an event loop of its own; this
            // callback has to return before that box can be answered.
            QTimer::singleShot(0, dialogo, [dialogo] { dialogo->B_Localiza->click(); });
        } else {
            QTest::keyClick(dialogo, Qt::Key_Escape);
        }
    });
    EXPECT_EQ(janelas, (QStringList{QStringLiteral("F_RelatorioExportar"),
                                    QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                                    QStringLiteral("F_RelatorioExportar")}));
    // The columns tell which layout was written: rows of layouts 0 and 1 would carry
    // DATA_PRODUCAO.
    const Linhas planilha = le(xlsx);
    EXPECT_TRUE(planilha.nomes.contains(QStringLiteral("PESO_POR_PRODUTO")));
    EXPECT_FALSE(planilha.nomes.contains(QStringLiteral("DATA_PRODUCAO"))) << "the by-period statement's rows";
    EXPECT_GT(planilha.linhas.size(), 0);
    EXPECT_FALSE(form->Q_Relatorio().active());
}
