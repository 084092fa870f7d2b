#include "pasta_trabalho.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace romaneio::forms::detail {

namespace {

// The spreadsheet's cell limit; a longer text is cut rather than failing the
// whole export.
constexpr int kMaxTexto = 32767;

std::filesystem::path caminhoDe(const QString &arquivo)
{
    return std::filesystem::path(QFile::encodeName(arquivo).toStdString());
}

} // namespace

QString naoFoiPossivelGravar(const QString &arquivo, const QString &motivo)
{
    QString texto = QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(QDir::toNativeSeparators(arquivo));
    if (!motivo.isEmpty())
        texto += QStringLiteral(": ") + motivo;
    return texto + QLatin1Char('.');
}

ArquivoInteiro::ArquivoInteiro(const QString &destino) : m_destino(QFileInfo(destino).absoluteFilePath())
{
    const QFileInfo alvo(m_destino);
    if (alvo.isDir())
        throw std::runtime_error(naoFoiPossivelGravar(m_destino, QStringLiteral("é uma pasta")).toStdString());
    // Hidden, beside the target, named after it.
    QTemporaryFile arquivo(alvo.absolutePath() + QStringLiteral("/.") + alvo.fileName() + QStringLiteral(".XXXXXX"));
    arquivo.setAutoRemove(false);
    if (!arquivo.open())
        throw std::runtime_error(naoFoiPossivelGravar(m_destino, arquivo.errorString()).toStdString());
    m_temporario = arquivo.fileName();
    arquivo.close();
}

ArquivoInteiro::~ArquivoInteiro()
{
    if (!m_confirmado)
        QFile::remove(m_temporario);
}

void ArquivoInteiro::confirma()
{
    // A new file gets the permissions any new file of the user gets, not the
    // private ones of a temporary file; a replaced file keeps its own.
    QFile::Permissions permissoes = QFileInfo::exists(m_destino)
                                        ? QFileInfo(m_destino).permissions()
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(m_temporario, permissoes);
    std::error_code erro;
    std::filesystem::rename(caminhoDe(m_temporario), caminhoDe(m_destino), erro);
    if (erro)
        throw std::runtime_error(
            naoFoiPossivelGravar(m_destino, QString::fromLocal8Bit(erro.message().c_str())).toStdString());
    m_confirmado = true;
}

double serialData(const QDateTime &valor)
{
    if (!valor.isValid())
        return 0;
    static const QDate zero(1899, 12, 30);
    const QTime hora = valor.time();
    return double(zero.daysTo(valor.date())) + double(hora.msecsSinceStartOfDay()) / 86400000.0;
}

PastaDeTrabalho::PastaDeTrabalho(const QString &arquivo) : m_arquivo(arquivo)
{
    m_pasta = workbook_new(QFile::encodeName(arquivo).constData());
    if (!m_pasta)
        throw std::runtime_error(naoFoiPossivelGravar(arquivo, QString()).toStdString());
    m_data = workbook_add_format(m_pasta);
    format_set_num_format(m_data, "dd/mm/yyyy");
    m_dataHora = workbook_add_format(m_pasta);
    format_set_num_format(m_dataHora, "dd/mm/yyyy hh:mm:ss");
}

PastaDeTrabalho::~PastaDeTrabalho()
{
    if (m_pasta)
        lxw_workbook_free(m_pasta);
}

lxw_worksheet *PastaDeTrabalho::adicionaPlanilha(const QString &nome)
{
    const QByteArray utf8 = nome.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(m_pasta, nome.isEmpty() ? nullptr : utf8.constData());
    if (!ws)
        throw std::runtime_error(QStringLiteral("Nome de planilha inválido: \"%1\".").arg(nome).toStdString());
    return ws;
}

void PastaDeTrabalho::verifica(int erro)
{
    if (erro == LXW_NO_ERROR)
        return;
    if (erro == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        throw std::runtime_error(
            QStringLiteral("A planilha comporta no máximo %1 linhas e %2 colunas.").arg(LXW_ROW_MAX).arg(LXW_COL_MAX)
                .toStdString());
    throw std::runtime_error(lxw_strerror(lxw_error(erro)));
}

void PastaDeTrabalho::numero(lxw_worksheet *ws, int linha, int coluna, double valor)
{
    verifica(worksheet_write_number(ws, lxw_row_t(linha), lxw_col_t(coluna), valor, nullptr));
}

void PastaDeTrabalho::texto(lxw_worksheet *ws, int linha, int coluna, const QString &valor)
{
    if (valor.isEmpty())
        return;   // an empty text is an empty cell
    const QByteArray utf8 = (valor.size() > kMaxTexto ? valor.left(kMaxTexto) : valor).toUtf8();
    verifica(worksheet_write_string(ws, lxw_row_t(linha), lxw_col_t(coluna), utf8.constData(), nullptr));
}

void PastaDeTrabalho::dataHora(lxw_worksheet *ws, int linha, int coluna, const QDateTime &valor)
{
    const bool soData = !valor.isValid() || valor.time() == QTime(0, 0);
    verifica(worksheet_write_number(ws, lxw_row_t(linha), lxw_col_t(coluna), serialData(valor),
                                    soData ? m_data : m_dataHora));
}

void PastaDeTrabalho::largura(lxw_worksheet *ws, int coluna, double caracteres)
{
    verifica(worksheet_set_column(ws, lxw_col_t(coluna), lxw_col_t(coluna), caracteres, nullptr));
}

void PastaDeTrabalho::salva()
{
    lxw_workbook *pasta = m_pasta;
    m_pasta = nullptr;   // closed, written or not
    const lxw_error erro = workbook_close(pasta);
    if (erro != LXW_NO_ERROR)
        throw std::runtime_error(naoFoiPossivelGravar(m_arquivo, QString::fromUtf8(lxw_strerror(erro))).toStdString());
}

} // namespace romaneio::forms::detail
