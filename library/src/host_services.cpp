#include "host_services.h"

#include "abi_error.h"
#include "library.h"

#include <romaneio/plugin.h>

#include <romaneio/data/database.h>
#include <romaneio/data/query.h>
#include <romaneio/forms/tf_print_form5.h>
#include <romaneio/server/demo_data.h>
#include <romaneio/server/embedded_server.h>
#ifdef ROMANEIO_HAVE_PACKINGLIST
#include <romaneio/tf_romaneioproducaolinha.h>
#endif

#include <QAtomicInt>
#include <QToolButton>

#include <sqlite3.h>

namespace romaneio::library {

namespace {

// A connection of the data layer lent the host's handle for one operation,
// under an alias of its own; the handle is released, never closed.
class LentConnection
{
public:
    explicit LentConnection(const data::NativeHandle &handle)
        : m_alias(QStringLiteral("RomaneioHost_%1").arg(s_next.fetchAndAddRelaxed(1))), m_db(m_alias)
    {
        m_db.setDriver(handle.kind == data::NativeHandle::Kind::Odbc ? QStringLiteral("odbc")
                                                                     : QStringLiteral("sqlite"));
        m_db.adopt(handle);
    }
    ~LentConnection()
    {
        m_db.closeDataSets();
        m_db.release();
    }
    QString alias() const { return m_alias; }

private:
    static QAtomicInt s_next;
    QString m_alias;
    data::Database m_db;
};

QAtomicInt LentConnection::s_next = 1;

} // namespace

void *connectEmbedded(const QString &dir, const QString &user, const QString &password)
{
    return server::open(dir, server::Login{user, password});
}

void disconnectEmbedded(void *sqliteHandle)
{
    server::close(static_cast<sqlite3 *>(sqliteHandle));
}

void createDemoDatabase(const QString &dir, unsigned seed, int size, const QString &user, const QString &password,
                        const QString &rolePassword)
{
    if (user.isEmpty() || password.isEmpty() || rolePassword.isEmpty())
        throw AbiError(ROMANEIO_BAD_ARGUMENT,
                       QStringLiteral("O usuário, a senha e a senha do papel do banco de demonstração são obrigatórios."));
    server::DemoOptions options;
    options.seed = seed;
    if (size > 0)
        options.boxesPerDay = size;
    server::createDatabase(dir, server::generatePlant(options), server::Credentials{user, password, rolePassword});
}

void storeSessionParameter(const data::NativeHandle &handle, const QString &name, const QVariant &value, int order)
{
    LentConnection connection(handle);
    data::Query q(connection.alias());
    q.setSqlText(QStringLiteral("insert into velor.velor_session (name, c_value, n_value) values (:name, :valor, :ordem)"));
    q.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + name);
    if (value.isNull()) {
        q.paramByName(QStringLiteral("valor")).setDataType(data::FieldType::String);
        q.paramByName(QStringLiteral("valor")).clear();
    } else {
        q.paramByName(QStringLiteral("valor")).setAsString(value.toString());
    }
    q.paramByName(QStringLiteral("ordem")).setAsInteger(order);
    q.execSql();
}

void setCompany(const data::NativeHandle &handle, double code)
{
    LentConnection connection(handle);
    data::Query q(connection.alias());
    q.setSqlText(QStringLiteral("BEGIN VELOR.PKG_VELOR.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(code);
    q.execSql();
}

QString exitCaption()
{
    // The caption as a report form shows it, translated by the form itself.
    forms::TF_Print_Form5 form(Library::instance().applicationWindow());
    return form.B_Sair->text();
}

void runReportPdf(const RomaneioReportRequest &request)
{
#ifdef ROMANEIO_HAVE_PACKINGLIST
#error the headless run needs the interface of the packing-list form
#else
    Q_UNUSED(request)
    throw AbiError(ROMANEIO_BAD_STATE,
                   QStringLiteral("O formulário do romaneio de produção não faz parte desta compilação."));
#endif
}

} // namespace romaneio::library
