/*
 * Builds the SQL texts and name-lookup descriptions behind the packing-list form's code fields,
 * and checks a company code against the database. The statement functions return text for the
 * lookup dialog or for a query the caller opens; the NameLookup functions name a table, the column
 * to read and the key column to search by. empresaRecusada is the one function here that runs a
 * query, using empresaPermitida. In the filters of grupo and produto, a code of 0 stands for no
 * restriction.
 */
#include <romaneio/form/lookup_statements.h>

#include <romaneio/data/query.h>

#include <QCoreApplication>

namespace romaneio::packinglist::lookups {

namespace {
// Plain digits without group separators whatever the user's locale, so the result is a valid SQL
// number.
QString number(qint64 v)
{
    return QString::number(v);
}
// The column titles of these statements, as the lookup dialog shows them in
// the user's language; the statements keep the names, on which the dialog
// composes its search.
[[maybe_unused]] const char *const kColumnTitles[] = {
    QT_TRANSLATE_NOOP("romaneio::lookup::Coluna", "Código"),
    QT_TRANSLATE_NOOP("romaneio::lookup::Coluna", "Razão Social"),
    QT_TRANSLATE_NOOP("romaneio::lookup::Coluna", "Lote"),
    QT_TRANSLATE_NOOP("romaneio::lookup::Coluna", "Descrição"),
    QT_TRANSLATE_NOOP("romaneio::lookup::Coluna", "Nome"),
    QT_TRANSLATE_NOOP("romaneio::lookup::Coluna", "Número"),
};
// 5 March 2024 becomes TO_DATE('05/03/2024', 'DD/MM/YYYY'); the two format strings must keep
// describing the same layout.
QString dateLiteral(const QDate &d)
{
    return QStringLiteral("TO_DATE('%1', 'DD/MM/YYYY')").arg(d.toString(QStringLiteral("dd/MM/yyyy")));
}
} // namespace

QString empresa()
{
    return QStringLiteral("SELECT E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Razão Social\"\n"
                          "  FROM VELOR_FIS.EMPRESA E\n"
                          " WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM VELOR.EMPRESAS_PERMITIDAS)");
}

QString lote()
{
    return QStringLiteral("SELECT /*PRG #7852*/ numero_lote \"Lote\", descricao \"Descrição\"\n"
                          "  FROM velor_pcp.parametro_lote");
}

QString familia()
{
    return QStringLiteral("SELECT /*PRG #7852*/ codigo_familia \"Código\", nome \"Nome\"\n"
                          "  FROM VELOR_MAT.FAMILIA\n"
                          " ORDER BY nome");
}

// With family 7 the condition reads codigo_familia = 7. With 0, DECODE yields the column itself,
// so each row that has a family passes; a null family passes in neither case, as null never equals
// null.
QString grupo(qint64 familia)
{
    return QStringLiteral("SELECT /*PRG #7852*/ DISTINCT codigo_grupo \"Código\", Nome \"Nome\"\n"
                          "  FROM VELOR_MAT.Grupo\n"
                          " WHERE codigo_familia = decode(%1, 0, codigo_familia, %1)\n"
                          " ORDER BY nome")
        .arg(number(familia));
}

QString linha()
{
    return QStringLiteral("SELECT /*PRG #7852*/ codigo_linha \"Código\", descricao \"Descrição\"\n"
                          "  FROM velor_ven.linha\n"
                          " ORDER BY descricao");
}

// The last filter takes the line's SEQUENCIAL_LINHA, not the line code the user types; the form
// fetches it through sequencialLinha(). The inner join leaves out products whose material is not
// found.
QString produto(qint64 familia, qint64 grupo, qint64 sequencialLinha)
{
    return QStringLiteral("SELECT /*PRG #7852*/ p.codigo_produto \"Código\", p.descricao \"Descrição\"\n"
                          "  FROM velor_ven.produto p, velor_mat.material m\n"
                          " WHERE p.codigo_material = m.codigo_material\n"
                          "   AND m.codigo_familia = DECODE(%1, 0, m.codigo_familia, %1)\n"
                          "   AND m.codigo_grupo = DECODE(%2, 0, m.codigo_grupo, %2)\n"
                          "   AND p.sequencial_linha = DECODE(%3, 0, p.sequencial_linha, %3)")
        .arg(number(familia), number(grupo), number(sequencialLinha));
}

// BETWEEN includes both end dates. The parentheses keep the OR in one piece should another
// condition be added with AND.
QString ordemProducao(const QDate &dataInicial, const QDate &dataFinal)
{
    return QStringLiteral("SELECT /*PRG #7852*/ T.ID_TABELA_PCP \"Número\", T.DESCRICAO \"Descrição\"\n"
                          "  FROM VELOR_PCP.TABELA_PCP T\n"
                          " WHERE (T.data_programacao IS NULL\n"
                          "        OR T.data_programacao BETWEEN %1 AND %2)")
        .arg(dateLiteral(dataInicial), dateLiteral(dataFinal));
}

QString localProducao()
{
    return QStringLiteral("SELECT /*PRG #7852*/ L.ID_LOCAL_PRODUCAO \"Código\", L.Descricao \"Descrição\"\n"
                          "  FROM velor_pcp.Local_Producao L");
}

// A null parameter reads as 0. The caller binds codigo_empresa and reads the column by its alias,
// so both names are shared with UsaProducaoPorLocal.
QString producaoPorLocal()
{
    return QStringLiteral("SELECT /*PRG #7852*/ nvl(p.producao_por_local,0)producao_por_local\n"
                          "  FROM velor_pcp.parametros p\n"
                          " WHERE p.codigo_empresa = :codigo_empresa");
}

// The values are the table, the column to read and the key column, in that order, here and in the
// functions below.
NameLookup nomeEmpresa()
{
    return {QStringLiteral("VELOR_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA")};
}

NameLookup nomeLote()
{
    return {QStringLiteral("VELOR_PCP.PARAMETRO_LOTE"), QStringLiteral("DESCRICAO"), QStringLiteral("NUMERO_LOTE")};
}

NameLookup nomeFamilia()
{
    return {QStringLiteral("VELOR_MAT.FAMILIA"), QStringLiteral("Nome"), QStringLiteral("codigo_familia")};
}

NameLookup nomeGrupo()
{
    return {QStringLiteral("VELOR_MAT.GRUPO"), QStringLiteral("Nome"), QStringLiteral("codigo_grupo")};
}

NameLookup nomeLinha()
{
    return {QStringLiteral("VELOR_VEN.LINHA"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_LINHA")};
}

NameLookup nomeProduto()
{
    return {QStringLiteral("VELOR_VEN.PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO")};
}

NameLookup nomeOrdemProducao()
{
    return {QStringLiteral("VELOR_PCP.TABELA_PCP"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_TABELA_PCP")};
}

NameLookup nomeLocalProducao()
{
    return {QStringLiteral("velor_pcp.Local_Producao"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_LOCAL_PRODUCAO")};
}

// Same table and key as nomeLinha, but it reads the number that produto() filters by.
NameLookup sequencialLinha()
{
    return {QStringLiteral("VELOR_VEN.LINHA"), QStringLiteral("SEQUENCIAL_LINHA"), QStringLiteral("CODIGO_LINHA")};
}

// An unknown company gives no row, while a known one gives a row whose PERMITIDA is 0 when it is
// not allowed; empresaRecusada tells its two messages apart by this.
QString empresaPermitida()
{
    return QStringLiteral("SELECT E.CODIGO_EMPRESA, (SELECT COUNT(*) FROM VELOR.EMPRESAS_PERMITIDAS P "
                          "WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA) PERMITIDA "
                          "FROM VELOR_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :codigo_empresa");
}

// Returns the reason for refusing the company, or an empty string when it is accepted. A code of 0
// or less is accepted without a query.
QString empresaRecusada(double codigo)
{
    if (codigo <= 0)
        return QString();
    data::Query q;
    q.setSqlText(empresaPermitida());
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigo);
    q.open();
    // Through an integer, because QString::number on a double would write 1000000 as "1e+06".
    const QString texto = QString::number(qlonglong(codigo));
    if (q.eof())
        return QCoreApplication::translate("romaneio::packinglist::TF_RomaneioProducaoLinha",
                                           "A empresa %1 não existe.")
            .arg(texto);
    if (q.fieldByName(QStringLiteral("PERMITIDA")).asInteger() == 0)
        return QCoreApplication::translate("romaneio::packinglist::TF_RomaneioProducaoLinha",
                                           "A empresa %1 não está entre as empresas permitidas ao usuário.")
            .arg(texto);
    return QString();
}

} // namespace romaneio::packinglist::lookups
