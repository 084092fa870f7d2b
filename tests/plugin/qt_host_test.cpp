// The plug-in loaded by a Qt program that already has its QApplication (this
// test binary): the start-up block creates the singletons while the library
// is being loaded, before any call, and LibExit frees them but leaves the
// host's application alone.
#include <romaneio/plugin.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

QStringList topLevelNames()
{
    QStringList names;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        names << w->objectName();
    return names;
}

TEST(QtHostTest, SingletonsAtLoadFreedByLibExit)
{
    QApplication *app = qApp;
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(topLevelNames().contains(QStringLiteral("F_PesquisaGlobal5")));

    void *lib = dlopen(ROMANEIO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const QStringList loaded = topLevelNames();
    // The dialogs in the order of their creation, which is also the order
    // LibExit frees them in.
    const QStringList dialogs{QStringLiteral("F_PesquisaGlobal"), QStringLiteral("F_PesquisaGlobal2"),
                              QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_PesquisaGlobal5Report"),
                              QStringLiteral("F_Erro")};
    QStringList freed;
    for (const QString &name : dialogs) {
        EXPECT_TRUE(loaded.contains(name)) << qPrintable(name) << " in " << qPrintable(loaded.join(QLatin1Char(',')));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name)
                QObject::connect(w, &QObject::destroyed, [&freed, name] { freed << name; });
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << "start-up shows nothing: " << qPrintable(w->objectName());

    auto libExit = reinterpret_cast<int (*)()>(dlsym(lib, "LibExit"));
    ASSERT_NE(libExit, nullptr);
    EXPECT_EQ(libExit(), 0);
    const QStringList after = topLevelNames();
    for (const QString &name : dialogs)
        EXPECT_FALSE(after.contains(name)) << qPrintable(name);
    EXPECT_EQ(freed, dialogs);
    EXPECT_EQ(qApp, app) << "the host's application must survive LibExit";
    dlclose(lib);
}

template <typename F>
F entry(void *lib, const char *name)
{
    return reinterpret_cast<F>(dlsym(lib, name));
}

QList<QWidget *> visibleForms()
{
    QList<QWidget *> forms;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (w->isVisible() && QString::fromLatin1(w->metaObject()->className()).contains(QLatin1String("TF_RomaneioProducaoLinha")))
            forms << w;
    }
    return forms;
}

// Modeless forms: shown at once, served by the event loop until the user
// closes them, alive (hidden) until LibExit frees them.
TEST(QtHostTest, ModelessFormsLiveUntilLibExit)
{
    const QString fixture = QString::fromLocal8Bit(qgetenv("ROMANEIO_PLUGIN_FIXTURE"));
    ASSERT_FALSE(fixture.isEmpty()) << "ROMANEIO_PLUGIN_FIXTURE names the test database";
    QFile loginFile(fixture + QStringLiteral(".login"));
    ASSERT_TRUE(loginFile.open(QIODevice::ReadOnly)) << qPrintable(loginFile.fileName());
    const QStringList login = QString::fromUtf8(loginFile.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(login.size(), 3);
    // The deployment's role password: the plug-in's connection enables the
    // application role with it before handing the connection over.
    qputenv("ROMANEIO_ROLE_PASSWORD", login.at(2).toUtf8());
    QTemporaryDir work;
    const QString db = work.filePath(QStringLiteral("db"));
    QDir().mkpath(db);
    const auto files = QDir(fixture).entryList(QDir::Files);
    for (const QString &f : files)
        ASSERT_TRUE(QFile::copy(fixture + QLatin1Char('/') + f, db + QLatin1Char('/') + f));

    void *lib = dlopen(ROMANEIO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto lastError = entry<const char *(*)()>(lib, "RomaneioLastError");
    auto connect = entry<int (*)(const char *, const char *, const char *, RomaneioDbHandle *)>(lib, "RomaneioConnect");
    auto disconnect = entry<int (*)(RomaneioDbHandle *)>(lib, "RomaneioDisconnect");
    auto dbSync = entry<int (*)(void *, const RomaneioDbHandle *, void *)>(lib, "DBSync");
    auto open = entry<int (*)(void *, int)>(lib, "Ex_F_RomaneioProducaoLinha");
    auto runLoop = entry<int (*)()>(lib, "RomaneioRunEventLoop");
    auto liveForms = entry<int (*)()>(lib, "RomaneioInspectLiveForms");
    auto libExit = entry<int (*)()>(lib, "LibExit");

    RomaneioDbHandle h{0, nullptr};
    ASSERT_EQ(connect(QFile::encodeName(db).constData(), login.at(0).toUtf8().constData(),
                      login.at(1).toUtf8().constData(), &h), ROMANEIO_OK) << lastError();
    ASSERT_EQ(dbSync(nullptr, &h, nullptr), ROMANEIO_OK) << lastError();
    ASSERT_EQ(open(nullptr, 0), ROMANEIO_OK) << lastError();
    ASSERT_EQ(open(nullptr, 0), ROMANEIO_OK) << lastError();
    EXPECT_EQ(visibleForms().size(), 2) << "both modeless forms are on screen when the calls return";
    EXPECT_EQ(liveForms(), 2);

    // The user closes both; the loop then ends by itself.
    QTimer::singleShot(50, [] {
        const auto forms = visibleForms();
        for (QWidget *w : forms)
            w->close();
    });
    EXPECT_EQ(runLoop(), ROMANEIO_OK) << lastError();
    EXPECT_TRUE(visibleForms().isEmpty());
    EXPECT_EQ(liveForms(), 2) << "closing hides a modeless form; the library keeps it";

    EXPECT_EQ(libExit(), ROMANEIO_OK) << lastError();
    EXPECT_EQ(liveForms(), 0);
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        EXPECT_FALSE(QString::fromLatin1(w->metaObject()->className()).contains(QLatin1String("TF_RomaneioProducaoLinha")))
            << "form left after LibExit";
    EXPECT_EQ(disconnect(&h), ROMANEIO_OK);
    dlclose(lib);
}

} // namespace
