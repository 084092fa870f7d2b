#pragma once
// What the exports write with: a file that appears whole or not at all, and a
// thin owner of a libxlsxwriter workbook. Internal to the export.

#include <QByteArray>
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
//
// The temporary's name is short and fixed in shape, ".romaneio-PID-XXXXXX",
// so that a target whose name takes the system's whole limit still has one,
// and so that the next run into the folder knows the leftovers of a run that
// was killed: those whose process is gone are removed when the next one
// starts. A live process's temporary is never touched (a PID reused by
// another program keeps its leftover until that program ends).
class ArquivoInteiro
{
public:
    explicit ArquivoInteiro(const QString &destino);
    ~ArquivoInteiro();
    ArquivoInteiro(const ArquivoInteiro &) = delete;
    ArquivoInteiro &operator=(const ArquivoInteiro &) = delete;

    // Where to write.
    QString temporario() const { return m_temporario; }
    // What the user asked for, absolute: what messages name.
    QString destino() const { return m_destino; }
    // Replaces the target with the written file; throws when it cannot.
    void confirma();

private:
    QString m_destino;
    QString m_temporario;
    bool m_confirmado = false;
};

// The sentence of a failed write of arquivo, with the system's reason.
QString naoFoiPossivelGravar(const QString &arquivo, const QString &motivo);

// An Office Open XML workbook being written to the temporary of `arquivo`.
// Rows and columns count from 0. Dates go in as serial day numbers with a
// date format (that is what makes a cell a date in the format); nothing else
// is formatted.
//
// The writer keeps each part in a file of its own until the end, and never
// checks that those writes succeeded: they go beside the target (not to the
// system's temporary folder, which may be smaller or full), and the finished
// package is read back before it may replace anything (see salva()).
class PastaDeTrabalho
{
public:
    explicit PastaDeTrabalho(const ArquivoInteiro &arquivo);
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

    // Writes the file and checks it is a whole package: a zip whose
    // directory matches its length, holding the workbook's parts, each part
    // whole (its checksum right and its XML closed). Throws
    // std::runtime_error naming the target when it is not. The writer's own
    // complaints on stderr are held back: the exception is the one message.
    void salva();

private:
    void verifica(int erro);
    QString m_arquivo;
    QString m_destino;
    QByteArray m_pastaTemporarios;
    lxw_workbook *m_pasta = nullptr;
    lxw_format *m_data = nullptr;
    lxw_format *m_dataHora = nullptr;
};

// What is wrong with the Office Open XML package at `arquivo`, as a phrase
// for the user; empty when it is whole.
QString defeitoDoPacote(const QString &arquivo);

// Days since 30/12/1899 with the time as the fraction, the spreadsheet's
// serial date.
double serialData(const QDateTime &valor);

} // namespace romaneio::forms::detail
