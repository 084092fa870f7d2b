// The inspection calls of the plug-in's test build: they reach into the
// library's singletons, so they are linked into a build of their own beside
// the shipped one.

#include "plugin_testing.h"

#include "abi_call.h"
#include "datamodule_library.h"
#include "library.h"
#include "window_recorder.h"

#include <romaneio/data/database.h>
#include <romaneio/data/u_velor.h>
#include <romaneio/forms/language_dispatcher.h>
#include <romaneio/forms/tf_print_form5.h>

#include <QToolButton>

#include <string>

using romaneio::library::AbiError;
using romaneio::library::guardedCall;
using romaneio::library::Library;

namespace {

std::string g_text;

const char *keep(const QString &s)
{
    g_text = s.toStdString();
    return g_text.c_str();
}

} // namespace

extern "C" {

ROMANEIO_API const char *RomaneioInspectParameters(void)
{
    QString out;
    const int status = guardedCall([&] {
        Library::instance().ensureStarted();
        // A password is never handed back, not even to a test.
        QStringList lines = romaneio::library::DataModule_Library->Database1().params();
        for (QString &line : lines)
            if (line.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive)
                == 0)
                line = line.section(QLatin1Char('='), 0, 0) + QStringLiteral("=********");
        out = lines.join(QLatin1Char('\n'));
    });
    return status == ROMANEIO_OK ? keep(out) : "";
}

ROMANEIO_API int RomaneioInspectLanguage(void)
{
    int language = 0;
    guardedCall([&] {
        Library::instance().ensureStarted();
        language = romaneio::library::DataModule_Library->siLangDispatcher_Main().activeLanguage();
    });
    return language;
}

ROMANEIO_API const char *RomaneioInspectExitCaption(void)
{
    QString out;
    const int status = guardedCall([&] {
        Library::instance().ensureStarted();
        // The caption as a report form shows it, translated by the form itself.
        romaneio::forms::TF_Print_Form5 form(Library::instance().applicationWindow());
        out = form.B_Sair->text();
    });
    return status == ROMANEIO_OK ? keep(out) : "";
}

ROMANEIO_API int RomaneioInspectCurrentCompany(double *out)
{
    return guardedCall([&] {
        if (!out)
            throw AbiError(ROMANEIO_BAD_ARGUMENT, QStringLiteral("Nenhum destino para a empresa."));
        Library::instance().ensureStarted();
        *out = romaneio::data::GetEmpresaAtual().toDouble();
    });
}

ROMANEIO_API int RomaneioInspectLiveForms(void)
{
    return Library::instance().liveForms();
}

ROMANEIO_API int RomaneioInspectAutoCloseModal(int enable)
{
    return guardedCall([&] {
        Library::instance().ensureStarted();
        Library::instance().recorder().setAutoCloseModal(enable != 0);
    });
}

ROMANEIO_API const char *RomaneioInspectShownWindows(void)
{
    QString out;
    const int status = guardedCall([&] {
        Library::instance().ensureStarted();
        out = Library::instance().recorder().takeShown().join(QLatin1Char('\n'));
    });
    return status == ROMANEIO_OK ? keep(out) : "";
}

} // extern "C"
