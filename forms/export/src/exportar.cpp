// The export operations of the report-form base: a report's rows to a
// workbook, the report itself to PDF, and opening the workbook afterwards.
#include "romaneio/forms/guard.h"
#include "romaneio/forms/language_dispatcher.h"
#include "romaneio/forms/planilha_relatorio.h"
#include "romaneio/forms/tf_print_form5.h"

#include "pasta_trabalho.h"

#include <romaneio/data/query.h>
#include <romaneio/report/report.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include <stdexcept>
#include <vector>

namespace romaneio::forms {

namespace {

using data::FieldType;

void informa(QWidget *pai, const QString &texto)
{
    QMessageBox::information(pai, messageCaption(MessageCaption::Information), texto, QMessageBox::Ok);
}

// The overwrite question of the exports that ask it; true to go on.
bool podeSobrescrever(QWidget *pai, const QString &caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    return QMessageBox::warning(pai, messageCaption(MessageCaption::Warning),
                                TF_Print_Form5::tr("O Arquivo informado já existe. \nDeseja sobrescrever o "
                                                   "arquivo existente?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void primeiroRegistro(data::Query *q)
{
    if (!q)
        throw std::invalid_argument("Nenhuma consulta foi informada para a exportação.");
    if (q->active())
        q->first();
    else
        q->open();
}

// The text a field shows: numbers with the regional decimal separator and no
// thousands separator, dates as dd/mm/yyyy (with the time when there is one).
QString textoExibicao(const data::Field &f, FieldType tipo)
{
    if (f.isNull())
        return QString();
    switch (tipo) {
    case FieldType::Float: {
        QLocale local;
        local.setNumberOptions(local.numberOptions() | QLocale::OmitGroupSeparator);
        return local.toString(f.asFloat(), 'g', 15);
    }
    case FieldType::Integer:
        return QString::number(f.asInteger());
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime dt = f.asDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                    : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return f.asString();
    }
}

// A column's type. The embedded server types an expression by its value, so a
// NULL there has no type of its own: it takes the type the column showed on
// an earlier row.
class TiposColunas
{
public:
    explicit TiposColunas(int n) : m_tipos(size_t(n), FieldType::Unknown) {}
    FieldType de(const data::Field &f, int c)
    {
        const FieldType t = f.dataType();
        if (t != FieldType::Unknown)
            m_tipos[size_t(c)] = t;
        return m_tipos[size_t(c)];
    }

private:
    std::vector<FieldType> m_tipos;
};

// A text that reads as a date under the short date format, with or without
// the time.
QDateTime comoData(const QString &texto)
{
    const QString t = texto.trimmed();
    for (const char *formato : {"dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(formato));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

} // namespace

void GravaPlanilhaRelatorio(data::Query &query, const QString &caminho)
{
    detail::ArquivoInteiro arquivo(caminho);
    detail::PastaDeTrabalho pasta(arquivo);
    lxw_worksheet *relatorio = pasta.adicionaPlanilha(QStringLiteral("Relatório"));
    pasta.adicionaPlanilha();

    primeiroRegistro(&query);
    const int campos = query.fieldCount();
    const QStringList nomes = query.fieldNames();
    for (int c = 0; c < campos; ++c)
        pasta.texto(relatorio, 0, c, nomes.value(c));
    TiposColunas tipos(campos);
    int linha = 0;
    while (!query.eof()) {
        ++linha;
        for (int c = 0; c < campos; ++c) {
            const data::Field f = query.field(c);
            const FieldType tipo = tipos.de(f, c);
            switch (tipo) {
            case FieldType::Float:
                pasta.numero(relatorio, linha, c, f.isNull() ? 0.0 : f.asFloat());
                break;
            case FieldType::Integer:
                pasta.numero(relatorio, linha, c, f.isNull() ? 0.0 : double(f.asInteger()));
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                pasta.dataHora(relatorio, linha, c, f.isNull() ? QDateTime() : f.asDateTime());
                break;
            default:
                pasta.texto(relatorio, linha, c, textoExibicao(f, tipo));
                break;
            }
        }
        query.next();
    }
    pasta.salva();
    arquivo.confirma();
}

void TF_Print_Form5::exportar_excel2(data::Query *Q_Registro, const QString &caminho)
{
    try {
        {
            WaitCursor ampulheta;
            if (!Q_Registro)
                throw std::invalid_argument("Nenhuma consulta foi informada para a exportação.");
            GravaPlanilhaRelatorio(*Q_Registro, caminho);
        }
        const auto resposta = QMessageBox::question(
            this, tr(".:: Processo Concluído ::."), tr("Exportação concluída! \nDeseja visualizar a planilha?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (resposta == QMessageBox::Yes)
            abrir_planilha(caminho);
    } catch (const SilentAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The message says what happened and, below, why.
        informa(this, tr("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                         "Office ou OpenOffice.\n")
                          + QString::fromUtf8(e.what()));
    }
}

void TF_Print_Form5::exportar_pdf(report::Report *ppRelatorio, const QString &caminho)
{
    if (!ppRelatorio)
        throw std::invalid_argument("Nenhum relatório foi informado para a exportação.");
    if (!podeSobrescrever(this, caminho))
        return;
    {
        // The export leaves the report as it found it, whatever the outcome:
        // a report left on the PDF device without its print dialog would
        // send the next "Imprime" to a file without asking.
        struct Restaura
        {
            report::Report &r;
            QString dispositivo = r.deviceType();
            bool dialogo = r.showPrintDialog();
            QString arquivo = r.textFileName();
            ~Restaura()
            {
                r.setDeviceType(dispositivo);
                r.setShowPrintDialog(dialogo);
                r.setTextFileName(arquivo);
            }
        } restaura{*ppRelatorio};
        ppRelatorio->setDeviceType(QStringLiteral("PDFFile"));
        ppRelatorio->setShowPrintDialog(false);
        detail::ArquivoInteiro arquivo(caminho);
        ppRelatorio->setTextFileName(arquivo.temporario());
        ppRelatorio->print();
        // A cancelled run wrote part of the report: the temporary file goes,
        // the earlier file stays.
        if (ppRelatorio->cancelled()) {
            informa(this, tr("Exportação cancelada: o arquivo %1 não foi alterado.")
                              .arg(QDir::toNativeSeparators(caminho)));
            return;
        }
        arquivo.confirma();
    }
    informa(this, tr("Relatório exportado com sucesso"));
}

void TF_Print_Form5::exportar_excel(data::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!podeSobrescrever(this, caminho))
        return;
    {
        WaitCursor ampulheta;
        detail::ArquivoInteiro arquivo(caminho);
        detail::PastaDeTrabalho pasta(arquivo);
        lxw_worksheet *planilha = pasta.adicionaPlanilha();

        primeiroRegistro(Q_Registro);
        const int campos = Q_Registro->fieldCount();
        const int colunas = NumeroTotalColunas != 0 ? NumeroTotalColunas : campos;
        if (colunas < 0 || colunas > campos)
            throw std::out_of_range(
                tr("Índice de campo fora dos limites (%1 colunas, %2 campos).").arg(colunas).arg(campos)
                    .toStdString());
        // A new worksheet's columns are 8.43 characters wide.
        std::vector<double> larguras(size_t(colunas), 8.43);
        const QStringList nomes = Q_Registro->fieldNames();
        TiposColunas tipos(campos);
        const QLocale local;
        int registro = 0;
        while (!Q_Registro->eof()) {
            ++registro;
            for (int c = 0; c < colunas; ++c) {
                double &largura = larguras[size_t(c)];
                if (registro == 1) {
                    const QString nome = nomes.value(c);
                    if (largura < nome.size())
                        largura = nome.size() + 3;
                    pasta.texto(planilha, 0, c, nome);
                }
                const data::Field f = Q_Registro->field(c);
                const QString texto = textoExibicao(f, tipos.de(f, c));
                if (!f.isNull() && largura < texto.size())
                    largura = texto.size() + 10;
                bool numero = false;
                const double valor = local.toDouble(texto, &numero);
                if (numero) {
                    pasta.numero(planilha, registro, c, valor);
                } else if (const QDateTime quando = comoData(texto); quando.isValid()) {
                    pasta.dataHora(planilha, registro, c, quando);
                } else {
                    pasta.texto(planilha, registro, c, texto);
                }
            }
            Q_Registro->next();
        }
        for (int c = 0; c < colunas; ++c) {
            if (larguras[size_t(c)] != 8.43)
                pasta.largura(planilha, c, larguras[size_t(c)]);
        }
        pasta.salva();
        arquivo.confirma();
    }
    informa(this, tr("Relatório exportado com sucesso"));
}

void TF_Print_Form5::abrir_planilha(const QString &arquivo)
{
    // The desktop's own application for the file first (what the user chose
    // for workbooks), then the office suite's spreadsheet.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath())))
        return;
    if (QProcess::startDetached(QStringLiteral("libreoffice"), {QStringLiteral("--calc"), arquivo}))
        return;
    QMessageBox::warning(this, tr(".:: Advertência ::."),
                         tr("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se "
                            "algum destes softwares estão instalado!"),
                         QMessageBox::Ok);
}

} // namespace romaneio::forms
