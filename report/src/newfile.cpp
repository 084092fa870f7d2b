/*
 * Supports the writing of output files: it tells beforehand whether a path may be replaced, gives
 * the permissions a new file should have, and words failures for the user. System error numbers
 * become short reasons, and cannotWriteFile() wraps a reason into the full sentence.
 * checkReplaceable() throws that sentence as a FileError, so a caller that gets past it has met no
 * refusal. The checks on existing files and the umask apply on Unix only.
 */
#include "romaneio/report/newfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace romaneio::report {

namespace {

#ifdef Q_OS_UNIX
// Read where the kernel shows it, so that the mask is never changed, not
// even for a moment while another thread creates a file.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The kernel writes the mask in octal: "0022" read in base 8 is 18, the bits for
                // group and others to write.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    // Reached when the status file gave no mask. umask() tells the old value only by setting a new
    // one, so the second call puts it back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}
#endif

} // namespace

// Turns an errno value into a reason without capital or full stop, since cannotWriteFile() sets it
// inside a sentence.
QString fileErrorReason(int error, const QString &fallback)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("romaneio::report::FileError", "não há permissão para gravar nesta pasta");
    case EROFS:
        return QCoreApplication::translate("romaneio::report::FileError", "a pasta está num disco somente de leitura");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QCoreApplication::translate("romaneio::report::FileError", "não há espaço suficiente no disco");
    case EFBIG:
        return QCoreApplication::translate("romaneio::report::FileError",
                                           "o arquivo passaria do tamanho máximo permitido a este programa");
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("romaneio::report::FileError", "a pasta não existe");
    case EISDIR:
        return QCoreApplication::translate("romaneio::report::FileError", "é uma pasta");
    case ENAMETOOLONG:
        return QCoreApplication::translate("romaneio::report::FileError", "o nome do arquivo é longo demais");
    // No system error was recorded, so the caller's own text is all there is to tell.
    case 0:
        return fallback;
    default:
        // The system's own sentence is in its language, not the user's: its
        // number is what a technician needs.
        return QCoreApplication::translate("romaneio::report::FileError", "erro %1 do sistema").arg(error);
    }
}

QString createErrorReason(const QString &path, int error, const QString &fallback)
{
    // ENOENT normally means a missing folder. When the folder is there, that reason would be
    // false, so the folder itself is said to refuse new files.
    if (error == ENOENT && QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return QCoreApplication::translate("romaneio::report::FileError", "a pasta não aceita arquivos novos");
    return fileErrorReason(error, fallback);
}

QString cannotWriteFile(const QString &path, const QString &reason)
{
    QString text = QCoreApplication::translate("romaneio::report::FileError", "Não foi possível gravar o arquivo \"%1\"")
                       .arg(QDir::toNativeSeparators(path));
    // With a reason the sentence ends as in "...: a pasta não existe."; without one the full stop
    // follows the path directly.
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text + QLatin1Char('.');
}

void checkReplaceable(const QString &path)
{
#ifdef Q_OS_UNIX
    // Translates here, at run time; the literals passed in are only marked for translation by
    // QT_TRANSLATE_NOOP. It throws, so no check after a refusal runs.
    const auto refuse = [&path](const char *reason) {
        throw FileError(cannotWriteFile(path, QCoreApplication::translate("romaneio::report::FileError", reason)));
    };
    // lstat() describes a link itself; stat() would follow it, and the link test below could never
    // match.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return;   // nothing there yet; opening says what else is wrong
    if (S_ISLNK(st.st_mode))
        refuse(QT_TRANSLATE_NOOP("romaneio::report::FileError",
                                 "é um link simbólico, e nenhum arquivo é gravado através de um link"));
    if (S_ISDIR(st.st_mode))
        throw FileError(cannotWriteFile(path, fileErrorReason(EISDIR, QString())));
    if (!S_ISREG(st.st_mode))
        refuse(QT_TRANSLATE_NOOP("romaneio::report::FileError",
                                 "não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)"));
    // Its mode, not access(): root may write anything, but a file made
    // read-only was made so to be kept.
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))
        || ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        refuse(QT_TRANSLATE_NOOP("romaneio::report::FileError", "o arquivo é somente de leitura"));
#else
    Q_UNUSED(path);
#endif
}

QFileDevice::Permissions newFilePermissions()
{
    using P = QFileDevice;
    // Starts from read and write for everybody, never execute, and the mask only takes away. Under
    // 022 the group and others lose writing, which leaves 0644.
    QFileDevice::Permissions all = P::ReadOwner | P::WriteOwner | P::ReadUser | P::WriteUser | P::ReadGroup
        | P::WriteGroup | P::ReadOther | P::WriteOther;
#ifdef Q_OS_UNIX
    const mode_t mask = currentUmask();
    // Qt has both Owner and User flags, and the mask's user bits clear the two together so that
    // they agree.
    if (mask & S_IRUSR)
        all &= ~(P::ReadOwner | P::ReadUser);
    if (mask & S_IWUSR)
        all &= ~(P::WriteOwner | P::WriteUser);
    if (mask & S_IRGRP)
        all &= ~P::ReadGroup;
    if (mask & S_IWGRP)
        all &= ~P::WriteGroup;
    if (mask & S_IROTH)
        all &= ~P::ReadOther;
    if (mask & S_IWOTH)
        all &= ~P::WriteOther;
#endif
    return all;
}

} // namespace romaneio::report
