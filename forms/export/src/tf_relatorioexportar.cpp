/*
 * Asks for a format and a path and hands the export to a hidden TF_Print_Form5 that the dialog
 * owns. B_LocalizaClick() gives Q_Registro to its exportar_excel2() or ppRelatorio to its
 * exportar_pdf(), so exportar_relatorio() sets these pointers before it runs the dialog. The path
 * comes from typing or from SaveDialog1, and Enter in the path field presses the same button as
 * the mouse does.
 */
#include "romaneio/forms/tf_relatorioexportar.h"

#include "romaneio/forms/guard.h"
#include "romaneio/forms/language_dispatcher.h"
#include "romaneio/forms/tf_print_form5.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>

namespace romaneio::forms {

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);
    B_Localiza->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    lblFormato = new QLabel(clientArea());
    lblFormato->setObjectName(QStringLiteral("lblFormato"));
    cxComboFormaExportar = new QComboBox(clientArea());
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // Editable, as the original: a typed text that is no item means PDF.
    cxComboFormaExportar->setEditable(true);
    // Typed text must not become an item: B_LocalizaClick() compares with item 0, which has to
    // remain "Excel".
    cxComboFormaExportar->setInsertPolicy(QComboBox::NoInsert);
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    lblFormato->setBuddy(cxComboFormaExportar);

    lblCaminho = new QLabel(clientArea());
    lblCaminho->setObjectName(QStringLiteral("lblCaminho"));
    caminho = new QLineEdit(clientArea());
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setMinimumWidth(caminho->fontMetrics().averageCharWidth() * 48);
    lblCaminho->setBuddy(caminho);
    b_arquivo = new QToolButton(clientArea());
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setAutoRaise(true);
    // Keeps the focus where it was, so that the button is no stop between the fields.
    b_arquivo->setFocusPolicy(Qt::NoFocus);

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // Completes a name chosen in the file dialog without a suffix; a path typed straight into the
    // field does not pass through here.
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));
    // The overwrite question belongs to the export, not to the file dialog.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);

    auto *grade = new QGridLayout(clientArea());
    grade->setContentsMargins(10, 10, 10, 10);
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(4);
    grade->addWidget(lblFormato, 0, 0);
    grade->addWidget(cxComboFormaExportar, 1, 0);
    grade->addWidget(lblCaminho, 2, 0);
    grade->addWidget(caminho, 3, 0);
    grade->addWidget(b_arquivo, 3, 1);
    grade->setColumnStretch(0, 1);
    // The empty row below the fields takes the spare height, so they stay together at the top.
    grade->setRowStretch(4, 1);

    connect(b_arquivo, &QToolButton::clicked, this, guarded([this] { b_arquivoClick(b_arquivo); }));

    // The texts have to be in place before sizeHint() is asked, as the size depends on them.
    retraduz();
    resize(sizeHint().width(), sizeHint().height());

    // FormCreate: the hidden report-form base the exports run on.
    m_printForm = std::make_unique<TF_Print_Form5>();
    m_printForm->setObjectName(QStringLiteral("F_Print_Form5"));
}

// Defined here, where TF_Print_Form5 is a complete type, as the unique_ptr needs in order to
// delete it.
TF_RelatorioExportar::~TF_RelatorioExportar() = default;

// Runs from the constructor and again on a language change. The format items are left out, being
// the same in every language.
void TF_RelatorioExportar::retraduz()
{
    setWindowTitle(tr("Exportar"));
    B_Localiza->setText(tr("&Salvar"));
    B_Localiza->setToolTip(tr("Salvar"));
    lblFormato->setText(tr("Formato"));
    lblCaminho->setText(tr("Caminho"));
}

void TF_RelatorioExportar::changeEvent(QEvent *event)
{
    // After the base, whose search button this dialog renames.
    TF_Consult_Form5::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retraduz();
}

// Each showing starts from "Excel"; the edit text is set besides the index, so that a text typed
// earlier does not remain.
void TF_RelatorioExportar::FormShow(QObject *sender)
{
    TF_Consult_Form5::FormShow(sender);
    cxComboFormaExportar->setCurrentIndex(0);
    cxComboFormaExportar->setEditText(cxComboFormaExportar->itemText(0));
}

// Cancelling leaves the path as it was. Only the first selected file counts.
void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList escolhidos = SaveDialog1->selectedFiles();
    if (!escolhidos.isEmpty())
        caminho->setText(QDir::toNativeSeparators(escolhidos.constFirst()));
}

// Enter saves only with the focus on a path that is not empty and with the button enabled; in the
// other cases the key goes to the base form.
bool TF_RelatorioExportar::FormKeyPress(QObject *sender, QKeyEvent *key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && QApplication::focusWidget() == caminho && !caminho->text().isEmpty()
        && B_Localiza->isEnabled()) {
        B_Localiza->click();
        return true;
    }
    return TF_Consult_Form5::FormKeyPress(sender, key);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *sender)
{
    TF_Consult_Form5::B_LocalizaClick(sender);
    // The path is used as typed. For the PDF ".pdf" is always added, so "lista" becomes
    // "lista.pdf"; for the workbook it goes on unchanged. The format comparison is exact, so
    // "excel" in lower case counts as PDF.
    const QString alvo = caminho->text();
    if (alvo.isEmpty()) {
        QMessageBox::information(this, messageCaption(MessageCaption::Information),
                                 tr("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                                 QMessageBox::Ok);
        caminho->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The combo box's text decides: only "Excel", the first item, is the
    // workbook; the second item or anything typed there is the PDF.
    if (cxComboFormaExportar->currentText() == cxComboFormaExportar->itemText(0))
        m_printForm->exportar_excel2(Q_Registro, alvo);
    else
        m_printForm->exportar_pdf(ppRelatorio, alvo + QStringLiteral(".pdf"));
}

void TF_Print_Form5::exportar_relatorio(data::Query *Q_Registro, report::Report *ppRelatorio, int NumeroTotalColunas)
{
    // A hidden form is no use as a parent window, so the dialog then stands alone.
    TF_RelatorioExportar dialogo(isVisible() ? this : nullptr);
    // The query and the report are only lent to the dialog; they have to live until exec()
    // returns, which is when the dialog closes.
    dialogo.Q_Registro = Q_Registro;
    dialogo.ppRelatorio = ppRelatorio;
    dialogo.NumeroTotalColunas = NumeroTotalColunas;
    // Blocks the whole application's windows, which also works when there is no parent to block.
    dialogo.setWindowModality(Qt::ApplicationModal);
    dialogo.exec();
}

} // namespace romaneio::forms
