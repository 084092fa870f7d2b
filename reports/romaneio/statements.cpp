// Statements of the production packing list: the texts come from the resource
// file, the parameter types and the section switching follow what the form
// declares for Q_Relatorio.
#include <romaneio/statements.h>

#include <romaneio/data/query.h>
#include <romaneio/data/u_velor.h>

#include <QFile>
#include <QLocale>

// The resources live in a static library: their initialiser has to be named
// once, or the linker drops it.
static void initPackingListResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(statements);
        return true;
    }();
    (void)done;
}

namespace romaneio::packinglist {

namespace {

QString readStatement(const char *name)
{
    initPackingListResources();
    QFile file(QStringLiteral(":/romaneio/packinglist/sql/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("packing list statement %s missing from the resources", name);
    QString text = QString::fromUtf8(file.readAll());
    // The files end with a line break; the query text does not.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

QString relDataSql()
{
    static const QString text = readStatement("rel_data.sql");
    return text;
}

QString relPeriodoSql()
{
    static const QString text = readStatement("rel_periodo.sql");
    return text;
}

QString pesoSql()
{
    static const QString text = readStatement("peso.sql");
    return text;
}

QString horarioSql()
{
    static const QString text = readStatement("horario.sql");
    return text;
}

QString linhaSql()
{
    static const QString text = readStatement("linha.sql");
    return text;
}

Layout layoutFromIndex(int radioIndex)
{
    switch (radioIndex) {
    case 0:
        return Layout::Analitico;
    case 1:
        return Layout::SinteticoPorData;
    default:
        return Layout::SinteticoPorPeriodo;
    }
}

QString reportTemplateFor(Layout layout)
{
    return layout == Layout::SinteticoPorPeriodo ? relPeriodoSql() : relDataSql();
}

QStringList sectionNames()
{
    return {QStringLiteral("NRO_LOTE"), QStringLiteral("PRODUTO"), QStringLiteral("TABELA"),
            QStringLiteral("GRUPO"),    QStringLiteral("FAMILIA"), QStringLiteral("LINHA"),
            QStringLiteral("LOCAL_PR")};
}

double numericValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (ok)
        return v;
    v = QLocale::c().toDouble(t, &ok);
    return ok ? v : 0;
}

double Filters::produtoValue() const
{
    return numericValue(produto);
}

namespace {

// The filters that the report statement and the box list and label times
// take alike, under the same names and types.
void assignSharedFilterParams(data::Query &query, const Filters &f)
{
    query.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(f.linhaProducao);
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(f.empresa);
    query.paramByName(QStringLiteral("CODIGO_FAMILIA")).setAsFloat(f.familia);
    query.paramByName(QStringLiteral("CODIGO_GRUPO")).setAsFloat(f.grupo);
    query.paramByName(QStringLiteral("ID_TABELA_PCP")).setAsFloat(f.ordem);
    query.paramByName(QStringLiteral("ID_LOCAL_PRODUCAO")).setAsFloat(f.local);
    query.paramByName(QStringLiteral("LISTA_CAIXA")).setAsInteger(f.listaCaixa ? 1 : 0);
}

} // namespace

void assignReportParams(data::Query &query, const Filters &f)
{
    query.paramByName(QStringLiteral("P_NUMERO_LOTE")).setAsFloat(f.lote);
    query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(f.dataInicial);
    query.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(f.dataFinal);
    query.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(f.produto);
    query.paramByName(QStringLiteral("CODIGO_LINHA")).setAsString(f.linha);
    assignSharedFilterParams(query, f);
}

void assignBoxListParams(data::Query &query, const QDateTime &dataProducao, const Filters &f)
{
    query.paramByName(QStringLiteral("DATA_PRODUCAO")).setAsDateTime(dataProducao);
    assignSharedFilterParams(query, f);
}

QStringList sectionsOnFor(const Filters &f)
{
    QStringList on;
    if (f.lote != 0)
        on << QStringLiteral("NRO_LOTE");
    if (f.familia != 0)
        on << QStringLiteral("FAMILIA");
    if (f.grupo != 0)
        on << QStringLiteral("GRUPO");
    // An emptied Linha field switches its section on too: NVL then turns the
    // missing code into "0", which matches every line.
    if (f.linha.trimmed() != QLatin1String("0"))
        on << QStringLiteral("LINHA");
    if (f.produtoValue() != 0)
        on << QStringLiteral("PRODUTO");
    if (f.ordem != 0)
        on << QStringLiteral("TABELA");
    if (f.local != 0)
        on << QStringLiteral("LOCAL_PR");
    return on;
}

void switchReportSections(data::Query &query, const Filters &f)
{
    data::AlternaBlocosSQL(query, sectionNames(), false);
    const QStringList on = sectionsOnFor(f);
    for (const QString &name : on)
        data::AlternaBlocosSQL(query, QStringList{name}, true);
}

void prepareReport(data::Query &query, Layout layout, const Filters &filters)
{
    query.close();
    query.setSqlText(reportTemplateFor(layout));
    assignReportParams(query, filters);
    query.beforeOpen = [filters](data::Query &q) { switchReportSections(q, filters); };
}

} // namespace romaneio::packinglist
