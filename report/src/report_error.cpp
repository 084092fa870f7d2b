/*
 * Keeps an error's QString text as UTF-8 in std::runtime_error and converts it back.
 */
#include "romaneio/report/report_error.h"

namespace romaneio::report {

ReportError::ReportError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString ReportError::message() const
{
    return QString::fromStdString(what());
}

} // namespace romaneio::report
