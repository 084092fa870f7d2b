/*
 * Extends the single form with search, details, print and chart buttons, and sorts a query by a
 * chosen column by rewriting the end of its SQL. The constructor creates the buttons without
 * texts; retranslateUi() fills them in, then and on each language change. CliqueTitulo() puts a
 * marker line before the ORDER BY it writes, so its next call finds that clause and replaces it.
 */
#include "romaneio/forms/tf_consult_form5.h"
#include "romaneio/forms/guard.h"
#include "toolbar_p.h"

#include <romaneio/data/query.h>

#include <QEvent>
#include <QFrame>
#include <QToolButton>

namespace romaneio::forms {

namespace {

const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    ToolButton1 = addToolBarDivider(QStringLiteral("ToolButton1"));

    B_Localiza = addToolBarButton(QStringLiteral("B_Localiza"), detail::glyphIcon(detail::Glyph::Search));
    connect(B_Localiza, &QToolButton::clicked, this, guarded([this] { B_LocalizaClick(B_Localiza); }));

    b_detalhe = addToolBarButton(QStringLiteral("b_detalhe"), detail::glyphIcon(detail::Glyph::Details));
    b_imprime = addToolBarButton(QStringLiteral("b_imprime"), detail::glyphIcon(detail::Glyph::Print));
    b_grafico = addToolBarButton(QStringLiteral("b_grafico"), detail::glyphIcon(detail::Glyph::Chart));
    b_grafico->setVisible(false);
    // Must come after the last button is made, as it uses them all.
    retranslateUi();
}

void TF_Consult_Form5::retranslateUi()
{
    B_Sair->setToolTip(tr("Fechar a janela"));
    B_Localiza->setText(tr("&Localizar"));
    B_Localiza->setToolTip(tr("Localiza um registro"));
    b_detalhe->setText(tr("&Detalhes"));
    b_detalhe->setToolTip(tr("Exibir detalhes do item selecionado"));
    b_imprime->setText(tr("&Imprime"));
    b_imprime->setToolTip(tr("Imprimir os dados da consulta"));
    b_grafico->setText(tr("&Gráfico"));
    b_grafico->setToolTip(tr("Exibir o gráfico da consulta"));
}

void TF_Consult_Form5::changeEvent(QEvent *event)
{
    // The single form first: this one changes the exit button's hint.
    TF_Single_Form5::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    // Throws when the active control's exit check fails, so code that calls this first does not go
    // on to search with a rejected value.
    leaveActiveControl(this);
}

void TF_Consult_Form5::CliqueTitulo(data::Query &query, const QString &fieldName)
{
    WaitCursor hourglass;
    QStringList lines = query.sql();

    int marker = -1;
    for (int i = int(lines.size()) - 1; i >= 1; --i) {
        if (lines.at(i).contains(kOrderByMarker)) {
            marker = i;
            break;
        }
    }
    if (marker >= 0)
        lines.erase(lines.begin() + marker, lines.end());
    else
        lines.append(kWhereMarker);
    lines.append(kOrderByMarker);
    // The name is the program's own (a column of the query), quoted as an
    // identifier so that its exact spelling and case count.
    QString quoted = fieldName;
    // An inner quote is doubled, so A"B is written as "A""B" and does not end the identifier
    // early.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    lines.append(QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"'));

    query.setSql(lines);
    query.open();
}

} // namespace romaneio::forms
