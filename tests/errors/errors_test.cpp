// The application exception handler on the test plant: the server words the
// message, the technical text can be copied, online-accounting failures list
// their inconsistencies and always reset the server's state, and nothing
// escapes the handler.
#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/errors/tf_erro.h>
#include <romaneio/errors/tf_processarcontabilizacaoinconsistencia.h>
#include <romaneio/forms/guard.h>
#include <romaneio/forms/tf_print_form5.h>
#include <romaneio/report/report.h>

#include "fixture.h"
#include "test_backend.h"
#include "modal_windows.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace romaneio;
using errors::TF_Erro;
using errors::TF_ProcessarContabilizacaoInconsistencia;

namespace {

using test::closeWindow;
using test::pdfText;
using test::whileModals;

// A report form whose view button runs a statement on the server.
class FailingForm : public forms::TF_Print_Form5
{
public:
    // Set by the test before the click and run as it stands, so a test picks the database error it
    // wants by picking the SQL.
    QString statement;
    void B_VisualizaClick(QObject *sender) override
    {
        // The base handler runs first, then the statement. Nothing is caught here, so a failing
        // statement leaves the click handler as an exception and the form's own guarding has to
        // bring it to the installed exception handler.
        forms::TF_Print_Form5::B_VisualizaClick(sender);
        data::Query q;
        q.setSqlText(statement);
        q.execSql();
    }
};

// Each test gets its own copy of the plant, its own connection and its own TF_Erro, installed as
// the exception handler. Whatever a test records or redefines on the server therefore ends with
// that test.
class ErrorHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The footer counts are formatted by the default locale: with Brazilian Portuguese, 1234
        // reads "1.234". The expected texts depend on this being set before any list is built.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        connection = std::make_unique<test::HostConnection>(copy.folder());
        // The queries in these tests name no connection, so the database has to adopt the handle
        // before the first of them runs.
        database.adopt(connection->handle());
        erro = std::make_unique<TF_Erro>();
        // The lambda captures the fixture and dereferences erro at each failure, so it may stay
        // installed only while erro exists. The handler it displaces is kept for TearDown.
        previous = forms::setExceptionHandler([this](const std::exception &e) { erro->Translate(nullptr, e); });
    }
    void TearDown() override
    {
        // The order matters: the old handler goes back first, because the installed one uses erro.
        // The dialog is then destroyed while the database is still attached, and the handle is
        // given up last, before the connection member closes.
        forms::setExceptionHandler(previous);
        erro.reset();
        database.release();
    }

    // Returns the first column of the first row, or an invalid QVariant when the query yields no
    // row. Errors are not caught, so a bad statement fails the test.
    QVariant value(const QString &sql)
    {
        data::Query q;
        q.setSqlText(sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }
    int inconsistencyRows()
    {
        // A count yields one row even for an empty table, so 0 here means that nothing is
        // recorded, not that the query found no answer.
        return value(QStringLiteral("select count(*) from VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO")).toInt();
    }
    // What the server says for a raw message.
    QString serverWords(const QString &raw)
    {
        // Asks the same server function that the handler's sentence is compared with. The message
        // is bound as a parameter, so quotes inside it, as in ORA-01400 texts, need no escaping.
        data::Query q;
        q.setSqlText(QStringLiteral("select velor.pkg_erro.mensagem_erro(:1) m from dual"));
        q.paramByName(QStringLiteral("1")).setAsString(raw);
        q.open();
        return q.field(0).asString();
    }
    // The embedded server's handle, where a test changes a server function.
    sqlite3 *embedded() const { return static_cast<sqlite3 *>(connection->handle().handle); }
    // Replaces the server's wording function on this connection.
    void replaceMensagemErro(void (*fn)(sqlite3_context *, int, sqlite3_value **))
    {
        // Registering the same name, argument count and encoding replaces the function for this
        // connection alone. A failed ASSERT returns from this helper only: the test is marked as
        // failed, but the calling body runs on.
        ASSERT_EQ(sqlite3_create_function(embedded(), "VELOR__PKG_ERRO__MENSAGEM_ERRO", 1, SQLITE_UTF8, nullptr,
                                          fn, nullptr, nullptr),
                  SQLITE_OK);
    }
    // A statement that fails the way the online accounting does, after
    // leaving `n` inconsistencies for the server to record.
    static QString failingAccounting(int n)
    {
        // The count is written into the call: failingAccounting(3) gives "BEGIN
        // VELOR_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(3); END;".
        return QStringLiteral("BEGIN VELOR_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(%1); END;").arg(n);
    }
    void runHandler(const QString &statement)
    {
        // A failure inside the guard goes to the installed handler and does not reach the caller.
        // Tests that need the exception itself, or the state before the handler has reset it, call
        // execSql directly instead.
        forms::runGuarded([&] {
            data::Query q;
            q.setSqlText(statement);
            q.execSql();
        });
    }

    // Members are destroyed in reverse order: the database before the connection it adopted, and
    // the connection before the folder copy its files live in. Keep this order when adding
    // members.
    test::WritableCopy copy;
    std::unique_ptr<test::HostConnection> connection;
    data::Database database{QStringLiteral("Data_Base")};
    std::unique_ptr<TF_Erro> erro;
    forms::ExceptionHandler previous;
};

} // namespace

TEST_F(ErrorHandlerTest, DatabaseErrorInAFormHandlerShowsTheServersSentence)
{
    FailingForm form;
    form.statement = QStringLiteral("select * from VELOR_PCP.TABELA_INEXISTENTE");
    form.show();

    QString shown;
    // The click returns only after the dialog has closed, so the callback reads the memo while it
    // is on screen and then closes it. The returned list names each modal window that opened,
    // which also catches a second, unexpected one.
    const QStringList modals = whileModals([&] { QTest::mouseClick(form.B_Visualiza, Qt::LeftButton); },
                                           [&](QWidget *w) {
                                               shown = erro->Memo1->toPlainText();
                                               closeWindow(w);
                                           });

    ASSERT_EQ(modals, QStringList{QStringLiteral("F_Erro")});
    EXPECT_TRUE(erro->sMensagemTecnica.contains(QStringLiteral("ORA-00942"))) << erro->sMensagemTecnica.toStdString();
    EXPECT_FALSE(shown.isEmpty());
    // The shown text must be the server's answer for exactly the stored technical text. The next
    // check rules out a server that merely echoes its input, which would satisfy this one by
    // itself.
    EXPECT_EQ(shown, serverWords(erro->sMensagemTecnica));
    EXPECT_NE(shown, erro->sMensagemTecnica);
    // The buttons work again after the error.
    EXPECT_FALSE(form.actionRunning());
}

TEST_F(ErrorHandlerTest, CopyPutsFiveLinesWithTheMemosOwnLineBreaks)
{
    if (test::backend() == test::Backend::Odbc)
        GTEST_SKIP() << "changes a server function on the embedded server's own handle";
    // A lambda without captures converts to the plain function pointer SQLite expects. The answer
    // holds a bare line feed, so the test can see it turned into CR LF on the clipboard.
    replaceMensagemErro([](sqlite3_context *ctx, int, sqlite3_value **) {
        sqlite3_result_text(ctx, "Primeira linha.\nSegunda linha.", -1, SQLITE_TRANSIENT);
    });
    // Emptied first, so that the text found afterwards can only come from this copy.
    QApplication::clipboard()->clear();
    whileModals([&] { runHandler(QStringLiteral("select * from VELOR.NAO_EXISTE")); },
                [&](QWidget *w) {
                    erro->Copiarinformaestcnicas1->trigger();
                    closeWindow(w);
                });

    const QString crlf = QStringLiteral("\r\n");
    // The five parts are heading, memo, blank line, heading and technical text, each ended by CR
    // LF. The memo part has a break of its own here, so the clipboard holds six physical lines.
    const QString expected = QStringLiteral("****** Mensagem Exibida ******") + crlf
                             + QStringLiteral("Primeira linha.") + crlf + QStringLiteral("Segunda linha.") + crlf + crlf
                             + QStringLiteral("****** Mensagem Técnica ******") + crlf + erro->sMensagemTecnica + crlf;
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_EQ(erro->Memo1->document()->blockCount(), 2);
}

TEST_F(ErrorHandlerTest, NullAnswerGivesAnEmptyMemoAndTheRawMessageLast)
{
    if (test::backend() == test::Backend::Odbc)
        GTEST_SKIP() << "changes a server function on the embedded server's own handle";
    replaceMensagemErro([](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_null(ctx); });
    // Not a database error but a plain runtime_error handed straight to Translate: the server is
    // still asked for the wording, and its null answer must not be replaced by the raw text in the
    // memo.
    const std::runtime_error raw("ORA-01400: cannot insert NULL into (\"VELOR\".\"X\".\"Y\")");

    whileModals([&] { erro->Translate(nullptr, raw); },
                [&](QWidget *w) {
                    erro->Copiarinformaestcnicas1->trigger();
                    closeWindow(w);
                });

    EXPECT_TRUE(erro->Memo1->toPlainText().isEmpty());
    // With an empty memo the split gives heading, empty, empty, heading, raw message, and one more
    // empty piece after the final CR LF. Hence six pieces, with the memo at index 1 and the raw
    // message at index 4.
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);  // five lines, each ended
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[4], QString::fromUtf8(raw.what()));
}

TEST_F(ErrorHandlerTest, EnterAndTheOkButtonCloseTheDialog)
{
    const std::runtime_error raw("ORA-00001: unique constraint (VELOR.PK) violated");
    // The same dialog object is shown twice, so this also checks that it can be reused after
    // closing. The callback calls no closing helper: the key or the button has to end the dialog
    // by itself.
    for (const bool byKey : {true, false}) {
        const QStringList modals = whileModals([&] { erro->Translate(nullptr, raw); },
                                               [&](QWidget *) {
                                                   if (byKey)
                                                       QTest::keyClick(erro->Memo1, Qt::Key_Return);
                                                   else
                                                       QTest::mouseClick(erro->SpeedButton1, Qt::LeftButton);
                                               });
        EXPECT_EQ(modals.size(), 1);
        EXPECT_FALSE(erro->isVisible());
    }
}

TEST_F(ErrorHandlerTest, MarkerInLowerCaseTakesTheGeneralBranch)
{
    // The marker for accounting failures is matched with regard to case. In lower case it is
    // ordinary text, so the message goes to the general dialog. The accented word also checks that
    // what() is read as UTF-8.
    const std::runtime_error raw("falha ctb_online na contabilização");
    const QStringList modals = whileModals([&] { erro->Translate(nullptr, raw); }, closeWindow);
    EXPECT_EQ(modals, QStringList{QStringLiteral("F_Erro")});
    EXPECT_EQ(erro->sMensagemTecnica, QString::fromUtf8(raw.what()));
}

TEST_F(ErrorHandlerTest, AccountingFailureListsTheRecordedRowsThenResets)
{
    // Both texts are filled in beforehand, so the last two checks can tell "left alone" from "set
    // to something empty".
    erro->Memo1->setPlainText(QStringLiteral("anterior"));
    erro->sMensagemTecnica = QStringLiteral("anterior");
    // No row count can be -1, so a callback that never ran shows up as a failure rather than as an
    // empty list.
    int rowsShown = -1;
    QString footer;
    QStringList headings;
    QString caption;
    const QStringList modals = whileModals([&] { runHandler(failingAccounting(3)); },
                                           [&](QWidget *w) {
                                               auto *list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
                                               ASSERT_NE(list, nullptr);
                                               rowsShown = list->cxGrid1->model()->rowCount();
                                               footer = list->footerCount->text();
                                               caption = list->windowTitle();
                                               for (int c = 0; c < list->cxGrid1->model()->columnCount(); ++c)
                                                   headings << list->cxGrid1->model()->headerData(c, Qt::Horizontal).toString();
                                               // Escape goes to the grid, not to the window, so the
                                               // list has to close even when the focus is among its
                                               // rows.
                                               QTest::keyClick(list->cxGrid1, Qt::Key_Escape);
                                           });

    EXPECT_EQ(modals, QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(rowsShown, 3);
    EXPECT_EQ(footer, QStringLiteral("Total:3"));
    EXPECT_EQ(caption, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                                     QStringLiteral("Espécie"), QStringLiteral("Documento"),
                                     QStringLiteral("Descrição")}));
    // The rows exist only for as long as the list needs them: three were shown, and none is left
    // once the handler returns.
    EXPECT_EQ(inconsistencyRows(), 0);
    // The server's pending state was reset: recording again writes nothing.
    runHandler(QStringLiteral("BEGIN VELOR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
    EXPECT_EQ(inconsistencyRows(), 0);
    // The error dialog was not shown and kept the last general error.
    EXPECT_EQ(erro->Memo1->toPlainText(), QStringLiteral("anterior"));
    // The accounting branch must leave the technical text alone too, because the copy command
    // would otherwise pair an old sentence with a new error.
    EXPECT_EQ(erro->sMensagemTecnica, QStringLiteral("anterior"));
}

TEST_F(ErrorHandlerTest, AccountingFailureWithoutRowsShowsNothingAndResets)
{
    // The accounting call still fails here, only without inconsistencies to list. The handler must
    // then stay silent: no empty list, and no general dialog in its place.
    const QStringList modals = whileModals([&] { runHandler(failingAccounting(0)); }, closeWindow);
    EXPECT_TRUE(modals.isEmpty()) << modals.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(inconsistencyRows(), 0);
}

TEST_F(ErrorHandlerTest, FailureWhileTheListIsBuiltStillResets)
{
    if (test::backend() == test::Backend::Odbc)
        GTEST_SKIP() << "changes a server function on the embedded server's own handle";
    // The list's query fails: its SUBSTR is broken on this connection.
    ASSERT_EQ(sqlite3_create_function(
                  embedded(), "SUBSTR", 3, SQLITE_UTF8, nullptr,
                  [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_error(ctx, "ORA-00904: SUBSTR", -1); },
                  nullptr, nullptr),
              SQLITE_OK);
    // Two inconsistencies are pending, so the handler does go on to build the list and meets the
    // broken function there. Only the three-argument SUBSTR is replaced, which leaves the
    // statements that reset the state working.
    const QStringList modals = whileModals([&] { runHandler(failingAccounting(2)); }, closeWindow);

    // The failure is reported once, as a plain message, and the state is reset.
    EXPECT_EQ(modals, QStringList{QStringLiteral("F_Erro_plain")});
    EXPECT_EQ(inconsistencyRows(), 0);
    // An empty table alone would not prove the reset, since pending inconsistencies could still be
    // written later. Asking the server to record again, and finding no rows, shows that they were
    // dropped as well.
    runHandler(QStringLiteral("BEGIN VELOR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
    EXPECT_EQ(inconsistencyRows(), 0);
}

TEST_F(ErrorHandlerTest, LongDescriptionIsCutInTheGridAndPrintedWhole)
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("inconsistencias.pdf"));
    // The text starts at 35 characters and grows by 32 at a time: nine rounds give 323, and the
    // ending adds 18, making 341. The end marker thus lies well beyond the 250 characters the grid
    // shows.
    QString description = QStringLiteral("Conta contábil sem centro de custo.");
    while (description.size() < 300)
        description += QStringLiteral(" Lançamento pendente de revisão.");
    description += QStringLiteral("\n\nFIM-DO-HISTORICO");
    ASSERT_GT(description.size(), 250);

    QString cell;
    whileModals(
        [&] {
            // The description goes inside a quoted SQL literal without escaping, which works
            // because it contains no apostrophe. Keep it so when changing the text.
            runHandler(QStringLiteral("BEGIN VELOR_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE(1, '%1'); END;")
                           .arg(description));
        },
        [&](QWidget *w) {
            auto *list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w);
            ASSERT_NE(list, nullptr);
            // Column 5 is the last of the six, the description.
            cell = list->cxGrid1->model()->index(0, 5).data().toString();
            // The dialog is switched off and the printer pointed at a file before the click;
            // otherwise printing would wait for a print dialog or go to a real printer.
            list->Relatorio->setShowPrintDialog(false);
            list->Relatorio->printer().setOutputFormat(QPrinter::PdfFormat);
            list->Relatorio->printer().setOutputFileName(pdf);
            QTest::mouseClick(list->B_Imprime, Qt::LeftButton);
            list->reject();
        });

    EXPECT_EQ(cell, description.left(250));
    const QString text = pdfText(pdf);
    // A debugging aid that does not affect the result. QFile::copy does not overwrite, so an
    // earlier copy has to be removed to get a new one.
    if (qEnvironmentVariableIsSet("ROMANEIO_DEBUG_PDF")) QFile::copy(pdf, QStringLiteral("/tmp/incons.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    // The marker can only be in the PDF if the report prints the full description instead of the
    // shortened text of the grid cell.
    EXPECT_TRUE(text.contains(QStringLiteral("FIM-DO-HISTORICO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Velor - Sistemas Corporativos - RB")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pag.: 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Emissão:")));
}

// A PDF that cannot be written (a folder nobody may write into, not even
// root) is a file problem: said as one, in the user's words, with the path,
// over the form the export ran from; never sent to the server to be worded
// as a database error.
TEST_F(ErrorHandlerTest, AFileThatCannotBeWrittenIsSaidAsAFileProblemOverItsForm)
{
    forms::TF_Print_Form5 form;
    form.show();
    // The message is expected to have this form as its parent, so the form must really be the
    // active window before the export fails.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    report::Report relatorio;
    relatorio.title().setHeight(12);
    const QString alvo = QStringLiteral("/sys/romaneio.pdf");
    QString texto;
    QWidget *sobre = nullptr;
    const QStringList modals = whileModals([&] { forms::runGuarded([&] { form.exportar_pdf(&relatorio, alvo); }); },
                                           [&](QWidget *w) {
                                               // The text and parent are taken while the box is
                                               // open. Only the parent's address is kept, and it is
                                               // compared with the form, which outlives the box.
                                               if (auto *box = qobject_cast<QMessageBox *>(w)) {
                                                   texto = box->text();
                                                   sobre = box->parentWidget();
                                               }
                                               closeWindow(w);
                                           });
    EXPECT_EQ(modals, QStringList{QStringLiteral("F_Erro_plain")});
    EXPECT_EQ(texto, QStringLiteral("Não foi possível gravar o arquivo \"/sys/romaneio.pdf\": não há permissão para "
                                    "gravar nesta pasta."));
    EXPECT_EQ(sobre, &form);
    EXPECT_FALSE(QFile::exists(alvo));
}

TEST_F(ErrorHandlerTest, SilentAbortShowsNothing)
{
    const QStringList modals = whileModals(
        [&] {
            // Both ways in are tried: an abort raised under the guard, and a SilentAbort handed
            // directly to Translate. Neither may open a window.
            forms::runGuarded([] { forms::abortSilently(); });
            erro->Translate(nullptr, forms::SilentAbort());
        },
        closeWindow);
    EXPECT_TRUE(modals.isEmpty());
}

TEST_F(ErrorHandlerTest, FailingTranslationShowsTheRawMessageOnce)
{
    if (test::backend() == test::Backend::Odbc)
        GTEST_SKIP() << "changes a server function on the embedded server's own handle";
    // Here the wording call itself fails while the handler is busy with another error. The user
    // must see the first message, the one about NAO_EXISTE, and not the ORA-04063 raised on the
    // way.
    replaceMensagemErro([](sqlite3_context *ctx, int, sqlite3_value **) {
        sqlite3_result_error(ctx, "ORA-04063: package body \"VELOR.PKG_ERRO\" has errors", -1);
    });
    QString plainText;
    const QStringList modals = whileModals([&] { runHandler(QStringLiteral("select * from VELOR.NAO_EXISTE")); },
                                           [&](QWidget *w) {
                                               if (auto *box = qobject_cast<QMessageBox *>(w))
                                                   plainText = box->text();
                                               closeWindow(w);
                                           });
    EXPECT_EQ(modals, QStringList{QStringLiteral("F_Erro_plain")});
    EXPECT_TRUE(plainText.contains(QStringLiteral("NAO_EXISTE"))) << plainText.toStdString();

    // With the connection gone the same holds, and the handler still works after.
    database.release();
    // The database has no connection now, so there is no server to ask and the raw text is shown
    // plainly. TearDown releases the database a second time, which release therefore has to
    // accept.
    const QStringList lost = whileModals([&] { erro->Translate(nullptr, std::runtime_error("conexão perdida")); },
                                         closeWindow);
    EXPECT_EQ(lost, QStringList{QStringLiteral("F_Erro_plain")});
}

TEST_F(ErrorHandlerTest, LostConnectionShowsItsMessageAndLeavesTheFormUsable)
{
    // The reverse of the other skips: this test runs on the ODBC backend only.
    if (test::backend() != test::Backend::Odbc)
        GTEST_SKIP() << "an embedded connection cannot be lost under its user";
    connection->cutUnder(database);
    FailingForm form;
    form.statement = QStringLiteral("select 1 from dual");
    form.show();
    // The second round shows that the first failure left neither the form's buttons nor the
    // handler stuck.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString shown;
        const QStringList modals = whileModals([&] { QTest::mouseClick(form.B_Visualiza, Qt::LeftButton); },
                                               [&](QWidget *w) {
                                                   // If some other window opened, shown stays empty and
                                                   // the comparison below fails, along with the list of
                                                   // window names.
                                                   if (w == erro.get())
                                                       shown = erro->Memo1->toPlainText();
                                                   closeWindow(w);
                                               });
        // The server cannot word it: the handler does, once, in the dialog,
        // and keeps the driver's text for the technical copy.
        EXPECT_EQ(modals, QStringList{QStringLiteral("F_Erro")}) << attempt;
        EXPECT_EQ(shown, QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."));
        EXPECT_TRUE(erro->sMensagemTecnica.startsWith(QStringLiteral("The connection to the database was lost")))
            << erro->sMensagemTecnica.toStdString();
        EXPECT_FALSE(form.actionRunning()) << "the buttons work again after the error";
    }
}

TEST_F(ErrorHandlerTest, ListHeaderNamesTheCompanyAndThePeriod)
{
    value(QStringLiteral("select 1 from dual"));  // connection ready
    {
        data::Query q;
        // Company 0 stands for no single company, which the list's header renders as "<Todas>".
        q.setSqlText(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(0); END;"));
        q.execSql();
    }
    // 1234 recorded rows, counted with the locale's thousands separator.
    {
        data::Query q;
        q.setSqlText(failingAccounting(1234));
        // Executed outside the guard on purpose: the handler would reset the server's state, and
        // the 1234 pending inconsistencies have to survive for the next statement to record them.
        EXPECT_THROW(q.execSql(), data::DatabaseError);
        q.setSqlText(QStringLiteral("BEGIN VELOR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
        q.execSql();
    }
    // The list is never shown, so its header texts and its footer count must be ready once the
    // constructor has finished.
    TF_ProcessarContabilizacaoInconsistencia list;
    EXPECT_EQ(list.sEmpresaContabil, QStringLiteral("<Todas>"));
    // Today's date is taken from the server, not from the local clock, since the two may differ.
    // Only the start of the period is checked.
    const QString today = data::GetDataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(list.sPeriodoContabil.startsWith(today + QStringLiteral(" a "))) << list.sPeriodoContabil.toStdString();
    EXPECT_EQ(list.footerCount->text(), QStringLiteral("Total:1.234"));
}
