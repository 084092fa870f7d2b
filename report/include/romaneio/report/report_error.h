#pragma once
// The report engine's own errors: a bad device, a missing file name, a page
// or file that cannot be written. Kept apart from the report so that the
// file helpers and the devices can raise it without the whole report.

#include <QString>
#include <stdexcept>

namespace romaneio::report {

class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message);
    QString message() const;
};

} // namespace romaneio::report
