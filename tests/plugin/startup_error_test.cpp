// When romaneio-host shows a failed start in a message box as well as on
// stderr, and what the box says.
#include "startup_error.h"

#include <QMessageBox>
#include <gtest/gtest.h>

using romaneio::host::showsStartupErrorBox;

namespace {

struct BoxCase
{
    const char *name;
    QStringList args;
    QStringList env;   // NAME=value
    bool box;
};

class StartupErrorBox : public ::testing::TestWithParam<BoxCase>
{
};

} // namespace

TEST_P(StartupErrorBox, ShowsOnlyForTheScreenWhereThereIsADisplay)
{
    QProcessEnvironment env;
    for (const QString &v : GetParam().env)
        env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    QStringList args{QStringLiteral("romaneio-host")};
    args += GetParam().args;
    EXPECT_EQ(showsStartupErrorBox(args, env), GetParam().box);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupErrorBox,
    ::testing::Values(
        BoxCase{"X11Desktop", {QStringLiteral("--db"), QStringLiteral("/nada")}, {QStringLiteral("DISPLAY=:0")}, true},
        BoxCase{"WaylandDesktop", {}, {QStringLiteral("WAYLAND_DISPLAY=wayland-0")}, true},
        BoxCase{"NamedScreenPlatform", {}, {QStringLiteral("QT_QPA_PLATFORM=xcb")}, true},
        // A kiosk draws on the frame buffer: a screen all the same.
        BoxCase{"FrameBuffer", {}, {QStringLiteral("QT_QPA_PLATFORM=linuxfb:fb=/dev/fb0")}, true},
        BoxCase{"NoDisplay", {}, {}, false},
        // The platform Qt is told to use wins over a display that is there.
        BoxCase{"Offscreen", {}, {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("DISPLAY=:0")}, false},
        BoxCase{"Minimal", {}, {QStringLiteral("QT_QPA_PLATFORM=minimal"), QStringLiteral("DISPLAY=:0")}, false},
        BoxCase{"PdfJob", {QStringLiteral("--pdf"), QStringLiteral("/tmp/r.pdf")}, {QStringLiteral("DISPLAY=:0")}, false},
        BoxCase{"XlsxJobWithEquals", {QStringLiteral("--xlsx=/tmp/r.xlsx")}, {QStringLiteral("DISPLAY=:0")}, false},
        BoxCase{"Check", {QStringLiteral("--check")}, {QStringLiteral("DISPLAY=:0")}, false},
        // A value that only looks like a batch option is no batch run.
        BoxCase{"LinhaNamedPdf", {QStringLiteral("--linha"), QStringLiteral("--pdfs")}, {QStringLiteral("DISPLAY=:0")},
                true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StartupErrorBoxText, IsTheMessageOfStderrWithAnErrorIcon)
{
    const QString message = QStringLiteral("the database folder /home/ana/db does not exist");
    const auto box = romaneio::host::startupErrorBox(message);
    EXPECT_EQ(box->text(), message);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Romaneio de Produção"));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
}
