#pragma once
#include <QString>

namespace romaneio::server::detail {

// VELOR.PKG_ERRO.MENSAGEM_ERRO: a raw database error text (Oracle's ORA-
// texts or SQLite's own) worded as a sentence for the user. Errors raised
// by the application's own packages (ORA-20000 to ORA-20999) already carry
// their sentence; anything unknown keeps the raw text after a generic one.
QString wordError(const QString &raw);

} // namespace romaneio::server::detail
