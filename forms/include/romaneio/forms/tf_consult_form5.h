#pragma once
// TF_Consult_Form5: a consultation screen. Adds a search button and the
// sorting of a grid's query by a click on a column title.

#include "romaneio/forms/tf_single_form5.h"

namespace romaneio::data {
class Query;
}

namespace romaneio::forms {

class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;

    QFrame *ToolButton1 = nullptr;     // divider after B_Sair
    QToolButton *B_Localiza = nullptr;
    QToolButton *b_detalhe = nullptr;  // the base wires no handler to these three
    QToolButton *b_imprime = nullptr;
    QToolButton *b_grafico = nullptr;  // hidden

    // Takes the focus off the edited field so its exit handling runs first.
    // Descendants call it, then search.
    virtual void B_LocalizaClick(QObject *sender);

    // Sorts `query` by the column `fieldName` (exact, case-sensitive): the
    // text from the last "/* Clausula ORDER BY */" line on (the first line
    // never counts) is replaced by that marker and one ORDER BY line; a text
    // without the marker first gets "/* Clausula WHERE */". The query is then
    // reopened under the hourglass. Errors of the reopening propagate, with
    // the new lines kept.
    void CliqueTitulo(data::Query &query, const QString &fieldName);

protected:
    // Descendants retranslate their own texts after this.
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
};

} // namespace romaneio::forms
