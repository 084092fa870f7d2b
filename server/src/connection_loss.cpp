/*
 * Tests an error number against one fixed table; the text check extracts each five-digit ORA code
 * and passes it to the number check.
 */
#include "romaneio/server/connection_loss.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace romaneio::server {

namespace {

constexpr int kLoss[] = {28,    1012,  1089,  1092,  2396,  2399,  3113,  3114,  3135,
                         12152, 12153, 12170, 12537, 12541, 12547, 12560, 12571, 28547};

} // namespace

bool isConnectionLossError(int oracleNumber)
{
    return std::find(std::begin(kLoss), std::end(kLoss), oracleNumber) != std::end(kLoss);
}

bool mentionsConnectionLoss(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("ORA-(\\d{5})"));
    // Oracle can stack several errors in one text, so an unlisted code does not end the search.
    for (auto it = number.globalMatch(text); it.hasNext();) {
        // toInt() reads base ten despite leading zeros: "00028" becomes 28, found in kLoss.
        if (isConnectionLossError(it.next().captured(1).toInt()))
            return true;
    }
    return false;
}

} // namespace romaneio::server
