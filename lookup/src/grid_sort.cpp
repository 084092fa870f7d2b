/*
 * Rewrites the sort of a grid's query and opens it again, so that the server orders the rows. One
 * path swaps the lines after the ORDER BY marker; the other cuts up the plain text of the
 * statement and carries the parameters over the change of text. Both end in QueryModel::open,
 * which brings the grid back in step with the query.
 */
#include "romaneio/lookup/grid_sort.h"

#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/lookup/lookup_sql.h"
#include "romaneio/lookup/query_model.h"

#include <QAbstractItemView>
#include <QMessageBox>
#include <vector>

namespace romaneio::lookup {

void OrdenaPorTitulo(QueryModel &modelo, const QString &campo)
{
    forms::WaitCursor ampulheta;
    data::Query &q = modelo.query();
    QStringList linhas = q.sql();
    TrocaOrdem(linhas, LinhaOrderBy(campo));
    q.setSql(linhas);
    modelo.open();
}

namespace {

struct ParametroGuardado
{
    QString nome;
    data::FieldType tipo;
    QVariant valor;
};

std::vector<ParametroGuardado> guardaParametros(data::Query &q)
{
    std::vector<ParametroGuardado> guardados;
    for (int i = 0; i < q.paramCount(); ++i) {
        data::Param &p = q.param(i);
        guardados.push_back({p.name(), p.dataType(), p.value()});
    }
    return guardados;
}

void devolveParametros(data::Query &q, const std::vector<ParametroGuardado> &guardados)
{
    for (const ParametroGuardado &g : guardados) {
        if (data::Param *p = q.findParam(g.nome)) {
            p->setValue(g.valor);
            // Set after the value, so that the saved type is the one that stands.
            p->setDataType(g.tipo);
        }
    }
}

} // namespace

void OrdenaPorColuna(QAbstractItemView *grade, int coluna)
{
    forms::WaitCursor ampulheta;
    auto *modelo = grade ? qobject_cast<QueryModel *>(grade->model()) : nullptr;
    if (!modelo)
        return;
    data::Query &q = modelo->query();
    const QString campo = modelo->headerData(coluna, Qt::Horizontal).toString();
    const QStringList anterior = q.sql();
    // Copied before setSql and put back by name; a name that the new text lacks is skipped.
    const std::vector<ParametroGuardado> parametros = guardaParametros(q);

    q.setSql(QStringList{OrdenaTextoPorColuna(anterior, campo)});
    devolveParametros(q, parametros);
    try {
        modelo->open();
    } catch (...) {
        QMessageBox::critical(grade->window(), QString(), QStringLiteral("Erro no filtro!"),
                              QMessageBox::Ok);
        q.setSql(anterior);
        devolveParametros(q, parametros);
        // An error raised here leaves the function, and abortSilently is not reached.
        modelo->open();
        forms::abortSilently();
    }
}

} // namespace romaneio::lookup
