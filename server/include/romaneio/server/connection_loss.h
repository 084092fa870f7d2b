#pragma once
// Oracle's numbers for a session that ended under the client (killed,
// timed out, the network or the listener gone): one list, for the ODBC
// backend that stops reading on them and for the wording the user reads.

#include <QString>

namespace romaneio::server {

// ORA-00028, 01012, 01089, 01092, 02396, 02399, 03113, 03114, 03135, 12152,
// 12153, 12170, 12537, 12541, 12547, 12560, 12571, 28547.
bool isConnectionLossError(int oracleNumber);

// True when `text` holds one of them as "ORA-nnnnn".
bool mentionsConnectionLoss(const QString &text);

} // namespace romaneio::server
