#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies
// that the server recorded after its online accounting failed, as a grid with
// a row count, and printed as a one-level list. Created by the error handler
// for one accounting error and released by it afterwards.
//
// Q_Inconsistencia opens while the form is created: a failure there fails the
// creation. A failure while the header texts are computed goes to the
// application's exception handler and the creation goes on.

#include "romaneio/forms/tf_single_form5.h"

#include <QStringList>
#include <memory>

class QLabel;
class QTableView;

namespace romaneio::data {
class Query;
}
namespace romaneio::report {
class Report;
}

namespace romaneio::errors {

class InconsistencyModel;

class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // The statement of Q_Inconsistencia.
    static QStringList inconsistenciasSql();

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QToolButton *B_Imprime = nullptr;
    QTableView *cxGrid1 = nullptr;
    QLabel *footerCount = nullptr;   // "Total:" and the row count, under "Empresa"
    std::unique_ptr<data::Query> Q_Inconsistencia;
    std::unique_ptr<report::Report> Relatorio;

    // Re-reads the rows (closes and opens Q_Inconsistencia) and refreshes the
    // grid and its footer.
    void reopen();
    int rowCount() const;

    void FormShow(QObject *sender) override;
    void B_ImprimeClick(QObject *sender);
    void RelatorioBeforePrint();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void FormCreate();
    void buildGrid();
    void buildReport();
    void placeFooter();

    std::unique_ptr<InconsistencyModel> m_model;
};

} // namespace romaneio::errors
