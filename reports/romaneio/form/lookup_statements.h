#pragma once
// The statements the packing-list form hands to the lookup dialog, one per
// code field. The dialog wraps each as an inline view and adds its own search
// and sort; the quoted column aliases are the grid's titles. Only numbers and
// dates that the form formats itself go into the text; nothing typed by a
// user does.

#include <QDate>
#include <QString>

namespace romaneio::packinglist::lookups {

QString empresa();
QString lote();
QString familia();
QString grupo(qint64 familia);
QString linha();
QString produto(qint64 familia, qint64 grupo, qint64 sequencialLinha);
// The orders without a programming date or with one between the two dates,
// written as TO_DATE literals so the text does not depend on the session's
// date format.
QString ordemProducao(const QDate &dataInicial, const QDate &dataFinal);
QString localProducao();

// The statement behind UsaProducaoPorLocal.
QString producaoPorLocal();

} // namespace romaneio::packinglist::lookups
