#pragma once
// The edge of the C interface: every entry point runs its work through
// guardedCall, which turns any exception into a status and keeps its message
// for RomaneioLastError().

#include "abi_error.h"

#include <romaneio/data/database.h>
#include <romaneio/plugin.h>

#include <QString>

#include <exception>

namespace romaneio::library {

// The message of the last failing call, UTF-8; "" after a success.
const char *lastError();
void setLastError(const char *utf8);
inline void setLastError(const QString &message) { setLastError(message.toUtf8().constData()); }

template <typename F>
int guardedCall(F &&f) noexcept
{
    setLastError("");
    try {
        f();
        return ROMANEIO_OK;
    } catch (const AbiError &e) {
        setLastError(e.what());
        return e.status();
    } catch (const data::DatabaseError &e) {
        setLastError(e.message());
        return ROMANEIO_ERROR;
    } catch (const std::exception &e) {
        setLastError(e.what());
        return ROMANEIO_ERROR;
    } catch (...) {
        setLastError("Erro desconhecido.");
        return ROMANEIO_ERROR;
    }
}

} // namespace romaneio::library
