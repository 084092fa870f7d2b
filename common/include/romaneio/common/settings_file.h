#pragma once
// Whether a settings file that holds passwords may be trusted beyond its own
// mode bits: judged on the file its path resolves to, whatever the path's
// spelling (a link in a private folder to a file in a shared one is the
// shared one), and on every folder above that file. Whoever owns the file or
// can change a folder on the way to it can point the programs at a server of
// theirs and receive the password, so:
//   - the file is a regular file of the user running the program (root
//     included: a file of another user's is refused);
//   - each folder above it belongs to the user or to root and no other user
//     may change it, but for a folder with the sticky bit that root owns
//     (/tmp): there no one may rename or remove another's entry.
// The file's own mode and its own folder's are the callers' to judge, on the
// resolved file this returns.

#include <QString>

namespace romaneio::common {

struct SettingsFileTrust
{
    QString file;      // the path resolved, or as given when nothing is there
    QString problem;   // why it cannot be trusted, naming the file or folder; empty when it can
};

SettingsFileTrust trustSettingsFile(const QString &path);

} // namespace romaneio::common
