// Test entry point: one QApplication for the whole binary, so data, report and
// widget tests can share it. The platform comes from QT_QPA_PLATFORM (offscreen
// under CTest). "--romaneio-backend=odbc" runs the binary's connections
// through ODBC (test_backend.h), as ROMANEIO_TEST_BACKEND=odbc does.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--romaneio-backend="))
            qputenv("ROMANEIO_TEST_BACKEND", arg.mid(int(qstrlen("--romaneio-backend="))));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
