/*
 * Builds and edits the text of the lookup statements as lists of lines. MontaSQLPesquisa lays down
 * the frame with its two marker lines; TrocaFiltro and TrocaOrdem then find the markers again and
 * replace just their own region, so searches and sorts can follow each other in any order.
 * MontaWhere and Predicado produce the filter line. OrdenaTextoPorColuna uses no markers and finds
 * the clauses by their keywords.
 */
#include "romaneio/lookup/lookup_sql.h"

namespace romaneio::lookup {

QStringList MontaSQLPesquisa(const QString &sql, FormaPesquisa forma, const QString &ordemInicial)
{
    QStringList linhas;
    if (forma == FormaPesquisa::ComAlias) {
        linhas << QStringLiteral("SELECT T.*  FROM (") << sql << QStringLiteral(") T ")
               << MarcadorWhere << MarcadorOrderBy;
        return linhas;
    }
    linhas << QStringLiteral("SELECT * FROM (") << sql << QStringLiteral(")") << MarcadorWhere
           << MarcadorOrderBy;
    const QString ordem = ordemInicial.trimmed();
    // Placed right after the sort marker, so the first title click replaces this order too.
    if (!ordem.isEmpty())
        linhas << QStringLiteral("ORDER BY ") + nomeEntreAspas(ordem);
    return linhas;
}

int posicaoMarcador(const QStringList &linhas, const QString &marcador)
{
    // Runs from the end because the caller's statement comes before the markers and may hold the
    // same text.
    for (int i = linhas.size() - 1; i >= 0; --i) {
        if (linhas.at(i).contains(marcador, Qt::CaseSensitive))
            return i;
    }
    return 0;
}

QString nomeEntreAspas(const QString &coluna)
{
    QString nome = coluna;
    nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

QString valorLiteral(const QString &texto)
{
    QString valor = texto.trimmed();
    for (QChar &c : valor) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line
            || cat == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    valor.replace(QLatin1Char('\''), QStringLiteral("''"));
    return valor;
}

QString Predicado(const QString &operador, const QString &valor)
{
    const QString v = valorLiteral(valor);
    // With the value abc the three names give LIKE '%abc%', LIKE 'abc%' and LIKE '%abc'; an
    // operator such as >= gives >= 'abc'.
    if (operador == PredContendo)
        return QStringLiteral("LIKE '%") + v + QStringLiteral("%' ");
    if (operador == PredIniciado)
        return QStringLiteral("LIKE '") + v + QStringLiteral("%' ");
    if (operador == PredFinalizado)
        return QStringLiteral("LIKE '%") + v + QStringLiteral("' ");
    return operador + QStringLiteral(" '") + v + QStringLiteral("' ");
}

QString MontaWhere(const QString &coluna, const QString &operador, const QString &texto,
                   ModoCaixa modo)
{
    QString expressao;
    QString valor;
    switch (modo) {
    case ModoCaixa::Maiusculas:
        // The server's Upper works over all of Unicode; the value must be
        // turned the same way, or "ação" would never match "AÇÃO".
        expressao = QStringLiteral("Upper(") + nomeEntreAspas(coluna) + QLatin1Char(')');
        valor = texto.toUpper();
        break;
    case ModoCaixa::Minusculas:
        expressao = QStringLiteral("Lower(") + nomeEntreAspas(coluna) + QLatin1Char(')');
        valor = texto.toLower();
        break;
    case ModoCaixa::Identico:
        expressao = nomeEntreAspas(coluna);
        valor = texto;
        break;
    }
    // Column NOME, "Contendo", the text ana and Maiusculas give WHERE Upper("NOME") LIKE '%ANA%'.
    return QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + Predicado(operador, valor);
}

void TrocaFiltro(QStringList &linhas, const QString &linhaWhere)
{
    const int w = posicaoMarcador(linhas, MarcadorWhere);
    const int o = posicaoMarcador(linhas, MarcadorOrderBy);
    if (o > w)
        linhas.erase(linhas.begin() + w, linhas.begin() + o);
    linhas.insert(qMin(w, int(linhas.size())), MarcadorWhere);
    linhas.insert(w + 1, linhaWhere);
}

QString LinhaOrderBy(const QString &campo)
{
    return QStringLiteral("ORDER BY ") + nomeEntreAspas(campo);
}

void TrocaOrdem(QStringList &linhas, const QString &linhaOrderBy)
{
    const int o = posicaoMarcador(linhas, MarcadorOrderBy);
    if (o < linhas.size())
        linhas.erase(linhas.begin() + o, linhas.end());
    linhas << MarcadorOrderBy << linhaOrderBy;
}

namespace {

// Delphi's Copy: a count below 1 gives an empty text.
QString trecho(const QString &s, int inicio, int quantidade)
{
    if (quantidade <= 0 || inicio >= s.size())
        return QString();
    return s.mid(inicio, quantidade);
}

} // namespace

QString OrdenaTextoPorColuna(const QStringList &linhas, const QString &campo)
{
    QString s;
    for (const QString &linha : linhas)
        s += linha + QStringLiteral("\r\n");

    const QString minusculo = s.toLower();
    const int w = minusculo.indexOf(QStringLiteral("where")) + 1;     // counted from 1, 0 = none
    const int o = minusculo.indexOf(QStringLiteral("order by")) + 1;

    // The filter starts after "where" and its blank (6 characters), the sort
    // after "order by" and its blank (9); both end before the final line break.
    const int fimTexto = s.size() - 2;
    QString cabeca = s;
    QString filtro;
    QString ordem;
    if (w > 0 && o == 0) {
        // For "select a from t where x=1" w is 17, so the filter starts at position 22 and takes 3
        // characters, "x=1"; cabeca keeps the 16 characters before "where".
        filtro = trecho(s, w - 1 + 6, fimTexto - (w - 1 + 6));
        cabeca = s.left(w - 1);
    } else if (w == 0 && o > 0) {
        ordem = trecho(s, o - 1 + 9, fimTexto - (o - 1 + 9));
        cabeca = s.left(o - 1);
    } else if (w > 0 && o > 0) {
        filtro = trecho(s, w - 1 + 6, (o - 1) - (w - 1 + 6));
        ordem = trecho(s, o - 1 + 9, fimTexto - (o - 1 + 9));
        cabeca = s.left(w - 1);
    }

    QString novo = cabeca;
    if (!filtro.isEmpty())
        novo += QStringLiteral(" where ") + filtro.trimmed();

    const QString q = nomeEntreAspas(campo);
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
    // The test looks for the exact text that an earlier click wrote, comment included. A first
    // click on a column gives ASC, the second finds that text and gives DESC, the third no longer
    // finds it and gives ASC again.
    const QString direcao = s.contains(QStringLiteral(" order by ") + q + asc) ? desc : asc;
    // A sort that is exactly the clicked column drops the ordering.
    if (ordem != q)
        novo += QStringLiteral(" order by ") + q + direcao;
    return novo;
}

} // namespace romaneio::lookup
