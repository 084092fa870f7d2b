/*
 * Writes an .xlsx workbook to a temporary file in the target's folder and puts it in the target's
 * place in one rename. ArquivoInteiro creates and owns the temporary; PastaDeTrabalho fills a
 * libxlsxwriter workbook bound to that path. Its salva() closes the workbook and reads the package
 * back through defeitoDoPacote(). confirma() has to come after a salva() that returned, since it
 * renames whatever the temporary holds without looking at it. A failure to create, save or rename
 * leaves as an exception that names the target, not the temporary.
 */
#include "pasta_trabalho.h"

#include "romaneio/report/newfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace romaneio::forms::detail {

namespace {

// The spreadsheet's cell limit; a longer text is cut rather than failing the
// whole export.
constexpr int kMaxTexto = 32767;

// Goes through QFile's own file name encoding, so that on Unix the rename gets the same bytes Qt
// used to create the temporary.
std::filesystem::path caminhoDe(const QString &arquivo)
{
    return std::filesystem::path(QFile::encodeName(arquivo).toStdString());
}

// Shared by the constructor of ArquivoInteiro, which names the temporary, and removeAbandonados(),
// which searches for it: a change here makes older leftovers invisible to the cleanup.
const QString kPrefixoTemporario = QStringLiteral(".romaneio-");

// Signal 0 delivers nothing; kill() only checks that the process exists and may be signalled.
bool processoVivo(qint64 pid)
{
#ifdef Q_OS_UNIX
    // Zero and negative numbers address process groups in kill(), and a number too large for pid_t
    // would be narrowed to some other process: with 32 bits, 4294967297 would ask about process 1.
    // Such a number belongs to no process, so it counts as gone.
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    // EPERM: it exists, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;   // without a way to ask, nothing is taken for abandoned
#endif
}

qint64 processoAtual()
{
    return QCoreApplication::applicationPid();
}

// Removes the temporaries of runs into `pasta` that were killed before they
// could remove their own: ".romaneio-PID-XXXXXX" whose PID is gone.
void removeAbandonados(const QString &pasta)
{
    const QDir dir(pasta);
    // The names begin with a dot, so without QDir::Hidden a Unix listing would leave them out.
    const QStringList nomes = dir.entryList({kPrefixoTemporario + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &nome : nomes) {
        // ".romaneio-4321-aB3xYz" leaves "4321-aB3xYz", which splits into the PID "4321" and six
        // characters. A name of another shape, or with a PID that is no number, leaves numero
        // false and the file stays.
        const QStringList partes = nome.mid(kPrefixoTemporario.size()).split(QLatin1Char('-'));
        bool numero = false;
        const qint64 pid = partes.size() == 2 && partes.at(1).size() == 6 ? partes.at(0).toLongLong(&numero) : 0;
        // Files with this process's own PID stay as well: another export of the same process may
        // still be writing one.
        if (!numero || pid == processoAtual() || processoVivo(pid))
            continue;
        // A failed removal is not an error of the export; the file is simply met again by the next
        // run into the folder.
        QFile::remove(dir.filePath(nome));
    }
}

// The writer reports its failures on stderr besides its return code. While
// it closes a workbook, stderr goes to a pipe; its lines are kept for the
// reason of the failure, and whatever else arrived meanwhile (another
// thread's output) goes on to stderr afterwards. Output beyond what the pipe
// holds (64 KiB on Linux) in that moment would be lost, never blocked.
class ErrosDoGravador
{
public:
    // If the pipe or the redirection cannot be set up, m_salvo stays at -1, stderr is untouched
    // and libera() returns no lines. The export then goes on with the return code as its only
    // reason. The redirection holds for the whole process, so it should last no longer than the
    // closing of the workbook.
    ErrosDoGravador()
    {
#ifdef Q_OS_UNIX
        int tubo[2];
        if (::pipe(tubo) != 0)
            return;
        // Nobody reads the pipe before libera(), so a blocking write to a full pipe would hang the
        // writer for good. The flag belongs to the open pipe end and therefore also holds for the
        // copy that dup2() makes.
        for (int fd : tubo)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // Text buffered before the switch belongs to the real stderr and must leave before the
        // descriptor changes.
        std::fflush(stderr);
        m_salvo = ::dup(STDERR_FILENO);
        if (m_salvo < 0 || ::dup2(tubo[1], STDERR_FILENO) < 0) {
            if (m_salvo >= 0)
                ::close(m_salvo);
            // Back to the mark of "nothing redirected", so that libera() does not touch
            // descriptors that are closed.
            m_salvo = -1;
            ::close(tubo[0]);
        } else {
            // Once the original write end is closed below, stderr is the only one this process
            // holds; putting stderr back then lets the read loop in libera() reach the end of the
            // pipe.
            m_leitura = tubo[0];
        }
        ::close(tubo[1]);
#endif
    }
    // Restores stderr when an exception skips the explicit call; after that call m_salvo is -1 and
    // this does nothing.
    ~ErrosDoGravador() { libera(); }
    ErrosDoGravador(const ErrosDoGravador &) = delete;
    ErrosDoGravador &operator=(const ErrosDoGravador &) = delete;

    // Puts stderr back; returns the writer's lines.
    QStringList libera()
    {
        QStringList doGravador;
#ifdef Q_OS_UNIX
        if (m_salvo < 0)
            return doGravador;
        // Pushes what stdio still buffers into the pipe while the descriptor points there; later
        // it would reach the real stderr unfiltered.
        std::fflush(stderr);
        ::dup2(m_salvo, STDERR_FILENO);
        ::close(m_salvo);
        m_salvo = -1;
        QByteArray lido;
        char bloco[4096];
        // Ends on 0, the end of the pipe, as well as on -1, which the non-blocking end gives when
        // it is empty but still open elsewhere.
        for (ssize_t n; (n = ::read(m_leitura, bloco, sizeof bloco)) > 0;)
            lido.append(bloco, int(n));
        ::close(m_leitura);
        QByteArray outros;
        // The prefixes are those libxlsxwriter prints before its messages. Empty pieces, such as
        // the one after the last line break, are dropped.
        for (const QByteArray &linha : lido.split('\n')) {
            if (linha.startsWith("[ERROR]") || linha.startsWith("[WARNING]"))
                doGravador << QString::fromLocal8Bit(linha);
            else if (!linha.isEmpty())
                outros += linha + '\n';
        }
        if (!outros.isEmpty() && ::write(STDERR_FILENO, outros.constData(), size_t(outros.size())) < 0) {
            // stderr itself is gone: nowhere left to say it
        }
#endif
        return doGravador;
    }

private:
    // A copy of the real stderr while it is redirected, otherwise -1. m_leitura holds a descriptor
    // of ours only while this one is not -1.
    int m_salvo = -1;
    int m_leitura = -1;
};

// The system's reason in the writer's lines ("... System error = No space
// left on device"), if it gave one.
QString erroDoSistema(const QStringList &linhas)
{
    static const QString marca = QStringLiteral("System error = ");
    for (const QString &linha : linhas) {
        const int i = linha.indexOf(marca);
        if (i >= 0)
            return linha.mid(i + marca.size()).trimmed();
    }
    return QString();
}

// Joins a phrase for the error code with the system's reason when the lines carry one, as in "a
// gravação foi interrompida (No space left on device)". Codes without a phrase here fall back to
// the library's own text.
QString motivoDoGravador(lxw_error erro, const QStringList &linhas)
{
    QString motivo;
    switch (erro) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        motivo = QStringLiteral("o arquivo não pôde ser criado");
        break;
    case LXW_ERROR_CREATING_TMPFILE:
        motivo = QStringLiteral("os arquivos temporários da planilha não puderam ser criados");
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
        motivo = QStringLiteral("a gravação foi interrompida");
        break;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        motivo = QStringLiteral("falta memória");
        break;
    default:
        motivo = QString::fromUtf8(lxw_strerror(erro));
        break;
    }
    const QString sistema = erroDoSistema(linhas);
    return sistema.isEmpty() ? motivo : motivo + QStringLiteral(" (") + sistema + QLatin1Char(')');
}

// Little-endian fields of the zip format.
quint32 le16(const uchar *p)
{
    // Built byte by byte, so it works at odd addresses and on either byte order: 0x34 0x12 gives
    // 0x1234.
    return quint32(p[0]) | quint32(p[1]) << 8;
}
quint32 le32(const uchar *p)
{
    return le16(p) | le16(p + 2) << 16;
}

// Whether an XML part is whole: its root element, the first one after the
// declaration, is closed at the end. The writer's parts are written by
// plain buffered writes, so a part cut by a full disk ends anywhere, most
// likely inside the root.
bool xmlCompleto(const QByteArray &inicio, const QByteArray &fim)
{
    // Steps over "<?xml ...?>" and "<!...>" to the first real tag. With "<?xml ...?><worksheet
    // xmlns=...>" the name found is "worksheet", and the part has to end in "</worksheet>".
    int i = 0;
    for (;;) {
        i = inicio.indexOf('<', i);
        if (i < 0 || i + 1 >= inicio.size())
            return false;
        if (inicio.at(i + 1) != '?' && inicio.at(i + 1) != '!')
            break;
        ++i;
    }
    int j = i + 1;
    // strchr() also matches its terminating zero, so a zero byte ends the name too.
    while (j < inicio.size() && !std::strchr(" \t\r\n/>", inicio.at(j)))
        ++j;
    const QByteArray raiz = inicio.mid(i + 1, j - i - 1);
    const QByteArray cauda = fim.trimmed();
    if (raiz.isEmpty())
        return false;
    if (cauda.endsWith("</" + raiz + '>'))
        return true;
    // A root without contents, "<raiz .../>", ends the part where it ends.
    const int fecha = inicio.indexOf('>', j);
    // The first '>' has to close the root with "/>", and nothing but blanks may follow it.
    return fecha > 0 && inicio.at(fecha - 1) == '/' && inicio.mid(fecha + 1).trimmed().isEmpty()
           && cauda.endsWith("/>");
}

// Inflates one stored or deflated member, checks its length and checksum
// and, for XML, that it is whole. Returns the defect or an empty text.
QString defeitoDoMembro(const uchar *dados, qint64 tamanho, quint32 metodo, const QByteArray &nome,
                        quint32 comprimido, quint32 original, quint32 crcEsperado)
{
    const QString parte = QString::fromUtf8(nome);
    // tamanho is the room between the contents and the central directory, so a member claiming
    // more would be read past its area.
    if (qint64(comprimido) > tamanho)
        return QStringLiteral("a parte %1 está cortada").arg(parte);
    const bool xml = nome.endsWith(".xml") || nome.endsWith(".rels");
    // The first and last 512 bytes of the unpacked part, all that xmlCompleto() needs; the part is
    // never held whole in memory here.
    QByteArray inicio, fim;
    uLong crc = crc32(0, nullptr, 0);
    quint64 total = 0;
    // Takes the unpacked bytes of both methods, because the length and checksum in the directory
    // describe the unpacked data.
    const auto recebe = [&](const uchar *p, size_t n) {
        crc = crc32(crc, p, uInt(n));
        total += n;
        if (!xml)
            return;
        if (inicio.size() < 512)
            inicio.append(reinterpret_cast<const char *>(p), int(qMin<size_t>(n, size_t(512 - inicio.size()))));
        // Appending before trimming keeps an ending that spans two blocks: 300 bytes after a full
        // block leave 212 old bytes and the 300 new ones.
        fim.append(reinterpret_cast<const char *>(p), int(n));
        if (fim.size() > 512)
            fim.remove(0, fim.size() - 512);
    };
    if (metodo == 0) {
        recebe(dados, comprimido);
    } else if (metodo == Z_DEFLATED) {
        z_stream z{};
        // Negative window bits mean raw deflate data without the zlib header, the form a zip
        // member has.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return QStringLiteral("falta memória");
        const auto fimZ = qScopeGuard([&z] { inflateEnd(&z); });
        z.next_in = const_cast<uchar *>(dados);
        z.avail_in = comprimido;
        uchar bloco[65536];
        int r = Z_OK;
        while (r == Z_OK) {
            z.next_out = bloco;
            z.avail_out = sizeof bloco;
            r = inflate(&z, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END)
                break;
            recebe(bloco, sizeof bloco - z.avail_out);
            // Input used up with output room to spare means the stream stops before its end mark.
            // With no room left, output may still be pending, so the loop goes on.
            if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0)
                break;
        }
        if (r != Z_STREAM_END)
            return QStringLiteral("a parte %1 está danificada").arg(parte);
    } else {
        return QStringLiteral("a parte %1 tem uma compressão desconhecida").arg(parte);
    }
    if (total != original || crc != crcEsperado)
        return QStringLiteral("a parte %1 está danificada").arg(parte);
    // A part cut before it was packed has a length and checksum that match the cut data, so only
    // its unclosed XML gives it away.
    if (xml && !xmlCompleto(inicio, fim))
        return QStringLiteral("a parte %1 ficou incompleta (falta espaço em disco ou o tamanho de arquivo "
                              "permitido foi excedido)")
            .arg(parte);
    return QString();
}

} // namespace

// Maps the file, finds the end record, walks the central directory from there and unpacks each
// member it lists. Offsets are held in 64 bits and compared with the directory's start or end
// before they are read, so a damaged field ends in a phrase and not in a read outside the mapping.
QString defeitoDoPacote(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    const qint64 tamanho = f.size();
    // The end record's size without its comment, and so the least a zip can have.
    constexpr qint64 kFimDoDiretorio = 22;
    if (tamanho < kFimDoDiretorio)
        return QStringLiteral("o arquivo gravado está vazio ou cortado");
    const uchar *dados = f.map(0, tamanho);
    if (!dados)
        return f.errorString();
    const auto desmapeia = qScopeGuard([&] { f.unmap(const_cast<uchar *>(dados)); });

    // The end of the central directory: its signature, and the file ends
    // exactly where its comment does.
    qint64 fimDir = -1;
    // Searches backwards, and no further than the longest comment a 16-bit length allows. Without
    // a comment the first try fits: in a file of 1000 bytes, 978 + 22 + 0 = 1000.
    for (qint64 i = tamanho - kFimDoDiretorio; i >= 0 && i >= tamanho - kFimDoDiretorio - 65535; --i) {
        if (le32(dados + i) == 0x06054b50u && i + kFimDoDiretorio + le16(dados + i + 20) == tamanho) {
            fimDir = i;
            break;
        }
    }
    const QString cortado = QStringLiteral("o arquivo gravado está cortado");
    if (fimDir < 0)
        return cortado;
    const uchar *eocd = dados + fimDir;
    const quint32 membros = le16(eocd + 10);
    const qint64 tamanhoDir = le32(eocd + 12), inicioDir = le32(eocd + 16);
    // The directory has to end exactly where the end record begins; otherwise bytes are missing or
    // the offsets belong to another length.
    if (inicioDir + tamanhoDir != fimDir)
        return cortado;

    QSet<QByteArray> nomes;
    qint64 p = inicioDir;
    for (quint32 m = 0; m < membros; ++m) {
        if (p + 46 > fimDir || le32(dados + p) != 0x02014b50u)
            return cortado;
        const uchar *cd = dados + p;
        const quint32 metodo = le16(cd + 10), crc = le32(cd + 16), comprimido = le32(cd + 20),
                      original = le32(cd + 24), nomeTam = le16(cd + 28), extraTam = le16(cd + 30),
                      comentarioTam = le16(cd + 32);
        // Where the member's local header begins; the contents follow that header, not the
        // directory entry.
        const qint64 local = le32(cd + 42);
        if (p + 46 + nomeTam > fimDir)
            return cortado;
        const QByteArray nome(reinterpret_cast<const char *>(cd + 46), int(nomeTam));
        nomes.insert(nome);
        if (local + 30 > inicioDir || le32(dados + local) != 0x04034b50u)
            return cortado;
        // The name and extra lengths come from the local header, since its extra field may differ
        // in length from the directory's.
        const qint64 conteudo = local + 30 + le16(dados + local + 26) + le16(dados + local + 28);
        if (conteudo > inicioDir)
            return cortado;
        const QString defeito =
            defeitoDoMembro(dados + conteudo, inicioDir - conteudo, metodo, nome, comprimido, original, crc);
        if (!defeito.isEmpty())
            return defeito;
        // An entry is 46 fixed bytes followed by name, extra field and comment. The next turn
        // checks the new position before reading it.
        p += 46 + nomeTam + extraTam + comentarioTam;
    }
    // Whole members are not enough: a package lacking one of these parts is not taken for a
    // workbook.
    for (const char *parte : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/worksheets/sheet1.xml"}) {
        if (!nomes.contains(QByteArray(parte)))
            return QStringLiteral("falta a parte %1").arg(QLatin1String(parte));
    }
    return QString();
}

QString naoFoiPossivelGravar(const QString &arquivo, const QString &motivo)
{
    QString texto = QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(QDir::toNativeSeparators(arquivo));
    if (!motivo.isEmpty())
        texto += QStringLiteral(": ") + motivo;
    return texto + QLatin1Char('.');
}

// The target is checked before anything is created or removed. If this constructor throws, the
// destructor does not run, so nothing that can fail on purpose comes after the temporary is
// opened.
ArquivoInteiro::ArquivoInteiro(const QString &destino) : m_destino(QFileInfo(destino).absoluteFilePath())
{
    const QFileInfo alvo(m_destino);
    report::checkReplaceable(m_destino);
    removeAbandonados(alvo.absolutePath());
    QTemporaryFile arquivo(alvo.absolutePath() + QLatin1Char('/') + kPrefixoTemporario
                           + QString::number(processoAtual()) + QStringLiteral("-XXXXXX"));
    // The object is local and would otherwise delete the file on leaving; from here on the
    // destructor of ArquivoInteiro answers for it.
    arquivo.setAutoRemove(false);
    // Cleared so that an open that fails without setting errno does not report the code of some
    // earlier call.
    errno = 0;
    if (!arquivo.open())
        throw report::FileError(
            naoFoiPossivelGravar(m_destino, report::createErrorReason(m_destino, errno, arquivo.errorString())));
    // The name with its XXXXXX filled in is known only after open(). The empty file stays behind
    // to hold the name until the writer opens it by path.
    m_temporario = arquivo.fileName();
    arquivo.close();
}

ArquivoInteiro::~ArquivoInteiro()
{
    if (!m_confirmado)
        QFile::remove(m_temporario);
}

// Permissions are set before the rename, so the target appears with its final ones. A throw leaves
// m_confirmado false, and the destructor then removes the temporary.
void ArquivoInteiro::confirma()
{
    // A new file gets the permissions any new file of the user gets, not the
    // private ones of a temporary file; a replaced file keeps its own.
    QFile::Permissions permissoes = QFileInfo::exists(m_destino) ? QFileInfo(m_destino).permissions()
                                                                 : report::newFilePermissions();
    QFile::setPermissions(m_temporario, permissoes);
    // A link or a special file put in its place meanwhile is not replaced.
    report::checkReplaceable(m_destino);
    std::error_code erro;
    std::filesystem::rename(caminhoDe(m_temporario), caminhoDe(m_destino), erro);
    if (erro)
        throw report::FileError(naoFoiPossivelGravar(
            m_destino, report::fileErrorReason(erro.value(), QString::fromLocal8Bit(erro.message().c_str()))));
    m_confirmado = true;
}

// 01/01/1900 18:00 gives 2.75: two days after the base plus 64800000 / 86400000. The date and time
// are taken as the value shows them, with no time zone conversion.
double serialData(const QDateTime &valor)
{
    if (!valor.isValid())
        return 0;
    static const QDate zero(1899, 12, 30);
    const QTime hora = valor.time();
    return double(zero.daysTo(valor.date())) + double(hora.msecsSinceStartOfDay()) / 86400000.0;
}

PastaDeTrabalho::PastaDeTrabalho(const ArquivoInteiro &arquivo)
    : m_arquivo(arquivo.temporario()),
      m_destino(arquivo.destino()),
      m_pastaTemporarios(QFile::encodeName(QFileInfo(arquivo.temporario()).absolutePath()))
{
    lxw_workbook_options opcoes{};
    // The option is a bare pointer, so the path lives in a member that outlasts the workbook and
    // not in a local.
    opcoes.tmpdir = m_pastaTemporarios.data();
    m_pasta = workbook_new_opt(QFile::encodeName(m_arquivo).constData(), &opcoes);
    if (!m_pasta)
        throw std::runtime_error(naoFoiPossivelGravar(m_destino, QStringLiteral("falta memória")).toStdString());
    // Both formats belong to the workbook and are freed with it.
    m_data = workbook_add_format(m_pasta);
    format_set_num_format(m_data, "dd/mm/yyyy");
    m_dataHora = workbook_add_format(m_pasta);
    format_set_num_format(m_dataHora, "dd/mm/yyyy hh:mm:ss");
}

// m_pasta is still set only when salva() was not reached; the workbook is then dropped without
// being written.
PastaDeTrabalho::~PastaDeTrabalho()
{
    if (m_pasta)
        lxw_workbook_free(m_pasta);
}

lxw_worksheet *PastaDeTrabalho::adicionaPlanilha(const QString &nome)
{
    const QByteArray utf8 = nome.toUtf8();
    // The writer gives null for a name it refuses, such as one already used in the workbook or one
    // that is too long.
    lxw_worksheet *ws = workbook_add_worksheet(m_pasta, nome.isEmpty() ? nullptr : utf8.constData());
    if (!ws)
        throw std::runtime_error(QStringLiteral("Nome de planilha inválido: \"%1\".").arg(nome).toStdString());
    return ws;
}

// Turns the writer's return codes into exceptions, so that a cell that did not go in stops the
// export. Only the sheet's size limit gets a sentence of its own.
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
    // A negative row becomes a huge unsigned number, which the writer refuses as out of range.
    verifica(worksheet_write_number(ws, lxw_row_t(linha), lxw_col_t(coluna), valor, nullptr));
}

void PastaDeTrabalho::texto(lxw_worksheet *ws, int linha, int coluna, const QString &valor)
{
    if (valor.isEmpty())
        return;   // an empty text is an empty cell
    // Cut before the conversion, because the limit counts characters and not UTF-8 bytes; a text
    // of 40000 plain letters keeps its first 32767.
    const QByteArray utf8 = (valor.size() > kMaxTexto ? valor.left(kMaxTexto) : valor).toUtf8();
    verifica(worksheet_write_string(ws, lxw_row_t(linha), lxw_col_t(coluna), utf8.constData(), nullptr));
}

void PastaDeTrabalho::dataHora(lxw_worksheet *ws, int linha, int coluna, const QDateTime &valor)
{
    // Midnight is shown as a bare date: 14/03/2024 00:00 reads "14/03/2024", while 08:30 on that
    // day also shows "08:30:00".
    const bool soData = !valor.isValid() || valor.time() == QTime(0, 0);
    verifica(worksheet_write_number(ws, lxw_row_t(linha), lxw_col_t(coluna), serialData(valor),
                                    soData ? m_data : m_dataHora));
}

void PastaDeTrabalho::largura(lxw_worksheet *ws, int coluna, double caracteres)
{
    verifica(worksheet_set_column(ws, lxw_col_t(coluna), lxw_col_t(coluna), caracteres, nullptr));
}

// Can be called once, as the last use of the workbook: afterwards m_pasta is null and the
// worksheets are gone.
void PastaDeTrabalho::salva()
{
    lxw_workbook *pasta = m_pasta;
    // workbook_close() frees the workbook even when it fails, so the destructor must not free it
    // again.
    m_pasta = nullptr;   // closed, written or not
    ErrosDoGravador retidos;
    const lxw_error erro = workbook_close(pasta);
    // stderr is put back before any exception is built or thrown.
    const QStringList linhas = retidos.libera();
    if (erro != LXW_NO_ERROR)
        throw report::FileError(naoFoiPossivelGravar(m_destino, motivoDoGravador(erro, linhas)));
    const QString defeito = defeitoDoPacote(m_arquivo);
    if (!defeito.isEmpty())
        throw report::FileError(naoFoiPossivelGravar(m_destino, defeito));
}

} // namespace romaneio::forms::detail
