// Test entry point: one application object for the whole binary. Tests of the
// widgets and the report engine get a QApplication on the offscreen platform
// (QT_QPA_PLATFORM, offscreen under CTest); tests of the layers below the
// forms get a QCoreApplication and are linked without Qt Widgets, so a widget
// there fails their build. "--romaneio-backend=odbc" runs the binary's
// connections through ODBC (test_backend.h), as ROMANEIO_TEST_BACKEND=odbc does.
#ifdef ROMANEIO_TEST_CORE_ONLY
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--romaneio-backend="))
            qputenv("ROMANEIO_TEST_BACKEND", arg.mid(int(qstrlen("--romaneio-backend="))));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    // The application object set the process's locale from the environment.
    // A host of the plug-in may be a plain C program that never does: the
    // ODBC runs connect as such a host would, with the "C" character type
    // (unixODBC's driver manager converts text by it).
    if (qEnvironmentVariable("ROMANEIO_TEST_BACKEND") == QLatin1String("odbc"))
        std::setlocale(LC_CTYPE, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
