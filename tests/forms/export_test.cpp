// The report export on the test plant: workbooks read back by openpyxl, PDFs
// by pdftotext, the dialog driven with real clicks while its message boxes
// are answered from a timer.
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/forms/guard.h>
#include <romaneio/forms/planilha_relatorio.h>
#include <romaneio/forms/tf_print_form5.h>
#include <romaneio/forms/tf_relatorioexportar.h>
#include <romaneio/report/newfile.h>
#include <romaneio/report/report.h>
#include <romaneio/server/day_count.h>

#include "fixture.h"
#include "modal_windows.h"
#include "qt_printers.h"
#include "screen_fit.h"
#include "workbook_reader.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace romaneio;
using romaneio::test::readWorkbook;
using romaneio::test::sheetRows;

namespace {

const QString kRelatorio = QStringLiteral("Relatório");
const QString kConcluida = QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?");
const QString kSucesso = QStringLiteral("Relatório exportado com sucesso");
const QString kSobrescrever = QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");

// A table of declared types, as a caller's query meets them: a float, an
// integer, a date, a date-time and a text, with a row of NULLs between two
// full rows.
void criaTabela(sqlite3 *db)
{
    const double dia = server::toDayCount(QDate(2026, 3, 2));
    const double momento = server::toDayCount(QDate(2026, 3, 3), QTime(14, 30, 15));
    const QString sql =
        QStringLiteral("CREATE TABLE VELOR.EXPORTA_TESTE (ORDEM INTEGER, PESO NUMBER(12,3), CAIXAS INTEGER, "
                       "DIA DATE, MOMENTO DATE, PRODUTO VARCHAR2(40));"
                       "INSERT INTO VELOR.EXPORTA_TESTE VALUES (1, 1234.5, 42, %1, %2, 'PICANHA MATURADA');"
                       "INSERT INTO VELOR.EXPORTA_TESTE VALUES (2, NULL, NULL, NULL, NULL, NULL);"
                       "INSERT INTO VELOR.EXPORTA_TESTE VALUES (3, -0.125, -7, %2, %1, 'AÇÃO D''AGUA');")
            .arg(dia, 0, 'g', 17)
            .arg(momento, 0, 'g', 17);
    char *erro = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const std::string texto = erro ? erro : "?";
        sqlite3_free(erro);
        throw std::runtime_error(texto);
    }
}

class Export : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        copia = new test::WritableCopy;
        conexao = new server::Connection(copia->connect());
        criaTabela(conexao->get());
    }
    static void TearDownTestSuite()
    {
        delete conexao;
        delete copia;
    }

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        ASSERT_TRUE(dir.isValid());
        database.adopt(data::NativeHandle{data::NativeHandle::Kind::Sqlite, conexao->get()});
        anterior = forms::setExceptionHandler([this](const std::exception &e) { erros << QString::fromUtf8(e.what()); });
        consulta.setSqlText(QStringLiteral("SELECT PESO, CAIXAS, DIA, MOMENTO, PRODUTO FROM VELOR.EXPORTA_TESTE ORDER BY ORDEM"));
        consulta.open();
    }
    void TearDown() override
    {
        consulta.close();
        forms::setExceptionHandler(anterior);
        database.release();
        QLocale::setDefault(QLocale::c());
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Runs body, answering every message box with `resposta` (when it offers
    // it) and recording its text.
    QStringList respondendo(const std::function<void()> &body, QMessageBox::StandardButton resposta = QMessageBox::No)
    {
        return test::whileModals(body, [resposta](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->button(resposta))
                box->button(resposta)->click();
            else
                test::closeWindow(w);
        });
    }

    static QByteArray conteudo(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Only the files the user asked for: no temporary file left beside them.
    QStringList arquivos() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    static test::WritableCopy *copia;
    static server::Connection *conexao;
    data::Database database{QStringLiteral("Data_Base")};
    data::Query consulta;
    QTemporaryDir dir;
    forms::TF_Print_Form5 form;
    QStringList erros;
    forms::ExceptionHandler anterior;
};

test::WritableCopy *Export::copia = nullptr;
server::Connection *Export::conexao = nullptr;

QJsonValue numero(double v)
{
    return QJsonObject{{QStringLiteral("t"), QStringLiteral("n")}, {QStringLiteral("v"), v}};
}
QJsonValue texto(const QString &v)
{
    return QJsonObject{{QStringLiteral("t"), QStringLiteral("s")}, {QStringLiteral("v"), v}};
}
QJsonValue dataCelula(const char *iso, double serial)
{
    return QJsonObject{{QStringLiteral("t"), QStringLiteral("d")},
                       {QStringLiteral("v"), QString::fromLatin1(iso)},
                       {QStringLiteral("serial"), serial}};
}

// A cell compared by kind and value; numbers within a rounding of the writer.
void esperaCelula(const QJsonValue &lida, const QJsonValue &esperada, const QString &onde)
{
    SCOPED_TRACE(onde.toStdString());
    if (esperada.isNull()) {
        EXPECT_TRUE(lida.isNull()) << QJsonDocument(lida.toObject()).toJson().toStdString();
        return;
    }

    const QJsonObject l = lida.toObject(), e = esperada.toObject();
    ASSERT_EQ(l.value(QStringLiteral("t")).toString(), e.value(QStringLiteral("t")).toString());
    if (e.value(QStringLiteral("v")).isDouble()) {
        EXPECT_NEAR(l.value(QStringLiteral("v")).toDouble(), e.value(QStringLiteral("v")).toDouble(), 1e-9);
    } else {
        EXPECT_EQ(l.value(QStringLiteral("v")).toString(), e.value(QStringLiteral("v")).toString());
    }
    if (e.contains(QStringLiteral("serial"))) {
        EXPECT_NEAR(l.value(QStringLiteral("serial")).toDouble(), e.value(QStringLiteral("serial")).toDouble(), 1e-6);
    }
}

void esperaLinhas(const QJsonArray &lidas, const std::vector<std::vector<QJsonValue>> &esperadas)
{
    ASSERT_EQ(lidas.size(), qsizetype(esperadas.size()));
    for (size_t r = 0; r < esperadas.size(); ++r) {
        const QJsonArray linha = lidas.at(qsizetype(r)).toArray();
        ASSERT_EQ(linha.size(), qsizetype(esperadas[r].size())) << "row " << r;
        for (size_t c = 0; c < esperadas[r].size(); ++c)
            esperaCelula(linha.at(qsizetype(c)), esperadas[r][c], QStringLiteral("row %1 column %2").arg(r).arg(c));
    }
}

const std::vector<QJsonValue> kCabecalho{texto(QStringLiteral("PESO")), texto(QStringLiteral("CAIXAS")),
                                         texto(QStringLiteral("DIA")), texto(QStringLiteral("MOMENTO")),
                                         texto(QStringLiteral("PRODUTO"))};

} // namespace

TEST_F(Export, WorkbookCellsAreTypedByTheFieldAndNullsFollowTheirType)
{
    const QString alvo = path("romaneio.xlsx");
    EXPECT_EQ(respondendo([&] { form.exportar_excel2(&consulta, alvo); }), QStringList{kConcluida});
    EXPECT_TRUE(consulta.eof()) << "the export leaves the query after its last record";

    const QJsonObject pasta = readWorkbook(alvo);
    EXPECT_EQ(pasta.value(QStringLiteral("sheets")).toArray(),
              (QJsonArray{kRelatorio, QStringLiteral("Sheet2")}));
    // 2 March 2026 is day 46083 of the spreadsheet; a NULL date is day 0, the
    // zero date-time 30/12/1899, which openpyxl reads as a bare time of day.
    const double seis = 46083;
    esperaLinhas(sheetRows(pasta, kRelatorio),
                 {kCabecalho,
                  {numero(1234.5), numero(42), dataCelula("2026-03-02T00:00:00", seis),
                   dataCelula("2026-03-03T14:30:15", seis + 1 + (14 * 3600 + 30 * 60 + 15) / 86400.0),
                   texto(QStringLiteral("PICANHA MATURADA"))},
                  {numero(0), numero(0), dataCelula("00:00:00", 0), dataCelula("00:00:00", 0), QJsonValue()},
                  {numero(-0.125), numero(-7), dataCelula("2026-03-03T14:30:15", seis + 1 + (14 * 3600 + 30 * 60 + 15) / 86400.0),
                   dataCelula("2026-03-02T00:00:00", seis), texto(QStringLiteral("AÇÃO D'AGUA"))}});
    EXPECT_TRUE(sheetRows(pasta, QStringLiteral("Sheet2")).isEmpty());
    EXPECT_EQ(arquivos(), QStringList{QStringLiteral("romaneio.xlsx")});
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Export, QueryWithoutRowsGivesTheHeaderOnly)
{
    consulta.close();
    consulta.setSqlText(QStringLiteral("SELECT PESO, CAIXAS, DIA, MOMENTO, PRODUTO FROM VELOR.EXPORTA_TESTE WHERE ORDEM < 0"));
    consulta.open();
    const QString alvo = path("vazio.xlsx");
    respondendo([&] { form.exportar_excel2(&consulta, alvo); });
    const QJsonObject pasta = readWorkbook(alvo);
    esperaLinhas(sheetRows(pasta, kRelatorio), {kCabecalho});
}

TEST_F(Export, DialogWritesTheSameWorkbookOnEveryExportAndKeepsTheExtensionTyped)
{
    forms::TF_RelatorioExportar dialogo;
    dialogo.Q_Registro = &consulta;
    dialogo.show();
    ASSERT_EQ(dialogo.cxComboFormaExportar->currentText(), QStringLiteral("Excel"));

    // Typed without an extension: the workbook takes the name as it is.
    const QString alvo = path("semextensao");
    QTest::keyClicks(dialogo.caminho, alvo);
    for (int vez = 1; vez <= 2; ++vez) {
        EXPECT_EQ(respondendo([&] { dialogo.B_Localiza->click(); }), QStringList{kConcluida}) << vez;
        const QJsonObject pasta = readWorkbook(alvo);
        EXPECT_EQ(pasta.value(QStringLiteral("sheets")).toArray(),
                  (QJsonArray{kRelatorio, QStringLiteral("Sheet2")}))
            << "export " << vez;
        EXPECT_EQ(sheetRows(pasta, kRelatorio).size(), 4) << "export " << vez;
    }
    EXPECT_TRUE(dialogo.isVisible()) << "the dialog stays open for another export";
    EXPECT_EQ(arquivos(), QStringList{QStringLiteral("semextensao")});
}

// By keyboard alone, in every language: Enter on a filled path saves (in
// Portuguese "&Salvar" and "&Sair" share Alt+S); on an empty one it moves on.
TEST_F(Export, EnterOnAFilledPathSaves)
{
    forms::TF_RelatorioExportar dialogo;
    dialogo.Q_Registro = &consulta;
    dialogo.show();
    QApplication::setActiveWindow(&dialogo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    dialogo.caminho->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(respondendo([&] { QTest::keyClick(dialogo.caminho, Qt::Key_Return); }).isEmpty())
        << "an empty path moves on";
    EXPECT_NE(QApplication::focusWidget(), dialogo.caminho);
    EXPECT_TRUE(arquivos().isEmpty());

    dialogo.caminho->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(dialogo.caminho, path("teclado.xlsx"));
    EXPECT_EQ(respondendo([&] { QTest::keyClick(dialogo.caminho, Qt::Key_Return); }), QStringList{kConcluida});
    EXPECT_EQ(arquivos(), QStringList{QStringLiteral("teclado.xlsx")});
}

TEST_F(Export, EmptyPathIsRefusedAndSpacesAreAPath)
{
    forms::TF_RelatorioExportar dialogo;
    dialogo.Q_Registro = &consulta;
    dialogo.show();
    EXPECT_EQ(respondendo([&] { dialogo.B_Localiza->click(); }, QMessageBox::Ok),
              QStringList{QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!")});
    EXPECT_EQ(dialogo.focusWidget(), dialogo.caminho);
    EXPECT_TRUE(arquivos().isEmpty());

    // Blanks are a name like any other.
    QDir::setCurrent(dir.path());
    dialogo.caminho->setText(QStringLiteral("  "));
    EXPECT_EQ(respondendo([&] { dialogo.B_Localiza->click(); }), QStringList{kConcluida});
    EXPECT_EQ(arquivos(), QStringList{QStringLiteral("  ")});
}

TEST_F(Export, SaveDialogAppendsXlsxToANameWithoutExtension)
{
    forms::TF_RelatorioExportar dialogo;
    dialogo.show();
    dialogo.SaveDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
    dialogo.SaveDialog1->setDirectory(dir.path());
    respondendo([&] { dialogo.b_arquivo->click(); },
                QMessageBox::NoButton);
    // Cancelled: the path stays empty.
    EXPECT_TRUE(dialogo.caminho->text().isEmpty());

    test::whileModals([&] { dialogo.b_arquivo->click(); }, [&](QWidget *w) {
        auto *arquivo = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(arquivo, nullptr);
        auto *nome = arquivo->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nome, nullptr);
        nome->setText(QStringLiteral("semana"));
        QTest::keyClick(nome, Qt::Key_Return);
    });
    EXPECT_EQ(QDir::fromNativeSeparators(dialogo.caminho->text()), path("semana.xlsx"));
}

TEST_F(Export, PdfGoesToThePathWithPdfAppendedAndAsksBeforeReplacing)
{
    report::Report relatorio;
    relatorio.title().setHeight(12);
    relatorio.title().addLabel(QStringLiteral("Titulo"), QStringLiteral("Romaneio exportado"), 0, 0, 120);

    // The report as the form prints it: to the printer, asking first.
    relatorio.setDeviceType(QStringLiteral("Printer"));
    relatorio.setShowPrintDialog(true);

    forms::TF_RelatorioExportar dialogo;
    dialogo.Q_Registro = &consulta;
    dialogo.ppRelatorio = &relatorio;
    dialogo.show();
    dialogo.cxComboFormaExportar->setCurrentIndex(1);
    dialogo.caminho->setText(path("semana.xlsx"));
    EXPECT_EQ(respondendo([&] { dialogo.B_Localiza->click(); }, QMessageBox::Ok), QStringList{kSucesso});
    const QString pdf = path("semana.xlsx.pdf");
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Romaneio exportado")));
    // The export left the report as it found it: the next print asks for the printer.
    EXPECT_EQ(relatorio.deviceType(), QStringLiteral("Printer"));
    EXPECT_TRUE(relatorio.showPrintDialog());
    EXPECT_TRUE(relatorio.textFileName().isEmpty());

    // No: the file stays as it was, and no success message.
    QFile::remove(pdf);
    QFile marcado(pdf);
    ASSERT_TRUE(marcado.open(QIODevice::WriteOnly));
    marcado.write("anterior");
    marcado.close();
    EXPECT_EQ(respondendo([&] { dialogo.B_Localiza->click(); }, QMessageBox::No), QStringList{kSobrescrever});
    EXPECT_EQ(conteudo(pdf), QByteArray("anterior"));
    // Yes: replaced.
    EXPECT_EQ(respondendo([&] { dialogo.B_Localiza->click(); }, QMessageBox::Yes),
              (QStringList{kSobrescrever, kSucesso}));
    EXPECT_TRUE(conteudo(pdf).startsWith("%PDF"));

    // A text typed into the format box that is no item means PDF too.
    dialogo.cxComboFormaExportar->setEditText(QStringLiteral("Planilha"));
    dialogo.caminho->setText(path("digitado"));
    respondendo([&] { dialogo.B_Localiza->click(); }, QMessageBox::Ok);
    EXPECT_TRUE(QFile::exists(path("digitado.pdf")));
    EXPECT_FALSE(QFile::exists(path("digitado")));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Export, FailedWorkbookKeepsThePreviousFileAndSaysWhy)
{
    const QString alvo = path("romaneio.xlsx");
    QFile anterior(alvo);
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("planilha da semana passada");
    anterior.close();

    // The server fails on the third row, with two rows already written (no
    // ORDER BY: the rows come as they are read, so the first ones arrive).
    consulta.close();
    consulta.setSqlText(QStringLiteral("SELECT ORDEM, TO_DATE(DECODE(ORDEM, 3, 'xx', '01/01/2026'), 'DD/MM/YYYY') DIA "
                                       "FROM VELOR.EXPORTA_TESTE"));
    consulta.open();
    const QStringList mensagens = respondendo([&] { form.exportar_excel2(&consulta, alvo); }, QMessageBox::Ok);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.constFirst().startsWith(QStringLiteral("Erro ao Gerar Arquivo!"))) << mensagens.constFirst().toStdString();
    EXPECT_EQ(conteudo(alvo), QByteArray("planilha da semana passada"));
    EXPECT_EQ(arquivos(), QStringList{QStringLiteral("romaneio.xlsx")}) << "no temporary file is left behind";

    // A folder nobody may write into names the file in its message.
    const QString proibido = QStringLiteral("/proc/romaneio.xlsx");
    consulta.close();
    consulta.setSqlText(QStringLiteral("SELECT PESO FROM VELOR.EXPORTA_TESTE"));
    consulta.open();
    const QStringList recusa = respondendo([&] { form.exportar_excel2(&consulta, proibido); }, QMessageBox::Ok);
    ASSERT_EQ(recusa.size(), 1);
    EXPECT_TRUE(recusa.constFirst().contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(proibido)))
        << recusa.constFirst().toStdString();
    EXPECT_TRUE(erros.isEmpty()) << "the workbook export reports its own errors";
}

namespace {

// The workbook written in a child process whose files may not grow beyond
// `limite` bytes, with SIGXFSZ ignored so that the writes fail as on a full
// disk instead of ending the process. Returns the exception's text (empty
// when the write succeeded) and what the child wrote on stderr.
struct GravacaoLimitada
{
    bool gravou = false;
    QString mensagem;
    QByteArray saidaDeErro;
};

QByteArray leTudo(int fd)
{
    QByteArray lido;
    char bloco[4096];
    for (ssize_t n; (n = ::read(fd, bloco, sizeof bloco)) > 0;)
        lido.append(bloco, int(n));
    ::close(fd);
    return lido;
}

GravacaoLimitada gravaComLimite(data::Query &consulta, const QString &alvo, rlim_t limite)
{
    int mensagem[2], saida[2];
    if (::pipe(mensagem) != 0 || ::pipe(saida) != 0)
        throw std::runtime_error("pipe");
    std::fflush(nullptr);
    const pid_t filho = ::fork();
    if (filho == 0) {
        ::close(mensagem[0]);
        ::close(saida[0]);
        ::dup2(saida[1], STDERR_FILENO);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limite, limite};
        ::setrlimit(RLIMIT_FSIZE, &r);
        int status = 0;
        try {
            forms::GravaPlanilhaRelatorio(consulta, alvo);
        } catch (const std::exception &e) {
            const size_t n = std::strlen(e.what());
            status = ::write(mensagem[1], e.what(), n) == ssize_t(n) ? 1 : 2;
        }
        ::_exit(status);
    }
    ::close(mensagem[1]);
    ::close(saida[1]);
    GravacaoLimitada g;
    g.mensagem = QString::fromUtf8(leTudo(mensagem[0]));
    g.saidaDeErro = leTudo(saida[0]);
    int status = -1;
    ::waitpid(filho, &status, 0);
    g.gravou = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return g;
}

} // namespace

// A workbook that does not fit: the writer keeps each part in a file of its
// own before it zips them, and never checks those writes. The rows of the
// cross join below make a sheet of several hundred KiB that zips to a few
// tens, so the two limits fail at different places: 2 KiB stops the zip
// itself, 160 KiB lets the zip through with its sheet cut short, which only
// reading the package back reveals.
TEST_F(Export, WorkbookThatDoesNotFitKeepsThePreviousFileAndSaysWhichOne)
{
    const QString alvo = path("romaneio.xlsx");
    const QByteArray anterior = "planilha da semana passada";
    const QString linhas = QStringLiteral(
        "SELECT A.PESO, A.CAIXAS, A.DIA, A.MOMENTO, B.PRODUTO FROM VELOR.EXPORTA_TESTE A, VELOR.EXPORTA_TESTE B, "
        "VELOR.EXPORTA_TESTE C, VELOR.EXPORTA_TESTE D, VELOR.EXPORTA_TESTE E, VELOR.EXPORTA_TESTE F, "
        "VELOR.EXPORTA_TESTE G, VELOR.EXPORTA_TESTE H");
    consulta.close();
    consulta.setSqlText(linhas);

    // Without a limit the workbook fits between the two.
    forms::GravaPlanilhaRelatorio(consulta, alvo);
    const qint64 inteiro = QFileInfo(alvo).size();
    ASSERT_GT(inteiro, 2 * 1024);
    ASSERT_LT(inteiro, 160 * 1024);

    const struct
    {
        const char *nome;
        rlim_t limite;
        const char *motivo;
    } casos[] = {
        // Every part is cut to 2 KiB, and the dozen of them still zip to
        // more than that: the writer's own zip write fails and says so.
        {"the zip itself does not fit", 2 * 1024, "a gravação foi interrompida ("},
        {"the zip fits, its sheet was cut", 160 * 1024, "a parte xl/worksheets/sheet1.xml ficou incompleta"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(anterior);
        f.close();
        consulta.close();
        const GravacaoLimitada g = gravaComLimite(consulta, alvo, caso.limite);
        EXPECT_FALSE(g.gravou);
        EXPECT_TRUE(g.mensagem.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1\": ").arg(alvo)))
            << g.mensagem.toStdString();
        EXPECT_TRUE(g.mensagem.contains(QString::fromUtf8(caso.motivo))) << g.mensagem.toStdString();
        EXPECT_TRUE(g.saidaDeErro.isEmpty()) << "the writer's own lines: " << g.saidaDeErro.toStdString();
        EXPECT_EQ(conteudo(alvo), anterior);
        EXPECT_EQ(arquivos(), QStringList{QStringLiteral("romaneio.xlsx")}) << "no temporary file is left behind";
    }
}

// The temporaries of a run that was killed are removed by the next run into
// the same folder, once their process is gone; a live run's one and the
// user's own files stay.
TEST_F(Export, NextWorkbookRemovesTheTemporariesOfKilledRuns)
{
    const pid_t morto = ::fork();
    if (morto == 0)
        ::_exit(0);
    ::waitpid(morto, nullptr, 0);
    const QString abandonado = QStringLiteral(".romaneio-%1-Ab12Cd").arg(morto);
    const QString vivo = QStringLiteral(".romaneio-%1-Ef34Gh").arg(::getppid());
    const QString doUsuario = QStringLiteral(".romaneio-notas");
    for (const QString &nome : {abandonado, vivo, doUsuario}) {
        QFile f(dir.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK");
    }
    forms::GravaPlanilhaRelatorio(consulta, path("romaneio.xlsx"));
    QStringList esperados{doUsuario, vivo, QStringLiteral("romaneio.xlsx")};
    esperados.sort();
    QStringList vistos = arquivos();
    vistos.sort();
    EXPECT_EQ(vistos, esperados);
}

// A name as long as the system allows (255 bytes) still has room for the
// temporary beside it: the temporary's name is short and fixed.
TEST_F(Export, WorkbookTakesTheLongestNameTheFolderAllows)
{
    for (const int tamanho : {250, 255}) {
        SCOPED_TRACE(tamanho);
        const QString nome = QString(tamanho - 5, QLatin1Char('r')) + QStringLiteral(".xlsx");
        forms::GravaPlanilhaRelatorio(consulta, dir.filePath(nome));
        EXPECT_EQ(readWorkbook(dir.filePath(nome)).value(QStringLiteral("sheets")).toArray(),
                  (QJsonArray{kRelatorio, QStringLiteral("Sheet2")}));
        EXPECT_TRUE(QFile::remove(dir.filePath(nome)));
        EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(Export, FailedPdfKeepsThePreviousFile)
{
    report::Report relatorio;
    relatorio.title().setHeight(12);
    relatorio.title().beforePrint = [] { throw std::runtime_error("falha na geração"); };
    const QString alvo = path("romaneio.pdf");
    QFile anterior(alvo);
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("relatório anterior");
    anterior.close();
    EXPECT_THROW(respondendo([&] { form.exportar_pdf(&relatorio, alvo); }, QMessageBox::Yes), std::runtime_error);
    EXPECT_EQ(conteudo(alvo), QByteArray("relatório anterior"));
    EXPECT_EQ(arquivos(), QStringList{QStringLiteral("romaneio.pdf")});
}

// Cancel in the progress of the run: the earlier file stays byte for byte, no
// temporary is left, the user is told, and the report keeps its settings.
TEST_F(Export, CancelledPdfKeepsThePreviousFileAndSaysSo)
{
    struct CancelaNaPrimeira : report::Progress
    {
        bool page(int, int) override { return false; }
    };
    report::Report::setProgressFactory([](report::Report &) { return std::make_unique<CancelaNaPrimeira>(); });
    struct Restaura
    {
        ~Restaura() { report::Report::setProgressFactory({}); }
    } restaura;

    report::Report relatorio;
    relatorio.title().setHeight(12);
    relatorio.title().addLabel(QStringLiteral("Titulo"), QStringLiteral("Romaneio exportado"), 0, 0, 120);
    const QString alvo = path("romaneio.pdf");
    QFile anterior(alvo);
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("relatório anterior");
    anterior.close();

    const QStringList mensagens = respondendo([&] { form.exportar_pdf(&relatorio, alvo); }, QMessageBox::Yes);
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mensagens.at(0), kSobrescrever);
    EXPECT_TRUE(mensagens.at(1).startsWith(QStringLiteral("Exportação cancelada"))) << mensagens.at(1).toStdString();
    EXPECT_TRUE(mensagens.at(1).contains(alvo)) << mensagens.at(1).toStdString();
    EXPECT_EQ(conteudo(alvo), QByteArray("relatório anterior"));
    EXPECT_EQ(arquivos(), QStringList{QStringLiteral("romaneio.pdf")});
    EXPECT_NE(relatorio.deviceType(), QStringLiteral("PDFFile"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Export, OlderExportReadsNumbersAndDatesByTheRegionalSettings)
{
    consulta.close();
    consulta.setSqlText(QStringLiteral(
        "SELECT PESO, PRODUTO, DIA, "
        "DECODE(ORDEM, 1, '1.234,5', 2, '15/03/2026', 'texto livre com mais de vinte letras') TEXTO "
        "FROM VELOR.EXPORTA_TESTE ORDER BY ORDEM"));
    consulta.open();
    const QString alvo = path("antigo.xlsx");
    EXPECT_EQ(respondendo([&] { form.exportar_excel(&consulta, alvo, 0); }, QMessageBox::Ok), QStringList{kSucesso});
    const QJsonObject pasta = readWorkbook(alvo);
    ASSERT_EQ(pasta.value(QStringLiteral("sheets")).toArray().size(), 1);
    const QString folha = pasta.value(QStringLiteral("sheets")).toArray().at(0).toString();
    const double seis = 46083;
    esperaLinhas(sheetRows(pasta, folha),
                 {{texto(QStringLiteral("PESO")), texto(QStringLiteral("PRODUTO")), texto(QStringLiteral("DIA")),
                   texto(QStringLiteral("TEXTO"))},
                  {numero(1234.5), texto(QStringLiteral("PICANHA MATURADA")), dataCelula("2026-03-02T00:00:00", seis),
                   numero(1234.5)},
                  {QJsonValue(), QJsonValue(), QJsonValue(), dataCelula("2026-03-15T00:00:00", seis + 13)},
                  {numero(-0.125), texto(QStringLiteral("AÇÃO D'AGUA")), dataCelula("2026-03-03T14:30:15", seis + 1 + (14 * 3600 + 30 * 60 + 15) / 86400.0),
                   texto(QStringLiteral("texto livre com mais de vinte letras"))}});
    // Widths: a value longer than its column makes it the value's length + 10
    // ("02/03/2026": 20; the later date-time of 19 characters then fits); the
    // rest keep the default. The file stores widths with the writer's
    // padding of under a character.
    const QJsonObject larguras = pasta.value(QStringLiteral("widths")).toObject().value(folha).toObject();
    EXPECT_FALSE(larguras.contains(QStringLiteral("A")));
    EXPECT_NEAR(larguras.value(QStringLiteral("B")).toDouble(), 16 + 10, 0.75);
    EXPECT_NEAR(larguras.value(QStringLiteral("C")).toDouble(), 10 + 10, 0.75);
    EXPECT_NEAR(larguras.value(QStringLiteral("D")).toDouble(), 36 + 10, 0.75);

    // No records: not even a header; and No to the overwrite question keeps
    // the file.
    const QByteArray antes = conteudo(alvo);
    consulta.close();
    consulta.setSqlText(QStringLiteral("SELECT PESO FROM VELOR.EXPORTA_TESTE WHERE ORDEM < 0"));
    consulta.open();
    EXPECT_EQ(respondendo([&] { form.exportar_excel(&consulta, alvo, 0); }, QMessageBox::No), QStringList{kSobrescrever});
    EXPECT_EQ(conteudo(alvo), antes);
    respondendo([&] { form.exportar_excel(&consulta, path("nada.xlsx"), 0); }, QMessageBox::Ok);
    EXPECT_TRUE(sheetRows(readWorkbook(path("nada.xlsx")), QStringLiteral("Sheet1")).isEmpty());

    // More columns than fields is an error for the caller's handler.
    EXPECT_THROW(respondendo([&] { form.exportar_excel(&consulta, path("demais.xlsx"), 5); }, QMessageBox::Ok),
                 std::out_of_range);
    EXPECT_FALSE(QFile::exists(path("demais.xlsx")));
}

TEST_F(Export, WithoutAnyApplicationToOpenTheWorkbookTheUserIsWarned)
{
    // An empty PATH: neither the desktop's opener nor LibreOffice is found.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    const QString alvo = this->path("abrir.xlsx");
    const QStringList mensagens = respondendo([&] { form.exportar_excel2(&consulta, alvo); }, QMessageBox::Yes);
    qputenv("PATH", path);
    EXPECT_EQ(mensagens, (QStringList{kConcluida, QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o "
                                                                 "OpenOffice.\nVerifique se algum destes softwares "
                                                                 "estão instalado!")}));
    EXPECT_TRUE(QFile::exists(alvo)) << "the workbook is saved before it is opened";
}

TEST_F(Export, DialogFitsItsContents)
{
    forms::TF_RelatorioExportar dialogo;
    dialogo.show();
    dialogo.caminho->setText(path("romaneio.xlsx"));
    test::expectFitsItsContents(&dialogo, QStringLiteral("F_RelatorioExportar"));
}

// A new workbook or PDF is created as an editor creates a file: read and
// write for all, less what the user's umask takes away.
TEST_F(Export, NewFilesFollowTheUsersUmask)
{
    report::Report relatorio;
    relatorio.title().setHeight(12);
    relatorio.title().addLabel(QStringLiteral("Titulo"), QStringLiteral("Romaneio exportado"), 0, 0, 120);
    for (const mode_t mascara : {mode_t(027), mode_t(002)}) {
        SCOPED_TRACE(QStringLiteral("umask %1").arg(mascara, 3, 8, QLatin1Char('0')).toStdString());
        const mode_t anterior = ::umask(mascara);
        const QString sufixo = QString::number(mascara, 8);
        const QString planilha = path("planilha") + sufixo + QStringLiteral(".xlsx");
        const QString pdf = path("romaneio") + sufixo + QStringLiteral(".pdf");
        respondendo([&] { form.exportar_excel2(&consulta, planilha); }, QMessageBox::No);
        respondendo([&] { form.exportar_pdf(&relatorio, pdf); }, QMessageBox::Ok);
        ::umask(anterior);
        for (const QString &arquivo : {planilha, pdf}) {
            struct stat st{};
            ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &st), 0) << arquivo.toStdString();
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mascara) << arquivo.toStdString();
        }
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// Into a folder nobody may write into (not even root): the file problem in
// the user's words, with the path, and no text of the system's own language.
TEST_F(Export, AFolderThatCannotBeWrittenIsSaidInTheUsersWords)
{
    const QString motivo = QStringLiteral("não há permissão para gravar nesta pasta.");
    const QString planilha = QStringLiteral("/sys/romaneio.xlsx");
    const QStringList mensagens = respondendo([&] { form.exportar_excel2(&consulta, planilha); }, QMessageBox::Ok);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.constFirst().endsWith(
        QStringLiteral("\nNão foi possível gravar o arquivo \"%1\": ").arg(planilha) + motivo))
        << mensagens.constFirst().toStdString();

    report::Report relatorio;
    relatorio.title().setHeight(12);
    const QString pdf = QStringLiteral("/sys/romaneio.pdf");
    try {
        respondendo([&] { form.exportar_pdf(&relatorio, pdf); }, QMessageBox::Ok);
        ADD_FAILURE() << "the PDF export did not fail";
    } catch (const report::FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não foi possível gravar o arquivo \"%1\": ").arg(pdf) + motivo);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}
