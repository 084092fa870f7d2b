// The multi-selection lookup on a 100,000-row list: how long the dialog takes
// to open, and how long ticking one row, selecting all, inverting and
// clearing take. The ticks live beside the rows read, so none of these runs
// the statement again; selecting all reads the rest of the rows first, once.
//
//   bench_lookup_selection [rows: 100000 or 1000000]

#include "bench_plant.h"

#include <romaneio/data/database.h>
#include <romaneio/lookup/tf_pesquisaglobal5report.h>
#include <romaneio/server/embedded_server.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

using namespace romaneio;

namespace {

QString linhas(int potencia)
{
    const QString digitos = QStringLiteral(
        "(SELECT 0 N FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL "
        "UNION ALL SELECT 3 FROM DUAL UNION ALL SELECT 4 FROM DUAL UNION ALL SELECT 5 FROM DUAL "
        "UNION ALL SELECT 6 FROM DUAL UNION ALL SELECT 7 FROM DUAL UNION ALL SELECT 8 FROM DUAL "
        "UNION ALL SELECT 9 FROM DUAL)");
    QString codigo = QStringLiteral("D0.N"), de = digitos + QStringLiteral(" D0");
    for (int i = 1; i < potencia; ++i) {
        codigo = QStringLiteral("D%1.N * %2 + ").arg(i).arg(qint64(std::pow(10, i))) + codigo;
        de += QStringLiteral(", ") + digitos + QStringLiteral(" D%1").arg(i);
    }
    // In parentheses: || and + share one level in Oracle, left to right, so
    // 'PRODUTO ' || a * 10 + b would add a number to a text (ORA-01722).
    return QStringLiteral("SELECT 0 SEL, ") + codigo + QStringLiteral(" \"Código\", 'PRODUTO ' || (") + codigo
           + QStringLiteral(") \"Descrição\" FROM ") + de;
}

double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    const int potencia = rows >= 1000000 ? 6 : 5;

    bench::PlantOptions o;
    o.days = 1;
    o.boxesPerDay = 20;
    o.companies = 1;
    const data::ConnectionSettings login = bench::preparePlant(o);
    server::Connection conexao = server::connect(login.serverName, {login.userName, login.password});
    server::setRole(conexao.get(), QStringLiteral("VELOR_USER"), login.rolePassword);
    data::Database base(QStringLiteral("Data_Base"));
    base.adopt(data::NativeHandle{data::NativeHandle::Kind::Sqlite, conexao.get()});

    lookup::TF_PesquisaGlobal5Report dlg;
    dlg.parametrosPesquisa.Sql = linhas(potencia);
    dlg.parametrosPesquisa.utilizaMultiplasSelecao = true;
    QElapsedTimer t;
    double abrir = 0, marcar = 0, todos = 0, inverter = 0, limpar = 0;
    int marcados = 0;
    QTimer::singleShot(0, &dlg, [&] {
        QTimer::singleShot(0, &dlg, [&] {
            abrir = ms(t);
            auto *grade = dlg.findChild<QTableView *>(QStringLiteral("cxGrid1"));
            grade->model()->setData(grade->model()->index(3, 0), Qt::Checked, Qt::CheckStateRole);
            marcar = ms(t);
            dlg.findChild<QToolButton *>(QStringLiteral("b_SelecionarTodos"))->click();
            QCoreApplication::processEvents();
            todos = ms(t);
            dlg.findChild<QToolButton *>(QStringLiteral("b_InverterSelecao"))->click();
            QCoreApplication::processEvents();
            inverter = ms(t);
            dlg.findChild<QToolButton *>(QStringLiteral("b_DesmarcarTodos"))->click();
            QCoreApplication::processEvents();
            limpar = ms(t);
            dlg.findChild<QToolButton *>(QStringLiteral("b_InverterSelecao"))->click();
            for (int r = 0; r < dlg.linhasLidas(); ++r)
                marcados += dlg.marcado(r);
            dlg.reject();
        });
    });
    t.start();
    dlg.Open();
    base.release();
    if (abrir == 0) {
        // The dialog never showed: its statement failed, and Open swallows
        // that. Nothing was measured.
        std::fprintf(stderr, "bench_lookup_selection: the lookup did not open; nothing was measured\n");
        return 1;
    }
    std::printf("rows %d (all read by select all: %d ticked after clear + invert)\n", rows, marcados);
    std::printf("open and first search  %8.1f ms\n", abrir);
    std::printf("tick one row           %8.3f ms\n", marcar);
    std::printf("select all (reads all) %8.1f ms\n", todos);
    std::printf("invert                 %8.1f ms\n", inverter);
    std::printf("clear all              %8.1f ms\n", limpar);
    return marcados == rows ? 0 : 1;
}
