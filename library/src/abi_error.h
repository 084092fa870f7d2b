#pragma once
// Errors that the C interface reports with a status of their own; every other
// exception reaching an entry point's edge reports ROMANEIO_ERROR.

#include <QString>
#include <stdexcept>

namespace romaneio::library {

class AbiError : public std::runtime_error
{
public:
    AbiError(int status, const QString &message) : std::runtime_error(message.toStdString()), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

} // namespace romaneio::library
