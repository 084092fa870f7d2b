// The plug-in loaded by a Qt program that already has its QApplication (this
// test binary): the start-up block creates the singletons while the library
// is being loaded, before any call, and LibExit frees them but leaves the
// host's application alone.
#include <QApplication>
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
    EXPECT_TRUE(loaded.contains(QStringLiteral("F_PesquisaGlobal5"))) << qPrintable(loaded.join(QLatin1Char(',')));
    EXPECT_TRUE(loaded.contains(QStringLiteral("F_Erro"))) << qPrintable(loaded.join(QLatin1Char(',')));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << "start-up shows nothing: " << qPrintable(w->objectName());

    auto libExit = reinterpret_cast<int (*)()>(dlsym(lib, "LibExit"));
    ASSERT_NE(libExit, nullptr);
    EXPECT_EQ(libExit(), 0);
    const QStringList after = topLevelNames();
    EXPECT_FALSE(after.contains(QStringLiteral("F_PesquisaGlobal5")));
    EXPECT_FALSE(after.contains(QStringLiteral("F_Erro")));
    EXPECT_EQ(qApp, app) << "the host's application must survive LibExit";
    dlclose(lib);
}

} // namespace
