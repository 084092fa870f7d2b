#pragma once
// What the lookup tests share: the test plant's connection for a whole suite,
// the errors that reach the exception handler, the statements of small lists,
// real keys and clicks, and the run of a test's steps inside a dialog's own
// modal loop. Modal windows are answered by the drivers of modal_windows.h
// alone, so that a change in how they wait reaches every test at once.

#include "lookup_test_db.h"
#include "modal_windows.h"

#include "romaneio/forms/guard.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace lookuptest {

// Six rows with the cases of the search rules: accents, a quote, a null, two
// rows sharing a word, one in small letters; not in the order of their names.
inline const QString Produtos = QStringLiteral(
    "SELECT 1 \"Código\", 'PICANHA MATURADA' \"Descrição\" FROM DUAL UNION ALL "
    "SELECT 2, 'D''AGUA MINERAL' FROM DUAL UNION ALL "
    "SELECT 3, 'PICANHA' FROM DUAL UNION ALL "
    "SELECT 4, 'AÇÃO DE GRAÇAS' FROM DUAL UNION ALL "
    "SELECT 5, NULL FROM DUAL UNION ALL "
    "SELECT 6, 'costela' FROM DUAL");

// The digits 0 to 9 as column N: joined with itself it makes long lists that
// the server builds as they are read.
inline const QString Digitos = QStringLiteral(
    "(SELECT 0 N FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL "
    "UNION ALL SELECT 3 FROM DUAL UNION ALL SELECT 4 FROM DUAL UNION ALL SELECT 5 FROM DUAL "
    "UNION ALL SELECT 6 FROM DUAL UNION ALL SELECT 7 FROM DUAL UNION ALL SELECT 8 FROM DUAL "
    "UNION ALL SELECT 9 FROM DUAL)");

// A child the dialog's form names; a missing one fails the test rather than
// crash it.
template <typename T>
T *filho(QObject *pai, const char *nome)
{
    T *w = pai->findChild<T *>(QLatin1String(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// Key presses for any text, accented letters included.
inline void digita(QWidget *w, const QString &texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types texto over whatever the box held.
inline void substitui(QLineEdit *w, const QString &texto)
{
    w->selectAll();
    QTest::keyClick(w, Qt::Key_Delete);
    digita(w, texto);
}

// A click on a column's title, where a user clicks it.
inline void clicaTitulo(QTableView *grade, int coluna)
{
    QHeaderView *h = grade->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(coluna) + 4, h->height() / 2));
}

// Runs abre, which shows dlg modal, and acoes once inside dlg's own loop. A
// dialog still open after acoes, and any other window that acoes leaves
// open, is closed, so that a failing test cannot hang. Steps that never ran
// fail the test: their checks would otherwise pass unseen. Empty acoes are
// for a dialog that confirms itself as it shows.
template <typename Abre>
auto dentro(QDialog *dlg, const std::function<void()> &acoes, Abre abre) -> decltype(abre())
{
    decltype(abre()) resultado{};
    bool feito = false;
    romaneio::test::whileModals([&] { resultado = abre(); },
                                [&](QWidget *w) {
                                    if (w == dlg && !feito) {
                                        feito = true;
                                        if (acoes)
                                            acoes();
                                    }
                                    if (w->isVisible())
                                        romaneio::test::closeWindow(w);
                                });
    if (acoes && !feito)
        ADD_FAILURE() << "the dialog closed before its steps ran";
    return resultado;
}

// A TEST_P table's rows are named by their nome, which says what each row
// shows, rather than by their index.
template <typename Caso>
std::string nomeDaLinha(const ::testing::TestParamInfo<Caso> &info)
{
    return info.param.nome;
}

// A suite on the test plant: one connection for all its tests, and every
// error that reaches the exception handler kept in erros, where the dialogs'
// actions send what they cannot do.
class TesteDePesquisa : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { base = abreBase(); }
    static void TearDownTestSuite() { base.reset(); }

    void SetUp() override
    {
        ASSERT_NE(base, nullptr);
        anterior = romaneio::forms::setExceptionHandler(
            [this](const std::exception &e) { erros << QString::fromUtf8(e.what()); });
    }
    void TearDown() override { romaneio::forms::setExceptionHandler(anterior); }

    ::testing::AssertionResult semErros() const
    {
        if (erros.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << erros.join(QLatin1Char('\n')).toStdString();
    }

    QStringList erros;

private:
    inline static std::unique_ptr<Base> base;
    romaneio::forms::ExceptionHandler anterior;
};

} // namespace lookuptest
