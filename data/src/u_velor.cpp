/*
 * Runs small lookups against one database alias and switches marked blocks of a query's SQL on and
 * off. A lookup creates its own Query, takes its text from the matching statement function and
 * reads the result before the Query goes out of scope. Reading the session parameters also deletes
 * them, so a repeated call does not return the same rows. Only the logo lookup catches exceptions;
 * elsewhere they reach the caller.
 */
#include "romaneio/data/u_velor.h"

#include "backend.h"
#include "romaneio/data/query.h"

#include <QLocale>
#include <QtEndian>

namespace romaneio::data {

namespace {
const QString kAlias = QStringLiteral("Data_Base");

// Enough of the BMP file and DIB headers to know the bytes are a bitmap a
// decoder can start on.
bool isBmp(const QByteArray &b)
{
    // 26 bytes are the 14-byte file header plus the smallest DIB header of 12, which covers the
    // reads up to the depth at offset 24.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    const auto u32 = [&b](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    const auto u16 = [&b](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    const quint32 pixelOffset = u32(10);
    const quint32 dibSize = u32(14);
    static const quint32 knownSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
    if (std::find(std::begin(knownSizes), std::end(knownSizes), dibSize) == std::end(knownSizes))
        return false;
    // Must come before the longer header's fields are read: a size of 16 or more then guarantees
    // 30 bytes, enough for the depth at offset 28. With a 40-byte header the pixels may start at
    // 54 at the earliest.
    if (quint64(14) + dibSize > quint64(b.size()) || pixelOffset < 14 + dibSize || pixelOffset > quint32(b.size()))
        return false;
    quint16 planes, bpp;
    qint64 width, height;
    if (dibSize == 12) {
        width = u16(18);
        height = u16(20);
        planes = u16(22);
        bpp = u16(24);
    } else {
        // The longer headers store signed sizes, and a negative height means rows run from the top
        // down, which is why the final test refuses only a zero height.
        width = qFromLittleEndian<qint32>(b.constData() + 18);
        height = qFromLittleEndian<qint32>(b.constData() + 22);
        planes = u16(26);
        bpp = u16(28);
    }
    static const quint16 depths[] = {1, 2, 4, 8, 16, 24, 32};
    return width > 0 && height != 0 && planes == 1
           && std::find(std::begin(depths), std::end(depths), bpp) != std::end(depths);
}

} // namespace

QString GetNomeEmpresa(double codigoEmpresa)
{
    // Zero and negative codes stand for all companies and are answered without a query.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    Query q(kAlias);
    q.setSqlText(GetNomeEmpresaSql());
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    QString nome = q.fieldByName(QStringLiteral("NOME")).asString();
    // Raises only a to z, so accented letters keep their case: "São" becomes "SãO".
    for (QChar &c : nome) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return nome;
}

// An empty result covers a missing row, a null column, bytes that are not a bitmap and any
// exception; the caller cannot tell them apart.
std::optional<QByteArray> GetLogotipoEmpresa()
{
    try {
        Query q(kAlias);
        q.setSqlText(GetLogotipoEmpresaSql());
        q.open();
        if (q.eof() || q.field(0).isNull())
            return std::nullopt;
        QByteArray bytes = q.field(0).asBytes();
        if (!isBmp(bytes))
            return std::nullopt;
        return bytes;
    } catch (...) {
        // A logo that cannot be had is left out; the report goes on.
        return std::nullopt;
    }
}

QString GetUsuarioBanco()
{
    Query q(kAlias);
    q.setSqlText(GetUsuarioBancoSql());
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &chave, const QString &filtro,
                    const QVariant &valor)
{
    Query q(kAlias);
    q.setSqlText(BuscaValorSql(tabela, campo, chave, filtro));
    QString texto;
    if (!valor.isNull()) {
        // The key is bound as text whatever its type. Floating values go through floatText rather
        // than QVariant's own conversion.
        switch (valor.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            texto = detail::floatText(valor.toDouble());
            break;
        default:
            texto = valor.toString();
        }
    }
    q.paramByName(QStringLiteral("1")).setAsString(texto);
    q.open();
    // An invalid QVariant means that no row matched; otherwise only the first column of the first
    // row counts.
    if (q.eof())
        return QVariant();
    return q.field(0).asVariant();
}

QVariant GetEmpresaAtual()
{
    Query q(kAlias);
    q.setSqlText(GetEmpresaAtualSql());
    q.open();
    return QVariant(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime GetDataHoraServidor()
{
    Query q(kAlias);
    q.setSqlText(GetDataHoraServidorSql());
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

QVariant Iif(const QVariant &condicao, const QVariant &verdadeiro, const QVariant &falso)
{
    return condicao.toBool() ? verdadeiro : falso;
}

// Makes one pass from left to right and never searches the inserted text again, so replacing ":"
// with "::" ends and turns "a:b" into "a::b". An empty search text would match forever at the same
// place, hence the early return.
QString SubstituiTexto(const QString &texto, const QString &antigo, const QString &novo)
{
    if (antigo.isEmpty())
        return texto;
    QString out;
    out.reserve(texto.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = texto.indexOf(antigo, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(texto).mid(from, at - from);
        out += novo;
        from = at + antigo.size();
    }
    out += QStringView(texto).mid(from);
    return out;
}

void AlternaBlocosSQL(Query &query, const QStringList &nomes, bool ligar)
{
    QString text;
    for (const QString &line : query.sql())
        text += line + QStringLiteral("\r\n");

    for (const QString &n : nomes) {
        const QString onStart = QStringLiteral("/*") + n + QStringLiteral("(I)*/");
        const QString onEnd = QStringLiteral("/*") + n + QStringLiteral("(F)*/");
        const QString offStart = QStringLiteral("/*") + n + QStringLiteral("(R)");
        const QString offEnd = n + QStringLiteral("(R)*/");
        const QString &a = ligar ? offStart : onStart;
        const QString &b = ligar ? offEnd : onEnd;
        const QString &c = ligar ? onStart : offStart;
        const QString &dd = ligar ? onEnd : offEnd;
        // Each pass converts the first matching section, whose markers then no longer match, so
        // the search can restart from the beginning and still reach later sections of the same
        // name.
        for (;;) {
            const qsizetype posA = text.indexOf(a);
            const qsizetype posB = text.indexOf(b);
            if (posA < 0 || posB < 0)
                break;
            // An end marker before its start marker has no section to cut;
            // the name is left as it stands rather than looping on it.
            if (posB < posA)
                break;
            const qsizetype endB = posB + b.size();
            QString section = text.mid(posA, endB - posA);
            section = SubstituiTexto(section, a, c);
            section = SubstituiTexto(section, b, dd);
            // Colons are doubled in a section switched off and halved when it comes back: ":p"
            // becomes "::p", then ":p" again.
            section = ligar ? SubstituiTexto(section, QStringLiteral("::"), QStringLiteral(":"))
                            : SubstituiTexto(section, QStringLiteral(":"), QStringLiteral("::"));
            text = text.left(posA) + section + text.mid(endB);
        }
    }

    // Split the way the text was joined: a break after every line.
    QStringList lines;
    qsizetype from = 0;
    const qsizetype n = text.size();
    // "a\r\n\r\nb\r\n" gives "a", "" and "b": blank lines survive and the final break adds no
    // extra line. A lone CR or LF also ends a line.
    while (from < n) {
        qsizetype i = from;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        lines.append(text.mid(from, i - from));
        if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            i += 2;
        else if (i < n)
            i += 1;
        from = i;
    }
    query.setSql(lines);
}

QString LeParametrosSessao()
{
    Query q(kAlias);
    q.setSqlText(LeParametrosSessaoSql());
    q.open();
    QString texto;
    // Both fields are fetched once and read again after each next(), so they have to follow the
    // cursor's current row.
    const Field name = q.fieldByName(QStringLiteral("name"));
    const Field value = q.fieldByName(QStringLiteral("c_value"));
    bool any = false;
    while (!q.eof()) {
        // A row named "*BDE*X" with the value 5 becomes the line "X=5".
        texto += SubstituiTexto(name.asString(), QStringLiteral("*BDE*"), QStringLiteral("")) + QLatin1Char('=')
                 + value.asString() + QStringLiteral("\r\n");
        any = true;
        q.next();
    }
    q.close();
    // The cursor is closed before the same Query takes the delete statement, and the delete is
    // skipped when nothing was read.
    if (any) {
        q.setSqlText(ApagaParametrosSessaoSql());
        q.execSql();
    }
    return texto;
}

QString GetNomeEmpresaSql()
{
    return QStringLiteral("select RAZAO_SOCIAL NOME from VELOR_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
}

QString GetLogotipoEmpresaSql()
{
    return QStringLiteral("SELECT LOGOTIPO FROM VELOR_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = VELOR.PKG_VELOR.GET_EMPRESA");
}

QString GetUsuarioBancoSql()
{
    return QStringLiteral("SELECT USER \"USER\" FROM DUAL");
}

// The placeholder's name "1" must match the one BuscaValor binds. The parentheses keep an OR
// inside filtro from widening the key condition.
QString BuscaValorSql(const QString &tabela, const QString &campo, const QString &chave, const QString &filtro)
{
    QString sql = QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ")
                  + chave + QStringLiteral(" = :1");
    if (!filtro.isEmpty())
        sql += QStringLiteral("\nAND (") + filtro + QLatin1Char(')');
    return sql;
}

QString GetEmpresaAtualSql()
{
    return QStringLiteral("select VELOR.PKG_VELOR.Get_Empresa EMPRESA from dual");
}

// The quotes keep the alias in mixed case; Oracle would fold an unquoted one to upper case.
QString GetDataHoraServidorSql()
{
    return QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL");
}

// Asterisks are ordinary characters in LIKE, so this picks names that begin with "*BDE*". The
// delete statement must keep the same condition.
QString LeParametrosSessaoSql()
{
    return QStringLiteral("select * from velor.velor_session where name like '*BDE*%' order by n_value");
}

QString ApagaParametrosSessaoSql()
{
    return QStringLiteral("delete velor.velor_session where name like '*BDE*%'");
}

// A name has to begin with "*BDE*" for LeParametrosSessao to return it, and ordem sets its place
// in that text.
QString GravaParametroSessaoSql()
{
    return QStringLiteral("insert into velor.velor_session (name, c_value, n_value) values (:name, :valor, :ordem)");
}

} // namespace romaneio::data
