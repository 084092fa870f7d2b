#pragma once
// The check of a plant's database before its first use: every statement the
// library can send, prepared by the server without running, and every server
// object those statements name, looked up in ALL_OBJECTS (which lists only
// what the session may use). Nothing is written and no session setting
// changes, so it may run on a plant's live database.

#include <QString>

#include <functional>

namespace romaneio::data {
struct NativeHandle;
}

namespace romaneio::library {

// One line per statement and per object, in a fixed order: `ok`, what was
// checked (plain ASCII), and the server's error text when it failed. Returns
// the number of failed lines.
using CheckLine = std::function<void(bool ok, const QString &what, const QString &error)>;
int checkConnection(const data::NativeHandle &handle, const CheckLine &line);

} // namespace romaneio::library
