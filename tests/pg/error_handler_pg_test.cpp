// The error handler meeting a connection that a real server lost: it words
// the loss itself, in the screen's dialog, and sends nothing more to the
// server (the statement trace is the witness).
#include "pg_cluster.h"

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"
#include "romaneio/errors/tf_erro.h"
#include "modal_windows.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using namespace romaneio;

TEST(PgErrorHandler, ALostConnectionIsWordedByTheHandlerWithNoStatementSentAfterIt)
{
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.jsonl"));
    qputenv("ROMANEIO_SQL_TRACE", trace.toUtf8());
    data::Database database(QStringLiteral("Data_Base"), QStringLiteral("odbc"));
    database.openWith(test::PgCluster::instance().connect());
    qint64 pid = 0;
    {
        data::Query q;
        q.setSqlText(QStringLiteral("SELECT pg_backend_pid()"));
        q.open();
        pid = q.field(0).asInteger();
    }
    test::PgAdmin().kill(pid);

    std::optional<data::DatabaseError> lost;
    try {
        data::Query q;
        q.setSqlText(QStringLiteral("SELECT 1"));
        q.open();
    } catch (const data::DatabaseError &e) {
        lost = e;
    }
    ASSERT_TRUE(lost);
    errors::TF_Erro erro;
    QString shown, title;
    const QStringList modals = test::whileModals([&] { erro.Translate(nullptr, *lost); },
                                                 [&](QWidget *w) {
                                                     if (w == &erro)
                                                         shown = erro.Memo1->toPlainText();
                                                     test::closeWindow(w);
                                                 });
    qunsetenv("ROMANEIO_SQL_TRACE");
    EXPECT_EQ(modals, QStringList{QStringLiteral("F_Erro")});
    EXPECT_EQ(shown, QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."));
    std::cout << "    the box says: " << shown.toStdString() << '\n';
    EXPECT_EQ(erro.sMensagemTecnica, lost->message()) << "the technical text is the driver's, to copy";

    // Two statements reached the server: the one that read the session's
    // process and the one that met the loss. The handler sent none.
    QFile f(trace);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = f.readAll().trimmed().split('\n');
    ASSERT_EQ(records.size(), 2) << f.fileName().toStdString();
    EXPECT_TRUE(records.back().contains("SELECT 1")) << records.back().toStdString();
    EXPECT_FALSE(records.back().contains("mensagem_erro"));
}
