#pragma once
// The connection the lookup tests run on: the test plant's folder, opened by
// the embedded server and adopted by the Data_Base connection, as a host
// hands its own connection to the library.

#include "fixture.h"
#include "romaneio/data/database.h"
#include "test_backend.h"

#include <memory>

namespace lookuptest {

class Base
{
public:
    Base() : m_conexao(romaneio::test::Fixture::instance().folder()) { m_db.adopt(m_conexao.handle()); }
    ~Base() { m_db.release(); }
    Base(const Base &) = delete;
    Base &operator=(const Base &) = delete;

    romaneio::data::Database &db() { return m_db; }

private:
    romaneio::test::HostConnection m_conexao;
    romaneio::data::Database m_db{QStringLiteral("Data_Base")};
};

inline std::unique_ptr<Base> abreBase()
{
    return std::make_unique<Base>();
}

} // namespace lookuptest
