#pragma once
// What the exports write with: a file that appears whole or not at all, and a
// thin owner of a libxlsxwriter workbook. Internal to the export.

#include <QDateTime>
#include <QString>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace romaneio::forms::detail {

// A temporary file beside the target, in the same folder, so that the final
// rename replaces the target in one step. The temporary file is removed
// unless confirma() moved it over the target. Throws std::runtime_error with
// a sentence for the user when the folder cannot take a file.
class ArquivoInteiro
{
public:
    explicit ArquivoInteiro(const QString &destino);
    ~ArquivoInteiro();
    ArquivoInteiro(const ArquivoInteiro &) = delete;
    ArquivoInteiro &operator=(const ArquivoInteiro &) = delete;

    // Where to write.
    QString temporario() const { return m_temporario; }
    // Replaces the target with the written file; throws when it cannot.
    void confirma();

private:
    QString m_destino;
    QString m_temporario;
    bool m_confirmado = false;
};

// The sentence of a failed write of arquivo, with the system's reason.
QString naoFoiPossivelGravar(const QString &arquivo, const QString &motivo);

// An Office Open XML workbook being written to one file. Rows and columns
// count from 0. Dates go in as serial day numbers with a date format (that is
// what makes a cell a date in the format); nothing else is formatted.
class PastaDeTrabalho
{
public:
    explicit PastaDeTrabalho(const QString &arquivo);
    ~PastaDeTrabalho();
    PastaDeTrabalho(const PastaDeTrabalho &) = delete;
    PastaDeTrabalho &operator=(const PastaDeTrabalho &) = delete;

    // A new worksheet; an empty name takes the writer's default ("SheetN").
    lxw_worksheet *adicionaPlanilha(const QString &nome = QString());

    void numero(lxw_worksheet *ws, int linha, int coluna, double valor);
    void texto(lxw_worksheet *ws, int linha, int coluna, const QString &valor);
    // An invalid date-time writes the zero date-time (30/12/1899).
    void dataHora(lxw_worksheet *ws, int linha, int coluna, const QDateTime &valor);
    void largura(lxw_worksheet *ws, int coluna, double caracteres);

    // Writes the file; throws std::runtime_error when it cannot.
    void salva();

private:
    void verifica(int erro);
    QString m_arquivo;
    lxw_workbook *m_pasta = nullptr;
    lxw_format *m_data = nullptr;
    lxw_format *m_dataHora = nullptr;
};

// Days since 30/12/1899 with the time as the fraction, the spreadsheet's
// serial date.
double serialData(const QDateTime &valor);

} // namespace romaneio::forms::detail
