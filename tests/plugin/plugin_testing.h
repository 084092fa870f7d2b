/*
 * The inspection calls of the plug-in's test build (libromaneio_testing.so):
 * the shipped library's C interface plus what a test of a host needs to look
 * inside it. Never part of what ships.
 */
#ifndef ROMANEIO_PLUGIN_TESTING_H
#define ROMANEIO_PLUGIN_TESTING_H

#include <romaneio/plugin.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Database1's parameter list, one NAME=value line each, joined with "\n"
 * (valid until the next call). */
ROMANEIO_API const char *RomaneioInspectParameters(void);

/* The active language of the main language dispatcher (1, 2 or 3). */
ROMANEIO_API int RomaneioInspectLanguage(void);

/* The caption of the report forms' close button in the active language
 * ("&Sair", "&Salir", "E&xit"). */
ROMANEIO_API const char *RomaneioInspectExitCaption(void);

/* The current company of Database1's session (VELOR.PKG_VELOR.GET_EMPRESA);
 * opens Database1 by itself from its parameters when it is closed. */
ROMANEIO_API int RomaneioInspectCurrentCompany(double *out);

/* Number of packing-list forms alive. */
ROMANEIO_API int RomaneioInspectLiveForms(void);

/* enable != 0: every modal window that the library shows from now on is
 * recorded and closed as soon as it is shown (a message box by its default
 * button, a form as by Esc), so that a test can drive the modal calls. */
ROMANEIO_API int RomaneioInspectAutoCloseModal(int enable);

/* The windows shown since the last call, one line each:
 * "modal|<class>|<text>" or "modeless|<class>|<text>", where text is a
 * message box's text or a form's title. Clears the record. */
ROMANEIO_API const char *RomaneioInspectShownWindows(void);

#ifdef __cplusplus
}
#endif

#endif /* ROMANEIO_PLUGIN_TESTING_H */
