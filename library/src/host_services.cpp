#include "host_services.h"

#include "abi_error.h"
#include "lent_connection.h"
#include "library.h"
#include "window_recorder.h"

#include <romaneio/plugin.h>

#include <romaneio/data/connection_module.h>
#include <romaneio/data/database.h>
#include <romaneio/data/settings.h>
#include <romaneio/data/odbc.h>
#include <romaneio/data/query.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/server/demo_data.h>
#include <romaneio/server/embedded_server.h>
#include <romaneio/form/tf_romaneioproducaolinha.h>
#include <romaneio/form/lookup_statements.h>

#include <QAtomicInt>

#include <algorithm>
#include <utility>

#include <sqlite3.h>

namespace romaneio::library {

namespace {

// A connection opened for a host is ready as a plant's session is before the
// host sees it: the application role (its password from the deployment's
// settings) and the national-language settings. On Oracle nothing of the
// schemas is reachable before that.
void enableSession(const data::NativeHandle &handle)
{
    const QString rolePassword = data::readConnectionSettings().rolePassword;
    LentConnection connection(handle);
    data::enableApplicationSession(connection.alias(), rolePassword);
}

} // namespace

void *connectEmbedded(const QString &dir, const QString &user, const QString &password)
{
    sqlite3 *db = server::open(dir, server::Login{user, password});
    try {
        enableSession(data::NativeHandle{data::NativeHandle::Kind::Sqlite, db});
    } catch (...) {
        server::close(db);
        throw;
    }
    return db;
}

void disconnectEmbedded(void *sqliteHandle)
{
    server::close(static_cast<sqlite3 *>(sqliteHandle));
}

void *connectOdbc(const QString &connection, const QString &user, const QString &password)
{
    void *handle =
        Library::instance().keepHostConnection(std::make_unique<data::OdbcConnection>(connection, user, password));
    try {
        enableSession(data::NativeHandle{data::NativeHandle::Kind::Odbc, handle});
    } catch (...) {
        Library::instance().dropHostConnection(handle);
        throw;
    }
    return handle;
}

void *connectEmbeddedOdbc(const QString &dir, const QString &driver, const QString &user, const QString &password)
{
    return connectOdbc(data::embeddedOdbcConnectionString(dir, driver), user, password);
}

void disconnectOdbc(void *odbcHandle)
{
    if (!Library::instance().dropHostConnection(odbcHandle))
        throw AbiError(ROMANEIO_BAD_ARGUMENT,
                       QStringLiteral("Só uma conexão aberta por RomaneioConnectOdbc pode ser fechada aqui."));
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
    q.setSqlText(data::GravaParametroSessaoSql());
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

void beginTransaction(const data::NativeHandle &handle)
{
    LentConnection connection(handle);
    connection.database().startTransaction();
}

void endTransaction(const data::NativeHandle &handle, bool commit)
{
    LentConnection connection(handle);
    if (commit)
        connection.database().commit();
    else
        connection.database().rollback();
}

void setCompany(const data::NativeHandle &handle, double code)
{
    LentConnection connection(handle);
    data::Query q(connection.alias());
    q.setSqlText(data::setEmpresaSql());
    q.paramByName(QStringLiteral("empresa")).setAsFloat(code);
    q.execSql();
}

namespace {

[[noreturn]] void badRequest(const QString &message)
{
    throw AbiError(ROMANEIO_BAD_ARGUMENT, message);
}

QDate requestDate(const char *text, const char *what)
{
    const QDate date = QDate::fromString(QString::fromUtf8(text ? text : ""), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        badRequest(QStringLiteral("%1: informe uma data no formato DD/MM/AAAA.").arg(QLatin1String(what)));
    return date;
}

// Any modal window (a validation's message, the error dialog) during the
// headless run would wait for a user who is not there: it is closed at once
// and its text becomes the run's error.
class UnattendedModals
{
public:
    UnattendedModals(WindowRecorder &recorder) : m_recorder(recorder), m_wasOn(recorder.autoCloseModal())
    {
        m_recorder.takeShown();
        m_recorder.setAutoCloseModal(true);
    }
    ~UnattendedModals() { m_recorder.setAutoCloseModal(m_wasOn); }
    void check()
    {
        for (const QString &line : m_recorder.takeShown()) {
            if (line.startsWith(QLatin1String("modal|")))
                throw AbiError(ROMANEIO_ERROR, line.section(QLatin1Char('|'), 2));
        }
    }

private:
    WindowRecorder &m_recorder;
    bool m_wasOn;
};

// The company a headless run covers must be one the user could pick on the
// screen, whose lookup lists only the permitted ones: a code that names no
// company, or one outside the user's, is refused before anything is printed
// (the report would carry its name over rows the user may not see, or none).
void checkCompany(double empresa)
{
    const QString recusa = packinglist::lookups::empresaRecusada(empresa);
    if (!recusa.isEmpty())
        badRequest(recusa);
}

} // namespace

void runReport(const RomaneioReportRequest &request, ReportOutput kind)
{
    const QString layoutName = QString::fromUtf8(request.layout ? request.layout : "");
    // The layouts by the names a host asks for them.
    const std::pair<const char *, packinglist::Layout> names[] = {
        {"analitico", packinglist::Layout::Analitico},
        {"data", packinglist::Layout::SinteticoPorData},
        {"periodo", packinglist::Layout::SinteticoPorPeriodo}};
    const auto named = std::find_if(std::begin(names), std::end(names),
                                    [&](const auto &n) { return layoutName == QLatin1String(n.first); });
    if (named == std::end(names))
        badRequest(QStringLiteral("Layout desconhecido \"%1\": use analitico, data ou periodo.").arg(layoutName));
    const packinglist::Layout layout = named->second;
    const QDate from = requestDate(request.dateFrom, "Data inicial");
    const QDate to = requestDate(request.dateTo, "Data final");
    const QString output = QString::fromUtf8(request.outputPdf ? request.outputPdf : "");
    if (output.isEmpty())
        badRequest(QStringLiteral("Informe o arquivo PDF de saída."));
    double produto = 0;
    if (request.produto && *request.produto) {
        bool ok = false;
        produto = QString::fromUtf8(request.produto).toDouble(&ok);
        if (!ok)
            badRequest(QStringLiteral("Produto: informe um código numérico."));
    }
    if (request.familia == 0 && request.grupo != 0)
        badRequest(QStringLiteral("É necessário informar a família!"));

    Library &library = Library::instance();
    library.ensureStarted();
    checkCompany(request.empresa >= 0 ? request.empresa : data::GetEmpresaAtual().toDouble());
    UnattendedModals modals(library.recorder());

    // The form as a user meets it, minus the screen: its show handler fills
    // the defaults, then each field is typed and left, so its exit check
    // runs and its name label shows what the report's header prints.
    using CodeField = packinglist::TF_RomaneioProducaoLinha::CodeField;
    packinglist::TF_RomaneioProducaoLinha form(library.applicationWindow());
    form.FormShow(&form);
    modals.check();
    if (request.empresa >= 0)
        form.informaCodigo(CodeField::Empresa, request.empresa);
    // A date the field cannot hold would be moved to its nearest limit by
    // the field, and the report would cover other days than those asked for.
    const std::pair<QDate, QDate> aceitas = form.datasAceitas();
    const auto checkDate = [&aceitas](const QDate &date, const char *what, const char *text) {
        if (date < aceitas.first || date > aceitas.second)
            badRequest(QStringLiteral("%1: a data %2 está fora do intervalo aceito (%3 a %4).")
                           .arg(QLatin1String(what), QString::fromUtf8(text),
                                aceitas.first.toString(QStringLiteral("dd/MM/yyyy")),
                                aceitas.second.toString(QStringLiteral("dd/MM/yyyy"))));
    };
    checkDate(from, "Data inicial", request.dateFrom);
    checkDate(to, "Data final", request.dateTo);
    form.setPeriodo(from, to);
    if (request.linhaProducao >= 0 && !form.selecionaLinhaProducao(request.linhaProducao))
        badRequest(QStringLiteral("A linha de produção %1 não existe para a empresa %2.")
                       .arg(request.linhaProducao)
                       .arg(form.filterValues().empresa));
    // Filters left at "all" keep the form's own proposal untouched.
    const auto type = [&form](CodeField field, double value) {
        if (value != 0)
            form.informaCodigo(field, value);
    };
    type(CodeField::Lote, request.lote);
    type(CodeField::Familia, request.familia);
    type(CodeField::Grupo, request.grupo);
    if (request.linha && *request.linha)
        form.informaCodigo(CodeField::Linha, QString::fromUtf8(request.linha));
    type(CodeField::Produto, produto);
    type(CodeField::OrdemProducao, request.ordem);
    if (request.local != 0 && !form.mostraLocalProducao())
        badRequest(
            QStringLiteral("A empresa %1 não trabalha por local de produção.").arg(form.filterValues().empresa));
    type(CodeField::LocalProducao, request.local);
    form.setListaCaixa(request.semEstornadas == 0);
    form.setLayout(layout);
    modals.check();

    if (kind == ReportOutput::Workbook)
        form.ExportaPlanilha(output);
    else
        form.ImprimeEmArquivo(output);
    modals.check();
}

} // namespace romaneio::library
