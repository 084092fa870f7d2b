/*
 * Resolves a path to its real file, checks that file, then walks up its folders, stopping at the
 * first fault with a message in problem. Owners are compared with the effective user, and a folder
 * may also be root's. The file's checks must come before the walk, because one stat buffer serves
 * both.
 */
#include "romaneio/common/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace romaneio::common {

SettingsFileTrust trustSettingsFile(const QString &path)
{
    SettingsFileTrust trust{path, QString()};
    // Given a null buffer, realpath allocates the result itself, hence the free once it is copied.
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return trust;   // nothing there: the callers say so
    trust.file = QFile::decodeName(resolved);
    std::free(resolved);

    struct stat st;
    if (::stat(QFile::encodeName(trust.file).constData(), &st) != 0)
        return trust;
    const uid_t me = ::geteuid();
    if (!S_ISREG(st.st_mode)) {
        trust.problem = QStringLiteral("the settings file %1 is not a regular file").arg(trust.file);
        return trust;
    }
    if (st.st_uid != me) {
        trust.problem = QStringLiteral("the settings file %1 belongs to another user (uid %2); it must be the "
                                       "user's own: chown %3 %1")
                            .arg(trust.file)
                            .arg(st.st_uid)
                            .arg(me);
        return trust;
    }
    // Every folder above it, up to the root. Its own folder is also judged
    // by the callers, more strictly (no sticky exception).
    for (QString folder = QFileInfo(trust.file).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
            break;
        if (st.st_uid != me && st.st_uid != 0) {
            trust.problem = QStringLiteral("the folder %1 above the settings file %2 belongs to another user "
                                           "(uid %3), who could replace the file")
                                .arg(folder, trust.file)
                                .arg(st.st_uid);
            return trust;
        }
        // A root-owned folder of mode 1777 passes; the same mode on the user's own folder is
        // refused, and so is a root-owned 0775.
        const bool sharedButSticky = (st.st_mode & S_ISVTX) && st.st_uid == 0;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sharedButSticky) {
            trust.problem = QStringLiteral("the folder %1 above the settings file %2 can be changed by other users; "
                                           "make it writable by its owner only with: chmod go-w %1")
                                .arg(folder, trust.file);
            return trust;
        }
        // The absolutePath of "/" is "/" again, so without this test the walk would never end.
        if (folder == QLatin1String("/"))
            break;
    }
    return trust;
}

} // namespace romaneio::common
