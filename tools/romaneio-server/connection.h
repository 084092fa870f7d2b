#pragma once
// What the command line needs from the server and the data layer: a demo
// database written from the configured credentials, and a session on a
// database folder made the way the library makes its own connection.

#include <QString>
#include <memory>
#include <optional>

namespace romaneio::cli {

struct DemoOptions
{
    quint64 seed = 7852;
    int days = 30;
    int boxesPerDay = 200;
    int companies = 3;
};

// Writes a demo plant to `dir` for the configured user, password and role
// password. Refuses an existing `dir` unless `force`; the folder appears only
// once it is complete.
void createDemo(const QString &dir, const DemoOptions &options, bool force);

class Session
{
public:
    // `user` empty: the configured user. `company`: the DEFAULT COMPANY the
    // after-connect steps make current (1 when not given).
    Session(const QString &dir, const QString &user, std::optional<double> company);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    QString aliasName() const;
    // Connects; the after-connect steps (role, national-language settings,
    // company) run here.
    void connect();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace romaneio::cli
